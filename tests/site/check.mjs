// Checks velmora-site's sites in Debian's chromium, headless:
//   node check.mjs SITE [SITE...]        every page of every site
//   VELMORA_SEARCH="karl mü" VELMORA_PERSON="Karl Müller" VELMORA_FATHER="Johann Müller"
// With VELMORA_SEARCH set, the first site is also used as a reader would:
// the name typed into the search box on index.html, the result followed to
// the person page, the father link followed to the father's page.
// Every page: valid HTML (html-validate's recommended rules), no axe-core
// violation (WCAG 2 A and AA), no script error or console error, nothing
// fetched from anywhere but the site's folder, every link to a file that
// exists. Exits 1 with the faults listed.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL, fileURLToPath } from "node:url";
import { createRequire } from "node:module";
import puppeteer from "puppeteer-core";
import { HtmlValidate } from "html-validate";

const require = createRequire(import.meta.url);
const axeSource = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
const faults = [];
const fault = (where, text) => faults.push(`${where}: ${text}`);

function pagesOf(folder) {
  return fs.readdirSync(folder).filter((n) => n.endsWith(".html")).sort().map((n) => path.join(folder, n));
}

async function validate(files) {
  const validator = new HtmlValidate({ extends: ["html-validate:recommended"] });
  for (const file of files) {
    const report = await validator.validateFile(file);
    for (const result of report.results)
      for (const m of result.messages) fault(file, `${m.ruleId} at ${m.line}:${m.column}: ${m.message}`);
  }
}

// A page opened with its errors, console messages and requests watched.
async function open(browser, url, where) {
  const page = await browser.newPage();
  page.on("pageerror", (e) => fault(where(), `script error: ${e.message}`));
  page.on("console", (m) => {
    if (m.type() === "error" || m.type() === "warn") fault(where(), `console ${m.type()}: ${m.text()}`);
  });
  page.on("requestfailed", (r) => fault(where(), `request failed: ${r.url()}`));
  page.on("request", (r) => {
    if (!r.url().startsWith("file:")) fault(where(), `fetched from elsewhere: ${r.url()}`);
  });
  await page.goto(url, { waitUntil: "load" });
  return page;
}

async function checkLinks(page, folder, file) {
  const hrefs = await page.$$eval("a[href]", (links) => links.map((a) => a.getAttribute("href")));
  for (const href of hrefs) {
    if (/^[a-z]+:|^\/|\.\./i.test(href)) {
      fault(file, `link that is not relative within the site: ${href}`);
      continue;
    }
    const target = path.join(folder, href.split("#")[0]);
    if (!fs.existsSync(target)) fault(file, `broken link: ${href}`);
  }
}

async function checkAccessibility(page, file) {
  await page.addScriptTag({ content: axeSource });
  const result = await page.evaluate(() =>
    window.axe.run(document, { preload: false, runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"] } }));
  for (const v of result.violations)
    fault(file, `axe ${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(" ")).join(", ")})`);
}

async function checkEveryPage(browser, folder) {
  const files = pagesOf(folder);
  if (!files.some((f) => path.basename(f) === "index.html")) fault(folder, "no index.html");
  await validate(files);
  // A few pages at a time: most of the time goes into waiting for the browser.
  const queue = [...files];
  const worker = async () => {
    for (let file; (file = queue.shift());) {
      const page = await open(browser, pathToFileURL(file).href, () => file);
      await checkLinks(page, folder, file);
      await checkAccessibility(page, file);
      await page.close();
    }
  };
  await Promise.all([worker(), worker(), worker()]);
  return files.length;
}

// Follows a link by its text and waits for the page it opens.
async function follow(page, selector, text) {
  const link = await page.waitForSelector(`::-p-xpath(${selector}//a[normalize-space(.)=${JSON.stringify(text)}])`,
    { timeout: 5000 });
  await Promise.all([page.waitForNavigation({ waitUntil: "load" }), link.click()]);
}

async function readAsAReader(browser, folder) {
  const search = process.env.VELMORA_SEARCH;
  const person = process.env.VELMORA_PERSON;
  const father = process.env.VELMORA_FATHER;
  let where = "index.html";
  const page = await open(browser, pathToFileURL(path.join(folder, "index.html")).href, () => where);
  await page.waitForSelector("form.search:not([hidden]) input", { timeout: 5000 });
  await page.type("form.search input", search, { delay: 20 });
  await follow(page, "//ul[@id='found']", person);
  where = path.basename(fileURLToPath(page.url()));
  const h1 = await page.$eval("h1", (e) => e.textContent);
  if (h1 !== person) fault(where, `search result opened "${h1}", not "${person}"`);
  await follow(page, "//li[starts-with(normalize-space(.), 'Father:')]", father);
  where = path.basename(fileURLToPath(page.url()));
  const parent = await page.$eval("h1", (e) => e.textContent);
  if (parent !== father) fault(where, `father link opened "${parent}", not "${father}"`);
  await page.close();

  // Without script the search box stays hidden and the surnames lead on.
  const plain = await browser.newPage();
  await plain.setJavaScriptEnabled(false);
  await plain.goto(pathToFileURL(path.join(folder, "index.html")).href);
  const hidden = await plain.$eval("form.search", (f) => f.hidden);
  const surnames = await plain.$$eval("ul.surnames a", (links) => links.length);
  if (!hidden || surnames === 0) fault("index.html without script", "search box shown or no surname links");
  await plain.close();
}

const sites = process.argv.slice(2);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "velmora-chromium-"));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  userDataDir: profile,
  args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"],
});
try {
  if (process.env.VELMORA_SEARCH) await readAsAReader(browser, sites[0]).catch((e) => fault("reading as a reader", e.message));
  for (const folder of sites) console.log(`${folder}: ${await checkEveryPage(browser, folder)} pages checked`);
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
for (const f of faults) console.error(f);
process.exit(faults.length ? 1 : 0);

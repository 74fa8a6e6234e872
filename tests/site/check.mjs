// Checks velmora-site's sites in Debian's chromium, headless:
//   node check.mjs SITE [SITE...]        every page of every site
//   VELMORA_SEARCH="karl mü" VELMORA_PERSON="Karl Müller" VELMORA_FATHER="Johann Müller"
//   VELMORA_PLACE="Bremen" VELMORA_PLACE_PERSON="Johann Müller"
//   VELMORA_FOLD="grosse" VELMORA_FOLD_NAME="Größé" VELMORA_FOLD_COUNT=25 VELMORA_FOLD_SITE=FOLDER
// With VELMORA_SEARCH set, the first site is also used as a reader would:
// the name typed into the search box on index.html, the result followed to
// the person page, the father link followed to the father's page; then from
// index.html to the places index, to the place, to the person born there,
// to their family and to a source (when the person page cites one; else
// the site must have no sources page); everyone listed without script.
// With VELMORA_FOLD set, that text typed on VELMORA_FOLD_SITE must list
// exactly VELMORA_FOLD_COUNT people, each with VELMORA_FOLD_NAME.
// Every page, in a window 390 px wide: valid HTML (html-validate's
// recommended rules), no axe-core violation (WCAG 2 A and AA), no script
// error or console error, nothing fetched from anywhere but the site's
// folder, every link to a file (and an anchor) that exists, no sideways
// scrolling but inside the chart's box, the chart at its own size.
// Exits 1 with the faults listed.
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
// Each fault is told as it is found, so that a run cut short still says them.
const fault = (where, text) => {
  faults.push(`${where}: ${text}`);
  console.error(`${where}: ${text}`);
};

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
  await page.setViewport({ width: 390, height: 844 });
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
  const ids = new Map();
  for (const href of hrefs) {
    if (/^[a-z]+:|^\/|\.\./i.test(href)) {
      fault(file, `link that is not relative within the site: ${href}`);
      continue;
    }
    const [name, anchor] = href.split("#");
    const target = name ? path.join(folder, name) : file;
    if (!fs.existsSync(target)) {
      fault(file, `broken link: ${href}`);
      continue;
    }
    if (anchor === undefined) continue;
    if (!ids.has(target)) ids.set(target, new Set([...fs.readFileSync(target, "utf8").matchAll(/ id="([^"]*)"/g)].map((m) => m[1])));
    if (!ids.get(target).has(anchor)) fault(file, `link to a missing anchor: ${href}`);
  }
}

// At 390 px nothing but the chart's box scrolls sideways, and the chart is
// drawn at its own size (not shrunk to the column).
async function checkNarrow(page, file) {
  const found = await page.evaluate(() => {
    const root = document.documentElement;
    const svg = document.querySelector("figure.chart svg");
    return {
      wide: root.scrollWidth > root.clientWidth,
      width: root.scrollWidth,
      chart: svg ? [svg.getBoundingClientRect().width, parseFloat(svg.getAttribute("width"))] : null,
    };
  });
  if (found.wide) fault(file, `the page scrolls sideways at 390 px (${found.width} px wide)`);
  if (found.chart && found.chart[0] + 0.5 < found.chart[1])
    fault(file, `the chart is shrunk to ${found.chart[0]} px of its ${found.chart[1]}`);
}

async function checkAccessibility(page, file) {
  await page.addScriptTag({ content: axeSource });
  const result = await page.evaluate(() =>
    window.axe.run(document, { preload: false, runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"] } }));
  for (const v of result.violations)
    fault(file, `axe ${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(" ")).join(", ")})`);
}

// The pages opened in the browser: all of them, or in a site of more than
// VELMORA_BROWSER_PAGES pages its indexes and an even spread of the person
// and family pages, which share their templates (every page is validated).
function inBrowser(files) {
  const most = Number(process.env.VELMORA_BROWSER_PAGES || 0);
  if (!most || files.length <= most) return [...files];
  const records = files.filter((f) => /^(person|family)-[0-9]+\.html$/.test(path.basename(f)));
  const indexes = files.filter((f) => !records.includes(f));
  const step = Math.max(1, Math.ceil(records.length / Math.max(1, most - indexes.length)));
  return [...indexes, ...records.filter((_, i) => i % step === 0)];
}

async function checkEveryPage(browser, folder) {
  const files = pagesOf(folder);
  if (!files.some((f) => path.basename(f) === "index.html")) fault(folder, "no index.html");
  await validate(files);
  // A few pages at a time: most of the time goes into waiting for the browser.
  const queue = inBrowser(files);
  const worker = async () => {
    for (let file; (file = queue.shift());) {
      const page = await open(browser, pathToFileURL(file).href, () => file);
      await checkLinks(page, folder, file);
      await checkNarrow(page, file);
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
  await followPlaces(browser, folder);

  // Without script the search box stays hidden and the surnames lead on.
  const plain = await browser.newPage();
  await plain.setJavaScriptEnabled(false);
  await plain.goto(pathToFileURL(path.join(folder, "index.html")).href);
  const hidden = await plain.$eval("form.search", (f) => f.hidden);
  const surnames = await plain.$$eval("ul.surnames a", (links) => links.length);
  if (!hidden || surnames === 0) fault("index.html without script", "search box shown or no surname links");
  // Everyone, in both orders, without script.
  const people = fs.readdirSync(folder).filter((n) => /^person-[0-9]+\.html$/.test(n)).length;
  for (const order of ["people.html", "people-by-birth.html"]) {
    await plain.goto(pathToFileURL(path.join(folder, order)).href);
    const listed = await plain.$$eval("main section li a[href^='person-']", (links) => links.length);
    if (listed !== people) fault(`${order} without script`, `${listed} people listed of ${people}`);
  }
  await plain.close();
}

// From the first page to the places index, to a place, to a person of it,
// to the person's family and to a source.
async function followPlaces(browser, folder) {
  const place = process.env.VELMORA_PLACE;
  const person = process.env.VELMORA_PLACE_PERSON;
  let where = "index.html";
  const page = await open(browser, pathToFileURL(path.join(folder, "index.html")).href, () => where);
  await follow(page, "//main", "Places");
  where = "places.html";
  const link = await page.waitForSelector(`::-p-xpath(//nav//a[normalize-space(.)=${JSON.stringify(place)}])`);
  const anchor = await link.evaluate((a) => a.getAttribute("href"));
  await link.click();
  await page.waitForFunction((hash) => window.location.hash === hash, { timeout: 5000 }, anchor);
  await follow(page, `//section[@id=${JSON.stringify(anchor.slice(1))}]`, person);
  where = path.basename(fileURLToPath(page.url()));
  const h1 = await page.$eval("h1", (e) => e.textContent);
  if (h1 !== person) fault(where, `place link opened "${h1}", not "${person}"`);
  const sources = await page.$$eval("main a[href^='sources.html#']", (links) => links.map((a) => a.getAttribute("href")));
  const personPage = page.url();
  await follow(page, "//section", "The family");
  where = path.basename(fileURLToPath(page.url()));
  const family = await page.$eval("h1", (e) => e.textContent);
  if (!family.includes(person)) fault(where, `family link opened "${family}", not a family of "${person}"`);
  if (sources.length) {
    await page.goto(personPage);
    await Promise.all([page.waitForNavigation(), page.click(`main a[href='${sources[0]}']`)]);
    if (!(await page.$(`li${sources[0].slice(sources[0].indexOf("#"))}`))) fault(where, `source ${sources[0]} not found`);
  } else if (fs.existsSync(path.join(folder, "sources.html"))) {
    fault(where, "a sources page that no person page links to");
  }
  await page.close();
}

// A search that must fold case, accents and letters such as ß.
async function searchFolded(browser, folder) {
  const text = process.env.VELMORA_FOLD, name = process.env.VELMORA_FOLD_NAME;
  const count = Number(process.env.VELMORA_FOLD_COUNT);
  const where = `${folder}/index.html, search "${text}"`;
  const page = await open(browser, pathToFileURL(path.join(folder, "index.html")).href, () => where);
  await page.waitForSelector("form.search:not([hidden]) input", { timeout: 5000 });
  await page.type("form.search input", text, { delay: 20 });
  await page.waitForFunction(() => document.querySelector("form.search .found").textContent !== "", { timeout: 5000 });
  const found = await page.$$eval("#found a", (links) => links.map((a) => a.textContent));
  if (found.length !== count || !found.every((n) => n.includes(name)))
    fault(where, `${found.length} found (${found.slice(0, 3).join(", ")}...), not ${count} named ${name}`);
  const said = await page.$eval("form.search .found", (e) => e.textContent);
  if (said !== `${count} people found`) fault(where, `the count says "${said}"`);
  await page.close();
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
  if (process.env.VELMORA_FOLD)
    await searchFolded(browser, process.env.VELMORA_FOLD_SITE).catch((e) => fault("searching folded", e.message));
  for (const folder of sites) console.log(`${folder}: ${await checkEveryPage(browser, folder)} pages validated`);
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(`${faults.length} faults`);
process.exit(faults.length ? 1 : 0);

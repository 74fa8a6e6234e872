/*
 * Supplies the browser side of the site: a data script listing the people who have pages, the
 * script that filters them, and the style sheet. The data script sets window.velmoraPeople, which
 * the search script reads as it starts, so a page has to load the data first; without it the
 * search script returns before its last step, which unhides the form. Each person is an array of
 * four strings that the script picks out by position, so AddSearch and SearchScript must change
 * together.
 */
#include "search.h"

#include "links.h"

namespace site {

namespace {

// Typing filters the index by every word typed, in any part of the name,
// without regard to case, accents or the spelling of letters such as ß
// ("grosse" finds "Größe"); every match is listed, the list scrolling in
// its box. Enter opens the first person found.
constexpr const char* SearchScript = R"js("use strict";
(function () {
  var form = document.querySelector("form.search");
  var people = window.velmoraPeople;
  if (!form || !people) return;
  var input = form.querySelector("input");
  var count = form.querySelector(".found");
  var list = form.querySelector("ul");
  var letters = { "\u00df": "ss", "\u00e6": "ae", "\u0153": "oe", "\u00f8": "o", "\u0111": "d", "\u0142": "l",
    "\u00fe": "th", "\u00f0": "d", "\u0131": "i" };
  var fold = function (text) {
    return text.normalize("NFKD").replace(/[\u0300-\u036f]/g, "").toLowerCase()
      .replace(/[\u00df\u00e6\u0153\u00f8\u0111\u0142\u00fe\u00f0\u0131]/g, function (c) { return letters[c]; });
  };
  var names = people.map(function (p) { return fold(p[0] + " " + p[3]); });
  var show = function () {
    var words = fold(input.value).split(/\s+/).filter(Boolean);
    list.textContent = "";
    count.textContent = "";
    if (!words.length) return;
    var items = document.createDocumentFragment();
    var shown = 0;
    for (var i = 0; i < people.length; i++) {
      if (!words.every(function (w) { return names[i].indexOf(w) >= 0; })) continue;
      var link = document.createElement("a");
      link.href = people[i][1];
      link.textContent = people[i][0];
      var item = document.createElement("li");
      item.appendChild(link);
      if (people[i][2]) {
        var years = document.createElement("span");
        years.className = "years";
        years.textContent = people[i][2];
        item.append(" ", years);
      }
      items.appendChild(item);
      shown++;
    }
    list.appendChild(items);
    count.textContent = shown === 0 ? "Nobody found" : shown === 1 ? "1 person found" : shown + " people found";
  };
  input.addEventListener("input", show);
  form.addEventListener("submit", function (event) {
    event.preventDefault();
    var first = list.querySelector("a");
    if (first) window.location.href = first.href;
  });
  form.hidden = false;
})();
)js";

// Readable on a phone and a wide screen, printed without the search box.
constexpr const char* StyleSheet = R"css(:root {
  color-scheme: light;
  --ink: #1b1b1b;
  --paper: #fdfcf8;
  --muted: #555;
  --link: #1a4f8b;
  --line: #c8c2b4;
}
* { box-sizing: border-box; }
body {
  margin: 0 auto;
  max-width: 46rem;
  padding: 0 1rem;
  font: 1.0625rem/1.5 Georgia, "DejaVu Serif", serif;
  overflow-wrap: break-word;
  color: var(--ink);
  background: var(--paper);
}
header {
  display: flex;
  flex-wrap: wrap;
  gap: 0.5rem 1.5rem;
  align-items: baseline;
  justify-content: space-between;
  padding: 0.75rem 0;
  border-bottom: 1px solid var(--line);
}
header .tree { margin: 0; font-weight: bold; }
a { color: var(--link); }
a:focus-visible, input:focus-visible { outline: 3px solid #e0a100; outline-offset: 2px; }
h1 { font-size: 1.8rem; line-height: 1.2; margin: 1.25rem 0 0.5rem; }
h2 { font-size: 1.3rem; margin: 1.5rem 0 0.5rem; border-bottom: 1px solid var(--line); }
h3 { font-size: 1.1rem; margin: 1rem 0 0.25rem; }
h4 { font-size: 1rem; margin: 0.75rem 0 0.25rem; }
.years, .count { color: var(--muted); white-space: nowrap; }
.count::before { content: "("; }
.count::after { content: ")"; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: 0.2rem 1rem; margin: 0.5rem 0; }
dl.facts dt { font-weight: bold; }
dl.facts dd { margin: 0; }
ul.surnames { columns: 12rem; padding-left: 1.2rem; }
figure.chart { margin: 0.5rem 0; }
figure.chart .chart-box { overflow-x: auto; border: 1px solid var(--line); background: #fff; }
figure.chart svg { display: block; max-width: none; }
figure.chart rect { fill: #fff; stroke: var(--line); }
figure.chart a rect { stroke: var(--link); }
figure.chart polyline { fill: none; stroke: var(--muted); }
figure.chart text { font: 14px "DejaVu Sans", sans-serif; fill: var(--ink); }
figure.chart a text.name { fill: var(--link); text-decoration: underline; }
figure.chart figcaption { color: var(--muted); font-size: 0.9rem; }
form.search { position: relative; }
form.search label { margin-right: 0.5rem; }
form.search input { font: inherit; padding: 0.25rem 0.5rem; width: 14rem; max-width: 70%; }
form.search button { font: inherit; padding: 0.25rem 0.6rem; }
form.search .results {
  position: absolute;
  right: 0;
  z-index: 1;
  min-width: 100%;
  max-width: calc(100vw - 2rem);
  max-height: 60vh;
  overflow-y: auto;
  margin-top: 0.25rem;
  background: var(--paper);
}
form.search .results:has(.found:not(:empty)) { border: 1px solid var(--line); padding: 0.25rem 0.5rem; }
form.search .found { margin: 0; color: var(--muted); }
form.search ul { list-style: none; margin: 0; padding: 0; }
nav ul { list-style: none; margin: 0; padding: 0; display: flex; flex-wrap: wrap; gap: 0.25rem 1rem; }
ul.contents { margin: 0.5rem 0 1rem; }
footer { margin-top: 2rem; padding: 0.75rem 0; border-top: 1px solid var(--line); color: var(--muted); font-size: 0.9rem; }
@media print {
  body { max-width: none; background: #fff; color: #000; font-size: 11pt; }
  form.search, footer, nav { display: none; }
  figure.chart .chart-box { overflow: visible; border: none; }
  a { color: inherit; text-decoration: none; }
  h2, h3 { break-after: avoid; }
  section { break-inside: avoid; }
}
)css";

}  // namespace

std::string JsonString(std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xc3 would be negative, pass
        // the test for below 0x20 and index Hex out of range. As unsigned it is copied unchanged,
        // which keeps accented letters whole.
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') out += {'\\', c};
        else if (byte < 0x20 || c == '<') out += {'\\', 'u', '0', '0', Hex[byte >> 4], Hex[byte & 15]};
        else out += c;
    }
    return out + "\"";
}

void AddSearch(const Tree& tree, Files& files) {
    // With no one listed the result is still a valid, empty array; the script then shows the form
    // and answers "Nobody found" to whatever is typed.
    std::string index = "window.velmoraPeople = [";
    for (const Person& p : tree.people) {
        // The same test as for person pages in AddPages, so each link in the index leads to a page
        // that is written.
        if (!p.record || !Listed(p)) continue;
        // The text ends in [ only before the first person, since each entry closes with ]. The
        // first therefore gets a bare line break and later ones a comma, with none left over at
        // the end.
        index += index.back() == '[' ? "\n" : ",\n";
        // By position: 0 is the name shown, 1 the link, 2 the years, left out of the list when
        // empty, and 3 the maiden name, which is searched but not shown. Typing "lund" thus finds
        // an Anna Berg whose maiden name is Lund.
        index += "[" + JsonString(ShownName(p)) + "," + JsonString(PersonFile(p.record)) + "," +
                 JsonString(Lifespan(p)) + "," + JsonString(p.maiden) + "]";
    }
    // These three names also stand in the pattern of IsSiteFileName in publish.cpp. A name missing
    // there would be dropped when the manifest is read, and the next run would refuse to write
    // over the file.
    files["search-index.js"] = index + "\n];\n";
    files["search.js"] = SearchScript;
    files["style.css"] = StyleSheet;
}

}  // namespace site

#include "html.h"

#include "links.h"

namespace site {

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Link(const std::string& href, const std::string& text) {
    return "<a href=\"" + Escape(href) + "\">" + Escape(text) + "</a>";
}

namespace {

std::string Navigation(const Tree& tree) {
    std::string nav = "<nav aria-label=\"Indexes\">\n<ul>\n<li>" + Link(PeopleFile, "Everyone") + "</li>\n<li>" +
                      Link(PlacesFile, "Places") + "</li>\n";
    if (!tree.sources.empty()) nav += "<li>" + Link(SourcesFile, "Sources") + "</li>\n";
    return nav + "</ul>\n</nav>\n";
}

// Characters of a UTF-8 text as written in the page, escapes counted whole.
std::size_t WrittenLength(const std::string& text) {
    std::size_t n = 0;
    for (char c : Escape(text)) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// A page's title for tabs and bookmarks: at most 70 characters as written
// in the page, cut at a blank with "…" (at a character where there is no
// blank); the heading on the page keeps the whole text.
std::string ShortTitle(const std::string& title) {
    constexpr std::size_t MaxTitle = 70;
    if (WrittenLength(title) <= MaxTitle) return title;
    std::size_t cut = title.size();
    auto fits = [&](std::size_t at) { return WrittenLength(title.substr(0, at)) < MaxTitle; };
    while (cut > 0 && !(title[cut - 1] != ' ' && cut < title.size() && title[cut] == ' ' && fits(cut))) --cut;
    if (cut == 0) {  // no blank: at the last character that fits
        cut = title.size();
        while (cut > 0 && ((static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80 || !fits(cut))) --cut;
    }
    return title.substr(0, cut) + "\u2026";
}

}  // namespace

// The search box is hidden until the script shows it: without script the
// indexes lead to everybody.
std::string Page(const std::string& title, const Tree& tree, const std::string& body) {
    std::string page;
    page.reserve(body.size() + 1200);
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    page += Escape(ShortTitle(title));
    page += "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n"
            "<script src=\"search-index.js\" defer></script>\n"
            "<script src=\"search.js\" defer></script>\n</head>\n<body>\n<header>\n<p class=\"tree\">";
    page += Link("index.html", Title(tree));
    page += "</p>\n" + Navigation(tree) + "<form class=\"search\" role=\"search\" hidden>\n"
            "<label for=\"find\">Find a person</label>\n"
            "<input id=\"find\" type=\"search\" autocomplete=\"off\">\n"
            "<button type=\"submit\">Go</button>\n"
            "<div class=\"results\">\n<p class=\"found\" aria-live=\"polite\"></p>\n<ul id=\"found\"></ul>\n</div>\n</form>\n</header>\n<main>\n";
    page += body;
    page += "</main>\n<footer>\n<p>Made with velmora-site.</p>\n</footer>\n</body>\n</html>\n";
    return page;
}

}  // namespace site

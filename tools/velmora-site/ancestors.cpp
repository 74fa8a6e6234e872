// The chart is read from the published view, so a hidden ancestor's box
// holds "Living" and nothing of theirs, not even the width of their name,
// reaches the layout.
#include "ancestors.h"

#include <algorithm>
#include <cstdio>

#include "chart/dates.h"
#include "chart/family.h"
#include "chart/layout.h"
#include "html.h"
#include "links.h"

namespace site {

namespace {

constexpr int Generations = 4;  // the person and three generations up
constexpr double FontSize = 14, LineHeight = 18, Padding = 6;

// Unicode characters in a UTF-8 text (continuation bytes not counted).
std::size_t Characters(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The box size for its lines at FontSize: about 0.6 em per character.
chart::Size Measure(const std::vector<std::string>& lines) {
    std::size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, Characters(line));
    return {static_cast<double>(widest) * FontSize * 0.6 + 2 * Padding,
            static_cast<double>(lines.size()) * LineHeight + 2 * Padding - (LineHeight - FontSize)};
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string Box(const chart::Family& family, const chart::Box& box) {
    const chart::Person& person = family.nodes[static_cast<std::size_t>(box.node)].person;
    bool linked = box.node != 0 && person.record != 0;  // not hidden, not an unknown parent
    const chart::Rect& r = box.rect;
    std::string svg = linked ? "<a href=\"" + PersonFile(person.record) + "\">" : "";
    svg += "<rect x=\"" + Number(r.x + 0.5) + "\" y=\"" + Number(r.y + 0.5) + "\" width=\"" + Number(r.width) +
           "\" height=\"" + Number(r.height) + "\" rx=\"4\"/>";
    double y = r.y + Padding + FontSize * 0.85;
    for (std::size_t i = 0; i < box.lines.size(); ++i, y += LineHeight)
        svg += std::string("<text x=\"") + Number(r.x + Padding) + "\" y=\"" + Number(y) + "\"" +
               (i == 0 ? " class=\"name\"" : "") + ">" + Escape(box.lines[i]) + "</text>";
    return svg + (linked ? "</a>\n" : "\n");
}

}  // namespace

std::string AncestorsChart(const Tree& tree, const Person& person) {
    chart::Family family = chart::ReadAncestors(tree, person.record, Generations);
    if (family.nodes.size() < 2) return {};
    for (chart::Node& node : family.nodes)  // dates in words, as on the pages
        for (std::string* line : {&node.person.birth, &node.person.death})
            *line = dates::Readable(*line, dates::Months::Short);
    chart::TreeLayout layout = chart::LayoutAncestors(family, Measure, chart::Spacing{8, 24});
    std::string width = Number(layout.size.width + 1), height = Number(layout.size.height + 1);
    // The chart keeps its size and scrolls sideways in its box where the
    // screen is narrower; the box takes the keyboard for that.
    std::string svg = "<figure class=\"chart\">\n<section class=\"chart-box\" tabindex=\"0\" "
                      "aria-labelledby=\"chart-caption\">\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + width +
                      " " + height + "\" width=\"" + width + "\" height=\"" + height +
                      "\" aria-labelledby=\"chart-caption\">\n";
    for (const chart::Polyline& line : layout.lines) {
        svg += "<polyline points=\"";
        for (const chart::Point& at : line.points) svg += Number(at.x) + "," + Number(at.y) + " ";
        svg.back() = '"';
        svg += "/>\n";
    }
    for (const chart::Box& box : layout.boxes) svg += Box(family, box);
    return svg + "</svg>\n</section>\n<figcaption id=\"chart-caption\">Ancestors of " + Escape(ShownName(person)) +
           "</figcaption>\n</figure>\n";
}

}  // namespace site

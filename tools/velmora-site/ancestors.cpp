// Texts are put into the chart's people through the privacy rules before
// the layout, so a hidden ancestor's box holds "Living" and nothing of
// theirs, not even the width of their name, reaches the layout.
#include "ancestors.h"

#include <algorithm>
#include <cstdio>

#include "chart/family.h"
#include "chart/layout.h"
#include "html.h"
#include "pages.h"
#include "privacy.h"

namespace site {

namespace {

constexpr int Generations = 4;  // the person and three generations up
constexpr double FontSize = 12, LineHeight = 15, Padding = 6;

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

// What the site shows of a chart's person; a record the site does not know
// as a person is treated as hidden.
Shown ShownIn(const Tree& tree, const chart::Person& person, Living living) {
    const Person* p = tree.PersonAt(person.record);
    return p ? ShownOf(*p, living) : Shown::Hidden;
}

// The chart's people as the site may show them: names and dates through
// the privacy rules, and no ancestors above a hidden person (who their
// parents are is about them, and so is their record number). The nodes
// left keep their order.
chart::Family AsShown(const Tree& tree, const chart::Family& family, Living living) {
    std::vector<bool> reached(family.nodes.size(), false);
    std::vector<int> walk{0};
    reached[0] = true;
    while (!walk.empty()) {
        const chart::Node& node = family.nodes[static_cast<std::size_t>(walk.back())];
        walk.pop_back();
        if (ShownIn(tree, node.person, living) == Shown::Hidden) continue;
        for (int parent : node.children) {
            reached[static_cast<std::size_t>(parent)] = true;
            walk.push_back(parent);
        }
    }
    std::vector<int> index(family.nodes.size(), -1);
    chart::Family shown;
    shown.generations = family.generations;
    for (std::size_t i = 0; i < family.nodes.size(); ++i)
        if (reached[i]) index[i] = static_cast<int>(shown.nodes.size()), shown.nodes.push_back(family.nodes[i]);
    for (chart::Node& node : shown.nodes) {
        const Person* p = tree.PersonAt(node.person.record);
        Shown what = ShownIn(tree, node.person, living);
        node.person.name = p ? ShownName(*p, living) : "Living";
        if (what != Shown::All) node.person.birth.clear(), node.person.death.clear();
        if (what == Shown::Hidden) node.children.clear(), node.first = -1;  // not even "again: record N"
        for (int& parent : node.children) parent = index[static_cast<std::size_t>(parent)];
        if (node.parent >= 0) node.parent = index[static_cast<std::size_t>(node.parent)];
        if (node.first >= 0) node.first = index[static_cast<std::size_t>(node.first)];
    }
    return shown;
}

std::string Box(const Tree& tree, const chart::Family& family, const chart::Box& box, Living living) {
    const chart::Person& person = family.nodes[static_cast<std::size_t>(box.node)].person;
    bool linked = box.node != 0 && ShownIn(tree, person, living) != Shown::Hidden;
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

std::string AncestorsChart(const Tree& tree, const Person& person, Living living) {
    chart::Family family = AsShown(tree, chart::ReadAncestors(person.record, Generations), living);
    if (family.nodes.size() < 2) return {};
    chart::TreeLayout layout = chart::LayoutAncestors(family, Measure, chart::Spacing{8, 24});
    std::string width = Number(layout.size.width + 1), height = Number(layout.size.height + 1);
    std::string svg = "<figure class=\"chart\">\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + width +
                      " " + height + "\" width=\"" + width + "\" height=\"" + height +
                      "\" aria-labelledby=\"chart-caption\">\n";
    for (const chart::Polyline& line : layout.lines) {
        svg += "<polyline points=\"";
        for (const chart::Point& at : line.points) svg += Number(at.x) + "," + Number(at.y) + " ";
        svg.back() = '"';
        svg += "/>\n";
    }
    for (const chart::Box& box : layout.boxes) svg += Box(tree, family, box, living);
    return svg + "</svg>\n<figcaption id=\"chart-caption\">Ancestors of " + Escape(ShownName(person, living)) +
           "</figcaption>\n</figure>\n";
}

}  // namespace site

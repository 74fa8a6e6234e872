// The box charts: the pedigree and the descendants, both with the
// generations as columns, placed by the tidy tree down the page.
#include "chart/layout.h"

#include <algorithm>

#include "chart/tidy.h"

namespace chart {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Where each column starts, given its width and the room before it.
std::vector<double> Columns(const std::vector<double>& width, const std::vector<double>& before) {
    std::vector<double> start(width.size(), 0);
    for (std::size_t c = 1; c < width.size(); ++c) start[c] = start[c - 1] + width[c - 1] + before[c];
    return start;
}

void Grow(Size& size, const Rect& r) {
    size.width = std::max(size.width, r.x + r.width);
    size.height = std::max(size.height, r.y + r.height);
}

double Middle(const Rect& r) { return r.y + r.height / 2; }

// An elbow from the right edge of box from to the left edge of box to,
// turning at x.
Polyline Elbow(const TreeLayout& layout, int from, int to, double x, int marriage) {
    const Rect& a = layout.boxes[At(from)].rect;
    const Rect& b = layout.boxes[At(to)].rect;
    return {{{a.x + a.width, Middle(a)}, {x, Middle(a)}, {x, Middle(b)}, {b.x, Middle(b)}}, marriage, from, to};
}

// The size of an empty box: one line of blanks.
Size EmptyBox(const Measure& measure) { return measure({std::string(12, ' ')}); }

// ---- Descendants ----
//
// The tidy tree runs over places: each node's person, and after it each of
// its marriages (the spouse's box), whose children are that marriage's
// children. Column 2g holds the people of generation g, column 2g + 1 their
// spouses.

struct Place {
    int node = 0, marriage = -1;
    Size size;
    std::string mark;
    std::vector<int> children;  // places
};

std::vector<Place> Places(const Family& family, const Measure& measure) {
    std::vector<Place> places(family.nodes.size());
    for (std::size_t i = 0; i < family.nodes.size(); ++i) {
        places[i].node = static_cast<int>(i);
        places[i].size = measure(NodeLines(family, family.nodes[i]));
    }
    for (std::size_t i = 0; i < family.nodes.size(); ++i) {
        const Node& n = family.nodes[i];
        for (std::size_t m = 0; m < n.marriages.size(); ++m) {
            Place p{static_cast<int>(i), static_cast<int>(m), {}, MarriageMark(n.marriages[m]), n.marriages[m].children};
            std::vector<std::string> lines = BoxLines(n.marriages[m].spouse);
            p.size = lines.empty() ? EmptyBox(measure) : measure(lines);
            places[i].children.push_back(static_cast<int>(places.size()));
            places.push_back(std::move(p));
        }
    }
    return places;
}

}  // namespace

TreeLayout LayoutAncestors(const Family& family, const Measure& measure, const Spacing& spacing) {
    TreeLayout layout;
    if (family.nodes.empty()) return layout;
    std::vector<Size> sizes;
    std::vector<std::vector<int>> children;
    std::vector<double> breadth, columnWidth(At(family.generations), 0);
    for (const Node& n : family.nodes) {
        sizes.push_back(n.unknown ? EmptyBox(measure) : measure(NodeLines(family, n)));
        breadth.push_back(sizes.back().height);
        children.push_back(n.children);
        columnWidth[At(n.generation)] = std::max(columnWidth[At(n.generation)], sizes.back().width);
    }
    std::vector<double> centre = TidyPositions(children, breadth, spacing.boxGap);
    std::vector<double> column =
        Columns(columnWidth, std::vector<double>(columnWidth.size(), spacing.generationGap));
    for (std::size_t i = 0; i < family.nodes.size(); ++i) {
        const Node& n = family.nodes[i];
        Box box{static_cast<int>(i), -1,
                Rect{column[At(n.generation)], centre[i] - sizes[i].height / 2, sizes[i].width, sizes[i].height},
                n.unknown ? std::vector<std::string>{} : NodeLines(family, n), n.first >= 0};
        Grow(layout.size, box.rect);
        layout.boxes.push_back(std::move(box));
    }
    for (std::size_t i = 0; i < family.nodes.size(); ++i)
        for (int p : family.nodes[i].children) {
            double elbow = layout.boxes[At(p)].rect.x - spacing.generationGap / 2;
            layout.lines.push_back(Elbow(layout, static_cast<int>(i), p, elbow, -1));
        }
    return layout;
}

TreeLayout LayoutDescendants(const Family& family, const Measure& measure, const Spacing& spacing) {
    TreeLayout layout;
    if (family.nodes.empty()) return layout;
    std::vector<Place> places = Places(family, measure);
    auto column = [&](const Place& p) {
        return At(2 * family.nodes[At(p.node)].generation + (p.marriage >= 0 ? 1 : 0));
    };
    // Column widths, and the room before each spouse column: half a gap for
    // the lines to turn in, then the widest mark.
    std::size_t columns = At(2 * family.generations);
    std::vector<double> width(columns, 0), before(columns, spacing.generationGap);
    std::vector<Size> marks(places.size());
    for (std::size_t p = 0; p < places.size(); ++p) {
        std::size_t c = column(places[p]);
        width[c] = std::max(width[c], places[p].size.width);
        if (places[p].mark.empty()) continue;
        marks[p] = measure({places[p].mark});
        before[c] = std::max(before[c], spacing.generationGap / 2 + marks[p].width + spacing.boxGap);
    }
    std::vector<std::vector<int>> children;
    std::vector<double> breadth;
    for (const Place& p : places) {
        children.push_back(p.children);
        breadth.push_back(p.size.height);
    }
    std::vector<double> centre = TidyPositions(children, breadth, spacing.boxGap);
    std::vector<double> left = Columns(width, before);

    // Boxes in place order: the people in node order, then the spouses.
    for (std::size_t p = 0; p < places.size(); ++p) {
        const Place& place = places[p];
        const Node& n = family.nodes[At(place.node)];
        Rect r{left[column(place)], centre[p] - place.size.height / 2, place.size.width, place.size.height};
        Box box = place.marriage < 0
                      ? Box{place.node, -1, r, NodeLines(family, n), n.first >= 0}
                      : Box{place.node, place.marriage, r, BoxLines(n.marriages[At(place.marriage)].spouse), false};
        Grow(layout.size, box.rect);
        layout.boxes.push_back(std::move(box));
    }
    // Lines turn half a gap right of the column they leave; a mark sits
    // between the turn and the spouse, above the line.
    for (std::size_t p = 0; p < places.size(); ++p) {
        const Place& place = places[p];
        double turn = left[column(place)] + width[column(place)] + spacing.generationGap / 2;
        for (int c : place.children) {
            const Place& child = places[At(c)];
            layout.lines.push_back(Elbow(layout, static_cast<int>(p), c, turn, child.marriage));
            if (child.mark.empty()) continue;
            const Rect& spouse = layout.boxes[At(c)].rect;
            Size size = marks[At(c)];
            layout.labels.push_back({{(turn + spouse.x) / 2, Middle(spouse) - size.height / 2 - 1}, size, child.mark});
        }
    }
    return layout;
}

}  // namespace chart

// The box charts: the pedigree (generations as columns) and the descendants
// tree (generations as rows), both placed by the tidy tree across the
// generations.
#include "chart/layout.h"

#include <algorithm>

#include "chart/tidy.h"

namespace chart {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

std::vector<std::vector<int>> ChildLists(const Family& family) {
    std::vector<std::vector<int>> children;
    children.reserve(family.nodes.size());
    for (const Node& n : family.nodes) children.push_back(n.children);
    return children;
}

// Where each generation starts along the generation axis, given how much
// room each needs across it.
std::vector<double> Bands(const std::vector<double>& extent, double gap) {
    std::vector<double> start(extent.size(), 0);
    for (std::size_t g = 1; g < extent.size(); ++g) start[g] = start[g - 1] + extent[g - 1] + gap;
    return start;
}

void Grow(Size& size, const Rect& r) {
    size.width = std::max(size.width, r.x + r.width);
    size.height = std::max(size.height, r.y + r.height);
}

// ---- Descendants: a unit is a person and the spouses to the right ----

struct Unit {
    double width = 0, height = 0;
    std::vector<Size> boxes;      // the person's, then each spouse's
    std::vector<double> gaps;     // before each spouse
    std::vector<Label> labels;    // marriage dates; at is filled in later
};

Unit MeasureUnit(const Node& node, const Measure& measure, const Spacing& spacing) {
    Unit u;
    u.boxes.push_back(measure(NodeLines(node)));
    u.width = u.boxes[0].width;
    for (const Marriage& m : node.marriages) {
        Label label;
        if (!m.date.empty()) {
            label.text = "m. " + m.date;
            label.size = measure({label.text});
        }
        double gap = std::max(spacing.boxGap, label.size.width + spacing.boxGap);
        u.labels.push_back(label);
        u.gaps.push_back(gap);
        u.boxes.push_back(measure(BoxLines(m.spouse)));
        u.width += gap + u.boxes.back().width;
    }
    for (const Size& s : u.boxes) u.height = std::max(u.height, s.height);
    return u;
}

}  // namespace

TreeLayout LayoutAncestors(const Family& family, const Measure& measure, const Spacing& spacing) {
    TreeLayout layout;
    if (family.nodes.empty()) return layout;
    std::vector<Size> sizes;
    std::vector<double> breadth, columnWidth(At(family.generations), 0);
    for (const Node& n : family.nodes) {
        sizes.push_back(measure(NodeLines(n)));
        breadth.push_back(sizes.back().height);
        columnWidth[At(n.generation)] = std::max(columnWidth[At(n.generation)], sizes.back().width);
    }
    std::vector<double> centre = TidyPositions(ChildLists(family), breadth, spacing.boxGap);
    std::vector<double> column = Bands(columnWidth, spacing.generationGap);
    for (std::size_t i = 0; i < family.nodes.size(); ++i) {
        const Node& n = family.nodes[i];
        Box box{static_cast<int>(i), -1,
                Rect{column[At(n.generation)], centre[i] - sizes[i].height / 2, sizes[i].width, sizes[i].height},
                NodeLines(n), n.first >= 0};
        Grow(layout.size, box.rect);
        layout.boxes.push_back(std::move(box));
    }
    // Elbows from the right edge of each child to the left edge of each parent.
    for (std::size_t i = 0; i < family.nodes.size(); ++i) {
        const Rect& child = layout.boxes[i].rect;
        for (int p : family.nodes[i].children) {
            const Rect& parent = layout.boxes[At(p)].rect;
            double elbow = parent.x - spacing.generationGap / 2, y = centre[i], py = centre[At(p)];
            layout.lines.push_back({{{child.x + child.width, y}, {elbow, y}, {elbow, py}, {parent.x, py}}, -1});
        }
    }
    return layout;
}

TreeLayout LayoutDescendants(const Family& family, const Measure& measure, const Spacing& spacing) {
    TreeLayout layout;
    if (family.nodes.empty()) return layout;
    std::vector<Unit> units;
    std::vector<double> breadth, rowHeight(At(family.generations), 0);
    for (const Node& n : family.nodes) {
        units.push_back(MeasureUnit(n, measure, spacing));
        breadth.push_back(units.back().width);
        rowHeight[At(n.generation)] = std::max(rowHeight[At(n.generation)], units.back().height);
    }
    std::vector<double> centre = TidyPositions(ChildLists(family), breadth, spacing.boxGap);
    std::vector<double> row = Bands(rowHeight, spacing.generationGap);

    // Boxes, marriage lines and labels; the person boxes first, in node order.
    std::vector<std::vector<Point>> drop(family.nodes.size());  // per marriage: where its children hang
    for (std::size_t i = 0; i < family.nodes.size(); ++i) {
        const Node& n = family.nodes[i];
        const Unit& u = units[i];
        double top = row[At(n.generation)], x = centre[i] - u.width / 2;
        Box person{static_cast<int>(i), -1, Rect{x, top, u.boxes[0].width, u.boxes[0].height}, NodeLines(n),
                   n.first >= 0};
        Grow(layout.size, person.rect);
        layout.boxes.push_back(std::move(person));
        drop[i].resize(n.marriages.size());
        x += u.boxes[0].width;
        for (std::size_t m = 0; m < n.marriages.size(); ++m) {
            const Size& spouse = u.boxes[m + 1];
            double lineY = top + std::min(u.boxes[m].height, spouse.height) / 2;
            double mid = x + u.gaps[m] / 2;
            layout.lines.push_back({{{x, lineY}, {x + u.gaps[m], lineY}}, static_cast<int>(m)});
            if (!u.labels[m].text.empty()) {
                Label label = u.labels[m];
                label.at = {mid, lineY - label.size.height / 2 - 1};
                layout.labels.push_back(std::move(label));
            }
            drop[i][m] = {mid, lineY};
            x += u.gaps[m];
            Box box{static_cast<int>(i), static_cast<int>(m), Rect{x, top, spouse.width, spouse.height},
                    BoxLines(n.marriages[m].spouse), false};
            Grow(layout.size, box.rect);
            layout.boxes.push_back(std::move(box));
            x += spouse.width;
        }
    }
    // Person boxes are found by node: the first box of each unit.
    std::vector<std::size_t> personBox(family.nodes.size());
    for (std::size_t b = 0; b < layout.boxes.size(); ++b)
        if (layout.boxes[b].marriage < 0) personBox[At(layout.boxes[b].node)] = b;

    // Children: down from the marriage line to a bar of their own height
    // (marriages with children spread over the gap), then down to each child.
    for (std::size_t i = 0; i < family.nodes.size(); ++i) {
        const Node& n = family.nodes[i];
        std::size_t withChildren = static_cast<std::size_t>(
            std::count_if(n.marriages.begin(), n.marriages.end(), [](const Marriage& m) { return !m.children.empty(); }));
        std::size_t k = 0;
        for (std::size_t m = 0; m < n.marriages.size(); ++m) {
            if (n.marriages[m].children.empty()) continue;
            ++k;
            double bottom = row[At(n.generation)] + rowHeight[At(n.generation)];
            double barY = bottom + spacing.generationGap * static_cast<double>(k) / static_cast<double>(withChildren + 1);
            Point from = drop[i][m];
            layout.lines.push_back({{from, {from.x, barY}}, -1});
            for (int c : n.marriages[m].children) {
                const Rect& child = layout.boxes[personBox[At(c)]].rect;
                double cx = child.x + child.width / 2;
                layout.lines.push_back({{{from.x, barY}, {cx, barY}, {cx, child.y}}, -1});
            }
        }
    }
    return layout;
}

}  // namespace chart

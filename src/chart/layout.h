// Chart layouts: where each box, line, label and ring wedge of a family chart
// goes, as plain coordinates. Nothing here draws: the chart tool turns a
// layout into cairo paths or terminal characters, and any other caller (a
// web page's inline SVG) can do the same.
//
// Coordinates are in the caller's units (points, pixels, terminal cells), x
// to the right and y downwards, with the chart's top left corner at (0, 0).
// Text is measured by the caller, through Measure, in the same units, so
// that boxes fit the font that will draw them.
//
// Usage:
//     chart::Family f = chart::ReadDescendants(view, record, 4);  // family.h
//     chart::TreeLayout t = chart::LayoutDescendants(f, measure, spacing);
//     for (const chart::Box& b : t.boxes) draw b.rect and b.lines;
//     for (const chart::Polyline& l : t.lines) draw l.points;
//     for (const chart::Label& l : t.labels) draw l.text centred on l.at;
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "chart/family.h"

namespace chart {

struct Point {
    double x = 0, y = 0;
};
struct Size {
    double width = 0, height = 0;
};
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;  // top left corner and size
};

// The size a box needs for its lines of text (padding included).
using Measure = std::function<Size(const std::vector<std::string>& lines)>;

struct Spacing {
    double boxGap = 12;         // between neighbouring boxes of one generation
    double generationGap = 36;  // between generations (columns or rows)
};

struct Box {
    int node = 0;       // index into Family::nodes
    int marriage = -1;  // -1 the node's person; else the spouse of that marriage
    Rect rect;
    std::vector<std::string> lines;  // NodeLines or the spouse's BoxLines; none: an empty box
    bool repeat = false;             // the person is drawn before (Node::first)
};

// A line of a chart, from the right edge of box from to the left edge of box
// to (indexes into TreeLayout::boxes): a person to a parent, a person to a
// spouse (marriage set, the marriage's index), or a couple to a child.
struct Polyline {
    std::vector<Point> points;
    int marriage = -1;
    int from = -1, to = -1;
};

// A marriage's mark (MarriageMark: "m. 1840, div."), centred on at, above
// the line that leads to the spouse.
struct Label {
    Point at;
    Size size;
    std::string text;
};

struct TreeLayout {
    std::vector<Box> boxes;
    std::vector<Polyline> lines;
    std::vector<Label> labels;
    Size size;  // the bounding box of everything, from (0, 0)
};

// Pedigree: the person at the left, each generation one column to the
// right (columns as wide as their widest box), each child centred between
// its parents, the father above the mother; boxes of a column never overlap.
// An unknown parent is an empty box in its place.
TreeLayout LayoutAncestors(const Family& family, const Measure& measure, const Spacing& spacing);

// Generations as columns from left to right, one marriage at a time: the
// person, then in the next column each spouse in marriage order, one below
// the other, each joined to the person by its own line with the marriage's
// mark above it; that couple's children in the column after, joined to the
// spouse and centred on it, the next marriage's children below them. A
// large family grows down the page, a deep one across. A tidy tree
// (Walker's algorithm in Buchheim's linear-time form): no two boxes
// overlap, subtrees are placed as close as the box gap allows.
TreeLayout LayoutDescendants(const Family& family, const Measure& measure, const Spacing& spacing);

// A ring wedge of a fan: the node's person between two radii and two angles.
// Angles are in radians, clockwise from the x axis (y grows downwards, so
// -pi/2 points up); start < end.
struct Wedge {
    int node = 0;
    double inner = 0, outer = 0, start = 0, end = 0;
    // Where the text goes: its centre, the angle of its baseline (radians,
    // clockwise; never upside down), and the room it has along and across
    // the baseline. Text reads along the ring where the wedge is wide enough,
    // else along the radius.
    Point textAt;
    double textAngle = 0;
    Size textRoom;
    bool radial = false;
};

struct FanStyle {
    double degrees = 180;      // 180, 270 or 360: the fan's span
    double centreRadius = 60;  // the person's disc
    double ringWidth = 70;     // each further generation's ring
};

struct FanLayout {
    std::vector<Wedge> wedges;  // one per node, in node order
    Point centre;
    Size size;  // the bounding box of the whole span at the outermost ring, from (0, 0)
};

// Ancestors in rings: generation g between centreRadius + (g - 1) *
// ringWidth and centreRadius + g * ringWidth; each person's wedge split in
// two for the parents, the father's half first (clockwise). The span is
// centred on the top; a missing ancestor has no wedge, an unknown parent
// (Node::unknown) a wedge with no text, and either part stays empty.
FanLayout LayoutFan(const Family& ancestors, const FanStyle& style);

// Descendants in rings: each person's wedge shared among the children in
// child order, each child's part in proportion to the number of people that
// end its line in the chart (a person with no children shown counts one).
FanLayout LayoutDescendantFan(const Family& descendants, const FanStyle& style);

// The texts of a fan's wedges and their size: one scale for each ring (the
// generation's), the largest that fits every wedge of the ring, at most 1.
// Where a wedge's text would be drawn smaller than readable (a scale), its
// name is shortened to initials ("V. A. Hanover"), then its dates to years;
// measure gives the size of text at scale 1, inset what each wedge's text
// room loses to padding.
struct FanText {
    std::vector<std::vector<std::string>> lines;  // per wedge
    std::vector<double> scale;                    // per generation
};
FanText FitFanText(const Family& family, const FanLayout& fan, const Measure& measure, double readable, Size inset);

// A name with each part but the last cut to its initial: "V. A. Hanover".
std::string Initials(const std::string& name);

}  // namespace chart

// The fan charts: generations as rings around the chart's person, each
// person's wedge shared among the next generation's people of that line.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/layout.h"

namespace chart {

namespace {

constexpr double Pi = std::numbers::pi;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// An angle turned into (-pi, pi] and then by half a turn when text along it
// would read upside down.
double Upright(double angle) {
    angle = std::remainder(angle, 2 * Pi);
    if (angle > Pi / 2 + 1e-9) angle -= Pi;
    if (angle < -Pi / 2 - 1e-9) angle += Pi;
    return angle;
}

void PlaceText(Wedge& w, const Point& centre) {
    double mid = (w.start + w.end) / 2;
    double span = w.end - w.start;
    if (w.inner == 0) {  // the person's own disc or half disc
        double lift = span >= 2 * Pi - 1e-9 ? 0 : w.outer * 0.4;
        w.textAt = {centre.x + lift * std::cos(mid), centre.y + lift * std::sin(mid)};
        w.textAngle = 0;
        w.textRoom = {w.outer * (span >= Pi ? 1.6 : 1.2), w.outer * (span >= 2 * Pi - 1e-9 ? 1.2 : 0.6)};
        return;
    }
    double radius = (w.inner + w.outer) / 2;
    double arc = radius * span, depth = w.outer - w.inner;
    w.radial = arc < depth;
    w.textAt = {centre.x + radius * std::cos(mid), centre.y + radius * std::sin(mid)};
    w.textAngle = Upright(w.radial ? mid : mid + Pi / 2);
    w.textRoom = w.radial ? Size{depth, arc} : Size{arc, depth};
}

// The bounding box of a sector: its corners and each axis direction it
// passes, at the outer radius, and the centre.
void Bounds(double outer, double start, double end, double& minX, double& minY, double& maxX, double& maxY) {
    auto take = [&](double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    };
    take(0, 0);
    take(outer * std::cos(start), outer * std::sin(start));
    take(outer * std::cos(end), outer * std::sin(end));
    for (double a = std::ceil(start / (Pi / 2)) * (Pi / 2); a < end; a += Pi / 2)
        take(outer * std::cos(a), outer * std::sin(a));
}

// Lays out wedges given each node's share of its parent's wedge: child c of
// a node gets the part of the node's span from share[c].first to
// share[c].second (fractions).
FanLayout Rings(const Family& family, const FanStyle& style, const std::vector<std::pair<double, double>>& share) {
    FanLayout fan;
    if (family.nodes.empty()) return fan;
    double span = std::clamp(style.degrees, 1.0, 360.0) * Pi / 180;
    double start = -Pi / 2 - span / 2;
    fan.wedges.resize(family.nodes.size());
    for (std::size_t i = 0; i < family.nodes.size(); ++i) {
        const Node& n = family.nodes[i];
        Wedge& w = fan.wedges[i];
        w.node = static_cast<int>(i);
        if (n.parent < 0) {
            w.start = start;
            w.end = start + span;
        } else {
            const Wedge& p = fan.wedges[At(n.parent)];  // parents come before their nodes
            double ps = p.end - p.start;
            w.start = p.start + ps * share[i].first;
            w.end = p.start + ps * share[i].second;
        }
        w.inner = n.generation == 0 ? 0 : style.centreRadius + (n.generation - 1) * style.ringWidth;
        w.outer = style.centreRadius + n.generation * style.ringWidth;
    }
    // The whole span at the outermost ring: a chart shows its rings whole,
    // with empty places where people are missing.
    double outer = 0;
    for (const Wedge& w : fan.wedges) outer = std::max(outer, w.outer);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    Bounds(outer, start, start + span, minX, minY, maxX, maxY);
    fan.centre = {-minX, -minY};
    fan.size = {maxX - minX, maxY - minY};
    for (Wedge& w : fan.wedges) PlaceText(w, fan.centre);
    return fan;
}

}  // namespace

FanLayout LayoutFan(const Family& ancestors, const FanStyle& style) {
    std::vector<std::pair<double, double>> share(ancestors.nodes.size(), {0.0, 1.0});
    for (std::size_t i = 1; i < ancestors.nodes.size(); ++i)
        share[i] = ancestors.nodes[i].mother ? std::pair{0.5, 1.0} : std::pair{0.0, 0.5};
    return Rings(ancestors, style, share);
}

FanLayout LayoutDescendantFan(const Family& descendants, const FanStyle& style) {
    const auto& nodes = descendants.nodes;
    // Ends of lines below each node; children always follow their parent.
    std::vector<double> ends(nodes.size(), 0);
    for (std::size_t i = nodes.size(); i-- > 0;) {
        if (nodes[i].children.empty()) ends[i] = 1;
        for (int c : nodes[i].children) ends[i] += ends[At(c)];
    }
    std::vector<std::pair<double, double>> share(nodes.size(), {0.0, 1.0});
    for (const Node& n : nodes) {
        double from = 0;
        for (int c : n.children) {
            double to = from + ends[At(c)];
            share[At(c)] = {from, to};
            from = to;
        }
        for (int c : n.children) share[At(c)] = {share[At(c)].first / from, share[At(c)].second / from};
    }
    return Rings(descendants, style, share);
}

}  // namespace chart

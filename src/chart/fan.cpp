// The fan charts: generations as rings around the chart's person, each
// person's wedge shared among the next generation's people of that line.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/dates.h"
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

// The scale at which text of size fits room; at most 1.
double Fit(Size size, Size room) {
    if (size.width <= 0 || size.height <= 0) return 1;
    return std::clamp(std::min(room.width / size.width, room.height / size.height), 0.0, 1.0);
}

// A node's texts from the fullest to the shortest.
std::vector<std::vector<std::string>> Shorter(const Family& family, const Node& node) {
    std::vector<std::string> full = NodeLines(family, node);
    if (full.empty() || node.person.hidden) return {full};
    std::vector<std::string> initials = full;
    initials[0] = Initials(full[0]);
    std::vector<std::string> years{initials[0]};
    std::string born = dates::Year(node.person.birth), died = dates::Year(node.person.death);
    if (!born.empty() || !died.empty()) years.push_back(born + "–" + died);
    if (node.first >= 0) years.push_back(full.back());
    return {full, initials, years};
}

}  // namespace

std::string Initials(const std::string& name) {
    std::string out;
    std::size_t at = 0;
    while (at < name.size()) {
        std::size_t end = name.find(' ', at);
        if (end == std::string::npos) return out + name.substr(at);
        if (end > at) {
            std::size_t first = 1;  // the whole first character of UTF-8
            while (at + first < end && (static_cast<unsigned char>(name[at + first]) & 0xC0) == 0x80) ++first;
            out += name.substr(at, first) + ". ";
        }
        at = end + 1;
    }
    return out;
}

FanText FitFanText(const Family& family, const FanLayout& fan, const Measure& measure, double readable, Size inset) {
    FanText text;
    text.lines.resize(fan.wedges.size());
    text.scale.assign(static_cast<std::size_t>(std::max(family.generations, 1)), 1.0);
    for (std::size_t i = 0; i < fan.wedges.size(); ++i) {
        const Wedge& w = fan.wedges[i];
        const Node& n = family.nodes[At(w.node)];
        Size room{w.textRoom.width - inset.width, w.textRoom.height - inset.height};
        double fit = 0;
        for (auto& lines : Shorter(family, n)) {
            fit = Fit(measure(lines), room);
            text.lines[i] = std::move(lines);
            if (fit >= readable) break;
        }
        double& ring = text.scale[At(n.generation)];
        ring = std::min(ring, fit);
    }
    return text;
}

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

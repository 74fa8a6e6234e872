// The text chart: a pedigree laid out by the ancestors layout on a grid of
// character cells, or the descendants as an indented tree. Lines are drawn
// as sets of directions per cell, so that crossings and corners come out as
// the right box-drawing character.
#include <cmath>
#include <map>

#include "chart.h"
#include "platform/system.h"

namespace velmora_chart {

namespace {

// One line of text for a person's box lines: the name, the dates in
// parentheses (places hold commas, so the dates are parted by semicolons),
// then a repeat's mark in brackets; "?" for an unknown person.
std::string OneLine(const std::vector<std::string>& lines) {
    std::string text = lines.empty() ? "?" : lines[0], dates, mark;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].starts_with("b. ") || lines[i].starts_with("d. "))
            dates += (dates.empty() ? "" : "; ") + lines[i];
        else
            mark += " (" + lines[i] + ")";
    }
    return text + (dates.empty() ? "" : " (" + dates + ")") + mark;
}

std::string NodeLine(const chart::Family& family, const chart::Node& node) {
    return OneLine(chart::NodeLines(family, node));
}

std::size_t Columns(const std::string& utf8) {
    std::size_t n = 0;
    for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

constexpr unsigned Up = 1, Down = 2, Left = 4, Right = 8;

const char* Glyph(unsigned bits, bool utf8) {
    static const std::map<unsigned, const char*> box = {
        {Left, "─"}, {Right, "─"}, {Left | Right, "─"}, {Up, "│"}, {Down, "│"}, {Up | Down, "│"},
        {Down | Right, "┌"}, {Up | Right, "└"}, {Down | Left, "┐"}, {Up | Left, "┘"},
        {Up | Down | Right, "├"}, {Up | Down | Left, "┤"}, {Left | Right | Down, "┬"},
        {Left | Right | Up, "┴"}, {Up | Down | Left | Right, "┼"},
    };
    if (!utf8) return (bits & (Up | Down)) == 0 ? "-" : (bits & (Left | Right)) == 0 ? "|" : "+";
    return box.at(bits);
}

// A grid of cells, each a piece of text (one character) or line directions.
class Grid {
public:
    void Text(int row, int col, const std::string& text) {
        int c = col;
        for (std::size_t i = 0; i < text.size();) {
            std::size_t len = 1;
            while (i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80) ++len;
            Cell(row, c++).text = text.substr(i, len);
            i += len;
        }
    }
    void Segment(chart::Point a, chart::Point b) {
        int r0 = static_cast<int>(std::floor(a.y)), r1 = static_cast<int>(std::floor(b.y));
        int c0 = static_cast<int>(std::floor(a.x)), c1 = static_cast<int>(std::floor(b.x));
        if (r0 == r1) {
            if (c0 > c1) std::swap(c0, c1);
            for (int c = c0; c <= c1; ++c) Cell(r0, c).bits |= (c > c0 ? Left : 0u) | (c < c1 ? Right : 0u);
        } else {
            if (r0 > r1) std::swap(r0, r1);
            for (int r = r0; r <= r1; ++r) Cell(r, c0).bits |= (r > r0 ? Up : 0u) | (r < r1 ? Down : 0u);
        }
    }
    // The rows from column skip on.
    std::string Render(bool utf8, std::size_t skip) const {
        std::string out;
        for (const auto& row : rows_) {
            std::string line;
            for (std::size_t c = skip; c < row.size(); ++c) {
                const Slot& cell = row[c];
                line += !cell.text.empty() ? cell.text : cell.bits ? Glyph(cell.bits, utf8) : " ";
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out += line + "\n";
        }
        return out;
    }

private:
    struct Slot {
        std::string text;
        unsigned bits = 0;
    };
    std::vector<std::vector<Slot>> rows_;
    Slot& Cell(int row, int col) {
        if (rows_.size() <= static_cast<std::size_t>(row)) rows_.resize(static_cast<std::size_t>(row) + 1);
        auto& r = rows_[static_cast<std::size_t>(row)];
        if (r.size() <= static_cast<std::size_t>(col)) r.resize(static_cast<std::size_t>(col) + 1);
        return r[static_cast<std::size_t>(col)];
    }
};

// The pedigree: a person a line. A box is the text with two cells before it
// (where the line from the child ends, and a blank) and a blank after it.
std::string Pedigree(const chart::Family& family, bool utf8) {
    auto measure = [](const std::vector<std::string>& lines) {
        return chart::Size{static_cast<double>(Columns(OneLine(lines)) + 3), 1};
    };
    chart::TreeLayout layout = chart::LayoutAncestors(family, measure, {1, 4});
    Grid grid;
    for (const auto& line : layout.lines)
        for (std::size_t i = 1; i < line.points.size(); ++i) grid.Segment(line.points[i - 1], line.points[i]);
    for (const auto& box : layout.boxes)
        grid.Text(static_cast<int>(std::floor(box.rect.y + 0.5)), static_cast<int>(box.rect.x) + 2, OneLine(box.lines));
    return grid.Render(utf8, 2);  // the person's box has no line ending in it
}

void Descend(const chart::Family& family, int node, const std::string& indent, std::string& out, bool utf8) {
    const char* branch = utf8 ? "├── " : "|-- ";
    const char* last = utf8 ? "└── " : "`-- ";
    const char* through = utf8 ? "│   " : "|   ";
    const auto& n = family.nodes[static_cast<std::size_t>(node)];
    for (std::size_t m = 0; m < n.marriages.size(); ++m) {
        const chart::Marriage& marriage = n.marriages[m];
        bool end = m + 1 == n.marriages.size();
        std::string spouse = "& " + OneLine(chart::BoxLines(marriage.spouse));
        if (std::string mark = chart::MarriageMark(marriage); !mark.empty()) spouse += ", " + mark;
        out += indent + (end ? last : branch) + spouse + "\n";
        std::string inner = indent + (end ? "    " : through);
        for (std::size_t c = 0; c < marriage.children.size(); ++c) {
            int child = marriage.children[c];
            bool lastChild = c + 1 == marriage.children.size();
            out += inner + (lastChild ? last : branch) + NodeLine(family, family.nodes[static_cast<std::size_t>(child)]) +
                   "\n";
            Descend(family, child, inner + (lastChild ? "    " : through), out, utf8);
        }
    }
}

}  // namespace

std::string TextChart(Kind kind, const chart::Family& family, const Page& page, bool utf8) {
    std::string out = page.title + "\n\n";
    if (family.nodes.empty()) return out;
    if (kind == Kind::Ancestors || kind == Kind::Fan) return out + Pedigree(family, utf8);
    out += NodeLine(family, family.nodes[0]) + "\n";
    Descend(family, 0, "", out, utf8);
    return out;
}

}  // namespace velmora_chart

// velmora-chart: ancestors, descendants and fan charts of a tree, drawn with
// cairo and pango as SVG, PDF or PNG, or as text for the terminal. The
// people come from chart/family.h and the geometry from chart/layout.h.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "chart/family.h"
#include "cli/options.h"
#include "chart/layout.h"
#include "platform/system.h"

namespace velmora_chart {

enum class Kind { Ancestors, Descendants, Fan, DescendantFan };

// What a chart shows besides its people.
struct Page {
    std::string title;  // UTF-8: the tree's description, the person, the date
};

// The whole program: arguments without the program name; the text chart to
// out, messages to err. utf8 says whether the terminal takes UTF-8 (else
// the text chart's lines are ASCII). Returns the exit code.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool utf8);
// The options, usage and completion of the command line.
const cli::Program& CommandLine();

// ---- Pictures (draw.cpp) ----

enum class Format { Svg, Pdf, Png };
enum class Paper { A4, A3, Letter };

// A sheet of paper in points, upright or on its side.
chart::Size PaperSize(Paper paper, bool landscape);

struct Output {
    Format format = Format::Svg;
    double degrees = 180;  // the fan's span
    double dpi = 96;       // a PNG's resolution
    // A PDF split over pages of this size (points), numbered and marked
    // where they join; none: one page the size of the chart.
    std::optional<chart::Size> paper;
};

// Draws the chart of family as a file's bytes, handed to write as they are
// made. A chart larger than its format takes (a PDF page over 14,400
// points, a PNG over 32,767 pixels a side or too large for memory) is drawn
// smaller, with a sentence in remarks saying so. False when write fails,
// or, with a reason in error, when cairo cannot draw the chart.
bool DrawChart(Kind kind, const chart::Family& family, const Page& page, const Output& output,
               const platform::Writer& write, std::string& error, std::vector<std::string>& remarks);

// ---- Text (text.cpp) ----

// The chart for the terminal: the title, then a pedigree (ancestors, fan)
// with the generations as columns, or the descendants as an indented tree
// (descendants, descendant fan). Lines in box-drawing characters, or in
// ASCII when utf8 is false.
std::string TextChart(Kind kind, const chart::Family& family, const Page& page, bool utf8);

}  // namespace velmora_chart

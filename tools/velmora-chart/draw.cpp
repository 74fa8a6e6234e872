// Pictures with cairo and pango. Text is measured and drawn from the same
// shaped lines, without hinted metrics, so every box fits its text on every
// surface. One unit of the layouts is one point (1/72 inch); a page is
// sized to its chart, and its bytes go to the writer as cairo makes them.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>

#include "chart.h"

namespace velmora_chart {

namespace {

constexpr double Margin = 24;
constexpr double Padding = 5;
constexpr double TitleGap = 14;
constexpr const char* BoxFont = "DejaVu Sans 9";
constexpr const char* TitleFont = "DejaVu Sans Bold 12";
// PNG sides cairo can make, and the most pixels drawn in memory (4 bytes
// each).
constexpr double MaxPixels = 32767;
constexpr double MaxArea = 128.0 * 1024 * 1024;
// The largest page PDF readers take, in points.
constexpr double MaxPdfSide = 14400;
// Fan text is shortened before it is drawn smaller than this part of its size.
constexpr double Readable = 0.7;
// Pages of paper: the margin round the chart's part, and the room under it
// for the page number.
constexpr double PageMargin = 36;
constexpr double Footer = 16;

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>>;
using Cairo = std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>>;
void Unref(void* p) { g_object_unref(p); }
using Context = std::unique_ptr<PangoContext, Deleter<void, Unref>>;
using FontDescription = std::unique_ptr<PangoFontDescription, Deleter<PangoFontDescription, pango_font_description_free>>;
using AttrList = std::unique_ptr<PangoAttrList, Deleter<PangoAttrList, pango_attr_list_unref>>;
using Item = std::unique_ptr<PangoItem, Deleter<PangoItem, pango_item_free>>;
using Glyphs = std::unique_ptr<PangoGlyphString, Deleter<PangoGlyphString, pango_glyph_string_free>>;

double Points(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }

// A piece of a line in one font, shaped.
struct Run {
    Item item;
    Glyphs glyphs;
    int width = 0;  // pango units
};

// A line of text shaped once: its runs from left to right and its logical
// extent, as a PangoLayout would measure and place them.
struct Line {
    std::string text;
    std::vector<Run> runs;
    int width = 0, ascent = 0, height = 0;  // pango units
};

// Lines centred under each other, in pango units.
struct Block {
    std::vector<const Line*> lines;
    int width = 0, height = 0;
    chart::Size Size() const { return {Points(width), Points(height)}; }
};

enum class Style { Regular, Bold, Title };

// The text of one chart: one pango context with the drawing's font options,
// and each distinct line itemized and shaped once (with font fallback), for
// measuring and again for drawing, so that every box fits its text. For a
// surface that keeps no text (keepText false), glyphs that draw nothing
// (spaces) keep their room but are not drawn: there they would only be
// empty glyph elements.
class Texts {
public:
    explicit Texts(bool keepText) : keepText_(keepText), context_(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
        PangoContext* c = context_.get();
        pango_cairo_context_set_resolution(c, 72);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        flags_ = pango_context_get_round_glyph_positions(c) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE;
        Font(Style::Regular, BoxFont, PANGO_WEIGHT_NORMAL);
        Font(Style::Bold, BoxFont, PANGO_WEIGHT_BOLD);
        Font(Style::Title, TitleFont, PANGO_WEIGHT_BOLD);
    }

    // A block of lines, the first (the name) in bold unless plain.
    Block Lines(const std::vector<std::string>& lines, bool plain = false) {
        Block block;
        for (std::size_t i = 0; i < lines.size(); ++i)
            Add(block, Shaped(i == 0 && !plain ? Style::Bold : Style::Regular, lines[i]));
        return block;
    }

    bool KeepsText() const { return keepText_; }

    Block Title(const std::string& text) {
        Block block;
        Add(block, Shaped(Style::Title, text));
        return block;
    }

private:
    bool keepText_;
    Context context_;
    PangoShapeFlags flags_ = PANGO_SHAPE_NONE;
    AttrList fonts_[3];
    std::unordered_map<std::string, Line> cache_[3];

    void Font(Style style, const char* font, PangoWeight weight) {
        FontDescription description(pango_font_description_from_string(font));
        pango_font_description_set_weight(description.get(), weight);
        fonts_[static_cast<int>(style)].reset(pango_attr_list_new());
        pango_attr_list_insert(fonts_[static_cast<int>(style)].get(), pango_attr_font_desc_new(description.get()));
    }

    static void Add(Block& block, const Line& line) {
        block.lines.push_back(&line);
        block.width = std::max(block.width, line.width);
        block.height += line.height;
    }

    const Line& Shaped(Style style, const std::string& text) {
        auto [it, added] = cache_[static_cast<int>(style)].try_emplace(text);
        if (added) Shape(it->second, text, fonts_[static_cast<int>(style)].get());
        return it->second;
    }

    void Shape(Line& line, const std::string& text, PangoAttrList* font) {
        line.text = text;
        const char* chars = line.text.c_str();
        int length = static_cast<int>(line.text.size());
        GList* items = pango_reorder_items(pango_itemize(context_.get(), chars, 0, length, font, nullptr));
        int top = 0, bottom = 0;
        for (GList* i = items; i; i = i->next) {
            Run run{Item(static_cast<PangoItem*>(i->data)), Glyphs(pango_glyph_string_new())};
            pango_shape_item(run.item.get(), chars, length, nullptr, run.glyphs.get(), flags_);
            PangoRectangle logical;
            pango_glyph_string_extents(run.glyphs.get(), run.item->analysis.font, nullptr, &logical);
            top = std::min(top, logical.y);
            bottom = std::max(bottom, logical.y + logical.height);
            run.width = logical.width;
            if (!keepText_) DropBlanks(run);
            line.width += logical.width;
            line.runs.push_back(std::move(run));
        }
        g_list_free(items);
        line.ascent = -top;
        line.height = bottom - top;
    }

    static void DropBlanks(Run& run) {
        PangoFont* font = run.item->analysis.font;
        for (int i = 0; i < run.glyphs->num_glyphs; ++i) {
            PangoGlyph& glyph = run.glyphs->glyphs[i].glyph;
            if (glyph == PANGO_GLYPH_EMPTY || (glyph & PANGO_GLYPH_UNKNOWN_FLAG)) continue;
            PangoRectangle ink;
            pango_font_get_glyph_extents(font, glyph, &ink, nullptr);
            if (ink.width == 0 || ink.height == 0) glyph = PANGO_GLYPH_EMPTY;
        }
    }
};

// Calls show(line, run, x, y) for each run of a block, (x, y) the start of
// its baseline from the block's top left corner in pango units, each line
// centred as a centred PangoLayout places it (on a whole unit when the
// widths are whole units, as rounded glyph positions make them).
void ForEachRun(const Block& block, auto&& show) {
    int top = 0;
    for (const Line* line : block.lines) {
        int left = (block.width - line->width) / 2;
        if (((block.width | line->width) & (PANGO_SCALE - 1)) == 0) left = PANGO_UNITS_ROUND(left);
        for (const Run& run : line->runs) {
            show(*line, run, left, top + line->ascent);
            left += run.width;
        }
        top += line->height;
    }
}

// Draws a block with its top left corner at the current point.
void Show(cairo_t* cr, const Block& block) {
    double x, y;
    cairo_get_current_point(cr, &x, &y);
    ForEachRun(block, [&](const Line& line, const Run& run, int left, int baseline) {
        cairo_move_to(cr, x + Points(left), y + Points(baseline));
        PangoGlyphItem piece{run.item.get(), run.glyphs.get(), 0, 0, 0};
        pango_cairo_show_glyph_item(cr, line.text.c_str(), &piece);
    });
}

// The glyphs of many blocks gathered per font and drawn together, each
// placed by its offsets from the origin (in pango units: 2 million points,
// far wider than any chart): tens of drawing operations for cairo to record
// and write out where there would be thousands. For surfaces that keep no
// text, as a glyph string goes without it. Drawn 64 blocks at a time, the
// arrays cairo and pango make of the glyphs stay small and their memory is
// used again.
class Batch {
public:
    explicit Batch(cairo_t* cr) : cr_(cr) {}

    // Adds a block with its top left corner at (x, y).
    void Add(const Block& block, double x, double y) {
        int left = pango_units_from_double(x), top = pango_units_from_double(y);
        ForEachRun(block, [&](const Line&, const Run& run, int runLeft, int baseline) {
            PangoGlyphString* glyphs = Of(run.item->analysis.font);
            int at = left + runLeft;
            for (int i = 0; i < run.glyphs->num_glyphs; ++i) {
                PangoGlyphInfo glyph = run.glyphs->glyphs[i];
                glyph.geometry.x_offset += at;
                glyph.geometry.y_offset += top + baseline;
                at += glyph.geometry.width;
                glyph.geometry.width = 0;
                if (glyph.glyph == PANGO_GLYPH_EMPTY) continue;
                int n = glyphs->num_glyphs;
                pango_glyph_string_set_size(glyphs, n + 1);
                glyphs->glyphs[n] = glyph;
                glyphs->log_clusters[n] = 0;
            }
        });
        if (++blocks_ == Blocks) Draw();
    }

    // Draws what was added in the current source, and empties.
    void Draw() {
        for (auto& [font, glyphs] : fonts_) {
            cairo_move_to(cr_, 0, 0);
            pango_cairo_show_glyph_string(cr_, font, glyphs.get());
        }
        fonts_.clear();
        blocks_ = 0;
    }

private:
    static constexpr int Blocks = 64;
    cairo_t* cr_;
    int blocks_ = 0;
    std::vector<std::pair<PangoFont*, Glyphs>> fonts_;  // a few, in order of use

    PangoGlyphString* Of(PangoFont* font) {
        for (auto& [f, glyphs] : fonts_)
            if (f == font) return glyphs.get();
        return fonts_.emplace_back(font, Glyphs(pango_glyph_string_new())).second.get();
    }
};

// Draws a block centred on at, turned by angle and drawn at scale.
void ShowCentred(cairo_t* cr, const Block& block, chart::Point at, double angle = 0, double scale = 1) {
    chart::Size size = block.Size();
    if (angle == 0 && scale == 1) {
        cairo_move_to(cr, at.x - size.width / 2, at.y - size.height / 2);
        Show(cr, block);
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    cairo_rotate(cr, angle);
    cairo_scale(cr, scale, scale);
    cairo_move_to(cr, -size.width / 2, -size.height / 2);
    Show(cr, block);
    cairo_restore(cr);
}

// ---- Box charts ----

// Each kind of line and box is one path, filled or stroked once: fewer
// and larger drawing operations for cairo to record and write out. Boxes
// never overlap, so the order among them does not show.
void StrokeLines(cairo_t* cr, const chart::TreeLayout& layout, bool marriages, double width) {
    for (const auto& line : layout.lines) {
        if ((line.marriage >= 0) != marriages) continue;
        cairo_move_to(cr, line.points[0].x, line.points[0].y);
        for (std::size_t i = 1; i < line.points.size(); ++i) cairo_line_to(cr, line.points[i].x, line.points[i].y);
    }
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

enum class BoxKind { Person, Spouse, Repeat };

BoxKind KindOf(const chart::Box& box) {
    return box.marriage >= 0 ? BoxKind::Spouse : box.repeat ? BoxKind::Repeat : BoxKind::Person;
}

void BoxPath(cairo_t* cr, const chart::TreeLayout& layout, auto&& wanted) {
    for (const auto& box : layout.boxes)
        if (wanted(KindOf(box))) cairo_rectangle(cr, box.rect.x, box.rect.y, box.rect.width, box.rect.height);
}

void DrawBoxes(cairo_t* cr, const chart::TreeLayout& layout) {
    struct Fill {
        BoxKind kind;
        double red, green, blue;
    };
    const Fill fills[] = {
        {BoxKind::Person, 0.91, 0.95, 0.99}, {BoxKind::Spouse, 0.99, 0.95, 0.90}, {BoxKind::Repeat, 0.93, 0.93, 0.93}};
    for (const Fill& f : fills) {
        BoxPath(cr, layout, [&f](BoxKind k) { return k == f.kind; });
        cairo_set_source_rgb(cr, f.red, f.green, f.blue);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.25, 0.3, 0.4);
    cairo_set_line_width(cr, 0.8);
    BoxPath(cr, layout, [](BoxKind k) { return k != BoxKind::Repeat; });
    cairo_stroke(cr);
    // A person drawn before has a dashed outline.
    const double dash[] = {3, 2};
    cairo_set_dash(cr, dash, 2, 0);
    BoxPath(cr, layout, [](BoxKind k) { return k == BoxKind::Repeat; });
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

void DrawTree(cairo_t* cr, Texts& texts, const chart::TreeLayout& layout) {
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
    StrokeLines(cr, layout, false, 0.8);
    StrokeLines(cr, layout, true, 1.6);
    DrawBoxes(cr, layout);
    std::optional<Batch> batch;
    if (!texts.KeepsText()) batch.emplace(cr);
    auto show = [&](const Block& block, chart::Point at) {
        chart::Size size = block.Size();
        if (batch)
            batch->Add(block, at.x - size.width / 2, at.y - size.height / 2);
        else
            ShowCentred(cr, block, at);
    };
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const auto& box : layout.boxes)
        show(texts.Lines(box.lines), {box.rect.x + box.rect.width / 2, box.rect.y + box.rect.height / 2});
    if (batch) batch->Draw();
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    for (const auto& label : layout.labels) show(texts.Lines({label.text}, true), label.at);
    if (batch) batch->Draw();
}

// ---- Fans ----

void SectorPath(cairo_t* cr, chart::Point c, double inner, double outer, double start, double end) {
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, outer, start, end);
    if (inner > 0)
        cairo_arc_negative(cr, c.x, c.y, inner, end, start);
    else if (end - start < 2 * std::numbers::pi - 1e-9)
        cairo_line_to(cr, c.x, c.y);
    cairo_close_path(cr);
}

void DrawFan(cairo_t* cr, Texts& texts, const chart::Family& family, const chart::FanLayout& fan) {
    // The rings first, so that a missing person leaves an empty place.
    const chart::Wedge& root = fan.wedges[0];
    double ring = 0;
    for (const auto& w : fan.wedges)
        if (w.inner > 0) ring = w.outer - w.inner;
    cairo_set_line_width(cr, 0.6);
    for (int g = 1; g < family.generations; ++g) {
        SectorPath(cr, fan.centre, root.outer + (g - 1) * ring, root.outer + g * ring, root.start, root.end);
        cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
        cairo_stroke(cr);
    }
    static const double shades[][3] = {{0.91, 0.95, 0.99}, {0.93, 0.97, 0.91}, {0.99, 0.95, 0.90}, {0.96, 0.92, 0.98}};
    auto measure = [&](const std::vector<std::string>& lines) { return texts.Lines(lines).Size(); };
    chart::FanText text = chart::FitFanText(family, fan, measure, Readable, {2 * Padding, Padding});
    for (const auto& w : fan.wedges) {
        const chart::Node& n = family.nodes[static_cast<std::size_t>(w.node)];
        if (n.unknown) continue;
        const double* shade = n.first >= 0 ? nullptr : shades[n.generation % 4];
        SectorPath(cr, fan.centre, w.inner, w.outer, w.start, w.end);
        if (shade)
            cairo_set_source_rgb(cr, shade[0], shade[1], shade[2]);
        else
            cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.25, 0.3, 0.4);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        ShowCentred(cr, texts.Lines(text.lines[static_cast<std::size_t>(w.node)]), w.textAt, w.textAngle,
                    text.scale[static_cast<std::size_t>(n.generation)]);
    }
}

// ---- Pages ----

// Hands cairo's output on to the writer.
cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
    const platform::Writer& write = *static_cast<const platform::Writer*>(closure);
    return write({reinterpret_cast<const char*>(data), length}) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

std::string Whole(double v) { return std::to_string(std::lround(v)); }

bool Meets(const chart::Rect& a, const chart::Rect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// The boxes, lines and labels of a layout that reach into part.
chart::TreeLayout Within(const chart::TreeLayout& layout, const chart::Rect& part) {
    chart::TreeLayout in;
    for (const auto& box : layout.boxes)
        if (Meets(box.rect, part)) in.boxes.push_back(box);
    for (const auto& line : layout.lines) {
        double x0 = line.points[0].x, y0 = line.points[0].y, x1 = x0, y1 = y0;
        for (const auto& p : line.points) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        if (Meets({x0, y0, x1 - x0, y1 - y0}, part)) in.lines.push_back(line);
    }
    for (const auto& label : layout.labels)
        if (Meets({label.at.x - label.size.width / 2, label.at.y - label.size.height / 2, label.size.width,
                   label.size.height},
                  part))
            in.labels.push_back(label);
    return in;
}

// A chart laid out once: its heading and layout, placed on a sheet of
// width by height points with the chart's top left corner at origin.
struct Picture {
    Kind kind;
    const chart::Family& family;
    Block heading;
    chart::TreeLayout tree;
    chart::FanLayout fan;
    chart::Point origin;
    double width = 0, height = 0;
};

Picture Lay(Kind kind, const chart::Family& family, const Page& page, double degrees, Texts& texts) {
    auto measure = [&](const std::vector<std::string>& lines) {
        chart::Size s = texts.Lines(lines).Size();
        return chart::Size{std::ceil(s.width + 2 * Padding), std::ceil(s.height + 2 * Padding)};
    };
    Picture p{kind, family, texts.Title(page.title), {}, {}, {}};
    chart::Size size;
    if (kind == Kind::Fan || kind == Kind::DescendantFan) {
        chart::FanStyle style{degrees, 60, 75};
        p.fan = kind == Kind::Fan ? chart::LayoutFan(family, style) : chart::LayoutDescendantFan(family, style);
        size = p.fan.size;
    } else {
        chart::Spacing spacing{12, 36};
        p.tree = kind == Kind::Ancestors ? chart::LayoutAncestors(family, measure, spacing)
                                         : chart::LayoutDescendants(family, measure, spacing);
        size = p.tree.size;
    }
    chart::Size title = p.heading.Size();
    p.width = std::ceil(std::max(size.width, title.width) + 2 * Margin);
    p.height = std::ceil(size.height + title.height + TitleGap + 2 * Margin);
    p.origin = {(p.width - size.width) / 2, Margin + title.height + TitleGap};
    return p;
}

// Draws the sheet of a picture, or of a box chart only what reaches into
// part (in sheet points).
void DrawPicture(cairo_t* cr, Texts& texts, const Picture& p, const std::optional<chart::Rect>& part) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    ShowCentred(cr, p.heading, {p.width / 2, Margin + p.heading.Size().height / 2});
    cairo_save(cr);
    cairo_translate(cr, p.origin.x, p.origin.y);
    if (p.kind == Kind::Fan || p.kind == Kind::DescendantFan)
        DrawFan(cr, texts, p.family, p.fan);
    else if (part)
        DrawTree(cr, texts, Within(p.tree, {part->x - p.origin.x, part->y - p.origin.y, part->width, part->height}));
    else
        DrawTree(cr, texts, p.tree);
    cairo_restore(cr);
}

// The marks that join a page to its neighbours: corner marks round the
// chart's part, the neighbours' page numbers beside the edges they join
// at, and the page's number under it.
void JoinMarks(cairo_t* cr, Texts& texts, chart::Size paper, chart::Size part, int row, int column, int rows,
               int columns) {
    const double m = PageMargin, gap = 3, tick = 10;
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    cairo_set_line_width(cr, 0.5);
    for (double x : {m, m + part.width})
        for (double y : {m, m + part.height}) {
            double sx = x == m ? -1 : 1, sy = y == m ? -1 : 1;
            cairo_move_to(cr, x + sx * gap, y);
            cairo_line_to(cr, x + sx * (gap + tick), y);
            cairo_move_to(cr, x, y + sy * gap);
            cairo_line_to(cr, x, y + sy * (gap + tick));
        }
    cairo_stroke(cr);
    auto number = [&](int r, int c) { return std::to_string(r * columns + c + 1); };
    auto mark = [&](const std::string& text, chart::Point at) { ShowCentred(cr, texts.Lines({text}, true), at); };
    double midX = m + part.width / 2, midY = m + part.height / 2;
    if (row > 0) mark("↑ " + number(row - 1, column), {midX, m / 2});
    if (row + 1 < rows) mark("↓ " + number(row + 1, column), {midX, m + part.height + m / 2});
    if (column > 0) mark("← " + number(row, column - 1), {m / 2, midY});
    if (column + 1 < columns) mark("→ " + number(row, column + 1), {m + part.width + m / 2, midY});
    mark("page " + number(row, column) + " of " + std::to_string(rows * columns) + " (row " + std::to_string(row + 1) +
             ", column " + std::to_string(column + 1) + ")",
         {paper.width / 2, paper.height - Footer});
}

// The sheet split over pages of paper, row by row, each page's part of it
// inside the margins.
void DrawPages(cairo_t* cr, Texts& texts, const Picture& p, chart::Size paper) {
    chart::Size part{paper.width - 2 * PageMargin, paper.height - 2 * PageMargin - Footer};
    int columns = std::max(1, static_cast<int>(std::ceil(p.width / part.width - 1e-9)));
    int rows = std::max(1, static_cast<int>(std::ceil(p.height / part.height - 1e-9)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            chart::Rect at{c * part.width, r * part.height, part.width, part.height};
            cairo_save(cr);
            cairo_rectangle(cr, PageMargin, PageMargin, part.width, part.height);
            cairo_clip(cr);
            cairo_translate(cr, PageMargin - at.x, PageMargin - at.y);
            DrawPicture(cr, texts, p, at);
            cairo_restore(cr);
            JoinMarks(cr, texts, paper, part, r, c, rows, columns);
            cairo_show_page(cr);
        }
}

// A PNG's scale: the one --dpi asks for, or the largest a PNG and memory
// take, with a remark.
double PngScale(const Picture& p, double dpi, std::vector<std::string>& remarks) {
    double scale = dpi / 72;
    double most = std::min({MaxPixels / p.width, MaxPixels / p.height, std::sqrt(MaxArea / (p.width * p.height))});
    if (scale <= most) return scale;
    remarks.push_back("the chart at " + Whole(dpi) + " dpi would be " + Whole(p.width * scale) + " by " +
                      Whole(p.height * scale) + " pixels, more than a PNG takes; drawn at " +
                      Whole(std::floor(most * 72)) + " dpi (" + Whole(std::floor(p.width * most)) + " by " +
                      Whole(std::floor(p.height * most)) + " pixels)");
    return most;
}

// A single PDF page's scale: 1, or less for a sheet larger than PDF
// readers take, with a remark.
double PdfScale(const Picture& p, std::vector<std::string>& remarks) {
    double side = std::max(p.width, p.height);
    if (side <= MaxPdfSide) return 1;
    double scale = MaxPdfSide / side;
    remarks.push_back("the chart is " + Whole(p.width) + " by " + Whole(p.height) +
                      " points, larger than PDF readers take; drawn at " + Whole(std::floor(scale * 100)) +
                      "% on one page (--paper splits it over pages)");
    return scale;
}

int Side(double points, double scale) { return std::max(1, static_cast<int>(std::min(MaxPixels, std::floor(points * scale)))); }

}  // namespace

chart::Size PaperSize(Paper paper, bool landscape) {
    chart::Size size = paper == Paper::A3 ? chart::Size{841.89, 1190.55}
                       : paper == Paper::Letter ? chart::Size{612, 792}
                                                : chart::Size{595.28, 841.89};
    return landscape ? chart::Size{size.height, size.width} : size;
}

bool DrawChart(Kind kind, const chart::Family& family, const Page& page, const Output& output,
               const platform::Writer& write, std::string& error, std::vector<std::string>& remarks) {
    // PDF keeps the text, spaces included, for finding and copying; SVG
    // and PNG draw glyphs only.
    std::optional<Texts> texts(std::in_place, output.format == Format::Pdf);
    Picture picture = Lay(kind, family, page, output.degrees, *texts);
    void* closure = const_cast<platform::Writer*>(&write);
    Surface surface;
    double scale = 1;
    bool paged = output.format == Format::Pdf && output.paper;
    if (output.format == Format::Svg) {
        surface.reset(cairo_svg_surface_create_for_stream(Write, closure, picture.width, picture.height));
    } else if (paged) {
        surface.reset(cairo_pdf_surface_create_for_stream(Write, closure, output.paper->width, output.paper->height));
    } else if (output.format == Format::Pdf) {
        scale = PdfScale(picture, remarks);
        surface.reset(cairo_pdf_surface_create_for_stream(Write, closure, std::min(MaxPdfSide, picture.width * scale),
                                                          std::min(MaxPdfSide, picture.height * scale)));
    } else {
        scale = PngScale(picture, output.dpi, remarks);
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Side(std::ceil(picture.width * scale), 1),
                                                 Side(std::ceil(picture.height * scale), 1)));
    }
    Cairo cr(cairo_create(surface.get()));
    if (paged) {
        DrawPages(cr.get(), *texts, picture, *output.paper);
    } else {
        cairo_scale(cr.get(), scale, scale);
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
        DrawPicture(cr.get(), *texts, picture, std::nullopt);
    }
    cr.reset();
    // Drawn: the memory of the shaped text can serve cairo's finishing.
    texts.reset();
    cairo_surface_flush(surface.get());
    cairo_status_t status = cairo_surface_status(surface.get());
    if (status == CAIRO_STATUS_SUCCESS && output.format == Format::Png)
        status = cairo_surface_write_to_png_stream(surface.get(), Write, closure);
    cairo_surface_finish(surface.get());
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface.get());
    if (status == CAIRO_STATUS_WRITE_ERROR) return false;
    if (status != CAIRO_STATUS_SUCCESS) error = cairo_status_to_string(status);
    return status == CAIRO_STATUS_SUCCESS;
}

}  // namespace velmora_chart

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its configuration and font sets until the process ends
// (FcFini would give them back, but a pango thread may still be using a
// font then), and the leak checker reports them: they are not ours, and not
// a leak of ours. Only this library's allocations are suppressed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

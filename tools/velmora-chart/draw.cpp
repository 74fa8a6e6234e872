// Pictures with cairo and pango. Text is measured and drawn from the same
// shaped blocks, without hinted metrics, so every box fits its text on every
// surface. One unit of the layouts is one point (1/72 inch); a page is
// sized to its chart.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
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
// PNG sides cairo can make.
constexpr double MaxPixels = 32767;

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>>;
using Cairo = std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>>;
void Unref(void* p) { g_object_unref(p); }
using Layout = std::unique_ptr<PangoLayout, Deleter<void, Unref>>;
using Context = std::unique_ptr<PangoContext, Deleter<void, Unref>>;
using FontDescription = std::unique_ptr<PangoFontDescription, Deleter<PangoFontDescription, pango_font_description_free>>;

PangoLayout* Raw(const Layout& l) { return l.get(); }

// The text blocks of one chart: one pango context with the drawing's font
// options, and each block shaped once, for measuring and again for drawing.
class Texts {
public:
    Texts() : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
        PangoContext* c = context_.get();
        pango_cairo_context_set_resolution(c, 72);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
    }

    // A block of lines, centred, the first (the name) in bold unless plain.
    PangoLayout* Block(const std::vector<std::string>& lines, bool plain = false, const char* font = BoxFont) {
        std::string text;
        for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
        std::string key = std::string(plain ? "p" : "b") + font + '\0' + text;
        auto it = cache_.find(key);
        if (it == cache_.end()) it = cache_.emplace(key, Make(text, lines.empty() ? 0 : lines[0].size(), plain, font)).first;
        return Raw(it->second);
    }

private:
    Context context_;
    std::unordered_map<std::string, Layout> cache_;

    Layout Make(const std::string& text, std::size_t first, bool plain, const char* font) {
        Layout layout(pango_layout_new(context_.get()));
        PangoLayout* l = Raw(layout);
        pango_layout_set_text(l, text.c_str(), static_cast<int>(text.size()));
        FontDescription description(pango_font_description_from_string(font));
        pango_layout_set_font_description(l, description.get());
        pango_layout_set_alignment(l, PANGO_ALIGN_CENTER);
        if (!plain) {
            PangoAttrList* attributes = pango_attr_list_new();
            PangoAttribute* bold = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
            bold->start_index = 0;
            bold->end_index = static_cast<guint>(first);
            pango_attr_list_insert(attributes, bold);
            pango_layout_set_attributes(l, attributes);
            pango_attr_list_unref(attributes);
        }
        return layout;
    }
};

chart::Size Extent(PangoLayout* l) {
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
}

// Draws a block centred on (x, y), turned by angle and shrunk to fit room.
void ShowCentred(cairo_t* cr, PangoLayout* l, chart::Point at, double angle = 0, chart::Size room = {0, 0}) {
    chart::Size size = Extent(l);
    double scale = 1;
    if (room.width > 0 && size.width > 0) scale = std::min({1.0, room.width / size.width, room.height / size.height});
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    cairo_rotate(cr, angle);
    cairo_scale(cr, scale, scale);
    cairo_move_to(cr, -size.width / 2, -size.height / 2);
    pango_cairo_show_layout(cr, l);
    cairo_restore(cr);
}

// ---- Box charts ----

void DrawBox(cairo_t* cr, Texts& texts, const chart::Box& box) {
    const chart::Rect& r = box.rect;
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    if (box.marriage >= 0)
        cairo_set_source_rgb(cr, 0.99, 0.95, 0.90);
    else if (box.repeat)
        cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    else
        cairo_set_source_rgb(cr, 0.91, 0.95, 0.99);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.25, 0.3, 0.4);
    cairo_set_line_width(cr, 0.8);
    if (box.repeat) {
        const double dash[] = {3, 2};
        cairo_set_dash(cr, dash, 2, 0);
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    ShowCentred(cr, texts.Block(box.lines), {r.x + r.width / 2, r.y + r.height / 2});
}

void DrawTree(cairo_t* cr, Texts& texts, const chart::TreeLayout& layout) {
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
    for (const auto& line : layout.lines) {
        cairo_set_line_width(cr, line.marriage >= 0 ? 1.6 : 0.8);
        cairo_move_to(cr, line.points[0].x, line.points[0].y);
        for (std::size_t i = 1; i < line.points.size(); ++i) cairo_line_to(cr, line.points[i].x, line.points[i].y);
        cairo_stroke(cr);
    }
    for (const auto& box : layout.boxes) DrawBox(cr, texts, box);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    for (const auto& label : layout.labels) ShowCentred(cr, texts.Block({label.text}, true), label.at);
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
    for (const auto& w : fan.wedges) {
        const chart::Node& n = family.nodes[static_cast<std::size_t>(w.node)];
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
        chart::Size room{w.textRoom.width - 2 * Padding, w.textRoom.height - Padding};
        ShowCentred(cr, texts.Block(chart::NodeLines(n)), w.textAt, w.textAngle, room);
    }
}

// ---- Pages ----

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string DrawChart(Kind kind, const chart::Family& family, const Page& page, Format format, double degrees,
                      double dpi, std::string& error) {
    Texts texts;
    auto measure = [&](const std::vector<std::string>& lines) {
        chart::Size s = Extent(texts.Block(lines));
        return chart::Size{std::ceil(s.width + 2 * Padding), std::ceil(s.height + 2 * Padding)};
    };
    chart::Size title = Extent(texts.Block({page.title}, true, TitleFont));

    bool isFan = kind == Kind::Fan || kind == Kind::DescendantFan;
    chart::TreeLayout tree;
    chart::FanLayout fan;
    chart::Size size;
    if (isFan) {
        chart::FanStyle style{degrees, 60, 75};
        fan = kind == Kind::Fan ? chart::LayoutFan(family, style) : chart::LayoutDescendantFan(family, style);
        size = fan.size;
    } else {
        chart::Spacing spacing{12, 36};
        tree = kind == Kind::Ancestors ? chart::LayoutAncestors(family, measure, spacing)
                                       : chart::LayoutDescendants(family, measure, spacing);
        size = tree.size;
    }
    double width = std::ceil(std::max(size.width, title.width) + 2 * Margin);
    double height = std::ceil(size.height + title.height + TitleGap + 2 * Margin);

    std::string bytes;
    Surface surface;
    double scale = 1;
    if (format == Format::Svg) {
        surface.reset(cairo_svg_surface_create_for_stream(Append, &bytes, width, height));
    } else if (format == Format::Pdf) {
        surface.reset(cairo_pdf_surface_create_for_stream(Append, &bytes, width, height));
    } else {
        scale = dpi / 72;
        if (width * scale > MaxPixels || height * scale > MaxPixels) {
            error = "the chart is " + std::to_string(static_cast<long>(width * scale)) + " by " +
                    std::to_string(static_cast<long>(height * scale)) +
                    " pixels, too large for a PNG at this --dpi; choose a lower one, or SVG or PDF";
            return {};
        }
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(width * scale)),
                                                 static_cast<int>(std::ceil(height * scale))));
    }
    Cairo cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), scale, scale);
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    ShowCentred(cr.get(), texts.Block({page.title}, true, TitleFont),
                {width / 2, Margin + title.height / 2});
    cairo_translate(cr.get(), (width - size.width) / 2, Margin + title.height + TitleGap);
    if (isFan)
        DrawFan(cr.get(), texts, family, fan);
    else
        DrawTree(cr.get(), texts, tree);
    cr.reset();
    cairo_surface_flush(surface.get());
    if (format == Format::Png) cairo_surface_write_to_png_stream(surface.get(), Append, &bytes);
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(cairo_surface_status(surface.get()));
        return {};
    }
    return bytes;
}

void ReleaseFonts() {
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace velmora_chart

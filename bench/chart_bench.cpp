// velmora-chart over a full table (2222 records): the descendants of the
// first person, all generations, laid out alone and drawn as PDF and SVG.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>

#include "chart.h"
#include "chart/family.h"
#include "chart/layout.h"
#include "chart/published.h"
#include "gentree.h"
#include "platform/headless.h"
#include "store/records.h"

namespace {

struct FullTable {
    platform::Headless machine{std::filesystem::temp_directory_path().string() + "/"};
    published::Tree view;
    chart::Family family;
    FullTable() {
        platform::Use(&machine);
        store::AllocateRecordTable();
        bench::GenerateTable(bench::FullTable, 1);
        view = published::Publish("", published::Living::Full, 2026);
        family = chart::ReadDescendants(view, 1, 99);
    }
};

FullTable& Table() {
    static FullTable table;
    return table;
}

void Counters(benchmark::State& state) {
    state.counters["people"] = static_cast<double>(Table().family.nodes.size());
    state.counters["generations"] = Table().family.generations;
}

// The geometry alone, boxes measured by their characters.
void LayoutDescendants(benchmark::State& state) {
    const chart::Family& family = Table().family;
    auto measure = [](const std::vector<std::string>& lines) {
        std::size_t widest = 0;
        for (const auto& l : lines) widest = std::max(widest, l.size());
        return chart::Size{5.5 * static_cast<double>(widest) + 10, 11.0 * static_cast<double>(lines.size()) + 10};
    };
    for (auto _ : state) benchmark::DoNotOptimize(chart::LayoutDescendants(family, measure, {}));
    Counters(state);
}
BENCHMARK(LayoutDescendants)->Unit(benchmark::kMillisecond);

// Reading the people from the record table.
void ReadDescendants(benchmark::State& state) {
    Table();
    for (auto _ : state) benchmark::DoNotOptimize(chart::ReadDescendants(Table().view, 1, 99));
    Counters(state);
}
BENCHMARK(ReadDescendants)->Unit(benchmark::kMillisecond);

// Reading, measuring with pango, laying out and drawing the whole file. The
// bytes go into one buffer kept from round to round, as the program hands
// them on to its file; the file system's part is not measured.
void Draw(benchmark::State& state, velmora_chart::Format format, std::optional<chart::Size> paper) {
    Table();
    std::string bytes;
    platform::Writer keep = [&bytes](std::string_view piece) {
        bytes.append(piece);
        return true;
    };
    for (auto _ : state) {
        bytes.clear();
        std::string error;
        std::vector<std::string> remarks;
        chart::Family family = chart::ReadDescendants(Table().view, 1, 99);
        velmora_chart::DrawChart(velmora_chart::Kind::Descendants, family, {"Benchmark"}, {format, 180, 96, paper},
                                 keep, error, remarks);
    }
    Counters(state);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK_CAPTURE(Draw, Pdf, velmora_chart::Format::Pdf, std::nullopt)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Draw, Svg, velmora_chart::Format::Svg, std::nullopt)->UseRealTime()->Unit(benchmark::kMillisecond);
// Split over A4 pages.
BENCHMARK_CAPTURE(Draw, PdfA4, velmora_chart::Format::Pdf, velmora_chart::PaperSize(velmora_chart::Paper::A4, false))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

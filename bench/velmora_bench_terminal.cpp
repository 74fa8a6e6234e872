// Keys and a report on the terminal platform itself (on a real
// terminal), in the process: what a key costs with the screen presented
// to the terminal, without the wait for the key. Runs in a terminal, in a
// folder of generated trees (bench/process.sh starts it in tmux); the
// results go to --benchmark_out, since the terminal shows the program.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/terminal.h"
#include "program.h"
#include "reports/listmenu.h"
#include "reports/output.h"
#include "reports/reports.h"
#include "store/family.h"
#include "store/records.h"
#include "ui/keys.h"

namespace {

using bench::Program;
namespace key = ui::key;

void Keys(benchmark::State& state, int keys) { state.counters["keys"] = keys; }

void TerminalMainMenuMove(benchmark::State& state) {
    Program p{Program::OnCurrentPlatform{}};
    for (auto _ : state) p.Handle(key::Down, true);
    Keys(state, 1);
}
BENCHMARK(TerminalMainMenuMove);

// Child 1, child 2, back to child 1, onto the spouse, back to the top person.
void TerminalBrowserMove(benchmark::State& state) {
    Program p{Program::OnCurrentPlatform{}};
    p.OpenBrowser();
    for (auto _ : state)
        for (std::uint8_t k : {key::Down, key::Down, key::Up, key::Up, key::Left}) p.Handle(k, true);
    Keys(state, 5);
}
BENCHMARK(TerminalBrowserMove);

// The all-records report of the full table through the terminal's printer
// (PRINTER.TXT where there is no parallel port and no spooler), the clock
// kept on the screen line by line as the program does.
void TerminalAllRecordsReport(benchmark::State& state) {
    Program p{Program::OnCurrentPlatform{}};
    p.OpenBrowser();
    for (auto _ : state) {
        reports::ReportKind = reports::ReportChoice::AllRecords;
        reports::ReportToPrinter = true;
        reports::StartReportOutput();
        reports::PersonReport();
        reports::PrintText("\f");
        reports::EndReportOutput();
        state.PauseTiming();
        std::error_code ignored;
        std::filesystem::remove("PRINTER.TXT", ignored);
        state.ResumeTiming();
    }
}
BENCHMARK(TerminalAllRecordsReport)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    return platform::RunInTerminal([] {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    });
}

// What runs inside the process, on the headless platform: keys handled and
// the screen presented, loading and saving a full table, the reports of a
// full table to the printer, finding a person. Each benchmark that handles
// keys reports "keys" per iteration, so that the time of one key is the
// iteration's time divided by it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "browser/browser.h"
#include "platform/terminal_parts.h"
#include "program.h"
#include "reports/listmenu.h"
#include "shell/shell.h"
#include "site.h"
#include "store/family.h"
#include "store/records.h"
#include "ui/editor.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

using bench::Program;
namespace key = ui::key;

// The headless platform with the terminal platform's printer: without a
// parallel port or a spooler, reports go to the file PRINTER.TXT.
class FilePrinterMachine : public platform::Headless {
public:
    explicit FilePrinterMachine(const std::string& folder) : Headless(folder), printer_(folder, noStop_) {}
    std::uint8_t PrintByte(std::uint8_t byte) override { return printer_.PrintByte(byte); }
    std::uint8_t EndPrintJob() override { return printer_.EndJob(); }

private:
    // No termination signal stops a benchmark's print job.
    volatile sig_atomic_t noStop_ = 0;
    platform::terminal::Printer printer_;
};

void Keys(benchmark::State& state, int keys) { state.counters["keys"] = keys; }

void MainMenuMove(benchmark::State& state) {
    Program p;
    for (auto _ : state) {
        p.Extended(key::Down);
        p.Step();
    }
    Keys(state, 1);
}
BENCHMARK(MainMenuMove);

// Child 1, child 2, back to child 1, onto the spouse, back to the top person.
void BrowserMove(benchmark::State& state) {
    Program p;
    p.OpenBrowser();
    for (auto _ : state) {
        for (std::uint8_t k : {key::Down, key::Down, key::Up, key::Up, key::Left}) p.Extended(k);
        for (int i = 0; i < 5; ++i) p.Step();
    }
    Keys(state, 5);
}
BENCHMARK(BrowserMove);

// To child 1, F3 makes the child the top person, PgUp goes back to the
// father: the whole family redrawn twice.
void BrowserToChildAndBack(benchmark::State& state) {
    Program p;
    p.OpenBrowser();
    for (auto _ : state) {
        for (std::uint8_t k : {key::Down, key::F3, key::PgUp}) p.Extended(k);
        for (int i = 0; i < 3; ++i) p.Step();
    }
    Keys(state, 3);
}
BENCHMARK(BrowserToChildAndBack);

// A tree description typed into the line editor, with a few moves.
void LineEditor(benchmark::State& state) {
    Program p;
    const std::string text = "The Hartley family of Salem";
    for (auto _ : state) {
        p.Type(text);
        for (std::uint8_t k : {key::Home, key::End, key::Left}) p.Extended(k);
        p.Key(key::Backspace);
        p.Key(key::Enter);
        ui::EditLine(21, 11, "", 61, 60, ui::HighlightAttr, ui::StandardAttr);
    }
    Keys(state, static_cast<int>(text.size()) + 5);
}
BENCHMARK(LineEditor);

// F2 on the top person: characters typed and taken back in the person form,
// then PgDn through the couple form; the record is stored as it was.
void FormTyping(benchmark::State& state) {
    Program p;
    p.OpenBrowser();
    constexpr int Typed = 20;
    for (auto _ : state) {
        p.Extended(key::F2);
        for (int i = 0; i < Typed; ++i) {
            p.Key('x');
            p.Key(key::Backspace);
        }
        p.Extended(key::PgDn);
        p.Extended(key::PgDn);
        p.Step();
    }
    Keys(state, 2 * Typed + 3);
}
BENCHMARK(FormTyping);

// F5 with a name nobody has: the whole table is searched.
void FindPersonFullTable(benchmark::State& state) {
    Program p;
    p.OpenBrowser();
    for (auto _ : state) {
        p.Extended(key::F5);
        p.Type("Zzyzx");
        p.Key(key::Enter);
        p.Step();
        p.Machine().sounds.clear();
    }
    Keys(state, 7);
}
BENCHMARK(FindPersonFullTable);

void LoadFullTable(benchmark::State& state) {
    Program p;
    for (auto _ : state)
        if (!store::LoadTree(1)) state.SkipWithError("tree 1 cannot be read");
}
BENCHMARK(LoadFullTable)->UseRealTime()->Unit(benchmark::kMillisecond);

// Written safely: a temporary file, flushed to disk, renamed.
void SaveFullTable(benchmark::State& state) {
    Program p;
    store::LoadTree(1);
    for (auto _ : state) {
        store::ModifiedFlag = true;
        shell::SaveTree();
        if (store::ModifiedFlag) state.SkipWithError("the tree was not written");
    }
}
BENCHMARK(SaveFullTable)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same save into a folder in memory (/dev/shm): the program's own part
// of a save, without the waits of the disk for the flush and the rename.
void SaveFullTableInMemory(benchmark::State& state) {
    std::error_code error;
    if (!std::filesystem::is_directory("/dev/shm", error)) {
        state.SkipWithError("no /dev/shm");
        for (auto _ : state) {
        }
        return;
    }
    Program p;
    store::LoadTree(1);
    std::string folder = "/dev/shm/velmora-bench-" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder, error);
    store::TreeFileName = folder + "tree1.vlm";
    for (auto _ : state) {
        store::ModifiedFlag = true;
        shell::SaveTree();
        if (store::ModifiedFlag) state.SkipWithError("the tree was not written");
    }
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(SaveFullTableInMemory)->UseRealTime()->Unit(benchmark::kMillisecond);

// velmora-site: tree 1 read and written as a web site (every person shown,
// so every page is written) into a new folder on disk.
void SiteFullTable(benchmark::State& state) {
    Program p;
    std::string folder = bench::TreeFolder() + "site/";
    std::size_t files = 0;
    std::error_code error;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder, error);
        state.ResumeTiming();
        if (!store::LoadTree(1)) state.SkipWithError("tree 1 cannot be read");
        site::Files site = site::BuildSite(store::FamilyIndex[1], {site::Living::Full, 2026});
        std::ostringstream err;
        if (!site::Publish(folder, site, err)) state.SkipWithError(err.str().c_str());
        files = site.size();
    }
    state.counters["files"] = static_cast<double>(files);
    std::filesystem::remove_all(folder, error);
}
BENCHMARK(SiteFullTable)->UseRealTime()->Unit(benchmark::kMillisecond);

// F9, the report, Printer, Y: the whole way through the list menu.
void Report(benchmark::State& state, std::uint8_t choice, bool toFile) {
    const std::string& folder = bench::TreeFolder();
    std::unique_ptr<platform::Headless> machine;
    if (toFile) machine = std::make_unique<FilePrinterMachine>(folder);
    Program p(std::move(machine));
    p.OpenBrowser();
    const std::string printerFile = folder + "PRINTER.TXT";
    std::size_t bytes = 0;
    for (auto _ : state) {
        p.Extended(key::F9);
        p.Key(choice);
        p.Key('P');
        p.Key('Y');
        for (int i = 0; i < 3; ++i) p.Step();
        state.PauseTiming();
        if (toFile) {
            bytes = std::filesystem::file_size(printerFile);
            std::filesystem::remove(printerFile);
        } else {
            bytes = p.Machine().printed.size();
            p.Machine().printed.clear();
        }
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(Report, AllRecordsToPrinter, 'R', false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Report, AllRecordsToPrinterTxt, 'R', true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Report, DescendantsToPrinter, 'D', false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Report, DescendantsToPrinterTxt, 'D', true)->UseRealTime()->Unit(benchmark::kMillisecond);

// The part of start-up inside the program: configuration, the index of 90
// trees, the first screen drawn and presented.
void StartUpInProcess(benchmark::State& state) {
    Program p;
    for (auto _ : state) {
        store::ReleaseRecordTable();
        p.Start();
        ui::PresentScreen();
    }
}
BENCHMARK(StartUpInProcess)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

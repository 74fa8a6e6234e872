// A tree file from outside: retrieved, walked on the browser (climbing to the
// top person, the spouse and child chains, fathers, zoom, help) and listed by
// all three reports on the printer and on the screen. Nothing of this changes
// the tree: the program must end normally with the file as it was. Then the
// top person and the marriage on show are edited and the tree saved: every
// other record must come back as it was read.
#include <cstdint>
#include <string_view>

#include "common.h"
#include "browser/browser.h"
#include "platform/platform.h"
#include "store/family.h"
#include "ui/keys.h"

namespace {

using namespace fuzz;
using namespace ui::key;

// A report from the list menu: F9, the report's letter, then the printer
// (with the print question answered) or the screen (with keys for the pauses
// of a long report; spare ones only chirp in the browser).
std::vector<Key> Printed(char report) { return {X(F9), P(report), P('P'), P('Y')}; }
std::vector<Key> Shown(char report, int pauses) { return std::vector<Key>{X(F9), P(report), P('S')} + Repeat(P(Space), pauses); }

const std::vector<Key>& Walk() {
    static const std::vector<Key> walk =
        std::vector<Key>{P('R'), P(Enter), P('W'),
                         X(Down), X(Down), X(Down), X(Down), X(Down), X(Up), X(PgDn), X(F3),
                         X(Right), X(Right), X(Right), X(Left), X(End), X(F3), X(Home),
                         X(PgUp), X(PgUp), X(PgUp), X(End), X(PgDn), X(Up), X(Up), X(Up), X(Up), X(Up),
                         X(F7), P(Space), P(Space), X(F1), P(Space), P(Space), X(Right), X(F7), P(Space), P(Space),
                         X(Down), X(F3), X(End), X(Left), X(Left), X(PgDn), X(Home)} +
        Printed('H') + Printed('D') + Printed('R') + Shown('H', 8) + Shown('D', 40) +
        std::vector<Key>{X(PgDn), X(End), X(F3), X(PgUp), X(PgUp), X(Right), X(Right), X(Down)} +
        Printed('D') + Shown('R', 60) + std::vector<Key>{X(F10), P('S')};
    return walk;
}

// True when the file holds a person record in the table: then the browser
// opens on it (without one it asks for the first person).
bool HasPerson(std::string_view bytes) {
    int line = 0;
    for (std::size_t start = 0; start < bytes.size() && line < store::MaxRecordSlots; ++line) {
        if (bytes[start] == store::PersonRecord) return true;
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return false;
}

// The file a save writes when only the records edited and couple
// changed: each line as read (whole, also past 255 characters, as a record
// not changed is written back; an empty one with records after it is a free
// slot), up to and including the first empty slot, or the whole table and
// the lines beyond it.
std::vector<std::string> SavedLines(std::string_view bytes) {
    std::vector<std::string> lines = platform::SplitLines(std::string(bytes));
    std::size_t used = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty()) used = i + 1;
    const auto table = static_cast<std::size_t>(store::MaxRecordSlots);
    std::vector<std::string> saved;
    for (std::size_t i = 0; i < table; ++i) {
        std::string line = i < lines.size() ? lines[i] : std::string();
        if (line.empty() && i + 1 < used) line = "0";
        saved.push_back(line);
        if (line.empty()) return saved;
    }
    saved.insert(saved.end(), lines.begin() + static_cast<std::ptrdiff_t>(table), lines.end());
    return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view tree(reinterpret_cast<const char*>(data), size);
    Run run;
    run.WriteFile("family.vlm", FamilyFile({{1, "Fuzzed tree"}}));
    run.WriteFile("tree1.vlm", tree);
    run.Feed(Walk());
    int code = run.Program();
    run.CheckFiles();
    if (HasPerson(tree)) {
        FUZZ_CHECK(code == 0);
        FUZZ_CHECK(!store::ModifiedFlag);
        FUZZ_CHECK(run.ReadFile("tree1.vlm") == std::string(tree));

        // F2 on the top person: leave the form (with a sex when it asks for
        // one) and the couple form with PgDn, then save.
        run.Feed({P('R'), P(Enter), P('W'), X(F2), X(PgDn), P('M'), X(PgDn), X(PgDn), X(F10), P('S')});
        run.Program();
        run.CheckFiles();
        std::vector<std::string> expected = SavedLines(tree);
        std::vector<std::string> saved = platform::SplitLines(*run.ReadFile("tree1.vlm"));
        if (saved != platform::SplitLines(std::string(tree))) {
            FUZZ_CHECK(saved.size() == expected.size());
            for (std::size_t i = 0; i < saved.size(); ++i) {
                auto r = static_cast<int>(i + 1);
                if (r != browser::TopPerson && r != browser::CurrentCouple) FUZZ_CHECK(saved[i] == expected[i]);
            }
        }
    }
    return 0;
}

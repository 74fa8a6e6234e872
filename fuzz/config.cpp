// CONFIG.VLM from outside: read at start-up (colours, data directory,
// screen-save minutes), shown and changed in the configuration menu and
// written back; the program started again on what it wrote, once on a
// colour display and once on a monochrome one.
#include <cstdint>
#include <string_view>

#include "common.h"
#include "ui/keys.h"

namespace {

using namespace fuzz;
using namespace ui::key;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view config(reinterpret_cast<const char*>(data), size);
    Run run;
    run.WriteFile("CONFIG.VLM", config);
    run.WriteFile("family.vlm", FamilyFile({{1, "Smith"}, {3, "Jones"}}));
    run.WriteFile("tree1.vlm", SmallTree());

    // The trees of the data directory as read, with the screen saver's clock
    // running; then the menu: walk it, colours, directory, minutes, back.
    run.Feed(std::vector<Key>{P('R'), X(Down), P(Enter), P('W'), Seconds(7200), X(Down), X(F10), Seconds(150),
                              P('M'), X(Down), X(Up), X(End), X(Home), P(Space), P(Backspace), P('C'), X(Right),
                              X(Down), X(Left), P(Tab), P(Enter), P('D'), P(Enter), X(End), P(Enter), P('S')} +
             Text("7") + std::vector<Key>{P(Enter), Seconds(600), P('R'), P('R'), P(Enter)});
    run.Program();
    run.CheckFiles();

    // Again, with the directory typed anew and the minutes emptied.
    run.Feed(std::vector<Key>{P('M'), P('D'), P('c'), X(CtrlHome)} + Text("sub/dir") +
             std::vector<Key>{P(Enter), P('S'), P(Enter), P(Esc), P('R'), P(Enter)});
    run.Program();
    run.CheckFiles();

    // The first file once more, on a monochrome display.
    run.WriteFile("CONFIG.VLM", config);
    run.Platform().monochrome = true;
    run.Feed({P('M'), P('C'), P('S')});
    run.Feed(Text("12"));
    run.Feed({P(Enter), P('R'), Seconds(3600), P('R'), P(Enter)});
    run.Program();
    run.CheckFiles();
    return 0;
}

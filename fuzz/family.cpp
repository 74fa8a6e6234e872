// family.vlm from outside: the retrieve list read, paged both ways, wrapped
// and chosen from; a tree created in the first free number and deleted
// again; the program started again on the index it wrote.
#include <cstdint>
#include <string_view>

#include "common.h"
#include "ui/keys.h"

namespace {

using namespace fuzz;
using namespace ui::key;

// Through the list: every page, both wraps, the letters and Enter on
// whatever entry the selection stands on (a free one chirps).
const std::vector<Key> Paging = {X(Down), X(Down), P(Space), X(PgDn), X(PgDn), X(PgDn), X(PgDn), X(PgDn), X(End),
                                 X(Down), X(Up), X(PgUp), X(PgUp), P(Backspace), X(Up), X(Home), X(Left), P('x'),
                                 X(PgDn), X(Down), P(Enter)};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view index(reinterpret_cast<const char*>(data), size);
    Run run;
    run.WriteFile("family.vlm", index);
    for (const char* name : {"tree1.vlm", "TREE2.VLM", "tree20.vlm", "tree90.vlm"}) run.WriteFile(name, SmallTree());

    // Retrieve: choose from the list, look at the tree, choose again.
    run.Feed(std::vector<Key>{P('R')} + Paging + std::vector<Key>{P(Esc), P('W'), X(F10), P('R'), X(End), P(Enter)});
    run.Program();
    run.CheckFiles();

    // Create in the first free number, delete it again, retrieve what is left.
    run.Feed(std::vector<Key>{P('C')} + Text("Fuzz family") +
             std::vector<Key>{P(Enter), P('S'), P('D'), P('Y'), P('R'), X(PgDn), P(Enter), P('W'), X(F10)});
    run.Program();
    run.CheckFiles();

    // A new start on the index as the program left it.
    run.Feed(std::vector<Key>{P('R'), X(End), X(Down), P(Enter), P('C')} + Text("Second") + std::vector<Key>{P(Enter)});
    run.Program();
    run.CheckFiles();
    return 0;
}

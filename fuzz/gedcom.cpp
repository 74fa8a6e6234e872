// A GEDCOM file from outside, imported by velmora-gedcom into a data
// directory that already holds trees 1 and 3: once into a full table, once
// into a small one around the first person. A tree it made is exported again
// and that export imported once more: the tool must read what it writes. A
// file it refuses changes nothing.
#include <cstdint>
#include <sstream>
#include <string_view>

#include "common.h"
#include "gedcom.h"
#include "store/records.h"

namespace {

using namespace fuzz;

int Tool(Run& run, const std::vector<std::string>& args, std::string* out = nullptr) {
    run.Begin();
    std::ostringstream output, errors;
    int code = gedcom::Run(args, output, errors);
    if (out) *out = output.str();
    FUZZ_CHECK(code == gedcom::ExitDone || code == gedcom::ExitBadInput || code == gedcom::ExitBadUsage);
    return code;
}

// Imports file; after a refusal the data directory is as it was.
int Import(Run& run, const std::string& file, const std::vector<std::string>& options = {}) {
    std::optional<std::string> index = run.ReadFile("family.vlm");
    std::vector<std::string> before = run.Files();
    std::vector<std::string> args = {"import", "--data", run.Folder()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(run.Folder() + file);
    int code = Tool(run, args);
    if (code != gedcom::ExitDone) {
        FUZZ_CHECK(run.ReadFile("family.vlm") == index);
        FUZZ_CHECK(run.Files().size() == before.size());
    }
    run.CheckFiles();
    return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Run run;
    run.WriteFile("family.vlm", FamilyFile({{1, "Smith"}, {3, "Kept"}}));
    run.WriteFile("tree1.vlm", SmallTree());
    run.WriteFile("in.ged", std::string_view(reinterpret_cast<const char*>(data), size));

    if (Import(run, "in.ged") == gedcom::ExitDone) {
        std::string exported;
        FUZZ_CHECK(Tool(run, {"export", "--data", run.Folder(), "2"}, &exported) == gedcom::ExitDone);
        run.WriteFile("again.ged", exported);
        FUZZ_CHECK(Import(run, "again.ged") == gedcom::ExitDone);
    }
    // A table of a dozen slots: the people nearest the first one are chosen.
    run.Platform().freeMemory = store::MemoryReserve + store::SlotBytes * 11;
    Import(run, "in.ged", {"--root", "@I1@"});
    return 0;
}

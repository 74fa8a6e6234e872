// A GEDCOM file into a new tree: the file read and decoded, its records
// read, repaired and chosen (importer.h), stored, and the tree committed as
// the program creates one; every cut and repair is reported.
#include <iostream>
#include <string>

#include "gedcom.h"
#include "importer.h"
#include "platform/system.h"
#include "store/family.h"
#include "store/records.h"
#include "store/text.h"


namespace gedcom {

namespace {

// The most of a GEDCOM file that is read: far more than the records a tree
// takes, and far less than would exhaust the memory.
constexpr std::size_t MaxInputBytes = std::size_t{256} << 20;

// Standard input, up to one byte past MaxInputBytes.
std::string ReadStandardInput() {
    std::string bytes;
    char block[65536];
    while (bytes.size() <= MaxInputBytes) {
        std::cin.read(block, sizeof block);
        if (std::cin.gcount() <= 0) break;
        bytes.append(block, static_cast<std::size_t>(std::cin.gcount()));
    }
    return bytes;
}

// The fault nearest the start of the file, if there is one.
const Remark* FirstFault(const std::vector<Remark>& remarks) {
    const Remark* first = nullptr;
    for (const auto& r : remarks)
        if (r.fault && (!first || r.line < first->line)) first = &r;
    return first;
}

std::string Counted(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

std::string BaseName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

int ImportFile(const std::string& path, const ImportOptions& options, std::ostream& out, std::ostream& err) {
    const std::string label = path == "-" ? "<stdin>" : path;
    auto fail = [&](int line, const std::string& message) {
        err << label << ":" << line << ": " << message << "\n";
        return ExitBadInput;
    };
    auto stamp = path == "-" ? std::nullopt : platform::Host->StampOf(path);
    bool tooLarge = stamp && stamp->size > static_cast<std::int64_t>(MaxInputBytes);
    std::optional<std::string> bytes;
    if (path == "-")
        bytes = ReadStandardInput();
    else if (!tooLarge)
        bytes = platform::Host->ReadFile(path);
    if (!bytes && !tooLarge) {
        err << "velmora-gedcom: cannot read " << path << "\n";
        return ExitBadInput;
    }
    if (tooLarge || bytes->size() > MaxInputBytes) {
        err << "velmora-gedcom: " << label << " is larger than " << (MaxInputBytes >> 20)
            << " MiB, more than a tree can take; nothing imported\n";
        return ExitBadInput;
    }
    std::string charset;
    std::string text = DecodeFile(*bytes, charset);
    Document doc;
    if (auto error = ParseText(text, doc)) return fail(error->line, error->message);
    Importer importer(doc, label);
    importer.Read();
    importer.BreakAncestryLoops();
    if (importer.PeopleCount() == 0) return fail(doc.lineCount, "the file holds no people (INDI records)");
    if (options.strict)
        if (const Remark* fault = FirstFault(importer.remarks)) return fail(fault->line, fault->text);

    int root = -1;
    if (!options.root.empty()) {
        std::string error;
        root = importer.FindRoot(options.root, error);
        if (root < 0) {
            err << "velmora-gedcom: " << error << "\n";
            return ExitBadUsage;
        }
    }
    int capacity = store::RecordCapacity;
    if (importer.RecordCount() > capacity && root < 0) {
        err << label << ": " << importer.RecordCount() << " records (people and families) do not fit in a tree of "
            << capacity << "; nothing imported. Name the person to centre the tree on with --root "
            << "(an xref such as @I1@ or a name): the nearest relatives are taken until the tree is full.\n";
        return ExitBadUsage;
    }

    // A line of family.vlm holds no control character: a line break would
    // shift every later line onto the wrong tree.
    auto clean = [&importer](const std::string& utf8) {
        std::string trimmed = Trimmed(utf8);
        if (auto changed = ChangedWords(trimmed); !changed.empty())
            importer.remarks.push_back({0, "letters changed", "description \"" + trimmed + "\" written as \"" +
                                                                  Cp437ToUtf8(Utf8ToCp437(trimmed)) + "\"", {}});
        std::string text = Utf8ToCp437(trimmed), kept = store::WithoutControls(text);
        if (kept != text)
            importer.remarks.push_back({0, "control characters", "description: control characters left out", {}});
        return Trimmed(kept);
    };
    std::string description = clean(options.description.empty() ? importer.Description() : options.description);
    if (description.empty() && path != "-") description = clean(BaseName(path));
    if (description.empty()) description = "GEDCOM import";
    if (description.size() > store::DescriptionLength) {
        description = store::Cut(description, store::DescriptionLength);
        importer.remarks.push_back({0, "cut", "description cut to 60 characters: \"" + Cp437ToUtf8(description) + "\"", {}});
    }

    store::ReadFamilyIndex();
    importer.Choose(root, capacity);
    importer.Store();
    // Committed as the program creates a tree: the file, then its line of
    // family.vlm, under the index lock, at a number that is free on disk
    // and held by no other program.
    store::NewTree added = store::AddTree(description, store::TreeBytes(), {}, {}, importer.CompanionText());
    switch (added.failure) {
        case store::ChangeFailure::None: break;
        case store::ChangeFailure::Full:
            err << "velmora-gedcom: no free tree number: family.vlm holds 90 trees already\n";
            return ExitBadInput;
        case store::ChangeFailure::TreeWrite:
            err << "velmora-gedcom: cannot write a tree file in " << store::LinuxFolder(store::DataDirectory)
                << "; no tree created\n";
            return ExitBadInput;
        case store::ChangeFailure::IndexWrite:
            err << "velmora-gedcom: cannot write " << store::FamilyFileName << "; no tree created\n";
            return ExitBadInput;
        case store::ChangeFailure::IndexBusy:
            err << "velmora-gedcom: " << store::FamilyFileName << " is locked by another program (waited "
                << store::IndexWaitSeconds << " seconds); no tree created\n";
            return ExitBadInput;
        case store::ChangeFailure::IndexLock:
            err << "velmora-gedcom: cannot open the lock file .family.vlm.lock in "
                << store::LinuxFolder(store::DataDirectory) << "; no tree created\n";
            return ExitBadInput;
    }
    store::TreeNumber tree = added.number;

    const auto& remarks = importer.remarks;
    PrintRemarks(remarks, label, options.verbose, err);
    out << "Tree " << tree << " \"" << Cp437ToUtf8(description) << "\": " << Counted(importer.takenPeople, "person", "people")
        << " and " << Counted(importer.takenFamilies, "marriage", "marriages") << " from " << label << " (" << charset << ")";
    int leftOut = importer.RecordCount() - importer.takenPeople - importer.takenFamilies;
    if (leftOut > 0) out << "; " << Counted(leftOut, "record", "records") << " left out";
    if (!remarks.empty()) out << "; " << Counted(static_cast<int>(remarks.size()), "remark", "remarks") << " on standard error";
    out << ".\n";
    return ExitDone;
}

}  // namespace gedcom

// The report of an import: what was cut, left out or repaired, by line of
// the file, summed up by kind unless every line is asked for.
#include <algorithm>
#include <ostream>
#include <string>
#include <unordered_map>

#include "gedcom.h"

namespace gedcom {

namespace {

// A remark is written whole, so that its reason is never cut; what it
// quotes of the file is shortened where it is made.
constexpr std::size_t Whole = std::string::npos;
constexpr std::size_t ShownPerKind = 3;

}  // namespace

void PrintRemarks(std::vector<Remark> remarks, const std::string& label, bool verbose, std::ostream& err) {
    std::stable_sort(remarks.begin(), remarks.end(), [](const Remark& a, const Remark& b) { return a.line < b.line; });
    auto put = [&](const Remark& r) {
        err << label;
        if (r.line > 0) err << ":" << r.line;
        err << ": " << Clipped(r.repair.empty() ? r.text : r.text + "; " + r.repair, Whole) << "\n";
    };
    if (verbose || remarks.size() <= ShownPerKind) {
        for (const auto& r : remarks) put(r);
        return;
    }
    // Kinds in the order of their first remark in the file.
    std::vector<std::pair<std::string, std::size_t>> kinds;
    std::unordered_map<std::string, std::size_t> index;
    std::vector<std::size_t> kindOf;
    for (const auto& r : remarks) {
        auto [it, added] = index.emplace(r.kind, kinds.size());
        if (added) kinds.push_back({r.kind, 0});
        ++kinds[it->second].second;
        kindOf.push_back(it->second);
    }
    err << label << ": " << remarks.size() << " remarks; by kind (--verbose lists every one):\n";
    for (const auto& [kind, count] : kinds) err << "  " << count << "  " << Clipped(kind, Whole) << "\n";
    std::vector<std::size_t> shown(kinds.size());
    std::vector<std::vector<const Remark*>> first(kinds.size());
    for (std::size_t i = 0; i < remarks.size(); ++i)
        if (shown[kindOf[i]]++ < ShownPerKind) first[kindOf[i]].push_back(&remarks[i]);
    for (const auto& list : first)
        for (const Remark* r : list) put(*r);
}

}  // namespace gedcom

// Repairs of the links read: a loop of parent links is broken where it
// closes, and a link beyond what a record holds is left out on both sides.
#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

#include "importer.h"

namespace gedcom {

// Walks up through the parents of every person, in the file's order; a
// person met again on the path being walked is his or her own ancestor, and
// the child link that closed the loop goes.
void Importer::BreakAncestryLoops() {
    enum : char { New, OnPath, Done };
    std::vector<char> state(people_.size(), New);
    using Parent = std::pair<int, int>;  // family, parent
    auto parents = [&](int p) {
        std::vector<Parent> up;
        const auto& famc = people_[static_cast<std::size_t>(p)].famc;
        for (auto f = famc.rbegin(); f != famc.rend(); ++f)  // taken from the back
            for (int q : {families_[static_cast<std::size_t>(*f)].wife, families_[static_cast<std::size_t>(*f)].husband})
                if (q >= 0) up.push_back({*f, q});
        return up;
    };
    for (int start = 0; start < static_cast<int>(people_.size()); ++start) {
        if (state[static_cast<std::size_t>(start)] != New) continue;
        std::vector<std::pair<int, std::vector<Parent>>> path;
        path.push_back({start, parents(start)});
        state[static_cast<std::size_t>(start)] = OnPath;
        while (!path.empty()) {
            auto& [p, up] = path.back();
            if (up.empty()) {
                state[static_cast<std::size_t>(p)] = Done;
                path.pop_back();
                continue;
            }
            auto [f, q] = up.back();
            up.pop_back();
            auto& famc = people_[static_cast<std::size_t>(p)].famc;
            if (std::find(famc.begin(), famc.end(), f) == famc.end()) continue;  // a link already broken
            if (state[static_cast<std::size_t>(q)] == OnPath) {
                Fault(people_[static_cast<std::size_t>(q)].line, "ancestry loop",
                      PersonLabel(q) + " is his or her own ancestor",
                      "the link of " + PersonLabel(p) + " as a child of " + FamilyLabel(f) + " left out");
                std::erase(famc, f);
                std::erase(families_[static_cast<std::size_t>(f)].children, p);
                continue;
            }
            if (state[static_cast<std::size_t>(q)] == New) {
                state[static_cast<std::size_t>(q)] = OnPath;
                path.push_back({q, parents(q)});
            }
        }
    }
}

void Importer::SettleLinks() {
    for (std::size_t f = 0; f < families_.size(); ++f) {
        FamilyIn& fam = families_[f];
        if (fam.slot == 0) continue;
        std::size_t kept = 0;
        std::erase_if(fam.children, [&](int k) {
            PersonIn& child = people_[static_cast<std::size_t>(k)];
            if (child.slot == 0 || kept++ < store::MaxChildren) return false;
            Remember(fam.line, "children full", FamilyLabel(static_cast<int>(f)) + ": child " + PersonLabel(k) +
                                                    " left out on both sides: a marriage holds 32 children");
            std::erase(child.famc, static_cast<int>(f));
            return true;
        });
    }
    for (std::size_t p = 0; p < people_.size(); ++p) {
        PersonIn& person = people_[p];
        if (person.slot == 0) continue;
        std::size_t kept = 0;
        std::erase_if(person.fams, [&](int f) {
            FamilyIn& fam = families_[static_cast<std::size_t>(f)];
            if (fam.slot == 0 || kept++ < store::MaxSpouses) return false;
            Remember(person.line, "marriages full", PersonLabel(static_cast<int>(p)) + ": marriage @" + fam.xref +
                                                        "@ left out on both sides: a person holds 16 marriages");
            (fam.husband == static_cast<int>(p) ? fam.husband : fam.wife) = -1;
            return true;
        });
    }
}

}  // namespace gedcom

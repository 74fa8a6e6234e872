// Which records go into the tree, and in which slots: the whole file when
// it fits, else the root person's nearest relatives.
#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>
#include <queue>
#include <tuple>

#include "importer.h"

namespace gedcom {

// Returns an index into people_, or -1 with error filled in. The xref is tried first, with or
// without its @ signs, so "@I1@" and "I1" look up the same id. An xref of another kind than 'I'
// falls through to the search by name.
int Importer::FindRoot(const std::string& wanted, std::string& error) const {
    std::string id = wanted;
    if (id.size() >= 2 && id.front() == '@' && id.back() == '@') id = id.substr(1, id.size() - 2);
    if (auto it = ids_.find(id); it != ids_.end() && it->second.first == 'I') return it->second.second;
    // Both sides go through the same Upper and Collapsed, and a person matches with the middle
    // name or without it.
    std::string name = Upper(Collapsed(wanted));
    std::vector<int> found;
    for (int p = 0; p < static_cast<int>(people_.size()); ++p) {
        const PersonIn& person = people_[static_cast<std::size_t>(p)];
        if (Upper(Collapsed(person.first + " " + person.middle + " " + person.last)) == name ||
            Upper(Collapsed(person.first + " " + person.last)) == name)
            found.push_back(p);
    }
    if (found.size() == 1) return found.front();
    if (found.empty()) {
        error = "--root " + wanted + ": the file holds no person with that xref or name";
        return -1;
    }
    error = "--root " + wanted + ": " + std::to_string(found.size()) + " people have that name; name one by xref:";
    // At most ten people are listed, each followed by a semicolon; found holds at least two here,
    // so the pop_back below always takes off the last semicolon.
    for (std::size_t i = 0; i < found.size() && i < 10; ++i) error.append(" ").append(PersonLabel(found[i])).append(";");
    error.pop_back();
    return -1;
}

// Makes no check for duplicates: the callers in Choose set the taken flags. The position in order_
// matters, since slots may be given out in that order.
void Importer::Take(bool family, int index) {
    order_.push_back({family, index});
    (family ? takenFamilies : takenPeople)++;
}

// Nearest relatives first: a queue by distance from the root, where a family
// is taken whole with both partners or not at all.
void Importer::Choose(int root, int capacity) {
    const int total = RecordCount();
    // familyQueued is kept apart from familyTaken because a family enters the queue only once,
    // even when it is later passed over for lack of room.
    std::vector<char> personTaken(people_.size()), familyTaken(families_.size()), familyQueued(families_.size());
    std::vector<int> distance(people_.size(), 0);
    if (root >= 0) {
        struct Item {
            int distance, sequence;
            bool family;
            int index;
            // With std::greater this puts the smallest distance on top; sequence breaks ties, so
            // records at equal distance come out in the order they were queued.
            bool operator>(const Item& o) const { return std::tie(distance, sequence) > std::tie(o.distance, o.sequence); }
        };
        std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
        // room counts records, not people: a family uses one, and so does each person.
        int sequence = 0, room = capacity;
        // Taking a person is what spreads the search: the families they are a child or partner in
        // are queued one step further out.
        auto takePerson = [&](int p, int d) {
            personTaken[static_cast<std::size_t>(p)] = 1;
            distance[static_cast<std::size_t>(p)] = d;
            Take(false, p);
            --room;
            const PersonIn& person = people_[static_cast<std::size_t>(p)];
            for (const auto* list : {&person.famc, &person.fams})
                for (int f : *list)
                    if (!familyQueued[static_cast<std::size_t>(f)]) {
                        familyQueued[static_cast<std::size_t>(f)] = 1;
                        queue.push({d + 1, sequence++, true, f});
                    }
        };
        // When the root's relatives are all in and there is room left, the
        // next person of the file not yet taken starts another round.
        std::size_t start = 0;
        // start only moves forward, which is enough because a taken person is never released.
        auto nextStart = [&] {
            while (start < people_.size() && personTaken[start]) ++start;
            return start < people_.size() ? static_cast<int>(start) : -1;
        };
        // Each round begins with an empty queue, as the inner loop stops only when the queue is
        // empty or room is used up. Distances start again from 0 at the new seed.
        for (int seed = root; seed >= 0 && room > 0; seed = room > 0 ? nextStart() : -1) {
        takePerson(seed, 0);
        while (!queue.empty() && room > 0) {
            Item item = queue.top();
            queue.pop();
            if (!item.family) {
                // A person can be queued as a child of several families, or be taken as a partner
                // while waiting, so the flag is tested again here.
                if (!personTaken[static_cast<std::size_t>(item.index)]) takePerson(item.index, item.distance);
                continue;
            }
            const FamilyIn& fam = families_[static_cast<std::size_t>(item.index)];
            // One for the family record and one for each partner not yet in: with the husband
            // taken and the wife not, need is 2. If only one record is free, the family is
            // skipped, but the loop goes on, as a single person may still fit.
            int need = 1;
            for (int p : {fam.husband, fam.wife})
                if (p >= 0 && !personTaken[static_cast<std::size_t>(p)]) ++need;
            if (need > room) continue;  // the couple stays out whole
            familyTaken[static_cast<std::size_t>(item.index)] = 1;
            Take(true, item.index);
            --room;
            // Children count from the nearer partner. For the root's own marriage, queued at 1,
            // the spouse is taken at 1 but the root is at 0, so the children are queued at 1. For
            // the root's parents, both taken at 1, the siblings are queued at 2.
            int nearest = item.distance;
            for (int p : {fam.husband, fam.wife}) {
                if (p < 0) continue;
                if (!personTaken[static_cast<std::size_t>(p)]) takePerson(p, item.distance);
                nearest = std::min(nearest, distance[static_cast<std::size_t>(p)]);
            }
            for (int k : fam.children)
                if (!personTaken[static_cast<std::size_t>(k)]) queue.push({nearest + 1, sequence++, false, k});
        }
        }
    }
    // A file that fits whole is taken whole; the rest in the file's order.
    if (total <= capacity) {
        // These count the INDI and FAM records passed so far and serve as indexes into people_ and
        // families_, so both vectors must be in the order of doc_.records. With root below 0 the
        // queue is skipped and this pass alone takes records.
        std::size_t person = 0, family = 0;
        for (int r : doc_.records) {
            const std::string& tag = At(r).tag;
            if (tag == "INDI" && !personTaken[person]) {
                personTaken[person] = 1;
                Take(false, static_cast<int>(person));
            }
            if (tag == "FAM" && !familyTaken[family]) {
                familyTaken[family] = 1;
                Take(true, static_cast<int>(family));
            }
            // Moves on for every record, taken or not; otherwise the indexes would drift away from
            // the records.
            person += tag == "INDI";
            family += tag == "FAM";
        }
    }
    chosen_all_ = takenPeople + takenFamilies == total;
    for (std::size_t p = 0; p < people_.size(); ++p)
        if (!personTaken[p])
            Remember(people_[p].line, "tree full", PersonLabel(static_cast<int>(p)) + ": left out, the tree is full");
    for (std::size_t f = 0; f < families_.size(); ++f)
        if (!familyTaken[f])
            Remember(families_[f].line, "tree full", FamilyLabel(static_cast<int>(f)) + ": left out, the tree is full");
    // Slot numbers: a file this program wrote keeps its record numbers, so
    // that a tree comes back exactly as it was; others go in the order taken.
    bool keep = root < 0 && chosen_all_ && KeepNumbers();
    RecordNumber next = 1;
    for (auto [family, index] : order_) {
        const std::string& xref = family ? families_[static_cast<std::size_t>(index)].xref
                                         : people_[static_cast<std::size_t>(index)].xref;
        // When numbers are kept, "I12" gets slot 12; KeepNumbers has already checked that only
        // digits follow the letter. Otherwise people and families share one run of numbers from 1.
        RecordNumber slot = keep ? std::stoi(xref.substr(1)) : next++;
        (family ? families_[static_cast<std::size_t>(index)].slot : people_[static_cast<std::size_t>(index)].slot) = slot;
    }
}

// True only when every xref can serve as a slot number as it stands; a single misfit makes Choose
// renumber all records. The first record is taken to be the header, so doc_.records must not be
// empty.
bool Importer::KeepNumbers() const {
    const Node& head = At(doc_.records.front());
    const Node* source = FirstChild(doc_, head, "SOUR");
    if (!source || Trimmed(source->value) != "VELMORA") return false;
    // One more than the capacity, so that a number from 1 to RecordCapacity is its own index.
    std::vector<char> used(static_cast<std::size_t>(store::RecordCapacity) + 1);
    auto fits = [&](const std::string& xref, char kind) {
        // A kind letter and one to four digits, which also keeps the std::stoi below within range.
        if (xref.size() < 2 || xref.size() > 5 || xref[0] != kind) return false;
        if (!std::all_of(xref.begin() + 1, xref.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return false;
        int n = std::stoi(xref.substr(1));
        if (n < 1 || n > store::RecordCapacity || used[static_cast<std::size_t>(n)]) return false;
        // The check also claims the number. People and families share the list, so I5 beside F5
        // fails, and so does I0012 beside I12.
        used[static_cast<std::size_t>(n)] = 1;
        return true;
    };
    return std::all_of(people_.begin(), people_.end(), [&](const PersonIn& p) { return fits(p.xref, 'I'); }) &&
           std::all_of(families_.begin(), families_.end(), [&](const FamilyIn& f) { return fits(f.xref, 'F'); });
}

}  // namespace gedcom

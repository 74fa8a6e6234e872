// Walking a tree's links for a chart. Each person is followed once: a person
// met again becomes a repeat node that points at its first drawing, which
// also ends any loop of links a damaged file may hold.
#include "chart/family.h"

#include <charconv>
#include <algorithm>
#include <unordered_map>

#include "platform/platform.h"

namespace chart {

namespace {

RecordNumber Link(const std::string& text) {
    RecordNumber r = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), r);
    return ec == std::errc() && end == text.data() + text.size() ? r : 0;
}

bool IsPerson(RecordNumber r) { return r > 0 && store::SlotKind(r) == store::PersonRecord; }
bool IsCouple(RecordNumber r) { return r > 0 && store::SlotKind(r) == store::CoupleRecord; }

std::string Number(RecordNumber r) { return std::to_string(r); }

// The bookkeeping shared by both walks: which person was drawn where, and
// which people are on the path from the chart's person to the node at hand.
class Walk {
public:
    Family family;

    // A new node for person r reached from parent; returns its index, and
    // whether it is to be followed further.
    std::pair<int, bool> Add(RecordNumber r, int parent, const char* relation) {
        Node node;
        node.person = ReadPerson(r);
        node.parent = parent;
        node.generation = parent < 0 ? 0 : family.nodes[static_cast<std::size_t>(parent)].generation + 1;
        int index = static_cast<int>(family.nodes.size());
        auto seen = first_.find(r);
        if (seen != first_.end()) {
            node.first = seen->second;
            node.loop = OnPath(r, parent);
            if (node.loop)
                family.problems.push_back("record " + Number(r) + " is its own " + relation +
                                          " (a loop of links); the chart stops there");
        } else {
            first_[r] = index;
        }
        family.nodes.push_back(std::move(node));
        return {index, seen == first_.end()};
    }

private:
    std::unordered_map<RecordNumber, int> first_;

    bool OnPath(RecordNumber r, int node) const {
        for (; node >= 0; node = family.nodes[static_cast<std::size_t>(node)].parent)
            if (family.nodes[static_cast<std::size_t>(node)].person.record == r) return true;
        return false;
    }
};

// ---- Ancestors ----

// The couples whose children lists hold each child, from all couples.
using ParentIndex = std::unordered_map<RecordNumber, std::vector<RecordNumber>>;

ParentIndex ParentCouples() {
    ParentIndex couples;
    for (RecordNumber c = 1; c <= store::RecordCapacity && store::SlotKind(c) != '\0'; ++c) {
        if (!IsCouple(c)) continue;
        store::LoadCouple(c);
        for (const auto& link : store::CoupleBuffer.Children) {
            RecordNumber child = Link(link);
            if (child == 0) break;
            couples[child].push_back(c);
        }
    }
    return couples;
}

struct Parents {
    RecordNumber father = 0, mother = 0;
};

// The father is the child's father link; the mother the wife of the couple
// that lists the child (the one whose husband is that father when several
// do). A link to no person is left out and told.
Parents ParentsOf(RecordNumber child, const ParentIndex& index, std::vector<std::string>& problems) {
    store::LoadPerson(child);
    RecordNumber fatherLink = Link(store::PersonBuffer.Father);
    RecordNumber couple = 0;
    if (auto it = index.find(child); it != index.end()) {
        couple = it->second.front();
        for (RecordNumber c : it->second) {
            store::LoadCouple(c);
            if (Link(store::CoupleBuffer.Husband) == fatherLink) couple = c;
        }
    }
    Parents parents;
    RecordNumber husband = 0, wife = 0;
    if (couple != 0) {
        store::LoadCouple(couple);
        husband = Link(store::CoupleBuffer.Husband);
        wife = Link(store::CoupleBuffer.Wife);
    }
    parents.father = fatherLink != 0 ? fatherLink : husband;
    parents.mother = wife;
    auto check = [&](RecordNumber& r, const char* what) {
        if (r != 0 && !IsPerson(r)) {
            problems.push_back("record " + Number(child) + ": the " + what + " link points at record " + Number(r) +
                               ", which holds no person; left out");
            r = 0;
        }
    };
    check(parents.father, "father");
    check(parents.mother, "mother");
    return parents;
}

void AddAncestors(Walk& walk, int node, int generations, const ParentIndex& index) {
    const Node& n = walk.family.nodes[static_cast<std::size_t>(node)];
    if (n.generation + 1 >= generations) return;
    Parents parents = ParentsOf(n.person.record, index, walk.family.problems);
    int side = 0;
    for (RecordNumber parent : {parents.father, parents.mother}) {
        int bit = side++;
        if (parent == 0) continue;
        auto [index2, follow] = walk.Add(parent, node, "ancestor");
        Node& added = walk.family.nodes[static_cast<std::size_t>(index2)];
        added.mother = bit == 1;
        walk.family.nodes[static_cast<std::size_t>(node)].children.push_back(index2);
        if (follow) AddAncestors(walk, index2, generations, index);
    }
}

// ---- Descendants ----

struct CoupleLinks {
    RecordNumber couple, partner;
    std::string date;
    std::vector<RecordNumber> children;
};

// The marriages of person r in marriage order, copied out of the buffers so
// that the walk can go on below them.
std::vector<CoupleLinks> MarriagesOf(RecordNumber r, std::vector<std::string>& problems) {
    store::LoadPerson(r);
    std::vector<RecordNumber> couples;
    for (const auto& link : store::PersonBuffer.Spouses) {
        if (link.empty()) break;
        couples.push_back(Link(link));
    }
    std::vector<CoupleLinks> marriages;
    for (RecordNumber c : couples) {
        if (!IsCouple(c)) {
            problems.push_back("record " + Number(r) + ": the marriage link points at record " + Number(c) +
                               ", which holds no marriage; left out");
            continue;
        }
        store::LoadCouple(c);
        RecordNumber husband = Link(store::CoupleBuffer.Husband);
        CoupleLinks m{c, husband == r ? Link(store::CoupleBuffer.Wife) : husband,
                      platform::Cp437ToUtf8(store::CoupleBuffer.Marriage), {}};
        for (const auto& link : store::CoupleBuffer.Children) {
            if (link.empty()) break;
            m.children.push_back(Link(link));
        }
        marriages.push_back(std::move(m));
    }
    return marriages;
}

void AddDescendants(Walk& walk, int node, int generations) {
    RecordNumber r = walk.family.nodes[static_cast<std::size_t>(node)].person.record;
    bool deeper = walk.family.nodes[static_cast<std::size_t>(node)].generation + 1 < generations;
    for (CoupleLinks& links : MarriagesOf(r, walk.family.problems)) {
        Marriage m;
        m.couple = links.couple;
        m.date = std::move(links.date);
        if (links.partner != 0 && !IsPerson(links.partner))
            walk.family.problems.push_back("record " + Number(links.couple) + ": the spouse link points at record " +
                                           Number(links.partner) + ", which holds no person; left out");
        m.spouse = ReadPerson(links.partner);
        for (RecordNumber child : deeper ? links.children : std::vector<RecordNumber>{}) {
            if (!IsPerson(child)) {
                walk.family.problems.push_back("record " + Number(links.couple) + ": the child link points at record " +
                                               Number(child) + ", which holds no person; left out");
                continue;
            }
            auto [index, follow] = walk.Add(child, node, "descendant");
            m.children.push_back(index);
            walk.family.nodes[static_cast<std::size_t>(node)].children.push_back(index);
            if (follow) AddDescendants(walk, index, generations);
        }
        walk.family.nodes[static_cast<std::size_t>(node)].marriages.push_back(std::move(m));
    }
}

int Depth(const Family& family) {
    int deepest = 0;
    for (const Node& n : family.nodes) deepest = std::max(deepest, n.generation + 1);
    return deepest;
}

}  // namespace

std::vector<std::string> BoxLines(const Person& person) {
    std::vector<std::string> lines{person.name.empty() ? "?" : person.name};
    if (!person.birth.empty()) lines.push_back("b. " + person.birth);
    if (!person.death.empty()) lines.push_back("d. " + person.death);
    return lines;
}

std::vector<std::string> NodeLines(const Node& node) {
    std::vector<std::string> lines = BoxLines(node.person);
    if (node.first >= 0)
        lines.push_back(std::string(node.loop ? "(loop: record " : "(again: record ") +
                        Number(node.person.record) + ")");
    return lines;
}

Person ReadPerson(RecordNumber r) {
    if (!IsPerson(r)) return {};
    store::LoadPerson(r);
    return {r, platform::Cp437ToUtf8(store::PersonName(r)), platform::Cp437ToUtf8(store::PersonBuffer.Birth),
            platform::Cp437ToUtf8(store::PersonBuffer.Death)};
}

Family ReadAncestors(RecordNumber root, int generations) {
    Walk walk;
    if (!IsPerson(root)) return std::move(walk.family);
    walk.Add(root, -1, "ancestor");
    AddAncestors(walk, 0, generations, ParentCouples());
    walk.family.generations = Depth(walk.family);
    return std::move(walk.family);
}

Family ReadDescendants(RecordNumber root, int generations) {
    Walk walk;
    if (!IsPerson(root)) return std::move(walk.family);
    walk.Add(root, -1, "descendant");
    AddDescendants(walk, 0, generations);
    walk.family.generations = Depth(walk.family);
    return std::move(walk.family);
}

}  // namespace chart

// Walking a tree's links for a chart. Each person is followed once: a person
// met again becomes a repeat node that points at its first drawing, which
// also ends any loop of links a damaged file may hold.
#include "chart/family.h"

#include "chart/dates.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace chart {

namespace {

// The record number as text for the problem messages.
std::string Number(RecordNumber r) { return std::to_string(r); }

// The bookkeeping shared by both walks: which person was drawn where, which
// people are on the path from the chart's person to the node at hand, and
// the broken links met (each told once).
class Walk {
public:
    // Held by reference, so the tree must outlive the walk.
    const published::Tree& tree;
    Family family;

    explicit Walk(const published::Tree& t) : tree(t) {}

    // A new node for person r reached from parent; returns its index, and
    // whether it is to be followed further. A hidden person is neither.
    std::pair<int, bool> Add(RecordNumber r, int parent, const char* relation) {
        // The node is built aside and appended last, so OnPath climbs from parent through nodes
        // already in place.
        Node node;
        node.person = ReadPerson(tree, r);
        node.parent = parent;
        // The chart's person has parent -1 and is generation 0; anyone else is one further than
        // the node they were reached from.
        node.generation = parent < 0 ? 0 : family.nodes[static_cast<std::size_t>(parent)].generation + 1;
        int index = static_cast<int>(family.nodes.size());
        // A hidden person is neither looked up nor entered in first_, so meeting one twice gives
        // two separate nodes and no repeat mark.
        bool follow = !node.person.hidden;
        if (auto seen = first_.find(r); follow && seen != first_.end()) {
            node.first = seen->second;
            // A repeat is a loop only if the person is also on the way back to the root. If 5 has
            // father 9 and 9 has father 5, the second 5 climbs from 9 to the first 5 and is a
            // loop. An ancestor shared by two branches is a plain repeat.
            node.loop = OnPath(r, parent);
            if (node.loop)
                family.problems.push_back("record " + Number(r) + " is its own " + relation +
                                          " (a loop of links); the chart stops there");
            follow = false;
        } else if (follow) {
            // Entered before the caller follows this person's links, so that a link leading back
            // here is recognised.
            first_[r] = index;
        }
        family.nodes.push_back(std::move(node));
        return {index, follow};
    }

    // An empty place for a parent the tree does not know.
    std::pair<int, bool> AddUnknown(int parent) {
        // No record is looked up and nothing goes into first_, so several unknown parents never
        // count as repeats of each other.
        Node node;
        node.parent = parent;
        node.generation = family.nodes[static_cast<std::size_t>(parent)].generation + 1;
        node.unknown = true;
        family.nodes.push_back(std::move(node));
        return {static_cast<int>(family.nodes.size()) - 1, false};
    }

    void Tell(const std::vector<std::string>& problems) {
        // The same couple can be reached more than once, for instance through two siblings, so a
        // message is passed on only at its first insertion.
        for (const std::string& problem : problems)
            if (told_.insert(problem).second) family.problems.push_back(problem);
    }

private:
    // The index of the node where each followed person was first drawn.
    std::unordered_map<RecordNumber, int> first_;
    std::unordered_set<std::string> told_;

    bool OnPath(RecordNumber r, int node) const {
        // This climb ends because a node is appended after its parent, so every step goes to a
        // lower index until the root's -1.
        for (; node >= 0; node = family.nodes[static_cast<std::size_t>(node)].parent)
            if (family.nodes[static_cast<std::size_t>(node)].person.record == r) return true;
        return false;
    }
};

// ---- Ancestors ----

void AddAncestors(Walk& walk, int node, int generations) {
    // This reference is used only before the loop: Add appends to nodes, which may move them, so
    // later steps index afresh.
    const Node& n = walk.family.nodes[static_cast<std::size_t>(node)];
    // With generations 3, nodes of generation 0 and 1 are followed and those of generation 2 are
    // not, which leaves three rows.
    if (n.generation + 1 >= generations) return;
    const published::Person* person = walk.tree.PersonAt(n.person.record);
    if (!person) return;
    walk.Tell(person->problems);
    // The parents' couple record is consulted for its problems alone; the links followed come from
    // the person.
    if (const published::Couple* parents = walk.tree.CoupleAt(person->parents)) walk.Tell(parents->problems);
    // A parent the tree does not know keeps an empty place beside the other.
    bool known = person->father != 0 || person->mother != 0;
    int side = 0;
    for (RecordNumber parent : {person->father, person->mother}) {
        // 0 for the father and 1 for the mother, matching the order of the list above. With
        // neither known, no empty places are added at all.
        int bit = side++;
        if (!known) continue;
        auto [added, follow] = parent == 0 ? walk.AddUnknown(node) : walk.Add(parent, node, "ancestor");
        walk.family.nodes[static_cast<std::size_t>(added)].mother = bit == 1;
        walk.family.nodes[static_cast<std::size_t>(node)].children.push_back(added);
        if (follow) AddAncestors(walk, added, generations);
    }
}

// ---- Descendants ----

void AddDescendants(Walk& walk, int node, int generations) {
    RecordNumber r = walk.family.nodes[static_cast<std::size_t>(node)].person.record;
    // Checked per child list rather than by returning early, so people in the last generation
    // still show their marriages and spouses, without children.
    bool deeper = walk.family.nodes[static_cast<std::size_t>(node)].generation + 1 < generations;
    const published::Person* person = walk.tree.PersonAt(r);
    if (!person) return;
    walk.Tell(person->problems);
    for (RecordNumber couple : person->marriages) {
        const published::Couple& c = *walk.tree.CoupleAt(couple);
        walk.Tell(c.problems);
        Marriage m;
        m.couple = couple;
        m.date = dates::Readable(c.marriage, dates::Months::Short);
        m.divorced = !c.divorce.empty();
        // The spouse is read straight into the marriage and gets no node, so a spouse is neither
        // followed nor entered as a first drawing.
        m.spouse = ReadPerson(walk.tree, published::PartnerOf(c, r));
        for (RecordNumber child : deeper ? c.children : std::vector<RecordNumber>{}) {
            auto [index, follow] = walk.Add(child, node, "descendant");
            // The same index goes into the marriage and into the node. With two children from one
            // marriage and one from the next, the node lists all three in order while each
            // marriage lists its own.
            m.children.push_back(index);
            walk.family.nodes[static_cast<std::size_t>(node)].children.push_back(index);
            if (follow) AddDescendants(walk, index, generations);
        }
        // The marriage is built in a local and stored once its children are done, because the
        // recursion appends nodes and a reference into them might not survive.
        walk.family.nodes[static_cast<std::size_t>(node)].marriages.push_back(std::move(m));
    }
}

// Counts the generations really reached, which may be fewer than were asked for; generation
// numbers start at 0, hence the 1 added. No nodes gives 0.
int Depth(const Family& family) {
    int deepest = 0;
    for (const Node& n : family.nodes) deepest = std::max(deepest, n.generation + 1);
    return deepest;
}

}  // namespace

std::vector<std::string> BoxLines(const Person& person) {
    // Record 0 alone means nobody, so the box has no lines. A hidden person also has record 0 but
    // still shows a name.
    if (person.record == 0 && !person.hidden) return {};
    std::vector<std::string> lines{person.name.empty() ? "?" : person.name};
    if (!person.birth.empty()) lines.push_back("b. " + person.birth);
    if (!person.death.empty()) lines.push_back("d. " + person.death);
    return lines;
}

// Gives "m. 1848, div.", "m. 1848" or "div.", and an empty text when there is neither a date nor a
// divorce.
std::string MarriageMark(const Marriage& marriage) {
    std::string mark = marriage.date.empty() ? "" : "m. " + marriage.date;
    if (marriage.divorced) mark += mark.empty() ? "div." : ", div.";
    return mark;
}

// A negative first marks a node that is no repeat and gives an empty text. Otherwise the name and
// birth year come from the first drawing, as in "see Mary Hill, 1848", with "loop: " in front when
// the person is on their own path.
std::string RepeatMark(const Family& family, const Node& node) {
    if (node.first < 0) return {};
    const Person& first = family.nodes[static_cast<std::size_t>(node.first)].person;
    std::string year = dates::Year(first.birth);
    std::string mark = "see " + (first.name.empty() ? std::string("?") : first.name) + (year.empty() ? "" : ", " + year);
    return node.loop ? "loop: " + mark : mark;
}

std::vector<std::string> NodeLines(const Family& family, const Node& node) {
    std::vector<std::string> lines = BoxLines(node.person);
    if (node.first >= 0) lines.push_back(RepeatMark(family, node));
    return lines;
}

// A missing person comes back as an empty one. A hidden person comes back with record 0 and no
// dates, just what Name gives, so callers hold no number to follow further.
Person ReadPerson(const published::Tree& tree, RecordNumber r) {
    const published::Person* p = tree.PersonAt(r);
    if (!p) return {};
    if (p->shown == published::Shown::Hidden) return {0, p->Name(), "", "", true};
    return {r, p->Name(), dates::Readable(p->birth, dates::Months::Short), dates::Readable(p->death, dates::Months::Short)};
}

Family ReadAncestors(const published::Tree& tree, RecordNumber root, int generations) {
    Walk walk(tree);
    // An unknown root gives a family without nodes. Otherwise the root is added first and so has
    // index 0, where the walk starts.
    if (!tree.PersonAt(root)) return std::move(walk.family);
    walk.Add(root, -1, "ancestor");
    AddAncestors(walk, 0, generations);
    walk.family.generations = Depth(walk.family);
    return std::move(walk.family);
}

Family ReadDescendants(const published::Tree& tree, RecordNumber root, int generations) {
    Walk walk(tree);
    if (!tree.PersonAt(root)) return std::move(walk.family);
    walk.Add(root, -1, "descendant");
    AddDescendants(walk, 0, generations);
    walk.family.generations = Depth(walk.family);
    // The family is a member of the local walk, so it would be copied here without the explicit
    // move.
    return std::move(walk.family);
}

}  // namespace chart

// The people of a chart, read from the published view of a tree: a person's
// ancestors or descendants as a tree of nodes, with the repeats, loops and
// broken links a real tree file can hold. A person the view hides is a
// "Living" box that is never followed further and never marked as a repeat.
#pragma once

#include <string>
#include <vector>

#include "chart/published.h"

namespace chart {

using store::RecordNumber;

// One person as a chart shows it; texts are UTF-8 (the tree's code page 437
// turned into Unicode), dates written for people ("c. 1851"). record 0 is an
// unknown partner or parent (an empty box), or a hidden person (hidden true,
// the name "Living"), whose record is not told.
struct Person {
    RecordNumber record = 0;
    std::string name, birth, death;
    bool hidden = false;
};

// A marriage of a node's person (descendants charts): the partner, the
// marriage date and place, whether it ended in a divorce, and the indexes of
// the children's nodes.
struct Marriage {
    RecordNumber couple = 0;
    Person spouse;
    std::string date;
    bool divorced = false;
    std::vector<int> children;
};

struct Node {
    Person person;
    int generation = 0;  // 0 is the chart's person
    int parent = -1;     // the node this one was reached from
    // Ancestors: the father's and the mother's node, those known, in that
    // order. Descendants: the children of every marriage in marriage order.
    std::vector<int> children;
    std::vector<Marriage> marriages;  // descendants charts only
    // Ancestors: true for a mother, false for a father (and the root).
    bool mother = false;
    // Ancestors: a parent the tree does not know, beside a known one: an
    // empty box that keeps its place.
    bool unknown = false;
    // The person was drawn before at node first; this node is a repeat and
    // is not followed further. loop: it is its own ancestor or descendant
    // (a damaged file), the walk stopped there.
    int first = -1;
    bool loop = false;
};

struct Family {
    std::vector<Node> nodes;  // node 0 is the chart's person
    int generations = 0;      // generations shown, the person's included
    // Broken links and loops met, as sentences for standard error.
    std::vector<std::string> problems;
};

// The box texts of a person: the name, then "b. " and "d. " lines for the
// birth and the death when they are known; none for an unknown person.
std::vector<std::string> BoxLines(const Person& person);

// The mark of a marriage: "m. 14 Mar 1848", "m. 1840, div.", "div." or "".
std::string MarriageMark(const Marriage& marriage);

// Person r of the view; record 0 when r holds no person.
Person ReadPerson(const published::Tree& tree, RecordNumber r);

// Person root and generations - 1 generations of ancestors (father, mother).
Family ReadAncestors(const published::Tree& tree, RecordNumber root, int generations);
// How a repeat is marked: by the first drawing's name and year, "see
// Victoria Hanover, 1819", or where a loop stopped "loop: see ..."; "" for a
// node that is not a repeat.
std::string RepeatMark(const Family& family, const Node& node);
// The box texts of a node: its person's, and for a repeat its mark last.
std::vector<std::string> NodeLines(const Family& family, const Node& node);

// Person root and generations - 1 generations of descendants with their
// marriages, spouses in marriage order and children in child order.
Family ReadDescendants(const published::Tree& tree, RecordNumber root, int generations);

}  // namespace chart

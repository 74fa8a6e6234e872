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
// turned into Unicode). record 0 is an unknown partner, or a hidden person
// (hidden true, the name "Living"), whose record is not told.
struct Person {
    RecordNumber record = 0;
    std::string name, birth, death;
    bool hidden = false;
};

// A marriage of a node's person (descendants charts): the partner, the
// marriage date and place, and the indexes of the children's nodes.
struct Marriage {
    RecordNumber couple = 0;
    Person spouse;
    std::string date;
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
// birth and the death when they are known.
std::vector<std::string> BoxLines(const Person& person);

// Person r of the view; record 0 when r holds no person.
Person ReadPerson(const published::Tree& tree, RecordNumber r);

// Person root and generations - 1 generations of ancestors (father, mother).
Family ReadAncestors(const published::Tree& tree, RecordNumber root, int generations);
// The box texts of a node: its person's, and for a repeat a last line that
// marks it: "(again: record N)" or, where a loop stopped, "(loop: record N)".
std::vector<std::string> NodeLines(const Node& node);

// Person root and generations - 1 generations of descendants with their
// marriages, spouses in marriage order and children in child order.
Family ReadDescendants(const published::Tree& tree, RecordNumber root, int generations);

}  // namespace chart

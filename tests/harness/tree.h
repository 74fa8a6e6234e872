// Builds tree files for tests: people and marriages with consistent links,
// written as record lines the way the program stores them.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace test {

class Scenario;

struct PersonFields {
    std::string last, first, middle, maiden;
    char sex = 'M';
    std::string birth, death;
    std::array<std::string, 3> comments;
};

class Tree {
public:
    // Adds a person; returns the slot number.
    int Person(const std::string& last, const std::string& first, char sex = 'M');
    int Person(const PersonFields& fields);
    // Adds a marriage of husband and wife (appended to both spouse lists).
    int Couple(int husband, int wife, const std::string& marriage = "");
    // Appends child to the couple's children and sets the child's father.
    void AddChild(int couple, int child);
    // Adds a person and makes it the couple's next child.
    int Child(int couple, const std::string& last, const std::string& first, char sex = 'M');
    // A slot holding a raw string (a free "0" slot, a damaged record...).
    int Raw(const std::string& text);
    // Sets a field of a record directly (field numbers from 1).
    void SetField(int slot, int field, const std::string& text);

    std::string Line(int slot) const;
    std::vector<std::string> Lines() const;  // records and the closing empty line
    int Size() const { return static_cast<int>(records_.size()); }

    // Writes family.vlm (tree number with description) and treeN.vlm.
    void WriteTo(const Scenario& s, int number = 1, const std::string& description = "Test family") const;

private:
    std::vector<std::vector<std::string>> records_;  // kind then fields
    std::vector<char> kinds_;
};

// A name centred in the 31 columns of a browser label.
std::string Label(const std::string& name);

// Writes the tree as tree 1 and queues the keys that retrieve it and open
// the browser on it.
Scenario& OpenInBrowser(Scenario& s, const Tree& tree);

// A record string from its kind and fields, each field ended by the separator.
std::string Record(char kind, const std::vector<std::string>& fields);

}  // namespace test

/*
 * Records are kept as rows of text fields in records_, with their kinds in the parallel vector
 * kinds_, and slot n sits at index n - 1 of both. Person, Couple and Raw append one entry to each
 * vector and return the new size as the slot. Couple and AddChild then link records by writing
 * slot numbers as decimal text into fields, so the people and the couple they name must already
 * have been added. WriteTo takes the finished text from Lines and puts it on disk through the
 * Scenario.
 */
#include "harness/tree.h"

#include "harness/scenario.h"

namespace test {

namespace {
// Field numbers count from 1, so each use subtracts 1 for the index. Spouse links run from 12 to
// 27 (16 of them), child links from 8 to 39 (32).
constexpr int FatherField = 11, FirstSpouseField = 12, HusbandField = 1, WifeField = 2, FirstChildField = 8;
}

std::string Record(char kind, const std::vector<std::string>& fields) {
    std::string text(1, kind);
    // Empty fields get their separator too, so a person always has 27 of them and later fields
    // keep their position.
    for (const auto& f : fields) text += f + '\xF6';
    return text;
}

int Tree::Person(const std::string& last, const std::string& first, char sex) {
    PersonFields f;
    f.last = last;
    f.first = first;
    f.sex = sex;
    return Person(f);
}

int Tree::Person(const PersonFields& f) {
    std::vector<std::string> fields(27);
    fields[0] = f.last;
    fields[1] = f.middle;
    fields[2] = f.first;
    fields[3] = f.maiden;
    fields[4] = std::string(1, f.sex);
    fields[5] = f.birth;
    fields[6] = f.death;
    for (int i = 0; i < 3; ++i) fields[7 + static_cast<std::size_t>(i)] = f.comments[static_cast<std::size_t>(i)];
    records_.push_back(fields);
    kinds_.push_back('1');
    return Size();
}

int Tree::Couple(int husband, int wife, const std::string& marriage) {
    std::vector<std::string> fields(39);
    fields[HusbandField - 1] = husband ? std::to_string(husband) : "";
    fields[WifeField - 1] = wife ? std::to_string(wife) : "";
    fields[2] = marriage;
    records_.push_back(fields);
    kinds_.push_back('2');
    int couple = Size();
    // Slot 0 stands for no partner and has no record to link.
    for (int person : {husband, wife}) {
        if (person == 0) continue;
        // The reference is taken after the push_back above, which may move the rows.
        auto& p = records_[static_cast<std::size_t>(person - 1)];
        for (int i = FirstSpouseField - 1; i < 27; ++i)
            if (p[static_cast<std::size_t>(i)].empty()) {
                p[static_cast<std::size_t>(i)] = std::to_string(couple);
                break;
            }
    }
    return couple;
}

void Tree::AddChild(int couple, int child) {
    auto& c = records_[static_cast<std::size_t>(couple - 1)];
    for (int i = FirstChildField - 1; i < 39; ++i)
        if (c[static_cast<std::size_t>(i)].empty()) {
            c[static_cast<std::size_t>(i)] = std::to_string(child);
            break;
        }
    // Copies the husband's slot as text, so the father stays empty for a couple without one.
    records_[static_cast<std::size_t>(child - 1)][FatherField - 1] = c[HusbandField - 1];
}

int Tree::Child(int couple, const std::string& last, const std::string& first, char sex) {
    int child = Person(last, first, sex);
    AddChild(couple, child);
    return child;
}

int Tree::Raw(const std::string& text) {
    records_.push_back({text});
    // Kind 0 makes Line return the text alone, with no kind letter or separator.
    kinds_.push_back('\0');
    return Size();
}

void Tree::SetField(int slot, int field, const std::string& text) {
    records_[static_cast<std::size_t>(slot - 1)][static_cast<std::size_t>(field - 1)] = text;
}

std::string Tree::Line(int slot) const {
    const auto& r = records_[static_cast<std::size_t>(slot - 1)];
    char kind = kinds_[static_cast<std::size_t>(slot - 1)];
    return kind ? Record(kind, r) : r[0];
}

std::vector<std::string> Tree::Lines() const {
    std::vector<std::string> lines;
    for (int slot = 1; slot <= Size(); ++slot) lines.push_back(Line(slot));
    lines.emplace_back();
    return lines;
}

std::string Label(const std::string& name) {
    // A name of 10 letters gets (31 - 10) / 2 = 10 spaces before it and 11 after. The size test
    // keeps the unsigned subtraction from wrapping; longer names are cut to 31.
    std::string label = std::string(name.size() < 31 ? (31 - name.size()) / 2 : 0, ' ') + name;
    label.resize(31, ' ');
    return label;
}

Scenario& OpenInBrowser(Scenario& s, const Tree& tree) {
    tree.WriteTo(s);
    s.Keys("R Enter W");
    return s;
}

void Tree::WriteTo(const Scenario& s, int number, const std::string& description) const {
    std::vector<std::string> index(90);
    index[static_cast<std::size_t>(number - 1)] = description;
    s.WriteFile("family.vlm", Scenario::CrLf(index));
    s.WriteFile("tree" + std::to_string(number) + ".vlm", Scenario::CrLf(Lines()));
}

}  // namespace test

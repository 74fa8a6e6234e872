// The published view of a tree: the people and marriages of the record table
// as the site and the charts may show them. Who may be living is decided
// here, once, and their details are taken out before any page, box, search
// entry or picture is made, so none of those can show what the view left
// out. Reading goes through LoadPerson and LoadCouple (the buffers are
// overwritten); the record table itself is not changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/records.h"

namespace published {

using store::RecordNumber;

// How much of a person who may be living is published: "Living" in place
// of the person, the names only, or everything.
enum class Living { Hide, Names, Full };

// "hide", "names" or "full" as the --living choice; none for anything else.
std::optional<Living> LivingNamed(const std::string& text);

// What the view holds of one person or marriage.
enum class Shown {
    Hidden,  // a person: "Living", no details, no page or link of their own, no
             // parents or marriages; a marriage: one partner is hidden
    Name,    // names and family links; no sex, dates or comments (a marriage:
             // no dates or notes)
    All,
};

// ---- The living rule ----
//
// A person is possibly living unless a death line is recorded (a death or a
// burial) or the latest year their birth could be in is more than
// LivingYears before this year. Without such a year of their own, each
// parent, child, spouse and sibling with a year bounds it by a margin, and
// the lowest bound decides. With no evidence at all, the person is
// possibly living.
constexpr int LivingYears = 100;
// "ABT", "ABOUT", "CAL", "EST", "CIRCA", "CA" or "C" before a year: born up
// to this many years after it.
constexpr int AboutYears = 10;
// A child is born no later than this many years after a parent.
constexpr int ParentYears = 60;
// A parent is born at least this many years before a child.
constexpr int ChildYears = 12;
// Spouses, and brothers and sisters, are born within this many years of
// each other.
constexpr int SpouseYears = 20;
constexpr int SiblingYears = 20;
// The rule above in the words of the tools' help texts.
constexpr const char* LivingRuleText =
    "A person may be living unless a death or burial is recorded, or the\n"
    "latest year their birth can be in is more than 100 years ago (the later\n"
    "year of a range, the year of BEF, 10 years after ABT, any year in a\n"
    "phrase; AFT gives no latest year). Without such a year the relatives\n"
    "decide: a parent's year + 60, a child's - 12, a spouse's or a brother's\n"
    "or sister's + 20 (the lowest counts; a relative with no birth year counts\n"
    "with their death year). With no evidence at all, they may be living.\n";

// The latest year a birth line allows: the largest year in it (a group of
// four digits; "1950s" allows 1959; "44 B.C." is -44), AboutYears more after
// an "about" word at its start. None when the line holds no year, or starts
// with "AFT" or "AFTER" (no latest year).
std::optional<int> LatestBirthYear(const std::string& line);

// The first year of a date line (its first group of exactly four digits);
// 0 when there is none. For lifespans and ordering, never for the rule.
int YearOf(const std::string& date);

// ---- The view ----

// One event of a person or a marriage, with what is known of it. The tree's
// own lines give the birth, death, marriage and divorce (or the christening,
// burial ... that stands in for them); more events and sources are added to
// these lists where the tree has more.
struct Event {
    std::string kind;                  // "Birth", "Burial", "Marriage", ...
    std::string date;                  // as the tree writes it: GEDCOM words or a phrase
    std::string place;                 // "" when none is known
    std::string details;               // what else is said of it
    std::vector<std::size_t> sources;  // the sources cited for it: indexes into Tree::sources
};

// A source the events cite: its title and what it says of itself.
struct Source {
    std::string title, text;
};

struct Person {
    RecordNumber record = 0;
    std::string first, middle, last, maiden;  // UTF-8; "Living" as first when hidden
    char sex = '?';                           // 'M', 'F' or '?'
    std::string birth, death;                 // the lines as written
    std::vector<std::string> comments;        // the lines that are not blank
    RecordNumber father = 0, mother = 0;
    RecordNumber parents = 0;                 // the couple that lists the person as a child
    std::vector<RecordNumber> marriages;      // couples, in the spouse chain's order
    std::vector<Event> events;                // birth and death first, as the lines hold them
    int birthYear = 0;                        // YearOf(birth)
    bool possiblyLiving = false;              // the living rule's answer
    Shown shown = Shown::All;
    // Links of this record that point at no record of the right kind, left
    // out, as sentences ("record 4: the father link points at ...").
    std::vector<std::string> problems;

    // "First Middle Last" of the parts there are; "" when all are blank.
    std::string Name() const;
};

struct Couple {
    RecordNumber record = 0;
    RecordNumber husband = 0, wife = 0;
    std::string marriage, divorce;
    std::vector<std::string> notes;
    std::vector<RecordNumber> children;
    std::vector<Event> events;  // marriage and divorce first, as the lines hold them
    Shown shown = Shown::All;   // the least the partners are shown
    std::vector<std::string> problems;
};

struct Tree {
    std::string description;  // UTF-8
    Living living = Living::Full;
    std::vector<Person> people;   // by record number; record 0 where no person is
    std::vector<Couple> couples;  // by record number; record 0 where no couple is
    std::vector<Source> sources;  // every source an event of the view cites

    const Person* PersonAt(RecordNumber r) const;
    const Couple* CoupleAt(RecordNumber r) const;
};

// The tree in the record table as published under living in year (this
// year): links to records of the wrong kind dropped, both parents found,
// the living rule applied and the details it forbids taken out.
// description is the tree's description in code page 437.
Tree Publish(const std::string& description, Living living, int year);

// The other partner of a couple; 0 when unknown.
RecordNumber PartnerOf(const Couple& couple, RecordNumber person);

}  // namespace published

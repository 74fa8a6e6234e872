// The people and marriages of the tree in the record table, as the site's
// pages need them: UTF-8 texts, both parents, marriages in order, and who
// is counted as living.
#pragma once

#include <string>
#include <vector>

#include "site.h"
#include "store/records.h"

namespace site {

using store::RecordNumber;

struct Person {
    RecordNumber record = 0;
    std::string first, middle, last, maiden;  // UTF-8
    char sex = '?';                           // 'M', 'F' or '?'
    std::string birth, death;                 // the lines as written
    std::vector<std::string> comments;        // the lines that are not blank
    RecordNumber father = 0, mother = 0;
    RecordNumber parents = 0;                 // the couple that lists the person as a child
    std::vector<RecordNumber> marriages;      // couples, in the spouse chain's order
    int birthYear = 0;                        // 0: no year in the birth line
    bool living = false;
};

struct Couple {
    RecordNumber record = 0;
    RecordNumber husband = 0, wife = 0;
    std::string marriage, divorce;
    std::vector<std::string> notes;
    std::vector<RecordNumber> children;
};

struct Tree {
    std::string description;     // UTF-8
    std::vector<Person> people;  // by record number; record 0 where no person is
    std::vector<Couple> couples; // by record number; record 0 where no couple is

    const Person* PersonAt(RecordNumber r) const;
    const Couple* CoupleAt(RecordNumber r) const;
};

// The tree in the record table, read through LoadPerson and LoadCouple (the
// buffers are overwritten). Links to records that hold no person or couple
// are dropped. The living rule is applied for year.
Tree ReadTree(const std::string& description, int year);

// The year of a date line: its first group of exactly four digits; 0 when
// there is none.
int YearOf(const std::string& date);

// The living rule: no death line, and born within the last 100 years, or
// with no birth year and a child or spouse born within that time.
bool IsLiving(const Tree& tree, const Person& person, int year);

// The other partner of a couple; 0 when unknown.
RecordNumber PartnerOf(const Couple& couple, RecordNumber person);

}  // namespace site

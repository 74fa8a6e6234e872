/*
 * Applies a --living choice to one person or couple at a time. The name, the couple test and the
 * lifespan all go through ShownOf, so a change to the rule there reaches all three.
 */
#include "privacy.h"

#include "people.h"

namespace site {

Shown ShownOf(const Person& person, Living living) {
    if (!person.living || living == Living::Full) return Shown::All;
    return living == Living::Names ? Shown::Name : Shown::Hidden;
}

std::string ShownName(const Person& person, Living living) {
    if (ShownOf(person, living) == Shown::Hidden) return "Living";
    std::string name;
    for (const std::string* part : {&person.first, &person.middle, &person.last}) {
        if (part->empty()) continue;
        if (!name.empty()) name += ' ';
        name += *part;
    }
    return name.empty() ? "Unknown" : name;
}

bool ShowsCoupleDetails(const Tree& tree, const Couple& couple, Living living) {
    // A partner who is not in the tree does not hold details back: with an unknown wife the
    // husband alone decides, and with neither known the answer is true.
    for (RecordNumber r : {couple.husband, couple.wife}) {
        const Person* p = tree.PersonAt(r);
        if (p && ShownOf(*p, living) != Shown::All) return false;
    }
    return true;
}

std::string Lifespan(const Person& person, Living living) {
    if (ShownOf(person, living) != Shown::All) return {};
    int death = YearOf(person.death);
    if (!person.birthYear && !death) return {};
    std::string text = person.birthYear ? std::to_string(person.birthYear) : "";
    text += "\u2013";
    if (death) text += std::to_string(death);
    return text;
}

}  // namespace site

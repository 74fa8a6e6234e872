#include "people.h"

#include "chart/dates.h"

namespace site {

std::string ShownName(const Person& person) {
    std::string name = person.Name();
    return name.empty() ? "Unknown" : name;
}

namespace {

// A year with words about it ("c. 1851", "1850–1860"): the dash between two
// of them stands apart, so that it is not read as part of either.
bool HasWords(const std::string& year) { return year.find_first_of(" \xE2") != std::string::npos; }

}  // namespace

std::string Lifespan(const Person& person) {
    std::string born = dates::Year(person.birth), died = dates::Year(person.death);
    if (!born.empty() && !died.empty()) {
        return born + (HasWords(born) || HasWords(died) ? " \u2013 " : "\u2013") + died;
    }
    if (!died.empty()) return "d. " + died;
    if (born.empty()) return {};
    return "b. " + born + (person.death.empty() ? "" : ", died");
}

std::string EventDate(const Event& event) { return dates::Readable(event.date, dates::Months::Full); }

}  // namespace site

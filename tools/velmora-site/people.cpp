#include "people.h"

namespace site {

std::string ShownName(const Person& person) {
    std::string name = person.Name();
    return name.empty() ? "Unknown" : name;
}

std::string Lifespan(const Person& person) {
    int death = published::YearOf(person.death);
    if (!person.birthYear && !death) return {};
    std::string text = person.birthYear ? std::to_string(person.birthYear) : "";
    text += "\u2013";
    if (death) text += std::to_string(death);
    return text;
}

}  // namespace site

// The pages of a site: the first page, one per person, per marriage and
// per surname, and the indexes.
#pragma once

#include <string>

#include "people.h"
#include "site.h"

namespace site {

// Surnames compare without regard to ASCII case; the file name keeps
// letters and digits and writes every other byte as _ and two hex digits.
std::string SurnameFile(const std::string& surname);

// Adds index.html, the person, family and surname pages and the indexes
// (indexes.h) to files.
void AddPages(const Tree& tree, Files& files);

}  // namespace site

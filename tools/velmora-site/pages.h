// The pages of a site: the first page, one per person, one per surname, and
// the names of their files.
#pragma once

#include <string>

#include "people.h"
#include "site.h"

namespace site {

std::string PersonFile(RecordNumber record);
// Surnames compare without regard to ASCII case; the file name keeps
// letters and digits and writes every other byte as _ and two hex digits.
std::string SurnameFile(const std::string& surname);

// Adds index.html, the person pages and the surname pages to files.
void AddPages(const Tree& tree, Files& files);

}  // namespace site

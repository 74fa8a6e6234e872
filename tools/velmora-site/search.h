// The search box: a script and the index it searches. Browsers refuse to
// fetch a file beside a page opened from disk, so the index is JSON inside
// a script that hands it to the search (search-index.js).
#pragma once

#include <string>
#include <string_view>

#include "people.h"
#include "site.h"

namespace site {

// text as a JSON string, quotes included; < is written as \u003c so that
// the text can never close a script element.
std::string JsonString(std::string_view text);

// Adds search-index.js (every person with a page: name, file, lifespan and
// maiden name) and the assets: search.js and style.css.
void AddSearch(const Tree& tree, Files& files);

}  // namespace site

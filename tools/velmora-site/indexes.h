// The indexes of a site: every place with what happened there, everyone
// (by name and by year of birth, two pages that work without script), and
// the sources the events cite.
#pragma once

#include "links.h"
#include "site.h"

namespace site {

// Adds places.html, people.html, people-by-birth.html and, when the view
// holds sources, sources.html to files.
void AddIndexes(const Tree& tree, const Places& places, Files& files);

}  // namespace site

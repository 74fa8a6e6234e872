// HTML text: escaping and the frame every page shares.
#pragma once

#include <string>
#include <string_view>

#include "people.h"

namespace site {

// Text for an element or an attribute value: & < > " ' escaped.
std::string Escape(std::string_view text);

// A link to href with text (both escaped).
std::string Link(const std::string& href, const std::string& text);

// A whole page: head (title, stylesheet, the search scripts), the header
// with the tree's name, the links to the indexes and the search box, body
// inside main, the footer.
std::string Page(const std::string& title, const Tree& tree, const std::string& body);

}  // namespace site

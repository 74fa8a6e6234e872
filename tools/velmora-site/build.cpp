// The whole site in memory.
#include "pages.h"
#include "people.h"
#include "search.h"
#include "site.h"

namespace site {

Files BuildSite(const std::string& description, const Options& options) {
    Tree tree = ReadTree(description, options.year);
    Files files;
    AddPages(tree, options.living, files);
    AddSearch(tree, options.living, files);
    return files;
}

}  // namespace site

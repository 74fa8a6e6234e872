// The whole site in memory.
#include "pages.h"
#include "people.h"
#include "search.h"
#include "site.h"

namespace site {

Files BuildSite(const std::string& description, const Options& options,
                const std::function<void(published::Tree&)>& amend) {
    // Every page is made from the published view alone.
    Tree tree = published::Publish(description, options.living, options.year);
    if (amend) amend(tree);
    Files files;
    AddPages(tree, files);
    AddSearch(tree, files);
    return files;
}

}  // namespace site

// velmora-site: a tree as a folder of static web pages. The pages are made
// in memory from the record table (BuildSite), then written into a folder
// that may hold an earlier site (Publish). Nothing here writes a tree file.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "arguments.h"
#include "cli/options.h"
#include "chart/published.h"

namespace site {

using tool::ExitBadInput;
using tool::ExitBadUsage;
using tool::ExitDone;

// How much of a person who may be living the site shows: "Living" in
// place of the person, the name only, or everything.
using published::Living;

struct Options {
    Living living = Living::Hide;
    int year = 2000;  // this year: who may be living is counted from it
};

// The files of a site by name (no folders), with their contents.
using Files = std::map<std::string, std::string>;

// The site of the tree in the record table; description is the tree's
// description in code page 437.
// amend, when given, adds to the published view (what the tree's companion
// file knows) before any page is made.
Files BuildSite(const std::string& description, const Options& options,
                const std::function<void(published::Tree&)>& amend = {});

// Writes files into folder (created when missing). Files an earlier run
// wrote there (its manifest says which) are replaced or, when this site no
// longer has them, removed; any other file is left alone, and a file of the
// same name as one of the site's that the tool did not write stops the run
// before anything is written. False after a message to err.
bool Publish(const std::string& folder, const Files& files, std::ostream& err);

// The whole program: arguments without the program name. Returns the exit code.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The options, usage and completion of the command line.
const cli::Program& CommandLine();

}  // namespace site

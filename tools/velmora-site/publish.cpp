// Writing a site into its folder. The folder may hold an earlier site and
// files of the user's: the manifest (.velmora-site) lists the files the
// tool wrote, and only those are ever replaced or removed.
#include <filesystem>
#include <iostream>
#include <regex>
#include <set>

#include "platform/system.h"
#include "site.h"

namespace site {

namespace {

namespace fs = std::filesystem;

constexpr const char* ManifestName = ".velmora-site";

// Only names the tool itself makes count in a manifest, so an edited
// manifest cannot make the tool remove or replace anything else.
bool IsSiteFileName(const std::string& name) {
    static const std::regex Pattern(
        R"((index\.html|style\.css|search\.js|search-index\.js|places\.html|people\.html|people-by-birth\.html|sources\.html|)"
        R"(person-[0-9]+\.html|family-[0-9]+\.html|surname-[a-z0-9_]+\.html))");
    return std::regex_match(name, Pattern);
}

std::set<std::string> ReadManifest(const fs::path& folder) {
    std::set<std::string> names;
    auto bytes = platform::Host->ReadFile((folder / ManifestName).string());
    for (const std::string& line : platform::SplitLines(bytes.value_or("")))
        if (IsSiteFileName(line)) names.insert(line);
    return names;
}

// Each file is written safely: a full disk or a kill keeps the page of the
// earlier site whole. A page that has not changed is left as it is, with
// its time, so that copying the site to a web server sends only what
// changed.
bool WriteFile(const fs::path& path, const std::string& bytes, std::ostream& err) {
    if (platform::Host->ReadFile(path.string()) == bytes) return true;
    return tool::WriteOutput(path.string(), [&bytes](const platform::Writer& write) { return write(bytes); },
                             "velmora-site", err);
}

bool WriteManifest(const fs::path& folder, const std::set<std::string>& names, std::ostream& err) {
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    return WriteFile(folder / ManifestName, text, err);
}

}  // namespace

bool Publish(const std::string& folderName, const Files& files, std::ostream& err) {
    fs::path folder(folderName);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        err << "velmora-site: cannot make the folder " << folderName << "\n";
        return false;
    }
    std::set<std::string> earlier = ReadManifest(folder);
    // A name the earlier run wrote that is no regular file now (a link put
    // in place of a page) is not the tool's either: nothing is written
    // through it.
    for (const auto& [name, bytes] : files) {
        fs::file_status status = fs::symlink_status(folder / name, ec);
        if (fs::exists(status) && (!earlier.contains(name) || !fs::is_regular_file(status))) {
            err << "velmora-site: " << (folder / name).string()
                << " was not written by velmora-site; nothing was written (move it away or choose another folder)\n";
            return false;
        }
    }
    // The manifest names the new files before they are written, so a run
    // that stops half way leaves none of them unaccounted for.
    std::set<std::string> both = earlier;
    for (const auto& entry : files) both.insert(entry.first);
    if (!WriteManifest(folder, both, err)) return false;
    for (const auto& [name, bytes] : files)
        if (!WriteFile(folder / name, bytes, err)) return false;
    for (const std::string& name : earlier) {
        if (files.contains(name)) continue;
        fs::remove(folder / name, ec);
        if (ec) {
            err << "velmora-site: cannot remove the old page " << (folder / name).string() << "\n";
            return false;
        }
    }
    std::set<std::string> now;
    for (const auto& entry : files) now.insert(entry.first);
    return WriteManifest(folder, now, err);
}

}  // namespace site

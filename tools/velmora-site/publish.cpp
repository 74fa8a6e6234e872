// Writing a site into its folder. The folder may hold an earlier site and
// files of the user's: the manifest (.velmora-site) lists the files the
// tool wrote, and only those are ever replaced or removed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <vector>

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

// The manifest is written as the program writes every file, whole or not
// at all; unchanged, it is left as it is.
bool WriteFile(const fs::path& path, const std::string& bytes, std::ostream& err) {
    if (platform::Host->ReadFile(path.string()) == bytes) return true;
    return tool::WriteOutput(path.string(), [&bytes](const platform::Writer& write) { return write(bytes); },
                             "velmora-site", err);
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The pages whose bytes changed are written as temporary files beside them
// (named as every safe write of the program names them, so that a run that
// is killed leaves nothing the next one does not clear away), made durable
// all at once with one sync of the file system, and only then each renamed
// over its page: whatever stops the run, every page is whole, the earlier
// one or the new one, and a site of thousands of pages costs one sync, not
// one per page. A replaced page keeps its mode.
class PageWriter {
public:
    PageWriter(const fs::path& folder, std::ostream& err) : folder_(folder), err_(err) {}
    ~PageWriter() {
        for (const Temp& t : temps_) ::unlink(t.temp.c_str());
    }

    bool Add(const std::string& name, const std::string& bytes) {
        fs::path target = folder_ / name;
        struct stat old {};
        bool replacing = ::lstat(target.c_str(), &old) == 0;
        if (replacing && (old.st_mode & 0222) == 0) {
            err_ << "velmora-site: " << target.string() << " is read-only; it was left as it is\n";
            return false;
        }
        std::string temp = (folder_ / platform::TemporaryName(name, ::getpid())).string();
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return Failed(target);
        temps_.push_back({target, temp});
        if (replacing) ::fchmod(fd, old.st_mode & 07777);
        bool written = WriteAll(fd, bytes);
        if (::close(fd) != 0 || !written) return Failed(target);
        return true;
    }

    bool Finish() {
        if (temps_.empty()) return true;
        int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 || ::syncfs(folder) != 0) {
            if (folder >= 0) ::close(folder);
            return Failed(folder_);
        }
        for (; !temps_.empty(); temps_.erase(temps_.begin())) {
            if (::rename(temps_.front().temp.c_str(), temps_.front().target.c_str()) != 0) {
                ::close(folder);
                return Failed(temps_.front().target);
            }
        }
        ::fsync(folder);
        ::close(folder);
        return true;
    }

private:
    struct Temp {
        fs::path target;
        std::string temp;
    };

    bool Failed(const fs::path& target) {
        err_ << "velmora-site: cannot write " << target.string() << "\n";
        return false;
    }

    fs::path folder_;
    std::ostream& err_;
    std::vector<Temp> temps_;
};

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
    // A page that has not changed is left as it is, with its time, so that
    // copying the site to a web server sends only what changed.
    PageWriter pages(folder, err);
    for (const auto& [name, bytes] : files)
        if (platform::Host->ReadFile((folder / name).string()) != bytes && !pages.Add(name, bytes)) return false;
    if (!pages.Finish()) return false;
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

#include "arguments.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <vector>

#include "platform/system.h"
#include "store/config.h"
#include "store/family.h"

namespace tool {

namespace {

bool IsNumber(const std::string& s, std::size_t digits) {
    return !s.empty() && s.size() <= digits &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Upper case, blanks collapsed and trimmed: the form names are compared in.
std::string NameKey(const std::string& text) {
    std::string key;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!key.empty() && key.back() != ' ') key += ' ';
        } else {
            key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    if (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
}

bool NameFits(store::RecordNumber r, const std::string& wanted) {
    store::LoadPerson(r);
    const store::Person& p = store::PersonBuffer;
    auto key = [](const std::string& text) { return NameKey(platform::Cp437ToUtf8(text)); };
    return key(p.FirstName + " " + p.MiddleName + " " + p.LastName) == wanted ||
           key(p.FirstName + " " + p.LastName) == wanted;
}

// True when the record table holds lines of another kind and not one record
// of a tree (a person or a marriage with its fields): a file that is no tree
// (a program's settings, a text) is refused rather than read as an empty
// tree. A tree of free slots alone is a tree whose people were all deleted;
// a tree with some damaged lines among its records is still read, so that it
// can be exported and its people kept.
bool NoTree() {
    bool foreign = false;
    for (store::RecordNumber r = 1; r <= store::RecordCapacity; ++r) {
        char kind = store::SlotKind(r);
        if ((kind == store::PersonRecord || kind == store::CoupleRecord) &&
            store::Slot(r).find(store::FieldSeparator) != std::string::npos)
            return false;
        foreign = foreign || (kind != '\0' && kind != store::FreeRecord);
    }
    return foreign;
}

// Reads the tree file at path, shown as shown; false after a message when it
// cannot be read (said as "cannot read " and unreadable) or is no tree.
bool ReadTreeFileOf(const std::string& path, const std::string& shown, const std::string& unreadable,
                    std::string_view program, std::ostream& err) {
    if (!store::ReadTreeFile(path)) {
        err << program << ": cannot read " << unreadable << "\n";
        return false;
    }
    if (NoTree()) {
        err << program << ": " << shown << " is not a tree file: no line of it is a record\n";
        return false;
    }
    return true;
}

}  // namespace

bool UseDataDirectory(const std::optional<std::string>& data, std::string_view program, std::ostream& err) {
    std::optional<store::ConfigFile> config = store::ReadConfigFile(store::ConfigPath());
    store::DataDirectory = config ? config->DataDirectory : std::string();
    if (data) {
        std::error_code ec;
        std::string folder = std::filesystem::absolute(*data, ec).string();
        if (folder.empty() || folder.back() != '/') folder += '/';
        store::DataDirectory = store::DosDirectory(folder);
    }
    std::string folder = store::LinuxFolder(store::DataDirectory);
    if (folder.empty() || !platform::Host->DirectoryExists(folder)) {
        err << program << ": the data directory " << (folder.empty() ? store::DataDirectory : folder)
            << " is no folder\n";
        return false;
    }
    store::ReadFamilyIndex();
    return true;
}

int ReadTree(const std::string& tree, const std::optional<std::string>& data, std::string_view program,
             std::string& description, std::ostream& err) {
    if (!IsNumber(tree, 2)) {
        if (!ReadTreeFileOf(platform::ResolvePath(tree), tree, "the tree file " + tree, program, err))
            return ExitBadInput;
        description = std::filesystem::path(tree).stem().string();
        return ExitDone;
    }
    int n = std::stoi(tree);
    if (n < 1 || n > store::MaxTrees) {
        err << program << ": tree numbers are 1 to 90\n";
        return ExitBadUsage;
    }
    if (!UseDataDirectory(data, program, err)) return ExitBadInput;
    description = store::FamilyIndex[static_cast<std::size_t>(n)];
    if (description.empty()) {
        err << program << ": tree " << n << " is not in " << store::FamilyFileName << "\n";
        return ExitBadInput;
    }
    std::string file = store::TreeFileOf(n);
    if (!ReadTreeFileOf(file, file, file, program, err)) return ExitBadInput;
    return ExitDone;
}

int FindPerson(const std::string& person, std::string_view program, store::RecordNumber& found, std::ostream& err) {
    if (IsNumber(person, 4)) {
        found = std::stoi(person);
        if (store::SlotKind(found) == store::PersonRecord) return ExitDone;
        err << program << ": record " << person << " holds no person\n";
        return ExitBadInput;
    }
    std::string wanted = NameKey(person);
    std::vector<store::RecordNumber> fits;
    for (store::RecordNumber r = 1; r <= store::RecordCapacity && store::SlotKind(r) != '\0'; ++r)
        if (store::SlotKind(r) == store::PersonRecord && NameFits(r, wanted)) fits.push_back(r);
    if (fits.size() == 1) {
        found = fits.front();
        return ExitDone;
    }
    if (fits.empty()) {
        err << program << ": no person of the tree is named " << person << "\n";
        return ExitBadInput;
    }
    err << program << ": " << fits.size() << " people are named " << person << "; give one by record number:";
    for (store::RecordNumber r : fits) err << ' ' << r;
    err << "\n";
    return ExitBadUsage;
}

bool WriteOutput(const std::string& name, const std::function<bool(const platform::Writer&)>& produce,
                 std::string_view program, std::ostream& err) {
    switch (platform::Host->StreamFileSafely(name, produce)) {
        case platform::WriteResult::Written: return true;
        case platform::WriteResult::ReadOnly:
            err << program << ": " << name << " is read-only; it was left as it is\n";
            return false;
        default: err << program << ": cannot write " << name << "\n"; return false;
    }
}

}  // namespace tool

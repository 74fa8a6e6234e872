/*
 * Runs the whole program in a temporary folder of its own and judges the files it leaves there. A
 * Run makes the folder and its Sandbox, takes input files through WriteFile and keys through Push
 * or Feed, and Program then resets the program's global state, installs the platform and starts
 * the shell. While the shell waits, the onStarved callback hands over fed keys one by one, then
 * the keys that lead it out. CheckFiles comes last and compares the folder with the list of files
 * put in. A broken rule ends the process through Fail.
 */
#include "common.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "browser/browser.h"
#include "browser/forms.h"
#include "reports/listmenu.h"
#include "reports/output.h"
#include "reports/reports.h"
#include "shell/config.h"
#include "shell/shell.h"
#include "store/family.h"
#include "ui/editor.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace fuzz {

namespace {

constexpr std::size_t PrintLimit = 256u << 10;
// Thirty rounds of Esc, Esc, A; past that the callback reports that no more keys will come.
constexpr int LeadOutKeys = 90;

// Folders of the runs: memory-backed where the machine has it, so that the
// program's fsync calls cost nothing.
std::string BaseFolder() {
    if (const char* base = std::getenv("VELMORA_FUZZ_TMP")) return base;
    if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return std::filesystem::temp_directory_path().string();
}

// The state a fresh process starts with. One process runs many inputs, and
// an input that ends inside a form or a report leaves state behind that the
// program's own start-up has no reason to touch.
void ResetState() {
    // These globals belong to several modules and outlive a Run. One that an input can change and
    // that is not reset here would make a result depend on the inputs before it, so a finding
    // could not be repeated from its input alone.
    ui::LastKey = 0;
    ui::IsExtendedKey = false;
    ui::Cancelled = false;
    ui::HotKey = 0;
    ui::HotKeyHandler = nullptr;
    ui::ScreenSaveMinutes = 0;
    ui::MinuteOfDay = 0;
    ui::EditResult.clear();
    ui::EditExitCode = ui::EditExit::Editing;
    ui::InsertMode = true;
    ui::PadChar = '_';
    ui::FormEditing = false;
    ui::DigitsOnly = false;
    ui::ScreenSaveStack.clear();
    ui::ErrorShowing = false;
    store::ReleaseRecordTable();
    store::PersonBuffer = {};
    store::CoupleBuffer = {};
    store::FamilyIndex = {};
    store::CurrentTree = 0;
    // The keys target reads this flag after Program returns; it tells about that run until the
    // next Begin.
    store::ModifiedFlag = false;
    store::DataDirectory.clear();
    store::FamilyFileName.clear();
    store::TreeFileName.clear();
    store::ExtraTreeLines.clear();
    shell::ScreenMode = shell::Mode::MainMenu;
    shell::MainMenuChoice = 1;
    shell::QuitRequested = false;
    browser::TopPerson = 0;
    browser::CurrentCouple = 0;
    browser::CursorPointer = 0;
    browser::FormMode = browser::Form::Edit;
    browser::RecordSize = 0;
    reports::ReportKind = reports::ReportChoice::Choosing;
    reports::ListChoice = 1;
    reports::ReportToPrinter = false;
    reports::ReportCancelled = false;
    reports::PrinterAborted = false;
    reports::ReportLineNo = reports::NothingOutput;
    reports::ReportPageNo = 0;
    reports::Generation = 1;
}

void PushKey(platform::Headless& p, const Key& key) {
    switch (key.kind) {
        case Key::Plain: p.PushKey(static_cast<std::uint8_t>(key.value)); break;
        case Key::Extended: p.PushExtended(static_cast<std::uint8_t>(key.value)); break;
        // The clock step stays an int because steps such as 7200 seconds do not fit the byte the
        // other two kinds are cut to.
        case Key::Clock: p.PushClock(key.value); break;
    }
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A temporary file of a safe write (platform::TemporaryName).
bool IsTemporaryName(const std::string& name) { return platform::TemporaryPid(name) != 0; }

bool IsTreeName(const std::string& lower) {
    // Nine is "tree", one digit and ".vlm". For "tree20.vlm" (10 characters) the digits are the 10
    // - 8 = 2 characters from position 4. The name must be in lower case already, and the number
    // itself is not held to a range.
    if (lower.size() < 9 || lower.rfind("tree", 0) != 0 || lower.substr(lower.size() - 4) != ".vlm") return false;
    std::string digits = lower.substr(4, lower.size() - 8);
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
}

// "treeN.vlm.unlisted", then ".unlisted2" and on: an unlisted tree file set
// aside when its number was taken.
bool IsUnlistedName(const std::string& lower) {
    const std::string mark = ".unlisted";
    std::size_t at = lower.find(mark);
    if (at == std::string::npos || !IsTreeName(lower.substr(0, at))) return false;
    std::string digits = lower.substr(at + mark.size());
    // No digits at all is accepted too, since searching an empty string finds nothing:
    // "tree7.vlm.unlisted" and "tree7.vlm.unlisted2" both pass.
    return digits.find_first_not_of("0123456789") == std::string::npos;
}

// "treeN.ged": the GEDCOM companion of a tree that velmora-gedcom imported,
// and "treeN.ged.unlisted[N]", one set aside with its unlisted tree.
bool IsCompanionName(const std::string& lower) {
    // Without the mark, find gives npos and substr keeps the whole name. "tree7.ged.unlisted2" is
    // cut to "tree7.ged" and tested as "tree7.vlm", so the rule for the number stays in
    // IsTreeName.
    std::string name = lower.substr(0, lower.find(".unlisted"));
    return name.ends_with(".ged") && IsTreeName(name.substr(0, name.size() - 4) + ".vlm");
}

// A companion holds GEDCOM lines only: each begins with its level.
void CheckCompanion(const std::string& name, const std::string& bytes) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // The last line may lack its line end here, unlike in WrittenLines. An empty file passes;
        // an empty line does not.
        if (end == std::string::npos) end = bytes.size();
        if (end == start || bytes[start] < '0' || bytes[start] > '9') Fail(name + ": a line that is no GEDCOM line");
        start = end + 1;
    }
}

// The lines of a file the program wrote: every line ended by CR LF.
std::vector<std::string> WrittenLines(const std::string& name, const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // The test for end == start must come before bytes[end - 1], which would otherwise look at
        // the byte before the line, or before the string when start is 0.
        if (end == std::string::npos || end == start || bytes[end - 1] != '\r')
            Fail(name + ": a line not ended by CR LF");
        // Drops the CR as well: for "ab\r\n" end is 3 and the length 3 - 1 - 0 = 2. A bare CR LF
        // gives an empty line, and an empty file gives no lines, so callers test the count
        // themselves.
        lines.push_back(bytes.substr(start, end - 1 - start));
        start = end + 1;
    }
    return lines;
}

void CheckLineLengths(const std::string& name, const std::vector<std::string>& lines,
                      std::initializer_list<std::size_t> limits) {
    // Limits go with lines by position, and there must be at least as many lines as limits; the
    // caller makes sure of the count first.
    std::size_t i = 0;
    for (std::size_t limit : limits) {
        if (lines[i].size() > limit) Fail(name + ": line " + std::to_string(i + 1) + " too long");
        ++i;
    }
}

// The lock files of the index and of each tree (".tree7.vlm.lock"): empty.
bool IsLockName(const std::string& lower) {
    const std::string mark = ".lock";
    // The length test keeps the subtraction below from wrapping around: ".lock" alone both begins
    // with a dot and ends with the mark. For ".tree7.vlm.lock" 15 - 1 - 5 = 9 characters remain,
    // "tree7.vlm".
    if (lower.size() <= mark.size() + 1 || lower[0] != '.' || !lower.ends_with(mark)) return false;
    std::string locked = lower.substr(1, lower.size() - 1 - mark.size());
    return locked == "family.vlm" || IsTreeName(locked);
}

// True when line is a line of one of the files the run put in: a line the
// program writes back whole, however long, while the user did not change it.
bool GivenLine(const std::vector<std::pair<std::string, std::string>>& given, const std::string& line) {
    // Every file put in counts, whatever its name, and so does each earlier content of a file
    // written twice.
    for (const auto& [name, content] : given)
        for (const auto& l : platform::SplitLines(content))
            if (l == line) return true;
    return false;
}

void CheckTreeFile(const std::string& name, const std::vector<std::string>& lines, int capacity,
                   const std::vector<std::pair<std::string, std::string>>& given) {
    // The records fill the lines up to the first empty one, which ends the
    // file, unless the table was full: then there is no empty line (lines
    // kept from a larger table may follow).
    const std::size_t table = static_cast<std::size_t>(capacity);
    // Must come first, because lines.back() below needs a line. With a capacity of 5, three
    // records and an empty line pass, and so do five records with no empty line; three records
    // alone fail. Lines from the sixth on are not looked at.
    if (lines.empty()) Fail(name + ": no lines");
    for (std::size_t i = 0; i < lines.size() && i < table; ++i) {
        if (lines[i].size() > store::MaxRecordLength && !GivenLine(given, lines[i]))
            Fail(name + ": a record longer than 255 that was not given");
        if (lines[i].empty() && i + 1 != lines.size()) Fail(name + ": an empty line inside the records");
    }
    if (lines.size() < table && !lines.back().empty()) Fail(name + ": no empty line after the records");
}

}  // namespace

void Fail(const std::string& what) {
    std::fprintf(stderr, "velmora fuzz: %s\n", what.c_str());
    // abort runs no destructors, so the folder of the failing run stays on disk, and the fuzzer
    // sees a crash it can tie to the input.
    std::abort();
}

std::vector<Key> Text(std::string_view text) {
    std::vector<Key> keys;
    // The cast keeps bytes above 127 from turning negative where char is signed.
    for (char c : text) keys.push_back(P(static_cast<std::uint8_t>(c)));
    return keys;
}

std::vector<Key> Repeat(Key key, int times) { return std::vector<Key>(static_cast<std::size_t>(times), key); }

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::uint8_t Sandbox::PrintByte(std::uint8_t byte) {
    std::uint8_t status = Headless::PrintByte(byte);
    if (printed.size() >= PrintLimit) {
        // Emptying the buffer starts the count again, so a report that goes on after the first Esc
        // gets another one after each further 256 KB. What remains in printed is then the output
        // since the last Esc.
        printed.clear();
        PushKey(ui::key::Esc);
    }
    return status;
}

bool Sandbox::Inside(const std::string& path) const {
    // A plain prefix test, which relies on folder_ ending in a slash: without it a neighbour whose
    // name merely starts the same would match. Any "/.." is refused, even where the path would
    // lead back into the folder.
    return path.compare(0, folder_.size(), folder_) == 0 && path.find("/..") == std::string::npos;
}

std::optional<std::string> Sandbox::ReadFile(const std::string& path) {
    // Refusals answer with an ordinary failure value instead of calling Fail, since a key script
    // may well name a folder elsewhere and the program should carry on.
    if (!Inside(path)) return std::nullopt;
    return Headless::ReadFile(path);
}

platform::WriteResult Sandbox::StreamFileSafely(const std::string& path,
                                                const std::function<bool(const platform::Writer&)>& produce,
                                                const platform::WriteOptions& options) {
    // On a refusal produce is not called, so nothing the caller does while writing takes place.
    if (!Inside(path)) return platform::WriteResult::Failed;
    return Headless::StreamFileSafely(path, produce, options);
}

bool Sandbox::RemoveFile(const std::string& path) { return Inside(path) && Headless::RemoveFile(path); }

bool Sandbox::DirectoryExists(const std::string& path) { return Inside(path) && Headless::DirectoryExists(path); }

std::optional<platform::FileStamp> Sandbox::StampOf(const std::string& path) {
    if (!Inside(path)) return std::nullopt;
    return Headless::StampOf(path);
}

std::vector<std::string> Sandbox::FolderEntries(const std::string& folder) {
    return Inside(folder) ? Headless::FolderEntries(folder) : std::vector<std::string>();
}

void Sandbox::RemoveStaleTemporaries(const std::string& folder) {
    if (Inside(folder)) Headless::RemoveStaleTemporaries(folder);
}

int Sandbox::LockFile(const std::string& path, bool wait) {
    return Inside(path) ? Headless::LockFile(path, wait) : platform::LockUnavailable;
}

Run::Run() {
    std::string pattern = BaseFolder() + "/velmora-fuzz-XXXXXX";
    // mkdtemp replaces the six X in place, so pattern must be a writable string and holds the real
    // name afterwards.
    if (!::mkdtemp(pattern.data())) Fail("cannot make a folder in " + BaseFolder());
    // Inside and every folder_ + name in this class depend on this slash.
    folder_ = pattern + "/";
    platform_ = std::make_unique<Sandbox>(folder_);
    // The callback keeps this, which holds because a Run cannot be copied and owns the platform
    // that calls it.
    platform_->onStarved = [this] {
        if (feed_.empty()) {
            static constexpr Key LeadOut[] = {P(ui::key::Esc), P(ui::key::Esc), P('A')};
            if (leadOut_ >= LeadOutKeys) return false;
            // Counts 0 and 1 give Esc, 2 gives A, 3 starts over. The key goes through feed_, so
            // both sources share the hand-over below.
            feed_.push_back(LeadOut[leadOut_++ % 3]);
        }
        PushKey(*platform_, feed_.front());
        feed_.pop_front();
        return true;
    };
}

Run::~Run() {
    // Detached before the member is destroyed, so that no pointer to it stays current; the test
    // leaves another Run's platform in place.
    if (platform::Current == platform_.get()) platform::Use(nullptr);
    std::error_code ignored;
    // The error_code form is used because an exception leaving a destructor would end the process.
    std::filesystem::remove_all(folder_, ignored);
}

void Run::WriteFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(folder_ + name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail("cannot write " + name);
    // Appends rather than replaces: when CONFIG.VLM is written twice, CheckFiles accepts either
    // content as unchanged.
    given_.emplace_back(name, std::string(bytes));
}

std::optional<std::string> Run::ReadFile(const std::string& name) const {
    std::ifstream in(folder_ + name, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    // For an empty file this sets the fail bit of bytes, yet str() still gives an empty string, so
    // an empty lock file is told apart from a file that cannot be opened.
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> Run::Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
    return names;
}

void Run::Push(const std::vector<Key>& keys) {
    for (const Key& key : keys) PushKey(*platform_, key);
}

// Keys a run did not take stay in front of those added for the next one; Program does not empty
// the queue.
void Run::Feed(const std::vector<Key>& keys) { feed_.insert(feed_.end(), keys.begin(), keys.end()); }

void Run::Begin() {
    ResetState();
    platform::Use(platform_.get());
}

int Run::Program() {
    // Each start gets the full count of lead-out keys, even after an earlier start on the same
    // folder used them up.
    leadOut_ = 0;
    Begin();
    try {
        shell::Session session;
        return shell::Run(session);
    } catch (const platform::ScriptEnded&) {
        return -1;
    }
}

void Run::CheckFiles(int capacity) const {
    for (const std::string& name : Files()) {
        if (IsTemporaryName(name)) Fail("a temporary file left behind: " + name);
        std::optional<std::string> bytes = ReadFile(name);
        if (!bytes) continue;  // a folder
        bool unchanged = false;
        // Files put in may hold any bytes, so the form is checked just for files the program made
        // or changed. Name and content must match exactly, letter case included.
        for (const auto& [given, content] : given_)
            if (given == name && content == *bytes) unchanged = true;
        if (unchanged) continue;
        std::string lower = Lower(name);
        if (lower == "family.vlm") {
            // Lines beyond 90 and descriptions longer than 60 only as given.
            auto lines = WrittenLines(name, *bytes);
            if (lines.size() < static_cast<std::size_t>(store::MaxTrees)) Fail(name + ": fewer than 90 lines");
            for (std::size_t i = 0; i < lines.size(); ++i)
                if ((i >= static_cast<std::size_t>(store::MaxTrees) || lines[i].size() > store::DescriptionLength) &&
                    !GivenLine(given_, lines[i]))
                    Fail(name + ": line " + std::to_string(i + 1) + " was not given and is not a description");
        } else if (IsLockName(lower)) {
            if (!bytes->empty()) Fail(name + ": a lock file that is not empty");
        } else if (lower == "config.vlm") {
            auto lines = WrittenLines(name, *bytes);
            // This count is what makes the three limits below fit the lines.
            if (lines.size() != 3) Fail(name + ": not 3 lines");
            CheckLineLengths(name, lines, {5, store::DirectoryLength, 2});
        } else if (IsTreeName(lower)) {
            CheckTreeFile(name, WrittenLines(name, *bytes), capacity, given_);
        } else if (IsUnlistedName(lower)) {
            // Set aside byte for byte: only a tree file the run put in.
            bool given = false;
            // The content is compared with each tree put in, not just the one of the same number.
            for (const auto& [givenName, content] : given_)
                if (IsTreeName(Lower(givenName)) && content == *bytes) given = true;
            if (!given) Fail(name + ": an unlisted tree file that was not put in as it is");
        } else if (IsCompanionName(lower)) {
            CheckCompanion(name, *bytes);
        } else {
            // A new kind of file needs its own branch above. Inputs with other names, such as
            // "in.ged", get by because they are unchanged.
            Fail("a file the program does not write: " + name);
        }
    }
}

std::string FamilyFile(std::initializer_list<std::pair<int, std::string>> entries) {
    std::vector<std::string> lines(static_cast<std::size_t>(store::MaxTrees));
    // Tree numbers count from 1 and must not exceed MaxTrees, as nothing checks the index: {3,
    // "Jones"} fills lines[2], and numbers not given stay empty lines.
    for (const auto& [n, text] : entries) lines[static_cast<std::size_t>(n - 1)] = text;
    return CrLf(lines);
}

std::string CrLf(const std::vector<std::string>& lines) {
    std::string bytes;
    // The last line is ended too, as WrittenLines demands: {"", "", "01"} gives 2 + 2 + 4 = 8
    // bytes.
    for (const auto& line : lines) bytes += line + "\r\n";
    return bytes;
}

std::string SmallTree() {
    // 1 John + 3 Mary in couple 2, children 4 Tom and 5 Sue; Tom + 7 Eve in
    // couple 6 with child 8 Kid.
    auto record = [](char kind, const std::vector<std::string>& fields, int count) {
        std::string text(1, kind);
        // Pads to count fields, each followed by the separator; fields missing from the list come
        // out empty, and any beyond count would be dropped.
        for (int i = 0; i < count; ++i)
            text += (static_cast<std::size_t>(i) < fields.size() ? fields[static_cast<std::size_t>(i)] : "") +
                    store::FieldSeparator;
        return text;
    };
    auto person = [&](const std::string& last, const std::string& first, const std::string& sex,
                      const std::string& father, const std::string& spouse) {
        return record('1', {last, "", first, "", sex, "1900", "", "", "", "", father, spouse}, store::PersonFields);
    };
    auto couple = [&](const std::string& husband, const std::string& wife, std::vector<std::string> children) {
        // Seven fixed fields come before the children, so the first child lands in the eighth.
        std::vector<std::string> fields{husband, wife, "1925", "", "", "", ""};
        fields.insert(fields.end(), children.begin(), children.end());
        return record('2', fields, store::CoupleFields);
    };
    // A record's number is its place in this list, counted from 1: John's "2" points at the couple
    // in second place, whose "1" and "3" point back at John and Mary. Moving an entry means
    // renumbering the links. The final "" is the empty line that ends the records.
    return CrLf({person("Smith", "John", "M", "", "2"), couple("1", "3", {"4", "5"}),
                 person("Smith", "Mary", "F", "", "2"), person("Smith", "Tom", "M", "1", "6"),
                 person("Smith", "Sue", "F", "1", ""), couple("4", "7", {"8"}), person("Smith", "Eve", "F", "", "6"),
                 person("Smith", "Kid", "?", "4", ""), ""});
}

}  // namespace fuzz

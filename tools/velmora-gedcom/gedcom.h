// velmora-gedcom: a tree written out as GEDCOM 5.5.1, and a GEDCOM file read
// into a new tree. Trees are reached only through the store module, so the
// tree files are read and written exactly as the program does it.
#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "arguments.h"
#include "chart/published.h"
#include "cli/options.h"
#include "platform/system.h"
#include "store/records.h"

namespace gedcom {

using tool::ExitBadInput;
using tool::ExitBadUsage;
using tool::ExitDone;

// The whole program: arguments without the program name; messages go to err,
// an export without an output file to out. Returns the exit code.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The options, usage and completion of the command line.
const cli::Program& CommandLine();

// ---- Character sets (charsets.cpp) ----

using platform::Cp437ToUtf8;
// UTF-8 as code page 437. A character the code page lacks becomes its closest
// letter or sign (o for ő, A for Ā, Zh for Ж), never '?'; combining accents
// join their letter where the code page has the pair. Neither the field
// separator ÷ nor a control character other than the line break ever comes
// out; a Greek word with a letter the code page lacks is written in Latin
// letters throughout. dropped, when given, counts the characters that had no
// likeness at all and were left out; changed every character written as
// another or left out.
std::string Utf8ToCp437(std::string_view text, int* dropped = nullptr, int* changed = nullptr);
// A word of a text (between blanks and line breaks) that code page 437
// cannot hold as it is, and the word it becomes (UTF-8; empty: left out).
struct LetterChange {
    std::string before, after;
};
std::vector<LetterChange> ChangedWords(std::string_view text);
// The bytes of a GEDCOM file as UTF-8 text: UTF-8 with or without a byte
// order mark, UTF-16 in either byte order, and by the header's CHAR line
// ANSEL, ASCII, ANSI (Windows-1252) or IBMPC (code page 437). charset names
// what was taken.
std::string DecodeFile(const std::string& bytes, std::string& charset);
// A text as one line of at most width characters (an ellipsis after a cut),
// valid UTF-8 whatever the bytes given: a byte that is no UTF-8 reads as
// Windows-1252, a control character as a blank.
std::string Clipped(std::string_view text, std::size_t width);
// The text as valid UTF-8: a byte that is no UTF-8 reads as Windows-1252.
// Empty when it was valid already.
std::string RepairedUtf8(std::string_view text);

// ---- GEDCOM lines (lines.cpp) ----

// What a reader repaired, cut or left out: the line of the file it is about
// (0: none), its kind (the tag left out, or what happened: "cut", "tree
// full"...), and its text. A fault is what a strict reader refuses: the
// text says what is wrong, repair what was done about it.
struct Remark {
    int line = 0;
    std::string kind, text, repair;
    bool fault = false;
};

struct Node {
    int line = 0;  // line number in the file, from 1
    int level = 0;
    std::string xref;  // without the @ signs
    std::string tag;   // upper case
    std::string value;  // CONT and CONC joined in (CONT as '\n'), @@ read as @
    std::vector<int> children;  // indexes into Document::nodes
    // The value as written is a pointer (@I1@). A text can read like one once
    // its @@ are undone ("@@home@@" is the text "@home@"), so this is decided
    // before.
    bool pointer = false;
};

struct Document {
    std::vector<Node> nodes;
    std::vector<int> records;  // the level 0 lines
    int lineCount = 0;
    bool version7 = false;  // GEDCOM 7: @@ only at the start of a value
    std::vector<Remark> remarks;  // bytes repaired, lines left aside
};

struct ParseError {
    int line;
    std::string message;
};

// Parses UTF-8 GEDCOM text (line ends CR, LF or CR LF). Refuses only text
// that is empty or does not begin with 0 HEAD; faults it can read past are
// in doc.remarks.
std::optional<ParseError> ParseText(const std::string& text, Document& doc);
const Node* FirstChild(const Document& doc, const Node& node, std::string_view tag);
std::vector<const Node*> ChildrenOf(const Document& doc, const Node& node, std::string_view tag);
// The xref a value points at ("@I1@" gives "I1"); empty when it is no pointer.
std::string PointerOf(const std::string& value);
// The xref a line points at; empty when its value is a text.
std::string PointerOf(const Node& node);
// text with a-z made A-Z: tags, keywords and names are compared in it.
std::string Upper(std::string_view text);

// One GEDCOM line ended by CR LF; value is written as it is (pointers).
void PutLine(std::string& out, int level, std::string_view tag, std::string_view value = {},
             std::string_view xref = {});
// A text value: @ doubled, each further line of text as a CONT line.
void PutText(std::string& out, int level, std::string_view tag, std::string_view text);
// A DATE value with @ doubled as in any text, but not in a calendar escape
// (@#DJULIAN@).
std::string DateEscaped(const std::string& date);

// ---- Field rules (fields.cpp), one rule each way so that a tree written
// out and read back gives every field back exactly ----

// DATE and PLAC of an event line of the tree ("12 MAY 1900, Boston").
struct EventValue {
    std::string date, place;
};
// A GEDCOM date value (5.5.1 or 7, any letter case, leading zeros, calendar
// escapes) in the form a tree's text keeps it: "7 OCT 1808", "ABT 1850",
// "JULIAN 1 JAN 1700"; nothing when it is no date a GEDCOM reader knows.
std::optional<std::string> NormalDate(const std::string& value);
// The free text of a birth, death, marriage or divorce line as DATE and
// PLAC: a GEDCOM date and a place where the text reads so ("in Paris" is a
// place alone), an interpreted date or a date phrase otherwise. EventText
// gives the text back.
EventValue SplitEvent(const std::string& text);
// The text of an event from its DATE value (a date in its tree form, a
// phrase in parentheses, an interpreted date as the date and its words), a
// GEDCOM 7 PHRASE and its PLAC.
std::string EventText(const std::string& date, const std::string& phrase, const std::string& place);
// A DATE value without the words of an interpreted date.
std::string WithoutWords(const std::string& date);

// The GEDCOM events one line of a tree may hold: the first is the line's
// own, the others stand in for it when it is missing, shown with their mark
// ("bur. 3 JUN 1950"). bare is the text of the event known to have happened
// with no date or place (DEAT Y: "deceased").
struct FactTag {
    std::string_view tag, mark, bare;
};
inline constexpr FactTag BirthTags[] = {{"BIRT", "", ""}, {"CHR", "chr.", "chr."}, {"BAPM", "bapt.", "bapt."}};
inline constexpr FactTag DeathTags[] = {{"DEAT", "", "deceased"}, {"BURI", "bur.", "bur."}, {"CREM", "crem.", "crem."}};
inline constexpr FactTag MarriageTags[] = {{"MARR", "", "married"}};
inline constexpr FactTag DivorceTags[] = {{"DIV", "", "divorced"}};
// A line's text as the event it stands for: its tag, the text after the
// mark, and whether it is the bare event (written as "1 TAG Y").
struct EventLine {
    std::string_view tag;
    std::string text;
    bool bare = false;
};
EventLine ReadEventLine(const std::string& text, std::span<const FactTag> tags);
// The line's text for an event of tag with that text (empty: the bare event).
std::string EventLineText(const FactTag& tag, const std::string& text);

// The given names as a GIVN value: first and middle name split at the first
// comma, or where there is none at the first blank. Empty when the value
// cannot say it (a first name with a comma).
std::string GivenValue(const std::string& first, const std::string& middle);
void SplitGiven(const std::string& given, std::string& first, std::string& middle);

// The lines of a text, each of at most width characters, long lines broken
// at a blank where there is one; a line that fits stays exactly as it is.
std::vector<std::string> WrapLines(const std::string& text, std::size_t width);

// ---- What an import could not carry over (report.cpp) ----

// The remarks on err, each as "label:line: text": every one in the order of
// the file when verbose, else a count for each kind and the first few of
// each.
void PrintRemarks(std::vector<Remark> remarks, const std::string& label, bool verbose, std::ostream& err);

// ---- The companion file (companion.cpp) ----

// Beside each imported tree file (tree7.vlm) its companion (tree7.ged):
// GEDCOM lines that keep what the tree's records could not hold. For each
// record stored, in "0 _SLOT n": the record's fields as stored, the
// structures of the file each group of fields was made from (the whole
// NAME, the BIRT with its full place and sources, the notes), the details
// of its links (a PEDI) and everything else it said (other events,
// citations, media, change dates, custom tags); and in "0 _TOP" each record
// of the file that is no person or family (sources, repositories, notes,
// media). A piece is used only while the tree still says what it said:
// a group while its fields hold the text stored, a record's pieces while
// its slot holds the record they came from (its name or its birth as
// stored), a link while the record it points to is still there.
class Companion {
public:
    Companion() = default;
    // The companion's text; an empty or unreadable text holds nothing.
    explicit Companion(const std::string& bytes);

    // Reads the fields of the record table that decide: call once the
    // table holds the tree. A slot holds its pieces only when it holds the
    // record they came from.
    void Match();
    bool Holds(store::RecordNumber r) const;
    // The group's field values in the table are still those stored.
    bool Unchanged(store::RecordNumber r, std::string_view group) const;
    // The structures of the file a group of slot r was made from (group
    // "LINKS": the links with details, "FREE": all the rest); nothing when
    // the slot holds no pieces.
    std::vector<const Node*> Group(store::RecordNumber r, std::string_view group) const;
    std::vector<const Node*> TopRecords() const;
    // The text of a field of slot r before the import cut it or changed its
    // letters (a whole place, a name in its own spelling), while the field
    // still holds what was stored; empty otherwise.
    std::string Uncut(store::RecordNumber r, std::string_view field) const;
    // The xref of the file's first submitter record, empty for none.
    std::string Submitter() const;
    // Writes a structure of the file at level with all below it, its
    // pointers to the records of the tree as they are now; a structure that
    // points to a record no longer there is left out with what is below it.
    void Put(std::string& out, const Node& node, int level) const;
    // The xref a pointer of the file stands for now; empty: no record.
    std::string Target(const std::string& xref) const;
    const Document& Lines() const { return doc_; }

private:
    struct Entry {
        char kind = 0;  // 'I' or 'F'
        std::string xref;  // in the file it came from
        std::vector<std::pair<std::string, std::string>> fields;
        std::vector<std::pair<std::string, int>> groups;  // group: its node
        std::vector<std::pair<std::string, std::string>> uncut;
    };
    const Entry* At(store::RecordNumber r) const;
    Document doc_;
    std::vector<Entry> entries_;  // by slot
    std::vector<char> holds_;     // by slot: Match found the record
    std::vector<std::vector<std::pair<std::string, std::string>>> now_;  // by slot: the fields in the table
    std::unordered_map<std::string, std::string> targets_;  // xref of the file: its xref now
    std::vector<int> top_;
};

// The fields of the record in the store's buffer that decide whether a
// piece still applies, by the companion's tags, as UTF-8; kind is
// store::PersonRecord or store::CoupleRecord.
std::vector<std::pair<std::string, std::string>> DecidingFields(char kind);
// The companion of a tree file, or empty when there is none to read.
std::string ReadCompanion(const std::string& treeFile);
// The file of TREE as the tools take it: a number of the data directory or
// the path of a tree file.
std::string TreeFileNamed(const std::string& tree);
// The published view of the tree with the names in their own spelling and
// the event lines with their whole places, where the companion of TREE
// holds them and the tree still says what it said; as far as the view
// shows the record.
void AddUncut(published::Tree& view, const Companion& companion);
void AddCompanion(published::Tree& view, const std::string& tree);

// ---- Export and import (export.cpp, import.cpp) ----

// The records of the RecordTable as a GEDCOM 5.5.1 file in UTF-8 with CR LF
// lines; description goes into the header. Links that point nowhere are left
// out and told in warnings.
// The pieces of companion, where given and matched, are merged back.
std::string ExportTable(const std::string& description, std::vector<std::string>& warnings,
                        const Companion* companion = nullptr);

struct ImportOptions {
    std::string root;         // xref or name of the person at the centre
    std::string description;  // UTF-8; empty: taken from the file
    bool verbose = false;     // every remark, not a summary
    bool strict = false;      // a fault in the file refuses it
};
// Reads the GEDCOM file at path ("-" for standard input) into a new tree of
// the DataDirectory. Returns the exit code; the report goes to err, the
// summary to out.
int ImportFile(const std::string& path, const ImportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace gedcom

// GEDCOM lines: reading a file's text into a tree of lines, with CONC and
// CONT joined into their values, and writing lines.
#include <algorithm>
#include <cctype>
#include <string>

#include "gedcom.h"

namespace gedcom {

namespace {

// Text is cut into lines, each split into level, xref, tag and value, and hung under the last open
// line one level above. Nodes refer to one another by their index in doc.nodes, and the stack of
// open lines decides where the next one belongs. Damage inside the file becomes a remark and
// reading goes on; a file with no text or without HEAD at its start ends in an error. At signs are
// decoded in a last pass, once values are joined and the version is known. The writing half
// doubles at signs and emits CONT lines that this reader joins again.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// May be half filled when SplitLine returns false, so ParseText tests the result before it looks
// at level.
struct RawLine {
    int level = -1;
    std::string xref, tag, value;
};

// One line: level, optional @xref@, tag and value. False when it is none.
bool SplitLine(std::string_view s, RawLine& out) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    std::size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // One or two digits and then a blank: "0HEAD" and "100 NOTE" are refused. The limit also keeps
    // stoi within range.
    if (i == start || i - start > 2 || i >= s.size() || !IsBlank(s[i])) return false;
    out.level = std::stoi(std::string(s.substr(start, i - start)));
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i < s.size() && s[i] == '@') {
        std::size_t end = s.find('@', i + 1);
        if (end == std::string_view::npos || end == i + 1) return false;
        out.xref = std::string(s.substr(i + 1, end - i - 1));
        i = end + 1;
        if (i >= s.size() || !IsBlank(s[i])) return false;
        while (i < s.size() && IsBlank(s[i])) ++i;
    }
    start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i == start) return false;
    out.tag = Upper(s.substr(start, i - start));
    // Further blanks belong to the value: "2 CONC  and" gives " and", so the words on both sides
    // of the join stay apart.
    if (i < s.size()) out.value = std::string(s.substr(i + 1));  // one delimiter; the rest is the value
    return true;
}

// @@ stands for @ in a text: everywhere in GEDCOM 5, at the start in 7.
void ReadAtSigns(std::string& value, bool version7) {
    if (value.find("@@") == std::string::npos || !PointerOf(value).empty()) return;
    if (version7) {
        if (value.starts_with("@@")) value.erase(0, 1);
        return;
    }
    std::string out;
    // Each pair gives one sign: "a@@b" becomes "a@b" and "@@@@" becomes "@@". A single sign stays
    // as it is.
    for (std::size_t i = 0; i < value.size(); ++i) {
        out += value[i];
        if (value[i] == '@' && i + 1 < value.size() && value[i + 1] == '@') ++i;
    }
    value = std::move(out);
}

}  // namespace

// Changes ASCII letters alone, whatever the locale, so the bytes of UTF-8 letters pass through
// untouched.
std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::string PointerOf(const std::string& value) {
    if (value.size() < 3 || value.front() != '@' || value.back() != '@') return {};
    std::string inner = value.substr(1, value.size() - 2);
    // "@I1@" gives "I1". A calendar escape such as "@#DJULIAN@" and a text such as "@a@ or @b@"
    // are no pointers.
    if (inner.empty() || inner[0] == '#' || inner.find('@') != std::string::npos) return {};
    return inner;
}

// Goes by the flag ParseText set before at signs were decoded: a GEDCOM 5 text "@@I1@@" now reads
// "@I1@" but must not pass for a link.
std::string PointerOf(const Node& node) { return node.pointer ? PointerOf(node.value) : std::string(); }

std::optional<ParseError> ParseText(const std::string& text, Document& doc) {
    doc = Document{};
    // Between lines its size is lastLevel + 1, which makes open[level - 1] a valid parent for any
    // line that passes the level check.
    std::vector<int> open;  // the last node of each level
    int number = 0;
    bool sawHead = false, sawEnd = false;
    int lastLevel = -1;
    int textNode = -1;      // the line whose text the last line ended
    bool skipping = false;  // within a structure left aside
    std::size_t pos = 0;
    while (pos < text.size() && !sawEnd) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        // CR LF is one line end, and a lone CR or LF is one too. Taking CR LF for two would put
        // every later line number out.
        pos = end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2
                                                                                                       : end + 1;
        ++number;
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;  // blank lines are let pass
        std::string repaired;
        if (line.find('\0') != std::string_view::npos) {
            repaired = std::string(line);
            std::erase(repaired, '\0');
            doc.remarks.push_back({number, "NUL bytes", "NUL bytes removed from the line", {}});
            line = repaired;
        }
        // Kept in a string of its own, since line may still point into repaired after the NUL
        // bytes were taken out.
        if (std::string fixed = RepairedUtf8(line); !fixed.empty()) {
            repaired = std::move(fixed);
            doc.remarks.push_back({number, "not UTF-8", "bytes that are no UTF-8 read as Windows-1252 (ANSI): " +
                                                            Clipped(repaired, 40), {}});
            line = repaired;
        }
        RawLine raw;
        bool ok = SplitLine(line, raw);
        if (!sawHead) {
            if (!ok || raw.level != 0 || raw.tag != "HEAD")
                return ParseError{number, "not a GEDCOM file: it does not begin with the line 0 HEAD"};
            sawHead = true;
        }
        // With lastLevel 1, a line at level 3 is reported once; more lines at 3 or deeper pass
        // without a remark, and one at 2 is read again.
        if (skipping && ok && raw.level > lastLevel + 1) continue;  // below a line left aside
        skipping = false;
        auto fault = [&](const char* kind, std::string text, std::string repair) {
            doc.remarks.push_back({number, kind, std::move(text), std::move(repair), true});
        };
        if (!ok) {
            // A text run on over lines without CONT, as a hand edit leaves it.
            Node* text = textNode < 0 ? nullptr : &doc.nodes[static_cast<std::size_t>(textNode)];
            // A pointer is not added to, as the link would be lost. textNode is left standing, so
            // several broken lines in a row all join the same text.
            if (text && !text->value.empty() && PointerOf(text->value).empty()) {
                fault("not a GEDCOM line", "not a GEDCOM line", "taken as a further line of the text of line " + std::to_string(text->line));
                text->value.append("\n").append(line);
            } else {
                fault("not a GEDCOM line", "not a GEDCOM line: a line is a level number, a tag and a value", "skipped");
            }
            continue;
        }
        // Cleared before the checks below, so that a broken line after a skipped one is not joined
        // to some earlier text.
        textNode = -1;
        if (raw.level > lastLevel + 1) {
            fault("level jump", "level " + std::to_string(raw.level) + " follows level " + std::to_string(lastLevel) +
                      ": a line may go only one level deeper",
                  "skipped with the lines below it");
            skipping = true;
            continue;
        }
        if (raw.tag == "CONC" || raw.tag == "CONT") {
            if (raw.level == 0) {
                fault("continues no line", raw.tag + " continues no line", "skipped");
                continue;
            }
            // "1 NOTE a", "2 CONC b", "2 CONT c" make "ab", then "ab", a line break and "c", all
            // in the NOTE node. Neither continuation gets a node.
            textNode = open[static_cast<std::size_t>(raw.level - 1)];
            Node& parent = doc.nodes[static_cast<std::size_t>(textNode)];
            if (raw.tag == "CONT") parent.value += '\n';
            parent.value += raw.value;
            open.resize(static_cast<std::size_t>(raw.level));  // nothing may hang below a CONC or CONT
            // After a continuation at level 2 the next line may be at 2 again, but one at 3 counts
            // as a level jump.
            lastLevel = raw.level - 1;
            continue;
        }
        int index = static_cast<int>(doc.nodes.size());
        doc.nodes.push_back({number, raw.level, std::move(raw.xref), std::move(raw.tag), std::move(raw.value), {}});
        // Closes this level and those below before the parent is read: with levels 0 to 2 open, a
        // line at level 1 leaves just the record, which open.back() then names.
        open.resize(static_cast<std::size_t>(raw.level));
        if (raw.level == 0)
            doc.records.push_back(index);
        else
            doc.nodes[static_cast<std::size_t>(open.back())].children.push_back(index);
        open.push_back(index);
        textNode = index;
        lastLevel = raw.level;
        if (raw.level == 0 && doc.nodes.back().tag == "TRLR") sawEnd = true;
    }
    // What follows the last line is no part of the file's records.
    if (std::size_t more = text.find_first_not_of(" \t\r\n", pos); sawEnd && more != std::string::npos) {
        int at = number + 1;
        for (std::size_t i = pos; i < more; ++i)
            at += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
        doc.remarks.push_back({at, "after TRLR", "the lines after 0 TRLR are left aside", {}});
    }
    doc.lineCount = number;
    // Reached when the file has nothing but blank lines, since a first line other than HEAD has
    // already returned.
    if (!sawHead) return ParseError{1, "the file is empty"};
    // Marked as a fault, so a strict import stops here while an ordinary one keeps what was read.
    if (!sawEnd)
        doc.remarks.push_back(
            {number, "cut short", "the file ends without its last line 0 TRLR: it is cut short", "read as far as it goes", true});
    const Node& head = doc.nodes[static_cast<std::size_t>(doc.records.front())];
    if (const Node* gedc = FirstChild(doc, head, "GEDC"))
        if (const Node* vers = FirstChild(doc, *gedc, "VERS")) doc.version7 = vers->value.starts_with("7");
    // The order matters: the version sets how "@@" is read, and pointer must be taken from the
    // value before decoding.
    for (auto& node : doc.nodes) {
        node.pointer = !PointerOf(node.value).empty();
        ReadAtSigns(node.value, doc.version7);
    }
    return std::nullopt;
}

// Looks at direct children, in file order. The result points into doc.nodes and is good until that
// vector grows.
const Node* FirstChild(const Document& doc, const Node& node, std::string_view tag) {
    for (int i : node.children)
        if (doc.nodes[static_cast<std::size_t>(i)].tag == tag) return &doc.nodes[static_cast<std::size_t>(i)];
    return nullptr;
}

std::vector<const Node*> ChildrenOf(const Document& doc, const Node& node, std::string_view tag) {
    std::vector<const Node*> found;
    for (int i : node.children)
        if (doc.nodes[static_cast<std::size_t>(i)].tag == tag) found.push_back(&doc.nodes[static_cast<std::size_t>(i)]);
    return found;
}

// Writes at signs as given, so that pointers keep their form; text has to come through PutText to
// have them doubled.
void PutLine(std::string& out, int level, std::string_view tag, std::string_view value, std::string_view xref) {
    out += std::to_string(level);
    out += ' ';
    if (!xref.empty()) {
        out += '@';
        out += xref;
        out += "@ ";
    }
    out += tag;
    if (!value.empty()) {
        // One line whatever the value holds: a broken line the reader joined
        // to a value (a date, a pointer) reads on after a blank.
        out += ' ';
        for (char c : value) out += c == '\n' || c == '\r' ? ' ' : c;
    }
    out += "\r\n";
}

// A text of "a", a line break and "b@c" at level 1 becomes "1 NOTE a" and "2 CONT b@@c" for the
// tag NOTE. An empty text still writes its one line.
void PutText(std::string& out, int level, std::string_view tag, std::string_view text) {
    auto escaped = [](std::string_view s) {
        std::string e;
        for (char c : s) {
            e += c;
            if (c == '@') e += '@';
        }
        return e;
    };
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        std::size_t end = text.find('\n', start);
        std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        PutLine(out, first ? level : level + 1, first ? tag : "CONT", escaped(part));
        // Tested after writing, so a text that ends in a line break gets a last empty CONT and the
        // break survives a reading.
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

// @ doubled as in any text, but not in a calendar escape (@#DJULIAN@).
std::string DateEscaped(const std::string& date) {
    std::string out;
    for (std::size_t i = 0; i < date.size(); ++i) {
        // In "@#DJULIAN@ 5 MAR 1700" end is 9: ten characters are copied as they are and the loop
        // goes on at the blank. An escape that is never closed is doubled like other text.
        std::size_t end = date.compare(i, 3, "@#D") == 0 ? date.find('@', i + 1) : std::string::npos;
        if (end != std::string::npos) {
            out.append(date, i, end - i + 1);
            i = end;
            continue;
        }
        out += date[i];
        if (date[i] == '@') out += '@';
    }
    return out;
}

}  // namespace gedcom

/*
 * Turns the GEDCOM wording of an event line into readable text, into a short year for lifespans,
 * or into separate mark, date and place. The three public functions cut off a leading mark with
 * SplitMark and then rely on ReadDate, which matches words from the left against the tables until
 * a comma or a word it does not know. A date is accepted whole or not at all, which lets Readable
 * hand back a line unchanged. The helpers pass views into the caller's string, and nothing is kept
 * between calls.
 */
#include "chart/dates.h"

#include <array>
#include <cctype>
#include <string_view>
#include <vector>

namespace dates {
namespace {

// One table row: gedcom must be in capitals because Find compares it with an uppercased word. An
// empty shortText means the word is accepted but left out of the result; fullText is read for
// months alone.
struct Word {
    std::string_view gedcom, shortText, fullText;
};

constexpr std::array<Word, 12> MonthWords{{
    {"JAN", "Jan", "January"},  {"FEB", "Feb", "February"}, {"MAR", "Mar", "March"},
    {"APR", "Apr", "April"},    {"MAY", "May", "May"},      {"JUN", "Jun", "June"},
    {"JUL", "Jul", "July"},     {"AUG", "Aug", "August"},   {"SEP", "Sep", "September"},
    {"OCT", "Oct", "October"},  {"NOV", "Nov", "November"}, {"DEC", "Dec", "December"},
}};

// Words before or between years, as they are read out. INT (an interpreted
// date) says nothing a reader needs: its words follow in brackets.
constexpr std::array<Word, 19> QualifierWords{{
    {"ABT", "c.", ""},     {"ABOUT", "c.", ""}, {"CIRCA", "c.", ""},      {"CA", "c.", ""},
    {"CA.", "c.", ""},     {"C", "c.", ""},     {"C.", "c.", ""},         {"EST", "est.", ""},
    {"CAL", "calc.", ""},  {"BEF", "bef.", ""}, {"BEFORE", "bef.", ""},   {"AFT", "aft.", ""},
    {"AFTER", "aft.", ""}, {"BET", "bet.", ""}, {"AND", "and", ""},       {"FROM", "from", ""},
    {"TO", "to", ""},      {"INT", "", ""},     {"GREGORIAN", "", ""},
}};

// These become parts without the qualifier flag, so "JULIAN 1750" reads "Julian 1750" in Readable
// but gives plain "1750" in Year.
constexpr std::array<Word, 3> CalendarWords{{
    {"JULIAN", "Julian", ""}, {"HEBREW", "Hebrew", ""}, {"FRENCH", "French", ""}}};

// The marks a line has when a burial, christening or cremation stands in
// for the event itself.
constexpr std::array<std::string_view, 4> Marks{"chr.", "bapt.", "bur.", "crem."};

std::string Upper(std::string_view text) {
    std::string out(text);
    // The cast matters: a byte of a UTF-8 letter may be negative as a plain char, which toupper
    // does not accept.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool AllDigits(std::string_view text) {
    // Empty text counts as no number, which makes IsYear refuse "1750/" and "/51".
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// "1848", "850", "1750/51": a year as GEDCOM writes it.
bool IsYear(std::string_view word) {
    std::size_t slash = word.find('/');
    std::string_view year = word.substr(0, slash);
    // The length check keeps years apart from days: "850" and "1750" pass, while "14" is left for
    // the day test in ReadDate.
    if (year.size() < 3 || year.size() > 4 || !AllDigits(year)) return false;
    return slash == std::string_view::npos || AllDigits(word.substr(slash + 1));
}

// Looks a word up without regard to case and answers null when it is absent. The match is on the
// whole word, so "mar" finds March but "March" does not, and a date with the month typed in full
// is left as it stands.
const Word* Find(std::string_view word, auto& table) {
    std::string upper = Upper(word);
    for (const Word& w : table)
        if (w.gedcom == upper) return &w;
    return nullptr;
}

// One word of a date read out; what a year is, for Year.
struct Part {
    std::string text;
    // Months, days and calendar words carry neither flag, so Year passes over them.
    bool year = false, qualifier = false;
};

// The date at the start of words, read out; empty when the date is not
// wholly in words this knows or it ends where no place or bracket begins.
std::vector<Part> ReadDate(const std::vector<std::string_view>& words, std::size_t& used, Months months) {
    std::vector<Part> parts;
    bool anyYear = false, endsWithComma = false;
    std::size_t i = 0;
    for (; i < words.size() && !endsWithComma; ++i) {
        std::string_view word = words[i];
        // A comma closes the date, so the loop ends after this word. It is stripped from the local
        // view for matching; the entry in words keeps it, which Split needs when it measures where
        // the date ends.
        endsWithComma = word.ends_with(',');
        if (endsWithComma) word.remove_suffix(1);
        std::string upper = Upper(word);
        if (const Word* m = Find(word, MonthWords)) {
            parts.push_back({std::string(months == Months::Short ? m->shortText : m->fullText)});
        } else if (IsYear(word)) {
            parts.push_back({std::string(word), true});
            anyYear = true;
        } else if (AllDigits(word) && word.size() <= 2 && i + 1 < words.size() && Find(words[i + 1], MonthWords)) {
            // A number of one or two digits is a day only directly before a month. Going through
            // stoi drops a leading zero, so "04 MAR 1848" becomes "4 Mar 1848".
            parts.push_back({std::to_string(std::stoi(std::string(word)))});
        } else if (upper == "B.C." || upper == "BC" || upper == "BCE") {
            parts.push_back({"BC"});
        } else if (const Word* q = Find(word, QualifierWords)) {
            if (!q->shortText.empty()) parts.push_back({std::string(q->shortText), false, true});
        } else if (const Word* c = Find(word, CalendarWords)) {
            parts.push_back({std::string(c->shortText)});
        } else {
            // An unknown word with a comma lies inside the date itself, so the whole date is
            // refused. Without a comma it may begin a place, which is judged below.
            if (endsWithComma) return {};
            break;
        }
    }
    // Words such as "May" or "to" can match without being a date, so at least one year is
    // demanded.
    if (!anyYear) return {};
    // What follows the date must begin a place ("London", "in London") or
    // the words of an interpreted date; "1900 or 1901" is no date of ours.
    if (!endsWithComma && i < words.size()) {
        std::string_view next = words[i];
        // The test for bytes from 0x80 up lets a place begin with a non-ASCII letter, such as
        // "Århus", which isupper may not recognise.
        bool place = std::isupper(static_cast<unsigned char>(next[0])) || static_cast<unsigned char>(next[0]) >= 0x80 ||
                     next == "in" || next == "at" || next[0] == '(';
        if (!place) return {};
    }
    // Set on success alone; callers must check for an empty result before using it. It counts the
    // words taken, so for "14 MAR 1848, London" it is 3 and words[3] is "London".
    used = i;
    if (endsWithComma) parts.back().text += ',';
    return parts;
}

// Runs of spaces yield no empty words, so ReadDate may look at the first character of a word
// unchecked. The views point into text, which must outlive them.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Puts the readable parts before the untouched words from index from on, with one space between
// them.
std::string Join(const std::vector<Part>& parts, const std::vector<std::string_view>& words, std::size_t from) {
    std::string out;
    for (const Part& p : parts) out.append(out.empty() ? "" : " ").append(p.text);
    for (std::size_t i = from; i < words.size(); ++i) out.append(out.empty() ? "" : " ").append(words[i]);
    return out;
}

// The mark of a line ("bur. ") and the rest.
std::string_view SplitMark(std::string_view& line) {
    // The space after the mark is required and goes with it, so that Readable can put the mark
    // straight back in front. A line without a mark is left alone and gives an empty view.
    for (std::string_view mark : Marks)
        if (line.starts_with(mark) && line.size() > mark.size() && line[mark.size()] == ' ') {
            std::string_view found = line.substr(0, mark.size() + 1);
            line.remove_prefix(mark.size() + 1);
            return found;
        }
    return {};
}

// A date phrase as the import writes it: "(words)" alone or before ", place".
bool Phrase(std::string_view line, std::string_view& words, std::string_view& rest) {
    if (!line.starts_with('(')) return false;
    // Tries each closing bracket in turn, as the phrase may hold brackets itself: in "(a (b) c),
    // Verdun" the first is followed by " c" and passed over, the second by ", " and taken.
    for (std::size_t close = line.find(')'); close != std::string_view::npos; close = line.find(')', close + 1)) {
        std::string_view after = line.substr(close + 1);
        if (after.empty() || after.starts_with(", ")) {
            words = line.substr(1, close - 1);
            rest = after;
            return true;
        }
    }
    return false;
}

}  // namespace

// "bur. ABT 1900" keeps "bur. " in out, reads as "c." and "1900", and comes back as "bur. c.
// 1900". When ReadDate refuses, the original text is returned, mark included.
std::string Readable(const std::string& text, Months months) {
    std::string_view line = text;
    std::string out(SplitMark(line));
    std::string_view words, rest;
    if (Phrase(line, words, rest)) return out.append(words).append(rest);
    std::vector<std::string_view> all = Words(line);
    std::size_t used = 0;
    std::vector<Part> parts = ReadDate(all, used, months);
    if (parts.empty()) return text;
    return out + Join(parts, all, used);
}

// "BET 1850 AND 1860" sets range, fills first and second and gives an en dash between the years;
// "ABT 1851" has one year and keeps its qualifier. A bracketed phrase needs no test here, since
// its first word matches nothing and ReadDate returns empty.
std::string Year(const std::string& text) {
    std::string_view line = text;
    SplitMark(line);
    std::vector<std::string_view> all = Words(line);
    std::size_t used = 0;
    std::vector<Part> parts = ReadDate(all, used, Months::Short);
    std::string qualifier, first, second;
    bool range = false;
    for (const Part& p : parts) {
        // Once a range has begun, its inner "and" or "to" must not be taken as the qualifier.
        if (p.qualifier && (p.text == "bet." || p.text == "from")) range = true;
        else if (p.qualifier && qualifier.empty() && !range) qualifier = p.text;
        if (p.text == "BC") (second.empty() ? first : second) += " BC";
        if (!p.year) continue;
        // Cuts a double year to its first, "1750/51" to "1750", and drops the comma ReadDate puts
        // back on the last part.
        std::string year = p.text.substr(0, p.text.find_first_of("/,"));
        (first.empty() ? first : second) = year;
    }
    if (first.empty()) return {};
    if (!second.empty()) return first + "\u2013" + second;
    if (range && qualifier.empty()) qualifier = "from";  // "FROM 1850" with no end
    return qualifier.empty() ? first : qualifier + " " + first;
}

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == ',')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == ',')) text.remove_suffix(1);
    return text;
}

// The place after a date: ", London", " London", " in London", " at Kew".
std::string_view PlaceAfter(std::string_view rest) {
    // Trimmed again after the "in " or "at " is removed, as more spaces may follow it.
    rest = Trim(rest);
    if (rest.starts_with("in ") || rest.starts_with("at ")) rest.remove_prefix(3);
    return Trim(rest);
}

}  // namespace

Parts Split(const std::string& text) {
    std::string_view line = Trim(text);
    // SplitMark wants a space after the mark, which Trim has just removed from a line holding
    // nothing else, so a bare "bur." is caught here.
    for (std::string_view mark : Marks)
        if (line == mark) return {std::string(mark), {}, {}};
    Parts parts;
    parts.mark = Trim(SplitMark(line));
    std::string_view words, rest;
    if (Phrase(line, words, rest)) {
        // Taken from line rather than words so that the brackets stay: "(killed in the war),
        // Verdun" gives that phrase with its brackets and the place "Verdun".
        parts.date = line.substr(0, line.size() - rest.size());
        parts.place = PlaceAfter(rest);
        return parts;
    }
    if (line.starts_with("in ")) {
        parts.place = PlaceAfter(line);
        return parts;
    }
    std::vector<std::string_view> all = Words(line);
    std::size_t used = 0;
    if (ReadDate(all, used, Months::Short).empty()) {
        parts.date = line;
        return parts;
    }
    // The offset just past the last date word, found from its address, as the words are views into
    // line. A successful ReadDate has taken at least a year, so used is 1 or more. For "14 MAR
    // 1848, London" it is 12, comma included, and Trim then drops the comma. Cutting line itself
    // keeps the date as written.
    auto end = static_cast<std::size_t>(all[used - 1].data() + all[used - 1].size() - line.data());
    rest = line.substr(end);
    // The words of an interpreted date belong to it: "INT 1850 (after the war)".
    std::size_t open = rest.find_first_not_of(' ');
    std::size_t close = rest.find(')');
    if (open != std::string_view::npos && rest[open] == '(' && close != std::string_view::npos) {
        end += close + 1;
        rest = line.substr(end);
    }
    parts.date = Trim(line.substr(0, end));
    parts.place = PlaceAfter(rest);
    return parts;
}

}  // namespace dates

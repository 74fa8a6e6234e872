// How a tree's fields and GEDCOM values map onto each other. Each rule is
// written once and serves both ways: the export picks the first GEDCOM form
// that the import turns back into the very same text.
#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "gedcom.h"

namespace gedcom {

namespace {

constexpr std::size_t MaxDateValue = 35;  // the longest DATE value GEDCOM 5.5.1 allows

constexpr std::array<std::string_view, 12> Months = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr std::array<std::string_view, 12> MonthNames = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",
                                                         "MAY",     "JUNE",     "JULY",      "AUGUST",
                                                         "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
constexpr std::array<std::string_view, 13> FrenchMonths = {"VEND", "BRUM", "FRIM", "NIVO", "PLUV", "VENT", "GERM",
                                                           "FLOR", "PRAI", "MESS", "THER", "FRUC", "COMP"};
constexpr std::array<std::string_view, 13> HebrewMonths = {"TSH", "CSH", "KSL", "TVT", "SHV", "ADR", "ADS",
                                                           "NSN", "IYR", "SVN", "TMZ", "AAV", "ELL"};

// The calendars other than the Gregorian: the word a tree's text uses (the
// GEDCOM 7 name) and the escape GEDCOM 5.5.1 writes.
struct Calendar {
    std::string_view word, escape;
};
constexpr Calendar Calendars[] = {
    {"JULIAN", "@#DJULIAN@"}, {"HEBREW", "@#DHEBREW@"}, {"FRENCH_R", "@#DFRENCH R@"}, {"GREGORIAN", "@#DGREGORIAN@"}};

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

using Tokens = std::vector<std::string_view>;

// A year of three or four digits (one to four in a named calendar), or a
// dual year as 1750/51 in the Gregorian one.
bool IsYear(std::string_view t, std::string_view calendar) {
    auto slash = t.find('/');
    std::string_view year = t.substr(0, slash);
    std::size_t shortest = calendar.empty() ? 3 : 1;
    if (!AllDigits(year) || year.size() < shortest || year.size() > 4) return false;
    if (slash == std::string_view::npos) return true;
    return calendar.empty() && t.size() - slash - 1 == 2 && AllDigits(t.substr(slash + 1));
}

int MonthOf(std::string_view t, std::string_view calendar) {
    std::string u = Upper(t);
    if (calendar == "FRENCH_R" || calendar == "HEBREW") {
        const auto& names = calendar == "HEBREW" ? HebrewMonths : FrenchMonths;
        for (std::size_t m = 0; m < names.size(); ++m)
            if (u == names[m]) return static_cast<int>(m);
        return -1;
    }
    for (std::size_t m = 0; m < 12; ++m)
        if (u == Months[m] || (calendar.empty() && u == MonthNames[m])) return static_cast<int>(m);
    return -1;
}

std::string_view MonthName(int month, std::string_view calendar) {
    auto m = static_cast<std::size_t>(month);
    return calendar == "HEBREW" ? HebrewMonths[m] : calendar == "FRENCH_R" ? FrenchMonths[m] : Months[m];
}

// A calendar date: [calendar] [[day] month] year [B.C.], in a tree's form:
// the calendar as its GEDCOM 7 word, no leading zero, the month upper case.
std::optional<std::string> PlainDate(const Tokens& all) {
    Tokens t = all;
    std::string calendar;
    if (!t.empty())
        for (const auto& c : Calendars)
            if (Upper(t[0]) == c.word) {
                calendar = c.word == "GREGORIAN" ? "" : std::string(c.word);
                t.erase(t.begin());
                break;
            }
    std::size_t n = t.size();
    std::string era;
    if (n >= 2 && (calendar.empty() || calendar == "JULIAN")) {
        std::string last = Upper(t[n - 1]);
        if (last == "B.C." || last == "BC" || last == "BCE") {
            era = " B.C.";
            --n;
        }
    }
    if (n == 0 || n > 3 || !IsYear(t[n - 1], calendar)) return std::nullopt;
    std::string date(t[n - 1]);
    if (n >= 2) {
        int month = MonthOf(t[n - 2], calendar);
        if (month < 0) return std::nullopt;
        date = std::string(MonthName(month, calendar)) + " " + date;
    }
    if (n == 3) {
        if (!AllDigits(t[0]) || t[0].size() > 2) return std::nullopt;
        int day = std::stoi(std::string(t[0]));
        if (day < 1 || day > 31) return std::nullopt;
        date = std::to_string(day) + " " + date;
    }
    return (calendar.empty() ? "" : calendar + " ") + date + era;
}

Tokens Slice(const Tokens& t, std::size_t from, std::size_t to) { return Tokens(t.begin() + from, t.begin() + to); }

// A GEDCOM date value (calendar date, approximated date, range or period),
// read without regard to case; its tree form. plain tells a calendar date.
std::optional<std::string> DateValue(const Tokens& t, bool& plain) {
    plain = false;
    if (t.empty()) return std::nullopt;
    if (auto d = PlainDate(t)) {
        plain = true;
        return d;
    }
    std::string first = Upper(t[0]);
    Tokens rest = Slice(t, 1, t.size());
    for (const char* word : {"ABT", "CAL", "EST", "BEF", "AFT", "TO"})
        if (first == word)
            if (auto d = PlainDate(rest)) return first + " " + *d;
    for (auto [from, to] : {std::pair{"BET", "AND"}, std::pair{"FROM", "TO"}}) {
        if (first != from) continue;
        if (auto d = PlainDate(rest); d && first == "FROM") return first + " " + *d;
        for (std::size_t k = 1; k < rest.size(); ++k)
            if (Upper(rest[k]) == to) {
                auto a = PlainDate(Slice(rest, 0, k)), b = PlainDate(Slice(rest, k + 1, rest.size()));
                if (a && b) return first + " " + *a + " " + to + " " + *b;
            }
    }
    return std::nullopt;
}

struct Token {
    std::size_t begin, end;
};

std::vector<Token> Words(std::string_view s) {
    std::vector<Token> words;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t j = s.find(' ', i);
        if (j == std::string_view::npos) j = s.size();
        words.push_back({i, j});
        i = j;
    }
    return words;
}

// The calendar escapes of GEDCOM 5.5.1 as the words of GEDCOM 7.
std::string WithCalendarWords(std::string_view value) {
    std::string out(value);
    for (const auto& c : Calendars)
        for (std::size_t at = Upper(out).find(c.escape); at != std::string::npos; at = Upper(out).find(c.escape))
            out.replace(at, c.escape.size(), c.word);
    return out;
}

// The longest beginning of text that reads as a date: its tree form, where
// it ends and whether it is a calendar date.
struct LeadingDate {
    std::string date;
    std::size_t end = 0;
    bool plain = false;
};
std::optional<LeadingDate> DateAtStart(std::string_view text) {
    auto words = Words(text);
    for (std::size_t k = std::min<std::size_t>(words.size(), 12); k >= 1; --k) {
        std::size_t end = words[k - 1].end;
        if (text[end - 1] == ',') --end;
        Tokens t;
        for (std::size_t w = 0; w < k; ++w)
            t.push_back(text.substr(words[w].begin, (w + 1 == k ? end : words[w].end) - words[w].begin));
        LeadingDate found;
        if (auto date = DateValue(t, found.plain)) {
            found.date = *date;
            found.end = end;
            return found;
        }
    }
    return std::nullopt;
}

// The places that may follow a date, most exact first: the rest after
// ", " as it stands (leading commas are empty jurisdictions of the place),
// then the rest without its leading commas, blanks and an "in" or "at". A
// place that follows the date with no such mark begins with a capital ("12
// May 1900 Leeds"), so that "1900 or 1901" holds no place.
std::vector<std::string> PlacesAfter(std::string_view rest) {
    std::vector<std::string> places;
    if (rest.starts_with(", ") && rest.size() > 2) places.emplace_back(rest.substr(2));
    bool marked = false;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == ',' || rest.front() == ';')) {
        marked = marked || rest.front() != ' ';
        rest.remove_prefix(1);
    }
    std::string lead = Upper(rest.substr(0, 3));
    if (lead == "IN " || lead == "AT ") {
        rest.remove_prefix(3);
        marked = true;
    }
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    bool capital = !rest.empty() && (static_cast<unsigned char>(rest.front()) >= 0x80 || std::isupper(static_cast<unsigned char>(rest.front())));
    if (!rest.empty() && (marked || capital) && (places.empty() || places.front() != rest)) places.emplace_back(rest);
    return places;
}

// A date in a tree's form as a GEDCOM 5.5.1 DATE value.
std::string GedcomDate(const std::string& date) {
    std::string out;
    for (auto [begin, end] : Words(date)) {
        std::string_view word = std::string_view(date).substr(begin, end - begin);
        for (const auto& c : Calendars)
            if (word == c.word) word = c.escape;
        out.append(out.empty() ? "" : " ").append(word);
    }
    return out;
}

// A date with the words it was read from: the words alone when they begin
// with that very date, else both.
std::string Interpreted(const std::string& date, const std::string& words) {
    if (words.empty()) return date;
    if (auto lead = DateAtStart(words); lead && lead->date == date) return words;
    return date + " (" + words + ")";
}

constexpr std::string_view PlaceMark = "in ";

}  // namespace

std::optional<std::string> NormalDate(const std::string& value) {
    std::string words = WithCalendarWords(Trim(value));
    Tokens t;
    for (auto [begin, end] : Words(words)) t.push_back(std::string_view(words).substr(begin, end - begin));
    bool plain = false;
    return DateValue(t, plain);
}

namespace {

// The text of an event as it reads best; a phrase that ends with the place
// names it already.
std::string PlainText(const std::string& date, const std::string& phrase, const std::string& place) {
    std::string value(Trim(date)), text;
    bool words = true;  // the text holds words that may name the place
    if (value.size() >= 2 && value.front() == '(' && value.back() == ')') {
        text = value.substr(1, value.size() - 2);
    } else if (Upper(value).starts_with("INT ")) {
        std::size_t open = value.find('(');
        std::string said = open != std::string::npos && value.back() == ')'
                               ? value.substr(open + 1, value.size() - open - 2)
                               : phrase;
        auto read = NormalDate(value.substr(4, open == std::string::npos ? std::string::npos : open - 4));
        text = read ? Interpreted(*read, said) : said.empty() ? value : said;
    } else if (auto read = NormalDate(value)) {
        text = Interpreted(*read, phrase);
        words = !phrase.empty();
    } else {
        text = value.empty() ? phrase : value;  // no date any reader knows: kept as it stands
    }
    if (place.empty()) return text;
    if (text.empty()) return std::string(PlaceMark) + place;
    if (words && text.ends_with(place)) return text;  // the phrase names the place already
    return text + ", " + place;
}

// A line read as its readers read it, each reading checked against the
// text that PlainText makes of it.
EventValue SplitPlain(const std::string& text) {
    if (text.empty()) return {};
    std::vector<EventValue> candidates;
    if (auto lead = DateAtStart(text)) {
        std::string date = GedcomDate(lead->date);
        std::string_view rest = std::string_view(text).substr(lead->end);
        auto places = PlacesAfter(rest);
        places.emplace_back();
        for (const auto& place : places) candidates.push_back({date, place});
        // A date with its words in parentheses, as an interpreted date.
        if (lead->plain && rest.starts_with(" (")) {
            std::size_t close = rest.find(')');
            if (close != std::string_view::npos) {
                auto after = PlacesAfter(rest.substr(close + 1));
                after.emplace_back();
                for (const auto& place : after)
                    candidates.push_back({"INT " + date + " " + std::string(rest.substr(1, close)), place});
            }
        }
        if (lead->plain)
            for (const auto& place : places) candidates.push_back({"INT " + date + " (" + text + ")", place});
        for (const auto& place : places)
            if (!place.empty()) candidates.push_back({"(" + text + ")", place});
    } else if (text.starts_with(PlaceMark) && text.size() > PlaceMark.size()) {
        candidates.push_back({"", text.substr(PlaceMark.size())});
    }
    candidates.push_back({"(" + text + ")", ""});
    for (const auto& c : candidates)
        if (c.date.size() <= MaxDateValue && PlainText(c.date, "", c.place) == text) return c;
    return candidates.back();
}

// What a date says, whatever its form: a date, an interpreted date and its
// words, or a phrase (a form no reader knows goes out as one).
std::string DateMeaning(const std::string& date, const std::string& phrase) {
    std::string value(Trim(date));
    if (value.empty()) return phrase.empty() ? "" : "P:" + phrase;
    if (value.size() >= 2 && value.front() == '(' && value.back() == ')') return "P:" + value.substr(1, value.size() - 2);
    std::string words = phrase;
    if (Upper(value).starts_with("INT ")) {
        std::size_t open = value.find('(');
        if (open != std::string::npos && value.back() == ')') words = value.substr(open + 1, value.size() - open - 2);
        value = value.substr(4, open == std::string::npos ? std::string::npos : open - 4);
    }
    auto read = NormalDate(value);
    if (!read) return "P:" + std::string(Trim(date));
    return words.empty() ? "D:" + *read : "I:" + *read + "|" + words;
}

bool SameEvent(const EventValue& read, const std::string& date, const std::string& phrase, const std::string& place) {
    return read.place == place && DateMeaning(read.date, "") == DateMeaning(date, phrase);
}

}  // namespace

// The plain text where the export reads it back as the same date and place;
// else the date's words in parentheses, then the place: "(killed in the
// war), Verdun".
std::string EventText(const std::string& date, const std::string& phrase, const std::string& place) {
    std::string plain = PlainText(date, phrase, place);
    if (plain.empty() || SameEvent(SplitPlain(plain), date, phrase, place)) return plain;
    std::string said = "(" + PlainText(date, phrase, "") + ")";
    return place.empty() ? said : said + ", " + place;
}

EventValue SplitEvent(const std::string& text) {
    // "(words), place" or "(words)" where the import writes it so.
    if (text.starts_with("("))
        for (std::size_t close = text.find(')'); close != std::string::npos; close = text.find(')', close + 1)) {
            std::string_view rest = std::string_view(text).substr(close + 1);
            if (!rest.empty() && !(rest.starts_with(", ") && rest.size() > 2)) continue;
            EventValue e{text.substr(0, close + 1), std::string(rest.empty() ? rest : rest.substr(2))};
            if (e.date.size() <= MaxDateValue && EventText(e.date, "", e.place) == text) return e;
        }
    return SplitPlain(text);
}

std::string WithoutWords(const std::string& date) {
    std::string value(Trim(date));
    if (!Upper(value).starts_with("INT ")) return value;
    std::size_t open = value.find('(');
    auto read = NormalDate(value.substr(4, open == std::string::npos ? std::string::npos : open - 4));
    return read ? GedcomDate(*read) : value;
}

EventLine ReadEventLine(const std::string& text, std::span<const FactTag> tags) {
    for (const auto& t : tags.subspan(1))
        if (text == t.mark || (text.starts_with(t.mark) && text.size() > t.mark.size() && text[t.mark.size()] == ' '))
            return {t.tag, text.size() > t.mark.size() ? text.substr(t.mark.size() + 1) : std::string(), true};
    if (!tags[0].bare.empty() && text == tags[0].bare) return {tags[0].tag, {}, true};
    return {tags[0].tag, text, false};
}

std::string EventLineText(const FactTag& tag, const std::string& text) {
    if (text.empty()) return std::string(tag.bare);
    return tag.mark.empty() ? text : std::string(tag.mark) + " " + text;
}

void SplitGiven(const std::string& given, std::string& first, std::string& middle) {
    std::size_t cut = given.find(',');
    if (cut == std::string::npos) cut = given.find(' ');
    first = given.substr(0, cut);
    middle = cut == std::string::npos ? std::string() : given.substr(cut + 1);
}

std::string GivenValue(const std::string& first, const std::string& middle) {
    if (first.empty() && middle.empty()) return {};
    std::string readable = first.empty() ? middle : middle.empty() ? first : first + " " + middle;
    for (const std::string& c : {readable, first + "," + middle}) {
        std::string f, m;
        SplitGiven(c, f, m);
        if (f == first && m == middle) return c;
    }
    return {};
}

std::vector<std::string> WrapLines(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string_view rest = text;
    for (;;) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        while (line.size() > width) {  // by views, so that a long line costs its length once
            std::size_t blank = line.rfind(' ', width);
            std::size_t cut = blank == std::string_view::npos || blank == 0 ? width : blank;
            lines.emplace_back(line.substr(0, cut));
            std::size_t next = line.find_first_not_of(' ', cut);
            line = next == std::string_view::npos ? std::string_view() : line.substr(next);
        }
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace gedcom

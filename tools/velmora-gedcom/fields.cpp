// How a tree's fields and GEDCOM values map onto each other. Each rule is
// written once and serves both ways: the export picks the first GEDCOM form
// that the import turns back into the very same text.
#include <array>
#include <cctype>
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

std::string Upper(std::string_view s) {
    std::string u(s);
    for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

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

// A year of three or four digits, or a dual year as 1750/51.
bool IsYear(std::string_view t) {
    auto slash = t.find('/');
    std::string_view year = t.substr(0, slash);
    if (!AllDigits(year) || year.size() < 3 || year.size() > 4) return false;
    return slash == std::string_view::npos || (t.size() - slash - 1 == 2 && AllDigits(t.substr(slash + 1)));
}

int MonthOf(std::string_view t) {
    std::string u = Upper(t);
    for (std::size_t m = 0; m < 12; ++m)
        if (u == Months[m] || u == MonthNames[m]) return static_cast<int>(m);
    return -1;
}

// A calendar date: [[day] month] year [B.C.], in its GEDCOM form.
std::optional<std::string> PlainDate(const Tokens& t) {
    std::size_t n = t.size();
    std::string era;
    if (n >= 2 && (Upper(t[n - 1]) == "B.C." || Upper(t[n - 1]) == "BC")) {
        era = " B.C.";
        --n;
    }
    if (n == 0 || n > 3 || !IsYear(t[n - 1])) return std::nullopt;
    std::string date(t[n - 1]);
    if (n >= 2) {
        int month = MonthOf(t[n - 2]);
        if (month < 0) return std::nullopt;
        date = std::string(Months[static_cast<std::size_t>(month)]) + " " + date;
    }
    if (n == 3) {
        if (!AllDigits(t[0]) || t[0].size() > 2) return std::nullopt;
        int day = std::stoi(std::string(t[0]));
        if (day < 1 || day > 31) return std::nullopt;
        date = std::to_string(day) + " " + date;
    }
    return date + era;
}

Tokens Slice(const Tokens& t, std::size_t from, std::size_t to) { return Tokens(t.begin() + from, t.begin() + to); }

// A GEDCOM date value (calendar date, approximated date, range or period),
// read without regard to case; its GEDCOM form. plain tells a calendar date.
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

// The place after a date: the rest without its leading commas, blanks and a
// leading "in" or "at".
std::string PlaceAfter(std::string_view rest) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == ',' || rest.front() == ';')) rest.remove_prefix(1);
    std::string lead = Upper(rest.substr(0, 3));
    if (lead == "IN " || lead == "AT ") rest.remove_prefix(3);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return std::string(rest);
}

}  // namespace

EventValue SplitEvent(const std::string& text) {
    if (text.empty()) return {};
    std::vector<EventValue> candidates;
    // The longest beginning of the text that reads as a date.
    auto words = Words(text);
    for (std::size_t k = words.size(); k >= 1; --k) {
        std::size_t end = words[k - 1].end;
        if (text[end - 1] == ',') --end;
        Tokens t;
        for (std::size_t w = 0; w < k; ++w)
            t.push_back(std::string_view(text).substr(words[w].begin, (w + 1 == k ? end : words[w].end) - words[w].begin));
        bool plain = false;
        auto date = DateValue(t, plain);
        if (!date) continue;
        std::string place = PlaceAfter(std::string_view(text).substr(end));
        candidates.push_back({*date, place});
        if (plain) candidates.push_back({"INT " + *date + " (" + text + ")", place});
        if (!place.empty()) candidates.push_back({"(" + text + ")", place});
        break;
    }
    candidates.push_back({"(" + text + ")", ""});
    for (const auto& c : candidates)
        if (c.date.size() <= MaxDateValue && EventText(c.date, "", c.place) == text) return c;
    return candidates.back();
}

std::string EventText(const std::string& date, const std::string& phrase, const std::string& place) {
    std::string text(Trim(date));
    if (!phrase.empty()) {
        text = phrase;
    } else if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        text = text.substr(1, text.size() - 2);
    } else if (Upper(text).starts_with("INT ") && text.back() == ')' && text.find('(') != std::string::npos) {
        std::size_t open = text.find('(');
        text = text.substr(open + 1, text.size() - open - 2);
    }
    if (place.empty()) return text;
    if (text.empty()) return place;
    if (text.ends_with(place)) return text;  // the phrase names the place already
    return text + ", " + place;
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
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (line.size() > width) {
            std::size_t blank = line.rfind(' ', width);
            std::size_t cut = blank == std::string::npos || blank == 0 ? width : blank;
            lines.push_back(line.substr(0, cut));
            std::size_t next = line.find_first_not_of(' ', cut);
            line = next == std::string::npos ? std::string() : line.substr(next);
        }
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace gedcom

/*
 * Checks how a typed event line is read, by passing tables of lines to the dates functions and
 * comparing the strings they give. The first table goes through Readable twice, once for each
 * month style, and through Year; the second goes through Split, which cuts a line into three
 * parts. Each row is checked from its own line alone, so rows can be added in any order. Lines
 * that cannot be read as a date are in both tables, because the user's words must survive there.
 */
#include "chart/dates.h"

#include <gtest/gtest.h>

namespace {

// One line and the three readings expected of it. An empty year means that no year may be claimed:
// "1900 or 1901" gives none, while "BET 1850 AND 1860" gives the range with an en dash and
// "1750/51" gives just 1750.
struct Case {
    const char* line;
    const char* shortMonths;
    const char* fullMonths;
    const char* year;
};

// GEDCOM words are read out; anything else stands as it was typed.
constexpr Case Cases[] = {
    {"14 MAR 1848", "14 Mar 1848", "14 March 1848", "1848"},
    {"07 JUN 1901, London, England", "7 Jun 1901, London, England", "7 June 1901, London, England", "1901"},
    {"ABT 1851", "c. 1851", "c. 1851", "c. 1851"},
    {"BEF 14 MAR 1920, Leeds", "bef. 14 Mar 1920, Leeds", "bef. 14 March 1920, Leeds", "bef. 1920"},
    {"AFT 1900", "aft. 1900", "aft. 1900", "aft. 1900"},
    {"EST 1700", "est. 1700", "est. 1700", "est. 1700"},
    {"CAL 1790", "calc. 1790", "calc. 1790", "calc. 1790"},
    {"BET 1850 AND 1860", "bet. 1850 and 1860", "bet. 1850 and 1860", "1850\u20131860"},
    {"FROM 1914 TO 1918", "from 1914 to 1918", "from 1914 to 1918", "1914\u20131918"},
    {"FROM 1914", "from 1914", "from 1914", "from 1914"},
    {"12 MAY 1900 Leeds", "12 May 1900 Leeds", "12 May 1900 Leeds", "1900"},
    {"1750/51", "1750/51", "1750/51", "1750"},
    {"JULIAN 1 JAN 1700", "Julian 1 Jan 1700", "Julian 1 January 1700", "1700"},
    {"500 B.C.", "500 BC", "500 BC", "500 BC"},
    {"INT 1850 (after the war)", "1850 (after the war)", "1850 (after the war)", "1850"},
    {"bur. 3 JUN 1950, Kensal Green", "bur. 3 Jun 1950, Kensal Green", "bur. 3 June 1950, Kensal Green", "1950"},
    // Phrases and words of the user's own: nothing made up.
    {"(killed in the war), Verdun", "killed in the war, Verdun", "killed in the war, Verdun", ""},
    {"(1850?), Ohio", "1850?, Ohio", "1850?, Ohio", ""},
    {"1900 or 1901", "1900 or 1901", "1900 or 1901", ""},
    {"deceased", "deceased", "deceased", ""},
    {"bur.", "bur.", "bur.", ""},
    {"in Paris", "in Paris", "in Paris", ""},
    {"", "", "", ""},
    {"MAR 1848 somewhere", "MAR 1848 somewhere", "MAR 1848 somewhere", ""},
};

TEST(Dates, ReadOutForPeople) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(dates::Readable(c.line, dates::Months::Short), c.shortMonths);
        EXPECT_EQ(dates::Readable(c.line, dates::Months::Full), c.fullMonths);
        // A qualifier stays with the year: "BEF 14 MAR 1920, Leeds" loses its day, month and place
        // but must still give "bef. 1920".
        EXPECT_EQ(dates::Year(c.line), c.year);
    }
}

}  // namespace

namespace {

// Lines cut into mark, date and place; a date this cannot read keeps the
// whole line, so no place is made of words of the user's own.
TEST(Dates, LinesSplitIntoMarkDateAndPlace) {
    struct Split {
        const char* line;
        const char* mark;
        const char* date;
        const char* place;
    } cases[] = {
        {"14 MAR 1848, Bremen", "", "14 MAR 1848", "Bremen"},
        {"07 JUN 1901, London, England", "", "07 JUN 1901", "London, England"},
        {"12 MAY 1900 Leeds", "", "12 MAY 1900", "Leeds"},
        {"ABT 1900 in Kew", "", "ABT 1900", "Kew"},
        {"BET 1850 AND 1860", "", "BET 1850 AND 1860", ""},
        {"INT 1850 (after the war), Lyon", "", "INT 1850 (after the war)", "Lyon"},
        {"bur. 3 JUN 1950, Kensal Green", "bur.", "3 JUN 1950", "Kensal Green"},
        {"(killed in the war), Verdun", "", "(killed in the war)", "Verdun"},
        {"(born in the fifties)", "", "(born in the fifties)", ""},
        {"in Paris", "", "", "Paris"},
        {"bur.", "bur.", "", ""},
        {"crem. in Golders Green", "crem.", "", "Golders Green"},
        {"1900 or 1901, Ohio", "", "1900 or 1901, Ohio", ""},
        {"Bergen", "", "Bergen", ""},
        {"", "", "", ""},
    };
    for (const Split& c : cases) {
        SCOPED_TRACE(c.line);
        // Split returns pieces of the line as typed, so "07 JUN 1901" keeps its leading zero and
        // capitals here though Readable changes them. The separators go: the comma, and the "in"
        // of "ABT 1900 in Kew".
        dates::Parts parts = dates::Split(c.line);
        EXPECT_EQ(parts.mark, c.mark);
        EXPECT_EQ(parts.date, c.date);
        EXPECT_EQ(parts.place, c.place);
    }
}

}  // namespace

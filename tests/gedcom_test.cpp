// velmora-gedcom: trees out to GEDCOM and back field by field, foreign files
// in their character sets, the limits of a tree, the choice around a root
// person, and files that must be refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "chart/published.h"
#include "gedcom.h"
#include "harness/scenario.h"
#include "harness/tree.h"
#include "platform/platform.h"
#include "store/family.h"
#include "store/records.h"
#include "store/sharing.h"
#include "store/text.h"

namespace {

using store::RecordNumber;

struct Outcome {
    int code;
    std::string out, err;
};

// "\n" ends in the text become end (CR, LF or CR LF).
std::string WithLineEnds(const std::string& text, const std::string& end) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += end;
        else
            out += c;
    }
    return out;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class Gedcom : public ::testing::Test {
protected:
    test::Scenario s;  // a temporary data folder and the headless platform

    void TearDown() override { store::ReleaseRecordTable(); }

    Outcome Tool(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        int code = gedcom::Run(args, out, err);
        return {code, out.str(), err.str()};
    }

    Outcome Import(const std::string& name, const std::string& text, std::vector<std::string> options = {}) {
        s.WriteFile(name, text);
        std::vector<std::string> args = {"import"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(s.Path(name));
        return Tool(args);
    }

    // Tree n in the record table, as the program would load it.
    void Load(int n) {
        store::AllocateRecordTable();
        store::DataDirectory.clear();
        ASSERT_TRUE(store::ReadTreeFile(s.Path("tree" + std::to_string(n) + ".vlm")));
    }

    // The tree's own lines: without its companion an export is made from
    // the records alone, as for a tree made in the program.
    void ForgetCompanion(int n) { std::filesystem::remove(s.Path("tree" + std::to_string(n) + ".ged")); }

    std::vector<std::string> Lines(int n) {
        return platform::SplitLines(s.ReadFile("tree" + std::to_string(n) + ".vlm"));
    }

    // Tree 1 out and in again as tree 2: every record comes back exactly, and
    // a free slot stays free.
    void ExpectRoundTrip(const test::Tree& tree) {
        tree.WriteTo(s, 1, "Round trip");
        for (int slot = 1; slot <= tree.Size(); ++slot) ASSERT_LE(tree.Line(slot).size(), 255u) << "slot " << slot;
        Outcome out = Tool({"export", "1", s.Path("out.ged")});
        ASSERT_EQ(out.code, 0) << out.err;
        EXPECT_EQ(out.err, "");
        Outcome in = Tool({"import", s.Path("out.ged")});
        ASSERT_EQ(in.code, 0) << in.err;
        EXPECT_EQ(in.err, "");
        auto before = Lines(1), after = Lines(2);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            char kind = before[i].empty() ? '\0' : before[i][0];
            if (kind == store::PersonRecord || kind == store::CoupleRecord)
                EXPECT_EQ(after[i], before[i]) << "slot " << i + 1;
            else
                EXPECT_TRUE(after[i].empty() || after[i][0] == store::FreeRecord) << "slot " << i + 1;
        }
        EXPECT_EQ(platform::SplitLines(s.ReadFile("family.vlm"))[1], "Round trip");
    }
};

// Date lines as people type them; each goes out as DATE and PLAC or a
// phrase and must come back to the letter.
const char* const EventTexts[] = {
    "12 MAY 1900, Malm\x94, Sweden", "12 May 1900 Leeds", "Jan 1901", "BET 1900 AND 1910",
    "FROM 1900 TO 1905",            "bef. 1900",             "1750/51",  "abt 1850, Ohio",
    "300 B.C.",                     "14 February 1901, Paris", "(unknown)", "@ sea",
    "  1900  ",                     "1900,",                 "Ohio",     "12 MAY 1900, 1900",
};

// Every field filled, sixteen marriages, thirty-two children, accents.
test::Tree RichTree() {
    test::Tree t;
    test::PersonFields head;
    head.last = "\x8Fngstr\x94m";     // Ångström
    head.first = "Fran\x87ois";        // François
    head.middle = "Jos\x82 Mar\xA1" "a";  // José María
    head.maiden = "M\x81ller";         // Müller
    head.sex = 'M';
    head.birth = EventTexts[0];
    head.death = "abt 1970 in Z\x81rich";
    head.comments = {"Mayor @ 1930-1940", "  indented", "trailing   "};
    int man = t.Person(head);
    int first = 0;
    for (int w = 0; w < 16; ++w) {
        test::PersonFields f;
        f.last = "Wife" + std::to_string(w);
        f.first = "Ren\x82" "e";
        f.middle = "\x8E" "lise";
        f.maiden = "Sch\x94" "n";
        f.sex = 'F';
        f.birth = EventTexts[w];
        f.death = EventTexts[15 - w];
        f.comments = {"note " + std::to_string(w), "", "third"};
        int wife = t.Person(f);
        int couple = t.Couple(man, wife, EventTexts[(w + 3) % 16]);
        t.SetField(couple, 4, EventTexts[(w + 7) % 16]);
        t.SetField(couple, 5, "married @ home");
        t.SetField(couple, 7, " last note line ");
        if (w == 0) first = couple;
    }
    for (int k = 1; k <= 32; ++k) {
        int child = t.Child(first, "\x8Fngstr\x94m", "Child" + std::to_string(k), "MF?"[k % 3]);
        t.SetField(child, 6, std::to_string(1925 + k));
    }
    return t;
}

// Names, links and text at their edges: blanks and commas in names, no name
// at all, a free slot, a marriage without a husband, every character of the
// code page, a record of exactly 255 characters.
test::Tree EdgeTree() {
    test::Tree t;
    auto person = [&](std::string last, std::string first, std::string middle, char sex = 'M') {
        test::PersonFields f;
        f.last = std::move(last), f.first = std::move(first), f.middle = std::move(middle), f.sex = sex;
        return t.Person(f);
    };
    int ann = person("Lee", "Mary Ann", "", 'F');     // a blank inside the first name
    int lou = person("Lee", "", "Lou", '?');          // a middle name alone
    person("Smith/Jones", "A,B", "C");                // a comma in the first name, a slash in the last
    person("", "", "", '?');                          // no name at all
    person(" Lead", " x", "y ");                      // blanks at the ends
    t.Raw("0");                                       // a deleted record leaves a free slot
    int mother = person("Solo", "Mum", "", 'F');
    int couple = t.Couple(0, mother);                 // a marriage without a husband
    t.AddChild(couple, ann);
    t.AddChild(couple, lou);
    // Every code page 437 character but the separator, spread over notes.
    std::string all;
    for (int c = 32; c < 256; ++c)
        if (c != 0xF6) all += static_cast<char>(c);
    for (std::size_t at = 0; at < all.size(); at += 3 * 48) {
        test::PersonFields f;
        f.last = "Glyphs";
        for (std::size_t i = 0; i < 3; ++i)
            if (at + i * 48 < all.size()) f.comments[i] = all.substr(at + i * 48, 48);
        t.Person(f);
    }
    // A record of exactly 255 characters.
    test::PersonFields full;
    full.last = std::string(16, 'L'), full.middle = std::string(16, 'M'), full.first = std::string(16, 'F');
    full.maiden = std::string(16, 'D'), full.birth = std::string(32, '1'), full.death = "2 JAN 1999";
    full.comments = {std::string(48, 'c'), std::string(48, 'd'), ""};
    int big = t.Person(full);
    t.SetField(big, 10, std::string(255 - t.Line(big).size(), 'e'));
    return t;
}

TEST_F(Gedcom, CommandLineAnswersHelpAndRefusesBadUsage) {
    Outcome help = Tool({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("Usage: velmora-gedcom export"), std::string::npos);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "no command given"},
        {{"convert", "x"}, "unknown command convert"},
        {{"export", "--colour", "red", "1"}, "unknown option --colour"},
        {{"export"}, "export takes a tree"},
        {{"import", "a.ged", "b.ged"}, "import takes one GEDCOM file"},
        {{"import", "--description", "", "a.ged"}, "description must not be empty"},
        {{"import", "--root"}, "--root needs a value"},
        {{"export", "91"}, "tree numbers are 1 to 90"},
    };
    for (const auto& c : cases) {
        Outcome o = Tool(c.args);
        EXPECT_EQ(o.code, 2) << c.message;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    }
    Outcome missing = Tool({"export", "5"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("tree 5 is not in"), std::string::npos) << missing.err;
}

TEST_F(Gedcom, RichTreeIsWrittenAsGedcom551) {
    RichTree().WriteTo(s, 1, "The \x8Fngstr\x94m family");
    Outcome o = Tool({"export", "1"});
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string& g = o.out;
    EXPECT_TRUE(g.starts_with("0 HEAD\r\n1 SOUR VELMORA\r\n"));
    EXPECT_TRUE(g.ends_with("0 TRLR\r\n"));
    EXPECT_EQ(Count(g, "\n"), Count(g, "\r\n"));
    for (const char* line :
         {"1 CHAR UTF-8\r\n", "1 GEDC\r\n2 VERS 5.5.1\r\n2 FORM LINEAGE-LINKED\r\n", "1 SUBM @U1@\r\n", "0 @U1@ SUBM\r\n",
          "1 NOTE The Ångström family\r\n",
          "0 @I1@ INDI\r\n1 NAME François José María /Ångström/\r\n2 GIVN François José María\r\n2 SURN Ångström\r\n"
          "1 NAME François José María /Müller/\r\n2 TYPE maiden\r\n2 SURN Müller\r\n1 SEX M\r\n"
          "1 BIRT\r\n2 DATE 12 MAY 1900\r\n2 PLAC Malmö, Sweden\r\n1 DEAT\r\n2 DATE (abt 1970 in Zürich)\r\n2 PLAC Zürich\r\n"
          "1 NOTE Mayor @@ 1930-1940\r\n2 CONT   indented\r\n2 CONT trailing   \r\n1 FAMS @F3@\r\n1 FAMS @F5@\r\n",
          "2 DATE INT 12 MAY 1900 (12 May 1900 Leeds)\r\n2 PLAC Leeds\r\n", "1 SEX U\r\n",
          "0 @F3@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 CHIL @I34@\r\n1 CHIL @I35@\r\n"}) {
        EXPECT_NE(g.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(Count(g, "1 FAMS @F"), 16u + 16u);  // the man's sixteen and one for each wife
    EXPECT_EQ(Count(g, "1 CHIL @I"), 32u);
    EXPECT_LT(g.find("1 FAMS @F31@"), g.find("1 FAMS @F33@"));
    EXPECT_LT(g.find("1 CHIL @I35@"), g.find("1 CHIL @I65@"));
}

TEST_F(Gedcom, ExportPassesTheGedcom551GrammarCheck) {
    if (std::system("perl -MGedcom -e 1 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "perl's Gedcom module is missing (Debian package libgedcom-perl): grammar check not run";
    RichTree().WriteTo(s, 1, "Grammar check");
    EdgeTree().WriteTo(s, 2, "Grammar check");
    for (int tree : {1, 2}) {
        SCOPED_TRACE(tree == 1 ? "rich tree" : "edge-case tree");
        // By the path of the tree file: family.vlm lists only the last tree.
        ASSERT_EQ(Tool({"export", s.Path("tree" + std::to_string(tree) + ".vlm"), s.Path("check.ged")}).code, 0);
        std::string command = "cd '" + s.Dir() +
                              "' && perl -MGedcom -e '$g = Gedcom->new(grammar_version => \"5.5.1\", gedcom_file => "
                              "\"check.ged\"); print $g->validate ? \"valid\" : \"invalid\"' >check.out 2>check.err";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(s.ReadFile("check.out"), "valid");
        EXPECT_EQ(s.ReadFile("check.err"), "");
    }
}

// Gramps, a peer that reads our export, finds as many real dates and places
// in it as in the file it came from, written the way other programs write.
TEST_F(Gedcom, GrampsFindsTheSameDatesAndPlacesInTheExport) {
    if (std::system("command -v gramps >/dev/null 2>&1 && /usr/bin/python3 -c 'import gramps' 2>/dev/null") != 0)
        GTEST_SKIP() << "Gramps is not installed (Debian package gramps): comparison not run";
    const std::string original =
        "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
        "0 @I1@ INDI\n1 NAME Anna /Berg/\n1 SEX F\n1 BIRT\n2 DATE 07 OCT 1808\n2 PLAC Jackson, Ohio, USA\n"
        "1 DEAT\n2 DATE 8 Jan 1883\n"
        "0 @I2@ INDI\n1 NAME Carl /Berg/\n1 SEX m\n1 BIRT\n2 PLAC Paris, France\n1 DEAT\n2 DATE abt 1890\n"
        "2 PLAC Bonn\n"
        "0 @I3@ INDI\n1 NAME Dora /Berg/\n1 SEX F\n1 CHR\n2 DATE @#DJULIAN@ 1 JAN 1700\n1 BURI\n"
        "2 DATE bet 1750 and 1760\n2 PLAC York\n"
        "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n1 CHIL @I3@\n1 MARR\n2 DATE 1 Feb 1830\n2 PLAC Leeds\n0 TRLR\n";
    ASSERT_EQ(Import("original.ged", original).code, 0);
    ASSERT_EQ(Tool({"export", "1", s.Path("ours.ged")}).code, 0);
    s.WriteFile("count.py",
                "import sys\n"
                "from gramps.gen.db.utils import open_database\n"
                "db = open_database(sys.argv[1], force_unlock=True)\n"
                "events = list(db.iter_events())\n"
                "dates = sum(1 for e in events if not e.get_date_object().is_empty()\n"
                "            and e.get_date_object().get_modifier() != e.get_date_object().MOD_TEXTONLY)\n"
                "places = sum(1 for e in events if e.get_place_handle())\n"
                "print(dates, places)\n"
                "db.close()\n");
    // Gramps keeps its databases under HOME: a private one here.
    std::string counts;
    for (const char* name : {"original", "ours"}) {
        std::string command = "cd '" + s.Dir() + "' && export HOME='" + s.Dir() + "' && gramps -y -q -C " + name +
                              " -i " + name + ".ged >gramps.log 2>&1 && /usr/bin/python3 count.py " + name +
                              " >>counts.txt 2>>gramps.log";
        ASSERT_EQ(std::system(command.c_str()), 0) << s.ReadFile("gramps.log");
    }
    auto lines = platform::SplitLines(s.ReadFile("counts.txt"));
    ASSERT_GE(lines.size(), 2u) << s.ReadFile("gramps.log");
    EXPECT_EQ(lines[0], "6 5");  // what Gramps finds in the original: six dates, five places
    EXPECT_EQ(lines[1], lines[0]);
}

TEST_F(Gedcom, RichTreeComesBackFieldByField) { ExpectRoundTrip(RichTree()); }

TEST_F(Gedcom, EdgeCaseTreeComesBackFieldByField) {
    test::Tree t = EdgeTree();
    ASSERT_EQ(t.Line(t.Size()).size(), 255u);
    ExpectRoundTrip(t);
}

TEST_F(Gedcom, LinksOfADamagedTreeThatPointNowhereAreLeftOut) {
    test::Tree t;
    int man = t.Person("Broken", "Ben");
    int wife = t.Person("Broken", "Bea", 'F');
    int couple = t.Couple(man, wife);
    int gone = t.Raw("0");                // a child deleted without its link
    t.SetField(couple, 8, std::to_string(gone));
    t.SetField(man, 13, "99");            // a second marriage beyond the tree
    t.WriteTo(s, 1, "Damaged");
    Outcome o = Tool({"export", "1"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.err.find("marriage record 3: its child, record 4, is no person; left out"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("record 1 (Ben Broken): marriage record 99 does not name this person as a partner; left out"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(o.out.find("@I4@"), std::string::npos);
    EXPECT_EQ(o.out.find("@F99@"), std::string::npos);
    EXPECT_NE(o.out.find("0 @F3@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n0 TRLR"), std::string::npos);
}

TEST_F(Gedcom, EventTextsSplitIntoDateAndPlaceAndComeBack) {
    struct Case {
        const char* text;
        const char* date;
        const char* place;
    } cases[] = {
        {"12 MAY 1900, Boston, Mass.", "12 MAY 1900", "Boston, Mass."},
        {"ABT 1850", "ABT 1850", ""},
        {"BET 1900 AND 1910", "BET 1900 AND 1910", ""},
        {"12 May 1900 Leeds", "INT 12 MAY 1900 (12 May 1900 Leeds)", "Leeds"},
        {"12 May 1900 in Boston", "(12 May 1900 in Boston)", "Boston"},  // INT would pass 35 characters
        {"abt 1850, Ohio", "(abt 1850, Ohio)", "Ohio"},
        {"Boston", "(Boston)", ""},
        {"12.05.1900", "(12.05.1900)", ""},
        // as the import writes a date and a place that would run together
        {"(killed in the war), Verdun", "(killed in the war)", "Verdun"},
        {"(died, aged 3), Bonn", "(died, aged 3)", "Bonn"},
        {"4 AUG 1900, ,,London,England", "4 AUG 1900", ",,London,England"},
        {"1760 (circa), ,,Lyon,France", "INT 1760 (circa)", ",,Lyon,France"},
        {"(1850?), Ohio", "(1850?)", "Ohio"},
        // as people type them: no place without its mark or a capital
        {"1900 or 1901", "INT 1900 (1900 or 1901)", ""},
        {"(unknown)", "((unknown))", ""},
    };
    for (const auto& c : cases) {
        gedcom::EventValue e = gedcom::SplitEvent(c.text);
        EXPECT_EQ(e.date, c.date) << c.text;
        EXPECT_EQ(e.place, c.place) << c.text;
        EXPECT_EQ(gedcom::EventText(e.date, "", e.place), c.text);
    }
    for (const char* text : EventTexts) {
        gedcom::EventValue e = gedcom::SplitEvent(gedcom::Cp437ToUtf8(text));
        EXPECT_LE(e.date.size(), 35u) << text;
        EXPECT_EQ(gedcom::Utf8ToCp437(gedcom::EventText(e.date, "", e.place)), text);
    }
}

// One person in each character set and line end the import reads.
TEST_F(Gedcom, ImportReadsEveryCharacterSetAndLineEnd) {
    const std::string body =
        "0 @I1@ INDI\n1 NAME Jos{e} /K{o}hler/\n1 SEX M\n1 NOTE First line con\n2 CONC tinued\n2 CONT Second line\n0 TRLR\n";
    auto text = [&](const std::string& charset, const std::string& e, const std::string& o) {
        std::string t = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n" + charset + body;
        t.replace(t.find("{e}"), 3, e);
        t.replace(t.find("{o}"), 3, o);
        return t;
    };
    auto utf16 = [](const std::string& utf8, bool big) {
        std::string out;
        for (std::size_t i = 0; i < utf8.size();) {
            unsigned char c = static_cast<unsigned char>(utf8[i]);
            int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : 2;
            char32_t u = more == 0 ? c : more == 1 ? c & 0x1F : c & 0x0F;
            for (int k = 1; k <= more; ++k) u = (u << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            i += static_cast<std::size_t>(more) + 1;
            out += big ? std::string{static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)}
                       : std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        }
        return out;
    };
    const std::string utf8 = text("1 CHAR UTF-8\n", "é", "ö");
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-8 with BOM, CR LF", "\xEF\xBB\xBF" + WithLineEnds(utf8, "\r\n")},
        {"UTF-8, CR", WithLineEnds(utf8, "\r")},
        {"UTF-16 little-endian with BOM, CR LF", utf16("\xEF\xBB\xBF" + WithLineEnds(utf8, "\r\n"), false)},
        {"UTF-16 big-endian without BOM, LF", utf16(WithLineEnds(text("1 CHAR UNICODE\n", "é", "ö"), "\n"), true)},
        {"ANSEL, LF", text("1 CHAR ANSEL\n", "\xE2" "e", "\xE8" "o")},
        {"ANSI, CR LF", WithLineEnds(text("1 CHAR ANSI\n", "\xE9", "\xF6"), "\r\n")},
        {"ASCII declared, Windows bytes", text("1 CHAR ASCII\n", "\xE9", "\xF6")},
    };
    int tree = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = Import("in.ged", c.bytes);
        ASSERT_EQ(o.code, 0) << o.err;
        Load(++tree);
        store::LoadPerson(1);
        EXPECT_EQ(store::PersonBuffer.FirstName, "Jos\x82");
        EXPECT_EQ(store::PersonBuffer.LastName, "K\x94hler");
        EXPECT_EQ(store::PersonBuffer.Comments[0], "First line continued");
        EXPECT_EQ(store::PersonBuffer.Comments[1], "Second line");
        store::ReleaseRecordTable();
    }
}

TEST_F(Gedcom, ImportReadsGedcom7SharedNotesPhrasesAndAtSigns) {
    Outcome o = Import("seven.ged",
                       "0 HEAD\n1 GEDC\n2 VERS 7.0\n0 @N1@ SNOTE @@home, see the letters of 1 MAY 1900\n"
                       "0 @I1@ INDI\n1 NAME Ann /Lee/\n1 SEX F\n1 SNOTE @N1@\n1 BIRT\n2 DATE 1 JAN 1900\n"
                       "3 PHRASE New Year's Day 1900\n2 PLAC Leeds\n1 _CUSTOM skipped\n2 _DEEPER skipped too\n"
                       "0 @S1@ SOUR\n1 TITL A source, not kept\n0 TRLR\n");
    ASSERT_EQ(o.code, 0) << o.err;
    Load(1);
    store::LoadPerson(1);
    EXPECT_EQ(store::PersonBuffer.Comments[0], "@home, see the letters of 1 MAY 1900");
    // The date with the words where they fit; here they do not.
    EXPECT_EQ(store::PersonBuffer.Birth, "1 JAN 1900, Leeds");
    EXPECT_NE(o.err.find(":10: @I1@ Ann Lee: BIRT: the words of \"1 JAN 1900 New Year's Day 1900\" left out"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(store::SlotKind(2), '\0');  // the source is no record of the tree
}

TEST_F(Gedcom, WhatDoesNotFitIsCutOrLeftOutAndReported) {
    std::string g = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
                    "0 @I1@ INDI\n1 NAME Bartholomew-Alexander Maximilian /Featherstonehaugh-Smythe/\n1 SEX M\n"
                    "1 BIRT\n2 DATE 24 MAY 1819\n2 PLAC Kensington Palace,London,Middlesex,England\n"
                    "1 NOTE " + std::string(200, 'n') + "\n";
    for (int f = 1; f <= 17; ++f) g += "1 FAMS @F" + std::to_string(f) + "@\n";
    for (int w = 2; w <= 18; ++w)
        g += "0 @I" + std::to_string(w) + "@ INDI\n1 NAME Őrsi ÷ Łucja /Dvořák/\n1 SEX F\n";
    for (int k = 19; k <= 51; ++k) g += "0 @I" + std::to_string(k) + "@ INDI\n1 NAME Kid" + std::to_string(k) + " /X/\n";
    for (int f = 1; f <= 17; ++f) {
        g += "0 @F" + std::to_string(f) + "@ FAM\n1 HUSB @I1@\n1 WIFE @I" + std::to_string(f + 1) + "@\n";
        if (f == 1)
            for (int k = 19; k <= 51; ++k) g += "1 CHIL @I" + std::to_string(k) + "@\n";
    }
    g += "0 TRLR\n";
    Outcome o = Import("limits.ged", g, {"--verbose"});
    ASSERT_EQ(o.code, 0) << o.err;
    for (const char* report :
         {":5: @I1@ Bartholomew-Alexander Maximilian Featherstonehaugh-Smythe: last name cut to 16 characters: "
          "\"Featherstonehaug\"",
          ": first name cut to 16 characters: \"Bartholomew-Alex\"", ": note line 3 cut to ",  // the record keeps within 255 characters ": birth cut to 30 characters: \"24 MAY 1819, Kensington Palace\"",
          ": note cut to three lines of 48 characters, 56 characters left out",
          ": marriage @F17@ left out on both sides: a person holds 16 marriages",
          ": child @I51@ Kid51 X left out on both sides: a marriage holds 32 children"}) {
        EXPECT_NE(o.err.find(report), std::string::npos) << report << "\n" << o.err;
    }
    Load(1);
    store::LoadPerson(1);
    EXPECT_EQ(store::SpouseCount(), 16);
    EXPECT_LE(store::Slot(1).size(), 255u);
    EXPECT_EQ(store::PersonBuffer.Comments[0], std::string(48, 'n'));
    store::LoadPerson(2);
    EXPECT_EQ(store::PersonBuffer.FirstName, "Orsi");  // ő to o
    EXPECT_EQ(store::PersonBuffer.MiddleName, "/ Lucja");  // ÷ kept out of the field
    EXPECT_EQ(store::PersonBuffer.LastName, "Dvor\xA0k");
    store::LoadCouple(52);
    EXPECT_EQ(store::ChildCount(), 32);
    EXPECT_EQ(store::CoupleBuffer.Children[31], "50");
    // The links left out are gone from both ends: the 33rd child has no
    // father, the 17th marriage no husband.
    store::LoadPerson(51);
    EXPECT_EQ(store::PersonBuffer.Father, "");
    store::LoadCouple(68);
    EXPECT_EQ(store::CoupleBuffer.Husband, "");
    EXPECT_EQ(store::CoupleBuffer.Wife, "18");
    const std::string file = s.ReadFile("tree1.vlm");
    EXPECT_EQ(Count(file, "?"), 33u);  // the sex of the 33 children: no character became a question mark
    for (const auto& line : platform::SplitLines(file)) {
        if (line.empty()) continue;
        EXPECT_EQ(Count(line, "\xF6"), line[0] == '1' ? 27u : 39u) << line;
    }
}

// Small files from other programs, each showing one rule of the import:
// what the tree holds, the lines its export writes, the remark it gives;
// and every one comes back identically from its own export.
TEST_F(Gedcom, ForeignFactsAreCarriedOverOrReported) {
    struct Case {
        const char* name;
        std::string person;            // the lines of @I1@ after its NAME
        const char* field;             // "birth", "death", "first", "middle", "last", "sex", "comment"
        std::string tree;              // what that field holds (code page 437)
        std::string exported;          // lines of the export, CR LF
        std::string remark;            // in the report on standard error; "" for none
    } cases[] = {
        {"leading zero", "1 BIRT\n2 DATE 07 OCT 1808\n2 PLAC Jackson, Ohio, USA\n", "birth",
         "7 OCT 1808, Jackson, Ohio, USA", "1 BIRT\r\n2 DATE 7 OCT 1808\r\n2 PLAC Jackson, Ohio, USA\r\n", ""},
        {"month in mixed case", "1 BIRT\n2 DATE 8 Jan 1833\n", "birth", "8 JAN 1833", "2 DATE 8 JAN 1833\r\n", ""},
        {"approximate, lower case", "1 BIRT\n2 DATE abt 1850\n", "birth", "ABT 1850", "2 DATE ABT 1850\r\n", ""},
        {"range", "1 DEAT\n2 DATE bet 1900 and 1910\n", "death", "BET 1900 AND 1910",
         "2 DATE BET 1900 AND 1910\r\n", ""},
        {"Julian calendar", "1 BIRT\n2 DATE @#DJULIAN@ 1 JAN 1700\n", "birth", "JULIAN 1 JAN 1700",
         "2 DATE @#DJULIAN@ 1 JAN 1700\r\n", ""},
        {"GEDCOM 7 calendar and epoch", "1 BIRT\n2 DATE JULIAN 44 BCE\n", "birth", "JULIAN 44 B.C.",
         "2 DATE @#DJULIAN@ 44 B.C.\r\n", ""},
        {"French calendar", "1 BIRT\n2 DATE @#DFRENCH R@ 1 VEND 12\n", "birth", "FRENCH_R 1 VEND 12",
         "2 DATE @#DFRENCH R@ 1 VEND 12\r\n", ""},
        {"place alone", "1 BIRT\n2 PLAC Paris, France\n", "birth", "in Paris, France",
         "1 BIRT\r\n2 PLAC Paris, France\r\n1 ", ""},
        {"interpreted date keeps its words", "1 BIRT\n2 DATE INT 12 MAY 1900 (about noon)\n", "birth",
         "12 MAY 1900 (about noon)", "2 DATE INT 12 MAY 1900 (about noon)\r\n", ""},
        {"phrase", "1 DEAT\n2 DATE (lost at sea)\n", "death", "lost at sea", "2 DATE (lost at sea)\r\n", ""},
        {"sex in words", "1 SEX Male\n", "sex", "M", "1 SEX M\r\n", ""},
        {"sex in lower case with CONT", "1 SEX f\n2 CONT emale\n", "sex", "F", "1 SEX F\r\n", ""},
        {"sex unknown", "1 SEX X\n", "sex", "?", "1 SEX U\r\n", "@I1@ Ludwig Beethoven: SEX \"X\" read as unknown"},
        {"surname particle", "2 SPFX van\n2 SURN Beethoven\n", "last", "van Beethoven",
         "1 NAME Ludwig /van Beethoven/\r\n", ""},
        {"suffix", "2 NSFX Jr.\n", "last", "Beethoven Jr.", "2 SURN Beethoven Jr.\r\n", ""},
        {"christening for a birth", "1 CHR\n2 DATE 3 MAR 1801\n2 PLAC Bonn\n", "birth", "chr. 3 MAR 1801, Bonn",
         "1 CHR\r\n2 DATE 3 MAR 1801\r\n2 PLAC Bonn\r\n", ""},
        {"burial for a death", "1 BURI\n2 PLAC Vienna\n", "death", "bur. in Vienna", "1 BURI\r\n2 PLAC Vienna\r\n",
         ""},
        {"death known, no date", "1 DEAT Y\n", "death", "deceased", "1 DEAT Y\r\n", ""},
        {"cremation alone", "1 CREM\n", "death", "crem.", "1 CREM\r\n", ""},
        {"occupation in the comments", "1 NOTE Composer.\n1 OCCU Pianist\n", "comment", "Occupation: Pianist",
         "1 NOTE Composer.\r\n2 CONT Occupation: Pianist\r\n", ""},
        {"christening beside a birth", "1 BIRT\n2 DATE 1770\n1 CHR\n2 DATE 17 DEC 1770\n", "birth", "1770",
         "2 DATE 1770\r\n", "@I1@ Ludwig Beethoven: 1 CHR not carried over"},
        {"adoption", "1 FAMC @F1@\n2 PEDI adopted\n", "birth", "", "1 FAMC @F2@\r\n",
         "@I1@ Ludwig Beethoven: 2 PEDI adopted not carried over"},
    };
    int tree = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string g = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ludwig /Beethoven/\n" +
                        c.person + "0 @F1@ FAM\n1 CHIL @I1@\n0 TRLR\n";
        Outcome in = Import("case.ged", g, {"--verbose"});
        ASSERT_EQ(in.code, 0) << in.err;
        if (c.remark.empty())
            EXPECT_EQ(in.err, "");
        else
            EXPECT_NE(in.err.find(c.remark), std::string::npos) << in.err;
        int first = ++tree;
        Load(first);
        store::LoadPerson(1);
        const store::Person& p = store::PersonBuffer;
        std::string field = std::string(c.field) == "birth"    ? p.Birth
                            : std::string(c.field) == "death"  ? p.Death
                            : std::string(c.field) == "first"  ? p.FirstName
                            : std::string(c.field) == "middle" ? p.MiddleName
                            : std::string(c.field) == "last"   ? p.LastName
                            : std::string(c.field) == "sex"    ? p.Sex
                                                               : p.Comments[1];
        EXPECT_EQ(field, c.tree);
        store::ReleaseRecordTable();
        ForgetCompanion(first);
        Outcome out = Tool({"export", std::to_string(first), s.Path("case-out.ged")});
        ASSERT_EQ(out.code, 0) << out.err;
        EXPECT_NE(s.ReadFile("case-out.ged").find(c.exported), std::string::npos) << s.ReadFile("case-out.ged");
        Outcome again = Tool({"import", s.Path("case-out.ged")});
        ASSERT_EQ(again.code, 0) << again.err;
        EXPECT_EQ(again.err, "");
        EXPECT_EQ(Lines(++tree), Lines(first));
    }
}

// Names as other programs write them: GIVN shorter than the name, a name
// longer than its field.
TEST_F(Gedcom, NamesKeepTheirWholeGivenPartAndNoBlankFromACut) {
    Outcome o = Import("names.ged",
                       "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Joseph Tag /Smith/\n2 GIVN Joseph\n2 SURN Smith\n"
                       "0 @I2@ INDI\n1 NAME Ann /Abcdefghijklmno pqr/\n0 @I3@ INDI\n1 NAME Mary Ann /Lee/\n"
                       "2 GIVN Mary Ann,\n0 TRLR\n");
    ASSERT_EQ(o.code, 0) << o.err;
    Load(1);
    store::LoadPerson(1);
    EXPECT_EQ(store::PersonBuffer.FirstName, "Joseph");
    EXPECT_EQ(store::PersonBuffer.MiddleName, "Tag");
    store::LoadPerson(2);
    EXPECT_EQ(store::PersonBuffer.LastName, "Abcdefghijklmno");
    store::LoadPerson(3);
    EXPECT_EQ(store::PersonBuffer.FirstName, "Mary Ann");  // GIVN marks where the first name ends
    EXPECT_NE(o.err.find("last name cut to 15 characters: \"Abcdefghijklmno\""), std::string::npos) << o.err;
}

// The lines of one record of an export, from its "0 @xref@" line to the next
// record.
std::string RecordOf(const std::string& ged, const std::string& xref) {
    std::size_t at = ged.find("0 @" + xref + "@ ");
    if (at == std::string::npos) return {};
    return ged.substr(at, ged.find("\r\n0 ", at) - at + 2);
}

// Every NAME line of an export holds no more than the two slashes around
// the surname.
void ExpectNamesWithTwoSlashesAtMost(const std::string& ged) {
    for (const auto& line : platform::SplitLines(ged))
        if (line.starts_with("1 NAME ")) {
            EXPECT_LE(Count(line, "/"), 2u) << line;
        }
}

// Y, N and a date on an event: N says it did not happen and is left out,
// with a remark; Y and a date are the event, and the export says so.
TEST_F(Gedcom, EventsSaidNotToHaveHappenedAreLeftOut) {
    struct Case {
        const char* name;
        std::string family, person;  // lines after the FAM's HUSB and WIFE, after @I1@'s NAME
        const char* field;           // "divorce", "marriage" or "death"
        const char* tree;
        const char* exported;  // in the export; "" for nothing of the tag
        const char* remark;    // "" for none
    } cases[] = {
        {"DIV N", "1 DIV N\n1 MARR\n2 DATE 10 FEB 1840\n", "", "divorce", "", "",
         ":10: @F1@ (Albert Coburg and Victoria Hanover): 1 DIV N left out: the file says this did not happen"},
        {"DIV n in lower case", "1 DIV n\n", "", "divorce", "", "", "1 DIV n left out"},
        {"DIV Y", "1 DIV Y\n", "", "divorce", "divorced", "1 DIV\r\n", ""},
        {"DIV without a value", "1 DIV\n", "", "divorce", "divorced", "1 DIV\r\n", ""},
        {"dated divorce", "1 DIV\n2 DATE 1 MAR 1901\n", "", "divorce", "1 MAR 1901", "1 DIV\r\n2 DATE 1 MAR 1901\r\n", ""},
        {"MARR N", "1 MARR N\n", "", "marriage", "", "", "1 MARR N left out"},
        {"DEAT N, burial still taken", "", "1 DEAT N\n1 BURI\n2 PLAC Windsor\n", "death", "bur. in Windsor",
         "1 BURI\r\n2 PLAC Windsor\r\n", "1 DEAT N left out"},
        {"DEAT with a text", "", "1 DEAT Whitesides Cemetery\n2 DATE 1890\n", "death", "1890", "1 DEAT\r\n2 DATE 1890\r\n",
         "@I1@ Victoria Hanover: DEAT \"Whitesides Cemetery\" not carried over: the tree keeps an event's date and place "
         "only"},
        {"bare death and a dated burial", "", "1 DEAT Y\n1 BURI\n2 DATE 3 JUN 1950\n2 PLAC Windsor\n", "death",
         "bur. 3 JUN 1950, Windsor", "1 BURI\r\n2 DATE 3 JUN 1950\r\n2 PLAC Windsor\r\n", ""},
        {"bare death and a bare burial", "", "1 DEAT Y\n1 BURI\n", "death", "deceased", "1 DEAT Y\r\n", ""},
    };
    int tree = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string g = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Victoria /Hanover/\n" + c.person +
                        "0 @I2@ INDI\n1 NAME Albert /Coburg/\n0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n" + c.family +
                        "0 TRLR\n";
        Outcome in = Import("events.ged", g, {"--verbose"});
        ASSERT_EQ(in.code, 0) << in.err;
        if (*c.remark)
            EXPECT_NE(in.err.find(c.remark), std::string::npos) << in.err;
        else
            EXPECT_EQ(in.err, "");
        int first = ++tree;
        Load(first);
        store::LoadPerson(1);
        store::LoadCouple(3);
        std::string field = std::string(c.field) == "divorce"    ? store::CoupleBuffer.Divorce
                            : std::string(c.field) == "marriage" ? store::CoupleBuffer.Marriage
                                                                 : store::PersonBuffer.Death;
        EXPECT_EQ(field, c.tree);
        store::ReleaseRecordTable();
        ForgetCompanion(first);
        ASSERT_EQ(Tool({"export", std::to_string(first), s.Path("events-out.ged")}).code, 0);
        std::string ged = s.ReadFile("events-out.ged");
        if (*c.exported) {
            EXPECT_NE(ged.find(c.exported), std::string::npos) << ged;
        } else {
            EXPECT_EQ(ged.find(std::string("1 ") + (c.field[0] == 'd' ? "DIV" : "MARR")), std::string::npos) << ged;
        }
        Outcome again = Tool({"import", s.Path("events-out.ged")});
        ASSERT_EQ(again.code, 0) << again.err;
        EXPECT_EQ(again.err, "");
        EXPECT_EQ(Lines(++tree), Lines(first));
    }
}

// Every date form beside every kind of place: the tree line shows both,
// the export gives both back apart and exactly (a form no reader knows as
// a phrase of the same words), and its import gives the same line again.
TEST_F(Gedcom, DatesAndPlacesComeBackApartWhateverTheirForm) {
    struct Date {
        const char* value;     // DATE in the file; "" for none
        const char* tree;      // the date's part of the tree line
        const char* exported;  // DATE in the export
    } dates[] = {
        {"(killed in war)", "(killed in war)", "(killed in war)"},
        {"(died, aged 3)", "(died, aged 3)", "(died, aged 3)"},
        {"INT 1760 (circa)", "1760 (circa)", "INT 1760 (circa)"},
        {"abt 1850", "ABT 1850", "ABT 1850"},
        {"300 B.C.", "300 B.C.", "300 B.C."},
        {"1850?", "(1850?)", "(1850?)"},
        {"Spring 1850", "(Spring 1850)", "(Spring 1850)"},
        {"04 AUG 1900", "4 AUG 1900", "4 AUG 1900"},
        {"", "", ""},
    };
    const char* const places[] = {"", "Verdun", ",,Lyon,France", "Paris, France", ", Kent"};
    int tree = 0;
    for (const auto& d : dates)
        for (const char* place : places) {
            if (!*d.value && !*place) continue;
            SCOPED_TRACE(std::string(d.value) + " | " + place);
            std::string g = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Lee/\n1 BIRT\n";
            if (*d.value) g += std::string("2 DATE ") + d.value + "\n";
            if (*place) g += std::string("2 PLAC ") + place + "\n";
            Outcome in = Import("dates.ged", g + "0 TRLR\n");
            ASSERT_EQ(in.code, 0) << in.err;
            EXPECT_EQ(in.err, "");
            int first = ++tree;
            Load(first);
            store::LoadPerson(1);
            const std::string birth = store::PersonBuffer.Birth;
            // The date first (a phrase keeps its parentheses where a place
            // follows it), then the place.
            std::string said = *place || *d.tree != '(' ? d.tree : std::string(d.tree + 1, std::strlen(d.tree) - 2);
            EXPECT_TRUE(birth.starts_with(*d.tree ? said : "in ")) << birth;
            EXPECT_TRUE(birth.ends_with(place)) << birth;
            store::ReleaseRecordTable();
            ForgetCompanion(first);
            ASSERT_EQ(Tool({"export", std::to_string(first), s.Path("dates-out.ged")}).code, 0);
            std::string indi = RecordOf(s.ReadFile("dates-out.ged"), "I1");
            std::string expected = "1 BIRT\r\n";
            if (*d.exported) expected += std::string("2 DATE ") + d.exported + "\r\n";
            if (*place) expected += std::string("2 PLAC ") + place + "\r\n";
            EXPECT_NE(indi.find(expected), std::string::npos) << indi;
            Outcome again = Tool({"import", s.Path("dates-out.ged")});
            ASSERT_EQ(again.code, 0) << again.err;
            EXPECT_EQ(again.err, "");
            EXPECT_EQ(Lines(++tree), Lines(first));
        }
}

// A line that cannot hold the date and the whole place keeps the date and
// the first parts of the place, and says which part went.
TEST_F(Gedcom, AnEventTooLongForItsLineSaysWhichPartWasCut) {
    struct Case {
        const char* date;
        const char* place;
        const char* tree;
        const char* remark;
    } cases[] = {
        {"24 MAY 1819", "Kensington Palace,London,Middlesex,England", "24 MAY 1819, Kensington Palace",
         "BIRT: place \"Kensington Palace,London,Middlesex,England\" cut to \"Kensington Palace\"; the line holds 32 "
         "characters"},
        {"(killed in the war)", "Kensington Palace,London", "killed in the war",
         "BIRT: place \"Kensington Palace,London\" left out; the line holds 32 characters"},
        {"4 AUG 1900", ",,Chapel Royal,St. James Palace,England", "4 AUG 1900, ,,Chapel Royal",
         "BIRT: place \",,Chapel Royal,St. James Palace,England\" cut to \",,Chapel Royal\""},
        {"(a phrase far longer than the line of a tree)", "", "a phrase far longer than the lin",
         "BIRT: date \"(a phrase far longer than the line of a tree)\" cut to \"(a phrase far longer than the "
         "lin)\"; the line holds 32 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        std::string g = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Lee/\n1 BIRT\n2 DATE " + std::string(c.date) + "\n";
        if (*c.place) g += "2 PLAC " + std::string(c.place) + "\n";
        Outcome in = Import("long.ged", g + "0 TRLR\n");
        ASSERT_EQ(in.code, 0) << in.err;
        EXPECT_NE(in.err.find(std::string("@I1@ Ann Lee: ") + c.remark), std::string::npos) << in.err;
        Load(1);
        store::LoadPerson(1);
        EXPECT_EQ(store::PersonBuffer.Birth, c.tree);
        store::ReleaseRecordTable();
        std::filesystem::remove(s.Path("tree1.vlm"));
        s.WriteFile("family.vlm", "");
    }
}

// Letters beyond code page 437 become their nearest Latin letters, each
// word reported as it was and as it is written; a name of which nothing is
// left is reported lost.
TEST_F(Gedcom, EveryChangedLetterIsReportedWithItsRecord) {
    struct Case {
        const char* script;
        const char* name;        // NAME in the file
        const char* place;       // PLAC of the birth
        const char* first;       // in the tree (code page 437)
        const char* last;
        const char* birth;
        std::vector<std::string> remarks;
    } cases[] = {
        {"Polish", "Jan /Zieliński/", "Łódź", "Jan", "Zielinski", "in L\xA2" "dz",
         {"@I1@ Jan Zieliński: last name: \"Zieliński\" as \"Zielinski\"", "@I1@ Jan Zieliński: birth: \"Łódź\" as \"Lódz\""}},
        {"Czech", "Antonín /Dvořák/", "Nelahozeves", "Anton\xA1n", "Dvor\xA0k", "in Nelahozeves",
         {"@I1@ Antonín Dvořák: last name: \"Dvořák\" as \"Dvorák\""}},
        {"Cyrillic", "Иван /Зыков/", "Москва", "Ivan", "Zykov", "in Moskva",
         {"first name: \"Иван\" as \"Ivan\"", "last name: \"Зыков\" as \"Zykov\"", "birth: \"Москва\" as \"Moskva\""}},
        {"Greek, in one script", "Γιώργος /Παπαδόπουλος/", "Αθήνα", "Giorgos", "Papadopoulos", "in Athina",
         {"first name: \"Γιώργος\" as \"Giorgos\"", "last name: \"Παπαδόπουλος\" as \"Papadopoulos\"",
          "birth: \"Αθήνα\" as \"Athina\""}},
        {"Chinese", "秀英 /王/", "北京", "", "", "",
         {"@I1@ 秀英 王: first name \"秀英\" lost: code page 437 has none of its letters",
          "@I1@ 秀英 王: last name \"王\" lost: code page 437 has none of its letters",
          "@I1@ 秀英 王: BIRT: place \"北京\" lost: code page 437 has none of its letters"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::string g = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME " + std::string(c.name) + "\n1 BIRT\n2 PLAC " + c.place +
                        "\n0 TRLR\n";
        Outcome in = Import("letters.ged", g, {"--verbose"});
        ASSERT_EQ(in.code, 0) << in.err;
        for (const auto& remark : c.remarks) EXPECT_NE(in.err.find(remark), std::string::npos) << remark << "\n" << in.err;
        EXPECT_EQ(Count(in.err, "\n"), c.remarks.size()) << in.err;
        Load(1);
        store::LoadPerson(1);
        EXPECT_EQ(store::PersonBuffer.FirstName, c.first);
        EXPECT_EQ(store::PersonBuffer.LastName, c.last);
        EXPECT_EQ(store::PersonBuffer.Birth, c.birth);
        store::ReleaseRecordTable();
        std::filesystem::remove(s.Path("tree1.vlm"));
        s.WriteFile("family.vlm", "");
    }
    // Without --verbose, a count of the kind and its first lines.
    std::string g = "0 HEAD\n1 CHAR UTF-8\n";
    for (int i = 1; i <= 5; ++i) g += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME Anna /Zielińska/\n";
    Outcome o = Import("many.ged", g + "0 TRLR\n");
    EXPECT_NE(o.err.find("5 remarks; by kind (--verbose lists every one):\n  5  letters changed\n"), std::string::npos) << o.err;
    EXPECT_EQ(Count(o.err, "\"Zielińska\" as \"Zielinska\""), 3u) << o.err;
}

// Name layouts of other programs: no slashes with SURN or GIVN, the
// surname first, more than two slashes; and no NAME written back with more
// than two.
TEST_F(Gedcom, NamesWithoutOrWithExtraSlashesReadAsGedcomReadersDo) {
    struct Case {
        std::string lines;  // NAME and its parts
        const char* first;
        const char* middle;
        const char* last;
        const char* exported;  // NAME line of the export
    } cases[] = {
        {"1 NAME John Smith\n2 SURN Smith\n", "John", "", "Smith", "1 NAME John /Smith/\r\n"},
        {"1 NAME John Paul Smith\n2 GIVN John Paul\n", "John", "Paul", "Smith", "1 NAME John Paul /Smith/\r\n"},
        {"1 NAME John Smith\n", "John", "Smith", "", "1 NAME John Smith //\r\n"},
        {"1 NAME John,Smith\n2 SURN Smith\n", "John", "Smith", "Smith", "1 NAME John Smith /Smith/\r\n"},
        {"1 NAME /Ramalingam/ Vejayarani\n2 GIVN Vejayarani\n2 SURN Ramalingam\n", "Vejayarani", "", "Ramalingam",
         "1 NAME Vejayarani /Ramalingam/\r\n"},
        {"1 NAME Gerald R/Jr/Ford/\n", "Gerald", "R", "Jr Ford", "1 NAME Gerald R /Jr Ford/\r\n"},
        {"1 NAME Ann /Smith/Jones/\n2 SURN Smith/Jones\n", "Ann", "", "Smith/Jones", "1 NAME Ann /Smith Jones/\r\n"},
    };
    int tree = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        Outcome in = Import("names.ged", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n" + c.lines + "0 TRLR\n");
        ASSERT_EQ(in.code, 0) << in.err;
        EXPECT_EQ(in.err, "");
        int first = ++tree;
        Load(first);
        store::LoadPerson(1);
        EXPECT_EQ(store::PersonBuffer.FirstName, c.first);
        EXPECT_EQ(store::PersonBuffer.MiddleName, c.middle);
        EXPECT_EQ(store::PersonBuffer.LastName, c.last);
        store::ReleaseRecordTable();
        ForgetCompanion(first);
        ASSERT_EQ(Tool({"export", std::to_string(first), s.Path("names-out.ged")}).code, 0);
        std::string ged = s.ReadFile("names-out.ged");
        EXPECT_NE(ged.find(c.exported), std::string::npos) << ged;
        ExpectNamesWithTwoSlashesAtMost(ged);
        ASSERT_EQ(Tool({"import", s.Path("names-out.ged")}).code, 0);
        EXPECT_EQ(Lines(++tree), Lines(first));
    }
    EdgeTree().WriteTo(s, 90, "Slashes in names");
    ASSERT_EQ(Tool({"export", "90", s.Path("edge.ged")}).code, 0);
    ExpectNamesWithTwoSlashesAtMost(s.ReadFile("edge.ged"));
}

// The summary agrees with its numbers, and a remark is never cut short of
// its reason.
TEST_F(Gedcom, TheSummaryCountsInTheRightNumberAndRemarksStayWhole) {
    std::string place(150, 'p');
    Outcome o = Import("one.ged", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Lee/\n1 BIRT\n2 DATE 1900\n2 PLAC Leeds," +
                                      place + "\n0 @F1@ FAM\n1 WIFE @I1@\n0 TRLR\n");
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find(": 1 person and 1 marriage from "), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("; 1 remark on standard error."), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("cut to \"Leeds\"; the line holds 32 characters\n"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("\xE2\x80\xA6"), std::string::npos) << o.err;
}

// Bytes no GEDCOM line should hold are repaired and reported with their
// line, in valid UTF-8; what follows the last line is reported.
TEST_F(Gedcom, BadBytesAndTrailingLinesAreReportedWithTheirLine) {
    std::string g = std::string("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NA") + '\0' +
                    "ME Ann /Lee/\n1 NOTE caf\xE9 and \xFF\n0 TRLR\n0 @I2@ INDI\n";
    Outcome o = Import("bytes.ged", g, {"--verbose"});
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string path = s.Path("bytes.ged");
    EXPECT_NE(o.err.find(path + ":4: NUL bytes removed from the line"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(path + ":5: bytes that are no UTF-8 read as Windows-1252 (ANSI): 1 NOTE café and ÿ"),
              std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find(path + ":7: the lines after 0 TRLR are left aside"), std::string::npos) << o.err;
    EXPECT_TRUE(gedcom::RepairedUtf8(o.err).empty());  // the report is valid UTF-8
    Load(1);
    store::LoadPerson(1);
    EXPECT_EQ(store::PersonName(1), "Ann Lee");
    EXPECT_EQ(store::PersonBuffer.Comments[0], "caf\x82 and \x98");
}

// Without --verbose a count for each kind and its first lines only.
TEST_F(Gedcom, TheReportSumsUpEachKind) {
    std::string g = "0 HEAD\n1 CHAR UTF-8\n";
    for (int i = 1; i <= 10; ++i)
        g += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME P" + std::to_string(i) + " /Q/\n1 SOUR @S1@\n1 SEX ?\n";
    g += "0 @S1@ SOUR\n1 TITL Parish book\n0 TRLR\n";
    Outcome o = Import("many.ged", g);
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.err.find("21 remarks; by kind (--verbose lists every one):\n  10  SOUR not carried over\n"
                         "  10  sex unknown\n  1  SOUR record not carried over\n"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(Count(o.err, "1 SOUR @S1@ not carried over"), 3u);
    EXPECT_EQ(Count(o.err, "read as unknown"), 3u);
    EXPECT_NE(o.err.find(":43: @S1@ SOUR record not carried over"), std::string::npos) << o.err;
    Outcome all = Import("many.ged", g, {"--verbose"});
    EXPECT_EQ(Count(all.err, "1 SOUR @S1@ not carried over"), 10u);
}

// A chain of families: each couple's son marries in the next one.
std::string ChainFile(int families) {
    std::string g = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";
    for (int f = 0; f < families; ++f) {
        g += "0 @I" + std::to_string(2 * f) + "@ INDI\n1 NAME Son" + std::to_string(f) + " /Chain/\n1 SEX M\n";
        g += "0 @I" + std::to_string(2 * f + 1) + "@ INDI\n1 NAME Wife" + std::to_string(f) + " /Other/\n1 SEX F\n";
        g += "0 @F" + std::to_string(f) + "@ FAM\n1 HUSB @I" + std::to_string(2 * f) + "@\n1 WIFE @I" +
             std::to_string(2 * f + 1) + "@\n";
        if (f + 1 < families) g += "1 CHIL @I" + std::to_string(2 * f + 2) + "@\n";
    }
    return g + "0 TRLR\n";
}

TEST_F(Gedcom, TooManyRecordsNeedARootAndKeepCouplesWhole) {
    test::Tree().WriteTo(s, 1, "Already here");
    const std::string index = s.ReadFile("family.vlm");
    const std::string chain = ChainFile(1000);  // 3000 records
    Outcome refused = Import("chain.ged", chain);
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.err.find("3000 records (people and families) do not fit in a tree of 2222"), std::string::npos);
    EXPECT_NE(refused.err.find("--root"), std::string::npos);
    EXPECT_FALSE(s.FileExists("tree2.vlm"));
    EXPECT_EQ(s.ReadFile("family.vlm"), index);

    Outcome o = Import("chain.ged", chain, {"--root", "@I1000@", "--verbose"});
    ASSERT_EQ(o.code, 0) << o.err;
    Load(2);
    store::LoadPerson(1);
    EXPECT_EQ(store::PersonName(1), "Son500 Chain");
    int people = 0, couples = 0;
    for (RecordNumber r = 1; r <= store::RecordCapacity; ++r) {
        if (store::SlotKind(r) == store::PersonRecord) ++people;
        if (store::SlotKind(r) != store::CoupleRecord) continue;
        ++couples;
        store::LoadCouple(r);
        EXPECT_EQ(store::SlotKind(store::TextToInt(store::CoupleBuffer.Husband)), store::PersonRecord) << r;
        EXPECT_EQ(store::SlotKind(store::TextToInt(store::CoupleBuffer.Wife)), store::PersonRecord) << r;
    }
    EXPECT_EQ(people + couples, 2222);
    EXPECT_EQ(Count(o.err, "left out, the tree is full"), static_cast<std::size_t>(3000 - 2222));
    EXPECT_NE(o.out.find("778 records left out"), std::string::npos) << o.out;
    EXPECT_EQ(platform::SplitLines(s.ReadFile("family.vlm"))[1], "chain");
}

// Only what is no GEDCOM at all, or holds no one, is refused, strict or
// not; no tree is created.
TEST_F(Gedcom, WhatIsNoGedcomIsRefusedAndCreatesNoTree) {
    test::Tree().WriteTo(s, 1, "Already here");
    const std::string index = s.ReadFile("family.vlm");
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* message;
    } cases[] = {
        {"empty file", "", 1, "the file is empty"},
        {"not GEDCOM", "Dear Ann,\nhere is the family.\n", 1, "not a GEDCOM file"},
        {"no person", "0 HEAD\n1 CHAR UTF-8\n0 @F1@ FAM\n0 TRLR\n", 4, "the file holds no people (INDI records)"},
    };
    for (const auto& c : cases)
        for (bool strict : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (strict ? ", strict" : ""));
            Outcome o = Import("bad.ged", c.text, strict ? std::vector<std::string>{"--strict"} : std::vector<std::string>{});
            EXPECT_EQ(o.code, 1);
            EXPECT_NE(o.err.find(s.Path("bad.ged") + ":" + std::to_string(c.line) + ": " + c.message), std::string::npos)
                << o.err;
            EXPECT_FALSE(s.FileExists("tree2.vlm"));
            EXPECT_EQ(s.ReadFile("family.vlm"), index);
        }
}

// A broken file gives what can be read, each repair reported with its
// line, and a tree whose export imports back identically; --strict refuses
// the same file at that line and creates no tree.
TEST_F(Gedcom, BrokenFilesAreRepairedOrRefusedWhenStrict) {
    const std::string head = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";  // lines 1 to 4
    auto person = [](int n, const std::string& name, const std::string& more = "") {
        return "0 @I" + std::to_string(n) + "@ INDI\n1 NAME " + name + "\n" + more;
    };
    struct Case {
        const char* name;
        std::string text;
        int line;             // of the fault
        std::string message;  // the fault; the remark adds what was done after "; "
        std::string repair;
        std::function<void()> check;  // on the tree imported
    } cases[] = {
        {"text run on without CONT", head + person(1, "Ann /Lee/", "1 NOTE First line\nruns on here\n1 SEX F\n") + "0 TRLR\n",
         8, "not a GEDCOM line", "taken as a further line of the text of line 7",
         [] {
             EXPECT_EQ(store::PersonBuffer.Comments[0], "First line");
             EXPECT_EQ(store::PersonBuffer.Comments[1], "runs on here");
             EXPECT_EQ(store::PersonBuffer.Sex, "F");
         }},
        {"stray line after no text", head + "0 @I1@ INDI\njust a remark\n1 NAME Ann /Lee/\n0 TRLR\n", 6,
         "not a GEDCOM line: a line is a level number, a tag and a value", "skipped",
         [] { EXPECT_EQ(store::PersonName(1), "Ann Lee"); }},
        {"custom structure two levels down",
         head + person(1, "Ann /Lee/", "3 _MYTAG custom\n4 _DEEPER more\n1 SEX F\n") + "0 TRLR\n", 7,
         "level 3 follows level 1: a line may go only one level deeper", "skipped with the lines below it",
         [] {
             EXPECT_EQ(store::PersonName(1), "Ann Lee");
             EXPECT_EQ(store::PersonBuffer.Sex, "F");
         }},
        {"level 2 after level 0", head + "0 @I1@ INDI\n2 NAME Ann /Lee/\n1 SEX F\n0 TRLR\n", 6,
         "level 2 follows level 0: a line may go only one level deeper", "skipped with the lines below it",
         [] {
             EXPECT_EQ(store::PersonName(1), "");
             EXPECT_EQ(store::PersonBuffer.Sex, "F");
         }},
        {"note that is not there", head + person(1, "Ann /Lee/", "1 NOTE @N24@\n1 NOTE Kept.\n") + "0 TRLR\n", 7,
         "@I1@ Ann Lee: NOTE @N24@: the file holds no such note", "left out",
         [] { EXPECT_EQ(store::PersonBuffer.Comments[0], "Kept."); }},
        {"family that is not there", head + person(1, "Ann /Lee/", "1 FAMC @F1@\n1 SEX F\n") + "0 TRLR\n", 7,
         "FAMC @F1@: the file holds no such family (FAM) record", "the link of @I1@ Ann Lee left out",
         [] {
             EXPECT_EQ(store::PersonBuffer.Sex, "F");
             EXPECT_EQ(store::SlotKind(2), '\0');
         }},
        {"own ancestor over three generations",
         head + person(1, "Tom /Loop/", "1 FAMC @F1@\n") + person(2, "Dad /Loop/", "1 FAMC @F2@\n") +
             person(3, "Grandad /Loop/", "1 FAMC @F3@\n") + "0 @F1@ FAM\n1 HUSB @I2@\n1 CHIL @I1@\n" +
             "0 @F2@ FAM\n1 HUSB @I3@\n1 CHIL @I2@\n0 @F3@ FAM\n1 HUSB @I1@\n1 CHIL @I3@\n0 TRLR\n",
         5, "@I1@ Tom Loop is his or her own ancestor",
         "the link of @I3@ Grandad Loop as a child of @F3@ (Tom Loop) left out",
         [] {
             // Tom's father is Dad, Dad's is Grandad, and Grandad has none.
             EXPECT_EQ(store::PersonName(store::TextToInt(store::PersonBuffer.Father)), "Dad Loop");
             store::LoadPerson(3);
             EXPECT_EQ(store::PersonBuffer.Father, "");
         }},
        {"cut short", head + person(1, "Ann /Lee/", "1 SEX F\n1 BI"), 8,
         "the file ends without its last line 0 TRLR: it is cut short", "read as far as it goes",
         [] { EXPECT_EQ(store::PersonBuffer.Sex, "F"); }},
    };
    int tree = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string at = s.Path("broken.ged") + ":" + std::to_string(c.line) + ": ";
        Outcome strict = Import("broken.ged", c.text, {"--strict"});
        EXPECT_EQ(strict.code, 1);
        EXPECT_EQ(strict.err, at + c.message + "\n");
        EXPECT_FALSE(s.FileExists("tree" + std::to_string(tree + 1) + ".vlm"));

        Outcome o = Import("broken.ged", c.text);
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_NE(o.err.find(at + c.message + "; " + c.repair + "\n"), std::string::npos) << o.err;
        int first = ++tree;
        Load(first);
        store::LoadPerson(1);
        c.check();
        store::ReleaseRecordTable();
        ForgetCompanion(first);
        ASSERT_EQ(Tool({"export", std::to_string(first), s.Path("again.ged")}).code, 0);
        Outcome again = Tool({"import", s.Path("again.ged")});
        ASSERT_EQ(again.code, 0) << again.err;
        EXPECT_EQ(again.err, "");
        EXPECT_EQ(Lines(++tree), Lines(first));
    }
}

// The public sample files: in $VELMORA_GEDCOM_SAMPLES where that is set,
// else in the folder the build names (shared/gedcom beside the project or a
// folder above it).
class GedcomSamples : public Gedcom {
protected:
    // The path of a sample file, or "" when it is missing: the test then
    // says so and is skipped, or fails under CI (CI=true), where the files
    // belong to the checkout.
    std::string Sample(const std::string& name) {
        const char* dir = std::getenv("VELMORA_GEDCOM_SAMPLES");
        std::string path = std::string(dir && *dir ? dir : VELMORA_GEDCOM_SAMPLES_DIR) + "/" + name;
        if (std::filesystem::exists(path)) return path;
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
            ADD_FAILURE() << path << " not found: the sample files are part of the test data";
        else
            Skip(path + " not found: set VELMORA_GEDCOM_SAMPLES to the folder of the sample files");
        return "";
    }
    void Skip(const std::string& why) { GTEST_SKIP() << why; }

    // The root at slot 1 with its parents, marriages and children in the
    // file's order, each by name, as far as the tree holds them.
    void ExpectFamilyOfRoot(const std::string& path, const std::string& root, std::vector<std::string> spouses,
                            const std::vector<std::string>& firstChildren, const std::string& father) {
        Outcome o = Tool({"import", "--root", root, path});
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_NE(o.err.find("left out, the tree is full"), std::string::npos);
        Load(1);
        store::LoadPerson(1);
        store::Person rootPerson = store::PersonBuffer;
        EXPECT_EQ(store::PersonName(store::TextToInt(rootPerson.Father)), father);
        ASSERT_EQ(store::SpouseCount(), static_cast<int>(spouses.size()));
        for (std::size_t i = 0; i < spouses.size(); ++i) {
            store::LoadCouple(store::TextToInt(rootPerson.Spouses[i]));
            bool husband = store::TextToInt(store::CoupleBuffer.Husband) == 1;
            EXPECT_EQ(store::PersonName(store::TextToInt(husband ? store::CoupleBuffer.Wife : store::CoupleBuffer.Husband)),
                      spouses[i]);
            if (i > 0) continue;
            ASSERT_EQ(store::ChildCount(), static_cast<int>(firstChildren.size()));
            for (std::size_t k = 0; k < firstChildren.size(); ++k)
                EXPECT_EQ(store::PersonName(store::TextToInt(store::CoupleBuffer.Children[k])), firstChildren[k]);
        }
        int used = 0;
        for (RecordNumber r = 1; r <= store::RecordCapacity; ++r) used += !store::IsFreeSlot(r);
        EXPECT_GE(used, 2200);
        EXPECT_LE(used, 2222);
    }
};

// What a GEDCOM file says of one person or family: each fact by its key
// ("name", "sex", "BIRT date", "DIV"...) and the links in the file's order.
struct RecordFacts {
    std::map<std::string, std::string> facts;
    std::map<std::string, std::vector<std::string>> links;  // FAMS, FAMC, HUSB, WIFE, CHIL: xrefs
};

// A DATE value by what it says: a date in its normal form, an interpreted
// date with its words, the words of a phrase, or the value as it stands.
std::string DateSays(const std::string& value) {
    std::string v = value;
    v.erase(0, v.find_first_not_of(' '));
    v.erase(v.find_last_not_of(' ') + 1);
    if (auto date = gedcom::NormalDate(v)) return *date;
    if (v.size() >= 2 && v.front() == '(' && v.back() == ')') return v.substr(1, v.size() - 2);
    if (v.starts_with("INT ") && v.find('(') != std::string::npos) {
        std::size_t open = v.find('(');
        return gedcom::NormalDate(v.substr(4, open - 4)).value_or("?") + " " + v.substr(open);
    }
    return v;
}

std::map<std::string, RecordFacts> ReadFacts(const std::string& bytes) {
    std::string charset;
    gedcom::Document doc;
    EXPECT_FALSE(gedcom::ParseText(gedcom::DecodeFile(bytes, charset), doc).has_value());
    std::map<std::string, RecordFacts> records;
    for (int r : doc.records) {
        const gedcom::Node& record = doc.nodes[static_cast<std::size_t>(r)];
        if (record.tag != "INDI" && record.tag != "FAM") continue;
        RecordFacts& f = records[record.xref];
        for (int i : record.children) {
            const gedcom::Node& n = doc.nodes[static_cast<std::size_t>(i)];
            const gedcom::Node* type = gedcom::FirstChild(doc, n, "TYPE");
            if (n.tag == "NAME" && !type && !f.facts.count("name")) {
                std::string name = n.value;
                std::replace(name.begin(), name.end(), '/', ' ');
                std::istringstream words(name);
                std::string word, flat;
                while (words >> word) flat += (flat.empty() ? "" : " ") + word;
                if (!flat.empty()) f.facts["name"] = flat;
            } else if (n.tag == "SEX" && !n.value.empty()) {
                char c = static_cast<char>(std::toupper(static_cast<unsigned char>(n.value[0])));
                f.facts["sex"] = c == 'M' || c == 'F' ? std::string(1, c) : "U";
            } else if (std::string("BIRT CHR BAPM DEAT BURI CREM MARR DIV").find(n.tag) != std::string::npos &&
                       !f.facts.count(n.tag) && !f.facts.count(n.tag + " date") && !f.facts.count(n.tag + " place")) {
                const gedcom::Node* date = gedcom::FirstChild(doc, n, "DATE");
                const gedcom::Node* place = gedcom::FirstChild(doc, n, "PLAC");
                if (n.value == "N" || n.value == "n") f.facts[n.tag] = "N";
                else if (!date && !place) f.facts[n.tag] = "Y";
                if (date) f.facts[n.tag + " date"] = DateSays(date->value);
                if (place) f.facts[n.tag + " place"] = place->value;
            } else if (n.pointer && std::string("FAMS FAMC HUSB WIFE CHIL").find(n.tag) != std::string::npos) {
                auto& list = f.links[n.tag];
                if (std::find(list.begin(), list.end(), gedcom::PointerOf(n)) == list.end()) list.push_back(gedcom::PointerOf(n));
            }
        }
    }
    return records;
}

// Walks a file and the export of its import side by side from the root:
// every fact of a person or family reached comes back in the export or is
// named by a remark of the import about that record, and so does every
// record not reached.
void ExpectEveryFactBackOrReported(const std::string& original, const std::string& exported, const std::string& report) {
    auto before = ReadFacts(original), after = ReadFacts(exported);
    // The remarks about each record: the lines that name its xref.
    std::map<std::string, std::string> remarks;
    for (const auto& line : platform::SplitLines(report))
        for (std::size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at + 1)) {
            std::size_t end = line.find('@', at + 1);
            if (end == std::string::npos) break;
            remarks[line.substr(at + 1, end - at - 1)] += line + "\n";
            at = end;
        }
    auto named = [&](const std::string& xref, const std::string& word) {
        auto it = remarks.find(xref);
        return it != remarks.end() && it->second.find(word) != std::string::npos;
    };
    auto leftOut = [&](const std::string& xref) { return named(xref, "left out, the tree is full"); };
    const std::map<std::string, std::string> field = {{"BIRT", "birth"}, {"CHR", "birth"},  {"BAPM", "birth"},
                                                      {"DEAT", "death"}, {"BURI", "death"}, {"CREM", "death"},
                                                      {"MARR", "marriage"}, {"DIV", "divorce"}, {"name", "name"},
                                                      {"sex", "SEX"}};
    std::map<std::string, std::string> match = {{"I1", "I1"}};  // the root, imported with --root @I1@
    std::vector<std::pair<std::string, std::string>> todo = {*match.begin()};
    int facts = 0, reported = 0;
    while (!todo.empty()) {
        auto [was, is] = todo.back();
        todo.pop_back();
        const RecordFacts &a = before[was], &b = after[is];
        for (const auto& [key, value] : a.facts) {
            std::string tag = key.substr(0, key.find(' '));
            ++facts;
            auto it = b.facts.find(key);
            if (it != b.facts.end() && it->second == value) continue;
            // Born or deceased without date or place: a later event says so.
            bool implied = value == "Y" && (tag == "BIRT" || ((tag == "DEAT" || tag == "BURI") &&
                                                              (b.facts.count("BURI date") || b.facts.count("CREM date") ||
                                                               b.facts.count("BURI place") || b.facts.count("CREM place"))));
            if (implied) continue;
            ++reported;
            EXPECT_TRUE(named(was, tag) || named(was, field.at(tag)))
                << "@" << was << "@ " << key << " \"" << value << "\" is \""
                << (it == b.facts.end() ? "missing" : it->second) << "\" in the export as @" << is << "@, unreported";
        }
        for (const auto& [tag, links] : a.links) {
            std::vector<std::string> kept;
            for (const auto& x : links)
                if (!leftOut(x) && !named(was, "@" + x + "@") && !named(x, "@" + was + "@")) kept.push_back(x);
            auto it = b.links.find(tag);
            std::vector<std::string> back = it == b.links.end() ? std::vector<std::string>{} : it->second;
            if (kept.size() != back.size()) {
                ADD_FAILURE() << "@" << was << "@ " << tag << ": " << kept.size() << " links, " << back.size()
                              << " in the export as @" << is << "@";
                continue;
            }
            if (tag == "FAMC" && kept.size() > 1) continue;  // the father's family goes first; the families check them
            for (std::size_t k = 0; k < kept.size(); ++k) {
                auto [known, added] = match.emplace(kept[k], back[k]);
                if (added)
                    todo.push_back(*known);
                else
                    EXPECT_EQ(known->second, back[k]) << "@" << was << "@ " << tag << " @" << kept[k] << "@";
            }
        }
    }
    for (const auto& [xref, record] : before)
        EXPECT_TRUE(match.count(xref) || leftOut(xref)) << "@" << xref << "@ neither in the export nor reported";
    EXPECT_GT(facts, 0);
    std::cout << "[ facts    ] " << facts << " facts of " << match.size() << " records walked, " << reported
              << " of them named by the report\n";
}

// The example family and royal92 around Queen Victoria: every fact of the
// file comes back from the export of its import, or the import's report
// names it.
TEST_F(GedcomSamples, EveryFactComesBackFromTheExportOrIsReported) {
    const std::string example = std::string(VELMORA_SOURCE_DIR) + "/examples/family.ged";
    for (const std::string& path : {example, Sample("royal92.ged")}) {
        SCOPED_TRACE(path);
        if (path.empty()) GTEST_SKIP() << "royal92.ged not found (set VELMORA_GEDCOM_SAMPLES)";
        store::ReleaseRecordTable();
        std::filesystem::remove(s.Path("tree1.vlm"));
        s.WriteFile("family.vlm", "");
        Outcome in = Tool({"import", "--verbose", "--root", "@I1@", path});
        ASSERT_EQ(in.code, 0) << in.err;
        ASSERT_EQ(Tool({"export", "1", s.Path("walk.ged")}).code, 0);
        std::ifstream file(path, std::ios::binary);
        std::string original((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ExpectEveryFactBackOrReported(original, s.ReadFile("walk.ged"), in.err);
    }
}

// Imported, exported and imported again: the same tree to the byte.
TEST_F(GedcomSamples, ComeBackIdenticallyFromTheirExport) {
    int tree = 1;
    for (const char* name : {"royal92.ged", "pres2020.ged"}) {
        SCOPED_TRACE(name);
        std::string path = Sample(name);
        if (path.empty()) return;
        Outcome first = Tool({"import", "--root", "@I1@", path});
        ASSERT_EQ(first.code, 0) << first.err;
        ForgetCompanion(tree);
        ASSERT_EQ(Tool({"export", std::to_string(tree), s.Path("again.ged")}).code, 0);
        Outcome again = Tool({"import", s.Path("again.ged")});
        ASSERT_EQ(again.code, 0) << again.err;
        EXPECT_EQ(again.err, "");
        EXPECT_EQ(Lines(tree + 1), Lines(tree));
        tree += 2;
    }
}

TEST_F(GedcomSamples, Royal92AroundQueenVictoria) {
    std::string path = Sample("royal92.ged");
    if (path.empty()) return;
    // Albert and most of the children have no surname in the file.
    ExpectFamilyOfRoot(path, "@I1@", {"Albert Augustus Charles "},
                       {"Victoria Adelaide Mary ", "Edward_VII Wettin", "Alice Maud Mary ", "Alfred Ernest Albert ",
                        "Helena Augusta Victoria ", "Louise Caroline Alberta ", "Arthur William Patrick ",
                        "Leopold George Duncan ", "Beatrice Mary Victoria "},
                       "Edward Augustus Hanover");
}

TEST_F(GedcomSamples, Pres2020AroundBillClinton) {
    std::string path = Sample("pres2020.ged");
    if (path.empty()) return;
    ExpectFamilyOfRoot(path, "William Jefferson Clinton", {"Hillary Rodham"}, {"Chelsea Clinton"},
                       "William Jefferson Blythe II");
}

// ---- The companion file: what a tree record cannot hold ----

// A place too long for its line, a name the code page lacks, a citation, a
// second event, a change date, a custom tag, an adoption, a link to another
// person, and records of other kinds. Slots: @I1@ 1, @I2@ 2, @F1@ 3.
const std::string CompanionSample =
    "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME Gennadij /Zyk\xC5\x91w/\n1 SEX M\n1 BIRT\n2 DATE 12 MAY 1900\n"
    "2 PLAC Kensington Palace, Kensington, London, England\n2 SOUR @S1@\n3 PAGE p. 12\n"
    "1 EVEN\n2 TYPE Census\n2 DATE 1911\n1 CHAN\n2 DATE 1 JAN 2000\n1 _MILT Navy\n"
    "1 FAMC @F1@\n2 PEDI adopted\n1 ASSO @I2@\n2 RELA Godmother\n"
    "0 @I2@ INDI\n1 NAME Anna /Berg/\n1 SEX F\n1 BIRT\n2 DATE 1870\n1 FAMS @F1@\n"
    "0 @F1@ FAM\n1 WIFE @I2@\n1 CHIL @I1@\n1 MARR\n2 DATE 1895\n2 PLAC Saint Petersburg, Russian Empire\n"
    "1 EVEN\n2 TYPE Separation\n"
    "0 @S1@ SOUR\n1 TITL Parish book\n1 REPO @R1@\n0 @R1@ REPO\n1 NAME Archive\n0 @N1@ NOTE A shared note\n0 TRLR\n";

// The user's edits win: each piece is used only while the tree still says
// what it said, and only for the record it came from.
TEST_F(Gedcom, TheCompanionGivesBackWhatTheTreeStillSays) {
    auto person = [](RecordNumber r, const std::function<void(store::Person&)>& edit) {
        store::LoadPerson(r);
        edit(store::PersonBuffer);
        store::StorePerson(r);
    };
    auto couple = [](RecordNumber r, const std::function<void(store::Couple&)>& edit) {
        store::LoadCouple(r);
        edit(store::CoupleBuffer);
        store::StoreCouple(r);
    };
    const std::string place = "2 PLAC Kensington Palace, Kensington, London, England\r\n";
    const std::string name = "1 NAME Gennadij /Zyk\xC5\x91w/\r\n";
    const std::string citation = "2 SOUR @S1@\r\n3 PAGE p. 12\r\n";
    const std::string adopted = "1 FAMC @F3@\r\n2 PEDI adopted\r\n";
    const std::string godmother = "1 ASSO @I2@\r\n2 RELA Godmother\r\n";
    const std::string others = "0 @S1@ SOUR\r\n1 TITL Parish book\r\n1 REPO @R1@\r\n0 @R1@ REPO\r\n1 NAME Archive\r\n"
                               "0 @N1@ NOTE A shared note\r\n";
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::vector<std::string> kept, dropped;
    } cases[] = {
        {"unchanged", [] {},
         {name, "1 BIRT\r\n2 DATE 12 MAY 1900\r\n" + place + citation, "1 EVEN\r\n2 TYPE Census\r\n2 DATE 1911\r\n",
          "1 CHAN\r\n2 DATE 1 JAN 2000\r\n", "1 _MILT Navy\r\n", adopted, godmother,
          "2 PLAC Saint Petersburg, Russian Empire\r\n", "1 EVEN\r\n2 TYPE Separation\r\n", others},
         {}},
        // The birth's sources stay with the event the user changed.
        {"birth changed", [&] { person(1, [](store::Person& p) { p.Birth = "13 MAY 1900, London"; }); },
         {"1 BIRT\r\n2 DATE 13 MAY 1900\r\n2 PLAC London\r\n" + citation, name, "1 _MILT Navy\r\n"},
         {place}},
        // Still the same person by the birth: the rest of the record stays.
        {"name changed", [&] { person(1, [](store::Person& p) { p.FirstName = "Gennady"; }); },
         {"1 NAME Gennady /Zykow/\r\n", place, "1 _MILT Navy\r\n", godmother},
         {name}},
        {"sex changed", [&] { person(2, [](store::Person& p) { p.Sex = "M"; }); }, {"0 @I2@ INDI\r\n1 NAME Anna /Berg/\r\n1 SEX M\r\n"}, {"1 SEX F"}},
        {"marriage changed", [&] { couple(3, [](store::Couple& c) { c.Marriage = "1896"; }); },
         {"1 MARR\r\n2 DATE 1896\r\n", "1 EVEN\r\n2 TYPE Separation\r\n"},
         {"Saint Petersburg"}},
        // The freed slot taken by someone else: nothing of the first person
        // is hers, and the link to her from the marriage is hers now.
        {"person deleted, slot taken anew",
         [&] {
             couple(3, [](store::Couple& c) { c.Children[0].clear(); });
             store::PersonBuffer = {};
             store::PersonBuffer.FirstName = "Olga";
             store::PersonBuffer.LastName = "Petrova";
             store::PersonBuffer.Sex = "F";
             store::StorePerson(1);
         },
         {"1 NAME Olga /Petrova/\r\n", "1 EVEN\r\n2 TYPE Separation\r\n", others},
         {"Zyk", "Kensington", "_MILT", "PEDI", "ASSO", "TYPE Census", "1 CHAN"}},
        // A link to a record no longer there goes.
        {"partner deleted",
         [&] {
             couple(3, [](store::Couple& c) { c.Wife.clear(); });
             store::WriteSlot(2, std::string(1, store::FreeRecord));
         },
         {name, place, "1 _MILT Navy\r\n", adopted},
         {"ASSO", "Anna"}},
    };
    int tree = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Import("companion.ged", CompanionSample).code, 0);
        ++tree;
        ASSERT_TRUE(s.FileExists("tree" + std::to_string(tree) + ".ged"));
        Load(tree);
        c.edit();
        s.WriteFile("tree" + std::to_string(tree) + ".vlm", store::TreeBytes());
        store::ReleaseRecordTable();
        Outcome out = Tool({"export", std::to_string(tree), s.Path("edited.ged")});
        ASSERT_EQ(out.code, 0) << out.err;
        std::string ged = s.ReadFile("edited.ged");
        for (const auto& line : c.kept) EXPECT_NE(ged.find(line), std::string::npos) << line << "\n" << ged;
        for (const auto& line : c.dropped) EXPECT_EQ(ged.find(line), std::string::npos) << line << "\n" << ged;
        // The tree itself comes back from the export as it is.
        Outcome again = Tool({"import", s.Path("edited.ged")});
        ASSERT_EQ(again.code, 0) << again.err;
        ++tree;
        EXPECT_EQ(Lines(tree), Lines(tree - 1));
    }
}

// velmora-chart and velmora-site show the names in their own spelling and
// the whole places, as far as the view shows the person and while the tree
// still says what was imported.
TEST_F(Gedcom, ChartsAndSitesShowWholePlacesAndOwnSpellings) {
    ASSERT_EQ(Import("companion.ged", CompanionSample).code, 0);
    Load(1);
    auto view = [](published::Living living, int year) {
        published::Tree v = published::Publish("Companion", living, year);
        gedcom::AddCompanion(v, "1");
        return v;
    };
    published::Tree full = view(published::Living::Full, 2026);
    EXPECT_EQ(full.PersonAt(1)->last, "Zyk\xC5\x91w");
    EXPECT_EQ(full.PersonAt(1)->birth, "12 MAY 1900, Kensington Palace, Kensington, London, England");
    EXPECT_EQ(full.CoupleAt(3)->marriage, "1895, Saint Petersburg, Russian Empire");
    // Names only for who may be living, and nothing for a hidden person.
    published::Tree names = view(published::Living::Names, 1950);
    EXPECT_EQ(names.PersonAt(1)->last, "Zyk\xC5\x91w");
    EXPECT_EQ(names.PersonAt(1)->birth, "");
    EXPECT_EQ(view(published::Living::Hide, 1950).PersonAt(1)->last, "");
    // A birth the user changed is shown as the tree has it.
    store::LoadPerson(1);
    store::PersonBuffer.Birth = "1901";
    store::StorePerson(1);
    EXPECT_EQ(view(published::Living::Full, 2026).PersonAt(1)->birth, "1901");
    EXPECT_EQ(view(published::Living::Full, 2026).PersonAt(1)->last, "Zyk\xC5\x91w");
}

// A companion goes with its tree: deleted with it, never taken by a new
// tree at its number, set aside with an unlisted tree file.
TEST_F(Gedcom, ACompanionLivesAndDiesWithItsTree) {
    ASSERT_EQ(Import("companion.ged", CompanionSample).code, 0);
    const std::string companion = s.ReadFile("tree1.ged");
    store::DataDirectory.clear();
    store::ReadFamilyIndex();
    ASSERT_EQ(store::RemoveTree(1, store::TreeFileOf(1)), store::ChangeFailure::None);
    EXPECT_FALSE(s.FileExists("tree1.vlm"));
    EXPECT_FALSE(s.FileExists("tree1.ged"));

    // Left by an import killed before its tree file was written.
    s.WriteFile("tree1.ged", companion);
    store::NewTree made = store::AddTree("Made in the program", "\r\n");
    ASSERT_EQ(made.failure, store::ChangeFailure::None);
    EXPECT_EQ(made.number, 1);
    EXPECT_FALSE(s.FileExists("tree1.ged"));
    made.hold.Release();

    // An unlisted tree file with its companion: both kept aside.
    s.WriteFile("tree2.vlm", "1Ann\xF6\r\n\r\n");
    s.WriteFile("tree2.ged", companion);
    ASSERT_EQ(Import("companion.ged", CompanionSample).code, 0);
    EXPECT_EQ(s.ReadFile("tree2.vlm.unlisted"), "1Ann\xF6\r\n\r\n");
    EXPECT_EQ(s.ReadFile("tree2.ged.unlisted"), companion);
    EXPECT_EQ(s.ReadFile("tree2.ged"), companion);  // the new import's own
    EXPECT_NE(s.ReadFile("tree2.vlm"), "1Ann\xF6\r\n\r\n");

    // An export is never written over a companion.
    EXPECT_EQ(Tool({"export", "2", s.Path("tree2.ged")}).code, 2);
    EXPECT_EQ(Tool({"export", "1", s.Path("tree2.ged")}).code, 2);
    EXPECT_EQ(s.ReadFile("tree2.ged"), companion);

    // The export of a tree by the path of its file finds the companion too.
    Outcome out = Tool({"export", s.Path("tree2.vlm"), s.Path("by-path.ged")});
    ASSERT_EQ(out.code, 0) << out.err;
    EXPECT_NE(s.ReadFile("by-path.ged").find("Kensington Palace, Kensington"), std::string::npos);
}

// An import killed at any moment leaves its number either as it was (a
// companion there before, whole) or taken with the whole new companion.
TEST_F(Gedcom, AKilledImportLeavesTheOldCompanionOrTheNewOneWhole) {
    const std::string example = std::string(VELMORA_SOURCE_DIR) + "/examples/family.ged";
    ASSERT_EQ(Tool({"import", example}).code, 0);
    const std::string fresh = s.ReadFile("tree1.ged"), old = "0 HEAD\r\n0 _TOP\r\n0 TRLR\r\n";
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> pause(0, 250000);
    int taken = 0, before = 0;
    for (int k = 0; k < 30; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        s.WriteFile("family.vlm", "");
        std::filesystem::remove(s.Path("tree1.vlm"));
        s.WriteFile("tree1.ged", old);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(ends[0]);
            if (write(ends[1], "i", 1) != 1) _exit(1);
            std::ostringstream out, err;
            _exit(gedcom::Run({"import", example}, out, err));
        }
        close(ends[1]);
        char c;
        EXPECT_EQ(read(ends[0], &c, 1), 1);
        close(ends[0]);
        usleep(static_cast<useconds_t>(pause(random)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        bool listed = !platform::SplitLines(s.ReadFile("family.vlm")).empty() &&
                      !platform::SplitLines(s.ReadFile("family.vlm"))[0].empty();
        std::string now = s.FileExists("tree1.ged") ? s.ReadFile("tree1.ged") : "";
        if (listed) {
            EXPECT_EQ(now, fresh);
            ++taken;
        } else {
            EXPECT_TRUE(now == old || now == fresh || now.empty()) << now.size() << " bytes";
            before += now == old;
        }
    }
    std::cout << "[ kills    ] " << taken << " imports done, " << before << " killed before the companion\n";
}

// The lines below each record of a GEDCOM file, each as the path of tags
// from its record and the value, pointers as the xref they stand for
// (xrefs; one not there stays); by the record's xref. The header is the
// exporter's own.
std::map<std::string, std::multiset<std::string>> Structures(const std::string& bytes,
                                                             const std::map<std::string, std::string>& xrefs) {
    std::string charset;
    gedcom::Document doc;
    EXPECT_FALSE(gedcom::ParseText(gedcom::DecodeFile(bytes, charset), doc));
    auto mapped = [&](const std::string& x) {
        auto it = xrefs.find(x);
        return it == xrefs.end() ? x : it->second;
    };
    std::map<std::string, std::multiset<std::string>> records;
    std::function<void(const gedcom::Node&, const std::string&, std::multiset<std::string>&)> walk =
        [&](const gedcom::Node& n, const std::string& path, std::multiset<std::string>& lines) {
            std::string here = path + "/" + n.tag;
            lines.insert(here + " " + (n.pointer ? "@" + mapped(gedcom::PointerOf(n)) + "@" : n.value));
            for (int c : n.children) walk(doc.nodes[static_cast<std::size_t>(c)], here, lines);
        };
    for (int r : doc.records) {
        const gedcom::Node& record = doc.nodes[static_cast<std::size_t>(r)];
        if (record.tag == "HEAD" || record.tag == "TRLR") continue;
        auto& lines = records[record.tag + " " + mapped(record.xref)];
        for (int c : record.children) walk(doc.nodes[static_cast<std::size_t>(c)], "", lines);
    }
    return records;
}

// The export of an unchanged import says everything the file said, line
// for line below each record; only the links the import repaired (the
// other side of a link the file gave once) are more.
TEST_F(GedcomSamples, TheExportOfAnUnchangedImportSaysWhatTheFileSaid) {
    const std::string example = std::string(VELMORA_SOURCE_DIR) + "/examples/family.ged";
    int tree = 0;
    for (const std::string& path : {example, Sample("willis.ged"), Sample("TGC551LF.ged")}) {
        if (path.empty()) return;
        SCOPED_TRACE(path);
        Outcome in = Tool({"import", path});
        ASSERT_EQ(in.code, 0) << in.err;
        ++tree;
        ASSERT_EQ(Tool({"export", std::to_string(tree), s.Path("whole.ged")}).code, 0);
        // Which record of the tree each person and family of the file became.
        std::map<std::string, std::string> xrefs;
        gedcom::Document companion;
        ASSERT_FALSE(gedcom::ParseText(s.ReadFile("tree" + std::to_string(tree) + ".ged"), companion));
        for (int r : companion.records) {
            const gedcom::Node& slot = companion.nodes[static_cast<std::size_t>(r)];
            if (slot.tag != "_SLOT") continue;
            const gedcom::Node* kind = gedcom::FirstChild(companion, slot, "_KIND");
            const gedcom::Node* xref = gedcom::FirstChild(companion, slot, "_XREF");
            ASSERT_TRUE(kind && xref);
            xrefs[xref->value] = kind->value.substr(0, 1) + slot.value;
        }
        std::ifstream file(path, std::ios::binary);
        std::string original((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        auto before = Structures(original, xrefs), after = Structures(s.ReadFile("whole.ged"), {});
        if (!before.count("SUBM U1")) after.erase("SUBM U1");  // the export's own submitter
        int lines = 0, repaired = 0;
        for (const auto& [record, was] : before) {
            auto it = after.find(record);
            ASSERT_NE(it, after.end()) << record << " is not in the export";
            std::vector<std::string> lost, more;
            std::set_difference(was.begin(), was.end(), it->second.begin(), it->second.end(), std::back_inserter(lost));
            std::set_difference(it->second.begin(), it->second.end(), was.begin(), was.end(), std::back_inserter(more));
            for (const auto& line : lost) ADD_FAILURE() << record << ": \"" << line << "\" is not in the export";
            for (const auto& line : more) {
                bool link = line.starts_with("/FAMC ") || line.starts_with("/FAMS ") || line.starts_with("/CHIL ") ||
                            line.starts_with("/HUSB ") || line.starts_with("/WIFE ");
                EXPECT_TRUE(link) << record << ": \"" << line << "\" was not in the file";
                repaired += link;
            }
            lines += static_cast<int>(was.size());
        }
        EXPECT_EQ(after.size(), before.size());
        std::cout << "[ lines    ] " << lines << " lines of " << before.size() << " records back; " << repaired
                  << " links the import repaired\n";
    }
}

// Gramps, the peer a family historian moves trees to, reads as much from
// the export of an import as from the file itself.
TEST_F(GedcomSamples, GrampsReadsAsMuchFromTheExportAsFromTheFile) {
    if (std::system("command -v gramps >/dev/null 2>&1 && /usr/bin/python3 -c 'import gramps' 2>/dev/null") != 0)
        GTEST_SKIP() << "Gramps is not installed (Debian package gramps): comparison not run";
    // Gramps notes of its own on what it did not understand are left out of
    // the count: they tell of the file's header and submitters, which the
    // export writes anew.
    s.WriteFile("count.py",
                "import sys\n"
                "from gramps.gen.db.utils import open_database\n"
                "db = open_database(sys.argv[1], force_unlock=True)\n"
                "notes = sum(1 for n in db.iter_notes() if not str(n.get()).startswith('Records not imported'))\n"
                "print(db.get_number_of_people(), db.get_number_of_families(), db.get_number_of_events(),\n"
                "      db.get_number_of_citations(), db.get_number_of_sources(), notes,\n"
                "      db.get_number_of_places(), db.get_number_of_media(), db.get_number_of_repositories())\n"
                "db.close()\n");
    const std::string example = std::string(VELMORA_SOURCE_DIR) + "/examples/family.ged";
    int tree = 0;
    for (const std::string& path : {example, Sample("willis.ged"), Sample("TGC551LF.ged")}) {
        if (path.empty()) return;
        SCOPED_TRACE(path);
        ASSERT_EQ(Tool({"import", path}).code, 0);
        ++tree;
        ASSERT_EQ(Tool({"export", std::to_string(tree), s.Path("ours.ged")}).code, 0);
        std::filesystem::copy_file(path, s.Path("theirs.ged"), std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(s.Path("counts.txt"));
        for (std::string name : {"theirs", "ours"}) {
            std::string db = name + std::to_string(tree);
            std::string command = "cd '" + s.Dir() + "' && export HOME='" + s.Dir() + "' && gramps -y -q -C " + db +
                                  " -i " + name + ".ged >gramps.log 2>&1 && /usr/bin/python3 count.py " + db +
                                  " >>counts.txt 2>>gramps.log";
            ASSERT_EQ(std::system(command.c_str()), 0) << s.ReadFile("gramps.log");
        }
        auto counts = platform::SplitLines(s.ReadFile("counts.txt"));
        ASSERT_GE(counts.size(), 2u) << s.ReadFile("gramps.log");
        // people, families, events, citations, sources, notes, places, media, repositories
        EXPECT_EQ(counts[1], counts[0]);
        std::cout << "[ gramps   ] " << counts[0] << " from the file, " << counts[1] << " from the export\n";
    }
}

}  // namespace

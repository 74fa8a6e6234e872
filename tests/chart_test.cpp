// velmora-chart as a whole: the text chart line by line, each picture format
// checked as what it claims to be, and the arguments it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>

#include "chart.h"
#include "harness/scenario.h"
#include "harness/tree.h"
#include "store/records.h"

namespace {

struct Outcome {
    int code;
    std::string out, err;
};

// John Smith with two wives; his daughter Ann's daughter Ada; Éva in code
// page 437.
test::Tree Family() {
    test::Tree t;
    test::PersonFields john{"Smith", "John", "", "", 'M', "12 May 1900, Boston", "1970", {}};
    int j = t.Person(john);                                          // 1
    test::PersonFields mary{"Jones", "Mary", "", "", 'F', "1902", "", {}};
    int m = t.Person(mary);                                          // 2
    int jm = t.Couple(j, m, "4 Jun 1925, Boston");                   // 3
    test::PersonFields ann{"Smith", "Ann", "", "", 'F', "1926", "", {}};
    int a = t.Person(ann);                                           // 4
    t.AddChild(jm, a);
    t.Child(jm, "Smith", "\x90va", 'F');                             // 5
    int carl = t.Person("Cole", "Carl");                             // 6
    int ca = t.Couple(carl, a, "1948");                              // 7
    t.Child(ca, "Cole", "Ada", 'F');                                 // 8
    int rose = t.Person("Hill", "Rose", 'F');                        // 9
    t.Couple(j, rose, "1975");                                       // 10
    return t;
}

class Chart : public ::testing::Test {
protected:
    test::Scenario s;  // a temporary data folder and the headless platform

    Outcome Tool(std::vector<std::string> args, bool utf8 = true) {
        args.insert(args.end(), {"--data", s.Dir()});
        std::ostringstream out, err;
        int code = velmora_chart::Run(args, out, err, utf8);
        return {code, out.str(), err.str()};
    }

    static std::string Shell(const std::string& command) {
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
            if (pclose(pipe) != 0) text += "(failed)";
        }
        return text;
    }

    // A PNG's width and height from its header.
    std::pair<int, int> PngSize(const std::string& name) {
        std::string bytes = s.ReadFile(name);
        if (bytes.size() < 24) return {0, 0};
        auto word = [&](std::size_t at) {
            int v = 0;
            for (std::size_t i = 0; i < 4; ++i) v = v * 256 + static_cast<unsigned char>(bytes[at + i]);
            return v;
        };
        return {word(16), word(20)};
    }
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(Chart, DescendantsAsTextInBoxDrawingCharacters) {
    test::Tree t = Family();
    t.SetField(10, 4, "1980");  // John and Rose divorced
    t.WriteTo(s, 7, "Smith family");
    Outcome o = Tool({"descendants", "7", "john smith"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    std::vector<std::string> want = {
        "Smith family: descendants of John Smith (2026-12-13)",
        "",
        "John Smith (b. 12 May 1900, Boston; d. 1970)",
        "├── & Mary Jones (b. 1902), m. 4 Jun 1925, Boston",
        "│   ├── Ann Smith (b. 1926)",
        "│   │   └── & Carl Cole, m. 1948",
        "│   │       └── Ada Cole",
        "│   └── Éva Smith",
        "└── & Rose Hill, m. 1975, div.",
    };
    EXPECT_EQ(Lines(o.out), want);
    // Two generations: the marriages stay, the grandchildren go.
    o = Tool({"descendants", "7", "1", "--generations", "2", "-o", "-"}, false);
    want = {
        "Smith family: descendants of John Smith (2026-12-13)",
        "",
        "John Smith (b. 12 May 1900, Boston; d. 1970)",
        "|-- & Mary Jones (b. 1902), m. 4 Jun 1925, Boston",
        "|   |-- Ann Smith (b. 1926)",
        "|   |   `-- & Carl Cole, m. 1948",
        "|   `-- Éva Smith",
        "`-- & Rose Hill, m. 1975, div.",
    };
    EXPECT_EQ(Lines(o.out), want);
}

TEST_F(Chart, AncestorsAsTextPedigree) {
    Family().WriteTo(s, 7, "Smith family");
    std::string pad(11, ' ');
    std::vector<std::string> ascii = {
        "Smith family: ancestors of Ada Cole (2026-12-13)",
        "",
        pad + "+-- Carl Cole",
        "Ada Cole --+" + std::string(25, ' ') + "+-- John Smith (b. 12 May 1900, Boston; d. 1970)",
        pad + "+-- Ann Smith (b. 1926) --+",
        std::string(37, ' ') + "+-- Mary Jones (b. 1902)",
    };
    Outcome o = Tool({"ancestors", "7", "8"}, false);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(Lines(o.out), ascii);
    std::vector<std::string> utf8 = {
        ascii[0],
        "",
        pad + "┌── Carl Cole",
        "Ada Cole ──┤" + std::string(25, ' ') + "┌── John Smith (b. 12 May 1900, Boston; d. 1970)",
        pad + "└── Ann Smith (b. 1926) ──┤",
        std::string(37, ' ') + "└── Mary Jones (b. 1902)",
    };
    // The fan in a terminal is the same pedigree.
    EXPECT_EQ(Lines(Tool({"fan", "7", "Ada Cole"}).out), utf8);
}

TEST_F(Chart, EachFormatIsWhatItClaims) {
    Family().WriteTo(s, 7, "Smith family");
    const std::vector<std::vector<std::string>> charts = {
        {"ancestors", "7", "8"},
        {"descendants", "7", "1"},
        {"fan", "7", "8", "--degrees", "270"},
        {"fan", "7", "1", "--descendants", "--degrees", "360"},
    };
    const std::pair<const char*, const char*> formats[] = {
        {"svg", "SVG Scalable Vector Graphics image"}, {"pdf", "PDF document"}, {"png", "PNG image data"}};
    for (const auto& chart : charts) {
        for (const auto& [ext, kind] : formats) {
            SCOPED_TRACE(chart[0] + chart[2] + "." + ext);
            std::string name = "chart." + std::string(ext);
            auto args = chart;
            args.insert(args.end(), {"-o", s.Path(name)});
            Outcome o = Tool(args);
            ASSERT_EQ(o.code, 0) << o.err;
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(Shell("file -b " + s.Path(name)).rfind(kind, 0), 0u);
            if (std::string(ext) == "svg") {
                EXPECT_EQ(Shell("xmllint --noout " + s.Path(name) + " 2>&1"), "");
                EXPECT_NE(s.ReadFile(name).find("<svg"), std::string::npos);
            }
        }
    }
    // The PNG's size follows --dpi.
    ASSERT_EQ(Tool({"descendants", "7", "1", "-o", s.Path("a.png")}).code, 0);
    ASSERT_EQ(Tool({"descendants", "7", "1", "--dpi", "192", "-o", s.Path("b.png")}).code, 0);
    auto [w, h] = PngSize("a.png");
    auto [w2, h2] = PngSize("b.png");
    EXPECT_GT(w, 300);
    EXPECT_GT(h, 150);
    EXPECT_NEAR(w2, 2 * w, 2);
    EXPECT_NEAR(h2, 2 * h, 2);
}

// The sizes of a PDF's pages, from its page dictionaries.
std::vector<std::string> PageSizes(const std::string& pdf) {
    std::vector<std::string> sizes;
    static const std::regex box("/MediaBox \\[ 0 0 ([0-9.]+) ([0-9.]+) \\]");
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), box); it != std::sregex_iterator(); ++it)
        sizes.push_back((*it)[1].str() + " " + (*it)[2].str());
    return sizes;
}

// A couple with 32 children with 16 children each: a chart some 17,000
// points tall.
test::Tree LargeFamily() {
    test::Tree t;
    int couple = t.Couple(t.Person("Large", "Lars"), t.Person("Large", "Lena", 'F'), "1900");
    for (int i = 0; i < 32; ++i) {
        int child = t.Child(couple, "Large", "Child " + std::to_string(i));
        int theirs = t.Couple(child, t.Person("Wed", "Wendy", 'F'));
        for (int j = 0; j < 16; ++j) t.Child(theirs, "Large", "Grandchild " + std::to_string(j));
    }
    return t;
}

// A chart larger than its format takes is drawn smaller, and a remark says
// so; one that fits is drawn as asked, without a remark.
TEST_F(Chart, ChartsTooLargeForTheirFormatAreDrawnSmallerWithARemark) {
    LargeFamily().WriteTo(s, 7, "Large family");
    Outcome pdf = Tool({"descendants", "7", "1", "-o", s.Path("large.pdf")});
    ASSERT_EQ(pdf.code, 0) << pdf.err;
    EXPECT_NE(pdf.err.find("large.pdf: the chart is "), std::string::npos) << pdf.err;
    EXPECT_NE(pdf.err.find("points, larger than PDF readers take; drawn at "), std::string::npos) << pdf.err;
    std::vector<std::string> sizes = PageSizes(s.ReadFile("large.pdf"));
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_TRUE(sizes[0].ends_with(" 14400")) << sizes[0];
    // At 200 dpi the chart would be some 47,000 pixels tall.
    Outcome png = Tool({"descendants", "7", "1", "--dpi", "200", "-o", s.Path("large.png")});
    ASSERT_EQ(png.code, 0) << png.err;
    EXPECT_NE(png.err.find("pixels, more than a PNG takes; drawn at "), std::string::npos) << png.err;
    auto [w, h] = PngSize("large.png");
    EXPECT_EQ(h, 32767);
    EXPECT_GT(w, 100);
    // The demo family fits: no remark.
    Family().WriteTo(s, 7, "Smith family");
    for (const char* name : {"small.pdf", "small.png"}) {
        Outcome o = Tool({"descendants", "7", "1", "-o", s.Path(name)});
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.err, "");
    }
}

// --paper splits a PDF over pages of that size, upright or on their side,
// numbered, each page telling the pages it joins.
TEST_F(Chart, PaperSplitsAPdfOverNumberedPages) {
    LargeFamily().WriteTo(s, 7, "Large family");
    struct Case {
        std::vector<std::string> paper;
        std::string size;
    } cases[] = {{{"--paper", "A4"}, "595.28 841.89"},
                 {{"--paper=a3", "--landscape"}, "1190.55 841.89"},
                 {{"--paper", "letter"}, "612 792"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.size);
        std::vector<std::string> args{"descendants", "7", "1", "-o", s.Path("paged.pdf")};
        args.insert(args.end(), k.paper.begin(), k.paper.end());
        Outcome o = Tool(args);
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.err, "");
        std::string pdf = s.ReadFile("paged.pdf");
        std::vector<std::string> sizes = PageSizes(pdf);
        ASSERT_GT(sizes.size(), 10u) << "16,000 points over pages under 1,200";
        for (const std::string& size : sizes) EXPECT_EQ(size, k.size);
        EXPECT_EQ(pdf.find("/Count " + std::to_string(sizes.size())) == std::string::npos, false);
    }
}

// The picture goes into the file as it is drawn: a write that fails part
// way stops the drawing and is told, and the old file stays.
TEST_F(Chart, APictureThatCannotBeWrittenIsToldAndTheOldFileKept) {
    chart::Family family;
    family.nodes.emplace_back().person = {1, "\u00c9va Smith", "1926", ""};
    family.generations = 1;
    for (auto format : {velmora_chart::Format::Svg, velmora_chart::Format::Pdf, velmora_chart::Format::Png}) {
        std::size_t pieces = 0;
        platform::Writer failing = [&pieces](std::string_view) { return ++pieces < 2; };
        std::string error;
        std::vector<std::string> remarks;
        EXPECT_FALSE(velmora_chart::DrawChart(velmora_chart::Kind::Descendants, family, {"Title"},
                                              {format, 180, 96, std::nullopt}, failing, error, remarks));
        EXPECT_EQ(error, "");
        EXPECT_EQ(pieces, 2u);
    }
    Family().WriteTo(s, 7, "Smith family");
    s.WriteFile("old.svg", "old");
    s.Platform().failWrites = true;
    Outcome o = Tool({"descendants", "7", "1", "-o", s.Path("old.svg")});
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, "velmora-chart: cannot write " + s.Path("old.svg") + "\n");
    EXPECT_EQ(s.ReadFile("old.svg"), "old");
}

// Drawn again and again in one process, every chart of every kind and format
// comes out whole: nothing of the fonts is given back while a thread of
// pango's may still use it.
TEST_F(Chart, DrawnRepeatedlyInOneProcess) {
    Family().WriteTo(s, 7, "Smith family");
    const std::vector<std::vector<std::string>> charts = {
        {"ancestors", "7", "8"}, {"descendants", "7", "1"}, {"fan", "7", "8"}, {"fan", "7", "1", "--descendants"}};
    for (int round = 0; round < 3; ++round) {
        for (const auto& chart : charts) {
            for (const char* ext : {"svg", "pdf", "png"}) {
                auto args = chart;
                std::string name = "again." + std::string(ext);
                args.insert(args.end(), {"-o", s.Path(name)});
                Outcome o = Tool(args);
                ASSERT_EQ(o.code, 0) << round << " " << chart[0] << " " << ext << ": " << o.err;
                ASSERT_GT(s.ReadFile(name).size(), 100u);
            }
        }
    }
}

// The same family with other details of the people who may be living (Ann,
// her husband Carl, her daughters Ada and Eva); Bob, Ann's son, died a baby.
test::Tree FamilyWithBob(bool otherDetails) {
    test::Tree t = Family();
    int bob = t.Child(7, "Cole", "Bob");  // 11
    t.SetField(bob, 6, "1950");
    t.SetField(bob, 7, "1951");
    if (otherDetails) {
        t.SetField(4, 2, "Zoe");
        t.SetField(4, 6, "1931, Reykjavik");
        t.SetField(5, 2, "Ingrid");
        t.SetField(6, 1, "Quist");
        t.SetField(6, 2, "Ulf");
        t.SetField(6, 8, "Fisherman");
        t.SetField(8, 2, "Una");
        t.SetField(8, 6, "Tromso");
        t.SetField(7, 3, "1953, Akureyri");  // Ann and Carl's marriage
    }
    return t;
}

// Under --living hide a chart is drawn from what the published view keeps:
// two trees that differ only in the details of the living give the same
// text and the same SVG, byte for byte, in every kind of chart.
TEST_F(Chart, LivingHideLeavesNothingOfTheLivingInAnyChart) {
    const std::vector<std::vector<std::string>> charts = {
        {"ancestors", "7", "11"}, {"fan", "7", "11"}, {"descendants", "7", "1"}, {"fan", "7", "1", "--descendants"}};
    auto draw = [&](bool other, std::vector<std::string> args, const std::string& living) {
        FamilyWithBob(other).WriteTo(s, 7, "Smith family");
        args.insert(args.end(), {"--living", living});
        Outcome text = Tool(args);
        EXPECT_EQ(text.code, 0) << text.err;
        args.insert(args.end(), {"-o", s.Path("living.svg")});
        Outcome svg = Tool(args);
        EXPECT_EQ(svg.code, 0) << svg.err;
        // cairo numbers its surfaces as they are made in the process.
        static const std::regex surface("surface[0-9]+");
        return std::make_pair(text.out, std::regex_replace(s.ReadFile("living.svg"), surface, "surface"));
    };
    for (const auto& chart : charts) {
        SCOPED_TRACE(chart[0] + chart[2]);
        auto [text, svg] = draw(false, chart, "hide");
        auto [otherText, otherSvg] = draw(true, chart, "hide");
        EXPECT_EQ(text, otherText);
        EXPECT_TRUE(svg == otherSvg) << "the SVGs differ";
        EXPECT_NE(text.find("Living"), std::string::npos) << text;
        for (const char* detail : {"Ann", "Carl", "Ada", "\u00c9va", "1926", "1948"})
            EXPECT_EQ(text.find(detail), std::string::npos) << detail << " in\n" << text;
        // Drawn in full, the details show and the pictures differ.
        auto [fullText, fullSvg] = draw(false, chart, "full");
        auto [otherFullText, otherFullSvg] = draw(true, chart, "full");
        EXPECT_NE(fullText.find("Ann"), std::string::npos) << fullText;
        EXPECT_TRUE(fullSvg != otherFullSvg);
    }
    // Names only: the names, without dates or places.
    FamilyWithBob(false).WriteTo(s, 7, "Smith family");
    Outcome names = Tool({"descendants", "7", "1", "--living", "names"});
    EXPECT_NE(names.out.find("Ann Smith\n"), std::string::npos) << names.out;
    EXPECT_EQ(names.out.find("1926"), std::string::npos) << names.out;
    EXPECT_EQ(names.out.find("m. 1948"), std::string::npos) << names.out;
}

TEST_F(Chart, BrokenLinksAreListedAndLeftOut) {
    test::Tree t = Family();
    t.SetField(7, 9, "10");    // a child link to a marriage record
    t.SetField(1, 14, "999");  // a marriage link to nowhere
    t.WriteTo(s, 7, "Smith family");
    Outcome o = Tool({"descendants", "7", "1", "-o", s.Path("d.svg")});
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.err.find("velmora-chart: 7: record 7: the child link points at record 10, which holds no person"),
              std::string::npos) << o.err;
    EXPECT_NE(o.err.find("record 1: the marriage link points at record 999"), std::string::npos) << o.err;
    EXPECT_EQ(Shell("xmllint --noout " + s.Path("d.svg") + " 2>&1"), "");
}

TEST_F(Chart, RefusedArguments) {
    test::Tree t = Family();
    t.Person("Smith", "Ann", 'F');  // 11: a second Ann Smith
    t.WriteTo(s, 7, "Smith family");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {{"ancestors", "7", "Ann Smith"}, 2, "2 people are named Ann Smith; give one by record number: 4 11"},
        {{"ancestors", "7", "Nobody Here"}, 1, "no person of the tree is named Nobody Here"},
        {{"ancestors", "7", "3"}, 1, "record 3 holds no person"},
        {{"ancestors", "8", "1"}, 1, "tree 8 is not in"},
        {{"ancestors", "91", "1"}, 2, "tree numbers are 1 to 90"},
        {{"ancestors", "7", "1", "-o", "x.jpg"}, 2, "the output x.jpg must end in .svg, .pdf or .png"},
        {{"ancestors", "7", "1", "--degrees", "270"}, 2, "--degrees and --descendants are for the fan"},
        {{"fan", "7", "1", "--degrees", "200"}, 2, "--degrees takes 180, 270 or 360"},
        {{"fan", "7", "1", "--generations", "0"}, 2, "--generations takes a number from 1 to 99"},
        {{"pedigree", "7", "1"}, 2, "unknown chart pedigree"},
        {{"ancestors", "7"}, 2, "ancestors takes a tree and a person"},
        {{"ancestors", "7", "1", "--colour", "red"}, 2, "unknown option --colour"},
        {{"descendants", "7", "1", "--dpi", "2000", "-o", "x.png"}, 2, "--dpi takes a number from 10 to 1200"},
        {{"descendants", "7", "1", "--living", "some"}, 2, "--living is hide, names or full"},
        {{"descendants", "7", "1", "--paper", "A5", "-o", "x.pdf"}, 2, "--paper is A4, A3 or letter"},
        {{"descendants", "7", "1", "--paper", "A4", "-o", "x.svg"}, 2, "--paper is for a PDF"},
        {{"descendants", "7", "1", "--paper", "A4"}, 2, "--paper is for a PDF"},
        {{"descendants", "7", "1", "--landscape", "-o", "x.pdf"}, 2, "--landscape is for --paper"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        Outcome o = Tool(k.args);
        EXPECT_EQ(o.code, k.code);
        EXPECT_NE(o.err.find(k.message), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
    }
    Outcome help = Tool({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("Usage: velmora-chart ancestors"), std::string::npos);
}

}  // namespace

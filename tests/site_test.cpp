// velmora-site: the pages of a small family and their links, the living
// rule, what a hidden person leaves in the files (nothing), the output
// folder refreshed through its manifest, and the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "harness/disk.h"
#include "harness/scenario.h"
#include "harness/tree.h"
#include "links.h"
#include "pages.h"
#include "people.h"
#include "search.h"
#include "site.h"
#include "store/family.h"
#include "store/records.h"

namespace {

namespace fs = std::filesystem;
constexpr int ThisYear = 2026;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The family: Johann Müller (1880-1950) and Anna Schmidt, their son Karl
// (1906-1980) who married Élise; Karl's daughter Laura (born 1962, no
// death: living) married Tom Baker (born 1960: living); their son Paul died
// young.
struct Family {
    test::Tree tree;
    int johann, anna, karl, elise, laura, tom, paul;
    int first, second, third;

    Family() {
        johann = tree.Person({"M\x81ller", "Johann", "", "", 'M', "12 MAR 1880, Bremen", "1950, Hamburg",
                              {"Master baker & <alderman>", "", ""}});
        anna = tree.Person({"Schmidt", "Anna", "", "", 'F', "1885", "1958", {}});
        first = tree.Couple(johann, anna, "1905, Bremen");
        karl = tree.Child(first, "M\x81ller", "Karl");
        tree.SetField(karl, 6, "1906");
        tree.SetField(karl, 7, "1980");
        elise = tree.Person({"Dubois", "\x90lise", "", "", 'F', "1910, Paris", "1990", {}});
        second = tree.Couple(karl, elise, "1930, Paris");
        laura = tree.Person({"M\x81ller", "Laura", "", "", 'F', "4 JUL 1962, Munich", "",
                             {"Teacher at the Gymnasium", "", ""}});
        tree.AddChild(second, laura);
        tom = tree.Person({"Baker", "Tom", "", "", 'M', "3 SEP 1960, Oslo", "", {"Sailor", "", ""}});
        third = tree.Couple(tom, laura, "12 JUN 1990, Oslo");
        tree.SetField(third, 5, "Wedding on the fjord");
        paul = tree.Child(third, "Baker", "Paul");
        tree.SetField(paul, 6, "1991");
        tree.SetField(paul, 7, "1993");
    }
};

class Site : public ::testing::Test {
protected:
    test::Scenario s;  // a temporary data folder and the headless platform

    void TearDown() override { store::ReleaseRecordTable(); }

    void Load(const test::Tree& tree) {
        tree.WriteTo(s, 1, "The M\x81ller family");
        store::AllocateRecordTable();
        store::DataDirectory.clear();
        ASSERT_TRUE(store::ReadTreeFile(s.Path("tree1.vlm")));
    }

    site::Files Build(site::Living living) {
        return site::BuildSite("The M\x81ller family", {living, ThisYear});
    }
};

std::string Person(int record) { return "person-" + std::to_string(record) + ".html"; }
std::string LinkTo(int record) { return "href=\"" + Person(record) + "\""; }

TEST_F(Site, PersonPagesLinkParentsSpousesAndChildren) {
    Family f;
    Load(f.tree);
    site::Files files = Build(site::Living::Full);

    const std::string& karl = files.at(Person(f.karl));
    EXPECT_TRUE(Has(karl, "<h1>Karl M\u00fcller</h1>"));
    EXPECT_TRUE(Has(karl, "Father: <a " + LinkTo(f.johann) + ">Johann M\u00fcller</a>"));
    EXPECT_TRUE(Has(karl, "Mother: <a " + LinkTo(f.anna) + ">Anna Schmidt</a>"));
    EXPECT_TRUE(Has(karl, "Marriage 1 with <a " + LinkTo(f.elise) + ">\u00c9lise Dubois</a>"));
    EXPECT_TRUE(Has(karl, "<dt>Marriage</dt><dd>1930, <a href=\"places.html#place-5\">Paris</a></dd>"));
    EXPECT_TRUE(Has(karl, "<ol>\n<li><a " + LinkTo(f.laura) + ">Laura M\u00fcller</a>"));

    const std::string& johann = files.at(Person(f.johann));
    EXPECT_TRUE(Has(johann, "<dt>Birth</dt><dd>12 March 1880, <a href=\"places.html#place-1\">Bremen</a></dd>"));
    EXPECT_TRUE(Has(johann, "Master baker &amp; &lt;alderman&gt;"));
    EXPECT_TRUE(Has(johann, "No parents are recorded."));
    EXPECT_TRUE(Has(johann, "<a " + LinkTo(f.karl) + ">Karl M\u00fcller</a> <span class=\"years\">1906\u20131980</span>"));

    const std::string& index = files.at("index.html");
    EXPECT_TRUE(Has(index, "<h1>The M\u00fcller family</h1>"));
    EXPECT_TRUE(Has(index, "7 people, 3 marriages, 4 surnames."));
    EXPECT_TRUE(Has(index, "<a href=\"surname-m_c3_bcller.html\">M\u00fcller</a>"));
    EXPECT_TRUE(Has(index, "Oldest ancestors</h2>\n<ul>\n<li><a " + LinkTo(f.johann)));
    const std::string& surname = files.at("surname-m_c3_bcller.html");
    EXPECT_TRUE(Has(surname, "<p>3 people.</p>"));
    EXPECT_TRUE(Has(surname, LinkTo(f.johann)) && Has(surname, LinkTo(f.karl)) && Has(surname, LinkTo(f.laura)));
    EXPECT_TRUE(Has(files.at("search-index.js"), "[\"Karl M\u00fcller\",\"" + Person(f.karl) + "\",\"1906\u20131980\",\"\"]"));
}

// The inline SVG chart of a page; "" when it has none.
std::string ChartOf(const std::string& page) {
    std::size_t from = page.find("<svg"), to = page.find("</svg>");
    return from == std::string::npos || to == std::string::npos ? "" : page.substr(from, to - from);
}

TEST_F(Site, PersonPagesHoldAnAncestorsChartThatKeepsHiddenPeopleHidden) {
    Family f;
    Load(f.tree);
    // Everything shown: Laura's chart has her parents and grandparents, each
    // box a link to their page, with their dates; her own box is no link.
    std::string laura = ChartOf(Build(site::Living::Full).at(Person(f.laura)));
    for (int ancestor : {f.karl, f.elise, f.johann, f.anna})
        EXPECT_TRUE(Has(laura, "<a " + LinkTo(ancestor) + "><rect")) << ancestor;
    EXPECT_TRUE(Has(laura, ">Johann M\u00fcller</text>"));
    EXPECT_TRUE(Has(laura, ">b. 12 Mar 1880, Bremen</text>"));
    EXPECT_TRUE(Has(laura, ">b. 4 Jul 1962, Munich</text>"));
    EXPECT_FALSE(Has(laura, LinkTo(f.laura)));
    EXPECT_EQ(ChartOf(Build(site::Living::Full).at(Person(f.johann))), "");  // no parents, no chart

    // Hidden parents: two "Living" boxes, no links, nothing of theirs, and
    // not their own parents either (who they are is about them).
    std::string paul = ChartOf(Build(site::Living::Hide).at(Person(f.paul)));
    ASSERT_NE(paul, "");
    std::size_t living = 0;
    for (std::size_t at = paul.find(">Living</text>"); at != std::string::npos; at = paul.find(">Living</text>", at + 1))
        ++living;
    EXPECT_EQ(living, 2u);
    EXPECT_FALSE(Has(paul, "href"));
    for (const char* hidden : {"Laura", "Tom", "1962", "1960", "Munich", "Oslo", "Karl", "\u00c9lise", "record"})
        EXPECT_FALSE(Has(paul, hidden)) << hidden;

    // Names only: the living parents' names and links, no dates.
    std::string named = ChartOf(Build(site::Living::Names).at(Person(f.paul)));
    EXPECT_TRUE(Has(named, "<a " + LinkTo(f.laura) + "><rect"));
    EXPECT_TRUE(Has(named, ">Laura M\u00fcller</text>"));
    EXPECT_TRUE(Has(named, "<a " + LinkTo(f.karl) + "><rect"));
    for (const char* date : {"1962", "1960", "Munich", "Oslo"}) EXPECT_FALSE(Has(named, date)) << date;
}

TEST_F(Site, EveryLinkOfEveryPageLeadsToAFileOfTheSite) {
    Family f;
    // Damaged links: a father that is a marriage record, a marriage that is
    // a person, a child in a slot past the tree.
    int damaged = f.tree.Person({"Broken", "Links", "", "", 'M', "1800", "1870", {}});
    f.tree.SetField(damaged, 11, std::to_string(f.first));
    f.tree.SetField(damaged, 12, std::to_string(f.johann));
    f.tree.SetField(f.first, 9, "999");
    Load(f.tree);
    for (site::Living living : {site::Living::Hide, site::Living::Names, site::Living::Full}) {
        site::Files files = Build(living);
        for (const auto& [name, page] : files) {
            for (std::size_t at = page.find("href=\""); at != std::string::npos; at = page.find("href=\"", at + 1)) {
                std::string href = page.substr(at + 6, page.find('"', at + 6) - at - 6);
                std::size_t hash = href.find('#');
                std::string target = hash == 0 ? name : href.substr(0, hash);
                ASSERT_TRUE(files.contains(target)) << name << " links to " << href;
                if (hash != std::string::npos) {
                    EXPECT_TRUE(Has(files.at(target), "id=\"" + href.substr(hash + 1) + "\"")) << name << " links to " << href;
                }
            }
        }
    }
}

// Every text that tells something about Laura (living) or her marriage to
// Tom (living too): her birth, her comments, Tom's birth and comments, the
// marriage's date and notes. Laura and Tom's names are listed separately.
const std::vector<std::string> LivingDetails = {
    "4 July 1962", "Munich", "Teacher at the Gymnasium", "3 September 1960", "Oslo", "Sailor", "12 June 1990",
    "Wedding on the fjord", "1962", "1960"};

std::vector<std::pair<std::string, std::string>> FilesOnDisk(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files.emplace_back(entry.path().filename().string(), bytes.str());
    }
    return files;
}

// People the living rule keeps hidden though nothing of theirs says so
// plainly: no birth year and a father born in 1960; a birth that is a
// phrase; a range that ends within 100 years; a father with no birth year
// whose child (linked by the father link alone) was born in 1995.
struct Unsure {
    std::vector<std::string> details = {"Nina", "Bergen", "Plays the cello", "Otto", "Trondheim", "Retired pilot",
                                        "Greta", "Lyon", "bet. 1920", "Gardener", "Hugo", "Nantes",
                                        "Carpenter", "Ivy", "3 March 1995", "1995", "fifties"};
    explicit Unsure(Family& f) {
        test::Tree& t = f.tree;
        int nina = t.Child(f.third, "Baker", "Nina", 'F');
        t.SetField(nina, 6, "Bergen");
        t.SetField(nina, 8, "Plays the cello");
        t.Person({"Berg", "Otto", "", "", 'M', "(born in the fifties), Trondheim", "", {"Retired pilot", "", ""}});
        t.Person({"Roux", "Greta", "", "", 'F', "BET 1920 AND 1930, Lyon", "", {"Gardener", "", ""}});
        int hugo = t.Person({"Morel", "Hugo", "", "", 'M', "Nantes", "", {"Carpenter", "", ""}});
        int ivy = t.Person({"Morel", "Ivy", "", "", 'F', "3 MAR 1995, Nantes", "", {}});
        t.SetField(ivy, 11, std::to_string(hugo));
    }
};

TEST_F(Site, HiddenLivingPeopleLeaveNothingInAnyFile) {
    Family f;
    Unsure unsure(f);
    f.tree.WriteTo(s, 7, "Seven");
    // The site as a user makes it, with the default --living.
    std::ostringstream out, err;
    ASSERT_EQ(site::Run({"--data", s.Path(""), "-o", s.Path("site"), "7"}, out, err), site::ExitDone) << err.str();
    auto files = FilesOnDisk(s.Path("site"));
    ASSERT_GT(files.size(), 8u);
    std::vector<std::string> hidden = LivingDetails;
    hidden.insert(hidden.end(), unsure.details.begin(), unsure.details.end());
    hidden.insert(hidden.end(), {"Laura", "Tom"});
    for (const auto& [name, bytes] : files) {
        for (const std::string& detail : hidden) EXPECT_FALSE(Has(bytes, detail)) << detail << " in " << name;
        EXPECT_NE(name, Person(f.laura));
    }
    // Karl's page shows his daughter as "Living", without a link; Paul, who
    // died, keeps his page and names his parents only as "Living".
    Load(f.tree);
    site::Files built = Build(site::Living::Hide);
    EXPECT_TRUE(Has(built.at(Person(f.karl)), "<ol>\n<li>Living</li>\n</ol>"));
    EXPECT_TRUE(Has(built.at(Person(f.paul)), "Father: Living</li>\n<li>Mother: Living</li>"));
    EXPECT_TRUE(Has(built.at("index.html"), "<p>5 people, 2 marriages, 4 surnames."));
}

TEST_F(Site, LivingNamesShowsNamesOnlyAndFullShowsEverything) {
    Family f;
    Load(f.tree);
    site::Files names = Build(site::Living::Names);
    const std::string& laura = names.at(Person(f.laura));
    EXPECT_TRUE(Has(laura, "<h1>Laura M\u00fcller</h1>"));
    EXPECT_TRUE(Has(laura, "Marriage 1 with <a " + LinkTo(f.tom) + ">Tom Baker</a></h3>\n<h4>Children</h4>"));
    for (const auto& [name, bytes] : names)
        for (const std::string& detail : LivingDetails) EXPECT_FALSE(Has(bytes, detail)) << detail << " in " << name;

    site::Files full = Build(site::Living::Full);
    std::string all;
    for (const auto& entry : full) all += entry.second;
    for (const std::string& detail : LivingDetails) EXPECT_TRUE(Has(all, detail)) << detail;
}

TEST_F(Site, TextIsEscapedForPagesAndTheSearchIndex) {
    test::Tree tree;
    tree.Person({"</script><b>", "A\"&'", "", "", 'M', "1800", "1850", {}});
    Load(tree);
    site::Files files = Build(site::Living::Hide);
    EXPECT_TRUE(Has(files.at("person-1.html"), "<h1>A&quot;&amp;&#39; &lt;/script&gt;&lt;b&gt;</h1>"));
    EXPECT_TRUE(Has(files.at("search-index.js"), R"(["A\"&' \u003c/script>\u003cb>")"));
    EXPECT_EQ(site::JsonString("a\\b\n"), R"("a\\b\u000a")");
}

// Lifespans keep what the dates say of their years and never read as
// alive for someone whose death is recorded.
TEST(SiteLifespan, KeepsQualifiersAndSaysNothingFalse) {
    struct Case {
        const char* birth;
        const char* death;
        const char* lifespan;
    } cases[] = {
        {"1850, Leeds", "1920", "1850\u20131920"},
        {"ABT 1851", "BEF 1920", "c. 1851 \u2013 bef. 1920"},
        {"chr. 3 MAR 1850", "bur. 1920, Kew", "1850\u20131920"},
        {"1900", "(killed in the war)", "b. 1900, died"},
        {"1900", "deceased", "b. 1900, died"},
        {"1900", "", "b. 1900"},
        {"", "1920", "d. 1920"},
        {"(born in the fifties)", "(killed in the war)", ""},
        {"BET 1850 AND 1860", "1920", "1850\u20131860 \u2013 1920"},
    };
    for (const Case& c : cases) {
        published::Person p;
        p.birth = c.birth;
        p.death = c.death;
        EXPECT_EQ(site::Lifespan(p), c.lifespan) << c.birth << " / " << c.death;
    }
}

// The part of a page from one text to the next (or to its end).
std::string Part(const std::string& page, const std::string& from, const std::string& to) {
    std::size_t start = page.find(from);
    if (start == std::string::npos) return "";
    return page.substr(start, page.find(to, start + from.size()) - start);
}

// Where each person's link first stands in a page; npos when it does not.
std::size_t At(const std::string& page, int record) { return page.find(LinkTo(record)); }

TEST_F(Site, PlacesFamiliesAndEveryoneLeadToThePeopleOfEachEvent) {
    Family f;
    // A sister of Karl, and a half brother from Johann's second marriage;
    // Anna's burial stands in for her death.
    int greta = f.tree.Child(f.first, "M\x81ller", "Greta", 'F');
    f.tree.SetField(greta, 6, "1908, Bremen");
    int second = f.tree.Couple(f.johann, f.tree.Person("Vogel", "Marie", 'F'));
    int otto = f.tree.Child(second, "M\x81ller", "Otto");
    f.tree.SetField(otto, 7, "1970");
    f.tree.SetField(f.anna, 7, "bur. 1958, Hamburg");
    Load(f.tree);
    site::Files files = Build(site::Living::Full);

    // Each place with its events by year, every person and family linked.
    std::string bremen = Part(files.at("places.html"), "<h2>Bremen</h2>", "</section>");
    ASSERT_NE(bremen, "");
    EXPECT_LT(At(bremen, f.johann), bremen.find("Birth, 12 March 1880"));
    EXPECT_LT(bremen.find("Birth, 12 March 1880"), bremen.find("<a href=\"" + site::FamilyFile(f.first) + "\">Marriage</a>, 1905"));
    EXPECT_LT(bremen.find("Marriage</a>, 1905"), At(bremen, greta));
    EXPECT_NE(At(bremen, f.anna), std::string::npos);  // married there
    std::string hamburg = Part(files.at("places.html"), "<h2>Hamburg</h2>", "</section>");
    EXPECT_TRUE(Has(hamburg, "Anna Schmidt</a> <span class=\"years\">1885\u20131958</span>: Burial, 1958"));

    // The person page: events with their places linked, brothers and
    // sisters, the parents' family and each marriage's family.
    const std::string& anna = files.at(Person(f.anna));
    EXPECT_TRUE(Has(anna, "<dt>Burial</dt><dd>1958, <a href=\"places.html#place-2\">Hamburg</a></dd>"));
    const std::string& karl = files.at(Person(f.karl));
    std::string siblings = Part(karl, "<h2>Brothers and sisters</h2>", "<h2>");
    EXPECT_LT(At(siblings, greta), siblings.find("Half brothers and sisters"));
    EXPECT_GT(At(siblings, otto), siblings.find("Half brothers and sisters"));
    EXPECT_TRUE(Has(karl, "<a href=\"" + site::FamilyFile(f.first) + "\">The parents\u2019 family</a>"));
    EXPECT_TRUE(Has(karl, "<a href=\"" + site::FamilyFile(f.second) + "\">The family</a>"));

    // The family page: the couple, their marriage, their children.
    const std::string& family = files.at(site::FamilyFile(f.second));
    EXPECT_TRUE(Has(family, "<h1>Karl M\u00fcller and \u00c9lise Dubois</h1>"));
    EXPECT_TRUE(Has(family, "<dt>Marriage</dt><dd>1930, <a href=\"places.html#place-5\">Paris</a></dd>"));
    EXPECT_TRUE(Has(family, "<ol>\n<li><a " + LinkTo(f.laura) + ">Laura M\u00fcller</a> <span class=\"years\">b. 1962</span>"));

    // Everyone by name (surname first) and by year of birth.
    const std::string& byName = files.at("people.html");
    EXPECT_TRUE(Has(byName, ">M\u00fcller, Johann</a>"));
    std::vector<int> names = {f.paul, f.tom, f.elise, greta, f.johann, f.karl, f.laura, otto, f.anna};
    for (std::size_t i = 1; i < names.size(); ++i) EXPECT_LT(At(byName, names[i - 1]), At(byName, names[i])) << i;
    const std::string& byBirth = files.at("people-by-birth.html");
    std::vector<int> births = {f.johann, f.anna, f.karl, greta, f.elise, f.tom, f.laura, f.paul, otto};
    for (std::size_t i = 1; i < births.size(); ++i) EXPECT_LT(At(byBirth, births[i - 1]), At(byBirth, births[i])) << i;
    EXPECT_GT(At(byBirth, otto), byBirth.find("<h2>Year of birth unknown</h2>"));

    // No source is cited, so there is no sources page and no link to one.
    for (const auto& [name, page] : files) EXPECT_FALSE(Has(page, "sources.html")) << name;
}

// The sources an event cites are listed on the person's page, each linked
// to its entry on the sources page.
TEST_F(Site, SourcesCitedByEventsAreListedAndLinked) {
    Family f;
    Load(f.tree);
    published::Tree tree = published::Publish("Sources", site::Living::Full, ThisYear);
    tree.sources.push_back({"Parish book of Bremen", "Baptisms 1880-1890"});
    tree.people[static_cast<std::size_t>(f.johann)].events[0].sources.push_back(0);
    site::Files files;
    site::AddPages(tree, files);
    const std::string& johann = files.at(Person(f.johann));
    EXPECT_TRUE(Has(johann, "Bremen</a> <sup><a href=\"sources.html#source-1\">[1]</a></sup></dd>"));
    EXPECT_TRUE(Has(johann, "<h2>Sources</h2>\n<ul>\n<li><a href=\"sources.html#source-1\">Parish book of Bremen</a>"));
    EXPECT_TRUE(Has(files.at("sources.html"), "<li id=\"source-1\"><strong>Parish book of Bremen</strong><br>\nBaptisms 1880-1890"));
    EXPECT_TRUE(Has(files.at("index.html"), "<a href=\"sources.html\">Sources</a>"));
}

// The people listed by an index, by their links.
std::set<int> Linked(const std::string& text, const std::string& prefix = "person-") {
    std::set<int> people;
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
        people.insert(std::atoi(text.c_str() + at + prefix.size()));
    return people;
}

// The places index, everyone (both orders) and the search index list
// exactly the people the living rule publishes: by name when it shows
// their names, in the places index only when it shows their events.
TEST_F(Site, IndexesListExactlyThePeopleThePrivacyRulePublishes) {
    Family f;
    Unsure unsure(f);
    Load(f.tree);
    const std::set<int> dead = {f.johann, f.anna, f.karl, f.elise, f.paul};
    const std::set<int> placed = {f.johann, f.anna, f.karl, f.elise};  // Paul's events name no place
    site::Files hide = Build(site::Living::Hide);
    EXPECT_EQ(Linked(hide.at("people.html")), dead);
    EXPECT_EQ(Linked(hide.at("people-by-birth.html")), dead);
    EXPECT_EQ(Linked(hide.at("search-index.js")), dead);
    EXPECT_EQ(Linked(hide.at("places.html")), placed);
    EXPECT_FALSE(hide.contains(site::FamilyFile(f.third)));  // Tom and Laura, both living

    // By name: Laura and Tom are listed, but no event of theirs places them.
    site::Files names = Build(site::Living::Names);
    std::set<int> named = Linked(names.at("people.html"));
    EXPECT_TRUE(named.contains(f.laura) && named.contains(f.tom));
    EXPECT_EQ(Linked(names.at("search-index.js")), named);
    EXPECT_EQ(Linked(names.at("people-by-birth.html")), named);
    EXPECT_EQ(Linked(names.at("places.html")), placed);
}

// A title longer than 70 characters as written (escapes counted) is cut at
// a blank for the tab; the heading keeps the whole name.
TEST_F(Site, LongTitlesAreCutAtABlank) {
    test::Tree tree;
    int nicholas = tree.Person({"Romanov", "Nicholas", "Alexandrovich", "", 'M', "1868", "1918", {}});
    int alix = tree.Person({"Romanova-Hesse", "Alexandra", "\"Alix\" & Feo", "", 'F', "1872", "1918", {}});
    int couple = tree.Couple(nicholas, alix);
    Load(tree);
    std::string page = Build(site::Living::Full).at(site::FamilyFile(couple));
    EXPECT_EQ(Part(page, "<title>", "</title>"),
              "<title>Nicholas Alexandrovich Romanov and Alexandra &quot;Alix&quot; &amp;\u2026");
    EXPECT_TRUE(Has(page, "<h1>Nicholas Alexandrovich Romanov and Alexandra &quot;Alix&quot; &amp; Feo Romanova-Hesse</h1>"));
}

class SiteFolder : public Site {
protected:
    std::string folder;
    void SetUp() override {
        folder = s.Path("site");
        fs::create_directories(folder);
    }
    bool Publish(const site::Files& files, std::string* message = nullptr) {
        std::ostringstream err;
        bool done = site::Publish(folder, files, err);
        if (message) *message = err.str();
        return done;
    }
    std::string Read(const std::string& name) { return s.ReadFile("site/" + name); }
};

TEST_F(SiteFolder, AnEarlierSiteIsRefreshedAndOtherFilesAreKept) {
    ASSERT_TRUE(Publish({{"index.html", "one"}, {"person-1.html", "p1"}, {"person-2.html", "p2"}}));
    s.WriteFile("site/notes.txt", "mine");
    ASSERT_TRUE(Publish({{"index.html", "two"}, {"person-1.html", "p1 again"}}));
    EXPECT_EQ(Read("index.html"), "two");
    EXPECT_EQ(Read("person-1.html"), "p1 again");
    EXPECT_FALSE(fs::exists(folder + "/person-2.html"));
    EXPECT_EQ(Read("notes.txt"), "mine");
    EXPECT_EQ(Read(".velmora-site"), "index.html\nperson-1.html\n");

    // A page with the same bytes is not written again: its time stays.
    auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(folder + "/index.html", old);
    fs::last_write_time(folder + "/person-1.html", old);
    ASSERT_TRUE(Publish({{"index.html", "two"}, {"person-1.html", "p1 changed"}}));
    EXPECT_EQ(fs::last_write_time(folder + "/index.html"), old);
    EXPECT_NE(fs::last_write_time(folder + "/person-1.html"), old);
}

TEST_F(SiteFolder, AFileTheToolDidNotWriteStopsTheRunBeforeAnyWrite) {
    s.WriteFile("site/index.html", "the user's own page");
    std::string message;
    EXPECT_FALSE(Publish({{"index.html", "site"}, {"person-1.html", "p1"}}, &message));
    EXPECT_TRUE(Has(message, "index.html was not written by velmora-site")) << message;
    EXPECT_EQ(Read("index.html"), "the user's own page");
    EXPECT_FALSE(fs::exists(folder + "/person-1.html"));
    EXPECT_FALSE(fs::exists(folder + "/.velmora-site"));
}

TEST_F(SiteFolder, AManifestNamesOnlyFilesOfTheSite) {
    s.WriteFile("keep.html", "outside");
    s.WriteFile("site/notes.txt", "mine");
    s.WriteFile("site/.velmora-site", "../keep.html\nnotes.txt\n/etc/passwd\nperson-1.html\n");
    ASSERT_TRUE(Publish({{"index.html", "site"}}));
    EXPECT_EQ(s.ReadFile("keep.html"), "outside");
    EXPECT_EQ(Read("notes.txt"), "mine");
    EXPECT_EQ(Read(".velmora-site"), "index.html\n");
}

// A page of the earlier run that a link took the place of was written
// through, into whatever file the link pointed at. Such a page is not the
// tool's any more: the run stops before anything is written.
TEST_F(SiteFolder, APageReplacedByALinkIsNotWrittenThrough) {
    ASSERT_TRUE(Publish({{"index.html", "one"}, {"person-1.html", "p1"}}));
    s.WriteFile("victim", "kept");
    fs::remove(folder + "/person-1.html");
    fs::create_symlink(s.Path("victim"), folder + "/person-1.html");
    std::string message;
    EXPECT_FALSE(Publish({{"index.html", "two"}, {"person-1.html", "p1 again"}}, &message));
    EXPECT_TRUE(Has(message, "person-1.html was not written by velmora-site")) << message;
    EXPECT_EQ(s.ReadFile("victim"), "kept");
    EXPECT_EQ(Read("index.html"), "one");
}

// A full disk in the middle of a refresh left a page of the earlier site
// empty or cut short. Each page is replaced whole or not at all.
TEST_F(SiteFolder, AFullDiskDuringARefreshKeepsEveryPageOfTheEarlierSite) {
    test::SmallDisk disk(folder, 256 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    site::Files first, second;
    for (int p = 1; p <= 10; ++p) {
        first["person-" + std::to_string(p) + ".html"] = std::string(2000, 'a');
        second["person-" + std::to_string(p) + ".html"] = std::string(9000, 'b');
    }
    ASSERT_TRUE(Publish(first));
    disk.Fill();
    std::string message;
    EXPECT_FALSE(Publish(second, &message));
    EXPECT_TRUE(Has(message, "velmora-site: cannot write")) << message;
    for (const auto& [name, bytes] : first) EXPECT_EQ(Read(name), bytes) << name;
}

struct Outcome {
    int code;
    std::string out, err;
};

Outcome Tool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = site::Run(args, out, err);
    return {code, out.str(), err.str()};
}

TEST_F(Site, CommandLine) {
    Family f;
    f.tree.WriteTo(s, 7, "Seven");
    Outcome done = Tool({"--data", s.Path(""), "-o", s.Path("out"), "--living=names", "7"});
    ASSERT_EQ(done.code, site::ExitDone) << done.err;
    EXPECT_TRUE(Has(s.ReadFile("out/" + Person(f.laura)), "Laura"));
    EXPECT_TRUE(Has(s.ReadFile("out/index.html"), "<h1>Seven</h1>"));
    EXPECT_TRUE(Has(s.ReadFile("tree7.vlm"), "Laura"));  // the tree file is as it was
    // Every page the run wrote is its own to the next run (its manifest
    // names them all).
    Outcome again = Tool({"--data", s.Path(""), "-o", s.Path("out"), "7"});
    EXPECT_EQ(again.code, site::ExitDone) << again.err;

    EXPECT_TRUE(Has(Tool({"--help"}).out, "Usage: velmora-site"));
    EXPECT_TRUE(Has(Tool({"--version"}).out, "velmora-site 1."));
    struct Bad {
        std::vector<std::string> args;
        int code;
        const char* message;
    } bad[] = {
        {{"7"}, site::ExitBadUsage, "-o"},
        {{"-o", "x", "--living", "some", "7"}, site::ExitBadUsage, "--living is hide, names or full"},
        {{"-o", "x", "--colour", "7"}, site::ExitBadUsage, "unknown option --colour"},
        {{"-o", "x"}, site::ExitBadUsage, "give one tree"},
        {{"--data", s.Path(""), "-o", s.Path("x"), "8"}, site::ExitBadInput, "tree 8 is not in"},
        {{"-o", s.Path("x"), s.Path("missing.vlm")}, site::ExitBadInput, "cannot read the tree file"},
        {{"-o", s.Path("x"), s.Path("passwd")}, site::ExitBadInput, "passwd is not a tree file"},
        {{"-o", s.Path("x"), "/etc/passwd"}, site::ExitBadInput, "/etc/passwd is not a tree file"},
    };
    // A file of another kind given as a tree: lines, a blank one among them,
    // and not one record.
    s.WriteFile("passwd", "root:x:0:0:root:/root:/bin/bash\n\n1ok:x:1:1::/:/bin/sh\n");
    for (const Bad& b : bad) {
        Outcome o = Tool(b.args);
        EXPECT_EQ(o.code, b.code) << b.message;
        EXPECT_TRUE(Has(o.err, b.message)) << o.err;
    }
    EXPECT_FALSE(std::filesystem::exists(s.Path("x")));

    // A tree with a damaged line among its records is still a tree.
    s.WriteFile("damaged.vlm", s.ReadFile("tree7.vlm") + "a line no program wrote\r\n");
    Outcome damaged = Tool({"-o", s.Path("damaged"), s.Path("damaged.vlm")});
    EXPECT_EQ(damaged.code, site::ExitDone) << damaged.err;
}

}  // namespace

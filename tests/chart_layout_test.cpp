// Chart layouts on small trees, judged on their own coordinates: no two boxes
// overlap, parents centred, generations in columns, rows and rings, the
// people per generation, repeats marked and loops stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <numbers>

#include "chart/family.h"
#include "chart/layout.h"
#include "harness/scenario.h"
#include "harness/tree.h"
#include "store/records.h"

namespace {

using chart::Family;

// A box of one line per text line, 8 units a character.
chart::Size Measure(const std::vector<std::string>& lines) {
    // "Ada Cole" on one line measures 8 * 8 + 10 = 74 by 20. An empty list still measures 10 by 6,
    // so a box without text has a size.
    std::size_t widest = 0;
    for (const auto& l : lines) widest = std::max(widest, l.size());
    return {8.0 * static_cast<double>(widest) + 10, 14.0 * static_cast<double>(lines.size()) + 6};
}

const chart::Spacing Spacing{10, 30};

std::string Name(const chart::Box& b) { return b.lines.empty() ? "(empty)" : b.lines[0]; }

// Boxes that only touch do not overlap: with one ending at x = 10 and the next starting there, 10
// < 10 - 1e-6 is false. The margin also absorbs rounding in the layout.
bool Overlap(const chart::Rect& a, const chart::Rect& b) {
    return a.x < b.x + b.width - 1e-6 && b.x < a.x + a.width - 1e-6 && a.y < b.y + b.height - 1e-6 &&
           b.y < a.y + a.height - 1e-6;
}

// Compares each pair of boxes once, then checks that each box lies on the page, from 0 to the size
// the layout reports.
void ExpectNoOverlap(const chart::TreeLayout& t) {
    for (std::size_t i = 0; i < t.boxes.size(); ++i)
        for (std::size_t j = i + 1; j < t.boxes.size(); ++j)
            EXPECT_FALSE(Overlap(t.boxes[i].rect, t.boxes[j].rect)) << Name(t.boxes[i]) << " / " << Name(t.boxes[j]);
    for (const auto& b : t.boxes) {
        EXPECT_GE(b.rect.x, -1e-6);
        EXPECT_GE(b.rect.y, -1e-6);
        EXPECT_LE(b.rect.x + b.rect.width, t.size.width + 1e-6);
        EXPECT_LE(b.rect.y + b.rect.height, t.size.height + 1e-6);
    }
}

std::vector<int> PerGeneration(const Family& f) {
    // Sized by the generations found, which can be fewer than those asked for: Tom's chart over 9
    // generations gives four counts. Each node's generation must be below that number.
    std::vector<int> count(static_cast<std::size_t>(f.generations), 0);
    for (const auto& n : f.nodes) ++count[static_cast<std::size_t>(n.generation)];
    return count;
}

// A descendants layout also holds spouse boxes under the same node, with marriage 0 or more; a
// negative marriage is the person's own box. The node must have such a box, since the search
// result is used unchecked.
const chart::Box& PersonBox(const chart::TreeLayout& t, int node) {
    return *std::find_if(t.boxes.begin(), t.boxes.end(), [&](const chart::Box& b) { return b.node == node && b.marriage < 0; });
}

// A tree: four grandparents, two couples of parents with children, the
// cousins Ada and Ben married with two children; Ada has a second husband.
struct Cousins {
    test::Tree t;
    // Record numbers as the tree hands them out; the tests use them as the roots of charts.
    int gf1, gm1, ann, bob, carl, dora, eve, fay, ada, ben, tom, kim, lou, max;
    Cousins() {
        gf1 = t.Person("Old", "Gus");
        gm1 = t.Person("Old", "Gwen", 'F');
        int g = t.Couple(gf1, gm1, "1900");
        ann = t.Child(g, "Old", "Ann", 'F');
        bob = t.Child(g, "Old", "Bob");
        carl = t.Person("Cole", "Carl");
        dora = t.Person("Dunn", "Dora", 'F');
        // Ann and Bob are sister and brother, so their children Ada and Ben are cousins and Gus
        // and Gwen are reached through both. The repeats in the tests below come from this.
        int c1 = t.Couple(carl, ann, "1925");
        int c2 = t.Couple(bob, dora);
        ada = t.Child(c1, "Cole", "Ada", 'F');
        eve = t.Child(c1, "Cole", "Eve", 'F');
        ben = t.Child(c2, "Old", "Ben");
        fay = t.Child(c2, "Old", "Fay", 'F');
        int c3 = t.Couple(ben, ada, "1950");
        tom = t.Child(c3, "Old", "Tom");
        kim = t.Child(c3, "Old", "Kim", 'F');
        max = t.Person("Moss", "Max");
        // Ada is the wife in two marriages, so her own chart has Tom, Kim and Lou as children,
        // while Ben's side has only Tom and Kim.
        int c4 = t.Couple(max, ada, "1960");
        lou = t.Child(c4, "Moss", "Lou");
    }
};

// A chart of root over generations: the people per generation and the
// repeats among them.
struct GenerationCase {
    // generations is the number asked for; perGeneration ends at the last generation that has
    // people.
    int root, generations;
    std::vector<int> perGeneration;
    int repeats;
};

class ChartLayout : public ::testing::Test {
protected:
    test::Scenario s;  // the headless platform for the record table
    published::Tree view;  // the tree as charts read it, everything shown
    // Runs after each test. A test that loads several trees also releases the table itself before
    // the next Load.
    void TearDown() override { store::ReleaseRecordTable(); }
    void Load(const test::Tree& tree) {
        store::AllocateRecordTable();
        auto lines = tree.Lines();
        for (std::size_t i = 0; i < lines.size(); ++i) store::WriteSlot(static_cast<int>(i) + 1, lines[i]);
        view = published::Publish("", published::Living::Full, 2026);
    }
};

TEST_F(ChartLayout, AncestorsInColumnsWithParentsCentredAndRepeatsMarked) {
    Cousins c;
    Load(c.t);
    // Gus has no recorded parents, so five generations give him alone. Over three generations Ada
    // has Carl and Ann, then only Ann's parents. Tom has 2 parents and 4 grandparents; Bob and Ann
    // each lead to Gus and Gwen, which makes 4 people with 2 repeats.
    const GenerationCase cases[] = {
        {c.gf1, 5, {1}, 0},
        {c.ada, 2, {1, 2}, 0},
        {c.ada, 3, {1, 2, 2}, 0},
        // Tom's grandparents' parents are the same couple: drawn twice, the
        // second time marked and not followed.
        {c.tom, 4, {1, 2, 4, 4}, 2},
        {c.tom, 9, {1, 2, 4, 4}, 2},
    };
    for (const GenerationCase& k : cases) {
        // Puts both values into one number for the failure message: record 15 over 4 generations
        // shows as 1504.
        SCOPED_TRACE(k.root * 100 + k.generations);
        Family f = chart::ReadAncestors(view, k.root, k.generations);
        EXPECT_EQ(PerGeneration(f), k.perGeneration);
        EXPECT_TRUE(f.problems.empty());
        int repeats = 0;
        // first is the index of the node where the same person is already drawn, and negative on
        // that first drawing. A repeat has no children of its own, or the same ancestors would be
        // drawn again above it.
        for (const auto& n : f.nodes)
            if (n.first >= 0) {
                ++repeats;
                EXPECT_FALSE(n.loop);
                EXPECT_TRUE(n.children.empty());
                EXPECT_EQ(f.nodes[static_cast<std::size_t>(n.first)].person.record, n.person.record);
                EXPECT_EQ(chart::NodeLines(f, n).back(), "see " + n.person.name);
            }
        EXPECT_EQ(repeats, k.repeats);

        chart::TreeLayout t = chart::LayoutAncestors(f, Measure, Spacing);
        // This layout has one box per node in the same order, and the loop below relies on that
        // when it uses one index for both.
        ASSERT_EQ(t.boxes.size(), f.nodes.size());
        ExpectNoOverlap(t);
        std::map<int, double> column;
        for (std::size_t i = 0; i < f.nodes.size(); ++i) {
            const auto& n = f.nodes[i];
            const auto& r = t.boxes[i].rect;
            // try_emplace stores the x of the first node met in a generation and leaves it alone
            // afterwards, so later nodes are compared with that one.
            auto [it, fresh] = column.try_emplace(n.generation, r.x);
            EXPECT_DOUBLE_EQ(r.x, it->second) << "one column per generation";
            // In an ancestors chart the links run from the root outwards: parent is the node this
            // one was reached from, which is the person's child, and children holds the father and
            // then the mother.
            if (n.parent >= 0) {
                EXPECT_GT(r.x, t.boxes[static_cast<std::size_t>(n.parent)].rect.x);
            }
            if (n.children.size() == 2) {
                const auto& father = t.boxes[static_cast<std::size_t>(n.children[0])].rect;
                const auto& mother = t.boxes[static_cast<std::size_t>(n.children[1])].rect;
                // Centres are compared, not top edges, since boxes can differ in height: with the
                // father's centre at 20 and the mother's at 80, the person's is at 50.
                EXPECT_NEAR(r.y + r.height / 2, (father.y + father.height / 2 + mother.y + mother.height / 2) / 2, 1e-6);
                EXPECT_LT(father.y, mother.y);
                EXPECT_FALSE(f.nodes[static_cast<std::size_t>(n.children[0])].mother);
                EXPECT_TRUE(f.nodes[static_cast<std::size_t>(n.children[1])].mother);
            }
        }
        // Each node but the root has one line to the node it was reached from: Tom's 11 nodes give
        // 10 lines.
        EXPECT_EQ(t.lines.size(), f.nodes.size() - 1);
    }
}

TEST_F(ChartLayout, DescendantsInColumnsWithRepeats) {
    Cousins c;
    Load(c.t);
    // From Gus the second generation is Ann and Bob and the third Ada, Eve, Ben and Fay. The
    // fourth has Tom, Kim and Lou under Ada, then Tom and Kim again under Ben: 5 people, 2 of them
    // repeats.
    const GenerationCase cases[] = {
        {c.tom, 3, {1}, 0},
        {c.ada, 2, {1, 3}, 0},
        {c.carl, 3, {1, 2, 3}, 0},
        // Ada and Ben both descend from Gus: their children come twice.
        {c.gf1, 4, {1, 2, 4, 5}, 2},
        {c.gf1, 2, {1, 2}, 0},
    };
    for (const GenerationCase& k : cases) {
        SCOPED_TRACE(k.root * 100 + k.generations);
        Family f = chart::ReadDescendants(view, k.root, k.generations);
        EXPECT_EQ(PerGeneration(f), k.perGeneration);
        int repeats = 0;
        for (const auto& n : f.nodes) repeats += n.first >= 0;
        EXPECT_EQ(repeats, k.repeats);

        chart::TreeLayout t = chart::LayoutDescendants(f, Measure, Spacing);
        ExpectNoOverlap(t);
        std::size_t spouses = 0;
        for (const auto& n : f.nodes) spouses += n.marriages.size();
        // Spouses are not nodes but have boxes of their own, one per marriage: Ada over 2
        // generations has 4 nodes and 2 husbands, so 6 boxes.
        EXPECT_EQ(t.boxes.size(), f.nodes.size() + spouses);
        std::map<int, double> column;
        for (std::size_t i = 0; i < f.nodes.size(); ++i) {
            const auto& n = f.nodes[i];
            // The spouse boxes stand in the same list, so a node's index is not its box's index
            // and the box has to be looked up.
            const auto& r = PersonBox(t, static_cast<int>(i)).rect;
            auto [it, fresh] = column.try_emplace(n.generation, r.x);
            EXPECT_DOUBLE_EQ(r.x, it->second) << "one column per generation";
            if (n.parent >= 0) {
                EXPECT_GT(r.x, PersonBox(t, n.parent).rect.x);
            }
        }
    }
}

// The checks every descendants chart passes, whatever its family.
void ExpectReadable(const Family& f, const chart::TreeLayout& t) {
    ExpectNoOverlap(t);
    // Finds a box by node and marriage, where -1 asks for the person's own box. A missing box is
    // reported as a failure and index 0 returned, because the ASSERT macros cannot be used in a
    // function that returns a value.
    auto spouseBox = [&](int node, int m) {
        for (std::size_t b = 0; b < t.boxes.size(); ++b)
            if (t.boxes[b].node == node && t.boxes[b].marriage == m) return static_cast<int>(b);
        ADD_FAILURE() << "no box for marriage " << m << " of node " << node;
        return 0;
    };
    auto personBox = [&](int node) { return spouseBox(node, -1); };
    auto centre = [&](int box) {
        const auto& r = t.boxes[static_cast<std::size_t>(box)].rect;
        return r.y + r.height / 2;
    };
    // Every line joins the right edge of one box to the left edge of another
    // in straight pieces; each is one of the joins wanted, and each join
    // wanted is drawn once.
    std::multiset<std::pair<int, int>> joins;
    for (const auto& line : t.lines) {
        // The ends are indexes into boxes and must be valid before they are used. A failed ASSERT
        // leaves only this helper; the calling test goes on.
        ASSERT_GE(line.from, 0);
        ASSERT_GE(line.to, 0);
        const auto& a = t.boxes[static_cast<std::size_t>(line.from)].rect;
        const auto& b = t.boxes[static_cast<std::size_t>(line.to)].rect;
        EXPECT_NEAR(line.points.front().x, a.x + a.width, 1e-6);
        EXPECT_NEAR(line.points.front().y, centre(line.from), 1e-6);
        EXPECT_NEAR(line.points.back().x, b.x, 1e-6);
        EXPECT_NEAR(line.points.back().y, centre(line.to), 1e-6);
        for (std::size_t i = 1; i < line.points.size(); ++i)
            EXPECT_TRUE(line.points[i].x == line.points[i - 1].x || line.points[i].y == line.points[i - 1].y);
        joins.insert({line.from, line.to});
    }
    // Built from the family alone and compared with the lines drawn. Being multisets, they differ
    // when a line is missing, extra or drawn twice.
    std::multiset<std::pair<int, int>> wanted;
    std::size_t marks = 0;
    for (std::size_t i = 0; i < f.nodes.size(); ++i) {
        const auto& n = f.nodes[i];
        int node = static_cast<int>(i);
        // Starts far above any box, so that the children of the first marriage pass the check.
        double below = -1e9;  // the bottom of the children of the marriages above
        for (std::size_t m = 0; m < n.marriages.size(); ++m) {
            int spouse = spouseBox(node, static_cast<int>(m));
            // The lines run from person to spouse and from spouse to child, never from person to
            // child, so each child hangs on the marriage it belongs to.
            wanted.insert({personBox(node), spouse});
            const auto& sr = t.boxes[static_cast<std::size_t>(spouse)].rect;
            EXPECT_EQ(t.boxes[static_cast<std::size_t>(spouse)].lines, chart::BoxLines(n.marriages[m].spouse));
            if (m > 0) {
                EXPECT_GT(sr.y, t.boxes[static_cast<std::size_t>(spouseBox(node, static_cast<int>(m) - 1))].rect.y)
                    << "marriages one below the other, in order";
            }
            // A marriage with neither a date nor a divorce has an empty mark, for which no label
            // is expected.
            marks += !chart::MarriageMark(n.marriages[m]).empty();
            // That marriage's children: right of the spouse, centred on it,
            // all below the children of the marriages before it.
            const auto& kids = n.marriages[m].children;
            for (int kid : kids) {
                wanted.insert({spouse, personBox(kid)});
                const auto& kr = t.boxes[static_cast<std::size_t>(personBox(kid))].rect;
                EXPECT_GT(kr.x, sr.x + sr.width);
                EXPECT_GT(kr.y, below);
            }
            // Without children there is nothing to centre on, and below keeps its value for the
            // next marriage.
            if (kids.empty()) continue;
            // Only the first and last child count: with child centres at 20, 40 and 100 the spouse
            // is at 60, not at their average.
            EXPECT_NEAR(centre(spouse), (centre(personBox(kids.front())) + centre(personBox(kids.back()))) / 2, 1e-6);
            const auto& last = t.boxes[static_cast<std::size_t>(personBox(kids.back()))].rect;
            below = last.y + last.height;
        }
    }
    EXPECT_EQ(joins, wanted);
    // Each mark sits over the line into its spouse, clear of every box.
    ASSERT_EQ(t.labels.size(), marks);
    for (const auto& label : t.labels) {
        // label.at is the middle of the mark, so half its size is taken off to get the corner.
        chart::Rect r{label.at.x - label.size.width / 2, label.at.y - label.size.height / 2, label.size.width,
                      label.size.height};
        const chart::Box* spouse = nullptr;
        for (const auto& b : t.boxes) {
            EXPECT_FALSE(Overlap(r, b.rect)) << label.text << " / " << Name(b);
            // The mark's lower edge lies 1 above the centre of the spouse's box, where the line
            // enters, and the box begins at or after the mark's right edge. A mark 12 high centred
            // at 43 ends at 49, for a spouse centred at 50.
            if (b.marriage >= 0 && std::abs(b.rect.y + b.rect.height / 2 - (r.y + r.height + 1)) < 1e-6 &&
                b.rect.x >= r.x + r.width)
                spouse = &b;
        }
        ASSERT_NE(spouse, nullptr) << label.text;
        EXPECT_EQ(label.text,
                  chart::MarriageMark(f.nodes[static_cast<std::size_t>(spouse->node)]
                                          .marriages[static_cast<std::size_t>(spouse->marriage)]));
    }
}

// Families whose marriages could be misread: each drawn one marriage at a
// time, each marriage's children with it.
TEST_F(ChartLayout, DescendantsMarriagesCannotBeMisread) {
    struct Case {
        const char* name;
        std::function<int(test::Tree&)> build;  // returns the chart's person
        std::vector<std::string> marks;         // the marriage marks, in order
    };
    // Names the children Child A, Child B and so on. The names are equally long, which the width
    // comparison at the end of this test needs.
    auto children = [](test::Tree& t, int couple, int n, const std::string& last) {
        for (int i = 0; i < n; ++i) t.Child(couple, last, std::string("Child ") + static_cast<char>('A' + i));
    };
    const Case cases[] = {
        {"one spouse", [&](test::Tree& t) {
             int a = t.Person("Ash", "Al"), b = t.Person("Birch", "Bea", 'F');
             children(t, t.Couple(a, b, "14 MAR 1848"), 2, "Ash");
             return a;
         }, {"m. 14 Mar 1848"}},
        {"three spouses", [&](test::Tree& t) {
             int g = t.Person("Hanover", "George");
             int m1 = t.Couple(g, t.Person("Fitzherbert", "Maria", 'F'), "1785");
             t.Couple(g, t.Person("Brunswick", "Caroline", 'F'), "8 APR 1795");
             int m3 = t.Couple(g, t.Person("Third", "Tess", 'F'));
             children(t, m1, 3, "Hanover");
             children(t, m3, 2, "Hanover");
             return g;
         }, {"m. 1785", "m. 8 Apr 1795", ""}},
        {"a divorce", [&](test::Tree& t) {
             int a = t.Person("Ash", "Al");
             int m1 = t.Couple(a, t.Person("Birch", "Bea", 'F'), "ABT 1950");
             // Field 4 of a couple's record holds the divorce. The mark says only "div." without
             // its date, and stands alone when there is no wedding date.
             t.SetField(m1, 4, "1955");
             int m2 = t.Couple(a, t.Person("Cedar", "Cy", 'F'));
             t.SetField(m2, 4, "1960");
             children(t, m1, 1, "Ash");
             children(t, m2, 1, "Ash");
             return a;
         }, {"m. c. 1950, div.", "div."}},
        {"twenty children", [&](test::Tree& t) {
             int a = t.Person("Ash", "Al");
             children(t, t.Couple(a, t.Person("Birch", "Bea", 'F'), "BEF 1920"), 20, "Ash");
             return a;
         }, {"m. bef. 1920"}},
        {"an unknown spouse", [&](test::Tree& t) {
             int a = t.Person("Ash", "Al", 'F');
             // 0 stands for a partner who is not recorded. The marriage still counts, so one empty
             // mark is expected.
             children(t, t.Couple(0, a), 2, "Ash");
             return a;
         }, {""}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::Tree tree;
        int root = k.build(tree);
        Load(tree);
        Family f = chart::ReadDescendants(view, root, 5);
        std::vector<std::string> marks;
        for (const auto& n : f.nodes)
            for (const auto& m : n.marriages) marks.push_back(chart::MarriageMark(m));
        EXPECT_EQ(marks, k.marks);
        chart::TreeLayout t = chart::LayoutDescendants(f, Measure, Spacing);
        ExpectReadable(f, t);
        // The next case loads its own tree and needs a fresh table.
        store::ReleaseRecordTable();
    }
    // A large family grows down the page, not across: as wide as with two
    // children.
    std::vector<chart::Size> sizes;
    for (int n : {2, 20}) {
        test::Tree tree;
        int a = tree.Person("Ash", "Al");
        children(tree, tree.Couple(a, tree.Person("Birch", "Bea", 'F')), n, "Ash");
        Load(tree);
        sizes.push_back(chart::LayoutDescendants(chart::ReadDescendants(view, a, 5), Measure, Spacing).size);
        store::ReleaseRecordTable();
    }
    EXPECT_DOUBLE_EQ(sizes[1].width, sizes[0].width);
    // A box with one line of text is 14 + 6 = 20 high, so 20 children one below the other take 400
    // before any gap is added.
    EXPECT_GT(sizes[1].height, 20 * 20);
}

// An unknown spouse is an empty box; a person reached again is marked by
// the name and year of the first drawing, the dates read for people.
TEST_F(ChartLayout, DescendantsUnknownSpouseAndPedigreeCollapse) {
    Cousins c;
    c.t.SetField(c.tom, 6, "ABT 1951");
    // Gives Kim a child by an unrecorded husband, one generation below Tom and Kim; the chart
    // needs five generations to reach her.
    int anon = c.t.Couple(0, c.kim);
    c.t.Child(anon, "Old", "Nia", 'F');
    Load(c.t);
    Family f = chart::ReadDescendants(view, c.gf1, 5);
    chart::TreeLayout t = chart::LayoutDescendants(f, Measure, Spacing);
    ExpectReadable(f, t);
    std::vector<std::vector<std::string>> repeats;
    for (const auto& n : f.nodes)
        if (n.first >= 0) repeats.push_back(chart::NodeLines(f, n));
    // Only Tom has a birth date, so only his reference carries a year. Both repeats stand under
    // Ben, as Ada's branch is read first.
    EXPECT_EQ(repeats, (std::vector<std::vector<std::string>>{{"Tom Old", "b. c. 1951", "see Tom Old, c. 1951"},
                                                               {"Kim Old", "see Kim Old"}}));
    int empty = 0;
    for (const auto& b : t.boxes) {
        if (!b.lines.empty()) continue;
        ++empty;
        // Only a spouse's box may be empty here, and it must keep a width so that it can be seen
        // and joined.
        EXPECT_GE(b.marriage, 0);
        EXPECT_GT(b.rect.width, 0);
    }
    EXPECT_EQ(empty, 1) << "Kim's unknown husband, once: her repeat is not followed";
}

// A parent the tree does not know is an empty box in its place, so that the
// known one stays the father above or the mother below.
TEST_F(ChartLayout, AncestorsUnknownParentKeepsItsPlace) {
    test::Tree tree;
    int mum = tree.Person("Ash", "Mia", 'F');
    int dad = tree.Person("Ash", "Dan");
    int kid = tree.Child(tree.Couple(0, mum), "Ash", "Kit");
    int kid2 = tree.Child(tree.Couple(dad, 0), "Ash", "Kim", 'F');
    int alone = tree.Person("Ash", "Lone");
    Load(tree);
    struct Case {
        int root;
        std::vector<bool> unknown;  // per node
    } cases[] = {{kid, {false, true, false}}, {kid2, {false, false, true}}, {alone, {false}}};
    // The nodes are the person, the father's place and the mother's. Kit has only a mother, so
    // node 1 is unknown; Kim has only a father, so node 2 is. With neither parent recorded no
    // places are made, and Lone stands alone.
    for (const Case& k : cases) {
        Family f = chart::ReadAncestors(view, k.root, 3);
        std::vector<bool> unknown;
        for (const auto& n : f.nodes) unknown.push_back(n.unknown);
        EXPECT_EQ(unknown, k.unknown);
        chart::TreeLayout t = chart::LayoutAncestors(f, Measure, Spacing);
        ExpectNoOverlap(t);
        if (f.nodes.size() < 3) continue;
        EXPECT_LT(t.boxes[1].rect.y, t.boxes[2].rect.y) << "the father's place above the mother's";
        EXPECT_EQ(t.boxes[f.nodes[1].unknown ? 1 : 2].lines, std::vector<std::string>{});
        // The empty box is joined by a line like the known parent's.
        EXPECT_EQ(t.lines.size(), 2u);
    }
}

TEST_F(ChartLayout, LoopsStopAndBrokenLinksAreTold) {
    test::Tree t;
    int a = t.Person("Loop", "Al");
    int b = t.Person("Loop", "Bea", 'F');
    int ab = t.Couple(a, b);
    int son = t.Child(ab, "Loop", "Sam");
    t.AddChild(ab, a);               // Al is his own child and father
    t.SetField(son, 12, "999");      // a marriage link to nowhere
    t.SetField(ab, 10, "3");         // a child link to the couple itself
    Load(t);

    // Ten generations are allowed, far more than the tree has, so it must be the loop check that
    // ends the chart and not the limit.
    Family d = chart::ReadDescendants(view, a, 10);
    ASSERT_FALSE(d.nodes.empty());
    int loops = 0;
    for (const auto& n : d.nodes) loops += n.loop;
    EXPECT_EQ(loops, 1);
    // Node 0 is Al, node 1 his son Sam and node 2 Al again as his own child.
    EXPECT_EQ(chart::NodeLines(d, d.nodes[2]).back(), "loop: see Al Loop");
    EXPECT_EQ(d.problems.size(), 3u);  // the loop, the child link, the marriage link
    Family up = chart::ReadAncestors(view, son, 10);
    // Sam, his parents Al and Bea, and above Al himself (the loop) and Bea.
    EXPECT_EQ(PerGeneration(up), (std::vector<int>{1, 2, 2}));
    // Nodes are listed depth first, the father's line before the mother's: 0 is Sam, 1 is Al and 2
    // is Al as his own father.
    EXPECT_TRUE(up.nodes[2].loop);
    EXPECT_EQ(chart::LayoutAncestors(up, Measure, Spacing).boxes.size(), 5u);
}

TEST_F(ChartLayout, FanRingsNestInTheirParentsWedge) {
    Cousins c;
    Load(c.t);
    constexpr double Pi = std::numbers::pi;
    struct Case {
        bool descendants;
        double degrees;
    } cases[] = {{false, 180}, {false, 270}, {false, 360}, {true, 180}, {true, 360}};
    for (const Case& k : cases) {
        // Adds 1000 for descendants, so that a failure at 180 degrees tells the two kinds of fan
        // apart.
        SCOPED_TRACE(k.degrees + (k.descendants ? 1000 : 0));
        Family f = k.descendants ? chart::ReadDescendants(view, c.gf1, 4) : chart::ReadAncestors(view, c.tom, 4);
        // The root's disc has radius 50 and each further generation a ring 40 wide, so generation
        // 2 lies between 90 and 130.
        chart::FanStyle style{k.degrees, 50, 40};
        chart::FanLayout fan = k.descendants ? chart::LayoutDescendantFan(f, style) : chart::LayoutFan(f, style);
        ASSERT_EQ(fan.wedges.size(), f.nodes.size());
        // The root's wedge spans the whole fan. Since y grows down the page, the angle -Pi / 2
        // points to the top.
        EXPECT_NEAR(fan.wedges[0].end - fan.wedges[0].start, k.degrees * Pi / 180, 1e-9);
        EXPECT_NEAR((fan.wedges[0].end + fan.wedges[0].start) / 2, -Pi / 2, 1e-9) << "centred on the top";
        // The page holds the whole span of the outermost ring.
        double r = 50 + 40 * (f.generations - 1);
        // How far the page reaches below the centre, as a part of the radius. A half circle ends
        // level with the centre; 270 degrees end 45 degrees below it, at sqrt(0.5); a full circle
        // needs the whole radius. With radius 170 the heights are 170, about 290 and 340.
        double below = k.degrees == 180 ? 0 : k.degrees == 270 ? std::sqrt(0.5) : 1;
        EXPECT_NEAR(fan.size.width, 2 * r, 1e-6);
        EXPECT_NEAR(fan.size.height, r * (1 + below), 1e-6);
        EXPECT_NEAR(fan.centre.x, r, 1e-6);
        EXPECT_NEAR(fan.centre.y, r, 1e-6);
        for (std::size_t i = 0; i < f.nodes.size(); ++i) {
            const auto& n = f.nodes[i];
            const auto& w = fan.wedges[i];
            EXPECT_DOUBLE_EQ(w.outer, 50 + 40 * n.generation);
            EXPECT_DOUBLE_EQ(w.inner, n.generation == 0 ? 0 : w.outer - 40);
            EXPECT_LE(std::abs(w.textAngle), Pi / 2 + 1e-9) << "text never upside down";
            // Measured from the centre, the middle of the text must lie between the page's left
            // and right edges and not below its bottom.
            double x = w.textAt.x - fan.centre.x, y = w.textAt.y - fan.centre.y;
            EXPECT_GE(x + 1e-6, -fan.centre.x);
            EXPECT_LE(x, fan.size.width - fan.centre.x + 1e-6);
            EXPECT_LE(y, fan.size.height - fan.centre.y + 1e-6);
            // The children share the parent's wedge without overlapping, in order.
            double at = w.start;
            for (int child : n.children) {
                const auto& cw = fan.wedges[static_cast<std::size_t>(child)];
                EXPECT_GE(cw.start, at - 1e-9);
                EXPECT_LT(cw.start, cw.end);
                at = cw.end;
            }
            EXPECT_LE(at, w.end + 1e-9);
            // Descendants share out the whole wedge, so the last child ends where the parent does.
            // For ancestors it is enough to stay inside.
            if (k.descendants && !n.children.empty()) {
                EXPECT_NEAR(at, w.end, 1e-9);
            }
        }
    }
}

}  // namespace

namespace {

// Five generations of ancestors with long names: the outer rings' wedges
// are too small for them.
test::Tree LongNamedAncestors(int& root) {
    test::Tree t;
    // A std::function, because a lambda held in auto could not call itself. The parameter
    // generation counts from 0 at the root.
    std::function<int(int, char)> person = [&](int generation, char sex) {
        test::PersonFields p{"Saxe-Coburg", generation % 2 ? "Alexandrina" : "Frederick", "Augusta Maria", "",
                             sex, "ABT 18" + std::to_string(10 + generation * 7), "1901", {}};
        int me = t.Person(p);
        // Stops after generation 4, which makes 1 + 2 + 4 + 8 + 16 = 31 people.
        if (generation < 4) {
            // C++ does not fix which argument is evaluated first, so either parent may be recorded
            // first. Nothing may depend on the ancestors' record numbers; only the root's is
            // passed on.
            int couple = t.Couple(person(generation + 1, 'M'), person(generation + 1, 'F'));
            t.AddChild(couple, me);
        }
        return me;
    };
    root = person(0, 'M');
    return t;
}

}  // namespace

TEST_F(ChartLayout, FanTextOneSizePerRingShortenedBeforeUnreadable) {
    int root = 0;
    test::Tree tree = LongNamedAncestors(root);
    Load(tree);
    Family f = chart::ReadAncestors(view, root, 5);
    chart::FanLayout fan = chart::LayoutFan(f, {180, 60, 75});
    const double readable = 0.7;
    const chart::Size inset{10, 5};
    chart::FanText text = chart::FitFanText(f, fan, Measure, readable, inset);
    ASSERT_EQ(text.lines.size(), fan.wedges.size());
    ASSERT_EQ(text.scale.size(), 5u);
    // The scale at which the lines fill the wedge's text room less the inset, never above 1. Text
    // of 170 by 34 in a room of 95 by 39 gives the smaller of 85 / 170 and 34 / 34, so 0.5.
    auto fit = [&](const chart::Wedge& w, const std::vector<std::string>& lines) {
        chart::Size s = Measure(lines);
        return std::min(1.0, std::min((w.textRoom.width - inset.width) / s.width, (w.textRoom.height - inset.height) / s.height));
    };
    std::vector<double> tightest(5, 1.0);
    int shortened = 0;
    for (const chart::Wedge& w : fan.wedges) {
        const auto& n = f.nodes[static_cast<std::size_t>(w.node)];
        const auto& lines = text.lines[static_cast<std::size_t>(w.node)];
        double ring = text.scale[static_cast<std::size_t>(n.generation)];
        EXPECT_LE(ring, fit(w, lines) + 1e-9) << "every text of the ring fits at the ring's size";
        // Keeps the smallest fit in each ring, measured on the lines finally chosen, for the
        // comparison after the loop.
        tightest[static_cast<std::size_t>(n.generation)] =
            std::min(tightest[static_cast<std::size_t>(n.generation)], fit(w, lines));
        if (lines != chart::NodeLines(f, n)) {
            ++shortened;
            // The full text is measured again here: it must fall below 0.7, or it should have been
            // left whole.
            EXPECT_LT(fit(w, chart::NodeLines(f, n)), readable) << "shortened only when too small to read";
            EXPECT_TRUE(lines[0] == "F. A. M. Saxe-Coburg" || lines[0] == "A. A. M. Saxe-Coburg") << lines[0];
        }
    }
    // The loop shows that the ring's size is not too large; this shows that it is not smaller than
    // its tightest text needs.
    for (std::size_t g = 0; g < 5; ++g) EXPECT_DOUBLE_EQ(text.scale[g], tightest[g]) << "the largest that fits, ring " << g;
    EXPECT_GT(shortened, 0);
    EXPECT_GE(text.scale[4], readable * 0.5) << "the outer ring stays legible";

    // The last word is kept whole and a name of one word is left alone. The accented letter takes
    // two bytes in UTF-8, so an initial has to be a whole character, not the first byte.
    for (auto [name, initials] : std::vector<std::pair<std::string, std::string>>{
             {"Victoria Alexandrina Hanover", "V. A. Hanover"}, {"\u00c9va Smith", "\u00c9. Smith"}, {"Living", "Living"}})
        EXPECT_EQ(chart::Initials(name), initials);
}

// Chart layouts on small trees, judged on their own coordinates: no two boxes
// overlap, parents centred, generations in columns, rows and rings, the
// people per generation, repeats marked and loops stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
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
    std::size_t widest = 0;
    for (const auto& l : lines) widest = std::max(widest, l.size());
    return {8.0 * static_cast<double>(widest) + 10, 14.0 * static_cast<double>(lines.size()) + 6};
}

const chart::Spacing Spacing{10, 30};

bool Overlap(const chart::Rect& a, const chart::Rect& b) {
    return a.x < b.x + b.width - 1e-6 && b.x < a.x + a.width - 1e-6 && a.y < b.y + b.height - 1e-6 &&
           b.y < a.y + a.height - 1e-6;
}

void ExpectNoOverlap(const chart::TreeLayout& t) {
    for (std::size_t i = 0; i < t.boxes.size(); ++i)
        for (std::size_t j = i + 1; j < t.boxes.size(); ++j)
            EXPECT_FALSE(Overlap(t.boxes[i].rect, t.boxes[j].rect)) << t.boxes[i].lines[0] << " / " << t.boxes[j].lines[0];
    for (const auto& b : t.boxes) {
        EXPECT_GE(b.rect.x, -1e-6);
        EXPECT_GE(b.rect.y, -1e-6);
        EXPECT_LE(b.rect.x + b.rect.width, t.size.width + 1e-6);
        EXPECT_LE(b.rect.y + b.rect.height, t.size.height + 1e-6);
    }
}

std::vector<int> PerGeneration(const Family& f) {
    std::vector<int> count(static_cast<std::size_t>(f.generations), 0);
    for (const auto& n : f.nodes) ++count[static_cast<std::size_t>(n.generation)];
    return count;
}

const chart::Box& PersonBox(const chart::TreeLayout& t, int node) {
    return *std::find_if(t.boxes.begin(), t.boxes.end(), [&](const chart::Box& b) { return b.node == node && b.marriage < 0; });
}

// A tree: four grandparents, two couples of parents with children, the
// cousins Ada and Ben married with two children; Ada has a second husband.
struct Cousins {
    test::Tree t;
    int gf1, gm1, ann, bob, carl, dora, eve, fay, ada, ben, tom, kim, lou, max;
    Cousins() {
        gf1 = t.Person("Old", "Gus");
        gm1 = t.Person("Old", "Gwen", 'F');
        int g = t.Couple(gf1, gm1, "1900");
        ann = t.Child(g, "Old", "Ann", 'F');
        bob = t.Child(g, "Old", "Bob");
        carl = t.Person("Cole", "Carl");
        dora = t.Person("Dunn", "Dora", 'F');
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
        int c4 = t.Couple(max, ada, "1960");
        lou = t.Child(c4, "Moss", "Lou");
    }
};

// A chart of root over generations: the people per generation and the
// repeats among them.
struct GenerationCase {
    int root, generations;
    std::vector<int> perGeneration;
    int repeats;
};

class ChartLayout : public ::testing::Test {
protected:
    test::Scenario s;  // the headless platform for the record table
    published::Tree view;  // the tree as charts read it, everything shown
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
        SCOPED_TRACE(k.root * 100 + k.generations);
        Family f = chart::ReadAncestors(view, k.root, k.generations);
        EXPECT_EQ(PerGeneration(f), k.perGeneration);
        EXPECT_TRUE(f.problems.empty());
        int repeats = 0;
        for (const auto& n : f.nodes)
            if (n.first >= 0) {
                ++repeats;
                EXPECT_FALSE(n.loop);
                EXPECT_TRUE(n.children.empty());
                EXPECT_EQ(f.nodes[static_cast<std::size_t>(n.first)].person.record, n.person.record);
                EXPECT_EQ(chart::NodeLines(n).back(), "(again: record " + std::to_string(n.person.record) + ")");
            }
        EXPECT_EQ(repeats, k.repeats);

        chart::TreeLayout t = chart::LayoutAncestors(f, Measure, Spacing);
        ASSERT_EQ(t.boxes.size(), f.nodes.size());
        ExpectNoOverlap(t);
        std::map<int, double> column;
        for (std::size_t i = 0; i < f.nodes.size(); ++i) {
            const auto& n = f.nodes[i];
            const auto& r = t.boxes[i].rect;
            auto [it, fresh] = column.try_emplace(n.generation, r.x);
            EXPECT_DOUBLE_EQ(r.x, it->second) << "one column per generation";
            if (n.parent >= 0) {
                EXPECT_GT(r.x, t.boxes[static_cast<std::size_t>(n.parent)].rect.x);
            }
            if (n.children.size() == 2) {
                const auto& father = t.boxes[static_cast<std::size_t>(n.children[0])].rect;
                const auto& mother = t.boxes[static_cast<std::size_t>(n.children[1])].rect;
                EXPECT_NEAR(r.y + r.height / 2, (father.y + father.height / 2 + mother.y + mother.height / 2) / 2, 1e-6);
                EXPECT_LT(father.y, mother.y);
                EXPECT_FALSE(f.nodes[static_cast<std::size_t>(n.children[0])].mother);
                EXPECT_TRUE(f.nodes[static_cast<std::size_t>(n.children[1])].mother);
            }
        }
        EXPECT_EQ(t.lines.size(), f.nodes.size() - 1);
    }
}

TEST_F(ChartLayout, DescendantsTidyWithMarriagesAndRepeats) {
    Cousins c;
    Load(c.t);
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
        EXPECT_EQ(t.boxes.size(), f.nodes.size() + spouses);
        std::map<int, double> row;
        for (std::size_t i = 0; i < f.nodes.size(); ++i) {
            const auto& n = f.nodes[i];
            const auto& r = PersonBox(t, static_cast<int>(i)).rect;
            auto [it, fresh] = row.try_emplace(n.generation, r.y);
            EXPECT_DOUBLE_EQ(r.y, it->second) << "one row per generation";
            if (n.parent >= 0) {
                EXPECT_GT(r.y, PersonBox(t, n.parent).rect.y);
            }
            // The unit (person and spouses) centred over its first and last child's unit.
            auto unitCentre = [&](int node) {
                double left = PersonBox(t, node).rect.x, right = left;
                for (const auto& b : t.boxes)
                    if (b.node == node) right = std::max(right, b.rect.x + b.rect.width);
                return (left + right) / 2;
            };
            if (!n.children.empty()) {
                EXPECT_NEAR(unitCentre(static_cast<int>(i)),
                            (unitCentre(n.children.front()) + unitCentre(n.children.back())) / 2, 1e-6);
            }
        }
    }
}

TEST_F(ChartLayout, DescendantsMarriageOrderLabelsAndNarrowWidth) {
    Cousins c;
    Load(c.t);
    Family f = chart::ReadDescendants(view, c.ada, 2);
    ASSERT_EQ(f.nodes[0].marriages.size(), 2u);
    EXPECT_EQ(f.nodes[0].marriages[0].spouse.name, "Ben Old");
    EXPECT_EQ(f.nodes[0].marriages[1].spouse.name, "Max Moss");
    chart::TreeLayout t = chart::LayoutDescendants(f, Measure, Spacing);
    ASSERT_EQ(t.labels.size(), 2u);
    EXPECT_EQ(t.labels[0].text, "m. 1950");
    EXPECT_LT(t.labels[0].at.x, t.labels[1].at.x);
    // Three one-line children side by side: the chart is no wider than the
    // couple's unit or the children with their gaps.
    double children = 0;
    for (int n : f.nodes[0].children) children += PersonBox(t, n).rect.width;
    children += 2 * Spacing.boxGap;
    double unit = 0;
    for (const auto& b : t.boxes)
        if (b.node == 0) unit = std::max(unit, b.rect.x + b.rect.width);
    unit -= PersonBox(t, 0).rect.x;
    EXPECT_NEAR(t.size.width, std::max(children, unit), 1e-6);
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

    Family d = chart::ReadDescendants(view, a, 10);
    ASSERT_FALSE(d.nodes.empty());
    int loops = 0;
    for (const auto& n : d.nodes) loops += n.loop;
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(chart::NodeLines(d.nodes[2]).back(), "(loop: record 1)");
    EXPECT_EQ(d.problems.size(), 3u);  // the loop, the child link, the marriage link
    Family up = chart::ReadAncestors(view, son, 10);
    // Sam, his parents Al and Bea, and above Al himself (the loop) and Bea.
    EXPECT_EQ(PerGeneration(up), (std::vector<int>{1, 2, 2}));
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
        SCOPED_TRACE(k.degrees + (k.descendants ? 1000 : 0));
        Family f = k.descendants ? chart::ReadDescendants(view, c.gf1, 4) : chart::ReadAncestors(view, c.tom, 4);
        chart::FanStyle style{k.degrees, 50, 40};
        chart::FanLayout fan = k.descendants ? chart::LayoutDescendantFan(f, style) : chart::LayoutFan(f, style);
        ASSERT_EQ(fan.wedges.size(), f.nodes.size());
        EXPECT_NEAR(fan.wedges[0].end - fan.wedges[0].start, k.degrees * Pi / 180, 1e-9);
        EXPECT_NEAR((fan.wedges[0].end + fan.wedges[0].start) / 2, -Pi / 2, 1e-9) << "centred on the top";
        // The page holds the whole span of the outermost ring.
        double r = 50 + 40 * (f.generations - 1);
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
            if (k.descendants && !n.children.empty()) {
                EXPECT_NEAR(at, w.end, 1e-9);
            }
        }
    }
}

}  // namespace

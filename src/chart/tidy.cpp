// Walker's tidy tree in Buchheim's linear-time form, with boxes of different
// breadths: the wanted distance of two neighbours is half of each breadth
// plus the gap.
#include "chart/tidy.h"

#include <algorithm>
#include <limits>

namespace chart {

namespace {

// Places a tree in two walks, so one object serves one Run. FirstWalk goes bottom up and gives
// each node a prelim_ among its siblings and a mod_, an offset owed to everything below it;
// SecondWalk goes top down and adds the offsets up. kids_ and breadth_ are references, so the
// caller's vectors must outlive the object.
class Tidy {
public:
    Tidy(const std::vector<std::vector<int>>& children, const std::vector<double>& breadth, double gap)
        : kids_(children), breadth_(breadth), gap_(gap), n_(children.size()) {
        parent_.assign(n_, -1);
        number_.assign(n_, 0);
        prelim_.assign(n_, 0);
        mod_.assign(n_, 0);
        shift_.assign(n_, 0);
        change_.assign(n_, 0);
        thread_.assign(n_, -1);
        ancestor_.resize(n_);
        x_.assign(n_, 0);
        // Each node starts as its own ancestor_, and the root, being no one's child, keeps parent_
        // -1. number_ is a node's place among its siblings, which MoveSubtree subtracts to count
        // the gaps between two of them.
        for (std::size_t v = 0; v < n_; ++v) {
            ancestor_[v] = static_cast<int>(v);
            for (std::size_t i = 0; i < kids_[v].size(); ++i) {
                parent_[At(kids_[v][i])] = static_cast<int>(v);
                number_[At(kids_[v][i])] = static_cast<int>(i);
            }
        }
    }

    std::vector<double> Run() {
        if (n_ == 0) return {};
        FirstWalk(0);
        SecondWalk(0, 0);
        // With gap 2, a root and two leaves, all of breadth 10, come out at 6, 0 and 12; the least
        // edge is -5, so they move to 11, 5 and 17.
        double least = std::numeric_limits<double>::max();
        for (std::size_t v = 0; v < n_; ++v) least = std::min(least, x_[v] - breadth_[v] / 2);
        for (double& x : x_) x -= least;
        return x_;
    }

private:
    const std::vector<std::vector<int>>& kids_;
    const std::vector<double>& breadth_;
    double gap_;
    std::size_t n_;
    std::vector<int> parent_, number_, thread_, ancestor_;
    std::vector<double> prelim_, mod_, shift_, change_, x_;

    static std::size_t At(int v) { return static_cast<std::size_t>(v); }
    const std::vector<int>& Kids(int v) const { return kids_[At(v)]; }
    double Distance(int a, int b) const { return breadth_[At(a)] / 2 + gap_ + breadth_[At(b)] / 2; }
    int LeftSibling(int v) const {
        int p = parent_[At(v)];
        return p < 0 || number_[At(v)] == 0 ? -1 : Kids(p)[At(number_[At(v)] - 1)];
    }
    int LeftmostSibling(int v) const {
        int p = parent_[At(v)];
        return p < 0 ? v : Kids(p).front();
    }
    // One step down a contour: a leaf goes on through its thread_, and -1 means the contour ends.
    int NextLeft(int v) const { return Kids(v).empty() ? thread_[At(v)] : Kids(v).front(); }
    int NextRight(int v) const { return Kids(v).empty() ? thread_[At(v)] : Kids(v).back(); }

    void FirstWalk(int v) {
        int left = LeftSibling(v);
        if (Kids(v).empty()) {
            prelim_[At(v)] = left < 0 ? 0 : prelim_[At(left)] + Distance(left, v);
            return;
        }
        int defaultAncestor = Kids(v).front();
        // Left to right matters: Apportion compares w with siblings that are already placed.
        for (int w : Kids(v)) {
            FirstWalk(w);
            defaultAncestor = Apportion(w, defaultAncestor);
        }
        ExecuteShifts(v);
        // mid is where the children would centre v. With a left sibling v must stand elsewhere,
        // and mod_ carries the children along: children at 0 and 12 under a v at 20 get mod_ 14
        // and land at 14 and 26.
        double mid = (prelim_[At(Kids(v).front())] + prelim_[At(Kids(v).back())]) / 2;
        if (left >= 0) {
            prelim_[At(v)] = prelim_[At(left)] + Distance(left, v);
            mod_[At(v)] = prelim_[At(v)] - mid;
        } else {
            prelim_[At(v)] = mid;
        }
    }

    // Pushes subtree v clear of the subtrees left of it, contour by contour.
    int Apportion(int v, int defaultAncestor) {
        int w = LeftSibling(v);
        if (w < 0) return defaultAncestor;
        // vim and vip run down the facing edges of the left subtrees and of v's; vom and vop run
        // down the outer edges. The s sums add up mod_ on the way, to make prelim_ values of
        // different parents comparable.
        int vip = v, vop = v, vim = w, vom = LeftmostSibling(v);
        double sip = mod_[At(vip)], sop = mod_[At(vop)], sim = mod_[At(vim)], som = mod_[At(vom)];
        while (NextRight(vim) >= 0 && NextLeft(vip) >= 0) {
            vim = NextRight(vim);
            vip = NextLeft(vip);
            vom = NextLeft(vom);
            vop = NextRight(vop);
            ancestor_[At(vop)] = v;
            double shift = (prelim_[At(vim)] + sim) - (prelim_[At(vip)] + sip) + Distance(vim, vip);
            if (shift > 0) {
                // ancestor_ may still name a node from a deeper level; it counts only if it is a
                // sibling of v, else defaultAncestor stands in.
                int a = parent_[At(ancestor_[At(vim)])] == parent_[At(v)] ? ancestor_[At(vim)] : defaultAncestor;
                MoveSubtree(a, v, shift);
                sip += shift;
                sop += shift;
            }
            sim += mod_[At(vim)];
            sip += mod_[At(vip)];
            som += mod_[At(vom)];
            sop += mod_[At(vop)];
        }
        // The left side reaches deeper: a thread continues v's right edge into it. vop is a leaf
        // here, so the mod_ correction moves no child and only keeps later contour sums right.
        if (NextRight(vim) >= 0 && NextRight(vop) < 0) {
            thread_[At(vop)] = NextRight(vim);
            mod_[At(vop)] += sim - sop;
        }
        if (NextLeft(vip) >= 0 && NextLeft(vom) < 0) {
            thread_[At(vom)] = NextLeft(vip);
            mod_[At(vom)] += sip - som;
            defaultAncestor = v;
        }
        return defaultAncestor;
    }

    // Moves wp at once but only notes the share of the siblings between, which ExecuteShifts hands
    // out in one pass. For a shift of 6 from sibling 0 to sibling 3, siblings 2 and 1 later get 4
    // and 2.
    void MoveSubtree(int wm, int wp, double shift) {
        double subtrees = number_[At(wp)] - number_[At(wm)];
        change_[At(wp)] -= shift / subtrees;
        shift_[At(wp)] += shift;
        change_[At(wm)] += shift / subtrees;
        prelim_[At(wp)] += shift;
        mod_[At(wp)] += shift;
    }

    void ExecuteShifts(int v) {
        double shift = 0, change = 0;
        for (auto it = Kids(v).rbegin(); it != Kids(v).rend(); ++it) {
            prelim_[At(*it)] += shift;
            mod_[At(*it)] += shift;
            change += change_[At(*it)];
            shift += shift_[At(*it)] + change;
        }
    }

    // m is the sum of mod_ over the nodes above v; v's own mod_ counts only for its children.
    void SecondWalk(int v, double m) {
        x_[At(v)] = prelim_[At(v)] + m;
        for (int w : Kids(v)) SecondWalk(w, m + mod_[At(v)]);
    }
};

}  // namespace

std::vector<double> TidyPositions(const std::vector<std::vector<int>>& children, const std::vector<double>& breadth,
                                  double gap) {
    return Tidy(children, breadth, gap).Run();
}

}  // namespace chart

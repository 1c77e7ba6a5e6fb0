/*
 * Finds the closest table entry under another root through a k-d tree kept as one flat array,
 * where the middle element of each range is its splitting node, so no child links are stored.
 * nearest() rebuilds the tree when it was invalidated or when the placement version, the table's
 * size or its storage address has changed. It then searches and compares the winner's live
 * position with the cached one. A mismatch costs one more rebuild and search, and a second
 * mismatch hands the question to scan().
 */
#include "rail/NearestNodeIndex.h"

#include "rail/pathNodes.h"

#include <algorithm>
#include <limits>

namespace Ardent::RailKit {

namespace {
float dist2(engine::Vec3 a, engine::Vec3 b) {
    engine::Vec3 d = a - b;
    return glm::dot(d, d);
}
} // namespace

void NearestNodeIndex::build(const std::vector<engine::Ref<engine::GameObject>>& table) {
    tree_.clear();
    tree_.reserve(table.size());
    // Destroyed entries get no point, so a point's place in the tree differs from its table slot;
    // the slot is stored with it.
    for (size_t i = 0; i < table.size(); ++i)
        if (engine::GameObject* g = table[i].get())
            tree_.push_back({g->transform().position(), static_cast<std::uint32_t>(i), 0});
    buildRange(0, tree_.size());
    built_ = true;
    version_ = pathNodes::placementVersion();
    tableSize_ = table.size();
    // The address is only compared, never read through; it tells apart two tables of equal size.
    tableData_ = table.data();
    ++rebuilds_;
}

// Median split on the widest axis; the median is stored at the middle of its range, smaller or equal
// coordinates before it, greater or equal after it.
void NearestNodeIndex::buildRange(size_t lo, size_t hi) {
    // A range of one point needs no split, and its axis keeps the 0 given in build().
    if (hi - lo <= 1) return;
    engine::Vec3 mn(std::numeric_limits<float>::infinity()), mx(-std::numeric_limits<float>::infinity());
    for (size_t i = lo; i < hi; ++i) {
        mn = glm::min(mn, tree_[i].p);
        mx = glm::max(mx, tree_[i].p);
    }
    engine::Vec3 ext = mx - mn;
    std::uint8_t axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
    // With lo 0 and hi 5 the middle is 2, leaving the halves 0..1 and 3..4. search() computes the
    // middle by the same formula, and the two must stay alike or it would read the wrong axis.
    size_t mid = lo + (hi - lo) / 2;
    std::nth_element(tree_.begin() + static_cast<long>(lo), tree_.begin() + static_cast<long>(mid),
                     tree_.begin() + static_cast<long>(hi),
                     [axis](const Point& a, const Point& b) { return a.p[axis] < b.p[axis]; });
    tree_[mid].axis = axis;
    buildRange(lo, mid);
    buildRange(mid + 1, hi);
}

// The distance test comes first, so names are compared only for points that would win. Tree order
// is not table order, so on equal distance the lower table index wins, which gives the same answer
// as scan().
void NearestNodeIndex::consider(Query& q, const Point& pt) const {
    float d = dist2(pt.p, q.t);
    if (d > q.best || (d == q.best && pt.index >= q.bestIndex)) return;
    engine::GameObject* g = (*q.table)[pt.index].get();
    if (!g || g == q.from) return;
    if (g->root()->name() == *q.rootName) return;
    q.best = d;
    q.bestIndex = pt.index;
    q.bestAt = pt.p;
}

void NearestNodeIndex::search(Query& q, size_t lo, size_t hi) const {
    while (hi > lo) {
        // Eight points or fewer are checked one by one, without using their split axes.
        if (hi - lo <= 8) {
            for (size_t i = lo; i < hi; ++i)
                consider(q, tree_[i]);
            return;
        }
        size_t mid = lo + (hi - lo) / 2;
        const Point& pt = tree_[mid];
        consider(q, pt);
        // The sign picks the half to search first. With the target at 3 and the plane at 5, diff
        // is -2, so the lower half comes first and the upper one is skipped once the best squared
        // distance is below 4.
        float diff = q.t[pt.axis] - pt.p[pt.axis];
        size_t nearLo = diff < 0 ? lo : mid + 1, nearHi = diff < 0 ? mid : hi;
        size_t farLo = diff < 0 ? mid + 1 : lo, farHi = diff < 0 ? hi : mid;
        search(q, nearLo, nearHi);
        // The far side holds nothing nearer than the splitting plane; equal distance may still win a tie.
        if (diff * diff > q.best) return;
        // The far half is taken by the loop instead of a second call, so only near halves add to
        // the stack.
        lo = farLo;
        hi = farHi;
    }
}

engine::GameObject* NearestNodeIndex::nearest(const std::vector<engine::Ref<engine::GameObject>>& table,
                                              engine::GameObject* from) {
    if (!from) return nullptr;
    const std::string rootName = from->root()->name();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!built_ || version_ != pathNodes::placementVersion() || tableSize_ != table.size() ||
            tableData_ != table.data())
            build(table);
        Query q{&table,
                from,
                &rootName,
                from->transform().position(),
                std::numeric_limits<float>::infinity(),
                std::numeric_limits<std::uint32_t>::max(),
                engine::Vec3(0.0f),
                false};
        search(q, 0, tree_.size());
        // The answer moved without a placement note: rebuild and ask again.
        q.stale = q.bestIndex != std::numeric_limits<std::uint32_t>::max() &&
                  table[q.bestIndex]->transform().position() != q.bestAt;
        // With no eligible node, bestIndex keeps its maximum, which counts as not stale and gives
        // null.
        if (!q.stale)
            return q.bestIndex == std::numeric_limits<std::uint32_t>::max() ? nullptr
                                                                            : table[q.bestIndex].get();
        built_ = false;
    }
    // Still moving under us: answer from a plain scan.
    return scan(table, from);
}

engine::GameObject* NearestNodeIndex::scan(const std::vector<engine::Ref<engine::GameObject>>& table,
                                           engine::GameObject* from) {
    if (!from) return nullptr;
    const std::string& rootName = from->root()->name();
    const engine::Vec3 t = from->transform().position();
    engine::GameObject* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    for (const auto& r : table) {
        engine::GameObject* g = r.get();
        if (!g || g == from || g->root()->name() == rootName) continue;
        float d = dist2(g->transform().position(), t);
        // Strictly nearer only, so the first of several equally distant entries stays.
        if (d < bestD) {
            bestD = d;
            best = g;
        }
    }
    return best;
}

} // namespace Ardent::RailKit

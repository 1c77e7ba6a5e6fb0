#pragma once
// Nearest path node of another block, found through a k-d tree over a walker's node table instead of a
// scan of every node at each block change.
#include "engine/Engine.h"

#include <cstdint>
#include <vector>

namespace Ardent::RailKit {

/// @brief Answers exactly what a scan of the table gives: the node with the smallest squared distance to
/// a node, leaving out that node and every node whose root object is named like its root; a later node
/// wins only if strictly nearer, so ties go to the first in the table. Destroyed entries are skipped.
///
/// Positions are cached when the tree is built and rebuilt when pathNodes::placementVersion() moves
/// (paths levelled, blocks made roots) or when the table changes size; an answer whose live position
/// differs from the cached one also forces a rebuild. Root names are read live.
class NearestNodeIndex {
  public:
    engine::GameObject* nearest(const std::vector<engine::Ref<engine::GameObject>>& table,
                                engine::GameObject* from);
    /// @brief The same answer from a scan of the whole table: what the index stands in for.
    static engine::GameObject* scan(const std::vector<engine::Ref<engine::GameObject>>& table,
                                    engine::GameObject* from);
    /// @brief Forgets the tree (the table was taken again).
    void invalidate() { built_ = false; }
    /// @brief Number of rebuilds so far (for tests).
    int rebuilds() const { return rebuilds_; }

  private:
    struct Point {
        engine::Vec3 p;
        std::uint32_t index; // entry in the table
        std::uint8_t axis;   // split axis of this tree node
    };
    struct Query {
        const std::vector<engine::Ref<engine::GameObject>>* table;
        engine::GameObject* from;
        const std::string* rootName;
        engine::Vec3 t;
        float best;
        std::uint32_t bestIndex;
        engine::Vec3 bestAt; // where the tree has the best so far
        bool stale;
    };

    void build(const std::vector<engine::Ref<engine::GameObject>>& table);
    void buildRange(size_t lo, size_t hi);
    void search(Query& q, size_t lo, size_t hi) const;
    void consider(Query& q, const Point& pt) const;

    std::vector<Point> tree_;
    bool built_ = false;
    std::uint64_t version_ = 0;
    size_t tableSize_ = 0;
    const void* tableData_ = nullptr;
    int rebuilds_ = 0;
};

} // namespace Ardent::RailKit

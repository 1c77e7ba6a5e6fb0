/*
 * Turns the loaded piece objects into plain data that the content tests can compare. pathsOf()
 * collects the paths of a block with their nodes in order; localIn() brings a node into the
 * block's space, and edgeOf() with the size from cellSizeOf() tells which side of the cell it lies
 * on. The side helpers then give the neighbour's direction. No state is kept between calls.
 */
#include "ContentKit.h"

#include "engine/physics/Physics.h"

#include <cmath>

namespace contenttest {

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> out;
    // The extra 1 drops the slash after the folder.
    for (const std::string& p : engine::Resources::list(folder))
        out.push_back(p.substr(folder.size() + 1));
    return out;
}

std::vector<std::string> pieceNames() {
    return namesIn(kPieceFolder);
}

std::vector<PathInfo> pathsOf(GameObject* block) {
    std::vector<PathInfo> out;
    block->visit([&](GameObject* go) {
        if (!go->compareTag(Ardent::RailKit::kTagRailComponent)) return;
        PathInfo info;
        info.path = go->getComponentInChildren<pathNodes>(true);
        // A tagged object without a path is still reported, with a null path and no nodes, so
        // callers can notice it.
        if (!info.path) {
            out.push_back(info);
            return;
        }
        info.object = info.path->gameObject();
        info.bNodeCount = static_cast<int>(info.object->getComponentsInChildren<bNode>(true).size());
        for (int i = 0; i < info.bNodeCount; ++i) {
            // Only direct children of the path object count; a gap in the numbering leaves a null
            // entry, which keeps positions equal to node numbers.
            GameObject* n = info.object->transform().find(Ardent::RailKit::nodeName(i));
            info.nodes.push_back(n && n->parent() == info.object ? n : nullptr);
        }
        out.push_back(info);
    });
    return out;
}

const char* sideName(Side s) {
    switch (s) {
    case Side::N:
        return "N";
    case Side::E:
        return "E";
    case Side::S:
        return "S";
    case Side::W:
        return "W";
    }
    return "?";
}

Side opposite(Side s) {
    switch (s) {
    case Side::N:
        return Side::S;
    case Side::E:
        return Side::W;
    case Side::S:
        return Side::N;
    case Side::W:
        return Side::E;
    }
    return s;
}

Vec3 outward(Side s) {
    switch (s) {
    case Side::N:
        return {0, 0, 1};
    case Side::E:
        return {1, 0, 0};
    case Side::S:
        return {0, 0, -1};
    case Side::W:
        return {-1, 0, 0};
    }
    return {};
}

float cellSizeOf(GameObject* block) {
    auto* box = block->getComponent<engine::BoxCollider>();
    return box ? box->size().x : 0.0f;
}

std::optional<Side> edgeOf(Vec3 local, float cell) {
    for (Side s : kSides) {
        // For a cell of size 10 the east midpoint is x = 5, z = 0; corners match no side, and
        // height is ignored.
        Vec3 mid = outward(s) * (cell / 2);
        if (std::abs(local.x - mid.x) < kTolerance && std::abs(local.z - mid.z) < kTolerance) return s;
    }
    return std::nullopt;
}

Vec3 localIn(GameObject* block, GameObject* node) {
    return block->transform().inverseTransformPoint(node->transform().position());
}

} // namespace contenttest

#pragma once
// What the content tests share: the pieces under RoadAndTrainPrefabs, the paths in a block, and the
// sides of a cell.
#include "engine/Engine.h"
#include "rail/bNode.h"
#include "rail/pathNodes.h"

#include <optional>
#include <string>
#include <vector>

namespace contenttest {

using Ardent::RailKit::bNode;
using Ardent::RailKit::pathNodes;
using engine::GameObject;
using engine::Vec3;

inline constexpr const char* kPieceFolder = "RoadAndTrainPrefabs";
inline constexpr const char* kPictureFolder = "RailAndRoadImages";
inline constexpr float kTolerance = 1e-3f;

/// @brief Piece names (without folder) of every template under RoadAndTrainPrefabs.
std::vector<std::string> pieceNames();
/// @brief Names (without folder) of every resource directly under a folder.
std::vector<std::string> namesIn(const std::string& folder);

/// @brief One path of a block: its component and its nodes node (0) .. node (n-1), as found by name.
struct PathInfo {
    pathNodes* path = nullptr;
    GameObject* object = nullptr;
    std::vector<GameObject*> nodes; ///< nullptr where a node (i) is missing
    int bNodeCount = 0;
};

/// @brief The paths of a block: the first pathNodes in each descendant tagged "railComponent".
std::vector<PathInfo> pathsOf(GameObject* block);

enum class Side { N, E, S, W };
inline constexpr Side kSides[] = {Side::N, Side::E, Side::S, Side::W};
const char* sideName(Side s);
Side opposite(Side s);
/// @brief Unit vector out of the cell through a side (north is +z, east +x).
Vec3 outward(Side s);

/// @brief The cell of a block: its size from the root's box collider (square in x/z).
float cellSizeOf(GameObject* block);
/// @brief The side whose edge midpoint a point (block space) lies on, if any.
std::optional<Side> edgeOf(Vec3 local, float cell);
/// @brief A point in the block's own space.
Vec3 localIn(GameObject* block, GameObject* node);

} // namespace contenttest

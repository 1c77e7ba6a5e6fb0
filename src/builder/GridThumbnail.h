#pragma once
// The picture of a layout for the list of saved layouts: the grid's cells drawn small, each filled
// cell with its part's picture, the empty ones as plain ground. The picture is framed on the filled
// cells (with a cell of ground around them), so a small layout is seen as large as the list allows.
#include "engine/Engine.h"

#include <memory>
#include <string>

namespace engine {
class Texture2D;
}

namespace Ardent::RailKit::GridThumbnail {

/// @brief Draws the cells "base(i)" under the grid root; rows and columns come from the cells' own
/// positions, so any regular arrangement works. Cells showing the empty picture are drawn as ground.
/// The picture is always columns x rows x cellPixels in size; an empty grid is drawn whole.
/// @param cellPixels side of one cell in the picture of the whole grid
std::shared_ptr<engine::Texture2D> draw(engine::GameObject* gridRoot, const std::string& emptySpriteName,
                                        int cellPixels = 24);

} // namespace Ardent::RailKit::GridThumbnail

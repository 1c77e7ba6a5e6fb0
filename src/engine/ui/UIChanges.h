#pragma once
// Internal: what the UI was last laid out from, so that the layout and the draw list are worked out
// again only when something that places or draws an element changed. Each object the layout walk
// visits is noted with its transform's change stamp, its activity, children and
// components, and the fields of its rectangle, graphic (colours, picture, text), canvas group, mask and
// canvas; the root canvases are noted with the screen size, their own rectangle and scale, and what
// lies above them. What is noted is kept word for word, so a look compares exactly (no hash can make two
// states look alike) and costs a pass over the noted objects, far less than laying them out.
#include "engine/core/Object.h"

#include <cstdint>
#include <vector>

namespace engine {
class Canvas;
}

namespace engine::detail {

class UIChanges {
  public:
    /// @brief Starts noting a new layout walk.
    void begin();
    /// @brief Notes an object the walk visited (after it was placed) or stopped at (inactive).
    void note(GameObject* go);
    /// @brief Ends the walk: what was noted is what the next look compares with.
    void end();
    /// @brief True when anything noted differs now, or nothing valid was noted.
    bool changed() const;
    /// @brief The next look reports a change whatever it finds.
    void invalidate() { valid_ = false; }

  private:
    struct Noted {
        Ref<GameObject> object;
        size_t from, to; // its words in words_
    };
    template <typename Sink> static void describe(const GameObject& go, Sink& s);
    template <typename Sink> static void describeCanvases(Sink& s);
    std::vector<Noted> noted_;
    std::vector<uint64_t> words_;
    size_t canvasesFrom_ = 0; // the canvases' words run from here to the end of words_
    bool valid_ = false;
    bool noting_ = false;
};

} // namespace engine::detail

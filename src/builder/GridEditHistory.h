#pragma once
// Undo and redo of grid edits in the builder: each step remembers, per touched cell, the picture and
// emptiness before and after, so undoing re-applies the "before" side and redoing the "after" side.
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Sprite;
}

namespace Ardent::RailKit {

class GridEditHistory {
  public:
    struct CellState {
        std::shared_ptr<engine::Sprite> sprite;
        bool isEmpty = true;
        bool operator==(const CellState&) const = default;
    };
    struct CellChange {
        int cell = -1;
        CellState before, after;
    };
    using Step = std::vector<CellChange>;

    /// @param depth how many steps can be undone; older ones are forgotten
    explicit GridEditHistory(size_t depth = 50) : depth_(depth) {}

    /// @brief Remembers an edit; cells whose state did not change are dropped, and an edit that changed
    /// nothing is not a step. A new edit forgets what could be redone.
    void record(Step step);
    /// @brief The step to take back (apply each change's "before"), or none.
    std::optional<Step> undo();
    /// @brief The step to do again (apply each change's "after"), or none.
    std::optional<Step> redo();
    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    size_t undoDepth() const { return done_.size(); }
    void clear();

  private:
    size_t depth_;
    std::deque<Step> done_;
    std::vector<Step> undone_;
};

} // namespace Ardent::RailKit

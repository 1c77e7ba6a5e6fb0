/*
 * Keeps steps on two stacks; undo and redo move the newest from one to the other and return a
 * copy, which the caller applies to the grid.
 */
#include "builder/GridEditHistory.h"

#include <algorithm>

namespace Ardent::RailKit {

void GridEditHistory::record(Step step) {
    step.erase(
        std::remove_if(step.begin(), step.end(), [](const CellChange& c) { return c.before == c.after; }),
        step.end());
    if (step.empty() || depth_ == 0) return;
    done_.push_back(std::move(step));
    // At a depth of 50, the 51st step pushes out the oldest one.
    while (done_.size() > depth_)
        done_.pop_front();
    undone_.clear();
}

std::optional<GridEditHistory::Step> GridEditHistory::undo() {
    if (done_.empty()) return std::nullopt;
    Step s = std::move(done_.back());
    done_.pop_back();
    undone_.push_back(s);
    return s;
}

std::optional<GridEditHistory::Step> GridEditHistory::redo() {
    if (undone_.empty()) return std::nullopt;
    Step s = std::move(undone_.back());
    undone_.pop_back();
    done_.push_back(s);
    return s;
}

void GridEditHistory::clear() {
    done_.clear();
    undone_.clear();
}

} // namespace Ardent::RailKit

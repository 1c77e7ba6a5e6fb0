#pragma once
// Walks an object along a laid-out path of waypoint objects.
#include "engine/core/Object.h"

#include <vector>

namespace engine {

/// @brief While enabled, moves its object along the waypoints at `speed` world units per second.
///
/// The points are `waypoints` in order or, when that list is empty, the children of `pathRoot` in order
/// (inactive ones too); their positions are read as they stand at each step, and destroyed ones are
/// skipped. The walk starts from wherever the object stands toward the first point. It moves each physics
/// step (0.02 s of scaled time), so it keeps pace with trigger volumes and stands still while the game is
/// paused. Disabling it (or deactivating its object) holds it where it is; enabling it again walks on.
///
/// At the last point: with `closeLoop` the path goes on from the last point back to the first; then with
/// `loop` it keeps going round, without it stops on the first point. Without closeLoop, `loop` puts the
/// object back on the first point to walk again, otherwise it stops on the last point (finished()).
/// With `rotateToPath` the object turns its forward axis toward the way ahead: the point `lookAhead` units
/// further along the path (0: the point it walks to).
class WaypointMover : public Component {
  public:
    std::vector<Ref<GameObject>> waypoints;
    Ref<GameObject> pathRoot;
    float speed = 1.0f;
    bool loop = false;
    bool closeLoop = false;
    bool rotateToPath = false;
    float lookAhead = 0.0f;

    /// @brief Starts over: puts the object on the first point and walks on from there.
    void reset();
    bool finished() const { return finished_; }
    /// @brief Index (into points()) of the point it walks toward, or stopped on once finished; -1 without
    /// points.
    int targetIndex() const;
    /// @brief The live points of the path, in order.
    std::vector<GameObject*> points() const;

    void FixedUpdate() override;

    static void declare(TypeBuilder<WaypointMover>& t);

  private:
    Vec3 lookPoint(const std::vector<GameObject*>& pts, Vec3 from, int target) const;
    int target_ = 0;
    bool finished_ = false;
};

} // namespace engine

#pragma once
// Rigid bodies: what makes colliders move under physics, or be moved by code and still report triggers.
#include "engine/core/Object.h"

namespace engine {

namespace detail {
class PhysicsWorld;
struct BodyEntry;
} // namespace detail

/// @brief How addForce's vector is applied.
enum class ForceMode {
    Force,          ///< newtons, spread over the next physics step (mass matters)
    Impulse,        ///< newton-seconds, at once (mass matters)
    VelocityChange, ///< units per second added at once (mass ignored)
    Acceleration,   ///< units per second squared over the next physics step (mass ignored)
};

/// @brief Simulates its object (dynamic) or follows it (kinematic). Fields: "isKinematic", "useGravity",
/// "mass", "drag".
///
/// Dynamic: the colliders on its object and on descendants without a Rigidbody of their own form one
/// body; physics moves it and writes the pose back to the transform after every physics step. Setting
/// the transform from code moves the body there. Trigger colliders of a dynamic body ride along with the
/// transform.
/// Kinematic: physics never moves it; its colliders follow the transform every physics step, so a body
/// moved by a component enters triggers and pushes dynamic bodies.
class Rigidbody : public Component {
  public:
    bool isKinematic = false;
    bool useGravity = true;
    /// @brief Kilograms; values below 1e-7 count as 1e-7.
    float mass = 1.0f;
    /// @brief Linear drag: velocity decays as exp(-drag * t).
    float drag = 0.0f;

    ~Rigidbody() override;
    void OnEnable() override;
    void OnDisable() override;

    /// @brief Linear velocity in world units per second (for a kinematic body: how fast its transform moved
    /// over the last physics step).
    Vec3 velocity() const;
    /// @brief Turning speed in radians per second about each world axis (a dynamic body's; 0 for a
    /// kinematic or inactive one).
    Vec3 angularVelocity() const;
    /// @brief Sets the linear velocity of a dynamic body (kept for when it next simulates if inactive).
    void setVelocity(Vec3 v);
    /// @brief Pushes a dynamic body; ignored for kinematic and inactive ones. Force and Acceleration act
    /// during the next physics step only (add them every step for a lasting push); Impulse and
    /// VelocityChange change the velocity at once.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);

    static void declare(TypeBuilder<Rigidbody>& t);

  private:
    friend class detail::PhysicsWorld;
    detail::BodyEntry* entry_ = nullptr;
    Vec3 velocity_{0.0f}; // while not simulated
};

} // namespace engine

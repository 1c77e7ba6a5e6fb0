#pragma once
// Small layouts of the test blocks, vehicles placed on them, and a scene controller that records what
// the locomotives tell it.
#include "engine/Engine.h"
#include "rail/RailLevel.h"
#include "rail/RkRotateRailSwitch.h"
#include "rail/SplineWalker.h"
#include "rail/pathNodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace railtest {

using Ardent::RailKit::pathNodes;
using Ardent::RailKit::RailLevel;
using Ardent::RailKit::RkRotateRailSwitch;
using Ardent::RailKit::SplineWalker;
using engine::GameObject;
using engine::Vec3;

/// @brief Stands in for the builder's controller on the object tagged "GameController".
class GameControllerRecorder : public engine::Component {
  public:
    std::vector<std::string> reports;
    std::vector<RkRotateRailSwitch::SwitchMessageStruct> switchMessages;
    void gotTrainChangeRailBlock(std::string blockId) { reports.push_back(std::move(blockId)); }
    void updateSwitchRotaion(RkRotateRailSwitch::SwitchMessageStruct m) { switchMessages.push_back(m); }
    static void declare(engine::TypeBuilder<GameControllerRecorder>& t);
};

/// @brief A level as the walker sees it: hands out a start path and keeps the speeds reported to it.
class LevelRecorder : public RailLevel {
  public:
    engine::Ref<pathNodes> startPath;
    std::vector<float> speeds;
    void Awake() override { active = this; }
    void OnDestroy() override {
        if (active == this) active.reset();
    }
    pathNodes* levelStartPath() override { return startPath.get(); }
    void displaySpeed(float speed) override { speeds.push_back(speed); }
    static void declare(engine::TypeBuilder<LevelRecorder>&) {}
};

/// @brief Counts the barrier animation entering its Down and Up states (events at their start).
class BarrierRecorder : public engine::Component {
  public:
    std::vector<double> downs, ups;
    void barrierWentDown() { downs.push_back(engine::Time::time()); }
    void barrierWentUp() { ups.push_back(engine::Time::time()); }
    static void declare(engine::TypeBuilder<BarrierRecorder>& t);
};

/// @brief Seconds of one frame in the tests: one physics step per frame.
inline constexpr double kStep = 0.02;

class RailScene : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    /// @brief A block from RailTest/<kind>, placed and named.
    GameObject* block(const std::string& kind, const std::string& name, Vec3 position,
                      float yawDegrees = 0.0f);
    /// @brief Blocks end to end along +z from z = 0, named "railBlock_" + (first + i).
    std::vector<GameObject*> line(const std::vector<std::string>& kinds, int first = 0);
    /// @brief Plain blocks in a ring (a regular polygon of 10-unit sides), named railBlock_0..n-1.
    std::vector<GameObject*> ring(int n);

    /// @brief World position of node (i) of the first path in a block (or of the named path).
    static Vec3 nodePosition(GameObject* block, int i, const std::string& pathObject = "");
    static pathNodes* pathIn(GameObject* block, const std::string& pathObject = "");

    /// @brief A locomotive standing at `from` and facing `toward`; configure runs before it becomes active.
    GameObject* locomotive(const std::string& name, Vec3 from, Vec3 toward,
                           const std::function<void(SplineWalker&)>& configure = {});
    /// @brief Locomotive at node (1) of a block, facing its node (2).
    GameObject* locomotiveOn(GameObject* block, const std::string& name,
                             const std::function<void(SplineWalker&)>& configure = {});
    /// @brief A wagon of `loco` (which must not be active yet, or the wagon is not claimed).
    GameObject* wagon(GameObject* loco, Vec3 from, Vec3 toward, bool last = false);
    /// @brief Staged vehicles become active, wagons first, as the builder does.
    void activate(const std::vector<GameObject*>& vehicles);

    GameControllerRecorder* gameController();

    /// @brief Runs physics-step frames until pred holds; false if maxSeconds passed first.
    bool runUntil(const std::function<bool()>& pred, double maxSeconds);
    void run(double seconds);

    static SplineWalker* walker(GameObject* go) { return go->getComponent<SplineWalker>(); }

    GameObject* staging_ = nullptr;
};

} // namespace railtest

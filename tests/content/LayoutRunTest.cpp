// Every rail piece against its neighbours: a locomotive with a wagon starts on a train part next to
// the piece, runs through it along each way in, and comes to rest in the end block behind it.
#include "ContentKit.h"

#include "engine/physics/Physics.h"
#include "rail/RkRailBarriersController.h"
#include "rail/RkRailStationController.h"
#include "rail/RkRotateRailSwitch.h"
#include "rail/SplineWalker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>

namespace contenttest {
namespace {

using Ardent::RailKit::RkRailBarriersController;
using Ardent::RailKit::RkRotateRailSwitch;
using Ardent::RailKit::SplineWalker;
using SwitchState = RkRotateRailSwitch::SwitchState;

constexpr double kStep = 0.02; // one physics step per frame

/// @brief One run: a piece, the side a train comes in from and, for a switch, how the points stand.
struct RunCase {
    std::string piece;
    Side entry;
    std::optional<SwitchState> points;
};

std::string label(const RunCase& r) {
    std::string s = r.piece + " from " + sideName(r.entry);
    if (r.points) s += *r.points == SwitchState::GoTurn ? " (points turned)" : " (points straight)";
    return s;
}

void PrintTo(const RunCase& r, std::ostream* os) {
    *os << label(r);
}

GameObject* pieceTemplate(const std::string& name) {
    return engine::Resources::loadTemplate(std::string(kPieceFolder) + "/" + name);
}

// The runs: every way into every rail piece; switches entered at the common end with both settings.
std::vector<RunCase> allRuns() {
    std::vector<RunCase> runs;
    for (const std::string& n : pieceNames()) {
        GameObject* t = pieceTemplate(n);
        if (!t) continue;
        std::vector<PathInfo> paths = pathsOf(t);
        if (paths.empty()) continue;
        const float cell = cellSizeOf(t);
        const bool isSwitch = t->getComponentInChildren<RkRotateRailSwitch>(true) != nullptr;
        std::vector<Side> seen;
        for (const PathInfo& p : paths)
            for (GameObject* end : {p.nodes.front(), p.nodes.back()}) {
                std::optional<Side> side = edgeOf(localIn(t, end), cell);
                if (!side || std::find(seen.begin(), seen.end(), *side) != seen.end()) continue;
                seen.push_back(*side);
                bool common = isSwitch && end == p.nodes.front();
                if (common) {
                    runs.push_back({n, *side, SwitchState::GoAhead});
                    runs.push_back({n, *side, SwitchState::GoTurn});
                } else {
                    runs.push_back({n, *side, std::nullopt});
                }
            }
    }
    return runs;
}

class LayoutRun : public ::testing::TestWithParam<RunCase> {
  protected:
    void SetUp() override {
        engine::Engine::get().reset();
        engine::Resources::clearCache();
    }
    void TearDown() override { engine::Engine::get().reset(); }

    GameObject* place(const std::string& piece, int index, Vec3 at) {
        GameObject* t = pieceTemplate(piece);
        EXPECT_NE(t, nullptr) << piece;
        if (!t) return nullptr;
        GameObject* b = engine::instantiate(t, at, engine::Quat(1, 0, 0, 0));
        b->setName("railBlock_" + std::to_string(index));
        return b;
    }
    static GameObject* vehicle(const std::string& name, GameObject* at) {
        GameObject* t = engine::Resources::loadTemplate("Vehicles/" + name);
        EXPECT_NE(t, nullptr) << name;
        return engine::instantiate(t, at->transform().position(), at->transform().rotation());
    }
    static std::vector<int> indicesOf(GameObject* block) {
        std::vector<int> out;
        for (pathNodes* p : block->getComponentsInChildren<pathNodes>())
            out.push_back(p->idx);
        return out;
    }
    static bool on(const SplineWalker* w, const std::vector<int>& paths) {
        return std::find(paths.begin(), paths.end(), w->currentPathNode) != paths.end();
    }
};

// The side a train leaves a piece by, given where it came in.
std::optional<Side> exitOf(GameObject* t, const RunCase& run) {
    const float cell = cellSizeOf(t);
    for (const PathInfo& p : pathsOf(t)) {
        std::optional<Side> a = edgeOf(localIn(t, p.nodes.front()), cell);
        std::optional<Side> b = edgeOf(localIn(t, p.nodes.back()), cell);
        if (run.points && p.path->_nodeSwitchMode != *run.points) continue;
        if (a == run.entry) return b;
        if (b == run.entry) return a;
    }
    return std::nullopt;
}

TEST_P(LayoutRun, LocomotiveAndWagonCrossThePieceAndStopInTheEndBlockBehindIt) {
    const RunCase& run = GetParam();
    GameObject* t = pieceTemplate(run.piece);
    ASSERT_NE(t, nullptr);
    const float cell = cellSizeOf(t);
    const std::optional<Side> exit = exitOf(t, run);
    const bool pieceIsEnd = !exit.has_value();

    // railBlock_0 is the piece; the train stands on railBlock_1 heading into it; railBlock_2 ends the line.
    GameObject* piece = place(run.piece, 0, {0, 0, 0});
    const Side heading = opposite(run.entry);
    GameObject* trainPart =
        place(std::string("rail_train@1@") + sideName(heading), 1, outward(run.entry) * cell);
    GameObject* endBlock =
        exit ? place(std::string("railEnd") + sideName(*exit), 2, outward(*exit) * cell) : nullptr;
    ASSERT_TRUE(piece && trainPart && (endBlock || pieceIsEnd));
    auto* sw = piece->getComponentInChildren<RkRotateRailSwitch>(true);
    if (run.points) sw->switchState = *run.points;

    GameObject* loco = vehicle("trainLocomotor", trainPart->transform().find("trainLocomotorPos"));
    GameObject* wag = vehicle("trainVagon", trainPart->transform().find("trainVagon_0"));
    loco->setName("trainLocomotor_1");
    auto* lw = loco->getComponent<SplineWalker>();
    auto* ww = wag->getComponent<SplineWalker>();
    lw->speed = 10.0f;
    lw->trainTimeToStopAtStation = 0.5f;
    ww->theLocomotor = loco;
    ww->isLastVagon = true;
    wag->setActive(true);
    loco->setActive(true);

    // The downward ray found the train part, and the train keeps the direction it was placed in.
    const std::vector<int> start = indicesOf(trainPart), through = indicesOf(piece);
    ASSERT_TRUE(on(lw, start)) << "start path " << lw->currentPathNode;
    EXPECT_EQ(lw->currentWayPoint, 2);
    const std::vector<int> last = endBlock ? indicesOf(endBlock) : through;

    bool locoThrough = false, wagonThrough = false, stoppedInStation = false, barriersDown = false;
    auto* barriers = piece->getComponent<RkRailBarriersController>();
    const double limit = engine::Engine::get().time() + 90.0;
    while (engine::Engine::get().time() < limit) {
        engine::Engine::get().frame(kStep);
        locoThrough |= on(lw, through);
        wagonThrough |= on(ww, through);
        if (on(lw, through) && lw->speed == 0.0f &&
            piece->getComponent<Ardent::RailKit::RkRailStationController>())
            stoppedInStation = true;
        if (barriers && barriers->barrierState == RkRailBarriersController::BarrierState::isDown)
            barriersDown = true;
        if (on(lw, last) && lw->speed == 0.0f && wagonThrough) break;
    }
    EXPECT_TRUE(locoThrough) << "the locomotive never took the piece's path";
    EXPECT_TRUE(wagonThrough) << "the wagon never followed it onto the piece";
    ASSERT_TRUE(on(lw, last)) << "the locomotive did not reach the end of the line";
    EXPECT_EQ(lw->speed, 0.0f) << "the end block did not stop it";
    // At rest inside the end block's cell, short of the buffer stop.
    Vec3 rest =
        (endBlock ? endBlock : piece)->transform().inverseTransformPoint(loco->transform().position());
    EXPECT_LT(std::max(std::abs(rest.x), std::abs(rest.z)), cell / 2);
    if (piece->getComponent<Ardent::RailKit::RkRailStationController>()) {
        EXPECT_TRUE(stoppedInStation) << "the train must come to rest inside the station block";
    }
    if (barriers) {
        EXPECT_TRUE(barriersDown);
    }
    if (sw) {
        // Entered at a free end the train sets the points for its branch; from the common end it follows
        // them.
        SwitchState expected = run.points ? *run.points : pathsOf(piece).front().path->_nodeSwitchMode;
        if (!run.points) {
            for (const PathInfo& p : pathsOf(piece)) {
                std::optional<Side> a = edgeOf(localIn(piece, p.nodes.front()), cell);
                std::optional<Side> b = edgeOf(localIn(piece, p.nodes.back()), cell);
                if (a == run.entry || b == run.entry) expected = p.path->_nodeSwitchMode;
            }
        }
        EXPECT_EQ(sw->switchState, expected);
    }
    // The train stays where it stopped.
    Vec3 before = loco->transform().position();
    engine::Engine::get().runFor(2.0, kStep);
    EXPECT_LT(glm::length(loco->transform().position() - before), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(EveryWayIntoEveryRailPiece, LayoutRun, ::testing::ValuesIn(allRuns()),
                         [](const ::testing::TestParamInfo<RunCase>& p) {
                             std::string s = label(p.param);
                             for (char& c : s)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return s;
                         });

} // namespace
} // namespace contenttest

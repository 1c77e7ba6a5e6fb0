// The layouts that ship with the game: their lines name cells the players have and pieces that exist,
// every track end meets another, and trains built on them the way the players build them keep running.
#include "ContentKit.h"

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "rail/RkRailBarriersController.h"
#include "rail/RkRotateRailSwitch.h"
#include "rail/SplineWalker.h"
#include "storage/RkTracksContainerScriptable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace contenttest {
namespace {

using Ardent::RailKit::RkRailBarriersController;
using Ardent::RailKit::RkRotateRailSwitch;
using Ardent::RailKit::RkTracksContainerScriptable;
using Ardent::RailKit::SplineWalker;

// Ten rows of this width make the 140 cells, base_0 to base_139, that the base track test walks
// through.
constexpr int kColumns = 14;
// Nine full rows and four cells more: a layout may use indices 0 to 129, although the whole grid
// goes on to 139.
constexpr int kSmallerPanelTiles = 130; // the fixed-layout player's station panel
constexpr double kStep = 0.02;

// An index of -1 marks a line that could not be parsed; the piece then stays empty.
struct Cell {
    int index = -1;
    std::string piece;
};

// A layout line as the players cut it: the index between "(" and ")", the piece after "#".
Cell parseLine(const std::string& line) {
    Cell c;
    size_t open = line.find('('), close = line.find(')'), hash = line.find('#');
    // The prefix fixes "(" at position 4, and "#" has to follow ")" directly. In
    // "base(17)#railStraightH" the ")" is at 7 and the "#" at 8, so the digits are "17" and the
    // piece is "railStraightH".
    if (line.rfind("base(", 0) != 0 || close == std::string::npos || hash != close + 1) return c;
    std::string digits = line.substr(open + 1, close - open - 1);
    // The limit of three digits keeps std::stoi below from overflowing, and the digits-only test
    // rules out signs and blanks, which stoi would accept in front of a number.
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos)
        return c;
    // "0" passes but "07" is refused, so a cell can be spelled in one way only.
    if (digits.size() > 1 && digits[0] == '0') return c;
    c.index = std::stoi(digits);
    c.piece = line.substr(hash + 1);
    return c;
}

// Engine state is global, so it is reset on both sides of each test. The helpers hand out plain
// pointers to objects in the engine's scene; a test must be done with them before it resets the
// engine again.
class BuiltInTracks : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Engine::get().reset();
        engine::Resources::clearCache();
    }
    void TearDown() override { engine::Engine::get().reset(); }

    static std::shared_ptr<RkTracksContainerScriptable> container() {
        return engine::Resources::load<RkTracksContainerScriptable>(
            RkTracksContainerScriptable::kBuiltInTracks);
    }
    // One straight piece sets the spacing for the whole grid, so blocks of a layout only touch if
    // the other pieces have the same cell size.
    static float cell() {
        return cellSizeOf(engine::Resources::loadTemplate(std::string(kPieceFolder) + "/railStraightH"));
    }
    /// @brief Where base_N stands: rows of 14 from the north-west corner, one cell apart.
    static Vec3 cellPosition(int index) {
        // Cell 17 is column 3 of row 1: x is three cells and z is minus one cell, because rows run
        // south and north is +z.
        return {static_cast<float>(index % kColumns) * cell(), 0.0f,
                -static_cast<float>(index / kColumns) * cell()};
    }

    /// @brief The blocks of a layout, placed and named as the players do ("railBlock_" + N).
    static std::map<int, GameObject*> build(const std::vector<std::string>& lines) {
        std::map<int, GameObject*> blocks;
        for (const std::string& line : lines) {
            Cell c = parseLine(line);
            GameObject* t = engine::Resources::loadTemplate(std::string(kPieceFolder) + "/" + c.piece);
            // A piece that has no template is left out of the map instead of failing here; the
            // test that looks up the template of each line is the one that reports it.
            if (!t) continue;
            GameObject* b = engine::instantiate(t, cellPosition(c.index), engine::Quat(1, 0, 0, 0));
            b->setName("railBlock_" + std::to_string(c.index));
            // The cell is the key, so a second line for the same cell would take over the entry of
            // the first.
            blocks[c.index] = b;
        }
        return blocks;
    }

    /// @brief A layout with its vehicles where the train and car parts want them, not yet active.
    struct Layout {
        std::map<int, GameObject*> blocks;
        std::vector<GameObject*> locos, wagons;
        GameObject* car = nullptr;
        /// @brief As the players do: the car, the wagons, then their locomotives; then the paths levelled.
        void activate() {
            if (car) car->setActive(true);
            for (GameObject* w : wagons)
                w->setActive(true);
            for (GameObject* l : locos)
                l->setActive(true);
            for (auto& [i, b] : blocks)
                for (pathNodes* p : b->getComponentsInChildren<pathNodes>())
                    p->setYValue();
        }
    };
    static Layout play(const std::vector<std::string>& lines) {
        Layout l;
        l.blocks = build(lines);
        for (const std::string& line : lines) {
            Cell c = parseLine(line);
            GameObject* b = l.blocks[c.index];
            if (!b) continue;
            // The marker child decides whether a block carries a train, not the piece's name; its
            // position and rotation also give the locomotive its place and heading.
            if (GameObject* at = b->transform().find("trainLocomotorPos")) {
                GameObject* loco =
                    engine::instantiate(engine::Resources::loadTemplate("Vehicles/trainLocomotor"),
                                        at->transform().position(), at->transform().rotation());
                // The cell number in the name tells which train a failure message is about.
                loco->setName("trainLocomotor_" + std::to_string(c.index));
                loco->getComponent<SplineWalker>()->speed = 20.0f;
                l.locos.push_back(loco);
                // The wagon count is the single digit after the first "@": "rail_train@1@N" gives
                // '1' - '0' = 1. The same count says how many trainVagon_ markers the block must
                // have.
                const int count = c.piece[c.piece.find('@') + 1] - '0';
                for (int w = 0; w < count; ++w) {
                    GameObject* place = b->transform().find("trainVagon_" + std::to_string(w));
                    GameObject* wagon =
                        engine::instantiate(engine::Resources::loadTemplate("Vehicles/trainVagon"),
                                            place->transform().position(), place->transform().rotation());
                    // The link to the locomotive has to be in place before activate(), which
                    // switches the wagons on first. With three wagons only w = 2 is marked as the
                    // last one.
                    wagon->getComponent<SplineWalker>()->theLocomotor = loco;
                    wagon->getComponent<SplineWalker>()->isLastVagon = w == count - 1;
                    l.wagons.push_back(wagon);
                }
            }
            // Layout has room for one car, so if several blocks had this marker, the car of the
            // last line would be the one activated.
            if (GameObject* at = b->transform().find("Car"))
                l.car = engine::instantiate(engine::Resources::loadTemplate("Vehicles/roadCar"),
                                            at->transform().position(), at->transform().rotation());
        }
        return l;
    }
};

TEST_F(BuiltInTracks, TheContainerHoldsFourOrMoreNamedLayoutsWithThumbnails) {
    auto tracks = container();
    ASSERT_NE(tracks, nullptr);
    ASSERT_GE(tracks->tracksDataList.size(), 4u);
    EXPECT_EQ(tracks->activeTrackToPlay, 0);
    std::set<std::string> names;
    for (const auto& t : tracks->tracksDataList) {
        SCOPED_TRACE(t.trackname);
        EXPECT_FALSE(t.trackname.empty());
        // The list buttons are renamed to the layout's name and names are cut at "_" elsewhere.
        EXPECT_EQ(t.trackname.find('_'), std::string::npos);
        EXPECT_TRUE(names.insert(t.trackname).second) << "two layouts of one name play the same one";
        auto thumb = engine::Texture2D::decodePNG(t.bytes);
        // This has to be an ASSERT because the next check reads the picture's size through the
        // pointer.
        ASSERT_NE(thumb, nullptr);
        EXPECT_GT(thumb->width(), thumb->height()) << "a picture of the 14 x 10 grid";
    }
}

TEST_F(BuiltInTracks, EveryLineNamesACellOfTheSmallerPanelAndAPieceWithItsPicture) {
    auto tracks = container();
    ASSERT_NE(tracks, nullptr);
    for (const auto& t : tracks->tracksDataList) {
        SCOPED_TRACE(t.trackname);
        std::set<int> cells;
        bool vehicle = false;
        for (const std::string& line : t.TracksData) {
            Cell c = parseLine(line);
            // A line that does not parse ends the test here, since the checks below would have no
            // cell or piece to work with.
            ASSERT_GE(c.index, 0) << line;
            EXPECT_LT(c.index, kSmallerPanelTiles) << line;
            EXPECT_TRUE(cells.insert(c.index).second) << "cell " << c.index << " twice";
            // The same piece name must exist in two folders: as a template to build from and as a
            // picture to show.
            EXPECT_NE(engine::Resources::loadTemplate(std::string(kPieceFolder) + "/" + c.piece), nullptr)
                << line;
            EXPECT_NE(engine::Resources::load<engine::Sprite>(std::string(kPictureFolder) + "/" + c.piece),
                      nullptr)
                << line;
            vehicle |=
                c.piece.find("_train") != std::string::npos || c.piece.find("_car") != std::string::npos;
        }
        EXPECT_TRUE(vehicle) << "a layout without a train or a car has nothing to play";
    }
}

TEST_F(BuiltInTracks, TheBaseTrackPutsCellsWhereTheLayoutsExpectThem) {
    GameObject* base = engine::Resources::loadTemplate("BuilderUI/CompleteRealBaseTrack");
    if (!base) GTEST_SKIP() << "the builder's base track is not there";
    GameObject* first = base->transform().find("base_0");
    ASSERT_NE(first, nullptr);
    const Vec3 origin = first->transform().position();
    // Positions are compared relative to base_0, so the base track may stand anywhere as long as
    // its cells are spaced and ordered as cellPosition() assumes.
    for (int i = 0; i < 140; ++i) {
        GameObject* b = base->transform().find("base_" + std::to_string(i));
        ASSERT_NE(b, nullptr) << i;
        Vec3 expected = origin + cellPosition(i);
        EXPECT_LT(glm::length(b->transform().position() - expected), kTolerance) << "base_" << i;
    }
}

TEST_F(BuiltInTracks, EveryTrackEndMeetsTheEndOfANeighbour) {
    auto tracks = container();
    ASSERT_NE(tracks, nullptr);
    for (const auto& t : tracks->tracksDataList) {
        SCOPED_TRACE(t.trackname);
        std::map<int, GameObject*> blocks = build(t.TracksData);
        // Each node remembers its block, so that the search below can leave out the block whose
        // end is being tested.
        struct NodeAt {
            int block;
            Vec3 at;
        };
        std::vector<NodeAt> nodes;
        for (auto& [i, b] : blocks)
            for (const PathInfo& p : pathsOf(b))
                for (GameObject* n : p.nodes)
                    nodes.push_back({i, n->transform().position()});
        for (auto& [i, b] : blocks)
            for (const PathInfo& p : pathsOf(b))
                for (GameObject* end : {p.nodes.front(), p.nodes.back()}) {
                    if (!edgeOf(localIn(b, end), cellSizeOf(b))) continue; // a buffer stop
                    Vec3 at = end->transform().position();
                    float best = INFINITY;
                    // Without the block test each end would find itself at distance 0 and pass.
                    // The candidates are all nodes of the other blocks, not just their ends, and
                    // with no other block best stays infinite and the check fails.
                    for (const NodeAt& n : nodes)
                        if (n.block != i) best = std::min(best, glm::length(n.at - at));
                    EXPECT_LT(best, kTolerance) << "open track end in cell " << i << " (" << b->name() << ")";
                }
        engine::Engine::get().reset();
    }
}

TEST_F(BuiltInTracks, TrainsKeepRunningOnEveryLayout) {
    auto tracks = container();
    ASSERT_NE(tracks, nullptr);
    for (const auto& t : tracks->tracksDataList) {
        SCOPED_TRACE(t.trackname);
        // SetUp runs once for the whole test, so each layout needs its own clean start; otherwise
        // the trains of the previous layout would still be in the scene.
        engine::Engine::get().reset();
        engine::Resources::clearCache();
        Layout l = play(t.TracksData);
        ASSERT_TRUE(!l.locos.empty() || l.car);
        // The capture starts before activate(), so that messages logged while the vehicles start
        // up count as well as those from the run.
        engine::LogCapture log;
        l.activate();

        // Which block each path belongs to, by the index the first locomotive gave it.
        std::map<int, int> blockOfPath;
        // Several paths of one block map to the same cell, which makes the visit count below one
        // of blocks and not of paths.
        for (auto& [i, b] : l.blocks)
            for (pathNodes* p : b->getComponentsInChildren<pathNodes>())
                blockOfPath[p->idx] = i;
        std::map<GameObject*, std::set<int>> visited;
        bool barriersDown = false;
        // 120 simulated seconds in steps of 0.02 come to 6000 frames.
        for (int step = 0; step < static_cast<int>(120.0 / kStep); ++step) {
            engine::Engine::get().frame(kStep);
            for (GameObject* loco : l.locos)
                visited[loco].insert(blockOfPath[loco->getComponent<SplineWalker>()->currentPathNode]);
            // The state is sampled in each frame because barriers that went down may be up again
            // when the run ends.
            for (auto& [i, b] : l.blocks)
                if (auto* bc = b->getComponent<RkRailBarriersController>())
                    barriersDown |= bc->barrierState == RkRailBarriersController::BarrierState::isDown;
        }
        // The set ignores repeats, so a train that stands still or shuttles between a few blocks
        // stays below 20 however long it runs.
        for (GameObject* loco : l.locos)
            EXPECT_GE(visited[loco].size(), 20u) << loco->name() << " stopped going round";
        // barriersDown is shared by all crossings of the layout: one lowered barrier is enough, so
        // the check is made once and only if a crossing exists.
        for (auto& [i, b] : l.blocks)
            if (b->getComponent<RkRailBarriersController>()) {
                EXPECT_TRUE(barriersDown) << "no train ever lowered the barriers";
                break;
            }
        EXPECT_FALSE(log.contains("Exception")) << "a component failed while the layout ran";
        EXPECT_FALSE(log.contains("out of range")) << "a walker lost its way";
    }
}

TEST_F(BuiltInTracks, TurnedPointsLeadTheYardTrainIntoASidingWhereItStops) {
    auto tracks = container();
    ASSERT_NE(tracks, nullptr);
    const RkTracksContainerScriptable::TracksDataContainer* yard = nullptr;
    for (const auto& t : tracks->tracksDataList)
        if (t.trackname == "Yard") yard = &t;
    ASSERT_NE(yard, nullptr);
    Layout l = play(yard->TracksData);
    ASSERT_EQ(l.locos.size(), 1u);
    // At the speed it brakes from: a train still speeding up after its station stop would drive on
    // through the end block's braking.
    l.locos.front()->getComponent<SplineWalker>()->speed = SplineWalker::kBrakeFromSpeed;
    int switches = 0;
    for (auto& [i, b] : l.blocks)
        if (auto* sw = b->getComponentInChildren<RkRotateRailSwitch>()) {
            // The points are turned before activate(), so the train finds them set from its first
            // frame.
            sw->switchState = RkRotateRailSwitch::SwitchState::GoTurn;
            ++switches;
        }
    ASSERT_GE(switches, 2);
    l.activate();
    auto* w = l.locos.front()->getComponent<SplineWalker>();
    bool stoppedAtStation = false;
    pathNodes* restingOn = nullptr;
    // The loop ends at the first rest on an end block, so a station stop only counts if it was
    // seen by then.
    for (int step = 0; step < static_cast<int>(120.0 / kStep) && !restingOn; ++step) {
        engine::Engine::get().frame(kStep);
        pathNodes* on = w->_pathNodes.at(static_cast<size_t>(w->currentPathNode)).get();
        if (w->speed == 0.0f && on->isRailStation) stoppedAtStation = true;
        if (w->speed == 0.0f && on->isRailEndBlock) restingOn = on;
    }
    EXPECT_TRUE(stoppedAtStation) << "the siding's station stop";
    ASSERT_NE(restingOn, nullptr) << "the train never came to rest at a buffer stop";
    // A speed of zero in one frame could be a passing state; three more seconds, or 150 frames,
    // show that the train really stays.
    Vec3 before = l.locos.front()->transform().position();
    engine::Engine::get().runFor(3.0, kStep);
    EXPECT_LT(glm::length(l.locos.front()->transform().position() - before), 0.01f);
}

} // namespace
} // namespace contenttest

// The builder's pieces as data: every block template loads, follows the track conventions the
// walkers rely on, and pairs up with its picture.
#include "ContentKit.h"

#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "rail/RkRailBarriersController.h"
#include "rail/RkRailStationController.h"
#include "rail/RkRotateRailSwitch.h"
#include "rail/RkTrainSoundController.h"
#include "rail/SmoothFollow.h"
#include "rail/SplineWalker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace contenttest {
namespace {

using Ardent::RailKit::CrossStrightRailDirection;
using Ardent::RailKit::RkRailBarriersController;
using Ardent::RailKit::RkRailStationController;
using Ardent::RailKit::RkRotateRailSwitch;
using Ardent::RailKit::RkTrainSoundController;
using Ardent::RailKit::SmoothFollow;
using Ardent::RailKit::SplineWalker;
using Ardent::RailKit::SwitchBlockSwitchSideType;
using SwitchState = RkRotateRailSwitch::SwitchState;

// Plain is also what a name gets when no other rule fits it. Train parts are track with vehicle
// places on it, while a CarPart belongs to the road.
enum class Kind { Plain, End, Station, LevelCrossing, Switch, Crossing, Train, Road, CarPart };

// What a piece is, read from its name the way the builder and the walkers read it.
Kind kindOf(const std::string& name) {
    // The substring tests come before the prefix tests because a part can have both: a name like
    // "roadH_car" would count as Road if its prefix were asked first. "Swich" is the spelling the
    // piece names use and must match them.
    if (name.find("Swich") != std::string::npos) return Kind::Switch;
    if (name.find("_train") != std::string::npos) return Kind::Train;
    if (name.find("_car") != std::string::npos) return Kind::CarPart;
    // rfind with position 0 can match only at the start of the name, so this and the tests below
    // are prefix tests.
    if (name.rfind("road", 0) == 0) return Kind::Road;
    if (name.rfind("railEnd", 0) == 0) return Kind::End;
    if (name.rfind("railStation", 0) == 0) return Kind::Station;
    if (name.rfind("railLevelCrossing", 0) == 0) return Kind::LevelCrossing;
    if (name.rfind("railCrossing", 0) == 0) return Kind::Crossing;
    // A misspelt name lands here and is then held to the rules of plain track.
    return Kind::Plain;
}

// Names the exceptions only, so a kind added to the enum counts as rail until it is listed here.
bool isRail(Kind k) {
    return k != Kind::Road && k != Kind::CarPart;
}

// The tests read the templates themselves, without placing copies or running frames. The reset and
// the emptied cache before each test make it load its own.
class Pieces : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Engine::get().reset();
        engine::Resources::clearCache();
    }
    void TearDown() override { engine::Engine::get().reset(); }

    // Returns the loaded template, not an instance of it, and leaves the null check to the caller.
    static GameObject* piece(const std::string& name) {
        return engine::Resources::loadTemplate(std::string(kPieceFolder) + "/" + name);
    }
    /// @brief Every piece, loaded; a piece that fails to load fails the test that asked.
    static std::vector<std::pair<std::string, GameObject*>> all() {
        std::vector<std::pair<std::string, GameObject*>> out;
        for (const std::string& n : pieceNames()) {
            GameObject* t = piece(n);
            EXPECT_NE(t, nullptr) << n << " does not load";
            // Pieces that failed are left out after the failure is recorded, so callers can use
            // every pointer in the list without checking it.
            if (t) out.emplace_back(n, t);
        }
        return out;
    }
};

// Height of the rails: the y of path nodes in block space, the same in every piece.
float railHeightOf(GameObject* block) {
    // The first node found answers for the whole block; that the other nodes lie level with their
    // path object is checked in the test of the paths.
    for (const PathInfo& p : pathsOf(block))
        for (GameObject* n : p.nodes)
            if (n) return localIn(block, n).y;
    // A block without nodes gives NAN, which no tolerance accepts, so a rail piece lacking them
    // fails the height check instead of passing as height 0.
    return NAN;
}

TEST_F(Pieces, ThereIsAPieceOfEveryKindTheBuilderOffers) {
    // Reading a kind no piece has gives 0 from the map, so a missing kind fails its check below
    // like any count that is too low.
    std::map<Kind, int> count;
    for (const std::string& n : pieceNames())
        ++count[kindOf(n)];
    EXPECT_GE(count[Kind::Plain], 6) << "straights both ways and four curves";
    // The other counts are lower limits and leave room for more pieces. This one is exact because
    // the switch types are just 0 to 3.
    EXPECT_EQ(count[Kind::Switch], 4);
    EXPECT_GE(count[Kind::Crossing], 1);
    EXPECT_GE(count[Kind::Station], 2);
    EXPECT_GE(count[Kind::End], 4);
    EXPECT_GE(count[Kind::LevelCrossing], 2);
    EXPECT_GE(count[Kind::Train], 8) << "0 to 3 wagons, both ways";
    EXPECT_GE(count[Kind::CarPart], 1);
    EXPECT_GE(count[Kind::Road], 6);
    std::set<std::string> wagons;
    // Takes the one character after the first '@', so "@2@" in a name gives "2". Without an '@'
    // the position wraps round to 0 and the name's first letter goes into the set, which fails the
    // comparison below.
    for (const std::string& n : pieceNames())
        if (kindOf(n) == Kind::Train) wagons.insert(n.substr(n.find('@') + 1, 1));
    EXPECT_EQ(wagons, (std::set<std::string>{"0", "1", "2", "3"}));
}

// Piece names act as data: kind, switch type and wagon count are all cut out of them, so renaming
// a piece can change how it behaves.
TEST_F(Pieces, NamesCarryTheKindsTheBuilderReadsFromThemAndNothingElse) {
    for (const std::string& n : pieceNames()) {
        SCOPED_TRACE(n);
        // The builder tests the sprite name for "_car" but the instance name for "car".
        EXPECT_EQ(n.find("car") != std::string::npos, kindOf(n) == Kind::CarPart);
        EXPECT_EQ(n.find('#'), std::string::npos) << "a layout line splits at '#'";
        EXPECT_EQ(n.find('('), std::string::npos) << "cell indices are cut between '(' and ')'";
        if (kindOf(n) == Kind::Switch) {
            // The switch type is the second field at '_' of the instance name "<name>(Clone)".
            std::string instance = n + "(Clone)";
            // With exactly one '_' the second field runs to the end of the instance name:
            // "railSwich_2(Clone)" gives "2(Clone)". Another '_' would cut it elsewhere.
            ASSERT_EQ(std::count(n.begin(), n.end(), '_'), 1);
            std::string type = instance.substr(instance.find('_') + 1);
            EXPECT_TRUE(type == "0(Clone)" || type == "1(Clone)" || type == "2(Clone)" || type == "3(Clone)")
                << type;
        }
        if (kindOf(n) == Kind::Train) {
            // The wagon count stands between the first two '@'. If there is none at all, the
            // second search starts at 0 and finds nothing either, so the one check on b covers
            // both cases.
            size_t a = n.find('@'), b = n.find('@', a + 1);
            ASSERT_NE(b, std::string::npos);
            std::string count = n.substr(a + 1, b - a - 1);
            EXPECT_TRUE(count == "0" || count == "1" || count == "2" || count == "3") << count;
        }
    }
}

TEST_F(Pieces, EveryPictureHasATemplateAndEveryTemplateAPicture) {
    std::vector<std::string> pictures = namesIn(kPictureFolder), pieces = pieceNames();
    // Compares the lists element by element, so they must agree in order as well as in content. A
    // picture without a template fails here just as a template without a picture does.
    EXPECT_EQ(pictures, pieces);
    for (const std::string& n : pictures) {
        // The same path is loaded twice, as a texture for its size and further down as a sprite
        // for its name.
        auto tex = engine::Resources::load<engine::Texture2D>(std::string(kPictureFolder) + "/" + n);
        ASSERT_NE(tex, nullptr) << n;
        EXPECT_EQ(tex->width(), 128) << n;
        EXPECT_EQ(tex->height(), 128) << n;
        // The sprite of a grid cell is named like the picture, and that name selects the template.
        auto sprite = engine::Resources::load<engine::Sprite>(std::string(kPictureFolder) + "/" + n);
        ASSERT_NE(sprite, nullptr) << n;
        EXPECT_EQ(sprite->name, n);
    }
}

// Neighbouring blocks fit together only if they share one cell size and one rail height, so both
// are compared across all pieces and not just within each.
TEST_F(Pieces, EveryBlockCoversItsCellWithAColliderBelowTheRails) {
    auto pieces = all();
    ASSERT_FALSE(pieces.empty());
    // The first piece sets the cell size the colliders of all the others are measured against.
    const float cell = cellSizeOf(pieces.front().second);
    ASSERT_GT(cell, 0.0f);
    // NAN stands for "no rail piece seen yet"; the first one sets the height that the rest must
    // match.
    float rails = NAN;
    for (auto& [n, t] : pieces) {
        SCOPED_TRACE(n);
        EXPECT_EQ(t->tag(), Ardent::RailKit::kTagRailBlock);
        // Looked up on the block's own object, so a collider on a child does not count.
        auto* box = t->getComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_FLOAT_EQ(box->size().x, cell);
        EXPECT_FLOAT_EQ(box->size().z, cell);
        EXPECT_NEAR(box->center().x, 0.0f, kTolerance);
        EXPECT_NEAR(box->center().z, 0.0f, kTolerance);
        EXPECT_FALSE(box->isTrigger());
        // Road pieces and car parts have no path nodes, so there is no rail height to compare with
        // the box.
        if (!isRail(kindOf(n))) continue;
        float h = railHeightOf(t);
        if (std::isnan(rails)) rails = h;
        EXPECT_NEAR(h, rails, kTolerance) << "neighbours meet only at one height";
        // The locomotive rides at rail height: its downward ray must find this box, its forward look-ahead
        // must pass over it.
        EXPECT_LT(box->center().y + box->size().y / 2, h - 0.1f);
        // The top of the box is its centre plus half its height: centre -0.1 and height 0.4 put it
        // at 0.1. It may not sink below the block's origin, and the check above keeps it more than
        // 0.1 under the rails.
        EXPECT_GE(box->center().y + box->size().y / 2, 0.0f);
    }
}

TEST_F(Pieces, PathsNameTheirNodesInOrderAndMarkThem) {
    for (auto& [n, t] : all()) {
        SCOPED_TRACE(n);
        std::vector<PathInfo> paths = pathsOf(t);
        // Roads must hold neither paths nor single nodes, or a walker could take one for track.
        if (!isRail(kindOf(n))) {
            EXPECT_TRUE(paths.empty());
            EXPECT_TRUE(t->getComponentsInChildren<bNode>(true).empty());
            continue;
        }
        // A switch has a straight and a turning path and a crossing has one path each way; every
        // other rail piece has a single path.
        size_t expected = kindOf(n) == Kind::Switch || kindOf(n) == Kind::Crossing ? 2 : 1;
        ASSERT_EQ(paths.size(), expected);
        size_t nodesInPaths = 0;
        for (const PathInfo& p : paths) {
            ASSERT_NE(p.path, nullptr);
            // The train test below also relies on this when it reads the node at index 2.
            ASSERT_GE(p.bNodeCount, 3) << "a locomotive starts for node (2)";
            nodesInPaths += static_cast<size_t>(p.bNodeCount);
            for (int i = 0; i < p.bNodeCount; ++i) {
                GameObject* node = p.nodes[static_cast<size_t>(i)];
                // The list keeps a null at the index of a node that was not found, so a gap in the
                // numbering shows up here with its number.
                ASSERT_NE(node, nullptr) << "node (" << i << ") missing or not a direct child";
                EXPECT_EQ(node->tag(), Ardent::RailKit::kTagRailSingleNode);
                EXPECT_NE(node->getComponent<bNode>(), nullptr);
                EXPECT_NE(node->getComponent<engine::MeshRenderer>(), nullptr) << "marker";
                // Measured from the path object, not from the block. Raising the track therefore
                // means moving that one object and not its nodes.
                EXPECT_NEAR(localIn(p.object, node).y, 0.0f, kTolerance) << "the path object sets the height";
                // The guard keeps the index in range when the path's own list is too short; the
                // size check after the loop reports that case.
                if (static_cast<size_t>(i) < p.path->bn.size()) {
                    EXPECT_EQ(p.path->bn[static_cast<size_t>(i)].get(), node->getComponent<bNode>());
                }
            }
            EXPECT_EQ(p.path->bn.size(), static_cast<size_t>(p.bNodeCount));
            EXPECT_EQ(p.path->idx, -1);
        }
        // No node outside the paths could be taken for an entry node.
        size_t tagged = 0;
        // Counts tagged objects in the whole block, adding 1 for each match. The path nodes were
        // all checked for the tag above, so a surplus means a tagged object outside the paths.
        t->visit([&](GameObject* g) { tagged += g->compareTag(Ardent::RailKit::kTagRailSingleNode); });
        EXPECT_EQ(tagged, nodesInPaths);
    }
}

// Annotation of node i of a path.
std::pair<SwitchBlockSwitchSideType, CrossStrightRailDirection> annotation(const PathInfo& p, size_t i) {
    // Expects a node that exists and carries a bNode, which the test above checks. An index past
    // the end throws from at.
    auto* b = p.nodes.at(i)->getComponent<bNode>();
    return {b->switchBlockSwitchSideType, b->crossStrightRailDirection};
}

// A train passes from block to block where end nodes meet, so each path has to end at the middle
// of an edge. The flags and node annotations must also fit the piece's kind exactly.
TEST_F(Pieces, PathEndsLieOnEdgeMidpointsAndCarryTheirBlocksAnnotations) {
    using SS = SwitchBlockSwitchSideType;
    using CD = CrossStrightRailDirection;
    for (auto& [n, t] : all()) {
        Kind k = kindOf(n);
        if (!isRail(k)) continue;
        SCOPED_TRACE(n);
        const float cell = cellSizeOf(t);
        std::vector<PathInfo> paths = pathsOf(t);
        for (const PathInfo& p : paths) {
            ASSERT_FALSE(p.nodes.empty());
            // edgeOf returns no side for a point that is not at an edge midpoint, which is how the
            // far end of an end block is recognised below.
            auto first = edgeOf(localIn(t, p.nodes.front()), cell);
            auto last = edgeOf(localIn(t, p.nodes.back()), cell);
            EXPECT_TRUE(first.has_value()) << "a path enters at an edge midpoint";
            if (k == Kind::End) {
                EXPECT_FALSE(last.has_value()) << "an end block stops short of its far edge";
            } else {
                // Ends the test before the empty value could be read in the comparison of the two
                // sides.
                ASSERT_TRUE(last.has_value());
                EXPECT_NE(*first, *last);
            }
            // Only the ends leave the cell; inner nodes stay clear of the edges so that no neighbour's
            // end node is ever nearer to them.
            for (size_t i = 1; i + 1 < p.nodes.size(); ++i) {
                Vec3 q = localIn(t, p.nodes[i]);
                // The larger of the two distances decides, since it belongs to the nearest edge.
                // With a cell of 10, an inner node has to stay under 5 - 0.5 = 4.5 on both axes.
                EXPECT_LT(std::max(std::abs(q.x), std::abs(q.z)), cell / 2 - 0.5f) << "node " << i;
            }
            bool flagged = p.path->isRailEndBlock || p.path->isRailStation || p.path->isRoadCrossBlock;
            // Each flag is compared with the kind in both directions, so a flag missing on its own
            // kind fails and so does one set on another.
            EXPECT_EQ(p.path->isRailEndBlock, k == Kind::End);
            EXPECT_EQ(p.path->isRailStation, k == Kind::Station);
            EXPECT_EQ(p.path->isRoadCrossBlock, k == Kind::LevelCrossing);
            EXPECT_EQ(p.path->isRailSwitchBlock, k == Kind::Switch);
            // Only switches and crossings tell their paths apart by annotations. On all other
            // pieces every node, ends included, must have none.
            if (k != Kind::Switch && k != Kind::Crossing) {
                EXPECT_TRUE(flagged || k == Kind::Plain || k == Kind::Train);
                for (size_t i = 0; i < p.nodes.size(); ++i)
                    EXPECT_EQ(annotation(p, i), std::make_pair(SS::none, CD::none)) << "node " << i;
            }
        }
        if (k == Kind::Crossing) {
            int oriz = 0, vert = 0;
            for (const PathInfo& p : paths) {
                const std::string& pn = p.object->name();
                // The direction comes from the path object's name, which must contain "Oriz" or
                // "Vert" in that spelling. Any other name gives none and stops the test.
                CD dir = pn.find("Oriz") != std::string::npos   ? CD::Horizontal
                         : pn.find("Vert") != std::string::npos ? CD::Vertical
                                                                : CD::none;
                ASSERT_NE(dir, CD::none) << pn;
                (dir == CD::Horizontal ? oriz : vert)++;
                EXPECT_EQ(annotation(p, 0), std::make_pair(SS::none, dir));
                EXPECT_EQ(annotation(p, p.nodes.size() - 1), std::make_pair(SS::none, dir));
                auto a = edgeOf(localIn(t, p.nodes.front()), cell),
                     b = edgeOf(localIn(t, p.nodes.back()), cell);
                ASSERT_TRUE(a && b);
                EXPECT_EQ(opposite(*a), *b) << "a crossing runs straight over";
            }
            // Two paths of the same direction would count 2 and 0, so these checks demand one of
            // each.
            EXPECT_EQ(oriz, 1);
            EXPECT_EQ(vert, 1);
        }
    }
}

// The station panel's arrow for a switch type: GoAhead shows down/left/up/right for types 0..3,
// GoTurn left/up/right/down. The arrow points where the train leaves, so the branches must leave there.
struct SwitchLayout {
    // The number at the end of the piece's name, as in railSwich_2.
    int type;
    // The sides where the two branches leave. The common end is not stored, because it always lies
    // opposite to ahead.
    Side ahead, turn;
};
// Type 0 is entered from the north and leaves south when straight or west when turned, which is a
// right turn for a train heading south. Each further type is the one before it turned a quarter
// clockwise.
const SwitchLayout kSwitchLayouts[] = {
    {0, Side::S, Side::W}, {1, Side::W, Side::N}, {2, Side::N, Side::E}, {3, Side::E, Side::S}};

TEST_F(Pieces, SwitchBranchesMeetAtTheCommonEndAndLeaveWhereThePanelArrowPoints) {
    using SS = SwitchBlockSwitchSideType;
    // Goes through the table and not the piece list, so all four types are required by name.
    for (const SwitchLayout& sl : kSwitchLayouts) {
        std::string n = "railSwich_" + std::to_string(sl.type);
        SCOPED_TRACE(n);
        GameObject* t = piece(n);
        ASSERT_NE(t, nullptr);
        const float cell = cellSizeOf(t);
        std::vector<PathInfo> paths = pathsOf(t);
        ASSERT_EQ(paths.size(), 2u);
        const PathInfo* straight = nullptr;
        const PathInfo* turn = nullptr;
        // Sorts the two paths by their switch mode. If both had the same mode, one pointer would
        // stay null and the next check would stop the test.
        for (const PathInfo& p : paths)
            (p.path->_nodeSwitchMode == SwitchState::GoAhead ? straight : turn) = &p;
        ASSERT_TRUE(straight && turn) << "one straight and one turn path";
        // Both begin at the common end, so a walker reversing both keeps them running the same way.
        Vec3 s0 = localIn(t, straight->nodes.front()), t0 = localIn(t, turn->nodes.front());
        EXPECT_LT(glm::length(s0 - t0), kTolerance);
        // The shared first node lies opposite the straight exit, so the straight branch crosses
        // the whole cell.
        EXPECT_EQ(edgeOf(s0, cell), opposite(sl.ahead));
        EXPECT_EQ(edgeOf(localIn(t, straight->nodes.back()), cell), sl.ahead);
        EXPECT_EQ(edgeOf(localIn(t, turn->nodes.back()), cell), sl.turn);
        // The first node of both branches carries the same mark and each far end its own, so the
        // mark at an entry node tells from which of the three ends a train comes. Inner nodes
        // carry none.
        EXPECT_EQ(annotation(*straight, 0).first, SS::switchSide);
        EXPECT_EQ(annotation(*turn, 0).first, SS::switchSide);
        EXPECT_EQ(annotation(*straight, straight->nodes.size() - 1).first, SS::aloneStraight);
        EXPECT_EQ(annotation(*turn, turn->nodes.size() - 1).first, SS::aloneTurn);
        for (size_t i = 1; i + 1 < straight->nodes.size(); ++i)
            EXPECT_EQ(annotation(*straight, i).first, SS::none);
        for (size_t i = 1; i + 1 < turn->nodes.size(); ++i)
            EXPECT_EQ(annotation(*turn, i).first, SS::none);
        EXPECT_GE(turn->nodes.size(), 8u) << "the branch curves smoothly";

        // One switch, animated on its own object, with a button under its canvas.
        auto switches = t->getComponentsInChildren<RkRotateRailSwitch>(true);
        ASSERT_EQ(switches.size(), 1u);
        RkRotateRailSwitch* sw = switches.front();
        // The animator must be on the same object as the switch; one on a parent or child is not
        // accepted.
        auto* anim = sw->gameObject()->getComponent<engine::Animator>();
        ASSERT_NE(anim, nullptr);
        ASSERT_NE(anim->controller, nullptr);
        // A negative index means the controller has no parameter of that name, so this ties the
        // switch's trigger names to the animation data.
        EXPECT_GE(anim->controller->parameterIndex(RkRotateRailSwitch::kTriggerGoTurn), 0);
        EXPECT_GE(anim->controller->parameterIndex(RkRotateRailSwitch::kTriggerGoStraight), 0);
        EXPECT_NE(sw->imageGoAhead, nullptr);
        EXPECT_NE(sw->imageGoTurn, nullptr);
        // With one picture for both settings the button could not show which way the points lie.
        EXPECT_NE(sw->imageGoAhead, sw->imageGoTurn);
        ASSERT_TRUE(sw->controlCanvas);
        auto* button = sw->controlCanvas->gameObject()->getComponentInChildren<engine::Button>(true);
        ASSERT_NE(button, nullptr);
        auto* image = button->gameObject()->getComponent<engine::Image>();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->sprite, sw->imageGoAhead) << "the points start straight";
        // The first button under the block is the one the station panel presses.
        EXPECT_EQ(t->getComponentInChildren<engine::Button>(true), button);
    }
}

// Most checks here work both ways: a component has to be present on its own kind of piece and
// absent from all the others.
TEST_F(Pieces, SpecialBlocksCarryTheirComponents) {
    for (auto& [n, t] : all()) {
        SCOPED_TRACE(n);
        Kind k = kindOf(n);
        EXPECT_EQ(t->getComponentsInChildren<RkRotateRailSwitch>(true).size(), k == Kind::Switch ? 1u : 0u);
        EXPECT_EQ(t->getComponent<RkRailStationController>() != nullptr, k == Kind::Station);
        auto* barriers = t->getComponent<RkRailBarriersController>();
        EXPECT_EQ(barriers != nullptr, k == Kind::LevelCrossing);
        // Together with the lookup on the root above, a count of one means the block's own object
        // holds the controller and no child has a second.
        EXPECT_EQ(t->getComponentsInChildren<RkRailBarriersController>(true).size(),
                  k == Kind::LevelCrossing ? 1u : 0u);
        if (barriers) {
            ASSERT_TRUE(barriers->barrierAnim_1 && barriers->barrierAnim_2);
            // Two references to one animator would leave the other arm without any trigger.
            EXPECT_NE(barriers->barrierAnim_1.get(), barriers->barrierAnim_2.get());
            for (engine::Animator* a : {barriers->barrierAnim_1.get(), barriers->barrierAnim_2.get()}) {
                ASSERT_NE(a->controller, nullptr);
                EXPECT_GE(a->controller->parameterIndex(RkRailBarriersController::kTriggerGoDown), 0);
                EXPECT_GE(a->controller->parameterIndex(RkRailBarriersController::kTriggerGoUp), 0);
            }
        }
        // A "_canRemove" ground tile lets the players hide the base without hiding the track.
        GameObject* ground = t->transform().find("_canRemove");
        ASSERT_NE(ground, nullptr);
        EXPECT_EQ(ground->parent(), t);
        // A mesh on the block's own object would still show after the ground tile is hidden, so
        // all the visible parts have to be children.
        EXPECT_EQ(t->getComponent<engine::MeshRenderer>(), nullptr);
        EXPECT_FALSE(t->getComponentsInChildren<engine::MeshRenderer>(true).empty());
    }
}

// The vehicles as the builder places them: length along z from their colliders.
float vehicleLength(const std::string& name) {
    // A missing vehicle or collider gives NAN, which the caller tests for before it uses the
    // length.
    GameObject* v = engine::Resources::loadTemplate("Vehicles/" + name);
    auto* box = v ? v->getComponent<engine::BoxCollider>() : nullptr;
    return box ? box->size().z : NAN;
}

// Checks the vehicle places of each train part with the real lengths of the vehicles, so
// lengthening a vehicle's collider can fail here although no piece was changed.
TEST_F(Pieces, TrainPartsPlaceTheLocomotiveFacingNodeTwoAndItsWagonsBehindItOnTheRails) {
    const float loco = vehicleLength("trainLocomotor"), wagon = vehicleLength("trainVagon");
    ASSERT_FALSE(std::isnan(loco) || std::isnan(wagon));
    for (auto& [n, t] : all()) {
        if (kindOf(n) != Kind::Train) continue;
        SCOPED_TRACE(n);
        const float cell = cellSizeOf(t);
        std::vector<PathInfo> paths = pathsOf(t);
        ASSERT_EQ(paths.size(), 1u);
        const PathInfo& p = paths.front();
        GameObject* start = t->transform().find("trainLocomotorPos");
        ASSERT_NE(start, nullptr);
        ASSERT_EQ(start->parent(), t);
        // World positions are used for places and nodes alike, which keeps the distances and
        // directions below in one space.
        Vec3 pos = start->transform().position(), node2 = p.nodes.at(2)->transform().position();
        EXPECT_NEAR(pos.y, node2.y, kTolerance) << "the locomotive stands on the rails";
        // The walker keeps the path's direction only if the locomotive looks straight at node (2).
        Vec3 d = glm::normalize(node2 - pos);
        EXPECT_TRUE(SplineWalker::V3Equal(d, start->transform().forward()))
            << d.x << "," << d.z << " vs " << start->transform().forward().x << ","
            << start->transform().forward().z;
        Vec3 back = p.nodes.front()->transform().position();
        // Measures how far a point lies from the straight line through nodes 0 and 2. With node 0
        // at the origin and the line along z, the point (0.5, 0, 3) is off by 0.5. The line has no
        // ends, so places behind node 0 can pass too.
        auto onRails = [&](Vec3 q) {
            Vec3 a = q - back, axis = glm::normalize(node2 - back);
            return glm::length(a - axis * glm::dot(a, axis)) < kTolerance;
        };
        EXPECT_TRUE(onRails(pos));
        size_t a = n.find('@');
        // Turns the digit after '@' into a number, so "@2@" gives 2.
        int wagons = n[a + 1] - '0';
        Vec3 ahead = pos;
        // Distances run from centre to centre, so the first gap needs half of each vehicle. With
        // lengths of 8 and 6 that is 4 + 3 = 7, and between two wagons it is 6.
        float needed = loco / 2 + wagon / 2;
        for (int i = 0; i < 3; ++i) {
            GameObject* w = t->transform().find("trainVagon_" + std::to_string(i));
            ASSERT_NE(w, nullptr) << "every train part has all three wagon places";
            Vec3 q = w->transform().position();
            EXPECT_TRUE(onRails(q)) << i;
            EXPECT_TRUE(SplineWalker::V3Equal(w->transform().forward(), start->transform().forward())) << i;
            // Measured along the locomotive's direction, so a wagon placed in front gives a
            // negative gap and fails as well.
            float gap = glm::dot(ahead - q, start->transform().forward());
            EXPECT_GE(gap, needed) << "wagon " << i << " overlaps the vehicle ahead";
            // Only the wagons the part is named for have to fit in the cell. The places beyond
            // that count must exist and keep their distance but may lie outside.
            if (i < wagons) {
                // The middle of the wagon's rear end, half a length behind its centre.
                Vec3 tail = q - start->transform().forward() * (wagon / 2);
                EXPECT_LE(std::max(std::abs(tail.x), std::abs(tail.z)), cell / 2 + kTolerance)
                    << "the train stands inside its cell";
            }
            // The next wagon is measured against this one, and from here on a whole wagon length
            // is needed.
            ahead = q;
            needed = wagon;
        }
    }
}

TEST_F(Pieces, CarPartsPlaceTheCarOnTheirRoad) {
    for (auto& [n, t] : all()) {
        if (kindOf(n) != Kind::CarPart) continue;
        SCOPED_TRACE(n);
        // The place for the car must be a direct child of the block with exactly this name.
        GameObject* car = t->transform().find("Car");
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->parent(), t);
        Vec3 q = localIn(t, car);
        EXPECT_LT(std::max(std::abs(q.x), std::abs(q.z)), cellSizeOf(t) / 2);
        // Accepts heights from 0.02 to 0.22 above the block's origin.
        EXPECT_NEAR(q.y, 0.12f, 0.1f) << "on the road surface";
    }
}

// Tags, names and components are what other code finds the vehicles by, so changing one in a
// template can break behaviour far from it.
TEST_F(Pieces, VehiclesAreWhatTheWalkersAndTheBuilderLookFor) {
    GameObject* loco = engine::Resources::loadTemplate("Vehicles/trainLocomotor");
    GameObject* wagon = engine::Resources::loadTemplate("Vehicles/trainVagon");
    GameObject* car = engine::Resources::loadTemplate("Vehicles/roadCar");
    GameObject* cam = engine::Resources::loadTemplate("Vehicles/MainCameraTrain");
    ASSERT_TRUE(loco && wagon && car && cam);

    // Stored inactive: the builder sets them up first and activates them when the layout stands.
    for (GameObject* v : {loco, wagon, car})
        EXPECT_FALSE(v->activeSelf()) << v->name();

    // The car further down has this tag too, so the tag alone does not tell them apart; the
    // "train" in the name does.
    EXPECT_EQ(loco->tag(), "Player");
    EXPECT_NE(loco->name().find("train"), std::string::npos);
    auto* lw = loco->getComponent<SplineWalker>();
    ASSERT_NE(lw, nullptr);
    // Locomotive and wagon share the walker component and differ in these two settings, which must
    // both be off on the wagon.
    EXPECT_TRUE(lw->isLocomotor);
    EXPECT_TRUE(lw->use_Raycast);
    auto* sound = loco->getComponent<RkTrainSoundController>();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->hornClip && sound->stoppingClip && sound->doorsClip && sound->goingClip);
    EXPECT_NE(loco->getComponent<engine::AudioSource>(), nullptr) << "the one-shot source";

    EXPECT_EQ(wagon->tag(), SplineWalker::kTagTrainVagon);
    EXPECT_NE(wagon->name().find("train"), std::string::npos) << "other locomotives stop for wagons too";
    auto* ww = wagon->getComponent<SplineWalker>();
    ASSERT_NE(ww, nullptr);
    EXPECT_FALSE(ww->isLocomotor);
    EXPECT_FALSE(ww->use_Raycast);

    EXPECT_EQ(car->tag(), "Player");
    EXPECT_NE(car->name().find("Car"), std::string::npos);
    EXPECT_EQ(car->name().find("train"), std::string::npos) << "paths are not levelled to the car";
    EXPECT_EQ(car->getComponent<SplineWalker>(), nullptr);

    // The look-ahead of other locomotives hits a vehicle's box; its own rays start inside it.
    for (GameObject* v : {loco, wagon}) {
        auto* box = v->getComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr) << v->name();
        // Opposite corners of the box, relative to the vehicle's own origin.
        Vec3 lo = box->center() - box->size() / 2.0f, hi = box->center() + box->size() / 2.0f;
        // The origin has to lie strictly inside the box on all three axes; a box that only touches
        // it fails.
        EXPECT_TRUE(lo.x < 0 && lo.y < 0 && lo.z < 0 && hi.x > 0 && hi.y > 0 && hi.z > 0) << v->name();
        EXPECT_GT(hi.y, 2.0f) << v->name();
        EXPECT_NE(v->getComponentInChildren<engine::MeshRenderer>(true), nullptr) << v->name();
    }

    EXPECT_EQ(cam->tag(), "MainCamera");
    EXPECT_NE(cam->getComponent<engine::Camera>(), nullptr);
    auto* follow = cam->getComponent<SmoothFollow>();
    ASSERT_NE(follow, nullptr);
    // The follow settings are fixed by value, so retuning the camera template means changing these
    // four numbers as well.
    EXPECT_FLOAT_EQ(follow->distance, 40.0f);
    EXPECT_FLOAT_EQ(follow->height, 15.0f);
    EXPECT_FLOAT_EQ(follow->rotationDamping, 3.0f);
    EXPECT_FLOAT_EQ(follow->heightDamping, 3.0f);
}

} // namespace
} // namespace contenttest

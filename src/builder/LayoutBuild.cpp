/*
 * Turns part names into blocks and vehicles. instantiateBlock makes a block from the template
 * named after a sprite, and buildBlock then reads the marks in that block's name to decide whether
 * it is a switch, carries a train or carries a car. Blocks, trains and wagons gather in a
 * BuildState, whose train count also numbers the trains, so one state has to serve a whole build.
 * levelPaths walks the gathered blocks and therefore belongs after the last buildBlock.
 */
#include "builder/LayoutBuild.h"

#include "builder/BuilderNames.h"
#include "builder/RunningLayout.h"
#include "builder/RunningMode.h"
#include "engine/render/Render.h"
#include "kit/NameFields.h"
#include "rail/SplineWalker.h"
#include "rail/pathNodes.h"

namespace Ardent::RailKit::LayoutBuild {

engine::GameObject* instantiateBlock(const std::string& spriteName) {
    engine::GameObject* t = engine::Resources::loadTemplate(BuilderNames::kBlockTemplateFolder + spriteName);
    if (!t) {
        engine::logf("Track: no block template for the part ", spriteName, "; its cell is left out");
        return nullptr;
    }
    return engine::instantiate(t);
}

// The text is compared whole, with the "(Clone)" ending that an instance's name carries, so a
// plain "0" gives no turn.
std::optional<float> switchArrowTurn(const std::string& typeField) {
    if (typeField == "0(Clone)") return -180.0f;
    if (typeField == "1(Clone)") return 90.0f;
    if (typeField == "2(Clone)") return 0.0f;
    if (typeField == "3(Clone)") return -90.0f;
    return std::nullopt;
}

// Compares text instead of parsing a number: a name with "@2@" as its first such field gives 2,
// while "@4@", "@02@" or no field at all gives 0. placeTrain relies on the result never passing 3.
int wagonCount(const std::string& blockName) {
    std::string f = NameFields::field(blockName, '@', 1);
    if (f == "1") return 1;
    if (f == "2") return 2;
    if (f == "3") return 3;
    return 0;
}

namespace {
// Goods trains between the passenger trains make a busy layout read as a working railway. The look
// follows the build order alone, so a saved layout plays with the same trains every time.
bool goodsTrain(int trainIndex) {
    return trainIndex % 2 == 1;
}
} // namespace

void dressLocomotive(engine::GameObject* loco, int trainIndex) {
    if (!loco) return;
    engine::GameObject* goodsEngine = loco->transform().find(kGoodsEngineLook);
    // A template without the diesel keeps its one engine.
    if (!goodsEngine) return;
    // Both looks are switched explicitly, so the outcome does not depend on which one the template
    // has active.
    goodsEngine->setActive(goodsTrain(trainIndex));
    if (engine::GameObject* puffer = loco->transform().find(kPassengerEngineLook))
        puffer->setActive(!goodsTrain(trainIndex));
}

// Each look the template has is set on or off, and one it lacks is skipped. For train 1, wagon 1,
// the coach goes off and of the goods bodies only "bodyTank" is on; for train 2 the coach is on
// and the goods bodies are off.
void dressWagon(engine::GameObject* wagon, int trainIndex, int wagonIndex) {
    if (!wagon) return;
    const bool goods = goodsTrain(trainIndex);
    const int goodsLook = wagonIndex % 3;
    if (engine::GameObject* coach = wagon->transform().find(kCoachLook)) coach->setActive(!goods);
    for (int k = 0; k < 3; ++k)
        if (engine::GameObject* body = wagon->transform().find(kGoodsLooks[k]))
            body->setActive(goods && k == goodsLook);
}

// Puts the locomotive at its marker, or at the block's own position when there is no marker. The
// wagon count must not exceed 3, the size of the array of start points below.
void placeTrain(engine::GameObject* block, int x, int wagons, engine::GameObject* trainPrefab,
                engine::GameObject* vagonPrefab, BuildState& st) {
    if (!block || !trainPrefab) return;
    engine::GameObject* at = block->transform().find(kLocomotorPos);
    engine::Transform& lt = at ? at->transform() : block->transform();
    engine::GameObject* loco = engine::instantiate(trainPrefab, lt.position(), lt.rotation());
    loco->setName(kLocomotorPrefix + std::to_string(x));
    // Read before the locomotive is added, so the first train gets index 0.
    const int trainIndex = static_cast<int>(st.trains.size());
    dressLocomotive(loco, trainIndex);
    st.trains.emplace_back(loco);
    if (!vagonPrefab) return;
    engine::GameObject* starts[3];
    for (int i = 0; i < 3; ++i)
        starts[i] = block->transform().find(kWagonPos[i]);
    SplineWalker* last = nullptr;
    for (int i = 0; i < wagons; ++i) {
        // A missing start point ends the train instead of leaving a gap: with three wagons asked
        // for and "trainVagon_1" absent, one wagon is placed.
        if (!starts[i]) {
            engine::logf("Track: block of cell ", x, " has no ", kWagonPos[i], "; its train runs with ", i,
                         " wagons");
            break;
        }
        engine::GameObject* w = engine::instantiate(vagonPrefab, starts[i]->transform().position(),
                                                    starts[i]->transform().rotation());
        dressWagon(w, trainIndex, i);
        // Each walker is tied to this train's locomotive, and the latest one is remembered for the
        // end mark.
        if (auto* walker = w->getComponent<SplineWalker>()) {
            walker->theLocomotor = loco;
            last = walker;
        }
        st.wagons.emplace_back(w);
    }
    // Marked after the loop, so a train cut short still has the mark on the last walker it really
    // got.
    if (last) last->isLastVagon = true;
}

void levelPaths(const BuildState& st) {
    for (const auto& b : st.trackPartsList)
        if (engine::GameObject* g = b.get())
            for (pathNodes* p : g->getComponentsInChildren<pathNodes>())
                p->setYValue();
}

void buildBlock(RunningLayout& c, int x, engine::GameObject* block, engine::GameObject* switchArrow,
                BuildState& st, bool logSwitchType) {
    // Taken before the block is renamed below, since the switch, train and car marks and the wagon
    // count are all read from this name.
    std::string blockName = block->name();
    if (NameFields::contains(blockName, RunningMode::kSwitchMark)) {
        RunningLayout::RotateRailSwitchData rec;
        rec.rkRotateRailSwitchScript = block->getComponentInChildren<RkRotateRailSwitch>(true);
        rec.switchState = RkRotateRailSwitch::SwitchState::GoAhead;
        // The record keeps the cell number, which ties the switch to its place in the grid.
        rec.positionIdx = x;
        c.listOfRotateSwitchController.push_back(rec);
        std::string type = NameFields::field(blockName, '_', 1);
        if (switchArrow) {
            if (auto* r = switchArrow->getComponent<engine::SpriteRenderer>()) r->setEnabled(true);
        }
        if (logSwitchType) engine::logf("########################### switchType : ", type);
        // An unknown type leaves the arrow as it was, though it has been made visible and the
        // switch is still recorded.
        if (auto turn = switchArrowTurn(type); turn && switchArrow)
            switchArrow->transform().rotate({0, 0, *turn});
    }
    bool trainPart = NameFields::contains(blockName, kTrainMark);
    bool carPart = NameFields::contains(blockName, kCarBlockMark);

    engine::GameObject* base =
        c.CompleteRealBaseTrack ? c.CompleteRealBaseTrack->transform().find(kBasePrefix + std::to_string(x))
                                : nullptr;
    // Attaching comes before the vehicles are made: they take their positions from points inside
    // the block, which must already stand on its cell.
    if (base) {
        block->transform().setParent(base, true);
        block->transform().setLocalPosition(engine::Vec3(0.0f));
    } else {
        engine::logf("Track: the base track has no ", kBasePrefix, x, "; the block of cell ", x,
                     " stays where it was made");
    }
    block->setName(kRailBlockPrefix + std::to_string(x));
    // Blocks without a base are gathered too, so levelPaths reaches them as well.
    st.trackPartsList.emplace_back(block);

    if (carPart && c.carPrefab) {
        engine::GameObject* at = block->transform().find(kCarPos);
        engine::Transform& t = at ? at->transform() : block->transform();
        // A later car part takes over; the earlier car stays inactive.
        st.car = engine::instantiate(c.carPrefab.get(), t.position(), t.rotation());
    }
    if (trainPart) {
        // For cell 5 this looks up "base_5/railBlock_5", which works only once the block has its
        // new name and parent. If nothing is found, the block itself is used.
        engine::GameObject* again =
            c.CompleteRealBaseTrack
                ? c.CompleteRealBaseTrack->transform().find(kBasePrefix + std::to_string(x) + "/" +
                                                            kRailBlockPrefix + std::to_string(x))
                : nullptr;
        // The wagon count comes from the name the block had before it was renamed.
        placeTrain(again ? again : block, x, wagonCount(blockName), c.trainPrefab.get(), c.vagonPrefab.get(),
                   st);
    }
}

} // namespace Ardent::RailKit::LayoutBuild

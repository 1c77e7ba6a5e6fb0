#pragma once
// Turning a grid of part pictures into the 3D layout: one block per filled cell under the base track's
// "base_" N, the switch records and arrows, and the locomotives, wagons and the car on their blocks.
// Shared by the builder and the two players of built-in layouts, which keep the fields used here under
// the same names.
#include "builder/NameFields.h"
#include "builder/RunningMode.h"
#include "engine/Engine.h"
#include "rail/RkRotateRailSwitch.h"
#include "rail/SplineWalker.h"

#include <optional>
#include <string>
#include <vector>

namespace Ardent::RailKit::LayoutBuild {

inline constexpr const char* kTrainMark = "_train";
inline constexpr const char* kCarPartMark = "_car";
inline constexpr const char* kCarBlockMark = "car";
inline constexpr const char* kBasePrefix = "base_";
inline constexpr const char* kRailBlockPrefix = "railBlock_";
inline constexpr const char* kLocomotorPrefix = "trainLocomotor_";
inline constexpr const char* kLocomotorPos = "trainLocomotorPos";
inline constexpr const char* kCarPos = "Car";
inline constexpr const char* kWagonPos[] = {"trainVagon_0", "trainVagon_1", "trainVagon_2"};

/// @brief What one run of a build collects.
struct BuildState {
    std::vector<engine::Ref<engine::GameObject>> trackPartsList;
    engine::Ref<engine::GameObject> car;
    std::vector<engine::Ref<engine::GameObject>> trains;
    std::vector<engine::Ref<engine::GameObject>> wagons;
};

/// @brief The block of a part picture: an instance of "RoadAndTrainPrefabs/" + name; nullptr (and a log
/// line) when there is no such template.
engine::GameObject* instantiateBlock(const std::string& spriteName);
/// @brief Turn of a switch arrow about z for the type field of a block instance ("0(Clone)"...): the arrow
/// then shows the straight-ahead direction of that switch type.
std::optional<float> switchArrowTurn(const std::string& typeField);
/// @brief Wagon count of a train part: the field between its first two '@'; 0 for anything but 0 to 3.
int wagonCount(const std::string& blockName);
/// @brief Vehicles of a train block: a locomotive "trainLocomotor_" x at "trainLocomotorPos" and its wagons.
void placeTrain(engine::GameObject* block, int x, int wagons, engine::GameObject* trainPrefab,
                engine::GameObject* vagonPrefab, BuildState& st);
/// @brief Levels every path of every built block at the locomotives' height.
void levelPaths(const BuildState& st);

/// Builds one block: switch record and arrow, attachment under base_x as railBlock_x, and its vehicles.
template <class C>
void buildBlock(C& c, int x, engine::GameObject* block, engine::GameObject* switchArrow, BuildState& st,
                bool logSwitchType) {
    std::string blockName = block->name();
    if (NameFields::contains(blockName, RunningMode::kSwitchMark)) {
        typename decltype(c.listOfRotateSwitchController)::value_type rec;
        rec.rkRotateRailSwitchScript = block->template getComponentInChildren<RkRotateRailSwitch>(true);
        rec.switchState = RkRotateRailSwitch::SwitchState::GoAhead;
        rec.positionIdx = x;
        c.listOfRotateSwitchController.push_back(rec);
        std::string type = NameFields::field(blockName, '_', 1);
        if (switchArrow) {
            if (auto* r = switchArrow->template getComponent<engine::SpriteRenderer>()) r->setEnabled(true);
        }
        if (logSwitchType) engine::logf("########################### switchType : ", type);
        if (auto turn = switchArrowTurn(type); turn && switchArrow)
            switchArrow->transform().rotate({0, 0, *turn});
    }
    bool trainPart = NameFields::contains(blockName, kTrainMark);
    bool carPart = NameFields::contains(blockName, kCarBlockMark);

    engine::GameObject* base =
        c.CompleteRealBaseTrack ? c.CompleteRealBaseTrack->transform().find(kBasePrefix + std::to_string(x))
                                : nullptr;
    if (base) {
        block->transform().setParent(base, true);
        block->transform().setLocalPosition(engine::Vec3(0.0f));
    } else {
        engine::logf("Track: the base track has no ", kBasePrefix, x, "; the block of cell ", x,
                     " stays where it was made");
    }
    block->setName(kRailBlockPrefix + std::to_string(x));
    st.trackPartsList.emplace_back(block);

    if (carPart && c.carPrefab) {
        engine::GameObject* at = block->transform().find(kCarPos);
        engine::Transform& t = at ? at->transform() : block->transform();
        // A later car part takes over; the earlier car stays inactive.
        st.car = engine::instantiate(c.carPrefab.get(), t.position(), t.rotation());
    }
    if (trainPart) {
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

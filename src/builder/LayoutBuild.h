#pragma once
// Turning a grid of part pictures into the 3D layout: one block per filled cell under the base track's
// "base_" N, the switch records and arrows, and the locomotives, wagons and the car on their blocks.
// Shared by the builder and the two players of built-in layouts.
#include "engine/Engine.h"

#include <optional>
#include <string>
#include <vector>

namespace Ardent::RailKit {
class RunningLayout;
}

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
/// The wagon template's looks: the coach, and the goods bodies (box, tank, open) a goods train shows.
inline constexpr const char* kCoachLook = "body";
inline constexpr const char* kGoodsLooks[] = {"bodyBox", "bodyTank", "bodyOpen"};
/// The locomotive template's looks: the Puffer, and the diesel a goods train shows.
inline constexpr const char* kPassengerEngineLook = "body";
inline constexpr const char* kGoodsEngineLook = "bodyGoods";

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
/// @brief Shows the look of wagon `wagonIndex` of the layout's train number `trainIndex` (0 first built):
/// every second train is a goods train whose wagons are box, tank and open in turn; the others keep coaches.
void dressWagon(engine::GameObject* wagon, int trainIndex, int wagonIndex);
/// @brief Shows the engine of the layout's train number `trainIndex`: the goods trains' diesel, or the
/// Puffer.
void dressLocomotive(engine::GameObject* loco, int trainIndex);
/// @brief Levels every path of every built block at the locomotives' height.
void levelPaths(const BuildState& st);

/// @brief Builds one block of cell x: the switch record and arrow, attachment under the base track's
/// base_x as railBlock_x, and its vehicles.
void buildBlock(RunningLayout& c, int x, engine::GameObject* block, engine::GameObject* switchArrow,
                BuildState& st, bool logSwitchType);

} // namespace Ardent::RailKit::LayoutBuild

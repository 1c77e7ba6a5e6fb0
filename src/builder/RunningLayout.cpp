/*
 * Runs a layout once it is built: collects the vehicles, follows one with the camera, drives the
 * followed locomotive and keeps the station panel in step with trains and switches. startVehicles
 * activates what was built and makes the follow camera, then activateTrains fills the vehicle
 * lists that the camera and report handlers read. The number in a locomotive's name, kept in
 * currentCameraIsOnTrainIdx, links the two: changeCamera sets it, and gotTrainChangeRailBlock
 * compares each report with it to pick the indicator's look and the driven locomotive. Lookups
 * that find nothing end a handler early and quietly.
 */
#include "builder/RunningLayout.h"

#include "builder/LayoutBuild.h"
#include "builder/RunningMode.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "kit/NameFields.h"
#include "kit/Names.h"
#include "rail/SmoothFollow.h"
#include "rail/SplineWalker.h"

#include <algorithm>
#include <optional>

namespace Ardent::RailKit {

using engine::GameObject;
using SwitchState = RkRotateRailSwitch::SwitchState;

void RunningLayout::declare(engine::TypeBuilder<RunningLayout>& t) {
    using C = RunningLayout;
    t.field("carPrefab", &C::carPrefab)
        .field("trainPrefab", &C::trainPrefab)
        .field("vagonPrefab", &C::vagonPrefab)
        .field("MainCameraTrainPrefab", &C::MainCameraTrainPrefab)
        .field("CompleteRealBaseTrack", &C::CompleteRealBaseTrack)
        .field("baseStationController", &C::baseStationController)
        .field("smoothFollowOnCamera", &C::smoothFollowOnCamera)
        .field("activeCamera", &C::activeCamera)
        .field("m_playerCarCameraSettings", &C::m_playerCarCameraSettings)
        .field("m_playerTrainLocomotorCameraSettings", &C::m_playerTrainLocomotorCameraSettings)
        .field("updateStationPanel", &C::updateStationPanel)
        .field("playerVehiclesData", &C::playerVehiclesData)
        .field("playerVehicles", &C::playerVehicles)
        .field("listOfTrainIndicatorOnStationPanel", &C::listOfTrainIndicatorOnStationPanel)
        .field("listOfSwitchIndicatorOnStationPanel", &C::listOfSwitchIndicatorOnStationPanel)
        .field("listOfRotateSwitchController", &C::listOfRotateSwitchController)
        .field("arrowRotationUp", &C::arrowRotationUp)
        .field("arrowRotationRight", &C::arrowRotationRight)
        .field("arrowRotationDown", &C::arrowRotationDown)
        .field("arrowRotationleft", &C::arrowRotationleft)
        .field("currentCameraIsOnTrainIdx", &C::currentCameraIsOnTrainIdx)
        .field("currentActiveLocomotor", &C::currentActiveLocomotor);
    // updateSwitchRotaion is overloaded, so the cast picks the one that takes the message struct;
    // that one unpacks it for the other.
    t.handler(Names::kGotClickOnTrainSpeed, &C::gotClickOnTrainSpeed)
        .handler(Names::kGotTrainChangeRailBlock, &C::gotTrainChangeRailBlock)
        .handler(Names::kUpdateSwitchRotaion,
                 static_cast<void (C::*)(RkRotateRailSwitch::SwitchMessageStruct)>(&C::updateSwitchRotaion))
        .handler(Names::kChangeCamera, &C::changeCamera)
        .handler(Names::kActivateTrains, &C::activateTrains);
}

namespace {

bool isCar(GameObject* v) {
    return v && NameFields::contains(v->name(), RunningMode::kCarMark);
}

RunningMode::ArrowRotations arrowsOf(const RunningLayout& c) {
    return {c.arrowRotationUp, c.arrowRotationRight, c.arrowRotationDown, c.arrowRotationleft};
}

} // namespace

// Rebuilds both lists from the tagged objects, so a repeated call drops the earlier vehicles and
// resets their panel positions to -1. The camera object must already exist here, or the first
// vehicle does not become its target.
void RunningLayout::activateTrains() {
    playerVehicles.clear();
    playerVehiclesData.clear();
    for (GameObject* g : GameObject::findGameObjectsWithTag(Names::kPlayerTag)) {
        playerVehicles.emplace_back(g);
        PlayerVehiclesData d;
        d.locomotorName = g->name();
        playerVehiclesData.push_back(d);
    }
    if (logEachVehicle_)
        for (auto& v : playerVehicles)
            if (v) engine::logf("-> playerVehicles[x].name : ", v->name());
    if (playerVehicles.empty()) return;
    GameObject* first = playerVehicles[0].get();
    if (SmoothFollow* f = smoothFollowOnCamera.get()) f->target = first;
    // The second part of the name is the train's number: "trainLocomotor_5" gives "5". It stays a
    // string and is compared as one.
    if (!isCar(first))
        currentCameraIsOnTrainIdx = NameFields::field(first->name(), '_', 1);
    else
        RunningMode::applyFollowSettings(smoothFollowOnCamera.get(), m_playerCarCameraSettings);
    // Cars are passed over; a train's walker gets this controller's own updateStationPanel flag.
    for (auto& v : playerVehicles) {
        GameObject* g = v.get();
        if (!g || isCar(g)) continue;
        if (auto* w = g->getComponent<SplineWalker>()) w->m_updateStationPanel = updateStationPanel;
    }
}

// With three vehicles, activeCamera goes 0, 1, 2 and then 3 wraps to 0. The index moves on even
// when the vehicle at it no longer exists, so the next press tries the one after instead of
// sticking there.
void RunningLayout::changeCamera() {
    if (playerVehicles.empty()) return;
    activeCamera = activeCamera + 1;
    if (activeCamera >= static_cast<int>(playerVehicles.size()) || activeCamera < 0) activeCamera = 0;
    GameObject* v = playerVehicles[static_cast<size_t>(activeCamera)].get();
    if (!v) return;
    if (SmoothFollow* f = smoothFollowOnCamera.get()) f->target = v;
    if (isCar(v)) {
        RunningMode::applyFollowSettings(smoothFollowOnCamera.get(), m_playerCarCameraSettings);
    } else {
        currentCameraIsOnTrainIdx = NameFields::field(v->name(), '_', 1);
        RunningMode::applyFollowSettings(smoothFollowOnCamera.get(), m_playerTrainLocomotorCameraSettings);
        // The panel marks the newly followed train at once: a train standing still reports no new block,
        // and until then two trains would both be shown as the player's.
        auto& list = listOfTrainIndicatorOnStationPanel;
        // A previousPos of -1 means the train has not reported yet and has no tile to recolour.
        // Only the look changes here; whether an indicator is enabled is left to the reports.
        for (const auto& d : playerVehiclesData)
            if (d.previousPos >= 0 && d.previousPos < static_cast<int>(list.size()))
                RunningMode::showIndicator(list[static_cast<size_t>(d.previousPos)].get(),
                                           NameFields::field(d.locomotorName, '_', 1) ==
                                               currentCameraIsOnTrainIdx);
    }
}

void RunningLayout::gotClickOnTrainSpeed(GameObject* _go) {
    // The followed locomotive, even one standing still: it sends no report to make it the driven one, and
    // waiting for one would leave a stopped train that the camera came back to stuck for good.
    if (_go) RunningMode::changeSpeed(followedLocomotive(), _go->name());
}

// "trainLocomotor_5#17" splits at '#' into the full name, which must match a collected vehicle,
// and tile 17. A report without a readable number or from an unknown vehicle changes nothing.
void RunningLayout::gotTrainChangeRailBlock(std::string blockId) {
    std::string name = NameFields::field(blockId, '#', 0);
    std::optional<int> n = NameFields::parseInt(NameFields::field(blockId, '#', 1));
    if (!n) return;
    auto it = std::find_if(playerVehiclesData.begin(), playerVehiclesData.end(),
                           [&](const auto& d) { return d.locomotorName == name; });
    if (it == playerVehiclesData.end()) return;
    auto& list = listOfTrainIndicatorOnStationPanel;
    // Tile numbers come from names, so they are checked against the list; an entry may also be
    // empty, and both cases give null.
    auto at = [&](int i) -> engine::SpriteRenderer* {
        return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
    };
    // The old tile goes dark before the new one lights up. In the other order, a repeated report
    // of the same tile would switch its indicator off.
    if (it->previousPos != -1)
        if (auto* old = at(it->previousPos)) old->setEnabled(false);
    it->previousPos = *n;
    engine::SpriteRenderer* ind = at(*n);
    if (ind) ind->setEnabled(true);
    bool followed = NameFields::field(name, '_', 1) == currentCameraIsOnTrainIdx;
    if (ind) RunningMode::showIndicator(ind, followed);
    // Only the followed train's report changes the driven locomotive, so other trains moving about
    // do not take over the fallback used by followedLocomotive.
    if (followed) {
        for (auto& v : playerVehicles)
            if (v && v->name() == name) {
                currentActiveLocomotor = v.get();
                break;
            }
    }
}

void RunningLayout::updateSwitchRotaion(RkRotateRailSwitch::SwitchMessageStruct _mess) {
    updateSwitchRotaion(_mess.senderGameObject.get(), _mess.switchState);
}

// The tile of a switch block (named railBlock_N) turns its arrow to show the state.
void RunningLayout::updateSwitchRotaion(GameObject* block, SwitchState state) {
    // Block "railBlock_12" leads to panel cell 12. The arrow's direction also depends on the
    // switch type, which is the second '_' part of the name of the sprite that cell shows.
    if (!block) return;
    std::optional<int> n = NameFields::parseInt(NameFields::field(block->name(), '_', 1));
    if (!n) return;
    GameObject* cell = RunningMode::cellAt(baseStationController.get(), *n);
    if (!cell) return;
    std::string type =
        NameFields::field(RunningMode::spriteName(cell->getComponent<engine::SpriteRenderer>()), '_', 1);
    GameObject* arrow = cell->transform().find(RunningMode::kSwitchArrow);
    if (auto q = RunningMode::arrowFor(state, type, arrowsOf(*this))) RunningMode::setArrow(arrow, *q);
}

// Finds the built switch by its grid cell and throws it; only the first entry for that cell is
// considered. The tile supplies the arrow and the switch type, while the state comes from the
// switch itself rather than from the entry's switchState.
void RunningLayout::setRailSwitchOnRunnigMode(const std::string& posIdx, engine::SpriteRenderer* switchName) {
    if (!switchName) return;
    std::optional<int> pos = NameFields::parseInt(posIdx);
    if (!pos) return;
    std::string type = NameFields::field(RunningMode::spriteName(switchName), '_', 1);
    GameObject* arrow = switchName->gameObject()->transform().find(RunningMode::kSwitchArrow);
    for (auto& entry : listOfRotateSwitchController) {
        if (entry.positionIdx != *pos) continue;
        RkRotateRailSwitch* sw = entry.rkRotateRailSwitchScript.get();
        if (!sw) return;
        // Points under a train stay as they are: thrown there they would send its wagons the other way.
        if (SplineWalker::isBlockUnderTrain(sw->gameObject()->root())) {
            pointsRefused();
            return;
        }
        // The next state is worked out before the switch is thrown, since it is the opposite of
        // what the switch holds now. Reading it after the throw could give the arrow the wrong way
        // round.
        SwitchState next =
            sw->switchState == SwitchState::GoAhead ? SwitchState::GoTurn : SwitchState::GoAhead;
        if (auto q = RunningMode::arrowFor(next, type, arrowsOf(*this))) RunningMode::setArrow(arrow, *q);
        GameObject* root = sw->gameObject()->root();
        engine::Button* button = root->getComponentInChildren<engine::Button>(true);
        sw->goyRailSwitchButton(button ? button->gameObject() : nullptr, false);
        return;
    }
}

// The camera's target counts only if its walker is a locomotive. While the camera follows a car,
// the last driven locomotive is returned instead, which is null if no followed train has reported
// yet.
GameObject* RunningLayout::followedLocomotive() const {
    if (SmoothFollow* f = smoothFollowOnCamera.get())
        if (GameObject* t = f->target.get())
            if (auto* w = t->getComponent<SplineWalker>(); w && w->isLocomotor) return t;
    return currentActiveLocomotor.get();
}

RunningLayout::ReverseResult RunningLayout::reverseFollowedTrain() {
    GameObject* loco = followedLocomotive();
    SplineWalker* w = loco ? loco->getComponent<SplineWalker>() : nullptr;
    if (!w || !w->isLocomotor) return ReverseResult::NoTrain;
    // A train held by a vehicle ahead on its line stands already, whatever its speed is set to: nose to
    // nose with another train, turning round is the way out.
    if (w->speed != 0.0f && w->canMove) return ReverseResult::Moving;
    // The set speed is kept so that a refused turn leaves the train as it was: a blocked train set
    // to 20 gets its 20 back. After a successful turn the speed stays 0, and the speed buttons
    // have to start the train again.
    const float setSpeed = w->speed;
    w->speed = 0.0f;
    if (w->reverseTrain()) return ReverseResult::Reversed;
    w->speed = setSpeed;
    return ReverseResult::TrackTaken;
}

// Ctrl+R is left out, so that combination does not turn the train.
bool RunningLayout::reverseKeyPressed() const {
    return engine::Input::getKeyDown(engine::Key::R) && !engine::Input::ctrl();
}

bool RunningLayout::startVehicles(const LayoutBuild::BuildState& st, GameObject* panelCamera) {
    if (st.car) st.car->setActive(true);
    auto makeFollowCamera = [&]() {
        if (panelCamera) panelCamera->setActive(false);
        if (!MainCameraTrainPrefab) return;
        // From here the field holds the created camera instead of the prefab, and the follow
        // script is taken from that instance.
        MainCameraTrainPrefab = engine::instantiate(MainCameraTrainPrefab.get());
        MainCameraTrainPrefab->setActive(true);
        smoothFollowOnCamera = MainCameraTrainPrefab->getComponentInChildren<SmoothFollow>(true);
    };
    // A car without trains is followed directly and activateTrains is not called. With no trains
    // to switch between, the camera button is hidden, and the result is false although the car
    // runs.
    if (st.trains.empty() && st.car) {
        makeFollowCamera();
        if (SmoothFollow* f = smoothFollowOnCamera.get()) {
            f->target = st.car.get();
            RunningMode::applyFollowSettings(f, m_playerCarCameraSettings);
        }
        if (GameObject* b = GameObject::find(kButtonChangeCamera)) b->setActive(false);
        return false;
    }
    if (st.trains.empty()) return false;
    // The order matters: the camera comes first because activateTrains gives it a target, and the
    // wagons come before the locomotives that claim them. A car built along with trains is already
    // active by now.
    makeFollowCamera();
    for (auto& w : st.wagons)
        if (w) w->setActive(true);
    for (auto& l : st.trains)
        if (l) l->setActive(true);
    activateTrains();
    return true;
}

} // namespace Ardent::RailKit

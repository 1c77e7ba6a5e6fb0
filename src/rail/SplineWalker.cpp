#include "rail/SplineWalker.h"

#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "kit/NameFields.h"
#include "kit/Names.h"
#include "rail/RailLevel.h"
#include "rail/RkRailBarriersController.h"
#include "rail/RkTrainSoundController.h"
#include "rail/bNode.h"
#include "rail/pathNodes.h"

#include <stdexcept>

namespace Ardent::RailKit {

namespace {

using engine::GameObject;
using engine::Vec3;
using SwitchState = RkRotateRailSwitch::SwitchState;

using NameFields::contains;

// Node 0 is the entry of a path run in its stored order; entering anywhere else turns the path round.
// Squared distance below which a walker is at its target node.
constexpr float kArrival = 0.0001f;

bool entersAtStart(const GameObject* entry) {
    return contains(entry->name(), "(0)");
}

RailLevel* levelController() {
    return RailLevel::active.get();
}

} // namespace

bool SplineWalker::V3Equal(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    return glm::dot(d, d) < 0.0005f;
}

SplineWalker* SplineWalker::locomotiveWalker() const {
    GameObject* loco = theLocomotor.get();
    if (!loco) return nullptr;
    // Wagons read their locomotive every step; its walker is looked up again only when the locomotive
    // changed or the walker found is gone (a walker added later comes after it, so it stays the first).
    if (locomotiveWalkerOf_ != loco || !locomotiveWalker_) {
        locomotiveWalker_ = loco->getComponent<SplineWalker>();
        locomotiveWalkerOf_ = loco;
    }
    return locomotiveWalker_.get();
}

engine::Vec3 SplineWalker::targetPosition(const GameObject& target) {
    // Nodes stand still while trains run over them: the world position is worked out again only when a
    // placement on the way up from the node to its block changed.
    const engine::Transform& t = target.transform();
    if (targetPlacement_.update(t)) targetPosition_ = t.position();
    return targetPosition_;
}

void SplineWalker::buildPathTable(bool setIdx) {
    _pathNodes.clear();
    for (GameObject* holder : GameObject::findGameObjectsWithTag(kTagRailComponent))
        _pathNodes.emplace_back(holder->getComponentInChildren<pathNodes>());
    if (!setIdx) return;
    for (size_t i = 0; i < _pathNodes.size(); ++i)
        if (pathNodes* p = _pathNodes[i].get()) p->idx = static_cast<std::int32_t>(i);
}

// ---------------------------------------------------------------- creation and start

void SplineWalker::Awake() {
    if (!useRkPath) return;
    allNodes.clear();
    for (GameObject* g : GameObject::findGameObjectsWithTag(kTagRailSingleNode))
        allNodes.emplace_back(g);
    allRailBlock.clear();
    for (GameObject* g : GameObject::findGameObjectsWithTag(kTagRailBlock))
        allRailBlock.emplace_back(g);
    // From here on the root of every path node is its rail block.
    bool reparented = false;
    for (auto& block : allRailBlock) {
        if (!block->transform().parent()) continue;
        block->transform().setParent(static_cast<GameObject*>(nullptr), true);
        reparented = true;
    }
    if (reparented) pathNodes::notePlacementChanged();
    nodeIndex_.invalidate();

    if (!isLocomotor) return;

    // The locomotive claims the wagons whose walker names it; the builder activates them first.
    std::vector<GameObject*> wagons = GameObject::findGameObjectsWithTag(kTagTrainVagon);
    locomotorHasVagons = !wagons.empty();
    for (GameObject* w : wagons) {
        SplineWalker* ww = w->getComponent<SplineWalker>();
        if (!ww || ww->theLocomotor.get() != gameObject()) continue;
        allLocomotorVagonsList.emplace_back(w);
        ww->locomotorHasVagons = true;
    }

    if (use_Raycast) {
        engine::RaycastHit hit{};
        if (engine::Physics::raycast(transform().position(), -transform().up(), hit)) {
            GameObject* hitObject = hit.collider->gameObject();
            engine::logf("hit : ", hitObject->name());
            engine::logf("hit : ", hitObject->root()->name());
            tmpPN = hitObject->root()->getComponentInChildren<pathNodes>();
            if (pathNodes* p = tmpPN.get())
                engine::logf("tmpPN ---- >> : ", p->gameObject()->name(), " : ", p->nodes.size());
        }
    }

    buildPathTable(true);

    if (RailLevel* level = levelController()) tmpPN = level->levelStartPath();
    pathNodes* start = tmpPN.get();
    if (!start) return; // no level path and nothing under the locomotive: table entry 0, way point 1

    currentPathNode = start->idx;
    GameObject* node2 = start->nodes.at(2).get();
    if (!node2)
        throw std::runtime_error("start path '" + start->gameObject()->path() + "' lost its node (2)");
    Vec3 toNode2 = node2->transform().position() - transform().position();
    Vec3 d = toNode2 / glm::length(toNode2);
    // The tolerance is about 1.3 degrees: a locomotive not set exactly facing node (2) runs the path the
    // other way.
    if (!V3Equal(d, transform().forward()))
        checkForNodesOrder(_pathNodes.at(static_cast<size_t>(currentPathNode)).get());
    currentWayPoint = 2;
    oldSpeed = speed;
}

void SplineWalker::Start() {
    allNodes.clear();
    for (GameObject* g : GameObject::findGameObjectsWithTag(kTagRailSingleNode))
        allNodes.emplace_back(g);
    nodeIndex_.invalidate();
    _gsh = levelController();

    if (isLocomotor) {
        soundController = getComponent<RkTrainSoundController>();
        if (RkTrainSoundController* s = soundController.get()) s->setBackgroundSound(true);
        return;
    }
    // Paths are shared and were indexed by the locomotive; the wagon's table lists them in the same order.
    buildPathTable(false);
    if (SplineWalker* loco = locomotiveWalker()) {
        currentWayPoint = loco->currentWayPoint;
        currentPathNode = loco->currentPathNode;
        speed = loco->speed;
    }
    transform().setParent(static_cast<GameObject*>(nullptr), true);
}

// ---------------------------------------------------------------- physics step

void SplineWalker::FixedUpdate() {
    if (compareTag(Names::kPlayerTag))
        if (RailLevel* level = levelController()) level->displaySpeed(speed);

    if (isLocomotor) {
        engine::RaycastHit hit{};
        if (!engine::Physics::raycast(transform().position(), transform().forward(), hit, kLookAhead))
            OnNotColliding();
        else if (contains(hit.collider->gameObject()->name(), kTrainNameMark))
            OnColliding();
    } else if (SplineWalker* loco = locomotiveWalker()) {
        speed = loco->speed;
        canMove = loco->canMove;
    }

    if (!useRkPath || !canMove) return;

    try {
        pathNodes* path = _pathNodes.at(static_cast<size_t>(currentPathNode)).get();
        if (!path) return;
        const engine::Ref<GameObject>& next = path->nodes.at(static_cast<size_t>(currentWayPoint));
        if (!next || next.get() != targetWayPoint.get()) targetWayPoint = next;
        _move();
    } catch (const std::exception& e) {
        engine::logf(e.what(), " : ", currentPathNode);
        canMove = false;
    }
}

void SplineWalker::OnColliding() {
    canMove = false;
    if (RkTrainSoundController* s = soundController.get()) s->setBackgroundSound(false);
}

void SplineWalker::OnNotColliding() {
    canMove = true;
    RkTrainSoundController* s = soundController.get();
    if (!s) return;
    engine::AudioSource* bg = s->_audioBackground.get();
    if (bg && !bg->isPlaying() && speed > 5.0f) s->setBackgroundSound(true);
}

void SplineWalker::_move() {
    GameObject* target = targetWayPoint.get();
    if (!target) return;
    const float dt = engine::Time::deltaTime();
    engine::Transform& self = transform();
    const Vec3 targetPos = targetPosition(*target);
    const Vec3 here = self.position();
    const Vec3 toTarget = targetPos - here;
    // Standing on the target already (the entry node of a new path lies on the node just reached)
    // gives no direction to look along, or one made of rounding noise; keep the heading then.
    if (glm::dot(toTarget, toTarget) >= kArrival) {
        // Running straight at a node the direction to it stays the same: it is worked out again only
        // when the node or where the walker stands changed other than by the last step.
        if (!hasHeading_ || targetPos != headingTarget_ || here != headingFrom_) {
            heading_ = engine::math::lookRotation(toTarget, engine::math::kUp);
            headingTarget_ = targetPos;
            hasHeading_ = true;
        }
        const engine::Quat now = self.rotation();
        if (now != heading_) self.setRotation(engine::math::slerp(now, heading_, speed * 0.25f * dt));
    }
    const Vec3 moved = engine::math::moveTowards(here, targetPos, speed * dt);
    self.setPosition(moved);
    headingFrom_ = self.position();

    const Vec3 left = targetPos - headingFrom_;
    if (glm::dot(left, left) >= kArrival) return;

    ++currentWayPoint;
    pathNodes* path = _pathNodes.at(static_cast<size_t>(currentPathNode)).get();
    if (currentWayPoint == static_cast<std::int32_t>(path->nodes.size())) {
        canMove = false;
        // The choice of the next path finishes within this step; run here, its errors are the step's.
        chooseNextPath();
        return;
    }
    targetWayPoint = path->nodes.at(static_cast<size_t>(currentWayPoint));
    if (isLocomotor && m_updateStationPanel) updateStationPanel(targetWayPoint->root()->name());
}

// ---------------------------------------------------------------- the next path

engine::Routine SplineWalker::setNewNode() {
    chooseNextPath();
    co_return;
}

engine::GameObject* SplineWalker::getClosestNodeFromLastBNode(GameObject* _node) {
    // Same answer as scanning allNodes in order (strictly nearer wins, blocks named like the one being
    // left are not candidates), without visiting every node at each block change.
    return nodeIndex_.nearest(allNodes, _node);
}

void SplineWalker::checkForNodesOrder(pathNodes* pathNodesRoot) {
    if (!pathNodesRoot) return;
    auto& nodes = pathNodesRoot->nodes;
    const size_t n = nodes.size();
    std::vector<engine::Ref<GameObject>> reversed(n);
    for (size_t i = 0; i < n; ++i) {
        reversed[i] = nodes[n - 1 - i];
        if (GameObject* node = reversed[i].get()) node->setName(nodeName(static_cast<int>(i)));
    }
    nodes = std::move(reversed);
}

void SplineWalker::locomotiveArrives(pathNodes* p, GameObject* blockRoot) {
    RkTrainSoundController* sound = soundController.get();
    if (p->isRoadCrossBlock) {
        tmpBarrierController = blockRoot->getComponent<RkRailBarriersController>();
        if (RkRailBarriersController* b = tmpBarrierController.get()) b->animateBarrier(locomotorHasVagons);
        if (sound) sound->playHorn();
    }
    if (p->isRailStation && !IsInvoking(kTimerStationController)) {
        oldSpeed = speed;
        speed = kBrakeFromSpeed;
        InvokeRepeating(kTimerStationController, 0.1f, 0.1f);
        if (sound) {
            sound->setBackgroundSound(false);
            if (engine::AudioSource* bg = sound->_audioBackground.get()) bg->PlayOneShot(sound->hornClip);
            sound->playStopping();
        }
    }
    if (p->isRailEndBlock) {
        // A station stop still running would restart the train against this braking, past the buffer.
        CancelInvoke(kTimerStationController);
        CancelInvoke(kTimerRestartFromStation);
        if (sound) sound->playStopping();
        speed = kBrakeFromSpeed;
        InvokeRepeating(kTimerStopTrainOnBlockBarrier, 0.01f, 0.01f);
    }
}

void SplineWalker::chooseNextPath() {
    GameObject* reached = targetWayPoint.get();
    if (!reached) throw std::runtime_error("the node reached at the end of the path is gone");
    newPathNodeGO = getClosestNodeFromLastBNode(reached);
    GameObject* entry = newPathNodeGO.get();
    if (!entry) throw std::runtime_error("no node of another block near '" + reached->path() + "'");
    GameObject* blockRoot = entry->root();
    std::vector<pathNodes*> paths = blockRoot->getComponentsInChildren<pathNodes>();
    const bool fromStart = entersAtStart(entry);

    if (paths.size() < 2) {
        pathNodes* p = paths.at(0);
        if (isLocomotor) locomotiveArrives(p, blockRoot);
        if (!fromStart) checkForNodesOrder(p);
        currentPathNode = p->idx;
    } else {
        pathNodes* straight = nullptr;
        pathNodes* turn = nullptr;
        for (pathNodes* p : paths) {
            if (p->_nodeSwitchMode == SwitchState::GoAhead) straight = p;
            if (p->_nodeSwitchMode == SwitchState::GoTurn) turn = p;
        }
        RkRotateRailSwitch* sw = blockRoot->getComponentInChildren<RkRotateRailSwitch>();
        bNode* annotation = entry->getComponent<bNode>();
        auto side = annotation ? annotation->switchBlockSwitchSideType : SwitchBlockSwitchSideType::none;
        auto direction = annotation ? annotation->crossStrightRailDirection : CrossStrightRailDirection::none;
        pathNodes* taken = nullptr;
        bool stayOnPath = false;

        auto lastNamed = [&](const char* part) {
            pathNodes* found = nullptr;
            for (pathNodes* p : paths)
                if (contains(p->gameObject()->name(), part)) found = p;
            return found ? found : straight;
        };

        switch (side) {
        case SwitchBlockSwitchSideType::none:
            if (direction == CrossStrightRailDirection::none) {
                // No crossing direction: stay on the current path and head back to its node (0).
                stayOnPath = true;
                break;
            }
            taken = lastNamed(direction == CrossStrightRailDirection::Horizontal ? "Oriz" : "Vert");
            if (!fromStart) checkForNodesOrder(taken);
            if (isLocomotor)
                if (RkTrainSoundController* s = soundController.get()) s->playHorn();
            break;
        case SwitchBlockSwitchSideType::aloneTurn:
            taken = turn;
            if (!fromStart) {
                checkForNodesOrder(turn);
                checkForNodesOrder(straight);
            }
            if (sw) {
                sw->goTurnSwitch();
                sendSwitchMessage(SwitchState::GoTurn, sw);
            }
            break;
        case SwitchBlockSwitchSideType::aloneStraight:
            taken = straight;
            if (!fromStart) {
                checkForNodesOrder(straight);
                checkForNodesOrder(turn);
            }
            if (sw) {
                sw->goStraightSwitch();
                sendSwitchMessage(SwitchState::GoAhead, sw);
            }
            break;
        case SwitchBlockSwitchSideType::switchSide:
            // Wagons read the points as they stand when they arrive, so points thrown behind the
            // locomotive send its wagons the other way.
            taken = sw && sw->switchState == SwitchState::GoTurn ? turn : straight;
            if (!fromStart) {
                checkForNodesOrder(straight);
                checkForNodesOrder(turn);
            }
            break;
        }
        if (!stayOnPath) {
            if (!taken)
                throw std::runtime_error("block '" + blockRoot->name() + "' has no path for this entry");
            currentPathNode = taken->idx;
        }
    }
    currentWayPoint = 0;
    canMove = true;
}

void SplineWalker::sendSwitchMessage(SwitchState state, RkRotateRailSwitch* sw) {
    if (!m_updateStationPanel) return;
    GameObject* controller = gameController();
    if (!controller) return;
    RkRotateRailSwitch::SwitchMessageStruct message{state, sw->gameObject()->root()};
    controller->sendMessage(Names::kUpdateSwitchRotaion, engine::Value::record(message), false);
}

engine::GameObject* SplineWalker::gameController() {
    if (!_gameController) _gameController = GameObject::findWithTag(Names::kGameControllerTag);
    return _gameController.get();
}

void SplineWalker::updateStationPanel(const std::string& blockName) {
    GameObject* controller = gameController();
    const std::string blockIndex = NameFields::split(blockName, '_').at(1);
    if (!controller) return;
    controller->sendMessage(Names::kGotTrainChangeRailBlock, gameObject()->name() + "#" + blockIndex, false);
}

// ---------------------------------------------------------------- timed steps

void SplineWalker::stationController() {
    speed -= 0.15f;
    if (speed >= 0.0f) return;
    CancelInvoke(kTimerStationController);
    speed = 0.0f;
    InvokeRepeating(kTimerRestartFromStation, trainTimeToStopAtStation, 0.1f);
    if (RkTrainSoundController* s = soundController.get()) s->playDoors();
}

void SplineWalker::restartFromStation() {
    speed += 0.2f;
    if (speed < oldSpeed) return;
    CancelInvoke(kTimerRestartFromStation);
    speed = oldSpeed;
    if (RkTrainSoundController* s = soundController.get()) s->setBackgroundSound(true);
}

void SplineWalker::stopTrainOnBlockBarrier() {
    speed -= 0.02f;
    if (speed >= 0.0f) return;
    speed = 0.0f;
    CancelInvoke(kTimerStopTrainOnBlockBarrier);
}

// ---------------------------------------------------------------- declaration

void SplineWalker::declare(engine::TypeBuilder<SplineWalker>& t) {
    t.field("trainYValue", &SplineWalker::trainYValue)
        .field("canMove", &SplineWalker::canMove)
        .field("useRkPath", &SplineWalker::useRkPath)
        .field("currentWayPoint", &SplineWalker::currentWayPoint)
        .field("currentPathNode", &SplineWalker::currentPathNode)
        .field("_pathNodes", &SplineWalker::_pathNodes)
        .field("speed", &SplineWalker::speed)
        .field("targetWayPoint", &SplineWalker::targetWayPoint)
        .field("isLocomotor", &SplineWalker::isLocomotor)
        .field("isLastVagon", &SplineWalker::isLastVagon)
        .field("locomotorHasVagons", &SplineWalker::locomotorHasVagons)
        .field("trainTimeToStopAtStation", &SplineWalker::trainTimeToStopAtStation)
        .field("_gsh", &SplineWalker::_gsh)
        .field("allLocomotorVagonsList", &SplineWalker::allLocomotorVagonsList)
        .field("theLocomotor", &SplineWalker::theLocomotor)
        .field("allNodes", &SplineWalker::allNodes)
        .field("allRailBlock", &SplineWalker::allRailBlock)
        .field("soundController", &SplineWalker::soundController)
        .field("m_updateStationPanel", &SplineWalker::m_updateStationPanel)
        .field("tmpPN", &SplineWalker::tmpPN)
        .field("use_Raycast", &SplineWalker::use_Raycast)
        .field("additionalCameras", &SplineWalker::additionalCameras)
        .field("tmpBarrierController", &SplineWalker::tmpBarrierController)
        .field("oldSpeed", &SplineWalker::oldSpeed)
        .field("newPathNodeGO", &SplineWalker::newPathNodeGO)
        .field("_gameController", &SplineWalker::_gameController);
    t.handler(kTimerStationController, &SplineWalker::stationController)
        .handler(kTimerRestartFromStation, &SplineWalker::restartFromStation)
        .handler(kTimerStopTrainOnBlockBarrier, &SplineWalker::stopTrainOnBlockBarrier);
}

SY_COMPONENT(SplineWalker);

} // namespace Ardent::RailKit

#include "rail/SplineWalker.h"

#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "kit/NameFields.h"
#include "kit/Names.h"
#include "rail/RailLevel.h"
#include "rail/RkRailBarriersController.h"
#include "rail/RkTrainSoundController.h"
#include "rail/TrackObstacles.h"
#include "rail/bNode.h"
#include "rail/pathNodes.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

// The locomotives on the layout, for the question whether a block is under a train. Weak, so that a
// scene torn down without disabling its objects leaves nothing dangling.
std::vector<engine::Ref<SplineWalker>>& locomotives() {
    static std::vector<engine::Ref<SplineWalker>> list;
    return list;
}

// Longest stretch of a train kept as blocks under it; a longer list means the tail was moved off the line.
constexpr size_t kMaxTrainBlocks = 64;
// Blocks the line ahead is followed through at most (a ring shorter than the reach ends there).
constexpr int kMaxHops = 16;
// Adjacent blocks meet at coinciding end nodes; the nearest node of another block farther than this is
// no continuation (a buffer stop, or a gap left in the layout), and a train does not jump to it.
constexpr float kMaxJoinGap = 5.0f;

float flatDistance2(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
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

    // Another train of a level names its own start path; only the player's takes the level's.
    if (RailLevel* level = levelController(); level && (compareTag(Names::kPlayerTag) || !tmpPN))
        tmpPN = level->levelStartPath();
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
    trainBlocks_.clear();
    trainBlocks_.emplace_back(start->gameObject()->root());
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

void SplineWalker::OnEnable() {
    if (isLocomotor) {
        auto& list = locomotives();
        list.erase(
            std::remove_if(list.begin(), list.end(), [&](const auto& r) { return !r || r.get() == this; }),
            list.end());
        list.emplace_back(this);
    }
    TrackObstacles::add(gameObject(), trainObject());
}

void SplineWalker::OnDisable() {
    auto& list = locomotives();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& r) { return !r || r.get() == this; }),
               list.end());
    TrackObstacles::remove(gameObject());
}

engine::GameObject* SplineWalker::trainObject() const {
    if (isLocomotor) return gameObject();
    return theLocomotor.get() ? theLocomotor.get() : gameObject();
}

// ---------------------------------------------------------------- physics step

void SplineWalker::FixedUpdate() {
    if (!isLocomotor) {
        // A wagon its locomotive claimed moves in the locomotive's step, right after it, so that the
        // whole train stops and goes in the same step and its couplings keep their length.
        SplineWalker* loco = locomotiveWalker();
        if (loco && loco->isActiveAndEnabled() &&
            std::find_if(loco->allLocomotorVagonsList.begin(), loco->allLocomotorVagonsList.end(),
                         [&](const auto& w) { return w.get() == gameObject(); }) !=
                loco->allLocomotorVagonsList.end())
            return;
        wagonStep();
        return;
    }
    if (compareTag(Names::kPlayerTag))
        if (RailLevel* level = levelController()) level->displaySpeed(speed);
    if (vehicleAhead())
        OnColliding();
    else
        OnNotColliding();
    moveStep();
    for (const auto& w : allLocomotorVagonsList)
        if (GameObject* g = w.get())
            if (SplineWalker* ww = g->getComponent<SplineWalker>(); ww && ww->isActiveAndEnabled())
                ww->wagonStep();
}

void SplineWalker::wagonStep() {
    if (SplineWalker* loco = locomotiveWalker()) {
        speed = loco->speed;
        canMove = loco->canMove;
    }
    moveStep();
}

void SplineWalker::moveStep() {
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
    // Any running train is heard, also one at the default speed below the speed buttons' first step.
    if (bg && !bg->isPlaying() && speed > 0.0f) s->setBackgroundSound(true);
}

void SplineWalker::_move() {
    const float dt = engine::Time::deltaTime();
    engine::Transform& self = transform();
    // The whole step's travel is used: what is left after reaching a node goes on toward the next one, so
    // the vehicles of a train, reaching nodes at different moments, keep their distances.
    float travel = speed * dt;
    for (int guard = 0; guard < 64; ++guard) {
        GameObject* target = targetWayPoint.get();
        if (!target) return;
        const Vec3 targetPos = targetPosition(*target);
        const Vec3 here = self.position();
        const float toGo = glm::length(targetPos - here);
        const Vec3 moved = engine::math::moveTowards(here, targetPos, travel);
        self.setPosition(moved);
        travel = std::max(0.0f, travel - toGo);

        const Vec3 left = targetPos - self.position();
        if (glm::dot(left, left) >= kArrival) break;

        ++currentWayPoint;
        pathNodes* path = _pathNodes.at(static_cast<size_t>(currentPathNode)).get();
        if (currentWayPoint == static_cast<std::int32_t>(path->nodes.size())) {
            canMove = false;
            // The choice of the next path finishes within this step; run here, its errors are the step's.
            chooseNextPath();
            if (!canMove) break;
            pathNodes* next = _pathNodes.at(static_cast<size_t>(currentPathNode)).get();
            if (!next) break;
            targetWayPoint = next->nodes.at(static_cast<size_t>(currentWayPoint));
        } else {
            targetWayPoint = path->nodes.at(static_cast<size_t>(currentWayPoint));
        }
        if (isLocomotor && m_updateStationPanel && currentWayPoint > 0)
            updateStationPanel(targetWayPoint->root()->name());
        if (travel <= 0.0f) break;
    }
    // Toward the end of each straight run the vehicle turns from its direction onto that of the next run,
    // so it follows the track round a curve instead of lagging behind with its ends over the ballast.
    const Vec3 here = self.position();
    if (here == headingFrom_ && hasHeading_) return;
    headingFrom_ = here;
    GameObject* target = targetWayPoint.get();
    if (!target) return;
    const Vec3 targetPos = targetPosition(*target);
    const Vec3 toTarget = targetPos - here;
    const float d2 = glm::dot(toTarget, toTarget);
    if (!hasHeading_ || targetPos != headingTarget_) {
        // A new run: its direction and the next one's, worked out once per node.
        if (d2 < kArrival) return;
        heading_ = engine::math::lookRotation(toTarget, engine::math::kUp);
        nextHeading_ = heading_;
        Vec3 after;
        if (nodeAfterTarget(after)) {
            const Vec3 run = after - targetPos;
            if (glm::dot(run, run) >= kArrival)
                nextHeading_ = engine::math::lookRotation(run, engine::math::kUp);
        }
        headingTarget_ = targetPos;
        hasHeading_ = true;
    }
    engine::Quat facing = heading_;
    if (d2 < kHeadingReach * kHeadingReach) {
        const float t = 1.0f - std::sqrt(d2) / kHeadingReach;
        engine::Quat to = glm::dot(heading_, nextHeading_) < 0.0f ? -nextHeading_ : nextHeading_;
        facing = glm::normalize(heading_ * (1.0f - t) + to * t);
    }
    if (self.rotation() != facing) self.setRotation(facing);
}

bool SplineWalker::nodeAfterTarget(Vec3& at) {
    pathNodes* path = currentPathNode >= 0 && static_cast<size_t>(currentPathNode) < _pathNodes.size()
                          ? _pathNodes[static_cast<size_t>(currentPathNode)].get()
                          : nullptr;
    if (!path) return false;
    const size_t n = path->nodes.size();
    const size_t i = static_cast<size_t>(std::max(0, currentWayPoint)) + 1;
    if (i < n) {
        GameObject* g = path->nodes[i].get();
        if (!g) return false;
        at = g->transform().position();
        return true;
    }
    if (n == 0 || static_cast<size_t>(currentWayPoint) + 1 != n || !path->nodes.back()) return false;
    const Hop* h = hopFrom(path->nodes.back().get());
    if (!h || !h->joined) return false;
    bool forward = true;
    pathNodes* next = pathTaken(*h, forward);
    if (!next || next->nodes.size() < 2) return false;
    GameObject* g = next->nodes[forward ? 1 : next->nodes.size() - 2].get();
    if (!g) return false;
    at = g->transform().position();
    return true;
}

// ---------------------------------------------------------------- the line ahead

const SplineWalker::Hop* SplineWalker::hopFrom(GameObject* lastNode) {
    // Which node of another block meets the end of a path is fixed by where the blocks stand; it is looked
    // up once per path end and kept until track is moved.
    if (hopsVersion_ != pathNodes::placementVersion()) {
        hops_.clear();
        hopsVersion_ = pathNodes::placementVersion();
    }
    for (const Hop& h : hops_)
        if (h.from.get() == lastNode) {
            if (h.entry && h.block) return &h;
            break;
        }
    hops_.erase(std::remove_if(hops_.begin(), hops_.end(),
                               [&](const Hop& h) { return !h.from || h.from.get() == lastNode; }),
                hops_.end());
    GameObject* entry = getClosestNodeFromLastBNode(lastNode);
    if (!entry) return nullptr;
    Hop h;
    h.from = lastNode;
    h.entry = entry;
    h.block = entry->root();
    h.joined = glm::length(entry->transform().position() - lastNode->transform().position()) <= kMaxJoinGap;
    for (pathNodes* p : entry->root()->getComponentsInChildren<pathNodes>())
        h.paths.emplace_back(p);
    h.sw = entry->root()->getComponentInChildren<RkRotateRailSwitch>();
    hops_.push_back(std::move(h));
    return &hops_.back();
}

pathNodes* SplineWalker::pathTaken(const Hop& hop, bool& forward) const {
    // The same choice as at the end of a path (the points as they stand, or as a free end sets them),
    // without throwing anything or turning paths round.
    GameObject* entry = hop.entry.get();
    pathNodes* taken = nullptr;
    if (hop.paths.size() < 2) {
        taken = hop.paths.empty() ? nullptr : hop.paths.front().get();
    } else {
        pathNodes* straight = nullptr;
        pathNodes* turn = nullptr;
        for (const auto& r : hop.paths) {
            pathNodes* p = r.get();
            if (!p) continue;
            if (p->_nodeSwitchMode == SwitchState::GoAhead) straight = p;
            if (p->_nodeSwitchMode == SwitchState::GoTurn) turn = p;
        }
        bNode* annotation = entry->getComponent<bNode>();
        auto side = annotation ? annotation->switchBlockSwitchSideType : SwitchBlockSwitchSideType::none;
        auto direction = annotation ? annotation->crossStrightRailDirection : CrossStrightRailDirection::none;
        switch (side) {
        case SwitchBlockSwitchSideType::none: {
            if (direction == CrossStrightRailDirection::none) return nullptr;
            const char* part = direction == CrossStrightRailDirection::Horizontal ? "Oriz" : "Vert";
            for (const auto& r : hop.paths)
                if (r && contains(r->gameObject()->name(), part)) taken = r.get();
            if (!taken) taken = straight;
            break;
        }
        case SwitchBlockSwitchSideType::aloneTurn:
            taken = turn;
            break;
        case SwitchBlockSwitchSideType::aloneStraight:
            taken = straight;
            break;
        case SwitchBlockSwitchSideType::switchSide:
            taken = hop.sw && hop.sw->switchState == SwitchState::GoTurn ? turn : straight;
            break;
        }
    }
    if (!taken || taken->nodes.empty() || !taken->nodes.front() || !taken->nodes.back()) return nullptr;
    // The end the train comes in at: the path's first node, or its last when it will be turned round.
    const Vec3 at = entry->transform().position();
    const float toFirst = glm::length(taken->nodes.front()->transform().position() - at);
    const float toLast = glm::length(taken->nodes.back()->transform().position() - at);
    forward = toFirst <= toLast;
    return taken;
}

void SplineWalker::lineAhead(float reach) {
    line_.clear();
    lineDeadEnd_ = false;
    const Vec3 here = transform().position();
    line_.push_back(here);
    pathNodes* path = currentPathNode >= 0 && static_cast<size_t>(currentPathNode) < _pathNodes.size()
                          ? _pathNodes[static_cast<size_t>(currentPathNode)].get()
                          : nullptr;
    if (!path) return;
    float length = 0.0f;
    Vec3 last = here;
    auto add = [&](GameObject* node) {
        if (!node) return false;
        const Vec3 p = node->transform().position();
        length += glm::length(p - last);
        last = p;
        line_.push_back(p);
        return length >= reach;
    };
    const int n = static_cast<int>(path->nodes.size());
    for (int i = std::max(0, currentWayPoint); i < n; ++i)
        if (add(path->nodes[static_cast<size_t>(i)].get())) return;
    GameObject* end = n > 0 ? path->nodes.back().get() : nullptr;
    for (int hop = 0; hop < kMaxHops && end; ++hop) {
        const Hop* h = hopFrom(end);
        if (!h || !h->joined) {
            lineDeadEnd_ = true;
            lineLength_ = length;
            return;
        }
        bool forward = true;
        pathNodes* next = pathTaken(*h, forward);
        if (!next) return;
        const int m = static_cast<int>(next->nodes.size());
        for (int k = 0; k < m; ++k)
            if (add(next->nodes[static_cast<size_t>(forward ? k : m - 1 - k)].get())) return;
        end = (forward ? next->nodes.back() : next->nodes.front()).get();
    }
}

bool SplineWalker::vehicleAhead() {
    const engine::GameObject* mine = trainObject();
    const engine::GameObject* self = gameObject();
    const Vec3 here = transform().position();
    float myHalfWidth = 1.5f, myHalfLength = 4.5f, maxHalf = 0.0f;
    // One pass over the vehicles: this one's own size, the longest, and those of other trains in reach.
    near_.clear();
    for (const auto& o : TrackObstacles::all()) {
        maxHalf = std::max(maxHalf, o.halfSize.z);
        GameObject* g = o.object.get();
        if (!g) continue;
        if (g == self) myHalfWidth = o.halfSize.x, myHalfLength = o.halfSize.z;
        if (o.train == mine || !g->activeInHierarchy()) continue;
        const Vec3 c = g->transform().position();
        const float reach = kLookAhead + o.halfSize.z + o.halfSize.x;
        if (flatDistance2(c, here) <= reach * reach) near_.push_back({g, c, o.halfSize});
    }
    const float lineReach = kLookAhead + maxHalf + 2.0f;
    bool lineMade = false;
    // In an end block a train turned round or restarted toward the buffer stands with its nose at the
    // end of the line instead of running into the buffer.
    if (pathNodes* p = currentPathNode >= 0 && static_cast<size_t>(currentPathNode) < _pathNodes.size()
                           ? _pathNodes[static_cast<size_t>(currentPathNode)].get()
                           : nullptr;
        p && p->isRailEndBlock) {
        // The longer line answers this too: a dead end short of the nearer reach lies as far along it.
        lineMade = !near_.empty() && lineReach >= myHalfLength + 1.0f;
        lineAhead(lineMade ? lineReach : myHalfLength + 1.0f);
        if (lineDeadEnd_ && lineLength_ <= myHalfLength + 0.5f) return true;
    }
    if (near_.empty()) return false;
    if (!lineMade) lineAhead(lineReach);

    // The stretches of the line, measured once, and the flat box round the whole of it.
    stretches_.clear();
    Vec3 lo = line_.front(), hi = line_.front();
    for (size_t i = 1; i < line_.size(); ++i) {
        const Vec3 a = line_[i - 1], b = line_[i];
        Vec3 ab = b - a;
        ab.y = 0.0f;
        const float len2 = glm::dot(ab, ab);
        stretches_.push_back({a, ab, len2, std::sqrt(len2)});
        lo = glm::min(lo, b);
        hi = glm::max(hi, b);
    }
    for (const NearVehicle& n : near_) {
        const Vec3 c = n.position;
        // The body is taken as three discs along its length, so one standing across the line is seen too.
        const float r = n.halfSize.x;
        const float along = std::max(0.0f, n.halfSize.z - r);
        const float lateral = r + myHalfWidth;
        // A disc near the line lies within along + lateral of the box round it.
        const float margin = along + lateral + 1e-3f;
        if (c.x < lo.x - margin || c.x > hi.x + margin || c.z < lo.z - margin || c.z > hi.z + margin)
            continue;
        Vec3 f = n.object->transform().forward();
        f.y = 0.0f;
        f = glm::dot(f, f) > 1e-8f ? glm::normalize(f) : Vec3(0, 0, 1);
        for (float k : {-1.0f, 0.0f, 1.0f}) {
            const Vec3 p = c + f * (along * k);
            if (std::abs(p.y - here.y) > 2.0f * n.halfSize.y + 2.0f) continue;
            float s = 0.0f;
            for (size_t i = 0; i < stretches_.size() && s - r <= kLookAhead; ++i) {
                const Stretch& st = stretches_[i];
                if (st.length2 <= 1e-8f) continue;
                Vec3 ap = p - st.from;
                ap.y = 0.0f;
                const float t = glm::dot(ap, st.along) / st.length2;
                // Behind the walker, or past this stretch (the next one measures it); points off a bend
                // before the start of a stretch are measured from its corner.
                if ((i == 0 && t < 0.0f) || t > 1.0f) {
                    s += st.length;
                    continue;
                }
                const float tc = std::clamp(t, 0.0f, 1.0f);
                const Vec3 q = ap - st.along * tc;
                if (glm::dot(q, q) <= lateral * lateral && s + tc * st.length - r <= kLookAhead) return true;
                s += st.length;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------- trains on blocks

SplineWalker* SplineWalker::tailWalker() {
    if (!isLocomotor) return nullptr;
    if (tailKnown_ && tail_) return tail_.get();
    SplineWalker* tail = this;
    SplineWalker* marked = nullptr;
    for (const auto& w : allLocomotorVagonsList)
        if (GameObject* g = w.get())
            if (SplineWalker* ww = g->getComponent<SplineWalker>()) {
                tail = ww;
                if (ww->isLastVagon) marked = ww;
            }
    tail_ = marked ? marked : tail;
    tailKnown_ = true;
    return tail_.get();
}

void SplineWalker::noteBlockEntered(GameObject* block) {
    SplineWalker* loco = isLocomotor ? this : locomotiveWalker();
    if (!loco || !block) return;
    auto& blocks = loco->trainBlocks_;
    if (loco == this && (blocks.empty() || blocks.back().get() != block)) {
        blocks.emplace_back(block);
        if (blocks.size() > kMaxTrainBlocks) blocks.pop_front();
    }
    if (loco->tailWalker() != this) return;
    // The last vehicle has left every block before this one.
    auto it = std::find_if(blocks.begin(), blocks.end(), [&](const auto& b) { return b.get() == block; });
    if (it != blocks.end()) {
        blocks.erase(blocks.begin(), it);
        return;
    }
    // Moved onto a block the locomotive never entered: the train stands on this one and the locomotive's.
    GameObject* head = blocks.empty() ? nullptr : blocks.back().get();
    blocks.clear();
    blocks.emplace_back(block);
    if (head && head != block) blocks.emplace_back(head);
}

bool SplineWalker::isBlockUnderTrain(const GameObject* block) {
    if (!block) return false;
    for (const auto& r : locomotives())
        if (SplineWalker* loco = r.get())
            for (const auto& b : loco->trainBlocks_)
                if (b.get() == block) return true;
    return false;
}

bool SplineWalker::isBlockAhead(const GameObject* block) {
    if (!block) return false;
    for (const auto& r : locomotives())
        if (SplineWalker* loco = r.get(); loco && loco->crossingAhead_.get() == block) return true;
    return false;
}

bool SplineWalker::reverseTrain() {
    if (!isLocomotor || speed != 0.0f) return false;
    if (IsInvoking(kTimerStationController) || IsInvoking(kTimerRestartFromStation)) return false;
    // Front to back: the locomotive, then its wagons by their distance from it.
    std::vector<SplineWalker*> train{this};
    for (const auto& w : allLocomotorVagonsList)
        if (GameObject* g = w.get())
            if (SplineWalker* ww = g->getComponent<SplineWalker>(); ww && g->activeInHierarchy())
                train.push_back(ww);
    const Vec3 here = transform().position();
    std::stable_sort(train.begin() + 1, train.end(), [&](SplineWalker* a, SplineWalker* b) {
        return glm::length(a->transform().position() - here) < glm::length(b->transform().position() - here);
    });
    std::vector<pathNodes*> paths;
    auto turnRound = [&](pathNodes* p) {
        if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
    };
    for (SplineWalker* v : train) {
        pathNodes* p = v->_pathNodes.at(static_cast<size_t>(v->currentPathNode)).get();
        if (!p) return false;
        turnRound(p);
        // The two paths of a switch block always run the same way: both are turned round together.
        GameObject* block = p->gameObject()->root();
        if (block->getComponentInChildren<RkRotateRailSwitch>())
            for (pathNodes* sibling : block->getComponentsInChildren<pathNodes>())
                turnRound(sibling);
    }
    // Paths are shared: turning one round under another train would send that train back too.
    for (const auto& o : TrackObstacles::all()) {
        GameObject* g = o.object.get();
        if (!g || o.train == gameObject()) continue;
        if (SplineWalker* other = g->getComponent<SplineWalker>()) {
            if (other->currentPathNode < 0 ||
                static_cast<size_t>(other->currentPathNode) >= other->_pathNodes.size())
                continue;
            pathNodes* p = other->_pathNodes[static_cast<size_t>(other->currentPathNode)].get();
            if (std::find(paths.begin(), paths.end(), p) != paths.end()) return false;
        }
    }
    struct Place {
        Vec3 position;
        engine::Quat rotation;
        std::int32_t path, wayPoint;
    };
    std::vector<Place> places;
    for (SplineWalker* v : train) {
        pathNodes* p = v->_pathNodes.at(static_cast<size_t>(v->currentPathNode)).get();
        const std::int32_t n = static_cast<std::int32_t>(p->nodes.size());
        // Heading back: the node behind it, which is the next one once its path is turned round.
        std::int32_t back = n - v->currentWayPoint;
        if (back >= n) back = n - 1;
        if (back < 0) back = 0;
        places.push_back({v->transform().position(),
                          glm::angleAxis(glm::pi<float>(), engine::math::kUp) * v->transform().rotation(),
                          v->currentPathNode, back});
    }
    for (pathNodes* p : paths)
        checkForNodesOrder(p);
    // The locomotive goes to the far end and leads the other way; the wagons keep their order behind it.
    const size_t k = train.size();
    for (size_t i = 0; i < k; ++i) {
        SplineWalker* v = train[i];
        const Place& at = places[k - 1 - i];
        v->transform().setPosition(at.position);
        v->transform().setRotation(at.rotation);
        v->currentPathNode = at.path;
        v->currentWayPoint = at.wayPoint;
        pathNodes* p = v->_pathNodes.at(static_cast<size_t>(at.path)).get();
        v->targetWayPoint = p->nodes.at(static_cast<size_t>(at.wayPoint));
        v->hasHeading_ = false;
        v->headingFrom_ = Vec3(std::numeric_limits<float>::quiet_NaN());
    }
    std::reverse(trainBlocks_.begin(), trainBlocks_.end());
    // Running back, it no longer heads for the crossing it was making for.
    crossingAhead_ = {};
    return true;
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
    if (!entry || glm::length(entry->transform().position() - reached->transform().position()) > kMaxJoinGap)
        throw std::runtime_error("no node of another block near '" + reached->path() + "'");
    GameObject* blockRoot = entry->root();
    std::vector<pathNodes*> paths = blockRoot->getComponentsInChildren<pathNodes>();
    const bool fromStart = entersAtStart(entry);

    if (paths.size() < 2) {
        pathNodes* p = paths.at(0);
        if (isLocomotor) locomotiveArrives(p, blockRoot);
        if (!fromStart) checkForNodesOrder(p);
        currentPathNode = p->idx;
        noteBlockEntered(blockRoot);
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
            noteBlockEntered(blockRoot);
        }
    }
    currentWayPoint = 0;
    canMove = true;
    if (isLocomotor) closeCrossingAhead();
}

void SplineWalker::closeCrossingAhead() {
    crossingAhead_ = {};
    pathNodes* path = currentPathNode >= 0 && static_cast<size_t>(currentPathNode) < _pathNodes.size()
                          ? _pathNodes[static_cast<size_t>(currentPathNode)].get()
                          : nullptr;
    if (!path || path->nodes.empty()) return;
    const Hop* h = hopFrom(path->nodes.back().get());
    if (!h || !h->joined) return;
    GameObject* block = h->block.get();
    RkRailBarriersController* barriers = block ? block->getComponent<RkRailBarriersController>() : nullptr;
    if (!barriers) return;
    for (const auto& p : h->paths)
        if (p && p->isRoadCrossBlock) {
            // Lowered only on entering the crossing block, the arms were still swinging when the front
            // of the train reached the road: they start down one block earlier.
            crossingAhead_ = block;
            barriers->closeAhead(locomotorHasVagons);
            return;
        }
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

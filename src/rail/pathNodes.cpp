/*
 * Collects the nodes of a path when it wakes and levels the path to the trains. Awake sizes the
 * list by counting active bNode components and then fills it by name. setYValue moves the whole
 * path and bumps the shared placement version, which tells cached node searches to rebuild.
 */
#include "rail/pathNodes.h"

#include "engine/render/MeshRenderer.h"
#include "kit/Names.h"
#include "rail/bNode.h"

namespace Ardent::RailKit {

namespace {
std::uint64_t g_placementVersion = 0;

// Active below `top` by the objects' own flags: while a path wakes, the engine has not yet marked the
// children of a newly activated object active.
bool activeBelow(const engine::GameObject* g, const engine::GameObject* top) {
    // The flag of top itself is not looked at, only those below it.
    for (; g && g != top; g = g->parent())
        if (!g->activeSelf()) return false;
    return true;
}
} // namespace

std::string nodeName(int i) {
    return "node (" + std::to_string(i) + ")";
}

std::uint64_t pathNodes::placementVersion() {
    return g_placementVersion;
}
void pathNodes::notePlacementChanged() {
    ++g_placementVersion;
}

void pathNodes::Awake() {
    int n = 0;
    for (bNode* b : gameObject()->getComponentsInChildren<bNode>(true))
        if (activeBelow(b->gameObject(), gameObject())) ++n;
    // The count sets the length and the names fill it, so numbering must run from 0 without gaps:
    // with nodes 0, 1 and 3 active, n is 3 and entry 2 stays null.
    nodes.assign(static_cast<size_t>(n), {});
    for (int i = 0; i < n; ++i) {
        engine::GameObject* node = transform().find(nodeName(i));
        nodes[static_cast<size_t>(i)] = node;
        if (!node) continue;
        // The markers help while laying out templates; players never see them.
        if (auto* marker = node->getComponent<engine::MeshRenderer>()) marker->setEnabled(false);
    }
}

void pathNodes::setYValue() {
    bool moved = false;
    for (engine::GameObject* vehicle : engine::GameObject::findGameObjectsWithTag(Names::kPlayerTag)) {
        if (vehicle->name().find(kTrainNameMark) == std::string::npos) continue;
        engine::Vec3 p = transform().position();
        p.y = vehicle->transform().position().y;
        // With several trains the last one found decides the height.
        transform().setPosition(p);
        moved = true;
    }
    if (moved) notePlacementChanged();
}

void pathNodes::declare(engine::TypeBuilder<pathNodes>& t) {
    t.field("nodes", &pathNodes::nodes)
        .field("idx", &pathNodes::idx)
        .field("isRailSwitchBlock", &pathNodes::isRailSwitchBlock)
        .field("isRailEndBlock", &pathNodes::isRailEndBlock)
        .field("isRoadCrossBlock", &pathNodes::isRoadCrossBlock)
        .field("isRailStation", &pathNodes::isRailStation)
        .field("bn", &pathNodes::bn)
        .field("_nodeSwitchMode", &pathNodes::_nodeSwitchMode);
}

SY_COMPONENT(pathNodes);

} // namespace Ardent::RailKit

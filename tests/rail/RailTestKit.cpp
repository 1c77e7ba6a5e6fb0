/*
 * Builds the scenes that the rail tests run in and advances them in fixed steps. Blocks and
 * vehicles are instantiated from templates; vehicles are parented to an inactive staging object,
 * so a test can configure them before activate detaches them and they wake. The recorder
 * components register their methods under the message names that the rail code sends, and tests
 * read the collected events. Every scene lives between SetUp and TearDown, both of which reset the
 * engine, so pointers to its objects must not outlive one test.
 */
#include "RailTestKit.h"

#include "kit/Names.h"

#include <cmath>
#include <numbers>

namespace railtest {

// The handlers are bound to the names the rail code uses for its messages, so a renamed message
// has to be followed here through the same constants.
void GameControllerRecorder::declare(engine::TypeBuilder<GameControllerRecorder>& t) {
    t.handler(Ardent::RailKit::Names::kGotTrainChangeRailBlock,
              &GameControllerRecorder::gotTrainChangeRailBlock)
        .handler(Ardent::RailKit::Names::kUpdateSwitchRotaion, &GameControllerRecorder::updateSwitchRotaion);
}
SY_COMPONENT(GameControllerRecorder);
SY_COMPONENT(LevelRecorder);

void BarrierRecorder::declare(engine::TypeBuilder<BarrierRecorder>& t) {
    t.handler("barrierWentDown", &BarrierRecorder::barrierWentDown)
        .handler("barrierWentUp", &BarrierRecorder::barrierWentUp);
}
SY_COMPONENT(BarrierRecorder);

namespace {
// These lengths must match the templates, because line() uses them to place each block against the
// one before. A kind not listed here counts as 10 units.
float blockLength(const std::string& kind) {
    return kind == "EndBlock" || kind == "StationBlock" ? 40.0f : 10.0f;
}
engine::Quat yaw(float degrees) {
    return engine::math::fromEuler({0.0f, degrees, 0.0f});
}
} // namespace

// The engine is reset before anything is created, since a later reset would remove the staging
// object. Clearing the cache makes each test load its templates afresh, even if an earlier test
// edited one.
void RailScene::SetUp() {
    engine::Engine::get().reset();
    engine::Resources::clearCache();
    engine::Resources::addRoot(SWITCHYARD_TEST_DIR "/rail/resources");
    staging_ = GameObject::create("staging");
    staging_->setActive(false);
}

void RailScene::TearDown() {
    engine::Engine::get().reset();
}

// The EXPECT records a missing template as a failure and the null return lets the caller stop. The
// name is set after instantiation, so it replaces whatever name the instance was given.
GameObject* RailScene::block(const std::string& kind, const std::string& name, Vec3 position,
                             float yawDegrees) {
    GameObject* t = engine::Resources::loadTemplate("RailTest/" + kind);
    EXPECT_NE(t, nullptr) << kind;
    if (!t) return nullptr;
    GameObject* b = engine::instantiate(t, position, yaw(yawDegrees));
    b->setName(name);
    return b;
}

// Blocks are placed by their centre, so each sits half its length past the running end z. A
// PlainBlock followed by an EndBlock gets centres at z = 5 and 10 + 20 = 30.
std::vector<GameObject*> RailScene::line(const std::vector<std::string>& kinds, int first) {
    std::vector<GameObject*> out;
    float z = 0.0f;
    for (size_t i = 0; i < kinds.size(); ++i) {
        float len = blockLength(kinds[i]);
        out.push_back(
            block(kinds[i], "railBlock_" + std::to_string(first + static_cast<int>(i)), {0, 0, z + len / 2}));
        z += len;
    }
    return out;
}

// The radius follows from the side length: for n = 24 it is 10 / (2 sin 7.5°), about 38.3. Each
// block sits at the middle of its side and is yawed along it, measured from +z toward +x, so block
// 0 has a heading of -7.5 degrees.
std::vector<GameObject*> RailScene::ring(int n) {
    const double side = 10.0;
    const double radius = side / (2.0 * std::sin(std::numbers::pi / n));
    auto vertex = [&](int k) {
        double a = 2.0 * std::numbers::pi * k / n;
        return Vec3(static_cast<float>(radius * std::cos(a)), 0.0f, static_cast<float>(radius * std::sin(a)));
    };
    std::vector<GameObject*> out;
    for (int k = 0; k < n; ++k) {
        Vec3 a = vertex(k), b = vertex(k + 1);
        Vec3 f = b - a;
        float heading = glm::degrees(std::atan2(f.x, f.z));
        out.push_back(block("PlainBlock", "railBlock_" + std::to_string(k), (a + b) * 0.5f, heading));
    }
    return out;
}

// An empty name selects the first path found. An unknown name gives null, which callers have to
// rule out before using the result.
pathNodes* RailScene::pathIn(GameObject* b, const std::string& pathObject) {
    if (pathObject.empty()) return b->getComponentInChildren<pathNodes>();
    for (pathNodes* p : b->getComponentsInChildren<pathNodes>())
        if (p->gameObject()->name() == pathObject) return p;
    return nullptr;
}

// The named path must exist in the block, and an index beyond its nodes throws from at().
Vec3 RailScene::nodePosition(GameObject* b, int i, const std::string& pathObject) {
    return pathIn(b, pathObject)->nodes.at(static_cast<size_t>(i))->transform().position();
}

// The instance is created under the inactive staging object, so configure runs before the walker
// wakes. The points from and toward must differ, as their difference gives the facing direction.
GameObject* RailScene::locomotive(const std::string& name, Vec3 from, Vec3 toward,
                                  const std::function<void(SplineWalker&)>& configure) {
    GameObject* t = engine::Resources::loadTemplate("RailTest/trainLocomotor");
    GameObject* go = engine::instantiate(t, from, engine::math::lookRotation(toward - from), staging_);
    go->setName(name);
    if (configure) configure(*walker(go));
    return go;
}

GameObject* RailScene::locomotiveOn(GameObject* b, const std::string& name,
                                    const std::function<void(SplineWalker&)>& configure) {
    return locomotive(name, nodePosition(b, 1), nodePosition(b, 2), configure);
}

// Setting theLocomotor before activation links the wagon to its locomotive, which collects its
// wagons when it becomes active itself.
GameObject* RailScene::wagon(GameObject* loco, Vec3 from, Vec3 toward, bool last) {
    GameObject* t = engine::Resources::loadTemplate("RailTest/trainVagon");
    GameObject* go = engine::instantiate(t, from, engine::math::lookRotation(toward - from), staging_);
    walker(go)->theLocomotor = loco;
    walker(go)->isLastVagon = last;
    return go;
}

// Two passes put wagons ahead of locomotives whatever order the caller lists them in, and keep the
// listed order within each group. Detaching from the staging object is what activates a vehicle,
// and its world position is kept.
void RailScene::activate(const std::vector<GameObject*>& vehicles) {
    for (GameObject* v : vehicles)
        if (v->compareTag(SplineWalker::kTagTrainVagon))
            v->transform().setParent(static_cast<GameObject*>(nullptr), true);
    for (GameObject* v : vehicles)
        if (!v->compareTag(SplineWalker::kTagTrainVagon))
            v->transform().setParent(static_cast<GameObject*>(nullptr), true);
}

// Repeated calls return the same recorder, because the tagged object is looked up before a new one
// is made.
GameControllerRecorder* RailScene::gameController() {
    if (GameObject* g = GameObject::findWithTag(Ardent::RailKit::Names::kGameControllerTag))
        return g->getComponent<GameControllerRecorder>();
    GameObject* g = GameObject::create("GameController");
    g->setTag(Ardent::RailKit::Names::kGameControllerTag);
    return g->addComponent<GameControllerRecorder>();
}

// The condition is tested before the first frame and again before the time limit is checked, so
// one that already holds costs no frame and one met on the last frame still counts.
bool RailScene::runUntil(const std::function<bool()>& pred, double maxSeconds) {
    const double end = engine::Engine::get().time() + maxSeconds;
    while (!pred()) {
        if (engine::Engine::get().time() > end) return false;
        engine::Engine::get().frame(kStep);
    }
    return true;
}

void RailScene::run(double seconds) {
    engine::Engine::get().runFor(seconds, kStep);
}

} // namespace railtest

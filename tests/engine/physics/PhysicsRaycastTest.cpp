// Ray casts: the look-ahead and downward rays of the trains, shapes, starting inside, masks, freshness.
#include "engine/Engine.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace engine;

namespace {

// The trailing slash is part of the value because the tests append bare file names, such as
// "look_ahead.json". The explicit std::string on the left makes the first + a string
// concatenation.
const std::string kFixtures = std::string(SWITCHYARD_TEST_DIR) + "/engine/fixtures/physics/";

// The engine is one process-wide object, so a collider left by one test could stand in the path of
// the next test's rays. Resetting both before and after each test keeps a failed assertion, which
// leaves the test body early, from leaking its objects.
class PhysicsRaycast : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::get().reset();
        Resources::clearCache();
    }
    void TearDown() override { Engine::get().reset(); }
};

// The size is the full edge length, so a box of size 1 centred at z = 5 has its near face at z =
// 4.5. The position is in world space even under a parent: a holder at z = 5 and a box given z = 5
// put the box on the holder, not at z = 10.
GameObject* box(const std::string& name, Vec3 position, Vec3 size = Vec3(1.0f),
                GameObject* parent = nullptr) {
    GameObject* go = GameObject::create(name, parent);
    go->transform().setPosition(position);
    go->addComponent<BoxCollider>()->setSize(size);
    return go;
}

// Turns a miss into the text "(nothing)", so one string comparison covers both whether something
// was hit and what it was. The hit is read only after a successful cast, since a miss leaves no
// object to name.
std::string hitName(Vec3 origin, Vec3 direction, float maxDistance = Physics::kInfinity) {
    RaycastHit hit;
    if (!Physics::raycast(origin, direction, hit, maxDistance)) return "(nothing)";
    return hit.gameObject()->name();
}

// Casts down from its own position in Awake, the way a locomotive finds the block it stands on.
class PhysicsAwakeProbe : public Component {
  public:
    // This starting text tells an Awake that never ran apart from one whose ray missed, which
    // stores "(nothing)".
    std::string found = "(not cast)";
    float distance = -1.0f;
    // Casting here, and not in a later update, means the result depends on what the physics world
    // knows at the moment the component wakes. After a miss, distance takes whatever the default
    // RaycastHit holds, so it has a meaning only when found names an object.
    void Awake() override {
        RaycastHit hit;
        found = Physics::raycast(transform().position(), -transform().up(), hit) ? hit.gameObject()->name()
                                                                                 : "(nothing)";
        distance = hit.distance;
    }
};
SY_COMPONENT(PhysicsAwakeProbe);

} // namespace

TEST_F(PhysicsRaycast, LookAheadRayIgnoresTheCasterAndReachesExactlyThirtyUnits) {
    ASSERT_TRUE(Engine::get().loadSceneNow(kFixtures + "look_ahead.json"));
    // One frame runs before the objects are looked up and measured, so the rays start from a scene
    // that has already been stepped.
    Engine::get().frame(0.02);
    GameObject* loco = GameObject::find("trainLocomotor_1");
    GameObject* ahead = GameObject::find("trainAhead");
    ASSERT_TRUE(loco && ahead);
    const Vec3 from = loco->transform().position();
    const Vec3 forward = loco->transform().forward();
    ASSERT_NEAR(forward.x, 1.0f, 1e-5f); // the fixture turns the locomotive to face +X

    struct Case {
        float nearFace; // distance from the locomotive's origin to the facing side of the train ahead
        bool hit;
    };
    // The limit is inclusive: a face at exactly 30 is still hit and one at 31 is not. The case at
    // 5 follows the miss to show that the train is found again once it comes back into range.
    for (Case c : {Case{29.0f, true}, Case{30.0f, true}, Case{31.0f, false}, Case{5.0f, true}}) {
        SCOPED_TRACE(c.nearFace);
        // The target is placed by its centre, half a unit behind its facing side: a near face at
        // 29 needs a centre at 29.5. The numbers also serve as world x coordinates because the
        // caster stands at x = 0.
        ahead->transform().setPosition(Vec3(c.nearFace + 0.5f, 0, 0));
        // The move reaches the physics world with this frame; the cast below must not measure the
        // place of the previous case.
        Engine::get().frame(0.02);
        RaycastHit hit;
        ASSERT_EQ(Physics::raycast(from, forward, hit, 30.0f), c.hit);
        // After a miss there is no object, distance or normal to compare.
        if (!c.hit) continue;
        EXPECT_EQ(hit.gameObject(), ahead);
        EXPECT_NEAR(hit.distance, c.nearFace, 1e-4f);
        EXPECT_NEAR(hit.point.x, c.nearFace, 1e-4f);
        // The normal points out of the surface that was hit, back towards the caster, so it is
        // opposite to the +X ray.
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
    }
}

TEST_F(PhysicsRaycast, DownwardUnlimitedRayHitsTheNearestOfTwoStackedBoxes) {
    // The ray starts at the centre of this box, so the caster's own collider surrounds its origin
    // and must not be reported.
    GameObject* loco = box("trainLocomotor_3", Vec3(0, 0, 0), Vec3(2, 2, 4));
    // A turn about the vertical axis leaves up unchanged, so the ray below still goes straight
    // down.
    loco->transform().setEulerAngles(Vec3(0, 30, 0));
    // The farther box is created first, so an answer that followed creation order instead of
    // distance would name the wrong block.
    box("railBlock_2/lower", Vec3(0, -2001, 0), Vec3(8, 1, 8));
    box("railBlock_1/upper", Vec3(0, -2000, 0), Vec3(8, 1, 8));

    const Vec3 down = -loco->transform().up();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(loco->transform().position(), down, hit));
    EXPECT_EQ(hit.gameObject()->name(), "railBlock_1/upper");
    // The upper block is 1 high and centred at -2000, so its top lies at -1999.5. The tolerance is
    // wide because neighbouring floats near 2000 are already about 0.0001 apart.
    EXPECT_NEAR(hit.distance, 1999.5f, 1e-2f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);

    // The complete list must come nearest first and must leave out the locomotive too, hence two
    // entries and not three.
    std::vector<RaycastHit> all = Physics::raycastAll(loco->transform().position(), down);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].gameObject()->name(), "railBlock_1/upper");
    EXPECT_EQ(all[1].gameObject()->name(), "railBlock_2/lower");
    EXPECT_LE(all[0].distance, all[1].distance);

    // The same ray limited to 1000 ends well above the block's top at 1999.5. This overload takes
    // no hit argument and only answers yes or no.
    EXPECT_FALSE(Physics::raycast(loco->transform().position(), down, 1000.0f));
}

TEST_F(PhysicsRaycast, RayCastInAwakeSeesCollidersMadeEarlierInTheSameFrame) {
    // A frame passes first so that the block below joins a world that has already run, with no
    // further frame before the ray is cast.
    Engine::get().frame(0.02);
    // The first height is a decoy. A ray that used it would measure 49.5 to the top of the block,
    // while the final place gives 0.5.
    GameObject* block = box("railBlock_17", Vec3(0, -50, 0));
    block->transform().setPosition(Vec3(0, -1, 0)); // placed after its collider joined, still this frame

    GameObject* loco = GameObject::create("trainLocomotor_17");
    loco->addComponent<BoxCollider>(); // its own collider joins first: the ray starts inside it
    // On an active object Awake has run by the time addComponent returns, so the probe can be read
    // at once.
    auto* probe = loco->addComponent<PhysicsAwakeProbe>();
    EXPECT_EQ(probe->found, "railBlock_17");
    EXPECT_NEAR(probe->distance, 0.5f, 1e-5f);
}

TEST_F(PhysicsRaycast, CopyOfAnInactiveTemplateCastsOnActivationAndHitsABlockPlacedThisFrame) {
    GameObject* prefab = GameObject::create("trainPrefab");
    // The object must be inactive before the probe is added, or Awake would run on the template
    // itself and store a result there.
    prefab->setActive(false); // the builder keeps its vehicle templates inactive
    prefab->addComponent<BoxCollider>()->setSize(Vec3(2, 3, 6));
    prefab->addComponent<PhysicsAwakeProbe>();
    Engine::get().frame(0.02);

    // Nothing steps the world between this line and the checks, so the block can be found only if
    // new colliders are visible to rays at once. Its top is at -2 + 0.5 = -1.5, which gives the
    // distance of 1.5 from the copy at height 0.
    box("railBlock_5", Vec3(40, -2, 40), Vec3(5.12f, 1, 5.12f));
    GameObject* loco = instantiate(prefab, Vec3(40, 0, 40), math::fromEuler(Vec3(0, 90, 0)));
    // The copy takes over the inactive state, so its Awake is still to come and will run with the
    // final position set.
    ASSERT_FALSE(loco->activeSelf());
    // Activation makes the copy's own collider join and runs the probe's Awake inside this call.
    // The 2 by 3 by 6 box surrounds the ray's start and has to be passed through.
    loco->setActive(true);
    auto* probe = loco->getComponent<PhysicsAwakeProbe>();
    EXPECT_EQ(probe->found, "railBlock_5");
    EXPECT_NEAR(probe->distance, 1.5f, 1e-4f);
}

// Each target stands at z = 10, so an expected distance is 10 minus the shape's reach towards the
// ray, except where the ray starts elsewhere.
TEST_F(PhysicsRaycast, RayHitsEachShapeOnItsSurfaceWithItsNormal) {
    struct Case {
        const char* what;
        // Called with the target already in place; it adds the collider and may then scale or turn
        // the object, so shape changes made after the collider joined are covered as well.
        std::function<void(GameObject*)> make;
        Vec3 origin, direction;
        float distance;
        Vec3 normal;
    };
    const Vec3 fwd(0, 0, 1);
    // Off-centre sphere: a ray 0.6 beside the centre of a radius 1 sphere meets it sqrt(1 - 0.36)
    // = 0.8 before the centre, at 9.2. In the last case the ray starts exactly on the face at z =
    // 9; that counts as a hit at distance 0, not as a start inside.
    std::vector<Case> cases = {
        {"box",
         [](GameObject* g) { g->addComponent<BoxCollider>()->setSize(Vec3(2)); },
         {},
         fwd,
         9.0f,
         {0, 0, -1}},
        {"box scaled along the ray",
         [](GameObject* g) {
             g->addComponent<BoxCollider>();
             // The unit box becomes 4 deep, so its near face is at 10 - 2 = 8.
             g->transform().setLocalScale(Vec3(1, 1, 4));
         },
         {},
         fwd,
         8.0f,
         {0, 0, -1}},
        {"box with its centre moved",
         [](GameObject* g) {
             auto* b = g->addComponent<BoxCollider>();
             b->setSize(Vec3(2));
             // The centre moves to z = 9 and the half depth is 1, which again puts the face at 8.
             b->setCenter(Vec3(0, 0, -1));
         },
         {},
         fwd,
         8.0f,
         {0, 0, -1}},
        {"long box turned across the ray",
         [](GameObject* g) {
             g->addComponent<BoxCollider>()->setSize(Vec3(1, 1, 6));
             // The quarter turn swings the 6 unit side across the ray, leaving half of the 1 unit
             // side in front: 10 - 0.5 = 9.5. Ignoring the rotation would give 7.
             g->transform().setEulerAngles(Vec3(0, 90, 0));
         },
         {},
         fwd,
         9.5f,
         {0, 0, -1}},
        {"box under a scaled parent",
         [](GameObject* g) {
             GameObject* child = GameObject::create("child", g);
             child->addComponent<BoxCollider>();
             // The scale sits on the parent and is set after the child's collider exists. The
             // child's unit box must grow to 2, with its face at 9.
             g->transform().setLocalScale(Vec3(2));
         },
         {},
         fwd,
         9.0f,
         {0, 0, -1}},
        {"ray from the side of a box",
         [](GameObject* g) { g->addComponent<BoxCollider>()->setSize(Vec3(2)); },
         {5, 0, 10},
         {-1, 0, 0},
         4.0f,
         {1, 0, 0}},
        {"sphere scaled by its largest axis",
         [](GameObject* g) {
             g->addComponent<SphereCollider>();
             // A sphere stays round under uneven scale and takes the largest factor: 0.5 * 3 =
             // 1.5, so the hit is at 8.5 although the scale along the ray is 1.
             g->transform().setLocalScale(Vec3(1, 3, 1));
         },
         {},
         fwd,
         8.5f,
         {0, 0, -1}},
        {"sphere off-centre",
         [](GameObject* g) { g->addComponent<SphereCollider>()->setRadius(1.0f); },
         {0.6f, 0, 0},
         fwd,
         10.0f - 0.8f,
         {0.6f, 0, -0.8f}},
        {"capsule along the ray",
         [](GameObject* g) {
             auto* c = g->addComponent<CapsuleCollider>();
             c->setHeight(4);
             // Direction 2 lays the capsule along z. The height includes the rounded ends, so a
             // height of 4 reaches 2 units from the centre and the tip is at 8.
             c->setDirection(2);
         },
         {},
         fwd,
         8.0f,
         {0, 0, -1}},
        {"upright capsule from the side",
         [](GameObject* g) { g->addComponent<CapsuleCollider>()->setHeight(4); },
         {0, 1.2f, 0},
         fwd,
         9.5f,
         {0, 0, -1}},
        {"upright capsule from above",
         [](GameObject* g) { g->addComponent<CapsuleCollider>()->setHeight(4); },
         {0, 10, 10},
         {0, -1, 0},
         8.0f,
         {0, 1, 0}},
        {"flat cell from the front",
         [](GameObject* g) { g->addComponent<BoxCollider2D>()->setSize(Vec2(2)); },
         {},
         fwd,
         10.0f,
         {0, 0, -1}},
        {"flat cell from behind",
         [](GameObject* g) { g->addComponent<BoxCollider2D>()->setSize(Vec2(2)); },
         {0, 0, 20},
         {0, 0, -1},
         10.0f,
         {0, 0, 1}},
        {"flat cell with an offset",
         [](GameObject* g) {
             auto* r = g->addComponent<BoxCollider2D>();
             // The ray is shifted by the same 3 units, so it meets the cell only if the offset is
             // applied. A flat cell has no depth: it is hit at z = 10 itself, from either side.
             r->setOffset(Vec2(3, 0));
         },
         {3, 0, 0},
         fwd,
         10.0f,
         {0, 0, -1}},
        {"ray on a box face pointing in",
         [](GameObject* g) { g->addComponent<BoxCollider>()->setSize(Vec3(2)); },
         {0, 0, 9},
         fwd,
         0.0f,
         {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset the targets of earlier cases would still stand at the same spot. No
        // frame follows, so these rays also rely on colliders being visible as soon as they are
        // made.
        Engine::get().reset();
        GameObject* target = GameObject::create("target");
        target->transform().setPosition(Vec3(0, 0, 10));
        c.make(target);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(c.origin, c.direction, hit, 100.0f));
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-4f);
        // Rebuilds the expected point from the ray, which ties the reported point to the reported
        // distance without listing a point for each case.
        EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.direction) * c.distance)), 0.0f,
                    1e-3f);
    }
}

TEST_F(PhysicsRaycast, RayThatStartsInsideAColliderPassesThroughIt) {
    struct Case {
        const char* what;
        std::function<void(GameObject*)> make;
        Vec3 origin; // relative to the shape's object
    };
    // Each origin lies inside its shape but away from the centre where possible: 2.5 of a half
    // depth of 3 in the box, 1 of a radius of 2 in the sphere. The capsule's 0.9 is inside only
    // because direction 0 lays it along x; across the axis it reaches just 0.5.
    std::vector<Case> cases = {
        {"box", [](GameObject* g) { g->addComponent<BoxCollider>()->setSize(Vec3(2, 3, 6)); }, {0, 0, 2.5f}},
        {"sphere", [](GameObject* g) { g->addComponent<SphereCollider>()->setRadius(2.0f); }, {0, 1, 0}},
        {"capsule", [](GameObject* g) { g->addComponent<CapsuleCollider>()->setDirection(0); }, {0.9f, 0, 0}},
        {"trigger box",
         [](GameObject* g) {
             auto* b = g->addComponent<BoxCollider>();
             b->setIsTrigger(true);
             b->setSize(Vec3(4));
         },
         {}},
        {"box on a dynamic body",
         [](GameObject* g) {
             g->addComponent<BoxCollider>()->setSize(Vec3(2));
             g->addComponent<Rigidbody>()->useGravity = false;
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::get().reset();
        GameObject* caster = GameObject::create("caster");
        caster->transform().setPosition(Vec3(0, 0, -3));
        c.make(caster);
        box("wall", Vec3(0, 0, 20), Vec3(10, 10, 1));
        // Takes the start from the shape's own space to the world. For the box, 2.5 becomes z =
        // -0.5 because the caster stands at -3.
        const Vec3 from = caster->transform().transformPoint(c.origin);
        EXPECT_EQ(hitName(from, Vec3(0, 0, 1)), "wall");
        // The far side of the surrounding shape must not be listed either, so the wall is the
        // single entry.
        EXPECT_EQ(Physics::raycastAll(from, Vec3(0, 0, 1)).size(), 1u);
        // The same shape is hit by a ray from outside.
        EXPECT_EQ(hitName(Vec3(0, 0, -30), Vec3(0, 0, 1)), "caster");
    }
}

TEST_F(PhysicsRaycast, RaysSkipInactiveDisabledAndMaskedObjectsButSeeTriggers) {
    // Five boxes stand in one line, nearest first. Whenever one is left out the ray runs on to the
    // next, so the name that is hit shows exactly which ones were skipped.
    GameObject* hidden = box("hidden", Vec3(0, 0, 2));
    GameObject* off = box("off", Vec3(0, 0, 4));
    GameObject* masked = box("masked", Vec3(0, 0, 6));
    GameObject* trigger = box("trigger", Vec3(0, 0, 8));
    box("wall", Vec3(0, 0, 10));
    hidden->setActive(false);
    off->getComponent<BoxCollider>()->setEnabled(false);
    masked->layer = 5;
    trigger->getComponent<BoxCollider>()->setIsTrigger(true);
    Engine::get().frame(0.02);

    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.gameObject(), masked); // every layer by default
    // The mask has one bit per layer. Clearing bit 5 passes over the box at 6, and the trigger at
    // 8 is reported ahead of the wall, so triggers stop rays like solids.
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, Physics::kInfinity, ~(1 << 5)));
    EXPECT_EQ(hit.gameObject(), trigger);
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, Physics::kInfinity, 1 << 5));
    EXPECT_EQ(hit.gameObject(), masked);

    // No frame runs after these two changes: returning to the world takes effect for the very next
    // ray, and so does leaving it again below.
    hidden->setActive(true);
    off->getComponent<BoxCollider>()->setEnabled(true);
    EXPECT_EQ(hitName(Vec3(0), Vec3(0, 0, 1)), "hidden");
    hidden->setActive(false);
    EXPECT_EQ(hitName(Vec3(0), Vec3(0, 0, 1)), "off");
}

TEST_F(PhysicsRaycast, MovedCollidersAreSeenAfterTheNextFrameOrASync) {
    GameObject* block = box("block", Vec3(0, 0, 5));
    EXPECT_EQ(hitName(Vec3(0), Vec3(0, 0, 1)), "block");
    block->transform().setPosition(Vec3(0, 50, 5));
    // Brings moved transforms into the physics world without running a frame. The second half of
    // the test lets a frame do the same work.
    Physics::syncTransforms();
    EXPECT_EQ(hitName(Vec3(0), Vec3(0, 0, 1)), "(nothing)");
    block->transform().setPosition(Vec3(0, 0, 5));
    Engine::get().frame(1.0 / 60.0);
    EXPECT_EQ(hitName(Vec3(0), Vec3(0, 0, 1)), "block");
}

// Only the changed subtrees are looked at each step: a change of placement or of a collider's shape is
// seen at the next frame, however deep in the hierarchy it is made.
TEST_F(PhysicsRaycast, ChangesAreSeenAtTheNextFrameAtAnyDepth) {
    struct Case {
        const char* what;
        std::function<void(GameObject* holder, GameObject* block)> change;
        float distance; // along the ray from the origin; negative: missed
    };
    // The start is a unit box at z = 5, hit at 4.5. Stretching the holder by 4 gives a half depth
    // of 2 and a distance of 3; stretching the block by 3 gives 5 - 1.5 = 3.5.
    const Case cases[] = {
        {"holder moved", [](GameObject* h, GameObject*) { h->transform().setLocalPosition(Vec3(0, 50, 5)); },
         -1},
        {"holder stretched", [](GameObject* h, GameObject*) { h->transform().setLocalScale(Vec3(1, 1, 4)); },
         3.0f},
        {"holder turned",
         [](GameObject* h, GameObject* b) {
             b->transform().setLocalPosition(Vec3(0, 2, 0));
             // The block sits 2 above the holder, and the turn swings it to z = 3. Its near face
             // is then at 2.5.
             h->transform().setLocalRotation(math::fromEuler({-90, 0, 0})); // +y onto -z
         },
         2.5f},
        {"block moved", [](GameObject*, GameObject* b) { b->transform().setLocalPosition(Vec3(3, 0, 0)); },
         -1},
        {"block stretched", [](GameObject*, GameObject* b) { b->transform().setLocalScale(Vec3(1, 1, 3)); },
         3.5f},
        {"box resized",
         [](GameObject*, GameObject* b) {
             b->getComponent<BoxCollider>()->setSize({1, 1, 5});
         },
         2.5f},
        {"box centre moved",
         [](GameObject*, GameObject* b) {
             b->getComponent<BoxCollider>()->setCenter({0, 0, -1});
         },
         3.5f},
        {"block under another holder",
         [](GameObject*, GameObject* b) {
             GameObject* other = GameObject::create("other");
             other->transform().setLocalPosition(Vec3(0, 50, 5));
             // With false the block keeps its local placement, here zero, so it jumps to the new
             // holder at height 50 and leaves the ray's path.
             b->transform().setParent(other, false);
         },
         -1},
        // The new root holds no collider of its own: what it carries since the last frame must count.
        {"holder carried off by a new root",
         [](GameObject* h, GameObject*) {
             GameObject* carrier = GameObject::create("carrier");
             h->transform().setParent(carrier, true);
             // This frame uses up the change of parent, so the carrier's own move is the one thing
             // left to notice at the next frame.
             Engine::get().frame(0.02);
             carrier->transform().setLocalPosition(Vec3(0, 50, 0));
         },
         -1},
        {"block left behind by a holder that moves on",
         [](GameObject* h, GameObject* b) {
             // The typed null selects the GameObject overload and makes the block a root; true
             // keeps it at its place in the world. The holder's later move must then leave it at
             // 4.5.
             b->transform().setParent(static_cast<GameObject*>(nullptr), true);
             Engine::get().frame(0.02);
             h->transform().setLocalPosition(Vec3(0, 50, 5));
         },
         4.5f},
    };
    for (const Case& c : cases) {
        Engine::get().reset();
        GameObject* holder = GameObject::create("holder");
        holder->transform().setLocalPosition(Vec3(0, 0, 5));
        GameObject* block = box("block", Vec3(0, 0, 5), Vec3(1), holder);
        // The world takes in the starting layout here, so the change made below is seen as a
        // change and not as part of the creation.
        Engine::get().frame(0.02);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit)) << c.what;
        ASSERT_NEAR(hit.distance, 4.5f, 1e-4f) << c.what;

        c.change(holder, block);
        Engine::get().frame(0.02);
        bool hitAfter = Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit);
        EXPECT_EQ(hitAfter, c.distance >= 0) << c.what;
        // The distance is compared only when a hit was both expected and found; a mismatch between
        // the two has already been reported above.
        if (hitAfter && c.distance >= 0) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
        }
    }
}

// The list of moved transforms the world works from: an object destroyed after it moved leaves it, and
// more moves than the list holds between two looks make the world look at every collider instead.
TEST_F(PhysicsRaycast, MovedListSurvivesDestroyedObjectsAndOverflow) {
    GameObject* kept = box("kept", Vec3(0, 0, 5));
    GameObject* gone = box("gone", Vec3(0, 0, 3));
    Engine::get().frame(0.02);
    // The box moves in front of the other one, so if it outlived its destruction the ray would
    // name it first.
    gone->transform().setPosition(Vec3(0, 0, 2));
    kept->transform().setPosition(Vec3(0, 0, 4));
    destroy(gone);
    Engine::get().frame(0.02); // the moved list still names gone until the world takes it
    EXPECT_EQ(hitName(Vec3(0), Vec3(0, 0, 1)), "kept");
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);

    // Plain objects without colliders fill the list past what it holds; the one collider moved among
    // them must still be seen where it went.
    GameObject* filler = GameObject::create("filler");
    std::vector<GameObject*> many;
    // The <= makes one object more than the list can hold, so moving each of them once is enough
    // to overflow it.
    for (size_t i = 0; i <= Transform::MovedList::kMax; ++i)
        many.push_back(GameObject::create("m", filler));
    // Clears what the creation itself may have put on the list, so the overflow below comes from
    // the moves alone.
    Engine::get().frame(0.02);
    for (GameObject* g : many)
        g->transform().setLocalPosition(Vec3(1, 0, 0));
    kept->transform().setPosition(Vec3(0, 0, 8)); // past the end of the full list
    EXPECT_TRUE(Transform::movedList().overflow);
    Engine::get().frame(0.02);
    // The frame must also reset the flag, otherwise the world would go on looking at every
    // collider after a single burst of moves.
    EXPECT_FALSE(Transform::movedList().overflow);
    ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
}

// A collider without a Rigidbody moved a little every step, as a train is: rays find it exactly where it
// stands, never where it stood a few steps ago nor where it is about to be.
TEST_F(PhysicsRaycast, ColliderMovedStepByStepIsHitWhereItStandsOnly) {
    GameObject* train = box("train", Vec3(0, 1, 0), Vec3(4, 2, 2)); // 4 long in x, the way it goes
    for (int i = 1; i <= 150; ++i) {
        // The position is computed from the step number and not added up, so rounding errors do
        // not build up over 150 steps.
        const float x = 0.24f * static_cast<float>(i);
        train->transform().setPosition(Vec3(x, 1, 0));
        Engine::get().frame(0.02);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(Vec3(x, 10, 0), Vec3(0, -1, 0), hit)) << i;
        // The box is 2 high and centred at 1, so its top is at 2 and the ray from 10 travels 8.
        EXPECT_NEAR(hit.distance, 8.0f, 1e-4f) << i;
        // The train reaches 2 units each way, so both probes pass 0.1 beyond an end. One step is
        // 0.24, so a place just one step late or early would already be hit by one of them.
        EXPECT_FALSE(Physics::raycast(Vec3(x - 2.1f, 10, 0), Vec3(0, -1, 0))) << i << ": behind it";
        EXPECT_FALSE(Physics::raycast(Vec3(x + 2.1f, 10, 0), Vec3(0, -1, 0))) << i << ": ahead of it";
        ASSERT_TRUE(Physics::raycast(Vec3(x - 30, 1, 0), Vec3(1, 0, 0), hit)) << i;
        // The ray starts 30 behind the centre and the rear face is 2 behind it, which leaves 28.
        EXPECT_NEAR(hit.distance, 28.0f, 1e-3f) << i << ": from behind, along its way";
    }
}

TEST_F(PhysicsRaycast, DegenerateRaysHitNothing) {
    box("block", Vec3(0, 0, 5));
    EXPECT_FALSE(Physics::raycast(Vec3(0), Vec3(0)));
    EXPECT_FALSE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), -1.0f));
    // NaN compares false with everything, so a plain check for a length that is too small would
    // let it through.
    EXPECT_FALSE(Physics::raycast(Vec3(0), Vec3(0, 0, NAN)));
    EXPECT_FALSE(Physics::raycast(Vec3(NAN, 0, 0), Vec3(0, 0, 1)));
    EXPECT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 7))); // length of the direction does not matter
}

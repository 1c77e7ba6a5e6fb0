// Transforms: world placement through a hierarchy, change stamps and the placement key, lookups below an
// object, and the turn helpers the walkers lean on.
#include "engine/Engine.h"
#include "engine/physics/Physics.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using namespace engine;

namespace {

class CoreTransform : public ::testing::Test {
  protected:
    void SetUp() override { Engine::get().reset(); }
    void TearDown() override { Engine::get().reset(); }
};

// The braces fix the order of the three draws from left to right, so a given seed leads to the
// same turn on each run.
Quat randomTurn(std::mt19937& rng) {
    std::uniform_real_distribution<float> a(-180.0f, 180.0f);
    return math::fromEuler({a(rng), a(rng), a(rng)});
}

// Angle of the turn from a to b; atan2 keeps small angles exact where acos of a dot near 1 cannot.
float angleBetween(Quat a, Quat b) {
    // The turn that leads from a to b. Both are normalised first, so inputs of other lengths do
    // not distort the angle.
    const Quat d = glm::inverse(glm::normalize(a)) * glm::normalize(b);
    // q and -q are the same turn, and the absolute value of w picks the shorter reading, from 0 to
    // pi. For 90 degrees both arguments are 0.7071, atan2 gives pi/4 and doubling makes pi/2.
    return 2.0f * std::atan2(glm::length(Vec3(d.x, d.y, d.z)), std::abs(d.w));
}

// The product of the levels' matrices is the definition; the level-by-level mapping must agree with it
// under turned, unevenly scaled parents.
TEST_F(CoreTransform, WorldPointsAgreeWithTheMatrixProductThroughTurnedScaledParents) {
    // A fixed seed makes a failing round repeatable.
    std::mt19937 rng(7);
    // Scales stay clear of zero, which would flatten an axis and hide errors along it.
    std::uniform_real_distribution<float> pos(-20.0f, 20.0f), scale(0.2f, 3.0f);
    for (int round = 0; round < 50; ++round) {
        GameObject* parent = nullptr;
        GameObject* leaf = nullptr;
        for (int level = 0; level < 4; ++level) {
            leaf = GameObject::create("level" + std::to_string(level), parent);
            leaf->transform().setLocalPosition({pos(rng), pos(rng), pos(rng)});
            leaf->transform().setLocalRotation(randomTurn(rng));
            leaf->transform().setLocalScale({scale(rng), scale(rng), scale(rng)});
            parent = leaf;
        }
        const Vec3 local(pos(rng), pos(rng), pos(rng));
        const Vec3 byMatrix = Vec3(leaf->transform().localToWorld() * Vec4(local, 1.0f));
        const Vec3 mapped = leaf->transform().transformPoint(local);
        // The tolerance grows with the distance, since four levels can scale by up to 3 * 3 * 3 *
        // 3 = 81 and the float error grows along. A point 100 units out may differ by 0.101.
        EXPECT_LT(glm::length(mapped - byMatrix), 1e-3f * (1.0f + glm::length(byMatrix)))
            << "round " << round;
        // glm stores matrices by column, and the fourth column holds the translation.
        const Vec3 origin = Vec3(leaf->transform().localToWorld()[3]);
        EXPECT_LT(glm::length(leaf->transform().position() - origin), 1e-3f * (1.0f + glm::length(origin)));
        Engine::get().reset();
    }
}

// World placements are kept between reads: every change above a read object, at any depth, through a
// new parent or a parent never read itself, must show at its next read exactly as a fresh object's does.
TEST_F(CoreTransform, KeptWorldPlacementsFollowEveryChangeAbove) {
    // change gets all three objects and alters one of them or its parent; the leaf is read before
    // and after it.
    struct Case {
        const char* what;
        std::function<void(GameObject* top, GameObject* mid, GameObject* leaf)> change;
    };
    const Case cases[] = {
        {"top moved",
         [](GameObject* t, GameObject*, GameObject*) {
             t->transform().setLocalPosition({5, 0, 0});
         }},
        {"top turned",
         [](GameObject* t, GameObject*, GameObject*) {
             t->transform().setLocalRotation(math::fromEuler({0, 90, 0}));
         }},
        {"middle scaled",
         [](GameObject*, GameObject* m, GameObject*) {
             m->transform().setLocalScale({2, 3, 4});
         }},
        {"middle onto a new parent",
         [](GameObject*, GameObject* m, GameObject*) {
             GameObject* other = GameObject::create("other");
             other->transform().setLocalPosition({0, 7, 0});
             // The false keeps the local values, so the middle object's world placement jumps with
             // its new parent.
             m->transform().setParent(other, false);
         }},
        {"new parent moved after the move",
         [](GameObject*, GameObject* m, GameObject* l) {
             GameObject* other = GameObject::create("other");
             m->transform().setParent(other, false);
             (void)l->transform().position(); // kept again under the new parent
             // Moves a parent that took over after the first read, so whatever the leaf keeps has
             // to follow the current chain and not the one it started with.
             other->transform().setLocalRotation(math::fromEuler({30, 0, 0}));
         }},
        {"leaf freed",
         [](GameObject*, GameObject*, GameObject* l) {
             // The cast gives the null pointer the type of a GameObject parent. The leaf becomes a
             // root, and its world placement equals its local one.
             l->transform().setParent(static_cast<GameObject*>(nullptr), false);
         }},
    };
    for (const Case& c : cases) {
        Engine::get().reset();
        GameObject* top = GameObject::create("top");
        GameObject* mid = GameObject::create("mid", top);
        GameObject* leaf = GameObject::create("leaf", mid);
        top->transform().setLocalRotation(math::fromEuler({0, 30, 0}));
        mid->transform().setLocalPosition({1, 2, 3});
        // The uneven scale makes the order of scaling and turning matter, so a mix-up cannot
        // cancel out.
        mid->transform().setLocalScale({1, 2, 1});
        leaf->transform().setLocalPosition({0, 0, 4});
        leaf->transform().setLocalRotation(math::fromEuler({10, 0, 0}));
        // Only the leaf is read: its parents are never asked themselves.
        (void)leaf->transform().position();
        (void)leaf->transform().rotation();
        (void)leaf->transform().lossyScale();
        (void)leaf->transform().localToWorld();
        c.change(top, mid, leaf);
        const Transform& t = leaf->transform();
        const glm::mat4 m = t.localToWorld();
        // Recomputes the position from local values alone, level by level: scale, turn, then
        // shift. For "middle onto a new parent" the leaf's (0, 0, 4) becomes (1, 2, 7) through the
        // middle object and (1, 9, 7) through the new parent.
        Vec3 expected = t.localPosition();
        for (const Transform* p = t.parent(); p; p = p->parent())
            expected = p->localPosition() + p->localRotation() * (p->localScale() * expected);
        Quat turn = t.localRotation();
        // The expected scale is the plain product of the local scales, without regard to the turns
        // between them.
        Vec3 scale = t.localScale();
        glm::mat4 matrix(1.0f);
        // This walk starts at the leaf itself, because the matrix begins as identity. Each parent
        // is multiplied on from the left, so it acts after the levels below it.
        for (const Transform* p = &t; p; p = p->parent()) {
            matrix = glm::translate(glm::mat4(1.0f), p->localPosition()) *
                     glm::mat4_cast(p->localRotation()) * glm::scale(glm::mat4(1.0f), p->localScale()) *
                     matrix;
            // turn and scale already hold the leaf's own values; multiplying them in again would
            // count the leaf twice.
            if (p != &t) {
                turn = p->localRotation() * turn;
                scale = p->localScale() * scale;
            }
        }
        EXPECT_LT(glm::length(t.position() - expected), 1e-4f) << c.what;
        EXPECT_LT(angleBetween(t.rotation(), turn), 1e-4f) << c.what;
        EXPECT_LT(glm::length(t.lossyScale() - scale), 1e-5f) << c.what;
        EXPECT_LT(glm::length(Vec3(m[3]) - Vec3(matrix[3])), 1e-4f) << c.what;
    }
}

TEST_F(CoreTransform, SetRotationUnderATurnedParentKeepsTheWorldTurnAndNormalises) {
    GameObject* parent = GameObject::create("parent");
    parent->transform().setLocalRotation(math::fromEuler({0, 90, 0}));
    GameObject* child = GameObject::create("child", parent);
    const Quat want = math::fromEuler({10, 20, 30});
    child->transform().setRotation(want);
    // The parent's 90 degrees must be taken out of the stored local rotation for the world turn to
    // come out as asked.
    EXPECT_LT(angleBetween(child->transform().rotation(), want), 1e-5f);

    child->transform().setRotation(want * 3.0f); // not a unit quaternion
    // The factor 3 must not be stored, as the length of a local rotation would carry over into
    // everything computed from it; the turn itself stays the same.
    EXPECT_NEAR(glm::length(child->transform().localRotation()), 1.0f, 1e-6f);
    EXPECT_LT(angleBetween(child->transform().rotation(), want), 1e-5f);
}

// The key says "changed" for any change on the way up and for another transform, and never for a
// setter handed the value already there.
TEST_F(CoreTransform, PlacementKeySeesEveryChangeOnTheWayUpAndNothingElse) {
    GameObject* block = GameObject::create("block");
    GameObject* rail = GameObject::create("rail", block);
    GameObject* node = GameObject::create("node", rail);
    GameObject* other = GameObject::create("other");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changed;
    };
    // The cases run in this order on the same four objects, each starting from what the previous
    // one left. The last one needs the rail to be under "other" already.
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"same position handed in",
         [&] { rail->transform().setLocalPosition(rail->transform().localPosition()); }, false},
        {"node moved",
         [&] {
             node->transform().setLocalPosition({1, 0, 0});
         },
         true},
        {"rail turned",
         [&] {
             rail->transform().setLocalEulerAngles({0, 45, 0});
         },
         true},
        {"block scaled",
         [&] {
             block->transform().setLocalScale({2, 2, 2});
         },
         true},
        {"block moved through the world setter",
         [&] {
             block->transform().setPosition({0, 5, 0});
         },
         true},
        {"rail under another parent", [&] { rail->transform().setParent(other, true); }, true},
        {"rail back, world kept", [&] { rail->transform().setParent(block, true); }, true},
    };
    PlacementKey key;
    // A key that has not looked at anything yet reports a change, so a caller's first pass does
    // its work without a special case.
    EXPECT_TRUE(key.update(node->transform())) << "first look";
    for (const Case& c : cases) {
        c.change();
        // update both compares and remembers. The first call reports the change and the second,
        // with nothing done in between, must not.
        EXPECT_EQ(key.update(node->transform()), c.changed) << c.what;
        EXPECT_FALSE(key.update(node->transform())) << c.what << ", looked at again";
    }
    EXPECT_TRUE(key.update(other->transform())) << "another transform";
    // The key remembers one transform at a time, so going back to the node counts as a change
    // though nothing has moved.
    EXPECT_TRUE(key.update(node->transform())) << "and back";
}

TEST_F(CoreTransform, LookupsBelowAnObjectGoDepthFirstItselfFirstAndSkipInactiveOnes) {
    GameObject* root = GameObject::create("root");
    GameObject* a = GameObject::create("a", root);
    GameObject* a1 = GameObject::create("a1", a);
    GameObject* b = GameObject::create("b", root);
    GameObject* off = GameObject::create("off", root);
    // Components are added in an order unlike that of the tree, so the expected sequence cannot
    // come about through creation order.
    for (GameObject* g : {b, a1, root, off, a})
        g->addComponent<BoxCollider>()->setCenter({0, 0, 0});
    off->setActive(false);
    // Each name is followed by a space, the last one too, hence the trailing space in the expected
    // strings.
    auto names = [](const std::vector<BoxCollider*>& v) {
        std::string s;
        for (BoxCollider* c : v)
            s += c->gameObject()->name() + " ";
        return s;
    };
    EXPECT_EQ(names(root->getComponentsInChildren<BoxCollider>()), "root a a1 b ");
    EXPECT_EQ(names(root->getComponentsInChildren<BoxCollider>(true)), "root a a1 b off ");
    EXPECT_EQ(a->getComponentInChildren<BoxCollider>()->gameObject(), a);
    EXPECT_EQ(root->getComponentInChildren<Collider>()->gameObject(), root) << "a base type matches too";
    destroy(root->getComponent<BoxCollider>());
    // The component is removed at the end of a frame; until then the search would still stop at
    // root.
    Engine::get().frame(0.02);
    EXPECT_EQ(root->getComponentInChildren<BoxCollider>()->gameObject(), a);
    EXPECT_EQ(off->getComponentInChildren<BoxCollider>(), nullptr) << "inactive itself";
    EXPECT_EQ(off->getComponentInChildren<BoxCollider>(true)->gameObject(), off);
}

// Close turns take the straight blend; it must stay on the arc to well within what anyone can see, and
// both kinds must go the short way round and clamp t.
TEST_F(CoreTransform, SlerpStaysOnTheArcAndGoesTheShortWay) {
    const Quat from = math::fromEuler({0, 10, 0});
    // The angles run from nearly nothing to a wide turn, to cover both kinds of blend, and stay
    // under 180 degrees, where neither way round is the shorter.
    for (float degrees : {0.01f, 0.5f, 2.0f, 3.5f, 10.0f, 90.0f, 170.0f}) {
        const Quat to = math::fromEuler({0, 10 + degrees, 0});
        for (float t : {0.0f, 0.06f, 0.25f, 0.5f, 0.9f, 1.0f}) {
            // Both ends turn about the same axis, so the exact result is a linear angle: for 90
            // degrees and t 0.25 it is 10 + 22.5 = 32.5.
            const Quat want = math::fromEuler({0, 10 + degrees * t, 0});
            EXPECT_LT(angleBetween(math::slerp(from, to, t), want), 2e-5f) << degrees << " degrees, t " << t;
            // The negated quaternion is the same turn, but blending towards it without flipping
            // the sign would go the long way round. The bound of 2e-5 radians is about 0.001
            // degrees.
            EXPECT_LT(angleBetween(math::slerp(from, -to, t), want), 2e-5f) << "negated end, " << degrees;
        }
        EXPECT_LT(angleBetween(math::slerp(from, to, 2.0f), to), 1e-5f);
        EXPECT_LT(angleBetween(math::slerp(from, to, -1.0f), from), 1e-5f);
        // A straight blend between two unit quaternions cuts the corner and comes out shorter than
        // 1, so the result has to be normalised.
        EXPECT_NEAR(glm::length(math::slerp(from, to, 0.3f)), 1.0f, 1e-6f);
    }
}

} // namespace

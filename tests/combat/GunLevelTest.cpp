// The gun levels played with the shoot button: hits counted per held frame, targets falling in order, the
// gun brought out and put away, the button let go.
#include "CombatFixture.h"

#include "engine/audio/Audio.h"

using namespace combat_test;
using engine::GameObject;

namespace {

struct FirstTarget {
    int level;
    const char* enemy;
    const char* explosion;
    const char* truck; // nullptr: the level throws none
    bool released;     // the button is let go at the fall
};

const FirstTarget kFirstTargets[] = {
    {1, "Enemy", "explosion1_1", "ExplodeTruck1_1", true},
    {4, "Enemy4_1", "explosion4_1", "Explode4_1", true},
    {8, "Enemy8_1", "explosion8_1", nullptr, false},
};

} // namespace

TEST_F(CombatTest, TheFirstTargetOfEachGunLevelFallsOnTheTwoHundredEleventhHeldFrame) {
    for (const FirstTarget& c : kFirstTargets) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        play(c.level, 0);
        boardAndClose();
        driveToFight();
        raycastGun* g = gun();
        ASSERT_NE(g, nullptr);
        GameObject* enemy = groupObject(1, c.enemy);
        GameObject* explosion = groupObject(1, c.explosion);
        ASSERT_NE(enemy, nullptr);
        ASSERT_NE(explosion, nullptr);
        ASSERT_EQ(g->currentTarget(), enemy);
        engine::Ref<GameObject> alive = enemy;
        EXPECT_FALSE(explosion->activeSelf());
        EXPECT_FALSE(shown("GameplayCanvas/gp_3")) << "the controls are hidden while the gun is out";

        press();
        for (int i = 1; i < 210; ++i)
            frame();
        // 210 frames held: the counter went 1000 ... 791; the explosion went off at 800, the target stands.
        EXPECT_EQ(g->raysCast(), 210);
        EXPECT_TRUE(explosion->activeSelf());
        EXPECT_TRUE(alive) << "210 hits do not bring the first target down";
        EXPECT_TRUE(g->IsShoot);
        frame();
        EXPECT_FALSE(alive) << "the 211th hit does";
        EXPECT_NE(g->currentTarget(), enemy);
        EXPECT_FALSE(shown(kShootButton));
        EXPECT_TRUE(shown("GameplayCanvas/gp_3")) << "the driving controls come back";
        EXPECT_EQ(g->IsShoot, !c.released) << "levels 1 and 4 let go of the button; level 8 does not";
        if (c.truck) {
            EXPECT_TRUE(groupObject(1, c.truck)->activeSelf()) << "the truck is thrown";
        }
        auto* blast = findAny("Level_" + std::to_string(c.level) + "/Combat/CombatSounds/Blast")
                          ->getComponent<engine::AudioSource>();
        EXPECT_EQ(blast->isPlaying(), c.released) << "the blast sounds where a truck is thrown";
        // The gun goes in: the hatch closes four seconds later.
        EXPECT_FALSE(mount()->Box->activeSelf());
        wait(4.05);
        EXPECT_TRUE(mount()->Box->activeSelf());
        engine::Engine::get().reset();
    }
}

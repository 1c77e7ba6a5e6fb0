// The content of the gameplay scene: the locomotive templates and every level root.
#include "CareerFixture.h"
#include "career/CalculateMileage.h"
#include "career/CargoLashing.h"
#include "career/LevelCompleteCall_Handler.h"
#include "career/WrongPath_FailEvent_Handler.h"
#include "engine/render/Render.h"

#include <set>

using namespace career_test;
using engine::GameObject;

namespace {

class Content : public CareerTest {};

// The colours drawn by a visual tree, and whether it holds anything but transforms and renderers.
void visuals(const GameObject* g, std::multiset<std::string>& colours, bool& onlyVisual) {
    for (auto& c : g->components()) {
        if (auto* m = dynamic_cast<engine::MeshRenderer*>(c.get())) {
            const engine::Color k = m->effectiveColor();
            colours.insert(std::to_string(k.r) + "," + std::to_string(k.g) + "," + std::to_string(k.b));
        } else if (!dynamic_cast<engine::Light*>(c.get())) {
            onlyVisual = false;
        }
    }
    for (GameObject* k : g->transform().children())
        visuals(k, colours, onlyVisual);
}

} // namespace

TEST_F(Content, FourLocomotiveTemplatesWithWagonsCamerasSoundAndAModel) {
    std::vector<std::multiset<std::string>> looks;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("locomotive " + std::to_string(i));
        GameObject* tmpl = engine::Resources::loadTemplate("Career/Trains/train" + std::to_string(i));
        ASSERT_NE(tmpl, nullptr);
        EXPECT_EQ(tmpl->tag(), "Player");
        auto* w = tmpl->getComponent<Ardent::RailKit::SplineWalker>();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isLocomotor);
        EXPECT_GE(w->additionalCameras.size(), 1u);
        EXPECT_LE(w->additionalCameras.size(), 4u);
        EXPECT_NE(tmpl->getComponent<engine::AudioSource>(), nullptr);
        EXPECT_NE(tmpl->getComponent<CalculateMileage>(), nullptr);
        EXPECT_NE(tmpl->getComponent<LevelCompleteCall_Handler>(), nullptr);
        EXPECT_NE(tmpl->getComponent<WrongPath_FailEvent_Handler>(), nullptr);
        int wagons = 0;
        for (GameObject* k : tmpl->transform().children())
            if (k->compareTag("trainVagon")) {
                ++wagons;
                EXPECT_EQ(k->getComponent<Ardent::RailKit::SplineWalker>()->theLocomotor.get(), tmpl);
            }
        EXPECT_GE(wagons, 2);
        GameObject* model = tmpl->transform().child(0);
        ASSERT_EQ(model->name(), "Model");
        std::multiset<std::string> colours;
        bool onlyVisual = true;
        visuals(model, colours, onlyVisual);
        EXPECT_TRUE(onlyVisual) << "the showroom clones the model: it must not drive or collide";
        EXPECT_GT(colours.size(), 8u);
        looks.push_back(colours);
    }
    for (size_t a = 0; a < looks.size(); ++a)
        for (size_t b = a + 1; b < looks.size(); ++b)
            EXPECT_NE(looks[a], looks[b]) << a << " and " << b << " look alike";
}

TEST_F(Content, EveryTrainLevelStartsDrivesAndShowsItsObjective) {
    for (int level : {1, 3, 4, 6, 7, 8, 10, 11, 13, 15}) {
        SCOPED_TRACE("level " + std::to_string(level));
        engine::LogCapture log;
        play(level, 3); // the fastest locomotive
        boardAndClose();
        EXPECT_EQ(textOf("DialogsCanvas/ObjectiveDialog/Box/Body/Text"),
                  gsh()->objectiveText[static_cast<size_t>(level - 1)]);
        // A run at full speed all the time would crash into the barrier of a pick-up stop or throw the
        // cargo off in a curve; those end runs on purpose and are tested on their own, so here they go.
        for (GameObject* crash : GameObject::findGameObjectsWithTag(WrongPath_FailEvent_Handler::kTagCrash))
            crash->setActive(false);
        // The cargo rides on a wagon of the player's train.
        for (GameObject* root : engine::Engine::get().activeScene().roots())
            for (auto* lashing : root->getComponentsInChildren<CargoLashing>())
                lashing->setEnabled(false);
        hud()->setSliderValue(1.0f);
        auto* meter = gsh()->player->getComponent<CalculateMileage>();
        const engine::Vec3 start = gsh()->player->transform().position();
        // The whole allotted time at full speed: the loop never runs out and the walker never fails. In the
        // gun levels the driver holds fire whenever the gun is out, and opens up again when the controls are
        // back; the clock stands while the gun is out, so the run goes by the clock, to its last second.
        const float seconds = gsh()->totalTime_Aloted[static_cast<size_t>(level - 1)];
        // driveFrame holds the steering the way each fork ahead asks.
        const double limit = engine::Engine::get().time() + 2.0 * seconds;
        while (timer()->TimerVal > 1.0f && engine::Engine::get().time() < limit)
            driveFrame();
        ASSERT_EQ(timer()->TimerVal, 1.0f) << "the clock ran down";
        EXPECT_FALSE(gsh()->level_fail->activeSelf());
        EXPECT_GT(meter->mileageCalculated, 0.05f * 0.6f * 25.0f * (seconds - 40.0f)) << "it kept moving";
        EXPECT_NE(gsh()->player->transform().position(), start);
        EXPECT_EQ(log.count(" : "), 0) << "no walker error";
        for (auto& wagon : walker()->allLocomotorVagonsList)
            EXPECT_LT(glm::distance(wagon->transform().position(), gsh()->player->transform().position()),
                      40.0f)
                << "the wagons keep up";
        wait(1.5);
        EXPECT_TRUE(gsh()->level_fail->activeSelf()) << "time out";
    }
}

TEST_F(Content, EveryBusLevelStartsWithTheBusOnItsRoad) {
    for (int level : {2, 5, 9, 12, 14}) {
        SCOPED_TRACE("level " + std::to_string(level));
        play(level);
        frame();
        EXPECT_TRUE(gsh()->Bus->activeSelf());
        EXPECT_TRUE(gsh()->gp_4->activeSelf() || level == 2);
        EXPECT_FALSE(gsh()->gp_3->activeSelf());
        EXPECT_EQ(textOf("DialogsCanvas/ObjectiveDialog/Box/Body/Text"),
                  gsh()->objectiveText[static_cast<size_t>(level - 1)]);
    }
}

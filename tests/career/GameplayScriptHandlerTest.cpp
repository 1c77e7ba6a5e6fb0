#include "career/Gameplay_Script_Handler.h"

#include "engine/Engine.h"
#include "rail/pathNodes.h"

#include <gtest/gtest.h>

using engine::Engine;
using engine::GameObject;

namespace {

class GameplayScriptHandler : public ::testing::Test {
  protected:
    void SetUp() override { Engine::get().reset(); }
    void TearDown() override { Engine::get().reset(); }
};

} // namespace

// The walker knows the level only as a RailLevel: the level controller must be that level while it exists,
// hand over its start path and keep the speed it is told.
TEST_F(GameplayScriptHandler, IsTheActiveRailLevelWhileItExists) {
    GameObject* level = GameObject::create("Level_Controller");
    auto* gsh = level->addComponent<Gameplay_Script_Handler>();
    ASSERT_EQ(Gameplay_Script_Handler::gsh.get(), gsh);
    ASSERT_EQ(Ardent::RailKit::RailLevel::active.get(), gsh);

    GameObject* block = GameObject::create("railBlock_0");
    auto* path = block->addComponent<Ardent::RailKit::pathNodes>();
    gsh->pathN = path;
    EXPECT_EQ(Ardent::RailKit::RailLevel::active->levelStartPath(), path);
    Ardent::RailKit::RailLevel::active->displaySpeed(12.5f);
    EXPECT_FLOAT_EQ(gsh->displayedSpeed(), 12.5f);

    engine::destroy(level);
    Engine::get().frame(0.02);
    EXPECT_FALSE(Gameplay_Script_Handler::gsh);
    EXPECT_FALSE(Ardent::RailKit::RailLevel::active);
}

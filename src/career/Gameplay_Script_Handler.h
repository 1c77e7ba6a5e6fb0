#pragma once
// The career level controller. This is its beginning: what the train walker reads of it (the single
// instance, the level's start path and the speed display). The level logic is added with the career.
#include "engine/Engine.h"
#include "rail/RailLevel.h"

class Gameplay_Script_Handler : public Ardent::RailKit::RailLevel {
  public:
    /// @brief The controller of the loaded career level; none outside the career.
    static engine::Ref<Gameplay_Script_Handler> gsh;

    /// @brief Start path of a train level, read by the locomotive's walker while it is created.
    engine::Ref<Ardent::RailKit::pathNodes> pathN;

    void Awake() override;
    void OnDestroy() override;

    Ardent::RailKit::pathNodes* levelStartPath() override { return pathN.get(); }
    /// @brief The player's walker reports its speed here every physics step.
    void displaySpeed(float temp) override;
    /// @brief The speed last reported, for the level's speed display.
    float displayedSpeed() const { return displayedSpeed_; }

    static void declare(engine::TypeBuilder<Gameplay_Script_Handler>& t);

  private:
    float displayedSpeed_ = 0.0f;
};

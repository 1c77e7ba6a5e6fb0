#pragma once
// A rotating random hint on a loading screen: a new one every 2 seconds, never the last of the list.
#include "engine/Engine.h"

#include <string>
#include <vector>

class Hint_Populate_Data : public engine::Component {
  public:
    static constexpr const char* kPrefix = "Hint: ";
    static constexpr float kHintSeconds = 2.0f;

    std::vector<std::string> hint_data;
    int display_hintNumber = 0;
    int previousHint = -1;
    /// @brief Taken at start from the main menu's setting in the store; on until a menu has turned it off.
    static bool enableHints;

    void Start() override;

    static void declare(engine::TypeBuilder<Hint_Populate_Data>& t);

  private:
    engine::Routine rotate();
};

#pragma once
// Scenes of the builder and the players driven as a player drives them: scripted clicks, drags, typed
// text and keys through the engine's input, frame by frame. Each test gets its own data folder.
#include "builder/RkTrainGameController.h"
#include "engine/Engine.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace buildertest {

using Ardent::RailKit::RkTrainGameController;
using engine::GameObject;
using engine::Vec3;

inline constexpr const char* kPalette =
    "GameController/CanvasBuilder/PanelTrackPartChoice/PaletteScroll/PaletteViewport/PanelToDragSpritesList/";
inline constexpr const char* kCanvas = "GameController/CanvasBuilder/";
inline constexpr double kFrame = 1.0 / 60.0;

/// @brief A cell of a layout: index and part name.
struct Part {
    int cell;
    std::string name;
};

class BuilderTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    /// @brief Loads a scene now and runs its first frame.
    void load(const std::string& scene);
    /// @brief Runs a script to its end; fails the test (and stops) at a line that cannot be carried out.
    void play(const std::string& script, double maxSeconds = 120.0);
    /// @brief Runs frames until pred holds; false if maxSeconds of game time passed first.
    bool runUntil(const std::function<bool()>& pred, double maxSeconds);
    void run(double seconds);

    /// @brief Script lines that select a palette part and click the cells, as a player does.
    static std::string layOut(const std::vector<Part>& parts);
    /// @brief Lays out parts by script, presses Build and waits until the layout runs.
    void buildAndRun(const std::vector<Part>& parts);

    RkTrainGameController* controller() const;
    static GameObject* cell(int i);
    static std::string cellPart(int i);
    static bool cellEmpty(int i);
    /// @brief Writes a layout file into the data folder.
    void writeLayout(const std::string& fileName, const std::vector<std::string>& lines) const;
    std::vector<std::string> readLines(const std::string& fileName) const;
    /// @brief The world direction an arrow of the station panel points to, rounded to a unit axis (x, y).
    static engine::Vec2 arrowDirection(int cellIndex);
    /// @brief Index of the one lit train indicator, -1 for none, -2 for several.
    int litIndicator() const;
    static GameObject* findAny(const std::string& name);

    std::filesystem::path data;
};

} // namespace buildertest

#pragma once
// Lights: a directional sun (shines along its object's +Z), a point light at its object, or a spot light
// at its object shining along its +Z in a cone (a locomotive's headlight).
#include "engine/core/Object.h"
#include "engine/render/RenderTypes.h"

#include <vector>

namespace engine {

enum class LightType { Directional, Point, Spot };
SY_NAMED_ENUM(LightType, "Directional", "Point", "Spot");

class Light : public Component {
  public:
    LightType type = LightType::Directional;
    float intensity = 1.0f;
    Color color{1, 1, 1, 1};
    /// @brief Reach of a point or spot light in world units.
    float range = 10.0f;
    /// @brief Full width of a spot light's cone in degrees.
    float spotAngle = 40.0f;

    /// @brief Enabled lights on active objects, in the order they were enabled.
    static std::vector<Light*> all();
    /// @brief The sun the scene is lit by: the first enabled directional light, nullptr if none.
    static Light* mainLight();

    void OnEnable() override;
    void OnDisable() override;
    static void declare(TypeBuilder<Light>& t);
};

} // namespace engine

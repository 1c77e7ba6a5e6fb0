#pragma once
// Materials: a colour and an optional texture, shared by every renderer that uses them.
//
// File "<name>.mat.json" (or ".material.json") under a resources folder:
//   {"shader": "Standard", "color": "#ff8800", "texture": "Textures/brick", "emissive": "#000000"}
//   {"shader": "Skybox", "skyTop": "#3a6fb0", "skyBottom": "#d8e4f0"}      a sky material
//   {"shader": "Skybox", "skyTop": "#05070f", "skyBottom": "#1b2440", "ambient": "#1a1e2c"}   a night sky
// Keys are optional; "shader" is one of Standard (lit), Unlit, Transparent (lit, blended by the
// colour's alpha), Skybox. "texture" names a ".png" resource. A skybox material with a texture shows
// the picture as a panorama instead of the gradient.
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture2D.h"

#include <optional>

namespace engine {

enum class MaterialShader { Standard, Unlit, Transparent, Skybox };
SY_NAMED_ENUM(MaterialShader, "Standard", "Unlit", "Transparent", "Skybox");

class Material : public Asset {
  public:
    /// @brief A run-time material (name given, no resource path).
    static std::shared_ptr<Material> create(std::string name, Color color = {1, 1, 1, 1},
                                            MaterialShader shader = MaterialShader::Standard);
    /// @brief Reads the JSON form above; throws DataError naming the bad key.
    static std::shared_ptr<Material> fromJson(const Json& j);

    MaterialShader shader = MaterialShader::Standard;
    Color color{1, 1, 1, 1};
    std::shared_ptr<Texture2D> texture;
    /// @brief Light the surface gives off by itself (lamps, headlights), added to the lit colour.
    Color emissive{0, 0, 0, 1};
    /// @brief Sky gradient of a Skybox material: colour straight up and at (and below) the horizon.
    Color skyTop{0.23f, 0.44f, 0.69f, 1};
    Color skyBottom{0.85f, 0.89f, 0.94f, 1};
    /// @brief A sky's own light from everywhere, used instead of the scene's ambient light while this sky
    /// is up (a night sky darkens the world with it); none: the scene's.
    std::optional<Color> skyAmbient;
};

} // namespace engine

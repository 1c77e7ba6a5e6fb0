#pragma once
// Scene-wide look: the sky and the ambient light. Read from the scene file's "environment" object
// when a scene loads; game code may change them at run time (e.g. a level picks its sky material).
//
//   "environment": {
//     "sky": {"top": "#4a7fc0", "bottom": "#dfe8f2"},     a gradient sky (colour up, colour at the horizon)
//     "ambient": "#606060"                                  colour of the light that comes from everywhere
//   }
// or, with a sky material asset:
//   "environment": {"sky": {"material": "Materials/skyboxDusk"}, "ambient": [0.4, 0.4, 0.45]}
// Colours take every form a Color field takes. Every key is optional: no "sky" keeps the default
// gradient, no "ambient" the default grey. A damaged environment is logged and the defaults are used.
#include "engine/core/Fields.h"
#include "engine/render/Material.h"

#include <memory>

namespace engine {

class RenderSettings {
  public:
    /// @brief The sky cameras with clear flags Skybox draw: a material with the Skybox shader.
    static std::shared_ptr<Material> skybox();
    static void setSkybox(std::shared_ptr<Material> m);
    static Color ambientLight();
    static void setAmbientLight(Color c);

    /// @brief Applies an "environment" object as described above; false (and a log line) if it is damaged.
    static bool applyEnvironment(const Json& environment);
    /// @brief Back to the default sky and ambient light.
    static void reset();
};

} // namespace engine

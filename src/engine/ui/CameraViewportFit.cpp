/*
 * Keeps a camera's viewport on the screen area of a UI object, recomputed on enable and in every
 * LateUpdate so that it follows layout and screen changes.
 */
#include "engine/ui/CameraViewportFit.h"

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

SY_COMPONENT(CameraViewportFit);

void CameraViewportFit::declare(TypeBuilder<CameraViewportFit>& t) {
    t.field("area", &CameraViewportFit::area).field("aspect", &CameraViewportFit::aspect);
}

// An aspect of 0 or less keeps the area's shape. With a full 1000x500 screen and aspect 1, the
// width shrinks to 500 and x moves to 250, giving {0.25, 0, 0.5, 1}.
Vec4 viewportOf(const Rect& r, float sw, float sh, float aspect) {
    Rect v = Rect::intersect(r, Rect{0, 0, sw, sh});
    if (v.width <= 0 || v.height <= 0 || sw <= 0 || sh <= 0) return {0, 0, 0, 0};
    if (aspect > 0) {
        if (v.width / v.height > aspect) {
            float w = v.height * aspect;
            v.x += (v.width - w) * 0.5f;
            v.width = w;
        } else {
            float h = v.width / aspect;
            v.y += (v.height - h) * 0.5f;
            v.height = h;
        }
    }
    // Flips y from top-down pixels to a bottom-up fraction.
    return {v.x / sw, 1.0f - v.yMax() / sh, v.width / sw, v.height / sh};
}

void CameraViewportFit::fit() {
    Camera* cam = gameObject()->getComponent<Camera>();
    GameObject* a = area.get();
    if (!cam || !a || !a->activeInHierarchy()) return;
    Vec4 vp = viewportOf(uiScreenRect(a), static_cast<float>(Screen::width()),
                         static_cast<float>(Screen::height()), aspect);
    // An empty result leaves the camera's previous rect in place.
    if (vp.z <= 0 || vp.w <= 0) return;
    cam->rect = vp;
}

void CameraViewportFit::OnEnable() {
    fit();
}
void CameraViewportFit::LateUpdate() {
    fit();
}

} // namespace engine

/*
 * Keeps the interface scale and safe-area margin as whole percentages, applies them to Canvas as
 * fractions and stores them under their keys. load brings stored values in at their limits; the
 * setters clamp, apply and then save. InterfaceSettingSlider ties a Slider on the same object to
 * one of the two settings, reading it once at Start and writing it on each change.
 */
#include "engine/ui/InterfaceSettings.h"

#include "engine/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

SY_COMPONENT(InterfaceSettingSlider);

namespace {
int g_scalePercent = 100;
int g_safePercent = 0;

// An out-of-range value goes to the nearest bound, not to the default, which is only quoted in the
// message. The stored value stays as it was.
int clampLogged(const char* key, int v, int lo, int hi, int def) {
    if (v >= lo && v <= hi) return v;
    int c = std::clamp(v, lo, hi);
    logf("Interface settings: \"", key, "\" holds ", v, ", outside ", lo, " to ", hi, "; using ", c,
         " (default ", def, ")");
    return c;
}

void apply() {
    Canvas::setInterfaceScale(static_cast<float>(g_scalePercent) / 100.0f);
    Canvas::setSafeAreaMargin(static_cast<float>(g_safePercent) / 100.0f);
}
} // namespace

void InterfaceSettings::load() {
    KeyValueStore& s = KeyValueStore::instance();
    g_scalePercent =
        clampLogged(kScaleKey, s.getInt(kScaleKey, 100), kMinScalePercent, kMaxScalePercent, 100);
    g_safePercent = clampLogged(kSafeAreaKey, s.getInt(kSafeAreaKey, 0), 0, kMaxSafeAreaPercent, 0);
    apply();
}

void InterfaceSettings::setScalePercent(int p) {
    p = std::clamp(p, kMinScalePercent, kMaxScalePercent);
    // An unchanged percentage causes neither a new layout scale nor a write to the store.
    if (p == g_scalePercent) return;
    g_scalePercent = p;
    apply();
    KeyValueStore::instance().setInt(kScaleKey, p);
}

void InterfaceSettings::setSafeAreaPercent(int p) {
    p = std::clamp(p, 0, kMaxSafeAreaPercent);
    if (p == g_safePercent) return;
    g_safePercent = p;
    apply();
    KeyValueStore::instance().setInt(kSafeAreaKey, p);
}

int InterfaceSettings::scalePercent() {
    return g_scalePercent;
}
int InterfaceSettings::safeAreaPercent() {
    return g_safePercent;
}

void InterfaceSettingSlider::declare(TypeBuilder<InterfaceSettingSlider>& t) {
    t.field("setting", &InterfaceSettingSlider::setting);
}

void InterfaceSettingSlider::Start() {
    auto* slider = gameObject()->getComponent<Slider>();
    if (!slider) {
        logf("InterfaceSettingSlider on '", gameObject()->path(), "': no Slider on the object; add one");
        return;
    }
    const bool scale = setting == InterfaceSetting::Scale;
    slider->wholeNumbers = true;
    slider->minValue = scale ? static_cast<float>(InterfaceSettings::kMinScalePercent) : 0.0f;
    slider->maxValue = static_cast<float>(scale ? InterfaceSettings::kMaxScalePercent
                                                : InterfaceSettings::kMaxSafeAreaPercent);
    // Showing the current setting must not come back as a change made by the user, hence no
    // notification.
    slider->setValueWithoutNotify(
        static_cast<float>(scale ? InterfaceSettings::scalePercent() : InterfaceSettings::safeAreaPercent()));
    // Remembering the slider keeps a repeated Start from adding a second listener to it.
    if (heard_.get() == slider) return;
    heard_ = slider;
    // The slider may keep this function longer than the component lives, so it holds a Ref and
    // does nothing once that is empty or the component is disabled.
    slider->addValueChangedListener([self = Ref<InterfaceSettingSlider>(this)](float v) {
        InterfaceSettingSlider* me = self.get();
        if (!me || !me->isActiveAndEnabled()) return;
        // Rounds rather than truncates, so 109.9999 becomes 110.
        int p = static_cast<int>(std::lround(v));
        if (me->setting == InterfaceSetting::Scale)
            InterfaceSettings::setScalePercent(p);
        else
            InterfaceSettings::setSafeAreaPercent(p);
    });
}

} // namespace engine

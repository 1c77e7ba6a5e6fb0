/*
 * Records the state a UI layout was made from as a flat run of 64-bit words, and later tells
 * whether that state still holds. A layout walk calls begin, then note for its objects, then end;
 * after that, changed describes everything again and compares. The same describe templates serve
 * both passes, with a Recorder or a Comparer as the sink, so fields come in the same order each
 * time. In words_ the objects' words come first and the canvases' follow.
 */
#include "engine/ui/UIChanges.h"

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cstring>
#include <string_view>
#include <type_traits>

namespace engine {
namespace detail {
// Declared by hand, so it must be kept the same as the definition.
Rect placeUIElement(GameObject* go, const Rect& parentRect); // RectTransform.cpp
}

namespace detail {

namespace {

// Values are taken a word at a time, into a record or compared with one: a look goes over every noted
// object, so it must be quick.
template <typename Sink> struct Words {
    Sink& sink;
    void word(uint64_t w) { sink.word(w); }
    // Splits a value into words, the last one filled up with zeros: 12 bytes give two words. The
    // comparison is of bits, so 0.0 and -0.0 differ while an unchanged NaN does not. Padding bytes
    // would be compared as well, so pass types that have none.
    template <typename T> void add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        size_t i = 0;
        for (; i + 8 <= sizeof(T); i += 8) {
            uint64_t w;
            std::memcpy(&w, bytes + i, 8);
            word(w);
        }
        if (i < sizeof(T)) {
            uint64_t w = 0;
            std::memcpy(&w, bytes + i, sizeof(T) - i);
            word(w);
        }
    }
    // Without this overload the generic add would take a string_view as its pointer and length,
    // and miss text edited in place. The length goes first and a tail word always follows: 5
    // characters give two words, 8 give three, the last of them zero.
    void add(std::string_view s) {
        word(s.size());
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            word(w);
        }
        uint64_t w = 0;
        std::memcpy(&w, s.data() + i, s.size() - i);
        word(w);
    }
    // Two floats share a word, so a colour costs two words.
    void add(const Color& c) {
        uint64_t a, b;
        const float rg[2] = {c.r, c.g}, ba[2] = {c.b, c.a};
        std::memcpy(&a, rg, 8);
        std::memcpy(&b, ba, 8);
        word(a);
        word(b);
    }
};

struct Recorder {
    std::vector<uint64_t>& out;
    void word(uint64_t w) { out.push_back(w); }
};

// Compares with a record, word for word; any difference, or a record of another length, is a change.
struct Comparer {
    const uint64_t* at;
    const uint64_t* end;
    bool differs = false;
    void word(uint64_t w) {
        // The description has outgrown the record; reading further would leave this object's
        // range.
        if (at == end) {
            differs = true;
            return;
        }
        differs |= *at++ != w;
    }
    bool same() const { return !differs && at == end; }
};

} // namespace

// Clearing keeps the vectors' capacity for the next walk. Do not call changed() between here and
// end(): canvasesFrom_ still belongs to the walk before.
void UIChanges::begin() {
    noted_.clear();
    words_.clear();
    noting_ = true;
}

void UIChanges::note(GameObject* go) {
    // Outside begin and end a call does nothing, so code that places elements may call this
    // without knowing whether a walk is being noted.
    if (!noting_) return;
    // Offsets are kept, not pointers, because words_ may reallocate as it grows.
    const size_t from = words_.size();
    Recorder r{words_};
    describe(*go, r);
    noted_.push_back({Ref<GameObject>(go), from, words_.size()});
}

void UIChanges::end() {
    canvasesFrom_ = words_.size();
    Recorder r{words_};
    describeCanvases(r);
    noting_ = false;
    // This also cancels an invalidate() made earlier, even one made during the walk.
    valid_ = true;
}

// The canvases are compared first, so a new screen size is reported without visiting the noted
// objects. Nothing is added to words_ here, so the pointers into it stay good throughout.
bool UIChanges::changed() const {
    if (!valid_) return true;
    const uint64_t* w = words_.data();
    Comparer canvases{w + canvasesFrom_, w + words_.size()};
    describeCanvases(canvases);
    if (!canvases.same()) return true;
    for (const Noted& n : noted_) {
        const GameObject* go = n.object.get();
        // An object destroyed since the walk is itself a change, and there is nothing left to
        // describe.
        if (!go) return true;
        Comparer c{w + n.from, w + n.to};
        describe(*go, c);
        if (!c.same()) return true;
    }
    return false;
}

// Describes one object for either sink. A field whose change should bring a new layout has to be
// added here. What is written may depend only on the object's present state, or two looks at an
// unchanged object would differ.
template <typename Sink> void UIChanges::describe(const GameObject& go, Sink& sink) {
    Words<Sink> m{sink};
    const Transform& t = go.transform();
    m.add(t.stamp()); // any change of the local placement or of the parent
    // Activity takes bit 0 and the child count the bits above: active with 3 children gives 7.
    m.add(static_cast<uint32_t>(go.activeInHierarchy()) | static_cast<uint32_t>(t.childCount()) << 1);
    const auto& comps = go.components();
    m.add(comps.size());
    for (size_t i = 0; i < comps.size(); ++i) {
        const Component* c = comps[i].get();
        // The address stands for the component's identity, so one put in place of another at a
        // different address counts even if their fields are equal.
        m.add(c);
        m.add(c->enabled());
        if (go.componentIs<RectTransform>(i)) {
            const auto* r = static_cast<const RectTransform*>(c);
            m.add(r->anchorMin);
            m.add(r->anchorMax);
            m.add(r->pivot);
            m.add(r->sizeDelta);
            m.add(r->anchoredPositionAsSet());
        } else if (go.componentIs<Graphic>(i)) {
            const auto* g = static_cast<const Graphic*>(c);
            m.add(g->color);
            m.add(g->tintColor);
            m.add(g->raycastTarget);
            if (go.componentIs<Image>(i)) {
                const auto* im = static_cast<const Image*>(c);
                // Only the pointer is noted: another sprite is a change, an edit inside the same
                // sprite is not.
                m.add(im->sprite.get());
                m.add(im->type);
                m.add(im->fillMethod);
                m.add(im->fillAmount);
                m.add(im->fillOrigin);
                m.add(im->fillClockwise);
                m.add(im->preserveAspect);
            } else if (go.componentIs<Text>(i)) {
                const auto* tx = static_cast<const Text*>(c);
                // The characters themselves are noted, so any edit shows, even one that keeps the
                // length.
                m.add(std::string_view(tx->text));
                m.add(tx->fontSize);
                m.add(tx->alignment);
                m.add(tx->fontStyle);
                m.add(std::string_view(tx->font));
            } else if (go.componentIs<RawImage>(i)) {
                const auto* ri = static_cast<const RawImage*>(c);
                m.add(ri->texture.get());
                m.add(ri->uvRect);
            }
        } else if (go.componentIs<CanvasGroup>(i)) {
            const auto* g = static_cast<const CanvasGroup*>(c);
            m.add(g->alpha);
            m.add(g->interactable);
            m.add(g->blocksRaycasts);
            m.add(g->ignoreParentGroups);
        } else if (go.componentIs<Mask>(i)) {
            m.add(static_cast<const Mask*>(c)->showMaskGraphic);
        }
    }
}

template <typename Sink> void UIChanges::describeCanvases(Sink& sink) {
    Words<Sink> m{sink};
    m.add(Screen::width());
    m.add(Screen::height());
    // Canvases are written in the order of this list, so a change of their order shows up as well.
    for (Canvas* c : Canvas::rootCanvases()) {
        m.add(c);
        // Its rectangle and scale, however the scaler works them out from the screen and the settings.
        m.add(placeUIElement(c->gameObject(), Rect{}));
        m.add(c->scale());
        m.add(c->renderMode);
        m.add(c->sortingOrder);
        // A canvas without a camera adds no words here, so gaining or losing one shifts all that
        // follows.
        if (Camera* cam = c->worldCamera.get()) {
            m.add(cam);
            m.add(cam->depth);
            m.add(cam->isActiveAndEnabled());
        }
        // A canvas inside a 3D object: the groups and placements above it count too.
        for (const Transform* p = c->transform().parent(); p; p = p->parent())
            m.add(p->stamp());
        // The combined results are noted, not the fields of each group above, so a change there
        // that leaves both results alike does not count by itself.
        if (GameObject* p = c->gameObject()->parent()) {
            m.add(CanvasGroup::groupAlpha(p));
            m.add(CanvasGroup::groupsBlockRaycasts(p));
        }
    }
}

} // namespace detail
} // namespace engine

// The UI pass: canvas draw lists as rounded panels, pictures, fills and text, in screen pixels.
#include "engine/ui/TextFit.h"
#include "engine/ui/UI.h"
#include "platform/Palette.h"
#include "platform/gl/Renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform::gl {

using engine::Color;
using engine::Rect;

namespace {

// Channel by channel, alpha included, so a half-transparent tint also halves the opacity of the
// colour under it.
Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// An exact match on purpose: white without a sprite stands for an image nobody coloured, and
// drawUI gives it a palette colour. A white of 0.99 counts as chosen and is kept.
bool isPlainWhite(Color c) {
    return c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1;
}

// Code points, not bytes: the caret counts characters.
std::string firstCharacters(const std::string& s, int n) {
    // One step takes a lead byte and then the UTF-8 continuation bytes (10xxxxxx) after it, so no
    // character is cut in two. With "aéb" and n = 2, i goes to 1, then 2, then 3, and three bytes
    // come back. A count of zero or less gives an empty string, one past the end the whole text.
    size_t i = 0;
    for (int k = 0; k < n && i < s.size(); ++k) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return s.substr(0, i);
}

// The caret blinks, and shows at once whenever the field gets the focus, the text changes or the
// caret moves, so the player sees where typing goes.
bool caretVisible(const engine::InputField& f) {
    using Clock = std::chrono::steady_clock;
    // One memory shared by all fields: asking about a different field restarts the blink. The
    // stored pointer is compared and not followed, so it may outlive its field.
    static const engine::InputField* field = nullptr;
    static std::string text;
    static int caret = -1;
    static Clock::time_point since;
    if (&f != field || f.text() != text || f.caretPosition() != caret) {
        field = &f;
        text = f.text();
        caret = f.caretPosition();
        since = Clock::now();
    }
    // Shown for the first 530 ms after a change, hidden for the next 530, and so on: at 1200 ms
    // the quotient is 2, so the caret is visible.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
    return (ms / 530) % 2 == 0;
}

} // namespace

// Finds the pixel size and line breaks that fit a label into its box, and keeps the answer in
// fits_ so an unchanged label is not measured again each frame. The reference points into fits_:
// use it before entries are removed.
const Renderer::FittedLabel& Renderer::fitLabel(const engine::Text& text, const Rect& r, float scale) {
    int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(text.fontSize) * scale)));
    int least = px;
    if (text.resizeTextForBestFit) {
        // Without a minimum of its own a label may shrink to half its font size. Size 20 at scale
        // 1.5 gives px = 30 and least = 15; the clamp keeps least from passing px.
        int min = text.resizeTextMinSize > 0 ? text.resizeTextMinSize : std::max(1, text.fontSize / 2);
        least = std::clamp(static_cast<int>(std::lround(static_cast<float>(min) * scale)), 1, px);
    }
    // The key holds what the fit depends on. The separator keeps digits at the end of the text
    // apart from the sizes, and scale needs no place because px and least already carry it.
    // Alignment is left out, since it moves the text but does not break it. A new input to the fit
    // must be added here, or stale results are returned.
    std::string key = text.text;
    key += '\x1f';
    key += std::to_string(px) + "," + std::to_string(least) + "," +
           std::to_string(static_cast<int>(text.fontStyle)) + "," +
           std::to_string(static_cast<int>(std::lround(r.width))) + "," +
           std::to_string(static_cast<int>(std::lround(r.height)));
    auto it = fits_.find(key);
    if (it != fits_.end()) {
        it->second.lastUsed = frameNumber_;
        return it->second;
    }
    engine::TextMeasure m;
    engine::FontStyle style = text.fontStyle;
    // Measured with the same text_ that later draws the picture, so the breaks chosen here agree
    // with the widths on screen.
    m.width = [this, style](const std::string& line, int size) {
        return static_cast<float>(text_.lineWidth(line, size, style));
    };
    m.lineHeight = [this, style](int size) { return static_cast<float>(text_.lineHeight(size, style)); };
    engine::FittedText f =
        engine::fitText(text.text, px, least, std::floor(r.width), std::floor(r.height), m);
    FittedLabel out;
    out.pixelSize = f.pixelSize;
    // Joined with line feeds and none at the end: drawUI takes a label without one as a single
    // line.
    for (size_t i = 0; i < f.lines.size(); ++i) {
        if (i) out.lines += '\n';
        out.lines += f.lines[i];
    }
    out.lastUsed = frameNumber_;
    return fits_.emplace(std::move(key), std::move(out)).first->second;
}

// Works out what part each object plays in its control, so that images without a sprite or colour
// get a fitting palette colour. The maps are keyed by raw object pointers, so drawUI rebuilds them
// before it looks anything up; an object without an entry is drawn as a panel.
void Renderer::buildRoles() {
    roles_.clear();
    fieldOfText_.clear();
    fieldOfBox_.clear();
    auto mark = [&](const engine::GameObject* go, Role r) {
        if (go) roles_[go] = r;
    };
    auto objectOf = [](const engine::Graphic* g) { return g ? g->gameObject() : nullptr; };
    for (engine::Selectable* s : engine::Selectable::all()) {
        const engine::GameObject* own = s->gameObject();
        // The sweep uses emplace, which leaves a role already given alone, while mark overwrites.
        // The fill and the handle lie inside the slider, so they must be marked after the sweep or
        // they would stay track.
        if (auto* slider = dynamic_cast<engine::Slider*>(s)) {
            // Everything inside a slider is track unless it is the fill or the handle.
            const_cast<engine::GameObject*>(own)->visit(
                [&](engine::GameObject* g) { roles_.emplace(g, Role::Track); });
            mark(own, Role::Track);
            if (slider->fillRect) mark(slider->fillRect->gameObject(), Role::Fill);
            if (slider->handleRect) mark(slider->handleRect->gameObject(), Role::Handle);
        } else if (auto* bar = dynamic_cast<engine::Scrollbar*>(s)) {
            mark(own, Role::Track);
            if (bar->handleRect) mark(bar->handleRect->gameObject(), Role::Handle);
        } else if (auto* toggle = dynamic_cast<engine::Toggle*>(s)) {
            mark(objectOf(s->tintedGraphic()), Role::Track);
            if (toggle->graphic) mark(toggle->graphic->gameObject(), Role::Fill);
        } else if (auto* field = dynamic_cast<engine::InputField*>(s)) {
            // Two lookups serve drawUI: the box's object tells whether the edge is drawn as
            // focused, the text's object tells where a caret belongs.
            mark(objectOf(s->tintedGraphic()), Role::Field);
            mark(own, Role::Field);
            fieldOfBox_[own] = field;
            if (field->textComponent) fieldOfText_[field->textComponent->gameObject()] = field;
        } else {
            mark(objectOf(s->tintedGraphic()), Role::Button);
        }
    }
}

// Resets the whole vertex first, so shape parameters must be set after this call, as roundedBox
// and the radial fill do.
void Renderer::screenVertex(QuadVertex& v, float x, float y, float u, float t, Color c, float lx, float ly) {
    v = {};
    v.pos[0] = x;
    v.pos[1] = y;
    v.uv[0] = u;
    v.uv[1] = t;
    v.color[0] = c.r;
    v.color[1] = c.g;
    v.color[2] = c.b;
    v.color[3] = c.a;
    v.local[0] = lx;
    v.local[1] = ly;
}

// The uv holds a corner in x, y and a size in z, w. Corners run top left, top right, bottom right,
// bottom left, with y down the screen.
void Renderer::screenPicture(const Rect& r, engine::Vec4 uv, Color c, GLuint texture) {
    QuadVertex q[4];
    screenVertex(q[0], r.x, r.y, uv.x, uv.y, c);
    screenVertex(q[1], r.xMax(), r.y, uv.x + uv.z, uv.y, c);
    screenVertex(q[2], r.xMax(), r.yMax(), uv.x + uv.z, uv.y + uv.w, c);
    screenVertex(q[3], r.x, r.yMax(), uv.x, uv.y + uv.w, c);
    quad(q, texture);
}

// Turns the draw list into quads in list order and draws them in one flush at the end. Depth
// testing is off, so order alone decides what covers what. The quad buffers are cleared at the
// start: quads still waiting from an earlier pass would be lost, so flush those first.
void Renderer::drawUI(const std::vector<engine::UIDrawItem>& items, int width, int height) {
    if (items.empty()) return;
    buildRoles();
    quadVertices_.clear();
    quadBatches_.clear();
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);

    auto picture = [this](Rect r, engine::Vec4 uv, Color c, GLuint tex) { screenPicture(r, uv, c, tex); };
    auto roundedBox = [&](Rect r, Color c, float radius) {
        // The shader cuts the corners from the distance to the centre in pixels, hence the local
        // coordinates of plus and minus half the size. The radius is held to half the shorter
        // side: a 100 x 20 box asked for 14 gets 10 and becomes a pill.
        float hw = r.width * 0.5f, hh = r.height * 0.5f;
        radius = std::clamp(radius, 0.0f, std::min(hw, hh));
        QuadVertex q[4];
        screenVertex(q[0], r.x, r.y, 0, 0, c, -hw, -hh);
        screenVertex(q[1], r.xMax(), r.y, 1, 0, c, hw, -hh);
        screenVertex(q[2], r.xMax(), r.yMax(), 1, 1, c, hw, hh);
        screenVertex(q[3], r.x, r.yMax(), 0, 1, c, -hw, hh);
        for (QuadVertex& v : q) {
            v.params[0] = 2;
            v.params[1] = hw;
            v.params[2] = hh;
            v.params[3] = radius;
        }
        quad(q, cache_.white());
    };

    for (const engine::UIDrawItem& item : items) {
        Rect r = item.rect;
        if (r.width <= 0 || r.height <= 0 || item.color.a <= 0.001f) continue;
        Rect clip = Rect::intersect(item.clip, Rect{0, 0, fw, fh});
        if (clip.width <= 0 || clip.height <= 0) continue;
        // Half a pixel of tolerance, so a clip that covers the screen but for rounding counts as
        // none.
        bool clipped = clip.x > 0.5f || clip.y > 0.5f || clip.xMax() < fw - 0.5f || clip.yMax() < fh - 0.5f;
        setScissor(clipped ? &clip : nullptr, width, height);
        ++stats_.uiItems;
        float scale = item.canvas ? item.canvas->scale() : 1.0f;

        if (auto* image = dynamic_cast<const engine::Image*>(item.graphic)) {
            float fill = image->visibleFill();
            if (fill <= 0) continue;
            const engine::Sprite* sp = image->sprite.get();
            Color c = item.color;
            Role role = Role::Panel;
            if (auto it = roles_.find(item.object); it != roles_.end()) role = it->second;
            // The test looks at the image's own colour, not the item's. The item's colour is
            // multiplied in afterwards, so a tint or fade it carries still shows on the palette
            // colour.
            if (!sp && isPlainWhite(image->color)) {
                Color base = role == Role::Button   ? palette::kButton
                             : role == Role::Track  ? palette::kTrack
                             : role == Role::Fill   ? palette::kAccent
                             : role == Role::Handle ? palette::kHandle
                             : role == Role::Field  ? palette::kField
                                                    : palette::kPanel;
                c = times(base, item.color);
            }
            engine::Vec4 uv =
                sp ? engine::Vec4(sp->uvRect.x, sp->uvRect.y, sp->uvRect.width, sp->uvRect.height)
                   : engine::Vec4(0, 0, 1, 1);
            if (sp && image->preserveAspect && sp->rect.width > 0 && sp->rect.height > 0) {
                // Shrinks the longer side and centres the rest. A square sprite in a 200 x 100 box
                // has aspect 1 against 2, so the width becomes 100 and x moves right by 50.
                float aspect = sp->rect.width / sp->rect.height;
                if (r.width / r.height > aspect) {
                    float w = r.height * aspect;
                    r.x += (r.width - w) * 0.5f;
                    r.width = w;
                } else {
                    float h = r.width / aspect;
                    r.y += (r.height - h) * 0.5f;
                    r.height = h;
                }
            }
            bool filled = image->type == engine::ImageType::Filled && fill < 1.0f;
            if (filled && image->fillMethod == engine::FillMethod::Radial360) {
                // Here local y points up, unlike in roundedBox, because the shader measures the
                // angle of the cut that way.
                QuadVertex q[4];
                screenVertex(q[0], r.x, r.y, uv.x, uv.y, c, -1, 1);
                screenVertex(q[1], r.xMax(), r.y, uv.x + uv.z, uv.y, c, 1, 1);
                screenVertex(q[2], r.xMax(), r.yMax(), uv.x + uv.z, uv.y + uv.w, c, 1, -1);
                screenVertex(q[3], r.x, r.yMax(), uv.x, uv.y + uv.w, c, -1, -1);
                // A plain radial fill (a timer, a gauge) is a disc; a sprite keeps its own shape.
                float shape = sp ? 1.0f : 2.0f;
                for (QuadVertex& v : q) {
                    // The sign of the last parameter gives the direction and its size the shape: 1
                    // is a clockwise sprite, -2 a disc the other way round. The parameters are not
                    // interpolated, so all four corners get the same.
                    v.params[0] = 3;
                    v.params[1] = fill;
                    v.params[2] = static_cast<float>(std::clamp(image->fillOrigin, 0, 3));
                    v.params[3] = image->fillClockwise ? shape : -shape;
                }
                quad(q, sp ? cache_.texture(sp->texture) : cache_.white());
                continue;
            }
            if (filled && image->fillMethod == engine::FillMethod::Horizontal) {
                // The uv is cut along with the box, so the picture is uncovered rather than
                // squeezed. From the right at 0.25, a box at x = 100 and 200 wide starts at 250,
                // and its uv three quarters along. Set x before the width, because xMax() depends
                // on both.
                float w = r.width * fill;
                if (image->fillOrigin == 1) { // from the right
                    r.x = r.xMax() - w;
                    uv.x += uv.z * (1 - fill);
                }
                r.width = w;
                uv.z *= fill;
            } else if (filled && image->fillMethod == engine::FillMethod::Vertical) {
                // With y down, a fill from the top keeps its y and one from the bottom moves it:
                // at 0.25 a box at y = 10 and 80 high starts at 70 and is 20 high.
                float h = r.height * fill;
                if (image->fillOrigin == 1) { // from the top
                    r.height = h;
                    uv.w *= fill;
                } else {
                    r.y = r.yMax() - h;
                    r.height = h;
                    uv.y += uv.w * (1 - fill);
                    uv.w *= fill;
                }
            }
            if (sp) {
                picture(r, uv, c, cache_.texture(sp->texture));
            } else {
                // A panel over the whole screen gets square corners, or the scene behind would
                // show through at the four corners.
                bool fullScreen =
                    r.x <= 0.5f && r.y <= 0.5f && r.xMax() >= fw - 0.5f && r.yMax() >= fh - 0.5f;
                float radius = fullScreen ? 0.0f : palette::kCornerRadius * scale;
                if (role == Role::Field) {
                    auto f = fieldOfBox_.find(item.object);
                    bool focused = f != fieldOfBox_.end() && f->second->isFocused();
                    Color edge = focused ? palette::kAccent : palette::kTrack;
                    edge.a *= item.color.a;
                    // The border is a larger box under the field's own. Taking the border's width
                    // off the radius keeps both curves concentric.
                    float e = std::max(2.0f, 3.0f * scale);
                    roundedBox(r, edge, radius);
                    r = Rect{r.x + e, r.y + e, r.width - 2 * e, r.height - 2 * e};
                    radius = std::max(0.0f, radius - e);
                }
                roundedBox(r, c, radius);
            }
        } else if (auto* raw = dynamic_cast<const engine::RawImage*>(item.graphic)) {
            picture(r, raw->uvRect, item.color, cache_.texture(raw->texture));
        } else if (auto* text = dynamic_cast<const engine::Text*>(item.graphic)) {
            int column = static_cast<int>(text->alignment) % 3; // 0 left, 1 centre, 2 right
            int row = static_cast<int>(text->alignment) / 3;    // 0 upper, 1 middle, 2 lower
            const FittedLabel& fitted = fitLabel(*text, r, scale);
            int px = fitted.pixelSize;
            // The lines are already broken to fit, so the wrap width gets two font sizes of slack
            // to keep a line from breaking again: a width of 200.5 at 16 pixels gives 201 + 32 =
            // 233.
            int wrap = fitted.lines.find('\n') == std::string::npos
                           ? 0
                           : std::max(1, static_cast<int>(std::ceil(r.width)) + 2 * px);
            const TextCache::Picture* pic = text_.picture(fitted.lines, px, text->fontStyle, wrap, column);
            // Without a picture the text counts as one line high and no width, which still gives
            // the caret a place.
            float tw = pic ? static_cast<float>(pic->width) : 0.0f;
            float th = pic ? static_cast<float>(pic->height)
                           : static_cast<float>(text_.lineHeight(px, text->fontStyle));
            float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - tw) * 0.5f : r.xMax() - tw;
            float y = row == 0 ? r.y : row == 1 ? r.y + (r.height - th) * 0.5f : r.yMax() - th;
            // Whole pixels, so the texels of the text fall on screen pixels and stay sharp.
            x = std::round(x);
            y = std::round(y);
            if (pic) picture(Rect{x, y, tw, th}, engine::Vec4(0, 0, 1, 1), item.color, pic->texture);
            // The caret of the field being edited.
            auto f = fieldOfText_.find(item.object);
            // The focus is tested before caretVisible, so that fields without it do not restart
            // the blink.
            if (f != fieldOfText_.end() && f->second->isFocused() && caretVisible(*f->second)) {
                std::string before = firstCharacters(f->second->text(), f->second->caretPosition());
                float lineH = static_cast<float>(text_.lineHeight(px, text->fontStyle));
                float cx = x + static_cast<float>(text_.lineWidth(before, px, text->fontStyle));
                // Nothing typed means nothing to measure: the caret goes where the alignment would
                // put the first character.
                if (f->second->text().empty()) {
                    cx = column == 0 ? r.x : column == 1 ? r.x + r.width * 0.5f : r.xMax();
                    y = row == 0 ? r.y : row == 1 ? r.y + (r.height - lineH) * 0.5f : r.yMax() - lineH;
                }
                float cw = std::max(1.0f, std::round(2.0f * scale));
                Color cc = palette::kCaret;
                cc.a *= item.color.a;
                picture(Rect{std::round(cx), y + lineH * 0.1f, cw, lineH * 0.8f}, engine::Vec4(0, 0, 1, 1),
                        cc, cache_.white());
            }
        }
    }
    setScissor(nullptr, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target keeps its coverage: half-transparent over
    // opaque stays 0.5 + 0.5 = 1, where the colour factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    flushQuads(glm::ortho(0.0f, fw, fh, 0.0f, -1.0f, 1.0f));
    // Depth writes must come back on, since glClear leaves the depth buffer alone while they are
    // masked. Blending stays on and the depth test off for whatever draws next.
    glDepthMask(GL_TRUE);
}

} // namespace platform::gl

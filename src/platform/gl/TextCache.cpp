/*
 * Looks strings up by a key made of their text and layout, and on a miss renders them with SDL_ttf
 * and uploads the result as a GL texture. init() must succeed first, because font() opens the
 * paths it finds. Fonts are opened on demand and shared by drawing and measuring, while pictures
 * carry the number of the frame that last asked for them. endFrame() advances that number and
 * drops stale pictures. Drawing, endFrame() and destruction make GL calls, so they need the
 * context current.
 */
#include "platform/gl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>

namespace platform::gl {

namespace {
// Age is tested only on every 60th frame, so a picture can outlive this limit: one last used in
// frame 10 passes the test at 180 (age 170) and goes at 240 (age 230).
constexpr long long kKeepFrames = 180;
constexpr int kMinPixels = 4, kMaxPixels = 400;

// The first directory holding the file wins; an empty string means not found. The error_code form
// of exists() reports an unreadable directory as a miss instead of throwing.
std::string findFont(const char* file) {
    const char* dirs[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                          "/usr/local/share/fonts/"};
    for (const char* d : dirs) {
        std::filesystem::path p = std::filesystem::path(d) / file;
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) return p.string();
    }
    return {};
}
} // namespace

// Fonts must be closed before TTF_Quit(), and null ones are skipped because font() also stores
// failed opens.
TextCache::~TextCache() {
    for (auto& [k, e] : entries_)
        glDeleteTextures(1, &e.picture.texture);
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (started_) TTF_Quit();
}

// Only the regular face is required. The other paths may stay empty, and font() then has SDL_ttf
// imitate the style from the regular face.
bool TextCache::init(std::string& error) {
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf: ") + TTF_GetError();
        return false;
    }
    started_ = true;
    regularPath_ = findFont("DejaVuSans.ttf");
    if (regularPath_.empty()) {
        error = "the DejaVu fonts (fonts-dejavu-core) are not installed";
        return false;
    }
    boldPath_ = findFont("DejaVuSans-Bold.ttf");
    italicPath_ = findFont("DejaVuSans-Oblique.ttf");
    boldItalicPath_ = findFont("DejaVuSans-BoldOblique.ttf");
    return true;
}

TTF_Font* TextCache::font(int pixelSize, engine::FontStyle style) {
    pixelSize = std::clamp(pixelSize, kMinPixels, kMaxPixels);
    // The key is built after clamping, so requests for sizes 1 and 4 share one font.
    auto key = std::make_pair(pixelSize, static_cast<int>(style));
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const std::string* path = &regularPath_;
    int fallbackStyle = TTF_STYLE_NORMAL;
    switch (style) {
    case engine::FontStyle::Bold:
        if (!boldPath_.empty())
            path = &boldPath_;
        else
            fallbackStyle = TTF_STYLE_BOLD;
        break;
    case engine::FontStyle::Italic:
        if (!italicPath_.empty())
            path = &italicPath_;
        else
            fallbackStyle = TTF_STYLE_ITALIC;
        break;
    case engine::FontStyle::BoldAndItalic:
        if (!boldItalicPath_.empty())
            path = &boldItalicPath_;
        else
            fallbackStyle = TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
        break;
    case engine::FontStyle::Normal:
        break;
    }
    TTF_Font* f = TTF_OpenFont(path->c_str(), pixelSize);
    if (f) {
        TTF_SetFontStyle(f, fallbackStyle);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    }
    // A failed open is stored as null too, so the same size and style is not tried again on later
    // calls.
    fonts_[key] = f;
    return f;
}

int TextCache::lineWidth(const std::string& text, int pixelSize, engine::FontStyle style) {
    TTF_Font* f = font(pixelSize, style);
    int w = 0, h = 0;
    if (!f || text.empty() || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

int TextCache::lineHeight(int pixelSize, engine::FontStyle style) {
    TTF_Font* f = font(pixelSize, style);
    // With no font the requested size, unclamped, stands in for the line height.
    return f ? TTF_FontLineSkip(f) : pixelSize;
}

const TextCache::Picture* TextCache::picture(const std::string& text, int pixelSize, engine::FontStyle style,
                                             int wrapWidth, int align) {
    if (text.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, kMinPixels, kMaxPixels);
    // The text goes last because it may itself contain '|'; the numbers before it cannot, so two
    // different requests never share a key. Size 16, style 0, wrap 200, centred "Hi" gives
    // "16|0|200|1|Hi".
    std::string key = std::to_string(pixelSize) + '|' + std::to_string(static_cast<int>(style)) + '|' +
                      std::to_string(wrapWidth) + '|' + std::to_string(align) + '|' + text;
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.picture;
    }
    TTF_Font* f = font(pixelSize, style);
    if (!f) return nullptr;
    // Alignment is state of the shared font, so it is set before each drawing; otherwise the
    // previous caller's choice would carry over.
    TTF_SetFontWrappedAlign(f, align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                               : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                            : TTF_WRAPPED_ALIGN_LEFT);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s =
        wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrapWidth))
                      : TTF_RenderUTF8_Blended(f, text.c_str(), white);
    if (!s) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    Entry e;
    e.lastUsed = frame_;
    e.picture.width = rgba->w;
    e.picture.height = rgba->h;
    glGenTextures(1, &e.picture.texture);
    glBindTexture(GL_TEXTURE_2D, e.picture.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row length counts pixels and the pitch counts bytes, four to a pixel. A padded row of 416
    // bytes is 104 pixels long even if the picture is 101 wide; without this the rows would slant.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    // Unpack settings belong to the context, so the row length goes back to 0 (tightly packed) for
    // later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    // An unordered_map keeps its elements in place when it grows, so the returned pointer holds
    // until endFrame() erases the entry.
    return &(entries_[key] = e).picture;
}

void TextCache::endFrame() {
    ++frame_;
    if (frame_ % 60) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            glDeleteTextures(1, &it->second.picture.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace platform::gl

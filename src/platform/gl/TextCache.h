#pragma once
// UI text through SDL2_ttf: each distinct string (with its size, style, wrap width and alignment) is
// drawn once into a texture and kept while it is on screen.
#include "engine/ui/Text.h"

#include <epoxy/gl.h>

#include <map>
#include <string>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace platform::gl {

class TextCache {
  public:
    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// @brief Starts SDL_ttf and finds the fonts; false with a reason.
    bool init(std::string& error);

    /// @brief A white picture of the text (alpha = coverage); width and height in pixels.
    struct Picture {
        GLuint texture = 0;
        int width = 0, height = 0;
    };
    /// @param wrapWidth pixels; lines break to fit it (0: no wrapping)
    /// @param align 0 left, 1 centre, 2 right (for wrapped lines)
    const Picture* picture(const std::string& text, int pixelSize, engine::FontStyle style, int wrapWidth,
                           int align);
    /// @brief Width in pixels of a single line of text.
    int lineWidth(const std::string& text, int pixelSize, engine::FontStyle style);
    /// @brief Height of one line in pixels.
    int lineHeight(int pixelSize, engine::FontStyle style);
    /// @brief Forgets the pictures not drawn for a while; call once per frame.
    void endFrame();

  private:
    TTF_Font* font(int pixelSize, engine::FontStyle style);
    struct Entry {
        Picture picture;
        long long lastUsed = 0;
    };
    std::unordered_map<std::string, Entry> entries_;
    std::map<std::pair<int, int>, TTF_Font*> fonts_;
    std::string regularPath_, boldPath_, italicPath_, boldItalicPath_;
    long long frame_ = 0;
    bool started_ = false;
};

} // namespace platform::gl

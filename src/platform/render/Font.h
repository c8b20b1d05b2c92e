#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/render/SpriteAtlas.h"

namespace engine {

// Calls emit with each code point of a UTF-8 text, without allocating. A byte that does not start a
// well-formed sequence (overlong forms and surrogates included) reads as U+FFFD, so a broken text still
// lays out glyph by glyph.
template <class Emit>
void ForEachCodepoint(std::string_view text, Emit&& emit) {
    constexpr char32_t kReplacement = 0xFFFD;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            emit(static_cast<char32_t>(lead));
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, minimum = 0x10000;
        } else {
            emit(kReplacement);
            ++i;
            continue;
        }
        int taken = 1;
        while (taken < length && i + taken < text.size() &&
               (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
            ++taken;
        }
        const bool complete = taken == length;
        const bool valid =
            complete && code >= minimum && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        emit(valid ? code : kReplacement);
        i += taken;
    }
}

// The code points of a UTF-8 text, as ForEachCodepoint reads them.
inline std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    ForEachCodepoint(text, [&out](char32_t c) { out.push_back(c); });
    return out;
}

// One glyph of a bitmap font: its image (none for a blank such as the space) and how far the pen moves
// on after it, in design pixels.
struct BitmapGlyph {
    std::shared_ptr<const Sprite> sprite;
    float advance = 0.0f;
};

// A font resource: a TrueType file that text labels open by path, or a bitmap font whose glyphs are
// sprites of one atlas.
class Font {
  public:
    enum class Kind { kTrueType, kBitmap };

    static std::shared_ptr<const Font> TrueType(std::string name, std::string filePath) {
        auto font = std::shared_ptr<Font>(new Font(Kind::kTrueType, std::move(name)));
        font->filePath_ = std::move(filePath);
        return font;
    }

    // lineHeight and spacing are in design pixels; spacing is added after every glyph but the last.
    static std::shared_ptr<const Font> Bitmap(std::string name, std::shared_ptr<const SpriteAtlas> images,
                                              std::map<char32_t, BitmapGlyph> glyphs, float lineHeight,
                                              float spacing) {
        auto font = std::shared_ptr<Font>(new Font(Kind::kBitmap, std::move(name)));
        font->images_ = std::move(images);
        font->glyphs_ = std::move(glyphs);
        font->lineHeight_ = lineHeight;
        font->spacing_ = spacing;
        return font;
    }

    Kind kind() const { return kind_; }
    bool isBitmap() const { return kind_ == Kind::kBitmap; }
    // The bare name it was loaded under ("main", "numFont_0").
    const std::string& name() const { return name_; }

    // TrueType: the font file, ready for TextLabel::fontPath. Empty for a bitmap font.
    const std::string& filePath() const { return filePath_; }

    // Bitmap: the glyph of a code point, or null when the font has none (always null for TrueType).
    const BitmapGlyph* Glyph(char32_t codePoint) const {
        const auto it = glyphs_.find(codePoint);
        return it == glyphs_.end() ? nullptr : &it->second;
    }
    // Bitmap: the glyphs of a UTF-8 text in order; characters the font lacks are left out.
    std::vector<const BitmapGlyph*> Glyphs(std::string_view utf8) const {
        std::vector<const BitmapGlyph*> out;
        for (const char32_t c : DecodeUtf8(utf8)) {
            if (const BitmapGlyph* glyph = Glyph(c)) out.push_back(glyph);
        }
        return out;
    }
    size_t glyphCount() const { return glyphs_.size(); }
    float lineHeight() const { return lineHeight_; }
    float spacing() const { return spacing_; }
    // Bitmap: the atlas holding the glyph images (the glyph sprites keep it alive as well).
    const std::shared_ptr<const SpriteAtlas>& images() const { return images_; }

  private:
    Font(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

    Kind kind_;
    std::string name_;
    std::string filePath_;
    std::shared_ptr<const SpriteAtlas> images_;
    std::map<char32_t, BitmapGlyph> glyphs_;
    float lineHeight_ = 0.0f;
    float spacing_ = 0.0f;
};

}  // namespace engine

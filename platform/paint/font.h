// Fonts for the painter: a TrueType face found by fontconfig (or given as bytes), rendered at a
// size in points at 96 dots per inch, with antialiased glyphs cached on first use.
//
// Text is in the toolkit's character set, Windows-1252: one byte a character.
#pragma once

#include "platform/paint/pixels.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace paint {

class Face;  // a loaded font file

class Font {
public:
    // The face that fontconfig answers for `family` (bold or not); when that face is not the
    // family asked for, each of `fallbacks` is tried in turn, and the last answer is kept.
    static Font find(const std::string& family, double points, bool bold,
                     const std::vector<std::string>& fallbacks);
    // A face from the bytes of a font file.
    static Font from_bytes(std::vector<std::uint8_t> file_bytes, double points);

    Font();
    ~Font();
    Font(const Font&);
    Font& operator=(const Font&);

    // The family name of the face in use (for the README and tests).
    const std::string& family() const;
    // Pixels from the top of a line to the baseline, and from one line's top to the next.
    int ascent() const;
    int line_height() const;
    // The advance width of a run of text in pixels, kerning included.
    int measure(std::string_view text) const;

    // Draws a run of text with the left end of its line box at x and its top at y, blending
    // `colour` into the target by glyph coverage, only inside `clip`.
    void draw(PixelView target, const Rect& clip, int x, int y, std::string_view text, Rgb colour) const;

private:
    std::shared_ptr<struct FontImpl> impl_;
};

}  // namespace paint

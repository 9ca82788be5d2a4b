// The software painter: draws rounded rectangles, lines, pictures and text into a 32-bit pixel
// buffer, within a clip rectangle. All places and sizes are in pixels.
#pragma once

#include "platform/paint/font.h"
#include "platform/paint/pixels.h"
#include "platform/pictures/picture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace paint {

// One laid-out line of a caption: its bytes and its left edge relative to the label's left edge.
struct CaptionLine {
    std::string text;
    int x = 0;
    friend bool operator==(const CaptionLine&, const CaptionLine&) = default;
};

// Lays out a caption in a label of the given width: a carriage return (13) ends a line (two in a
// row leave an empty line); a line wider than the label breaks at the last space that fits, the
// rest going on the next line (a word wider than the label alone stays whole, and is cut by the
// label's edges); each line is centred. `measure` gives the width of a run of text in pixels.
std::vector<CaptionLine> layout_caption(std::string_view caption, int width,
                                        const std::function<int(std::string_view)>& measure);

class Painter {
public:
    // Paints into `target`, only inside `clip` (itself cut to the target's size).
    Painter(PixelView target, Rect clip);

    const Rect& clip() const { return clip_; }

    void fill_rect(Rect r, Rgb colour);
    // A rectangle with rounded corners of the given radius. With a fill, the inside is filled;
    // the border, if border_width > 0, is drawn inside the bounds.
    void rounded_rect(Rect bounds, int radius, const Rgb* fill, int border_width, Rgb border);
    // A line of the given width between two points; the width is centred on the line.
    void line(int x1, int y1, int x2, int y2, int width, Rgb colour);
    // The picture at its own size from dest's top-left corner (cut at dest), or stretched to dest.
    // Transparent pixels leave what lies behind.
    void picture(const pictures::Picture& pic, Rect dest, bool stretch);
    // A caption laid out as layout_caption says, the first line at the top of `box`, cut at `box`.
    void caption(const Font& font, std::string_view text, Rect box, Rgb colour);

private:
    PixelView target_;
    Rect clip_;
};

}  // namespace paint

// The software painter. Shapes and lines are crisp: a pixel is painted when its centre lies
// inside the shape, so the same call always paints the same pixels. Everything is written a row
// at a time, inside the clip rectangle only.
#include "platform/paint/painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace paint {

// --- Captions ---------------------------------------------------------------------------------

namespace {

std::string_view trim_left(std::string_view s) {
    const auto start = s.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view{} : s.substr(start);
}

std::string_view trim_right(std::string_view s) {
    const auto end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

// Breaks one line of a caption (no carriage returns in it) into lines that fit `width`, at
// spaces; the spaces at a break belong to neither line.
void wrap(std::string_view rest, int width, const std::function<int(std::string_view)>& measure,
          const std::function<void(std::string_view)>& add) {
    while (measure(rest) > width) {
        // The end of the longest run of whole words that fits, or of the first word if even that
        // one is too wide.
        std::size_t cut = std::string_view::npos;
        for (auto space = rest.find(' '); space != std::string_view::npos; space = rest.find(' ', space + 1)) {
            const std::string_view head = trim_right(rest.substr(0, space));
            if (head.empty()) continue;
            if (measure(head) > width) {
                if (cut == std::string_view::npos) cut = space;
                break;
            }
            cut = space;
        }
        if (cut == std::string_view::npos) break;  // a single word: it stays whole
        add(trim_right(rest.substr(0, cut)));
        rest = trim_left(rest.substr(cut));
        if (rest.empty()) return;
    }
    add(rest);
}

}  // namespace

std::vector<CaptionLine> layout_caption(std::string_view caption, int width,
                                        const std::function<int(std::string_view)>& measure) {
    std::vector<CaptionLine> lines;
    if (caption.empty()) return lines;
    const auto add = [&](std::string_view text) { lines.push_back({std::string(text), (width - measure(text)) / 2}); };
    for (std::size_t start = 0;;) {
        const auto end = caption.find('\r', start);
        wrap(caption.substr(start, end == std::string_view::npos ? end : end - start), width, measure, add);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

// --- The painter ------------------------------------------------------------------------------

namespace {

// Paints the pixels x0 <= x < x1 of row y that lie inside `clip` (whose rows the caller keeps to).
void span(const PixelView& target, const Rect& clip, int y, int x0, int x1, Rgb colour) {
    x0 = std::max(x0, clip.x);
    x1 = std::min(x1, clip.right());
    if (x0 < x1) std::fill(target.row(y) + x0, target.row(y) + x1, colour);
}

// How many pixels a rounded corner takes off the end of a row, for the row `i` rows in from the
// top or bottom edge, when the corners are quarter ellipses of radii rx and ry: the pixels whose
// centres lie outside the curve.
int corner_cut(int i, int rx, int ry) {
    if (i >= ry || rx == 0) return 0;
    const double dy = (ry - (i + 0.5)) / ry;  // from the corner's centre to the row's middle, in radii
    const double inside = rx * std::sqrt(1.0 - dy * dy);
    return std::clamp(static_cast<int>(std::ceil(rx - inside - 0.5)), 0, rx);
}

// The source pixel of a destination pixel `offset` pixels into a run of `to` pixels that shows
// `from` source pixels: the one under the destination pixel's centre.
int nearest(int offset, int from, int to) {
    return static_cast<int>((2 * static_cast<long long>(offset) + 1) * from / (2 * static_cast<long long>(to)));
}

// A picture's pixel over the target's: transparent pixels (alpha 0) leave it as it is.
void put(Rgb& out, pictures::Argb in) {
    if ((in >> 24) != 0) out = in & 0x00FFFFFFu;
}

}  // namespace

Painter::Painter(PixelView target, Rect clip)
    : target_(target), clip_(clip.intersect({0, 0, target.width, target.height})) {}

void Painter::fill_rect(Rect r, Rgb colour) {
    const Rect area = r.intersect(clip_);
    for (int y = area.y; y < area.bottom(); ++y) std::fill_n(target_.row(y) + area.x, area.w, colour);
}

void Painter::rounded_rect(Rect bounds, int radius, const Rgb* fill, int border_width, Rgb border) {
    if (bounds.empty()) return;
    const int rx = std::clamp(radius, 0, bounds.w / 2), ry = std::clamp(radius, 0, bounds.h / 2);
    const int bw = std::max(border_width, 0);
    // The inside of the border: the bounds moved in by its width, its corners about the same centres.
    const Rect inner{bounds.x + bw, bounds.y + bw, bounds.w - 2 * bw, bounds.h - 2 * bw};
    const int inner_rx = std::max(rx - bw, 0), inner_ry = std::max(ry - bw, 0);

    const int top = std::max(bounds.y, clip_.y), bottom = std::min(bounds.bottom(), clip_.bottom());
    for (int y = top; y < bottom; ++y) {
        const int cut = corner_cut(std::min(y - bounds.y, bounds.bottom() - 1 - y), rx, ry);
        const int left = bounds.x + cut, right = bounds.right() - cut;
        if (inner.empty() || y < inner.y || y >= inner.bottom()) {  // only border on this row
            span(target_, clip_, y, left, right, border);
            continue;
        }
        const int inner_cut = corner_cut(std::min(y - inner.y, inner.bottom() - 1 - y), inner_rx, inner_ry);
        const int inner_left = std::max(inner.x + inner_cut, left);
        const int inner_right = std::min(inner.right() - inner_cut, right);
        if (bw > 0) {
            span(target_, clip_, y, left, inner_left, border);
            span(target_, clip_, y, inner_right, right, border);
        }
        if (fill != nullptr) span(target_, clip_, y, inner_left, inner_right, *fill);
    }
}

void Painter::line(int x1, int y1, int x2, int y2, int width, Rgb colour) {
    width = std::max(width, 1);
    // Taken from left to right (or downwards), a line covers the same pixels whichever end it was
    // given from.
    if (x2 < x1 || (x2 == x1 && y2 < y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 && dy == 0) {
        fill_rect({x1 - width / 2, y1 - width / 2, width, width}, colour);
        return;
    }
    // The line is the band of `width` pixels about the segment between the two end pixels'
    // centres, reaching half a pixel past each of them. Along it, t runs from the first end; across
    // it, s runs along a normal that points down or right, so that an even width puts its extra
    // half on the upper or left side: a horizontal line of width 8 at y covers rows y-4 to y+3.
    const double length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length;
    double nx = -uy, ny = ux;
    if (nx + ny < 0 || (nx + ny == 0 && nx < 0)) {
        nx = -nx;
        ny = -ny;
    }
    const double half = width / 2.0;

    // The pixels that can be inside: the box of the band's corners (which holds the first end,
    // the origin here) with a pixel to spare, cut to the clip.
    double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    for (const double t : {-0.5, length + 0.5}) {
        for (const double s : {-half, half}) {
            const double cx = t * ux + s * nx, cy = t * uy + s * ny;
            min_x = std::min(min_x, cx), max_x = std::max(max_x, cx);
            min_y = std::min(min_y, cy), max_y = std::max(max_y, cy);
        }
    }
    const Rect candidates = Rect{x1 + static_cast<int>(std::floor(min_x)) - 1, y1 + static_cast<int>(std::floor(min_y)) - 1,
                                 static_cast<int>(std::ceil(max_x - min_x)) + 3, static_cast<int>(std::ceil(max_y - min_y)) + 3}
                                .intersect(clip_);
    for (int y = candidates.y; y < candidates.bottom(); ++y) {
        Rgb* row = target_.row(y);
        const int oy = y - y1;
        for (int x = candidates.x; x < candidates.right(); ++x) {
            const int ox = x - x1;
            const double t = ox * ux + oy * uy, s = ox * nx + oy * ny;
            if (t >= -0.5 && t < length + 0.5 && s >= -half && s < half) row[x] = colour;
        }
    }
}

void Painter::picture(const pictures::Picture& pic, Rect dest, bool stretch) {
    if (pic.width() <= 0 || pic.height() <= 0 || dest.empty()) return;
    const Rect shown = stretch ? dest : Rect{dest.x, dest.y, std::min(dest.w, pic.width()), std::min(dest.h, pic.height())};
    const Rect area = shown.intersect(clip_);
    if (area.empty()) return;

    // The source column of each column painted.
    std::vector<int> columns(static_cast<std::size_t>(area.w));
    for (int i = 0; i < area.w; ++i) {
        const int offset = area.x + i - dest.x;
        columns[static_cast<std::size_t>(i)] = stretch ? nearest(offset, pic.width(), dest.w) : offset;
    }
    // The palette in a table that any 8-bit index reads inside.
    std::array<pictures::Argb, 256> palette{};
    if (pic.indexed()) std::copy_n(pic.palette().begin(), std::min<std::size_t>(pic.palette().size(), 256), palette.begin());

    for (int y = area.y; y < area.bottom(); ++y) {
        const int offset = y - dest.y;
        const auto source_row = static_cast<std::size_t>(stretch ? nearest(offset, pic.height(), dest.h) : offset) *
                                static_cast<std::size_t>(pic.width());
        Rgb* out = target_.row(y) + area.x;
        if (pic.indexed()) {
            const std::uint8_t* in = pic.indices().data() + source_row;
            for (std::size_t i = 0; i < columns.size(); ++i) put(out[i], palette[in[columns[i]]]);
        } else {
            const pictures::Argb* in = pic.pixels().data() + source_row;
            for (std::size_t i = 0; i < columns.size(); ++i) put(out[i], in[columns[i]]);
        }
    }
}

void Painter::caption(const Font& font, std::string_view text, Rect box, Rgb colour) {
    const Rect area = box.intersect(clip_);
    if (area.empty()) return;
    int y = box.y;
    for (const CaptionLine& line : layout_caption(text, box.w, [&](std::string_view s) { return font.measure(s); })) {
        if (y >= area.bottom()) break;
        font.draw(target_, area, box.x + line.x, y, line.text, colour);
        y += font.line_height();
    }
}

}  // namespace paint

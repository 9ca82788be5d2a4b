// Pixels, rectangles and pixel buffers of the painter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace paint {

using Rgb = std::uint32_t;  // 0x00RRGGBB, the buffer's own pixel format

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool empty() const { return w <= 0 || h <= 0; }
    bool contains(int px, int py) const { return px >= x && py >= y && px < right() && py < bottom(); }
    Rect intersect(const Rect& o) const {
        const int x0 = x > o.x ? x : o.x, y0 = y > o.y ? y : o.y;
        const int x1 = right() < o.right() ? right() : o.right();
        const int y1 = bottom() < o.bottom() ? bottom() : o.bottom();
        if (x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    Rect unite(const Rect& o) const {
        if (o.empty()) return *this;
        if (empty()) return o;
        const int x0 = x < o.x ? x : o.x, y0 = y < o.y ? y : o.y;
        const int x1 = right() > o.right() ? right() : o.right();
        const int y1 = bottom() > o.bottom() ? bottom() : o.bottom();
        return {x0, y0, x1 - x0, y1 - y0};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A view of 32-bit pixels owned elsewhere (a PixelBuffer, or a backend's window surface).
struct PixelView {
    Rgb* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // pixels from one row to the next
    Rgb* row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
    Rgb at(int x, int y) const { return row(y)[x]; }
};

class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(int width, int height) : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}
    int width() const { return width_; }
    int height() const { return height_; }
    Rgb* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    const Rgb* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    Rgb at(int x, int y) const { return row(y)[x]; }
    PixelView view() { return {pixels_.data(), width_, height_, width_}; }
    std::vector<Rgb>& pixels() { return pixels_; }
    const std::vector<Rgb>& pixels() const { return pixels_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgb> pixels_;
};

}  // namespace paint

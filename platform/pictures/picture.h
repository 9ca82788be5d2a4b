// Picture objects: immutable, decoded once, shared by reference.
//
// A picture keeps the form it was stored in. A GIF stays a palette and one 8-bit index per pixel;
// a JPEG or an icon image is held as 32-bit pixels. Pixels are turned into screen colours only by
// the painter, while it paints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace pictures {

// Colours here are 0xAARRGGBB: the byte order of the painter's pixel buffer, alpha in the top byte
// (255 opaque, 0 transparent; only icon images have transparent pixels).
using Argb = std::uint32_t;

class Picture {
public:
    // An indexed picture: width * height indices into palette.
    Picture(int width, int height, std::vector<Argb> palette, std::vector<std::uint8_t> indices);
    // A true-colour picture: width * height pixels.
    Picture(int width, int height, std::vector<Argb> pixels);
    // Both throw std::invalid_argument for a size below 1 x 1 or data of the wrong size, and the
    // first for a palette of 0 or more than 256 colours or an index outside it.

    int width() const { return width_; }
    int height() const { return height_; }
    bool indexed() const { return !palette_.empty(); }
    const std::vector<Argb>& palette() const { return palette_; }
    const std::vector<std::uint8_t>& indices() const { return indices_; }
    const std::vector<Argb>& pixels() const { return pixels_; }

    // The colour at x, y (both in range).
    Argb at(int x, int y) const {
        const auto i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x);
        return indexed() ? palette_[indices_[i]] : pixels_[i];
    }

    // Bytes held in memory by this picture's pixel data.
    std::size_t memory_bytes() const;

private:
    int width_;
    int height_;
    std::vector<Argb> palette_;
    std::vector<std::uint8_t> indices_;
    std::vector<Argb> pixels_;
};

using PicturePtr = std::shared_ptr<const Picture>;

class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most pixels a decoder accepts: a larger picture is refused before anything is allocated
// for it.
inline constexpr std::size_t max_picture_pixels = std::size_t{1} << 24;

// Each decoder reads only inside the bytes it is given and throws DecodeError for anything it
// can't read.
PicturePtr decode_gif(std::span<const std::uint8_t> bytes);   // GIF87a/89a, first image
PicturePtr decode_jpeg(std::span<const std::uint8_t> bytes);  // baseline JPEG
// The images of an icon file, in the order of its directory.
std::vector<PicturePtr> decode_icon(std::span<const std::uint8_t> bytes);

}  // namespace pictures

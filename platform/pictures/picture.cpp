// Picture objects: the checks that make every pixel of a picture readable through at().
#include "platform/pictures/picture.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace pictures {

namespace {

// The number of pixels of a width x height picture; refuses a size below 1 x 1.
std::size_t pixel_count(int width, int height) {
    if (width < 1 || height < 1) {
        throw std::invalid_argument("picture size " + std::to_string(width) + " x " +
                                    std::to_string(height));
    }
    // Widened before multiplying, so the product is not formed in int: 50000 x 50000 is
    // 2500000000, past a 32-bit int.
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

void check_data_size(std::size_t size, std::size_t pixels, const char* what) {
    if (size != pixels) {
        throw std::invalid_argument(std::string("picture has ") + std::to_string(size) + " " +
                                    what + " for " + std::to_string(pixels) + " pixels");
    }
}

}  // namespace

Picture::Picture(int width, int height, std::vector<Argb> palette,
                 std::vector<std::uint8_t> indices)
    : width_(width), height_(height), palette_(std::move(palette)), indices_(std::move(indices)) {
    // Checks the members, since the parameters are already moved from. A size below 1 x 1 throws
    // inside pixel_count, before the counts are compared.
    check_data_size(indices_.size(), pixel_count(width, height), "indices");
    if (palette_.empty() || palette_.size() > 256) {
        throw std::invalid_argument("palette of " + std::to_string(palette_.size()) + " colours");
    }
    // std::ranges::max needs a non-empty range; the size check ensures at least one index. If the
    // highest index fits the palette, so do the others, and at() can look them up unchecked.
    const std::uint8_t highest = std::ranges::max(indices_);
    if (highest >= palette_.size()) {
        throw std::invalid_argument("index " + std::to_string(highest) + " outside a palette of " +
                                    std::to_string(palette_.size()) + " colours");
    }
}

// Leaves the palette empty, which is how indexed() and at() tell this form from the other.
Picture::Picture(int width, int height, std::vector<Argb> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
    check_data_size(pixels_.size(), pixel_count(width, height), "pixels");
}

// Counts capacity, which can exceed size, and leaves out the object itself.
std::size_t Picture::memory_bytes() const {
    return palette_.capacity() * sizeof(Argb) + indices_.capacity() * sizeof(std::uint8_t) +
           pixels_.capacity() * sizeof(Argb);
}

}  // namespace pictures

// The JPEG decoder: baseline JPEG through stb_image, into opaque 32-bit pixels.
//
// stb_image is compiled into this file alone, with only its JPEG reader and without its file
// functions, all of it static, so it needs nothing of the system it is built for.
#include "platform/pictures/picture.h"

#include <climits>
#include <memory>
#include <string>

#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace pictures {

namespace {

[[noreturn]] void fail(const std::string& why) { throw DecodeError("JPEG: " + why); }

struct StbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

}  // namespace

PicturePtr decode_jpeg(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > INT_MAX) fail("the file is too large");
    const int length = static_cast<int>(bytes.size());
    // The size first, from the header alone, so that a broken size allocates nothing.
    int width = 0;
    int height = 0;
    int components = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &components)) {
        fail(stbi_failure_reason());
    }
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > max_picture_pixels) {
        fail(std::to_string(width) + " x " + std::to_string(height) + " is too large");
    }
    const std::unique_ptr<stbi_uc, StbFree> rgb(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &components, 3));
    if (!rgb) fail(stbi_failure_reason());

    const auto n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<Argb> pixels(n);
    const stbi_uc* p = rgb.get();
    for (Argb& pixel : pixels) {
        pixel = 0xFF000000u | Argb{p[0]} << 16 | Argb{p[1]} << 8 | Argb{p[2]};
        p += 3;
    }
    return std::make_shared<Picture>(width, height, std::move(pixels));
}

}  // namespace pictures

// The JPEG decoder: baseline JPEG through stb_image, into opaque 32-bit pixels.
//
// stb_image is compiled into this file alone, with only its JPEG reader and without its file
// functions, all of it static, so it needs nothing of the system it is built for. Before it sees
// the bytes, the segments are walked once here: stb_image trusts the counts of a Huffman table
// and writes past its own arrays when they add up to more than 256 codes, and its progressive
// decoding, which no picture here needs, is kept out of reach by reading only sequential frames.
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

// One DHT segment: tables of a class-and-number byte, 16 code counts and that many values.
void check_huffman_tables(std::span<const std::uint8_t> segment) {
    std::size_t at = 0;
    while (at < segment.size()) {
        if (segment.size() - at < 17) fail("bad Huffman table");
        std::size_t codes = 0;
        for (std::size_t i = 1; i <= 16; ++i) codes += segment[at + i];
        if (codes > 256 || segment.size() - at - 17 < codes) fail("bad Huffman table");
        at += 17 + codes;
    }
}

// Walks the segments and the entropy-coded data between them as stb_image does, checking the
// Huffman tables and the frame type. Bytes between segments are read over, as stb_image reads
// over them; a file that ends before its end-of-image marker is refused, as stb_image would.
void check_segments(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) fail("not a JPEG file");
    std::size_t at = 2;
    bool in_scan = false;
    for (;;) {
        if (bytes.size() - at < 2) fail("the file ends before its end-of-image marker");
        // Entropy-coded data, padding, and the fill bytes before a marker.
        if (bytes[at] != 0xFF || bytes[at + 1] == 0xFF) {
            ++at;
            continue;
        }
        const std::uint8_t marker = bytes[at + 1];
        at += 2;
        // Within a scan: a stuffed 0xFF data byte or a restart marker.
        if (in_scan && (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7))) continue;
        in_scan = false;
        if (marker == 0xD9) return;                                          // end of image
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (bytes.size() - at < 2) fail("the file ends inside a segment");
        const std::size_t length = std::size_t{bytes[at]} << 8 | bytes[at + 1];
        if (length < 2 || bytes.size() - at < length) fail("the file ends inside a segment");
        const auto segment = bytes.subspan(at + 2, length - 2);
        at += length;
        switch (marker) {
        case 0xC0:  // baseline
        case 0xC1:  // extended sequential, which stb_image reads as baseline
            break;
        case 0xC4:
            check_huffman_tables(segment);
            break;
        case 0xDA:
            in_scan = true;
            break;
        default:
            // Every other frame type: progressive, lossless, hierarchical, arithmetic coding.
            if (marker >= 0xC2 && marker <= 0xCF && marker != 0xC8 && marker != 0xCC) {
                fail("only baseline JPEG is read");
            }
        }
    }
}

}  // namespace

PicturePtr decode_jpeg(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > INT_MAX) fail("the file is too large");
    const int length = static_cast<int>(bytes.size());
    check_segments(bytes);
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

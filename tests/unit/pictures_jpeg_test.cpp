// The JPEG decoder, on baseline files written here by stb_image_write: size, colours, opaque
// pixels, and files it must refuse.
#include "platform/pictures/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

using pictures::Argb;
using pictures::DecodeError;
using Bytes = std::vector<std::uint8_t>;

// A baseline JPEG of the given samples (`components` bytes per pixel, rows from the top).
Bytes jpeg(int width, int height, int components, const Bytes& samples, int quality = 100) {
    Bytes out;
    const auto append = [](void* context, void* data, int size) {
        auto* b = static_cast<Bytes*>(context);
        const auto* p = static_cast<const std::uint8_t*>(data);
        b->insert(b->end(), p, p + size);
    };
    EXPECT_NE(
        stbi_write_jpg_to_func(append, &out, width, height, components, samples.data(), quality),
        0);
    return out;
}

// Each channel within `tolerance` of the expected colour, and opaque.
testing::AssertionResult near(Argb got, Argb want, int tolerance) {
    if (got >> 24 != 0xFF) {
        return testing::AssertionFailure() << std::hex << got << " is not opaque";
    }
    for (int shift : {16, 8, 0}) {
        const int g = static_cast<int>(got >> shift & 0xFF);
        const int w = static_cast<int>(want >> shift & 0xFF);
        if (std::abs(g - w) > tolerance) {
            return testing::AssertionFailure() << std::hex << got << " is not near " << want;
        }
    }
    return testing::AssertionSuccess();
}

// 48 x 32: left half orange, right half dark blue; the bottom 8 rows grey.
constexpr int kWidth = 48;
constexpr int kHeight = 32;
Bytes two_halves() {
    Bytes rgb;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Bytes c = y >= 24          ? Bytes{128, 128, 128}
                            : x < kWidth / 2 ? Bytes{240, 140, 20}
                                             : Bytes{10, 30, 120};
            rgb.insert(rgb.end(), c.begin(), c.end());
        }
    }
    return jpeg(kWidth, kHeight, 3, rgb);
}

TEST(Jpeg, DecodesColoursIntoOpaquePixels) {
    const auto p = pictures::decode_jpeg(two_halves());
    ASSERT_EQ(p->width(), kWidth);
    ASSERT_EQ(p->height(), kHeight);
    EXPECT_FALSE(p->indexed());
    ASSERT_EQ(p->pixels().size(), std::size_t{kWidth * kHeight});
    // Away from the edges between the areas, where the compression blurs.
    EXPECT_TRUE(near(p->at(4, 4), 0xFFF08C14, 6));
    EXPECT_TRUE(near(p->at(kWidth - 5, 4), 0xFF0A1E78, 6));
    EXPECT_TRUE(near(p->at(kWidth / 2, kHeight - 3), 0xFF808080, 6));
    for (Argb c : p->pixels()) ASSERT_EQ(c >> 24, 0xFFu);
}

TEST(Jpeg, GreySamplesBecomeGreyPixels) {
    Bytes grey;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) grey.push_back(static_cast<std::uint8_t>(x < 8 ? 30 : 200));
    }
    const auto p = pictures::decode_jpeg(jpeg(24, 16, 1, grey));
    ASSERT_EQ(p->width(), 24);
    EXPECT_TRUE(near(p->at(2, 8), 0xFF1E1E1E, 4));
    EXPECT_TRUE(near(p->at(20, 8), 0xFFC8C8C8, 4));
}

TEST(Jpeg, RefusesWhatItCannotRead) {
    const Bytes good = two_halves();
    // The start-of-frame segment: marker, length, precision, then height and width.
    std::size_t sof = 0;
    while (!(good[sof] == 0xFF && good[sof + 1] == 0xC0)) ++sof;
    Bytes huge = good;
    huge[sof + 5] = huge[sof + 6] = huge[sof + 7] = huge[sof + 8] = 0xFF;
    // A Huffman table of more than 256 codes, which stb_image would write past its arrays for.
    std::size_t dht = 0;
    while (!(good[dht] == 0xFF && good[dht + 1] == 0xC4)) ++dht;
    Bytes too_many_codes = good;
    too_many_codes[dht + 5 + 14] = too_many_codes[dht + 5 + 15] = 0xF0;
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0,    0,    0, 0x2C, 0,
                       0,   0,   0,   1,   0,   1,   0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"a GIF", gif},
        {"start of image only", {0xFF, 0xD8}},
        {"cut before the frame",
         Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(sof))},
        {"cut inside the frame",
         Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(sof + 9))},
        {"65535 x 65535", huge},
        {"Huffman table of 480 more codes", too_many_codes},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_THROW(pictures::decode_jpeg(bytes), DecodeError) << name;
    }
}

TEST(Jpeg, EveryCutFileThrows) {
    const Bytes good = two_halves();
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(pictures::decode_jpeg(cut), DecodeError)
            << "cut at " << n << " of " << good.size();
    }
}

}  // namespace

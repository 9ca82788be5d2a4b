// Picture objects: the size checks of both kinds, reading colours back, and the memory they hold.
#include "platform/pictures/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

using pictures::Argb;
using pictures::Picture;

// The constructor takes width, height, palette and then one palette index per pixel, row by row
// from the top. So at(0, 1) is entry 1 * 3 + 0 = 3 of the index list, which holds 2 and reads back
// the third palette colour.
TEST(Picture, IndexedPictureReadsThroughItsPalette) {
    const Picture p(3, 2, {0xFF000000, 0xFFFF0000, 0xFF00FF00}, {0, 1, 2, 2, 1, 0});
    EXPECT_TRUE(p.indexed());
    EXPECT_EQ(p.at(1, 0), 0xFFFF0000u);
    EXPECT_EQ(p.at(0, 1), 0xFF00FF00u);
    EXPECT_EQ(p.at(2, 1), 0xFF000000u);
    // Three palette colours at full size plus one byte for each of the 6 indices.
    EXPECT_EQ(p.memory_bytes(), 3 * sizeof(Argb) + 6);
}

TEST(Picture, TrueColourPictureReadsItsPixels) {
    // Naming std::vector<Argb> picks the constructor that takes pixels directly, with no palette.
    const Picture p(2, 2, std::vector<Argb>{1, 2, 3, 0x80FFFFFF});
    EXPECT_FALSE(p.indexed());
    EXPECT_EQ(p.at(1, 0), 2u);
    EXPECT_EQ(p.at(1, 1), 0x80FFFFFFu);
    EXPECT_EQ(p.memory_bytes(), 4 * sizeof(Argb));
}

TEST(Picture, WrongSizesAreRefused) {
    const std::vector<Argb> two = {0xFF000000, 0xFFFFFFFF};
    EXPECT_THROW(Picture(0, 1, two, {}), std::invalid_argument);
    EXPECT_THROW(Picture(2, -1, two, {0, 1}), std::invalid_argument);
    EXPECT_THROW(Picture(2, 2, two, {0, 1, 1}), std::invalid_argument);  // one index short
    EXPECT_THROW(Picture(1, 1, {}, {0}), std::invalid_argument);         // no palette
    // 257 colours is one more than a byte index can reach.
    EXPECT_THROW(Picture(1, 1, std::vector<Argb>(257), {0}), std::invalid_argument);
    EXPECT_THROW(Picture(2, 1, two, {0, 2}), std::invalid_argument);          // index outside
    EXPECT_THROW(Picture(1, 1, std::vector<Argb>{}), std::invalid_argument);  // no pixels
    EXPECT_THROW(Picture(0, 0, std::vector<Argb>{}), std::invalid_argument);
    // Too many pixels are refused as well as too few: 1 x 2 needs two, not three.
    EXPECT_THROW(Picture(1, 2, std::vector<Argb>{1, 2, 3}), std::invalid_argument);
    // The largest palette with its last index, 255, is still accepted.
    EXPECT_NO_THROW(Picture(1, 1, std::vector<Argb>(256), {255}));
}

}  // namespace

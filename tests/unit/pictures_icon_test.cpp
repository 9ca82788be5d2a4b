// The icon decoder, on icon files written here: the directory's order, bitmaps of every depth with
// their row padding and bottom-up rows, the transparency mask, 32-bit alpha, and broken files.
#include "platform/pictures/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using pictures::Argb;
using pictures::DecodeError;
using Bytes = std::vector<std::uint8_t>;

// One icon image. Values and mask are per pixel, rows from the top: a colour-table index for 1,
// 4 and 8 bits, 0xAARRGGBB for 24 and 32 bits (alpha written only for 32).
struct Dib {
    // width times height entries are expected in both values and masked.
    int width = 0;
    int height = 0;
    int bits = 4;
    // Empty for 24 and 32 bits. Otherwise it may be shorter than the depth allows, and bitmap then
    // stores its length.
    std::vector<Argb> table;
    std::vector<std::uint32_t> values;
    std::vector<bool> masked;  // true: transparent
};

// Low byte first. Bits above the lower 16 are dropped.
void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Rows of `bits` bits per pixel, bottom row first, each padded to four bytes.
Bytes packed_rows(int width, int height, int bits, const std::vector<std::uint32_t>& values) {
    Bytes out;
    for (int y = height - 1; y >= 0; --y) {
        Bytes row;
        unsigned acc = 0;
        int filled = 0;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = values[static_cast<std::size_t>(y * width + x)];
            // Whole bytes go out lowest first, so 0xAARRGGBB is stored as blue, green, red, and
            // alpha follows only at 32 bits.
            if (bits >= 24) {
                for (int k = 0; k < bits / 8; ++k)
                    row.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
                continue;
            }
            // The leftmost pixel ends up in the highest bits: at 4 bits, the values 3 and 10 give
            // 0x3A. A value too large for its depth would spill into its neighbour.
            acc = acc << bits | v;
            filled += bits;
            // An exact match is enough because 1, 4 and 8 all divide 8.
            if (filled == 8) {
                row.push_back(static_cast<std::uint8_t>(acc));
                acc = 0;
                filled = 0;
            }
        }
        // A part-filled byte is moved up so that its pixels start at the top bit. Three 1-bit
        // pixels 1, 0, 1 become 0xA0.
        if (filled > 0) row.push_back(static_cast<std::uint8_t>(acc << (8 - filled)));
        while (row.size() % 4) row.push_back(0);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Writes a 40-byte header, then the table, the colour rows and the mask rows. The offsets in the
// broken-file test depend on this order.
Bytes bitmap(const Dib& d) {
    Bytes b;
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(d.width));
    // The stored height counts the colour rows and the mask rows together, so it is twice the real
    // one.
    put32(b, static_cast<std::uint32_t>(2 * d.height));
    put16(b, 1);
    put16(b, static_cast<unsigned>(d.bits));
    put32(b, 0);  // uncompressed
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    // A full table is stored as a count of 0, which stands for all entries of that depth: 16
    // colours at 4 bits give 0, and 5 colours at 8 bits give 5.
    const bool full_table = d.bits <= 8 && d.table.size() == std::size_t{1} << d.bits;
    put32(b, full_table ? 0 : static_cast<std::uint32_t>(d.table.size()));
    put32(b, 0);
    for (Argb c : d.table) put32(b, c & 0xFFFFFF);  // blue, green, red, 0
    const Bytes colours = packed_rows(d.width, d.height, d.bits, d.values);
    b.insert(b.end(), colours.begin(), colours.end());
    // Turns true and false into 1 and 0 so that packed_rows can pack them like pixels.
    const std::vector<std::uint32_t> mask(d.masked.begin(), d.masked.end());
    const Bytes mask_rows = packed_rows(d.width, d.height, 1, mask);
    b.insert(b.end(), mask_rows.begin(), mask_rows.end());
    return b;
}

// An icon file: the directory, then the images in `stored_order` (indices into `images`).
Bytes icon_file(const std::vector<Bytes>& images, std::vector<std::size_t> stored_order = {}) {
    // No order given means the images are stored as the directory lists them. A given order must
    // name each image once, or an entry keeps offset 0.
    if (stored_order.empty()) {
        for (std::size_t i = 0; i < images.size(); ++i) stored_order.push_back(i);
    }
    std::vector<std::uint32_t> offsets(images.size());
    // The images start after the 6-byte header and 16 bytes for each entry, so at 38 for two
    // images.
    std::uint32_t at = static_cast<std::uint32_t>(6 + 16 * images.size());
    // Offsets are worked out before anything is written, because the directory comes first and has
    // to point ahead. With the order {1, 0} image 1 gets offset 38 and image 0 follows it.
    for (std::size_t i : stored_order) {
        offsets[i] = at;
        at += static_cast<std::uint32_t>(images[i].size());
    }
    Bytes b;
    // A reserved 0, the type 1 for icons, and the number of images.
    put16(b, 0);
    put16(b, 1);
    put16(b, static_cast<unsigned>(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i) {
        b.insert(b.end(), {0, 0, 0, 0});  // size and colour count: the bitmap's own count
        put16(b, 1);
        put16(b, 0);
        put32(b, static_cast<std::uint32_t>(images[i].size()));
        put32(b, offsets[i]);
    }
    for (std::size_t i : stored_order) b.insert(b.end(), images[i].begin(), images[i].end());
    return b;
}

// The system's 16 standard colours.
const std::vector<Argb> kStandard16 = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                       0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                       0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The same seed gives the same image each time. Up to 8 bits, colours must be from 1 to the number
// of values the depth can hold, while deeper images pass 0 and get no table.
Dib random_dib(int width, int height, int bits, std::size_t colours, unsigned seed) {
    std::mt19937 engine(seed);
    auto rng = [&engine] { return static_cast<std::uint32_t>(engine()); };
    Dib d{width, height, bits, {}, {}, {}};
    for (std::size_t i = 0; i < colours; ++i) d.table.push_back(rng() & 0xFFFFFF);
    for (int i = 0; i < width * height; ++i) {
        // The top byte is cleared, so an image of 32 bits made here has alpha 0 in every pixel.
        d.values.push_back(bits <= 8 ? rng() % static_cast<std::uint32_t>(colours)
                                     : rng() & 0xFFFFFF);
        d.masked.push_back(rng() % 3 == 0);
    }
    return d;
}

// What the decoder should make of an image with no alpha channel.
std::vector<Argb> expected(const Dib& d) {
    std::vector<Argb> out;
    for (std::size_t i = 0; i < d.values.size(); ++i) {
        const Argb rgb = (d.bits <= 8 ? d.table[d.values[i]] : d.values[i]) & 0xFFFFFF;
        // The mask only takes away the opacity: 0x112233 becomes 0x00112233 where masked and
        // 0xFF112233 elsewhere, so the colour under the mask is compared too.
        out.push_back(d.masked[i] ? rgb : 0xFF000000u | rgb);
    }
    return out;
}

TEST(Icon, ImagesComeInDirectoryOrderWithTheirMask) {
    auto image = [](int side) {
        // The pattern changes along both axes, so a flipped or shifted image does not match. At
        // side 32 the pixels with x + y below 16 are clear.
        Dib d{side, side, 4, kStandard16, {}, {}};
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                d.values.push_back(static_cast<std::uint32_t>(x + 2 * y) % 16);
                d.masked.push_back(x + y < side / 2);  // the top left corner is clear
            }
        }
        return d;
    };
    const Dib big = image(32);
    const Dib little = image(16);
    // The small image's bytes come first in the file; the directory lists the large one first.
    const auto images = pictures::decode_icon(icon_file({bitmap(big), bitmap(little)}, {1, 0}));
    ASSERT_EQ(images.size(), 2u);
    ASSERT_EQ(images[0]->width(), 32);
    ASSERT_EQ(images[0]->height(), 32);
    ASSERT_EQ(images[1]->width(), 16);
    ASSERT_EQ(images[1]->height(), 16);
    EXPECT_FALSE(images[0]->indexed());
    EXPECT_EQ(images[0]->pixels(), expected(big));
    EXPECT_EQ(images[1]->pixels(), expected(little));
    EXPECT_EQ(images[0]->at(0, 0), 0x00000000u);    // clear, colour 0
    EXPECT_EQ(images[0]->at(31, 31), 0xFFFF00FFu);  // colour 13, the last row stored first
}

// One bitmap shape for the depth test. A colour count of 0 means no table.
struct Depth {
    const char* name;
    int bits;
    int width;
    int height;
    std::size_t colours;
};

class IconDepth : public ::testing::TestWithParam<Depth> {};

// Goes through the whole path with one image: random pixels, bitmap, icon file, decoder, and then
// a comparison with expected.
TEST_P(IconDepth, ColoursAndMaskOfEveryPixel) {
    const Depth& c = GetParam();
    const Dib d = random_dib(c.width, c.height, c.bits, c.colours, 11);
    const auto images = pictures::decode_icon(icon_file({bitmap(d)}));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->width(), c.width);
    EXPECT_EQ(images[0]->height(), c.height);
    EXPECT_EQ(images[0]->pixels(), expected(d));
}

// The widths are chosen so that rows need padding: 3 pixels of 1 bit leave spare bits in a byte, 5
// pixels of 4 bits take 3 bytes of 4, and 5 pixels of 24 bits take 15 of 16. ShortTable stores 5
// colours where the depth allows 256.
INSTANTIATE_TEST_SUITE_P(
    Bitmaps, IconDepth,
    ::testing::Values(Depth{"OneBit", 1, 3, 2, 2}, Depth{"OneBitWide", 1, 33, 3, 2},
                      Depth{"FourBits", 4, 5, 3, 16}, Depth{"EightBits", 8, 7, 4, 256},
                      Depth{"ShortTable", 8, 9, 2, 5}, Depth{"TrueColour", 24, 5, 3, 0},
                      Depth{"TrueColourPixel", 24, 1, 1, 0}, Depth{"LargestSide", 4, 256, 256, 16}),
    [](const auto& test) { return std::string(test.param.name); });

// Alpha and mask disagree on purpose: the first pixel has alpha 0 but is not masked, and the next
// two are masked but have alpha 0x80 and 0xFF. The stored alpha must come back in each.
TEST(Icon, AlphaOfThirtyTwoBitsWinsOverTheMask) {
    Dib d{3,
          2,
          32,
          {},
          {0x00112233, 0x80445566, 0xFF778899, 0xFFAABBCC, 0x01000000, 0xFFFFFFFF},
          {false, true, true, false, false, false}};
    EXPECT_EQ(pictures::decode_icon(icon_file({bitmap(d)}))[0]->pixels(),
              (std::vector<Argb>{0x00112233, 0x80445566, 0xFF778899, 0xFFAABBCC, 0x01000000,
                                 0xFFFFFFFF}));

    // With every alpha byte 0 the image predates alpha: the mask decides.
    for (auto& v : d.values) v &= 0xFFFFFF;
    EXPECT_EQ(pictures::decode_icon(icon_file({bitmap(d)}))[0]->pixels(), expected(d));
}

TEST(Icon, BrokenFilesThrow) {
    const Dib d = random_dib(5, 4, 4, 16, 3);
    // 136 bytes: a header of 40, a table of 64, then four colour rows and four mask rows of 4
    // bytes each.
    const Bytes image = bitmap(d);
    const Bytes good = icon_file({image});
    constexpr std::size_t kImage = 6 + 16;  // where the one image starts
    // Overwrites in place and keeps the length. Directory fields are addressed from 6 and bitmap
    // fields from kImage.
    auto patched = [&](std::size_t at, std::initializer_list<std::uint8_t> b) {
        Bytes f = good;
        std::copy(b.begin(), b.end(), f.begin() + static_cast<std::ptrdiff_t>(at));
        return f;
    };
    const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0,  0, 13, 'I', 'H',
                       'D',  'R', 0,   0,   0,    16,   0,    0,    0, 16, 8, 6,  0,   0,
                       0,    0,   0,   0,   0,    0,    0,    0,    0, 0,  0, 0,  0,   0,
                       0,    0,   0,   0,   0,    0,    0,    0,    0, 0,  0, 0,  0,   0};
    // The values were drawn for 16 colours, so cutting the table to 3 leaves indices with no
    // entry.
    Dib wrong_index = d;
    wrong_index.table.resize(3);
    // The doubled height in the good file is 8, so 7 is the odd case and the bytes F8 FF FF FF are
    // -8. For a width of 257 two bytes are patched, since 0x0101 is 257.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"directory cut short", Bytes(good.begin(), good.begin() + 12)},
        {"reserved field set", patched(0, {1})},
        {"a cursor file", patched(2, {2})},
        {"no images", patched(4, {0, 0})},
        {"more entries than the directory holds", patched(4, {2, 0})},
        {"image past the end", patched(6 + 12, {0xFF, 0xFF, 0, 0})},
        {"image size past the end", patched(6 + 8, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"PNG-compressed image", icon_file({png})},
        {"12-byte header", patched(kImage, {12})},
        {"124-byte header", patched(kImage, {124})},
        {"width 0", patched(kImage + 4, {0})},
        {"width 257", patched(kImage + 4, {1, 1})},
        {"negative height", patched(kImage + 8, {0xF8, 0xFF, 0xFF, 0xFF})},
        {"odd height", patched(kImage + 8, {7})},
        {"16 bits per pixel", patched(kImage + 14, {16})},
        {"run-length compressed", patched(kImage + 16, {2})},
        {"bit fields", patched(kImage + 16, {3})},
        {"17 colours of 4 bits", patched(kImage + 32, {17})},
        {"index outside a short table", icon_file({bitmap(wrong_index)})},
        {"colour rows cut short", icon_file({Bytes(image.begin(), image.begin() + 40 + 64 + 10)})},
        {"mask cut short", icon_file({Bytes(image.begin(), image.end() - 4)})},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_THROW(pictures::decode_icon(bytes), DecodeError) << name;
    }
}

// The last bytes of the file are mask rows of the second image and no trailer follows, so even a
// cut of one byte must throw. One table is short and the other full, which covers both forms of
// the stored count.
TEST(Icon, EveryCutFileThrows) {
    const Bytes file =
        icon_file({bitmap(random_dib(9, 7, 8, 20, 5)), bitmap(random_dib(4, 4, 1, 2, 6))});
    for (std::size_t n = 0; n < file.size(); ++n) {
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(pictures::decode_icon(cut), DecodeError) << "cut at " << n;
    }
}

TEST(Icon, DamagedBytesGiveImagesOrDecodeError) {
    // The 32-bit image starts with alpha 0 everywhere, so damage to a single alpha byte can switch
    // it from using the mask to using alpha.
    const Bytes file =
        icon_file({bitmap(random_dib(9, 7, 4, 16, 5)), bitmap(random_dib(4, 4, 32, 0, 6))});
    std::mt19937 rng(2);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = file;
        for (int k = 0; k < 1 + round % 3; ++k)
            damaged[rng() % damaged.size()] = static_cast<std::uint8_t>(rng());
        try {
            // Damage may change how many images come out and how large they are, so each one is
            // checked against its own reported size.
            for (const auto& p : pictures::decode_icon(damaged)) {
                ASSERT_EQ(p->pixels().size(), static_cast<std::size_t>(p->width() * p->height()));
            }
        } catch (const DecodeError&) {
            ++refused;
        }
    }
    // At least one round has to be refused, or the damage would have tested nothing.
    EXPECT_GT(refused, 0);
}

}  // namespace

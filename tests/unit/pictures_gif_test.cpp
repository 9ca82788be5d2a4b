// The GIF decoder, on files made here by a small GIF writer: the LZW codes, interlaced rows, the
// image rectangle on the logical screen, colour tables, extension blocks, and broken files.
#include "platform/pictures/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using pictures::Argb;
using pictures::DecodeError;
using Bytes = std::vector<std::uint8_t>;

// What the writer puts in a file. Indices are width x height, row by row from the top, whatever
// order the rows are stored in.
struct Gif {
    // head copies exactly six characters from here, so a replacement must be at least that long.
    const char* signature = "GIF89a";
    int screen_width = 0;
    int screen_height = 0;
    // Goes out with its alpha dropped and padded to a power of two by put_table.
    std::vector<Argb> global;  // empty: no global colour table
    std::uint8_t background = 0;
    // head copies each block as it stands, so an entry must bring its own introducer byte and its
    // own closing empty sub-block.
    std::vector<Bytes> extensions;  // whole extension blocks, written before the image
    // The image rectangle is placed on the screen by these four values and may leave part of the
    // screen bare or reach past its edge.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<Argb> local;  // empty: no local colour table
    bool interlaced = false;
    // Written into the file and also used for coding. The first codes are one bit wider than this,
    // because the clear and end codes come on top of the indices.
    int min_code_size = 2;
    // write needs width times height entries here when the image is interlaced, since it picks out
    // whole rows by position.
    std::vector<std::uint8_t> indices;
    bool clear_when_full = true;  // otherwise the full code table stays in use
    // The length of a sub-block is stored in one byte, so this must be from 1 to 255. With 0 the
    // loop in sub_blocks would not advance.
    std::size_t block_size = 255;
};

// Stored row order of an interlaced image, pass by pass.
std::vector<int> interlace_order(int height) {
    // A pass whose first row is at or below the bottom edge adds nothing, so a height of 1 gives
    // row 0 alone. The four passes together name each row once.
    std::vector<int> rows;
    for (int y = 0; y < height; y += 8) rows.push_back(y);
    for (int y = 4; y < height; y += 8) rows.push_back(y);
    for (int y = 2; y < height; y += 4) rows.push_back(y);
    for (int y = 1; y < height; y += 2) rows.push_back(y);
    return rows;
}

// Packs codes of changing width into bytes, lowest bit first. The 3-bit codes 4, 1, 6, 5 make 12
// bits: the first byte is 0x8C, one bit of the 6 is left over, and the 5 lands above it to give
// 0x0B. These are the two data bytes in the handmade file below.
class BitWriter {
public:
    void put(unsigned code, int width) {
        // The code must fit in its width, or its upper bits would be mixed into the codes that
        // follow. At most 7 bits wait here between calls, so there is room for a 12-bit code on
        // top.
        bits_ |= code << count_;
        count_ += width;
        while (count_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    // Call once, after the last put: a partly filled byte goes out with zeros in its upper bits,
    // and the state is not reset afterwards.
    Bytes finish() {
        if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(bits_ & 0xFF));
        return out_;
    }

private:
    Bytes out_;
    unsigned bits_ = 0;
    int count_ = 0;
};

// Plain LZW as GIF uses it: a clear code first, codes growing to 12 bits, an end code last.
Bytes lzw(const std::vector<std::uint8_t>& pixels, int min_code_size, bool clear_when_full) {
    // Codes below this one stand for single indices. With a minimum size of 2 the clear code is 4,
    // the end code 5, and the first code for a longer string 6.
    const unsigned clear = 1u << min_code_size;
    BitWriter out;
    // Maps a known string's code and the index after it to the code of the string one longer, so
    // strings never have to be stored whole.
    std::map<std::pair<unsigned, std::uint8_t>, unsigned> table;
    int width = min_code_size + 1;
    unsigned next = clear + 2;
    out.put(clear, width);
    // Without this the first index would be read from an empty vector. The result is just a clear
    // code and an end code.
    if (pixels.empty()) {
        out.put(clear + 1, width);
        return out.finish();
    }
    unsigned prefix = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const std::uint8_t c = pixels[i];
        // The string read so far plus this index is already known, so nothing is written and the
        // match grows by one.
        if (auto it = table.find({prefix, c}); it != table.end()) {
            prefix = it->second;
            continue;
        }
        // The longest known string ends here. Its code is written before the longer string enters
        // the table, so the reader can build the same entry one code later.
        out.put(prefix, width);
        if (next < 4096) {
            table[{prefix, c}] = next++;
            // The width grows only after the code 1 << width has been given out, not when the
            // lower codes run out, because the reader's table is one entry behind. With 3-bit
            // codes, handing out 7 leaves the width at 3, and handing out 8 raises it to 4. At 12
            // bits it stays.
            if (next > (1u << width) && width < 12) ++width;
        } else if (clear_when_full) {
            // The clear code still goes out at the old width, since the reader falls back to the
            // short width only after it has seen this code. Without clear_when_full neither branch
            // runs, and the 4096 codes stay in use unchanged.
            out.put(clear, width);
            table.clear();
            width = min_code_size + 1;
            next = clear + 2;
        }
        // The index that broke the match has not been written yet, so it starts the next string,
        // also right after a clear code.
        prefix = c;
    }
    // The loop leaves the last string pending, so it is written here before the end code.
    out.put(prefix, width);
    out.put(clear + 1, width);
    return out.finish();
}

// Low byte first. Only values from 0 to 65535 survive the two bytes.
void put16(Bytes& b, int v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The smallest count of bits, at least 1, whose power of two holds the table: 5 colours need 3
// bits, and an empty table still gives 1.
int table_bits(const std::vector<Argb>& table) {
    int bits = 1;
    while ((std::size_t{1} << bits) < table.size()) ++bits;
    return bits;
}

void put_table(Bytes& b, const std::vector<Argb>& table) {
    // The file can only state table sizes that are powers of two, so a table of 3 colours is
    // filled up to 4 entries with black.
    for (std::size_t i = 0; i < (std::size_t{1} << table_bits(table)); ++i) {
        const Argb c = i < table.size() ? table[i] : 0;
        // Red, green, blue, with the alpha byte left out.
        b.push_back(static_cast<std::uint8_t>(c >> 16));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
        b.push_back(static_cast<std::uint8_t>(c));
    }
}

// The image data as sub-blocks, without the terminating empty block.
Bytes sub_blocks(const Bytes& data, std::size_t block_size) {
    Bytes b;
    for (std::size_t at = 0; at < data.size(); at += block_size) {
        // The last block takes what remains: 600 bytes at a block size of 255 become 255, 255 and
        // 90. Empty data gives no block at all.
        const std::size_t n = std::min(block_size, data.size() - at);
        b.push_back(static_cast<std::uint8_t>(n));
        b.insert(b.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    return b;
}

// The file up to the LZW minimum code size: header, tables, extensions, image descriptor.
Bytes head(const Gif& g) {
    // Signature and screen fields take 13 bytes. The tests that patch files by offset rely on this
    // layout.
    Bytes b(g.signature, g.signature + 6);
    put16(b, g.screen_width);
    put16(b, g.screen_height);
    const int bits = table_bits(g.global);
    // The top bit says that a table follows, and the lowest three bits hold its bit count less
    // one. Four colours need 2 bits, so the byte is 0x91.
    b.push_back(g.global.empty() ? 0
                                 : static_cast<std::uint8_t>(0x80 | (bits - 1) << 4 | (bits - 1)));
    b.push_back(g.background);
    b.push_back(0);
    if (!g.global.empty()) put_table(b, g.global);
    for (const Bytes& e : g.extensions) b.insert(b.end(), e.begin(), e.end());
    // Starts the image descriptor, ten bytes long with this one. The local table, if there is one,
    // comes between it and the code size.
    b.push_back(0x2C);
    put16(b, g.left);
    put16(b, g.top);
    put16(b, g.width);
    put16(b, g.height);
    const int local_bits = table_bits(g.local);
    // Same table fields as in the screen's flag byte, with 0x40 added for interlaced rows.
    b.push_back(static_cast<std::uint8_t>((g.local.empty() ? 0 : 0x80 | (local_bits - 1)) |
                                          (g.interlaced ? 0x40 : 0)));
    if (!g.local.empty()) put_table(b, g.local);
    b.push_back(static_cast<std::uint8_t>(g.min_code_size));
    return b;
}

// A whole file around the given LZW data.
Bytes file_with_data(const Gif& g, const Bytes& data) {
    // The data need not match g.indices, which lets tests put faulty codes behind a sound header.
    Bytes b = head(g);
    const Bytes blocks = sub_blocks(data, g.block_size);
    b.insert(b.end(), blocks.begin(), blocks.end());
    // An empty sub-block closes the image data, then the trailer closes the file.
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

Bytes write(const Gif& g) {
    std::vector<std::uint8_t> stored;
    const auto w = static_cast<std::size_t>(g.width);
    if (g.interlaced) {
        // The pixels are put into stored order before coding, because LZW strings run on across
        // row ends and follow the order in the file.
        for (int y : interlace_order(g.height)) {
            const auto row =
                g.indices.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * w);
            stored.insert(stored.end(), row, row + static_cast<std::ptrdiff_t>(w));
        }
    } else {
        stored = g.indices;
    }
    return file_with_data(g, lzw(stored, g.min_code_size, g.clear_when_full));
}

// Needs at least two entries, since it divides by n - 1. Red rises while green falls and blue is
// scrambled, so swapped channels show up. With n = 4 the second entry has v = 85, which gives
// 0xFF55AA0F.
std::vector<Argb> grey_table(std::size_t n) {
    std::vector<Argb> t(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto v = static_cast<Argb>(i * 255 / (n - 1));
        t[i] = 0xFF000000u | v << 16 | (255 - v) << 8 | (v ^ 0x5A);
    }
    return t;
}

// A full-screen image of the given indices, global table of `colours` entries.
Gif full_image(int width, int height, std::size_t colours, std::vector<std::uint8_t> indices) {
    Gif g;
    g.screen_width = g.width = width;
    g.screen_height = g.height = height;
    g.global = grey_table(colours);
    // Two colours fit in one bit, but the minimum code size is still 2 for them.
    g.min_code_size = std::max(2, table_bits(g.global));
    g.indices = std::move(indices);
    return g;
}

std::vector<std::uint8_t> noise(std::size_t n, std::size_t colours, unsigned seed) {
    // A fixed seed and a plain remainder give the same indices on every platform, which a standard
    // distribution would not promise.
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& i : v) i = static_cast<std::uint8_t>(rng() % colours);
    return v;
}

// Each row holds one index, its number modulo the colour count, so a misplaced row is visible as
// long as the height does not exceed the colours.
std::vector<std::uint8_t> rows_of(int width, int height, std::size_t colours) {
    std::vector<std::uint8_t> v;
    for (int y = 0; y < height; ++y) {
        v.insert(v.end(), static_cast<std::size_t>(width),
                 static_cast<std::uint8_t>(static_cast<std::size_t>(y) % colours));
    }
    return v;
}

// These bytes do not come from the writer above, so an error shared by the writer and the decoder
// cannot hide here.
TEST(Gif, HandMadeCodesGiveThreePixels) {
    // 3 x 1, four colours, codes of 3 bits: clear (4), 1, 6 and end (5). Code 6 is the one
    // being made as it is read: "1" then its own first index, so the pixels are 1 1 1.
    const Bytes file = {'G',  'I',  'F',  '8',  '9',  'a', 3, 0, 1, 0,    0x81, 0,    0,   0x10,
                        0x20, 0x30, 0xFF, 0xEE, 0xDD, 0,   0, 0, 1, 2,    3,    0x2C, 0,   0,
                        0,    0,    3,    0,    1,    0,   0, 2, 2, 0x8C, 0x0B, 0,    0x3B};
    const auto p = pictures::decode_gif(file);
    ASSERT_EQ(p->width(), 3);
    ASSERT_EQ(p->height(), 1);
    EXPECT_EQ(p->palette(), (std::vector<Argb>{0xFF102030, 0xFFFFEEDD, 0xFF000000, 0xFF010203}));
    EXPECT_EQ(p->indices(), (std::vector<std::uint8_t>{1, 1, 1}));
    EXPECT_EQ(p->at(2, 0), 0xFFFFEEDDu);
}

// One case for the write and decode round trip. The colour counts used are powers of two, so
// put_table adds no padding and the palettes can be compared whole.
struct RoundTrip {
    const char* name;
    int width;
    int height;
    std::size_t colours;
    int min_code_size;  // 0: the table's own bit count
    bool noisy;
    bool interlaced;
    bool clear_when_full;
    std::size_t block_size;
};

class GifRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(GifRoundTrip, KeepsPaletteAndIndices) {
    const RoundTrip& c = GetParam();
    const auto n = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
    Gif g = full_image(c.width, c.height, c.colours,
                       c.noisy ? noise(n, c.colours, 7) : rows_of(c.width, c.height, c.colours));
    // Codes may be wider than the table needs: 16 colours at a size of 8 start with 9-bit codes,
    // and the clear code is 256.
    if (c.min_code_size) g.min_code_size = c.min_code_size;
    g.interlaced = c.interlaced;
    g.clear_when_full = c.clear_when_full;
    g.block_size = c.block_size;
    const auto p = pictures::decode_gif(write(g));
    ASSERT_EQ(p->width(), c.width);
    ASSERT_EQ(p->height(), c.height);
    ASSERT_TRUE(p->indexed());
    EXPECT_EQ(p->palette(), g.global);
    EXPECT_EQ(p->indices(), g.indices);
}

// With 256 colours, codes 258 to 4095 are free for strings, and 9216 noisy pixels are enough to
// use them up. The two-colour case goes on far longer with a full table, so its long strings are
// really used. Sub-blocks of one byte split codes across block borders.
INSTANTIATE_TEST_SUITE_P(
    Files, GifRoundTrip,
    ::testing::Values(RoundTrip{"OnePixel", 1, 1, 2, 0, false, false, true, 255},
                      RoundTrip{"SmallNoise", 7, 5, 4, 0, true, false, true, 255},
                      RoundTrip{"EightColours", 31, 9, 8, 0, true, false, true, 255},
                      RoundTrip{"FullTableCleared", 96, 96, 256, 0, true, false, true, 255},
                      RoundTrip{"FullTableKept", 96, 96, 256, 0, true, false, false, 255},
                      RoundTrip{"FullTableKeptInUse", 512, 512, 2, 0, true, false, false, 255},
                      RoundTrip{"LongRuns", 300, 40, 16, 0, false, false, true, 255},
                      RoundTrip{"CodeSizeAboveTable", 20, 20, 16, 8, true, false, true, 255},
                      RoundTrip{"TinySubBlocks", 33, 17, 32, 0, true, true, true, 1},
                      RoundTrip{"LetterCardShape", 460, 312, 256, 0, true, true, true, 255}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Gif, InterlacedRowsTakeTheirPlaces) {
    // The stored order for some heights, spelled out: every 8th row from 0, every 8th from 4,
    // every 4th from 2, every 2nd from 1.
    const std::vector<std::pair<int, std::vector<int>>> orders = {
        {1, {0}},
        {2, {0, 1}},
        {5, {0, 4, 2, 1, 3}},
        {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
        {17, {0, 8, 16, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}},
    };
    for (const auto& [height, order] : orders) {
        SCOPED_TRACE("height " + std::to_string(height));
        // The writer's own order is checked first. Otherwise the writer and decoder could agree on
        // the same wrong order and still pass.
        ASSERT_EQ(interlace_order(height), order);
        // No height here exceeds 17, so with 32 colours each row has an index of its own.
        Gif g = full_image(3, height, 32, rows_of(3, height, 32));
        g.interlaced = true;
        EXPECT_EQ(pictures::decode_gif(write(g))->indices(), g.indices);
    }
}

// The picture has the size of the screen, not of the image. The image's first pixel lands at
// column 2 of row 1, which is position 8 in the result.
TEST(Gif, ScreenAroundTheImageTakesTheBackground) {
    Gif g;
    g.screen_width = 6;
    g.screen_height = 5;
    g.global = grey_table(4);
    g.background = 2;
    g.left = 2;
    g.top = 1;
    g.width = 3;
    g.height = 2;
    g.indices = {0, 1, 3, 3, 1, 0};
    const auto p = pictures::decode_gif(write(g));
    ASSERT_EQ(p->width(), 6);
    ASSERT_EQ(p->height(), 5);
    // clang-format off
    EXPECT_EQ(p->indices(), (std::vector<std::uint8_t>{
        2, 2, 2, 2, 2, 2,
        2, 2, 0, 1, 3, 2,
        2, 2, 3, 1, 0, 2,
        2, 2, 2, 2, 2, 2,
        2, 2, 2, 2, 2, 2}));
    // clang-format on
}

// The image covers columns 2 to 4 and rows 1 to 4 of a 4 x 3 screen, so only its first two columns
// and first two rows are visible.
TEST(Gif, ImagePastTheScreenIsCut) {
    Gif g;
    g.screen_width = 4;
    g.screen_height = 3;
    g.global = grey_table(8);
    g.min_code_size = 3;
    g.background = 7;
    g.left = 2;
    g.top = 1;
    g.width = 3;
    g.height = 4;
    // The image rows are stored as 0, 2, 1, 3. Row 2 is off the screen yet comes before the
    // visible row 1, so decoding cannot stop at the first row that is cut.
    g.interlaced = true;
    g.indices = {0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4};
    const auto p = pictures::decode_gif(write(g));
    EXPECT_EQ(p->indices(), (std::vector<std::uint8_t>{7, 7, 7, 7, 7, 7, 0, 1, 7, 7, 3, 4}));
}

TEST(Gif, LocalColourTableIsThePalette) {
    Gif g = full_image(4, 2, 2, {0, 1, 1, 0, 1, 0, 0, 1});
    // Four local colours against two global ones, so the palette's size alone would tell which
    // table was taken.
    g.local = {0xFFAA0000, 0xFF00BB00, 0xFF0000CC, 0xFF123456};
    const auto p = pictures::decode_gif(write(g));
    EXPECT_EQ(p->palette(), g.local);
    EXPECT_EQ(p->at(1, 0), 0xFF00BB00u);

    g.global.clear();  // a local table alone is enough
    EXPECT_EQ(pictures::decode_gif(write(g))->palette(), g.local);
}

TEST(Gif, ExtensionBlocksAndOlderSignatureAreReadOver) {
    Gif g = full_image(5, 4, 4, noise(20, 4, 3));
    // Copied before the extensions go in, as the expected result without them.
    const Gif plain = g;
    g.extensions = {
        {0x21, 0xF9, 4, 0x01, 10, 0, 3, 0},  // graphic control: colour 3 transparent
        {0x21, 0xFE, 5, 'h', 'e', 'l', 'l', 'o', 2, '!', '!', 0},  // comment in two sub-blocks
        {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0},
        {0x21, 0x01, 0},  // an empty plain-text block
    };
    const auto p = pictures::decode_gif(write(g));
    EXPECT_EQ(p->indices(), plain.indices);
    EXPECT_EQ(p->palette(), plain.global);  // the transparent colour stays opaque

    g.signature = "GIF87a";
    g.extensions.clear();
    EXPECT_EQ(pictures::decode_gif(write(g))->indices(), plain.indices);
}

// A valid 4 x 2 file with four colours, to break in the ways below.
Gif small() { return full_image(4, 2, 4, {0, 1, 2, 3, 3, 2, 1, 0}); }

// Packs the given codes unchecked, each at its stated width, so a test can make streams that lzw
// would not produce.
Bytes codes(const std::vector<std::pair<unsigned, int>>& list) {
    BitWriter w;
    for (const auto& [code, width] : list) w.put(code, width);
    return w.finish();
}

TEST(Gif, BrokenFilesThrow) {
    // Offsets in this file: signature 0, screen size 6 to 9, colour table 13 to 24, image
    // descriptor from 25 with the image width at 30.
    const Bytes good = write(small());
    Gif no_table = small();
    no_table.global.clear();
    // The image covers only half of the screen, so the background index is needed for the rest,
    // and 200 is far outside the table of 4.
    Gif uncovered = small();
    uncovered.width = 2;
    uncovered.indices = {0, 1, 2, 3};
    uncovered.background = 200;
    // The table has two entries while the code size is 2, so indices 2 and 3 can be coded but have
    // no colour.
    Gif two_colours = full_image(2, 1, 2, {0, 1});
    // Overwrites bytes in place and keeps the length, so the range must lie inside the good file.
    auto patched = [&](std::size_t at, std::initializer_list<std::uint8_t> b) {
        Bytes f = good;
        std::copy(b.begin(), b.end(), f.begin() + static_cast<std::ptrdiff_t>(at));
        return f;
    };
    // The size goes into both the header byte and the codes. With 9 the stream agrees with its own
    // header, so the size itself has to be refused.
    auto with_code_size = [&](int size) {
        Gif g = small();
        g.min_code_size = size;
        return write(g);
    };
    // A bad code that, were it let through, would write nothing: the codes after it finish the
    // image (the code width grows to 4 bits on the way).
    auto then_finish = [&](std::vector<std::pair<unsigned, int>> list) {
        // In both uses one good code is in the list already. With 2, 3 and five times 0 that makes
        // eight pixels, the whole 4 x 2 image, so a skipped bad code would leave no other error to
        // throw.
        list.insert(list.end(), {{2, 3}, {3, 3}, {0, 4}, {0, 4}, {0, 4}, {0, 4}, {0, 4}});
        return file_with_data(small(), codes(list));
    };
    // Header and colour table only, so the extension starts where the image would. Its second
    // sub-block promises two bytes and the file ends after one.
    Bytes endless_extension(good.begin(), good.begin() + 25);
    endless_extension.insert(endless_extension.end(), {0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd'});
    // Each name is printed when its case does not throw. Lengths and offsets follow the layout of
    // the good file, so a change to small or head moves them.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"other signature", patched(0, {'G', 'I', 'F', '8', '8', 'a'})},
        {"not a GIF", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0, 0}},
        {"header cut short", Bytes(good.begin(), good.begin() + 10)},
        {"colour table cut short", Bytes(good.begin(), good.begin() + 20)},
        {"empty screen", patched(6, {0, 0})},
        {"screen too large", patched(6, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"image too large", patched(25 + 5, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"no image, only the trailer", patched(25, {0x3B})},
        {"unknown block", patched(25, {0x00})},
        {"extension never ends", endless_extension},
        {"no colour table", write(no_table)},
        {"code size 0", with_code_size(0)},
        {"code size 1", with_code_size(1)},
        {"code size 9", with_code_size(9)},
        {"code size 12", with_code_size(12)},
        {"code beyond the table", then_finish({{4, 3}, {1, 3}, {7, 3}})},
        {"first code a string", then_finish({{4, 3}, {6, 3}, {1, 3}})},
        {"first code the end code", file_with_data(small(), codes({{4, 3}, {5, 3}}))},
        {"index outside the table", file_with_data(two_colours, codes({{4, 3}, {1, 3}, {3, 3}}))},
        {"end code before the last pixel",
         file_with_data(small(), codes({{4, 3}, {1, 3}, {2, 3}, {5, 3}}))},
        {"data ends before the last pixel",
         file_with_data(small(), codes({{4, 3}, {1, 3}, {2, 3}}))},
        {"no image data", file_with_data(small(), {})},
        {"background outside the table", write(uncovered)},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_THROW(pictures::decode_gif(bytes), DecodeError) << name;
    }
}

TEST(Gif, EveryCutBeforeTheImageDataEndsThrows) {
    Gif g = full_image(23, 19, 16, noise(23 * 19, 16, 5));
    g.extensions = {{0x21, 0xFE, 3, 'a', 'b', 'c', 0}};
    g.interlaced = true;
    // Short blocks put many block borders in the file, so cuts fall on length bytes as well as
    // inside blocks.
    g.block_size = 40;
    const Bytes file = write(g);
    // The longest cut tried also loses the empty closing sub-block. In a file of 500 bytes,
    // lengths 0 to 498 must throw, while 499 lacks only the trailer and must still decode.
    const std::size_t data_end = file.size() - 1;  // all but the trailer
    for (std::size_t n = 0; n < data_end; ++n) {
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(pictures::decode_gif(cut), DecodeError) << "cut at " << n;
    }
    EXPECT_EQ(pictures::decode_gif(Bytes(file.begin(), file.end() - 1))->indices(), g.indices);
}

TEST(Gif, DamagedBytesGiveAPictureOrDecodeError) {
    Gif g = full_image(30, 20, 64, noise(600, 64, 9));
    g.interlaced = true;
    const Bytes file = write(g);
    std::mt19937 rng(1);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = file;
        // One to four bytes a round. A hit may repeat a place or write the value already there, so
        // some rounds can leave the file sound.
        for (int k = 0; k < 1 + round % 4; ++k) {
            damaged[rng() % damaged.size()] = static_cast<std::uint8_t>(rng());
        }
        try {
            const auto p = pictures::decode_gif(damaged);
            // Damage may change the size of the picture, so the check is that the pixels match
            // whatever size it reports. An exception of another type escapes the catch and fails
            // the test.
            ASSERT_EQ(p->indices().size(),
                      static_cast<std::size_t>(p->width()) * static_cast<std::size_t>(p->height()));
        } catch (const DecodeError&) {
            ++refused;
        }
    }
    // Shows that the damage reached something the decoder checks. Without it, a decoder that
    // accepted everything would pass.
    EXPECT_GT(refused, 0);
}

}  // namespace

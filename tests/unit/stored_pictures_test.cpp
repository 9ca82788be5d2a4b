// The stored pictures as files: each GIF, the JPEG and the icon in assets/Form1/ has exactly the
// form its holder asks for, byte by byte, and each GIF has its plain ground all round its border.
#include "platform/pictures/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path stored_dir = std::filesystem::path(ZUMBLE_SOURCE_DIR) / "assets" / "Form1";

// An unreadable file is recorded as a failure and comes back as an empty vector. EXPECT is used
// because ASSERT needs a function that returns void, so the callers go on and must check the size
// or read through at().
Bytes read_stored(const std::string& name) {
    std::ifstream in(stored_dir / name, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes are read with at(), so a file that is too short throws instead of being read past its end.
// CC 01 gives 0x01CC, which is 460.
unsigned u16le(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
// The high byte comes first, as in the length fields of a JPEG: 00 11 gives 17.
unsigned u16be(const Bytes& b, std::size_t at) { return b.at(at) << 8 | b.at(at + 1); }
// The upper half is made 32 bits wide before it is shifted by 16, so the shift cannot lose bits.
std::uint32_t u32le(const Bytes& b, std::size_t at) { return u16le(b, at) | std::uint32_t{u16le(b, at + 2)} << 16; }

struct Rgb {
    int r, g, b;
};
constexpr Rgb pale_yellow{238, 217, 131};
constexpr Rgb pale_green{191, 255, 191};

// What one file must have. The table count has to be a power of two, because a GIF stores only its
// exponent.
struct GifRow {
    std::string name;
    int width;
    int height;
    int table;  // entries of the global colour table
    Rgb ground;
};

std::vector<GifRow> gif_rows() {
    std::vector<GifRow> rows = {
        {"Mainpic.gif", 460, 312, 256, pale_yellow}, {"imgtitle.gif", 460, 312, 256, pale_yellow},
        {"imgtiko.gif", 86, 86, 256, pale_yellow},   {"imgmirel.gif", 86, 86, 256, pale_yellow},
        {"Image1.gif", 36, 35, 256, pale_green},     {"Image2.gif", 36, 35, 256, pale_green},
    };
    // The letters a to z; frog, owl, snake and train have smaller tables.
    const std::array<int, 26> tables = {256, 256, 256, 256, 256, 128, 256, 256, 256, 256, 256, 256, 256,
                                        256, 16,  256, 256, 256, 8,   32,  256, 256, 256, 256, 256, 256};
    // The index is padded to two digits, so the names run from imgarray00.gif to imgarray25.gif
    // and the index also picks the table size.
    for (int i = 0; i < 26; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "imgarray%02d.gif", i);
        rows.push_back({name, 460, 312, tables[static_cast<std::size_t>(i)], pale_yellow});
    }
    return rows;
}

// Every field of the one form a stored GIF may have, walked from the first byte to the last.
void expect_gif_form(const Bytes& gif, const GifRow& row) {
    // The signature takes 6 bytes and the screen descriptor 7; the plain indexing below relies on
    // them. A failed ASSERT leaves only this function, so the calling loop goes on to the next
    // picture.
    ASSERT_GE(gif.size(), 13u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
    EXPECT_EQ(u16le(gif, 6), static_cast<unsigned>(row.width));
    EXPECT_EQ(u16le(gif, 8), static_cast<unsigned>(row.height));
    const unsigned packed = gif[10];
    // The low three bits hold the exponent less one. For 256 entries they are 7, so bits is 8; for
    // 16 entries they are 3, so bits is 4.
    const unsigned bits = (packed & 7) + 1;
    EXPECT_TRUE(packed & 0x80) << "no global colour table";
    EXPECT_EQ(1 << bits, row.table) << "colour table size";
    EXPECT_EQ(((packed >> 4) & 7) + 1, bits) << "colour resolution";
    EXPECT_FALSE(packed & 0x08) << "sort flag";
    EXPECT_EQ(gif[11], 0) << "background colour index";
    EXPECT_EQ(gif[12], 0) << "pixel aspect ratio";

    // A table entry takes three bytes, so with 256 entries the image descriptor starts at 13 + 768
    // = 781.
    std::size_t at = 13 + 3 * (std::size_t{1} << bits);
    // The descriptor takes 10 bytes and the LZW code size one more, so at + 10 is the last byte
    // read before the data.
    ASSERT_LT(at + 10, gif.size());
    ASSERT_EQ(gif[at], 0x2C) << "something other than the image follows the colour table";
    EXPECT_EQ(u16le(gif, at + 1), 0u) << "image left";
    EXPECT_EQ(u16le(gif, at + 3), 0u) << "image top";
    EXPECT_EQ(u16le(gif, at + 5), static_cast<unsigned>(row.width)) << "image width";
    EXPECT_EQ(u16le(gif, at + 7), static_cast<unsigned>(row.height)) << "image height";
    EXPECT_EQ(gif[at + 9], 0x40) << "the image must be interlaced, without a local colour table";
    EXPECT_EQ(gif[at + 10], bits) << "LZW minimum code size";

    at += 11;
    std::vector<unsigned> blocks;
    // The data is a chain of sub-blocks, each a length byte and that many bytes, ended by a length
    // of 0. A length that reaches past the end of the file also ends the loop, and the check after
    // it catches that.
    while (at < gif.size() && gif[at] != 0) {
        blocks.push_back(gif[at]);
        at += 1 + gif[at];
    }
    ASSERT_LT(at + 1, gif.size()) << "the image data runs to the end";
    ASSERT_FALSE(blocks.empty());
    // Writing i + 1 on the left avoids subtracting from an unsigned size. Each sub-block but the
    // last must be as long as a length byte allows.
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) EXPECT_EQ(blocks[i], 255u) << "sub-block " << i;
    EXPECT_LT(blocks.back(), 255u) << "the last sub-block is full";
    EXPECT_EQ(gif[at + 1], 0x3B) << "the trailer must follow the image: no extension blocks";
    // Here at still points to the zero that ends the data; the trailer is the next byte, so the
    // file must end at at + 2.
    EXPECT_EQ(at + 2, gif.size()) << "bytes after the trailer";
}

// Compares red, green and blue and ignores the top byte. Each channel may be off by 3, so for
// pale_yellow a red of 235 to 241 passes.
bool near(pictures::Argb c, Rgb want) {
    const int r = static_cast<int>(c >> 16 & 0xFF), g = static_cast<int>(c >> 8 & 0xFF),
              b = static_cast<int>(c & 0xFF);
    return std::abs(r - want.r) <= 3 && std::abs(g - want.g) <= 3 && std::abs(b - want.b) <= 3;
}

TEST(StoredPictureFiles, EveryGifHasItsForm) {
    for (const GifRow& row : gif_rows()) {
        SCOPED_TRACE(row.name);
        expect_gif_form(read_stored(row.name), row);
    }
}

TEST(StoredPictureFiles, EveryGifHasItsGroundAllRoundItsBorder) {
    for (const GifRow& row : gif_rows()) {
        SCOPED_TRACE(row.name);
        const auto picture = pictures::decode_gif(read_stored(row.name));
        ASSERT_EQ(picture->width(), row.width);
        ASSERT_EQ(picture->height(), row.height);
        int off = 0;
        const auto check = [&](int x, int y) {
            // The count goes up only for a pixel that is off, and only the first three are
            // reported one by one. Ten bad pixels give three messages and a count of 10.
            if (!near(picture->at(x, y), row.ground) && off++ < 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " is 0x" << std::hex << picture->at(x, y);
        };
        // The corners are checked by both loops, so a bad corner counts twice; this does not
        // matter to a count that must be 0.
        for (int x = 0; x < row.width; ++x) check(x, 0), check(x, row.height - 1);
        for (int y = 0; y < row.height; ++y) check(0, y), check(row.width - 1, y);
        EXPECT_EQ(off, 0) << "border pixels off the ground";
        // A picture is its subject on the ground, not the ground alone.
        const auto& ix = picture->indices();
        // More than a twentieth of the pixels must differ from the ground. For 460 x 312 that is
        // more than 7176 of 143520, so a blank picture fails even though its border is right.
        EXPECT_GT(std::count_if(ix.begin(), ix.end(), [&](std::uint8_t i) { return !near(picture->palette()[i], row.ground); }),
                  static_cast<long>(ix.size() / 20));
    }
}

TEST(StoredPictureFiles, TitlePictureIsStoredTwiceWithTheSameBytes) {
    const Bytes main = read_stored("Mainpic.gif");
    // Two unreadable files would both be empty and so compare equal; this check keeps that from
    // passing as a match.
    EXPECT_FALSE(main.empty());
    EXPECT_EQ(main, read_stored("imgtitle.gif"));
}

struct Segment {
    // The second byte of the marker, after its 0xFF. The body beside it holds neither the marker
    // nor the length.
    std::uint8_t marker;
    Bytes body;
};

// The segments of a JPEG up to its scan, then the entropy-coded data after it.
std::vector<Segment> jpeg_segments(const Bytes& jpeg, Bytes& scan) {
    std::vector<Segment> segments;
    EXPECT_TRUE(jpeg.size() > 4 && jpeg[0] == 0xFF && jpeg[1] == 0xD8) << "no SOI";
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const std::uint8_t marker = jpeg[at + 1];
        // The length counts its own two bytes but not the marker. A length of 4 therefore leaves a
        // body of 2 bytes, from at + 4 up to at + 6, and the next segment starts there.
        const std::size_t length = u16be(jpeg, at + 2);
        // A segment cut off by the end of the file stops the walk. Its bytes then go into scan,
        // and the missing marker shows up in the order check.
        if (at + 2 + length > jpeg.size()) break;
        segments.push_back({marker, Bytes(jpeg.begin() + static_cast<long>(at + 4), jpeg.begin() + static_cast<long>(at + 2 + length))});
        at += 2 + length;
        // The scan header is the last segment with a length that the walk can follow; what comes
        // after it is entropy-coded data.
        if (marker == 0xDA) break;
    }
    scan.assign(jpeg.begin() + static_cast<long>(at), jpeg.end());
    return segments;
}

TEST(StoredPictureFiles, BackgroundPhotographHasItsSegmentsInOrder) {
    const Bytes jpeg = read_stored("Image3.jpg");
    Bytes scan;
    std::vector<Segment> segments = jpeg_segments(jpeg, scan);
    // The editor's settings (APP13), a colour profile (APP2) and a comment may be there or not.
    std::erase_if(segments, [](const Segment& s) { return s.marker == 0xED || s.marker == 0xE2 || s.marker == 0xFE; });

    // Neighbouring quantisation or Huffman segments count as one, since an encoder may put its
    // tables in one segment or several. Another marker that repeats is kept twice and so fails the
    // comparison.
    std::vector<std::uint8_t> order;
    for (const Segment& s : segments)
        if (order.empty() || order.back() != s.marker || (s.marker != 0xDB && s.marker != 0xC4)) order.push_back(s.marker);
    const std::vector<std::uint8_t> want = {0xE0, 0xEE, 0xDB, 0xC0, 0xDD, 0xC4, 0xDA};
    // This has to stop the test on failure: the indexing of segments 0 and 1 and the lookups by
    // marker below rely on these segments being there.
    ASSERT_EQ(order, want) << "APP0, APP14, DQT, SOF0, DRI, DHT, SOS";

    const Bytes& app0 = segments[0].body;
    EXPECT_EQ(app0, (Bytes{'J', 'F', 'I', 'F', 0, 1, 2, 1, 0, 72, 0, 72, 0, 0})) << "JFIF 1.02, 72 x 72 dpi, no thumbnail";
    const Bytes& app14 = segments[1].body;
    ASSERT_EQ(app14.size(), 12u);
    EXPECT_EQ(std::string(app14.begin(), app14.begin() + 5), "Adobe");
    EXPECT_EQ(app14[11], 1) << "colour transform: YCbCr";

    std::vector<unsigned> quantisation, huffman;
    for (const Segment& s : segments) {
        // A table is one byte for precision and number, then 64 values of one byte, hence the step
        // of 65. The first byte has the precision in its high half, so 0x00 and 0x01 both mean 8
        // bits.
        if (s.marker == 0xDB)
            for (std::size_t at = 0; at < s.body.size(); at += 65) quantisation.push_back(s.body[at]);
        if (s.marker == 0xC4)
            for (std::size_t at = 0; at + 17 <= s.body.size();) {
                huffman.push_back(s.body[at]);
                std::size_t symbols = 0;
                // The 16 bytes after the table's class and number say how many codes there are of
                // each length; their sum is the number of symbol bytes that follow. A table with
                // 12 symbols takes 29 bytes.
                for (std::size_t i = 1; i <= 16; ++i) symbols += s.body[at + i];
                at += 17 + symbols;
            }
    }
    EXPECT_EQ(quantisation, (std::vector<unsigned>{0x00, 0x01})) << "8-bit tables 0 and 1";
    // The tables may come in any order, so the list is sorted before it is compared.
    std::sort(huffman.begin(), huffman.end());
    EXPECT_EQ(huffman, (std::vector<unsigned>{0x00, 0x01, 0x10, 0x11})) << "DC 0 and 1, AC 0 and 1";

    // Dereferences the result without testing for end, so it may be asked only for markers that
    // the order check has proved present.
    const auto find = [&](std::uint8_t marker) {
        return std::find_if(segments.begin(), segments.end(), [&](const Segment& s) { return s.marker == marker; })->body;
    };
    // 8-bit, 341 lines of 589, Y 2x2 with table 0, Cb and Cr 1x1 with table 1.
    EXPECT_EQ(find(0xC0), (Bytes{8, 341 >> 8, 341 & 0xFF, 589 >> 8, 589 & 0xFF, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
    // With 2x2 sampling an MCU covers 16 x 16 pixels. 589 / 16 is a little under 37 and 341 / 16 a
    // little over 21, so the picture takes 37 MCUs across and 22 rows.
    EXPECT_EQ(find(0xDD), (Bytes{0, 37})) << "a restart marker after each row of 37 MCUs";
    EXPECT_EQ(find(0xDA), (Bytes{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0})) << "one interleaved scan";

    // 22 rows of MCUs: 21 restart markers, RST0 to RST7 in turn, and the one EOI as the last bytes.
    std::vector<unsigned> restarts;
    int ends = 0;
    for (std::size_t i = 0; i + 1 < scan.size(); ++i) {
        // In the coded data a literal 0xFF is followed by a stuffed 00, so an 0xFF before D0 to D7
        // or D9 is a real marker.
        if (scan[i] != 0xFF) continue;
        if (scan[i + 1] >= 0xD0 && scan[i + 1] <= 0xD7) restarts.push_back(scan[i + 1] - 0xD0u);
        if (scan[i + 1] == 0xD9) ++ends;
    }
    ASSERT_EQ(restarts.size(), 21u);
    // The numbers wrap after 7, so the 21 markers run 0 to 7 twice and then 0 to 4.
    for (std::size_t i = 0; i < restarts.size(); ++i) EXPECT_EQ(restarts[i], i % 8);
    ASSERT_GE(scan.size(), 2u);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(scan[scan.size() - 2], 0xFF);
    EXPECT_EQ(scan.back(), 0xD9) << "EOI is not the last";
}

TEST(StoredPictureFiles, BackgroundPhotographIsPaleGreenOnAverage) {
    const auto photo = pictures::decode_jpeg(read_stored("Image3.jpg"));
    ASSERT_EQ(photo->width(), 589);
    ASSERT_EQ(photo->height(), 341);
    double r = 0, g = 0, b = 0;
    // Shifts bind tighter than the mask, so each term is one channel from 0 to 255. The sums are
    // divided by the pixel count afterwards.
    for (pictures::Argb c : photo->pixels()) r += c >> 16 & 0xFF, g += c >> 8 & 0xFF, b += c & 0xFF;
    const double n = static_cast<double>(photo->pixels().size());
    EXPECT_NEAR(r / n, 192, 4);
    EXPECT_NEAR(g / n, 240, 4);
    EXPECT_NEAR(b / n, 192, 4);
}

TEST(StoredPictureFiles, WindowIconHasTwoSixteenColourImagesLargeFirst) {
    const Bytes ico = read_stored("Form1.ico");
    // A header of 6 bytes and two directory entries of 16 make 38, the least that the reads of the
    // directory need.
    ASSERT_GE(ico.size(), 6u + 2 * 16);
    EXPECT_EQ(u16le(ico, 0), 0u);
    EXPECT_EQ(u16le(ico, 2), 1u) << "an icon";
    ASSERT_EQ(u16le(ico, 4), 2u) << "two images";

    // black, maroon, green, olive, navy, purple, teal, silver, gray, red, lime, yellow, blue,
    // fuchsia, aqua, white; each as blue, green, red, 0
    const std::array<std::uint32_t, 16> standard = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                                    0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                    0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // Where the next image must start. It goes from 38 to 782 after the large image and to 1078
    // after the small one, which must then be the file size.
    std::size_t expected_offset = 6 + 2 * 16;
    for (const unsigned size : {32u, 16u}) {
        SCOPED_TRACE(size);
        const std::size_t entry = size == 32 ? 6 : 22;
        EXPECT_EQ(ico[entry], size);
        EXPECT_EQ(ico[entry + 1], size);
        EXPECT_EQ(ico[entry + 2], 16) << "colours";
        EXPECT_EQ(ico[entry + 3], 0);
        EXPECT_EQ(u16le(ico, entry + 4), 1u) << "planes";
        EXPECT_EQ(u16le(ico, entry + 6), 4u) << "bits per pixel";
        const std::size_t bytes = u32le(ico, entry + 8), at = u32le(ico, entry + 12);
        EXPECT_EQ(at, expected_offset) << "images follow the directory back to back";
        expected_offset = at + bytes;

        // Rows are padded to a multiple of four bytes. At 32 pixels a colour row takes 16 bytes
        // and a mask row 4; at 16 pixels they take 8 and 4, the mask having 2 bytes of pixels and
        // 2 of padding.
        const std::size_t colour_row = (size / 2 + 3) / 4 * 4, mask_row = (size / 8 + 3) / 4 * 4;
        // A header of 40 bytes, 16 palette entries of 4, then both sets of rows: 744 bytes for the
        // large image and 296 for the small.
        ASSERT_EQ(bytes, 40 + 16 * 4 + size * (colour_row + mask_row));
        // The pixel loop indexes without bounds checks, so the image must be known to lie inside
        // the file first.
        ASSERT_LE(at + bytes, ico.size());
        EXPECT_EQ(u32le(ico, at), 40u) << "header size";
        EXPECT_EQ(u32le(ico, at + 4), size);
        EXPECT_EQ(u32le(ico, at + 8), 2 * size) << "colour and mask rows together";
        EXPECT_EQ(u16le(ico, at + 12), 1u);
        EXPECT_EQ(u16le(ico, at + 14), 4u);
        EXPECT_EQ(u32le(ico, at + 16), 0u) << "uncompressed";
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_EQ(u32le(ico, at + 40 + 4 * i), standard[i]) << "palette entry " << i;

        // Under every transparent pixel the colour is black, so the screen shows through unchanged;
        // the corners are transparent and the triangle is yellow, black and grey.
        const std::size_t colours = at + 40 + 64, mask = colours + size * colour_row;
        int transparent = 0, yellow = 0, black = 0, gray = 0;
        for (unsigned y = 0; y < size; ++y)
            for (unsigned x = 0; x < size; ++x) {
                // The mask has one bit a pixel, leftmost in the highest bit, and a set bit means
                // transparent. Both planes store their rows in the same order, so one y serves for
                // both.
                const bool clear = ico[mask + y * mask_row + x / 8] & (0x80 >> (x % 8));
                // Two pixels share a byte, the left one in the high half: 0xB8 is index 11,
                // yellow, and then index 8, gray.
                const unsigned index = ico[colours + y * colour_row + x / 2] >> (x % 2 ? 0 : 4) & 0xF;
                if (clear) {
                    ++transparent;
                    EXPECT_EQ(index, 0u) << "colour under the transparent pixel " << x << "," << y;
                } else {
                    yellow += index == 11, black += index == 0, gray += index == 8;
                }
                if ((x == 0 || x == size - 1) && (y == 0 || y == size - 1)) {
                    EXPECT_TRUE(clear) << "corner " << x << "," << y;
                }
            }
        EXPECT_GT(transparent, 0);
        EXPECT_GT(yellow, black);
        EXPECT_GT(black, 0);
        EXPECT_GT(gray, 0);
    }
    EXPECT_EQ(expected_offset, ico.size()) << "bytes after the last image";
}

TEST(StoredPictureFiles, AllTogetherStaySmall) {
    std::uintmax_t total = 0;
    // Adds up whatever lies in the directory, named in these tests or not, so a stray file counts
    // against the limit of 747520 bytes too.
    for (const auto& file : std::filesystem::directory_iterator(stored_dir)) total += file.file_size();
    EXPECT_LE(total, 730u * 1024) << "the stored pictures are nearly all of the program's size";
}

}  // namespace

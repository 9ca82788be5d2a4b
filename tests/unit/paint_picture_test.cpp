// The painter's pictures: indexed and true colour, at their own size or stretched, with
// transparent pixels, cut at the holder and the clip.
#include "platform/paint/painter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using paint::PixelBuffer;
using paint::Rect;
using paint::Rgb;
using pictures::Argb;
using pictures::Picture;

// Differs from each picture colour used here, so a pixel left alone can be told from a painted
// one.
constexpr Rgb kBack = 0x102030;
// The top byte is alpha. The clear colour has white in its other bytes, so a painter that ignored
// alpha would leave white pixels where the background should be.
constexpr Argb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kClear = 0x00FFFFFF;

PixelBuffer filled(int w, int h) {
    PixelBuffer buf(w, h);
    std::fill(buf.pixels().begin(), buf.pixels().end(), kBack);
    return buf;
}

// Copies the pixels of r row by row, top to bottom, so that a result compares directly with a
// table laid out like the image.
std::vector<std::vector<Rgb>> rows(const PixelBuffer& buf, const Rect& r) {
    std::vector<std::vector<Rgb>> out;
    for (int y = r.y; y < r.bottom(); ++y) {
        out.emplace_back();
        for (int x = r.x; x < r.right(); ++x) out.back().push_back(buf.at(x, y));
    }
    return out;
}

// One-character names keep the expected tables in the shape of the picture. The underscore stands
// both for pixels outside the picture and for transparent ones, since both keep the background.
constexpr Rgb R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, _ = kBack;

TEST(PaintPicture, IndexedAtOwnSizeWithTransparentIndex) {
    // Palette first, then one index per pixel in rows: 0 1 2 over 2 1 0, where index 2 is the
    // clear colour. The holder is one pixel wider and taller than the picture, and the spare
    // column and row stay background because nothing is stretched.
    const Picture pic(3, 2, {kRed, kGreen, kClear}, {0, 1, 2, 2, 1, 0});
    PixelBuffer buf = filled(6, 4);
    paint::Painter(buf.view(), {0, 0, 6, 4}).picture(pic, {2, 1, 4, 3}, false);
    EXPECT_EQ(rows(buf, {0, 0, 6, 4}), (std::vector<std::vector<Rgb>>{
                                           {_, _, _, _, _, _},
                                           {_, _, R, G, _, _},
                                           {_, _, _, G, R, _},
                                           {_, _, _, _, _, _},
                                       }));
}

TEST(PaintPicture, TrueColourAtOwnSizeIsCutAtTheHolder) {
    // Without indices the list holds the pixels themselves. The holder is two wide, so the third
    // column is lost, and the clear pixel starts the second row.
    const Picture pic(3, 2, {kRed, kGreen, kBlue, kClear, kBlue, kRed});
    PixelBuffer buf = filled(4, 3);
    paint::Painter(buf.view(), {0, 0, 4, 3}).picture(pic, {1, 0, 2, 3}, false);
    EXPECT_EQ(rows(buf, {0, 0, 4, 3}), (std::vector<std::vector<Rgb>>{
                                           {_, R, G, _},
                                           {_, _, B, _},
                                           {_, _, _, _},
                                       }));
}

TEST(PaintPicture, StretchedIsNearestNeighbourInEachDirection) {
    const Picture pic(2, 2, {kRed, kGreen, kBlue, kClear});
    PixelBuffer buf = filled(4, 6);
    // The factors differ, 2 across and 3 down, so mixing up the two directions would show.
    paint::Painter(buf.view(), {0, 0, 4, 6}).picture(pic, {0, 0, 4, 6}, true);
    EXPECT_EQ(rows(buf, {0, 0, 4, 6}), (std::vector<std::vector<Rgb>>{
                                           {R, R, G, G},
                                           {R, R, G, G},
                                           {R, R, G, G},
                                           {B, B, _, _},
                                           {B, B, _, _},
                                           {B, B, _, _},
                                       }));
    // Shrunk, each pixel takes the source pixel under its centre.
    const Picture strip(4, 1, {kRed, kGreen, kBlue, kRed}, {0, 1, 2, 3});
    // Halved, the centre of target pixel 0 falls at source 0.5 * 2 = 1, green, and that of pixel 1
    // at 1.5 * 2 = 3, red. Taking left edges would give sources 0 and 2, red and blue.
    PixelBuffer small = filled(2, 1);
    paint::Painter(small.view(), {0, 0, 2, 1}).picture(strip, {0, 0, 2, 1}, true);
    EXPECT_EQ(rows(small, {0, 0, 2, 1}), (std::vector<std::vector<Rgb>>{{G, R}}));
}

// The background photograph: 589 x 341 stretched to 605 x 357 at 16, 56.
TEST(PaintPicture, StretchedAndClippedPaintsTheSamePixelsAsWhole) {
    std::vector<Argb> pixels;
    // Each pixel carries its own position, x above bit 12 and y below it, so a painted pixel tells
    // which source pixel it came from. Both fit under the alpha byte, as x stays below 589 and y
    // below 341.
    for (int y = 0; y < 341; ++y)
        for (int x = 0; x < 589; ++x) pixels.push_back(0xFF000000u | static_cast<Argb>(x << 12 | y));
    const Picture photo(589, 341, std::move(pixels));
    const Rect dest{16, 56, 605, 357}, clip{100, 200, 37, 90};

    PixelBuffer whole = filled(633, 472), part = filled(633, 472);
    paint::Painter(whole.view(), {0, 0, 633, 472}).picture(photo, dest, true);
    // The source position has to be worked out from dest and not from the clip. Starting the
    // scaling at the clip's corner would shift the picture inside it.
    paint::Painter(part.view(), clip).picture(photo, dest, true);
    for (int y = 0; y < 472; ++y)
        for (int x = 0; x < 633; ++x) ASSERT_EQ(part.at(x, y), clip.contains(x, y) ? whole.at(x, y) : kBack) << x << "," << y;

    // The corners show the photograph's corners, and every source row and column is shown.
    EXPECT_EQ(whole.at(dest.x, dest.y), 0x000000u);
    EXPECT_EQ(whole.at(dest.right() - 1, dest.bottom() - 1), static_cast<Rgb>(588 << 12 | 340));
    // Enlarging from 589 to 605 columns repeats some but may skip none, and the same goes for 341
    // to 357 rows. One row and one column of the target are enough, as the two directions scale
    // independently.
    std::vector<bool> seen_x(589), seen_y(341);
    for (int x = dest.x; x < dest.right(); ++x) seen_x[whole.at(x, dest.y) >> 12] = true;
    for (int y = dest.y; y < dest.bottom(); ++y) seen_y[whole.at(dest.x, y) & 0xFFF] = true;
    EXPECT_EQ(std::count(seen_x.begin(), seen_x.end(), true), 589);
    EXPECT_EQ(std::count(seen_y.begin(), seen_y.end(), true), 341);
    // The right and bottom edges of a rectangle are exclusive, so dest.bottom() is already the
    // first row below the picture.
    EXPECT_EQ(whole.at(dest.x - 1, dest.y), kBack);
    EXPECT_EQ(whole.at(dest.x, dest.bottom()), kBack);
}

}  // namespace

// The painter's fills, rounded rectangles and lines, at the pixels that tell.
#include "platform/paint/painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using paint::PixelBuffer;
using paint::Rect;
using paint::Rgb;

// Border and fill are exact values to compare with, not colours to look at. A pixel blended with
// the background would match none of the three.
constexpr Rgb kBack = 0x102030, kBorder = 0x000001, kFill = 0x000002;

PixelBuffer filled(int w, int h) {
    PixelBuffer buf(w, h);
    std::fill(buf.pixels().begin(), buf.pixels().end(), kBack);
    return buf;
}

// The buffer as rows of '.' (background), 'b' (border), 'f' (fill) and '?' (anything else).
std::vector<std::string> ascii(const PixelBuffer& buf) {
    std::vector<std::string> rows;
    for (int y = 0; y < buf.height(); ++y) {
        std::string row;
        for (int x = 0; x < buf.width(); ++x) {
            const Rgb c = buf.at(x, y);
            // Only exact matches get a letter, so a blended or wrong pixel appears as '?' in the
            // printed rows of a failed comparison.
            row += c == kBack ? '.' : c == kBorder ? 'b' : c == kFill ? 'f' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// The pixels of colour c that lie outside r.
int count_outside(const PixelBuffer& buf, const Rect& r, Rgb c) {
    int n = 0;
    // Adds one for each pixel where both conditions hold. Looking only outside r, it says nothing
    // about the inside, which the callers check separately.
    for (int y = 0; y < buf.height(); ++y)
        for (int x = 0; x < buf.width(); ++x) n += !r.contains(x, y) && buf.at(x, y) == c;
    return n;
}

TEST(PaintFill, IsCutToTheClipAndTheTarget) {
    PixelBuffer buf = filled(10, 8);
    paint::Painter p(buf.view(), {2, 3, 100, 2});
    // The clip asked for runs to x = 102 but the buffer ends at 10, so 8 columns are left of it.
    // The height of 2 fits and stays.
    EXPECT_EQ(p.clip(), (Rect{2, 3, 8, 2}));
    // Starts at negative coordinates and ends past the buffer, so it would write outside the
    // pixels if it weren't cut on all four sides.
    p.fill_rect({-5, -5, 100, 100}, kFill);
    EXPECT_EQ(ascii(buf), (std::vector<std::string>{
                              "..........",
                              "..........",
                              "..........",
                              "..ffffffff",
                              "..ffffffff",
                              "..........",
                              "..........",
                              "..........",
                          }));
}

TEST(PaintRoundedRect, SmallShapeWithBorderInsideTheBounds) {
    PixelBuffer buf = filled(16, 12);
    // A pixel belongs to the shape when its centre does. In the top row the centre is 3.5 above
    // the corner circle's centre, so the edge lies 4 - sqrt(16 - 12.25) = 2.1 pixels in and the
    // first border pixel is the third. The border grows inwards, leaving 14 - 2 * 2 = 10 pixels of
    // fill across the middle.
    paint::Painter(buf.view(), {0, 0, 16, 12}).rounded_rect({1, 1, 14, 10}, 4, &kFill, 2, kBorder);
    EXPECT_EQ(ascii(buf), (std::vector<std::string>{
                              "................",
                              "...bbbbbbbbbb...",
                              "..bbbbbbbbbbbb..",
                              ".bbbffffffffbbb.",
                              ".bbffffffffffbb.",
                              ".bbffffffffffbb.",
                              ".bbffffffffffbb.",
                              ".bbffffffffffbb.",
                              ".bbbffffffffbbb.",
                              "..bbbbbbbbbbbb..",
                              "...bbbbbbbbbb...",
                              "................",
                          }));
}

TEST(PaintRoundedRect, RadiusPastHalfTheSizeMakesAnEllipse) {
    PixelBuffer buf = filled(16, 12);
    // The radius is limited to half the size in each direction separately, 7 across and 5 down.
    // One common limit of 5 would give straight stretches at the top and bottom instead of an
    // ellipse.
    paint::Painter(buf.view(), {0, 0, 16, 12}).rounded_rect({1, 1, 14, 10}, 100, &kFill, 1, kBorder);
    EXPECT_EQ(ascii(buf), (std::vector<std::string>{
                              "................",
                              ".....bbbbbb.....",
                              "...bbffffffbb...",
                              "..bffffffffffb..",
                              ".bffffffffffffb.",
                              ".bffffffffffffb.",
                              ".bffffffffffffb.",
                              ".bffffffffffffb.",
                              "..bffffffffffb..",
                              "...bbffffffbb...",
                              ".....bbbbbb.....",
                              "................",
                          }));
}

TEST(PaintRoundedRect, WithoutFillOrWithoutBorderOrRadius) {
    PixelBuffer buf = filled(6, 5);
    // The fill is passed by pointer so that null can mean none: the inside keeps the background.
    // Radius 0 gives square corners.
    paint::Painter(buf.view(), {0, 0, 6, 5}).rounded_rect({0, 0, 6, 5}, 0, nullptr, 1, kBorder);
    EXPECT_EQ(ascii(buf), (std::vector<std::string>{"bbbbbb", "b....b", "b....b", "b....b", "bbbbbb"}));

    // Starts from a clean buffer, as the border drawn before would otherwise still be there around
    // the smaller shape.
    buf = filled(6, 5);
    // A width of 0 draws no border even though a colour is given, and the fill then reaches the
    // bounds.
    paint::Painter(buf.view(), {0, 0, 6, 5}).rounded_rect({1, 1, 4, 3}, 0, &kFill, 0, kBorder);
    EXPECT_EQ(ascii(buf), (std::vector<std::string>{"......", ".ffff.", ".ffff.", ".ffff.", "......"}));

    // A border as wide as half the shape leaves no inside to fill.
    buf = filled(6, 5);
    // Top and bottom borders take 2 + 2 of the 4 rows, so the inside has no height although it is
    // still 2 wide. No fill pixel may appear.
    paint::Painter(buf.view(), {0, 0, 6, 5}).rounded_rect({0, 0, 6, 4}, 0, &kFill, 2, kBorder);
    EXPECT_EQ(ascii(buf), (std::vector<std::string>{"bbbbbb", "bbbbbb", "bbbbbb", "bbbbbb", "......"}));
}

// The play window's panel: 617 x 457 at 8, 8 with an 8-pixel border.
TEST(PaintRoundedRect, PanelIsSymmetricWithItsBorderInsideAndItsCornersOpen) {
    const Rect panel{8, 8, 617, 457};
    PixelBuffer buf = filled(633, 472);
    paint::Painter(buf.view(), {0, 0, 633, 472}).rounded_rect(panel, 76, &kFill, 8, kBorder);

    for (int y = panel.y; y < panel.bottom(); ++y) {
        for (int x = panel.x; x < panel.right(); ++x) {
            // The last pixel inside is right() - 1, hence the -1: x = 8 mirrors to 624. With odd
            // sizes the middle column and row mirror onto themselves. Any corner rounded
            // differently from the others fails here, which is why the checks below look at the
            // top left one only.
            const int mx = panel.x + panel.right() - 1 - x, my = panel.y + panel.bottom() - 1 - y;
            ASSERT_EQ(buf.at(x, y), buf.at(mx, y)) << x << "," << y;
            ASSERT_EQ(buf.at(x, y), buf.at(x, my)) << x << "," << y;
        }
    }
    EXPECT_EQ(count_outside(buf, panel, kBorder) + count_outside(buf, panel, kFill), 0);
    // Through the middle of each side: 8 border pixels, then the fill.
    const int cx = panel.x + panel.w / 2, cy = panel.y + panel.h / 2;
    // The border takes the offsets 0 to 7 from each edge, so offset 8 must be the first fill
    // pixel.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(buf.at(cx, panel.y + i), kBorder);
        EXPECT_EQ(buf.at(panel.x + i, cy), kBorder);
    }
    EXPECT_EQ(buf.at(cx, panel.y + 8), kFill);
    EXPECT_EQ(buf.at(panel.x + 8, cy), kFill);
    // The corner is a quarter circle: open at the bounds' corner, border on the diagonal where
    // the circle crosses it (76 - 76 / sqrt 2 = 22.3 pixels in), fill further in.
    EXPECT_EQ(buf.at(panel.x, panel.y), kBack);
    // Measured from the circle's centre, 76 pixels in on both axes, to the pixel's centre: offset
    // 21 is 54.5 * sqrt 2 = 77.1 away and outside, 23 is 74.2 away and in the border, which spans
    // 68 to 76, and 31 is 62.9 away and in the fill.
    EXPECT_EQ(buf.at(panel.x + 21, panel.y + 21), kBack);
    EXPECT_EQ(buf.at(panel.x + 23, panel.y + 23), kBorder);
    EXPECT_EQ(buf.at(panel.x + 31, panel.y + 31), kFill);
    // Where the curve meets the straight edges, alike on the side and the top.
    EXPECT_EQ(buf.at(panel.x, panel.y + 67), kBorder);
    // One pixel decides it: at offset 67 the distance is sqrt(75.5² + 8.5²) = 75.98, just within
    // 76, while at 66 it is 76.10, just outside.
    EXPECT_EQ(buf.at(panel.x, panel.y + 66), kBack);
    EXPECT_EQ(buf.at(panel.x + 67, panel.y), kBorder);
    EXPECT_EQ(buf.at(panel.x + 66, panel.y), kBack);
}

TEST(PaintRoundedRect, ClippedPaintsTheSamePixelsInsideTheClip) {
    const paint::Rect clip{30, 20, 50, 40};
    PixelBuffer whole = filled(120, 90), part = filled(120, 90);
    paint::Painter(whole.view(), {0, 0, 120, 90}).rounded_rect({5, 5, 100, 70}, 20, &kFill, 3, kBorder);
    // The same shape with only the clip changed. The clip must limit which pixels are written and
    // not move or resize the shape.
    paint::Painter(part.view(), clip).rounded_rect({5, 5, 100, 70}, 20, &kFill, 3, kBorder);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) ASSERT_EQ(part.at(x, y), clip.contains(x, y) ? whole.at(x, y) : kBack) << x << "," << y;
}

TEST(PaintLine, WidthIsCentredAndEndsAreTheGivenPixels) {
    // The covered rectangle holds exactly the pixels the line must paint, with exclusive right and
    // bottom edges.
    struct Case {
        const char* what;
        int x1, y1, x2, y2, width;
        Rect covered;
    };
    // Both end pixels count, so x from 8 to 624 is 617 pixels. Width 8 around y = 56 covers 52 to
    // 59, half of it above, and width 3 around 20 covers 19 to 21. Lines aren't lengthened by
    // their width, but a single point becomes a square of the line's width.
    const Case cases[] = {
        {"the title rule", 8, 56, 624, 56, 8, {8, 52, 617, 8}},
        {"given right to left", 624, 56, 8, 56, 8, {8, 52, 617, 8}},
        {"odd width", 10, 20, 30, 20, 3, {10, 19, 21, 3}},
        {"vertical", 40, 10, 40, 30, 8, {36, 10, 8, 21}},
        {"vertical upwards", 40, 30, 40, 10, 8, {36, 10, 8, 21}},
        {"a point", 50, 50, 50, 50, 4, {48, 48, 4, 4}},
    };
    for (const Case& c : cases) {
        PixelBuffer buf = filled(640, 80);
        paint::Painter(buf.view(), {0, 0, 640, 80}).line(c.x1, c.y1, c.x2, c.y2, c.width, kFill);
        int inside = 0;
        for (int y = c.covered.y; y < c.covered.bottom(); ++y)
            for (int x = c.covered.x; x < c.covered.right(); ++x) inside += buf.at(x, y) == kFill;
        // A full count inside and, below, none outside together pin the painted area to exactly
        // this rectangle.
        EXPECT_EQ(inside, c.covered.w * c.covered.h) << c.what;
        EXPECT_EQ(count_outside(buf, c.covered, kFill), 0) << c.what;
    }
}

TEST(PaintLine, DiagonalIsOnePixelPerColumnAtWidthOne) {
    PixelBuffer buf = filled(12, 9);
    // The line falls 6 rows over 9 columns, so y is 1 + (x - 1) * 2/3 rounded: column 2 gives 1.67
    // and column 3 gives 2.33, both row 2.
    paint::Painter(buf.view(), {0, 0, 12, 9}).line(1, 1, 10, 7, 1, kFill);
    EXPECT_EQ(ascii(buf), (std::vector<std::string>{
                              "............",
                              ".f..........",
                              "..ff........",
                              "....f.......",
                              ".....ff.....",
                              ".......f....",
                              "........ff..",
                              "..........f.",
                              "............",
                          }));
    PixelBuffer reversed = filled(12, 9);
    // Drawn from the other end the line must take the same pixels, so rounding may not depend on
    // the direction.
    paint::Painter(reversed.view(), {0, 0, 12, 9}).line(10, 7, 1, 1, 1, kFill);
    EXPECT_EQ(ascii(reversed), ascii(buf));
}

TEST(PaintLine, IsCutToTheClip) {
    PixelBuffer buf = filled(40, 20);
    const Rect clip{10, 0, 5, 20};
    // Width 4 around y = 10 covers rows 8 to 11, and the clip leaves columns 10 to 14. The pixels
    // checked below are the first and last corners of that area and one just under it.
    paint::Painter(buf.view(), clip).line(0, 10, 39, 10, 4, kFill);
    EXPECT_EQ(count_outside(buf, clip, kFill), 0);
    EXPECT_EQ(buf.at(10, 8), kFill);
    EXPECT_EQ(buf.at(14, 11), kFill);
    EXPECT_EQ(buf.at(12, 12), kBack);
}

}  // namespace

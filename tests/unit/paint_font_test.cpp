// Fonts: the face lookup and its fallbacks, sizes and metrics, kerning, the Windows-1252
// characters.
#include "platform/paint/font.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using paint::Font;
using paint::PixelBuffer;
using paint::Rect;

const char* const kQuicksandBold = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";

TEST(FontFind, FallsBackToQuicksandWhereArialRoundedIsMissing) {
    if (Font::find("Arial Rounded MT Bold", 36, true, {}).family() == "Arial Rounded MT Bold") {
        GTEST_SKIP() << "Arial Rounded MT Bold is installed here";
    }
    // fontconfig answers its nearest match, another family; the fallback is taken instead.
    EXPECT_EQ(Font::find("Arial Rounded MT Bold", 36, true, {"Quicksand"}).family(), "Quicksand");
    EXPECT_EQ(Font::find("Arial Rounded MT Bold", 36, true, {"No Such Family", "Quicksand"}).family(), "Quicksand");
    // The family asked for, when present, is kept.
    EXPECT_EQ(Font::find("quicksand", 36, true, {"No Such Family"}).family(), "Quicksand");
}

TEST(FontFind, KeepsTheLastAnswerWhenNoFamilyMatches) {
    const Font nearest = Font::find("Nor This One", 12, true, {});
    ASSERT_FALSE(nearest.family().empty());
    const Font font = Font::find("No Such Family", 12, true, {"Nor This One"});
    EXPECT_EQ(font.family(), nearest.family());
    EXPECT_GT(font.measure("text"), 0);
}

TEST(FontMetrics, PointsAt96DpiAndTheFacesAscenderAndDescender) {
    // Quicksand Bold: ascender 1000 and descender 250 of an em of 1000 units.
    struct Case {
        double points;
        int ascent, line_height;
    };
    for (const Case c : {Case{36, 48, 60}, Case{20.25, 27, 34}, Case{14.25, 19, 24}}) {
        const Font font = Font::find("Quicksand", c.points, true, {});
        EXPECT_EQ(font.ascent(), c.ascent) << c.points;
        EXPECT_EQ(font.line_height(), c.line_height) << c.points;
    }
}

// What `text` inks, drawn at 10, 10 in white on black.
Rect ink(const Font& font, std::string_view text) {
    PixelBuffer buf(300, 100);
    font.draw(buf.view(), {0, 0, 300, 100}, 10, 10, text, 0xFFFFFF);
    Rect r;
    for (int y = 0; y < buf.height(); ++y)
        for (int x = 0; x < buf.width(); ++x)
            if (buf.at(x, y) != 0) r = r.unite({x, y, 1, 1});
    return r;
}

// Same letters, so the same widths unkerned; "VA" and "AV" kern, "AA" and "VV" don't.
TEST(FontMeasure, MeasuresAndDrawsWithKerning) {
    const Font font = Font::find("Quicksand", 36, true, {});
    EXPECT_LT(font.measure("AVAVAV"), font.measure("AAAVVV") - 10);
    EXPECT_LT(ink(font, "AVAVAV").w, ink(font, "AAAVVV").w - 10);
    EXPECT_EQ(font.measure(""), 0);
}

TEST(FontCharacters, AreWindows1252) {
    const Font font = Font::find("Quicksand", 36, true, {});
    // Bytes 0x80 to 0x9F map by the code page's table: the en dash is a short flat bar, where a
    // byte taken as its own code point (a control character) would be the missing-glyph box.
    const Rect dash = ink(font, "\x96");
    EXPECT_LT(dash.h, 10);
    EXPECT_GT(dash.w, 15);
    const Rect missing = ink(font, "\x81");  // unassigned in the code page
    for (const char* byte : {"\x80", "\x8C", "\x93", "\x99", "\x9F"}) {
        EXPECT_NE(ink(font, byte), missing) << static_cast<int>(static_cast<unsigned char>(byte[0]));
    }
    // Bytes from 0xA0 are their own code points: e acute is an e with an accent above it.
    const Rect e = ink(font, "e"), e_acute = ink(font, "\xE9");
    EXPECT_EQ(font.measure("\xE9"), font.measure("e"));
    EXPECT_EQ(e_acute.bottom(), e.bottom());
    EXPECT_LT(e_acute.y, e.y - 5);
}

TEST(FontFromBytes, ReadsTheFaceAndItsFamily) {
    std::ifstream in(kQuicksandBold, std::ios::binary);
    ASSERT_TRUE(in) << kQuicksandBold;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Font font = Font::from_bytes(bytes, 36);
    EXPECT_EQ(font.family(), "Quicksand");
    EXPECT_EQ(font.measure("press a key!"), Font::find("Quicksand", 36, true, {}).measure("press a key!"));

    bytes.resize(100);
    EXPECT_THROW(Font::from_bytes(bytes, 36), std::runtime_error);
    EXPECT_THROW(Font::from_bytes({}, 36), std::runtime_error);
}

TEST(FontEmpty, MeasuresAndDrawsNothing) {
    const Font none;
    EXPECT_EQ(none.family(), "");
    EXPECT_EQ(none.measure("text"), 0);
    EXPECT_EQ(none.line_height(), 0);
    EXPECT_TRUE(ink(none, "text").empty());
}

}  // namespace

// Laying out and painting label captions: line ends, breaks at spaces, centring, cutting.
#include "platform/paint/painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using paint::CaptionLine;
using paint::PixelBuffer;
using paint::Rect;
using paint::Rgb;

// Ten pixels a character.
int fixed(std::string_view s) { return 10 * static_cast<int>(s.size()); }

TEST(CaptionLayout, FixedWidthTable) {
    struct Case {
        const char* caption;
        std::vector<CaptionLine> lines;  // in a label 100 pixels wide
    };
    const Case cases[] = {
        {"", {}},
        {"hello", {{"hello", 25}}},
        {"abcdefghij", {{"abcdefghij", 0}}},  // exactly the width: no break
        {"a\rb", {{"a", 45}, {"b", 45}}},
        {"a\r\rb", {{"a", 45}, {"", 50}, {"b", 45}}},
        {"a\r", {{"a", 45}, {"", 50}}},
        {"press a key!", {{"press a", 15}, {"key!", 30}}},
        {"one two three four five six", {{"one two", 15}, {"three four", 0}, {"five six", 10}}},
        {"aaaa   bbbbbbbb", {{"aaaa", 30}, {"bbbbbbbb", 10}}},   // the spaces at a break go
        {"  aa bb", {{"  aa bb", 15}}},                          // leading spaces stay
        {"abcdefghijklmno", {{"abcdefghijklmno", -25}}},         // too wide alone: whole
        {"abcdefghijklmno pq rs", {{"abcdefghijklmno", -25}, {"pq rs", 25}}},
        {"abcdefghijklmno   pq", {{"abcdefghijklmno", -25}, {"pq", 40}}},
        {"ab abcdefghijklmno", {{"ab", 40}, {"abcdefghijklmno", -25}}},
        {"wrap me here\rand then", {{"wrap me", 15}, {"here", 30}, {"and then", 10}}},
    };
    for (const Case& c : cases) EXPECT_EQ(paint::layout_caption(c.caption, 100, fixed), c.lines) << '"' << c.caption << '"';
}

TEST(CaptionLayout, MeasuresWholeRunsSoKerningCounts) {
    // "AV" kerns: 4 pixels narrower than its letters apart.
    const auto kerned = [](std::string_view s) {
        int w = fixed(s);
        for (std::size_t i = 0; i + 1 < s.size(); ++i) w -= s.substr(i, 2) == "AV" ? 4 : 0;
        return w;
    };
    // 110 pixels of letters, 90 once kerned: it fits 95.
    EXPECT_EQ(paint::layout_caption("AVAVAVAV AV", 95, kerned), (std::vector<CaptionLine>{{"AVAVAVAV AV", 2}}));
    // And the break is decided on kerned widths too: "AVAVAVAV AV" 90 fits, "AVAVAVAV AV AV" 116 doesn't.
    EXPECT_EQ(paint::layout_caption("AVAVAVAV AV AV", 95, kerned),
              (std::vector<CaptionLine>{{"AVAVAVAV AV", 2}, {"AV", 39}}));
}

paint::Font keyword_font() { return paint::Font::find("Arial Rounded MT Bold", 36, true, {"Quicksand"}); }

TEST(CaptionLayout, KeywordsStayOnOneLineInTheKeywordLabel) {
    const paint::Font font = keyword_font();
    ASSERT_EQ(font.family(), "Quicksand");
    const auto measure = [&](std::string_view s) { return font.measure(s); };
    for (const char* keyword : {"press a key!", "underwater", "xylophone", "elephant", "kaboom!"}) {
        const auto lines = paint::layout_caption(keyword, 313, measure);
        ASSERT_EQ(lines.size(), 1u) << keyword;
        EXPECT_EQ(lines[0].text, keyword);
        EXPECT_EQ(lines[0].x, (313 - font.measure(keyword)) / 2) << keyword;
        EXPECT_GT(lines[0].x, 0) << keyword;
    }
}

TEST(CaptionLayout, LongTextWrapsWithinTheLabelWithTheRealFont) {
    const paint::Font font = paint::Font::find("Arial Rounded MT Bold", 14.25, true, {"Quicksand"});
    const auto measure = [&](std::string_view s) { return font.measure(s); };
    const std::string first =
        "A keyboard toy for small children: every key shows a picture and says a word, and the screen "
        "changes its colour with each key.";
    const std::string text = first + "\r\rMade with care.";
    const auto lines = paint::layout_caption(text, 545, measure);
    ASSERT_GE(lines.size(), 4u);
    std::string joined;
    for (const auto& line : lines) {
        EXPECT_LE(font.measure(line.text), 545) << line.text;
        EXPECT_EQ(line.x, (545 - font.measure(line.text)) / 2);
        joined += line.text + (line.text.empty() ? "|" : " ");
    }
    EXPECT_EQ(lines[lines.size() - 2].text, "");
    EXPECT_EQ(lines.back().text, "Made with care.");
    // Only the spaces at the breaks are gone.
    EXPECT_EQ(joined, first + " |Made with care. ");
}

// --- Painting captions -------------------------------------------------------------------------

constexpr Rgb kBack = 0x000000, kText = 0xFFFFFF;

// The smallest rectangle holding every pixel that isn't the background.
Rect ink(const PixelBuffer& buf) {
    Rect r;
    for (int y = 0; y < buf.height(); ++y)
        for (int x = 0; x < buf.width(); ++x)
            if (buf.at(x, y) != kBack) r = r.unite({x, y, 1, 1});
    return r;
}

TEST(CaptionPaint, TextIsCentredInTheBoxAndCutAtIt) {
    const paint::Font font = keyword_font();
    const Rect label{160, 384, 313, 65};  // the keyword label, in a window of 633 x 472
    PixelBuffer buf(633, 472);
    paint::Painter(buf.view(), {0, 0, 633, 472}).caption(font, "press a key!", label, kText);

    const Rect drawn = ink(buf);
    ASSERT_FALSE(drawn.empty());
    EXPECT_LE(std::abs((drawn.x - label.x) - (label.right() - drawn.right())), 3);
    EXPECT_LT(drawn.y, label.y + label.h / 2);  // the line starts at the top

    // The whole line fits the label, descenders included.
    EXPECT_LE(drawn.bottom(), label.bottom());

    // In a taller box the same text reaches lower than a short box: in the short one it is cut at
    // the box's edge, and inside the box it is the same.
    const Rect short_box{label.x, label.y, label.w, 45};
    PixelBuffer cut(633, 472), tall(633, 472);
    paint::Painter(cut.view(), {0, 0, 633, 472}).caption(font, "press a key!", short_box, kText);
    paint::Painter(tall.view(), {0, 0, 633, 472}).caption(font, "press a key!", {label.x, label.y, label.w, 88}, kText);
    EXPECT_GT(ink(tall).bottom(), short_box.bottom());
    for (int y = 0; y < 472; ++y)
        for (int x = 0; x < 633; ++x) ASSERT_EQ(cut.at(x, y), short_box.contains(x, y) ? tall.at(x, y) : kBack) << x << "," << y;
}

TEST(CaptionPaint, LinesFollowOneAnotherAndStopAtTheBox) {
    const paint::Font font = paint::Font::find("Arial Rounded MT Bold", 14.25, true, {"Quicksand"});
    const int lh = font.line_height();
    ASSERT_GT(lh, 0);
    const auto rows_inked = [&](int box_height) {
        PixelBuffer buf(200, 4 * lh);
        paint::Painter(buf.view(), {0, 0, 200, 4 * lh}).caption(font, "one\r\rthree", {0, 0, 200, box_height}, kText);
        std::vector<bool> line_has_ink(4);
        for (int y = 0; y < buf.height(); ++y)
            for (int x = 0; x < buf.width(); ++x)
                if (buf.at(x, y) != kBack) line_has_ink[static_cast<std::size_t>(y / lh)] = true;
        return line_has_ink;
    };
    EXPECT_EQ(rows_inked(3 * lh), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(rows_inked(lh), (std::vector<bool>{true, false, false, false}));
}

TEST(CaptionPaint, ClipCutsTheTextAndEdgesAreBlended) {
    const paint::Font font = keyword_font();
    PixelBuffer whole(320, 70), part(320, 70);
    const Rect box{0, 0, 320, 70}, clip{100, 30, 50, 20};
    paint::Painter(whole.view(), box).caption(font, "underwater", box, 0xFF0000);
    paint::Painter(part.view(), clip).caption(font, "underwater", box, 0xFF0000);
    int partial = 0;
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(part.at(x, y), clip.contains(x, y) ? whole.at(x, y) : kBack) << x << "," << y;
            const Rgb c = whole.at(x, y);
            partial += c != kBack && c != 0xFF0000;
            ASSERT_EQ(c & 0x00FFFF, 0u);  // only shades of the text colour over black
        }
    }
    EXPECT_GT(partial, 50);  // antialiased edges
}

}  // namespace

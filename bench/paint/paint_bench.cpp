// The painter's primitives at the sizes of the play window, and the whole window painted from
// them in its drawing order, back to front.
#include "platform/paint/painter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using paint::PixelBuffer;
using paint::Rect;
using paint::Rgb;

// Pixel size of each buffer here. The rectangles below stay within it; the big panel ends at 8 +
// 617 = 625 across and 8 + 457 = 465 down.
constexpr int kWidth = 633, kHeight = 472;

// Fills the picture with a repeatable pattern. Both products stay below 8192 (588 * 7 = 4116, 340
// * 13 = 4420), so their XOR cannot reach the top byte and each pixel keeps 0xFF there.
pictures::Picture photo() {
    std::vector<pictures::Argb> pixels;
    for (int y = 0; y < 341; ++y)
        for (int x = 0; x < 589; ++x) pixels.push_back(0xFF000000u | static_cast<pictures::Argb>((x * 7) ^ (y * 13)));
    return {589, 341, std::move(pixels)};
}

pictures::Picture indexed(int w, int h) {
    std::vector<pictures::Argb> palette;
    // The last entry, 255 * 0x010203 = 0x10100FD, runs past 24 bits, but the extra bit falls on
    // one the OR sets anyway, so the top byte is 0xFF in all 256 entries.
    for (int i = 0; i < 256; ++i) palette.push_back(0xFF000000u | static_cast<pictures::Argb>(i * 0x010203));
    std::vector<std::uint8_t> indices;
    // Keeping the low byte wraps the index into the palette: pixel 9 gives 279, stored as 23. As
    // 31 is odd, any 256 pixels in a row use every entry once.
    for (int i = 0; i < w * h; ++i) indices.push_back(static_cast<std::uint8_t>(i * 31));
    return {w, h, std::move(palette), std::move(indices)};
}

// Holds what painting needs, so that pictures and fonts are made once, before a timing loop
// starts.
struct Scene {
    PixelBuffer buffer{kWidth, kHeight};
    pictures::Picture background = photo();
    pictures::Picture main_picture = indexed(460, 312);
    pictures::Picture about = indexed(36, 35), exit = indexed(36, 35);
    paint::Font title = paint::Font::find("Arial Rounded MT Bold", 20.25, true, {"Quicksand"});
    paint::Font keyword = paint::Font::find("Arial Rounded MT Bold", 36, true, {"Quicksand"});

    // The area goes to the painter and sizes the first fill, while the other calls keep
    // whole-window coordinates. A smaller area therefore still issues every call.
    void paint(Rect area) {
        const Rgb green = 0xC0FFC0, yellow = 0xEED983, black = 0;
        paint::Painter p(buffer.view(), area);
        p.fill_rect(area, 0xC0C0FF);
        // The corner radius is an integer division by six: 76 here, then 329 / 6 = 54 and 73 / 6 =
        // 12 for the two panels below.
        p.rounded_rect({8, 8, 617, 457}, 457 / 6, &green, 8, black);
        p.picture(background, {16, 56, 605, 357}, true);
        p.rounded_rect({24, 72, 585, 329}, 329 / 6, &yellow, 8, black);
        p.line(8, 56, 624, 56, 8, black);
        p.picture(main_picture, {88, 80, 460, 312}, false);
        p.caption(title, "Zumblefitz! v2.0.", {8, 16, 617, 37}, black);
        p.picture(exit, {548, 16, 36, 35}, false);
        p.picture(about, {512, 16, 36, 35}, false);
        p.line(8, 412, 624, 412, 8, black);
        p.rounded_rect({156, 380, 321, 73}, 73 / 6, &black, 3, black);
        p.fill_rect({160, 384, 313, 65}, black);
        p.caption(keyword, "press a key!", {160, 384, 313, 65}, 0xFFFFFF);
    }
};

void BM_PlayWindow(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.paint({0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(scene.buffer.pixels().data());
    }
}
BENCHMARK(BM_PlayWindow)->Unit(benchmark::kMicrosecond);

// What a new letter repaints: the main picture area and the keyword label.
void BM_NewLetter(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.paint({88, 80, 460, 312});
        // The first area ends at row 80 + 312 = 392 and this one starts at 384, so the shared
        // strip is painted twice.
        scene.paint({160, 384, 313, 65});
        benchmark::DoNotOptimize(scene.buffer.pixels().data());
    }
}
BENCHMARK(BM_NewLetter)->Unit(benchmark::kMicrosecond);

void BM_Panel(benchmark::State& state) {
    PixelBuffer buffer(kWidth, kHeight);
    const Rgb green = 0xC0FFC0;
    for (auto _ : state) {
        // A new painter is made in each pass, so its construction is timed too; 76 is the radius
        // Scene works out for this same panel.
        paint::Painter(buffer.view(), {0, 0, kWidth, kHeight}).rounded_rect({8, 8, 617, 457}, 76, &green, 8, 0);
        benchmark::DoNotOptimize(buffer.pixels().data());
    }
}
BENCHMARK(BM_Panel)->Unit(benchmark::kMicrosecond);

void BM_StretchedPhoto(benchmark::State& state) {
    PixelBuffer buffer(kWidth, kHeight);
    const pictures::Picture pic = photo();
    for (auto _ : state) {
        // 589 by 341 pixels go into 605 by 357, so the picture really has to be scaled.
        paint::Painter(buffer.view(), {0, 0, kWidth, kHeight}).picture(pic, {16, 56, 605, 357}, true);
        benchmark::DoNotOptimize(buffer.pixels().data());
    }
}
BENCHMARK(BM_StretchedPhoto)->Unit(benchmark::kMicrosecond);

void BM_IndexedPicture(benchmark::State& state) {
    PixelBuffer buffer(kWidth, kHeight);
    const pictures::Picture pic = indexed(460, 312);
    for (auto _ : state) {
        paint::Painter(buffer.view(), {0, 0, kWidth, kHeight}).picture(pic, {88, 80, 460, 312}, false);
        benchmark::DoNotOptimize(buffer.pixels().data());
    }
}
BENCHMARK(BM_IndexedPicture)->Unit(benchmark::kMicrosecond);

void BM_AboutCaption(benchmark::State& state) {
    PixelBuffer buffer(kWidth, kHeight);
    // Font and text are prepared outside the loop, which leaves the painter and its caption call
    // to be timed.
    const paint::Font font = paint::Font::find("Arial Rounded MT Bold", 14.25, true, {"Quicksand"});
    const std::string text =
        "Every key on the keyboard shows a picture and says its word, and the screen changes its colour "
        "each time. Press the letters to see the animals and the things they stand for.\r"
        "The small pictures at the top tell about the toy and end it.\r\rCopyright nobody in particular.";
    for (auto _ : state) {
        paint::Painter(buffer.view(), {0, 0, kWidth, kHeight}).caption(font, text, {44, 84, 545, 297}, 0);
        benchmark::DoNotOptimize(buffer.pixels().data());
    }
}
BENCHMARK(BM_AboutCaption)->Unit(benchmark::kMicrosecond);

}  // namespace

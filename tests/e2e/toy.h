// What the toy shows and plays, as the end-to-end tests and benchmarks look for it: where the
// parts of its play window lie in the window's pixels, its fixed colours, the colours its typed
// characters bring, how a stored picture is compared with the screen, and where its clips lie in
// the sound file.
#pragma once

#include "harness.h"

#include "assets/stored.h"
#include "platform/mci/mci.h"
#include "platform/pictures/picture.h"
#include "tests/clip_marks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace e2e {

using clips::kMarks;

// The sound file, read as the toy reads it.
class SoundFile {
public:
    SoundFile() {
        if (auto parsed = mci::parse_wave(read_bytes(ZUMBLE_SOUND_FILE))) wave_ = std::move(*parsed);
    }
    bool usable() const { return wave_.format.bits == 16 && !wave_.data.empty(); }  // 16-bit silence is 0
    std::size_t block() const { return static_cast<std::size_t>(wave_.format.block_align()); }
    std::size_t bytes_per_second() const { return static_cast<std::size_t>(wave_.format.rate) * block(); }

    // The bytes of clip i, from the sample at its first mark to the one at its second (the sample
    // of a mark: ms * rate / 1000).
    std::span<const std::uint8_t> clip(int i) const {
        const std::size_t first = at(kMarks[static_cast<std::size_t>(i)]);
        const std::size_t last = std::min(at(kMarks[static_cast<std::size_t>(i) + 1]), wave_.data.size());
        return std::span<const std::uint8_t>(wave_.data).subspan(first, last - first);
    }
    // The same less one sample at either end: a mark may fall between two samples, and the player
    // may take either.
    std::span<const std::uint8_t> clip_core(int i) const { return clip(i).subspan(block(), clip(i).size() - 2 * block()); }

private:
    std::size_t at(int ms) const {
        return static_cast<std::size_t>(static_cast<long long>(ms) * wave_.format.rate / 1000) * block();
    }
    mci::WaveFile wave_;
};

inline const std::uint32_t kPaleBlue = rgb(192, 192, 255);  // both windows at start
inline const std::uint32_t kPaleGreen = rgb(192, 255, 192);  // the panel
inline const std::uint32_t kPaleYellow = rgb(238, 217, 131);

// Places in the play window's pixels.
constexpr int kMainPictureX = 88, kMainPictureY = 80;  // the main picture area, 460 x 312
constexpr int kMainPictureRows = 300;                  // the rows above the keyword box
constexpr int kKeywordX = 160, kKeywordY = 384, kKeywordWidth = 313, kKeywordHeight = 65;
constexpr int kAboutX = 44, kAboutY = 84, kAboutWidth = 545, kAboutHeight = 297;  // the about label
constexpr int kMarginX = 2, kMarginY = 2;  // a pixel of the window's own background colour
constexpr int kAboutPictureX = 520, kAboutPictureY = 30;
constexpr int kExitPictureX = 560, kExitPictureY = 30;

// The colour that the n-th answered character (from 1) gives both windows, as a screen pixel.
// The toy's random sequence: x <- (x * 1140671485 + 12820163) mod 2^24 from 327680, each value
// x / 2^24; three values a character, red, green, blue, each times 255 rounded half to even.
inline std::uint32_t sequence_colour(int n) {
    std::uint32_t x = 327680;
    int channels[3] = {};
    for (int draw = 0; draw < 3 * n; ++draw) {
        x = (x * 1140671485u + 12820163u) & 0xFFFFFFu;
        const double value = static_cast<double>(static_cast<float>(x) / 16777216.0f);
        channels[draw % 3] = static_cast<int>(std::nearbyint(value * 255.0));  // the default mode: half to even
    }
    return rgb(channels[0], channels[1], channels[2]);
}

// Which answer (from 1, up to `up_to`) a window colour belongs to: 0 for the start colour, -1 for
// a colour of none of them.
inline int sequence_index(std::uint32_t colour, int up_to = 60) {
    if (colour == kPaleBlue) return 0;
    for (int n = 1; n <= up_to; ++n) {
        if (sequence_colour(n) == colour) return n;
    }
    return -1;
}

inline pictures::PicturePtr stored_picture(const std::string& name) {
    return pictures::decode_gif(assets::stored_file("Form1/" + name));
}

// The letter card of a letter: a is card 0, z card 25.
inline pictures::PicturePtr card_picture(char letter) {
    const std::string number = std::to_string(letter - 'a');
    return stored_picture("imgarray" + std::string(number.size() < 2 ? "0" : "") + number + ".gif");
}

// The pixels of `image` that differ from the opaque pixels of `picture`'s first `rows` rows (all
// of them if `rows` is negative), shown with its top left corner at (x, y); a transparent pixel
// shows what lies behind.
inline int picture_mismatches(const Image& image, int x, int y, const pictures::Picture& picture, int rows = -1) {
    const int height = rows < 0 ? picture.height() : std::min(rows, picture.height());
    int wrong = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < picture.width(); ++col) {
            const pictures::Argb want = picture.at(col, row);
            if ((want >> 24) == 0) continue;
            wrong += image.at(x + col, y + row) != (want & 0xFFFFFF);
        }
    }
    return wrong;
}

inline Image keyword_box(const Image& play) { return play.crop(kKeywordX, kKeywordY, kKeywordWidth, kKeywordHeight); }

}  // namespace e2e

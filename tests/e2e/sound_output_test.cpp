// The sound output on a real audio device (SDL's disk driver): what the device plays is a stretch
// of the sound file's own samples, byte for byte, and silence after it.
#include "harness.h"

#include "platform/mci/mci.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace e2e;

TEST(SoundOutput, PlaysAStretchOfTheFileAsItIsThenSilence) {
    const std::filesystem::path sound = ZUMBLE_SOUND_FILE;
    if (!std::filesystem::exists(sound)) GTEST_SKIP() << "no sound file at " << sound;
    const auto wave = mci::parse_wave(read_bytes(sound));
    ASSERT_TRUE(wave.has_value());
    ASSERT_EQ(wave->format.bits, 16) << "the check below takes 0 for silence";

    Session session(Session::Options{});
    session.start();
    ASSERT_TRUE(session.type_until_changed("m").has_value());  // answered once, with its clip

    // The device writes in real time; wait for a clip and half a second of silence after it.
    const std::size_t half_second = static_cast<std::size_t>(wave->format.rate * wave->format.block_align() / 2);
    std::vector<std::uint8_t> captured;
    std::size_t first = 0, last = 0;  // the non-zero bytes' span
    const bool played = wait_until(
        [&] {
            captured = session.captured_audio();
            const auto loud = [](std::uint8_t b) { return b != 0; };
            const auto f = std::find_if(captured.begin(), captured.end(), loud);
            if (f == captured.end()) return false;
            const auto l = std::find_if(captured.rbegin(), captured.rend(), loud);
            first = static_cast<std::size_t>(f - captured.begin()) & ~std::size_t{1};  // whole samples
            last = static_cast<std::size_t>(captured.rend() - l);
            return captured.size() - last > half_second;
        },
        10s);
    ASSERT_TRUE(played) << captured.size() << " bytes captured\n" << session.logs();

    // Where the clip's first sounding samples lie in the file, and that all of it matches there.
    const std::size_t probe = std::min<std::size_t>(512, last - first);
    const auto at = std::search(wave->data.begin(), wave->data.end(), captured.begin() + static_cast<std::ptrdiff_t>(first),
                                captured.begin() + static_cast<std::ptrdiff_t>(first + probe));
    ASSERT_NE(at, wave->data.end()) << "what was played is not in the file";
    const auto offset = static_cast<std::size_t>(at - wave->data.begin());
    ASSERT_LE(offset + (last - first), wave->data.size());
    EXPECT_TRUE(std::equal(captured.begin() + static_cast<std::ptrdiff_t>(first), captured.begin() + static_cast<std::ptrdiff_t>(last),
                           wave->data.begin() + static_cast<std::ptrdiff_t>(offset)));
    EXPECT_GT(last - first, half_second / 5) << "a clip lasts longer than 100 ms";
}

}  // namespace

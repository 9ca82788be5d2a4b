// The sound file as it is committed: its format and length, and every clip, cut out by the
// wave-audio device between its two marks, heard in the middle and silent at both edges.
#include "platform/mci/mci.h"
#include "tests/clip_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

const std::string kPath = ZUMBLE_SOURCE_DIR "/sound/607418.dat";

using clips::kMarks;

constexpr double kHeard = 0.02;   // RMS amplitude, of full scale, that a clip must exceed
constexpr double kSilent = 0.01;  // peak amplitude, of full scale, allowed at a clip's edges
constexpr int kEdgeMs = 5;

// Only the views are kept, not the samples, so a recorded clip can be read only while the memory
// it points into lives. The test therefore reads a clip right after the play call that made it.
struct Clips : mci::AudioOutput {
    bool open(const mci::AudioFormat&) override { return true; }
    void play(std::span<const std::uint8_t> samples) override { played.push_back(samples); }
    std::vector<std::span<const std::uint8_t>> played;
};

std::vector<std::int16_t> samples_of(std::span<const std::uint8_t> bytes) {
    std::vector<std::int16_t> s(bytes.size() / 2);
    // The low byte comes first, so the bytes 00 80 give -32768. An odd last byte is dropped by the
    // halved size.
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return s;
}

double rms(std::span<const std::int16_t> s) {
    double sum = 0;
    // The product is taken in double because two squares of -32768 already add up to 2^31, more
    // than an int holds.
    for (std::int16_t v : s) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(s.size())) / 32768.0;
}

double peak(std::span<const std::int16_t> s) {
    int most = 0;
    // Widening to int first lets -32768 become 32768, which a 16-bit value cannot hold; the peak
    // is then exactly 1.0.
    for (std::int16_t v : s) most = std::max(most, std::abs(int{v}));
    return most / 32768.0;
}

TEST(SoundFile, IsSixteenBitMonoAt22050HzLongEnoughForEveryClip) {
    std::ifstream in(kPath, std::ios::binary);
    ASSERT_TRUE(in) << kPath;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string why;
    const auto wave = mci::parse_wave(bytes, &why);
    ASSERT_TRUE(wave) << why;
    EXPECT_EQ(wave->format, (mci::AudioFormat{22050, 1, 16}));
    // Samples times 1000 are compared with milliseconds times the rate, so no division rounds the
    // length: 28507 ms need at least 628580 samples.
    EXPECT_GE(wave->data.size() / 2 * 1000, std::size_t{28507} * 22050);
}

TEST(SoundFile, EveryClipIsHeardBetweenSilentEdges) {
    Clips clips;
    mci::set_audio_output(&clips);
    mci::WaveAudioDevice device;
    const bool opened = device.open(kPath);
    // The output is unset before the assertion, since a failed assertion leaves the test and would
    // leave a pointer to the dead local behind.
    mci::set_audio_output(nullptr);
    ASSERT_TRUE(opened);

    // 22050 * 5 / 1000 gives 110 samples.
    const std::size_t edge = 22050 * kEdgeMs / 1000;
    for (int i = 0; i < 27; ++i) {
        device.play(kMarks[i], kMarks[i + 1]);
        ASSERT_EQ(clips.played.size(), static_cast<std::size_t>(i + 1));
        const std::vector<std::int16_t> clip = samples_of(clips.played.back());
        // The marks are in milliseconds, at 22.05 samples each: 1000 ms make 22050 samples. One
        // sample of difference is allowed for rounding.
        const double expected_length = (kMarks[i + 1] - kMarks[i]) * 22.05;
        ASSERT_NEAR(static_cast<double>(clip.size()), expected_length, 1.0) << "clip " << i;

        const std::span<const std::int16_t> s(clip);
        EXPECT_GT(rms(s), kHeard) << "clip " << i;
        EXPECT_LT(peak(s.first(edge)), kSilent) << "start of clip " << i;
        EXPECT_LT(peak(s.last(edge)), kSilent) << "end of clip " << i;
    }
}

}  // namespace

// The multimedia control and its wave-audio device: the log of assignments, the checks on what is
// assigned, the samples a "play" hands to the output, and the silence that a missing file or a
// missing output leaves.
#include "mci_wave_builder.h"

#include "platform/forms/runtime.h"
#include "platform/mci/mci.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using forms::Variant;
using namespace wavetest;
namespace fs = std::filesystem;

// Takes the place of the sound output and notes what the device asks of it. The spans are kept
// without copying the samples, so tests can compare their addresses with the device's own buffer,
// but they must not be read once the control that holds the samples is gone.
struct Recorder : mci::AudioOutput {
    bool open(const mci::AudioFormat& f) override {
        ++opens;
        format = f;
        return accept;
    }
    void play(std::span<const std::uint8_t> samples) override { plays.push_back(samples); }
    // When false, open refuses, though the call is still counted and its format noted.
    bool accept = true;
    int opens = 0;
    mci::AudioFormat format;
    std::vector<std::span<const std::uint8_t>> plays;
};

// A fresh current directory to put sound files in, and a recorder as the process's output.
struct MciControl : ::testing::Test {
    // Taken when the fixture is built, before SetUp changes the directory, so that TearDown can go
    // back.
    fs::path previous = fs::current_path();
    fs::path dir;
    Recorder output;
    // Declared after the output, so it is destroyed first.
    std::unique_ptr<mci::MMControl> control = fresh();

    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "mci-test-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, hence the modifiable string. The
        // assertion stops the set-up before the process moves to a directory that was not made.
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir = name;
        fs::current_path(dir);
        mci::set_audio_output(&output);
    }
    void TearDown() override {
        // The recorder is a member of this fixture and about to go away, so the global pointer to
        // it is cleared first. The process then leaves the directory before it is removed, even if
        // a test moved into a subdirectory.
        mci::set_audio_output(nullptr);
        fs::current_path(previous);
        fs::remove_all(dir);
    }

    // Needed wherever a test wants another file loaded, since a control whose device is open keeps
    // the samples it has.
    static std::unique_ptr<mci::MMControl> fresh() {
        return std::make_unique<mci::MMControl>("MMControl1", forms::TwipsRect{7320, 6300, 3555, 495});
    }
    static void write(const std::string& name, const Bytes& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the control reads it. An existing file of that name is replaced.
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // What the program's start-up assigns, with the file name and device type given here.
    void open(const std::string& file = "607418.dat", const std::string& type = "WaveAudio") {
        control->set_property(mci::kFileName, Variant::bstr(file));
        control->set_property(mci::kNotify, Variant::boolean(false));
        control->set_property(mci::kWait, Variant::boolean(true));
        control->set_property(mci::kShareable, Variant::boolean(false));
        control->set_property(mci::kDeviceType, Variant::bstr(type));
        control->set_property(mci::kTimeFormat, Variant::i4(0));
        // The command acts at once on the properties assigned so far, so it must come last.
        control->set_property(mci::kCommand, Variant::bstr("open"));
    }
    // Takes variants so that a test can choose the type of the marks; the overload below sends
    // plain integers as I4.
    void play(const Variant& from, const Variant& to) {
        control->set_property(mci::kFrom, from);
        control->set_property(mci::kTo, to);
        control->set_property(mci::kCommand, Variant::bstr("play"));
    }
    void play(int from, int to) { play(Variant::i4(from), Variant::i4(to)); }
    // Where a stretch handed to the output starts in the device's samples, in bytes.
    std::ptrdiff_t offset(std::span<const std::uint8_t> s) const {
        // Meaningful only while the control that produced the stretch is still there with its
        // device open: both pointers must belong to the same buffer.
        return s.data() - control->device().file().data.data();
    }
};

Bytes wave(std::uint32_t rate, std::uint32_t channels, std::uint32_t bits, std::size_t bytes) {
    // Format tag 1 is plain PCM. The byte count is taken as given and need not be a whole number
    // of frames.
    return riff({chunk("fmt ", fmt(1, channels, rate, bits)), chunk("data", ramp(bytes))});
}

TEST_F(MciControl, LogsEveryAssignmentInOrderWithItsType) {
    write("607418.dat", wave(22050, 1, 16, 2000));
    open();
    play(Variant::i2(3), Variant::i4(40));
    // The ids are written as numbers, so a changed constant shows up here. The first seven entries
    // come from open, in its order, and the last three from play.
    const std::vector<mci::Assignment> expected = {
        {22, Variant::bstr("607418.dat")}, {24, Variant::boolean(false)}, {25, Variant::boolean(true)},
        {26, Variant::boolean(false)}, {21, Variant::bstr("WaveAudio")}, {39, Variant::i4(0)},
        {23, Variant::bstr("open")}, {29, Variant::i2(3)}, {30, Variant::i4(40)},
        {23, Variant::bstr("play")},
    };
    EXPECT_EQ(control->log(), expected);
    EXPECT_NE(control->log()[7], (mci::Assignment{29, Variant::i4(3)}));  // the type is kept
}

TEST_F(MciControl, RefusesUnknownPropertiesAndValuesOfTheWrongTypeAfterLoggingThem) {
    // The first four ids name no property. The rest are known properties given a value of the
    // wrong type, except the last, where the type fits but 3 is not an accepted time format.
    const struct {
        int dispid;
        Variant value;
    } cases[] = {
        {0, Variant::i4(0)},
        {20, Variant::bstr("open")},
        {40, Variant::i4(0)},
        {-1, Variant::boolean(true)},
        {mci::kFileName, Variant::i4(1)},
        {mci::kDeviceType, Variant::boolean(true)},
        {mci::kCommand, Variant::i2(1)},
        {mci::kCommand, Variant()},
        {mci::kNotify, Variant::bstr("False")},
        {mci::kWait, Variant()},
        {mci::kShareable, Variant::bstr("")},
        {mci::kFrom, Variant::bstr("586")},
        {mci::kTo, Variant()},
        {mci::kTimeFormat, Variant::bstr("0")},
        {mci::kTimeFormat, Variant::i4(3)},
    };
    for (const auto& c : cases) {
        const std::size_t before = control->log().size();
        try {
            control->set_property(c.dispid, c.value);
            ADD_FAILURE() << "no error for property " << c.dispid;
        } catch (const forms::RuntimeError& e) {
            EXPECT_EQ(e.number(), 5) << c.dispid;
        }
        // The entry is made before the check, so a refused assignment still adds exactly one. This
        // must hold before the last entry is compared.
        ASSERT_EQ(control->log().size(), before + 1) << c.dispid;
        EXPECT_EQ(control->log().back(), (mci::Assignment{c.dispid, c.value}));
    }
}

TEST_F(MciControl, PlayHandsTheOutputExactlyTheSamplesBetweenTheMarks) {
    // A mark in milliseconds becomes a frame by rate / 1000, rounded, and then bytes by the frame
    // size. For example, 2950 x 22.05 = 65047.5 gives frame 65048, at two bytes each. In the 11025
    // Hz row, 1 ms is 11.025 frames, so 11 frames of 4 bytes.
    const struct {
        std::uint32_t rate, channels, bits;
        std::size_t bytes;
        int from, to;
        std::ptrdiff_t first, count;  // in bytes
    } cases[] = {
        {22050, 1, 16, 200000, 586, 1525, 12921 * 2, (33626 - 12921) * 2},   // 12921.3 .. 33626.25
        {22050, 1, 16, 200000, 2950, 4003, 65048 * 2, (88266 - 65048) * 2},  // a half rounds up
        {11025, 2, 16, 4000, 0, 1, 0, 11 * 4},
        {8000, 2, 8, 4000, 1, 2, 16, 16},
        {8000, 1, 8, 4000, 0, 1000, 0, 4000},       // past the end
        {1000, 1, 16, 2000, 900, 5000, 1800, 200},  // clamped to the end
        {1000, 2, 8, 2001, 0, 2000, 0, 2000},       // the odd byte is not a sample
        {1000, 1, 8, 100, -50, 10, 0, 10},          // before the start is the start
    };
    for (const auto& c : cases) {
        write("607418.dat", wave(c.rate, c.channels, c.bits, c.bytes));
        // The old control would ignore the new file. The stretches recorded so far point into its
        // samples, so they are dropped as well.
        control = fresh();
        output.plays.clear();
        open();
        ASSERT_TRUE(control->device().is_open()) << c.rate;
        EXPECT_EQ(output.format, (mci::AudioFormat{static_cast<int>(c.rate), static_cast<int>(c.channels),
                                                   static_cast<int>(c.bits)}));
        play(c.from, c.to);
        ASSERT_EQ(output.plays.size(), 1u) << c.from << ".." << c.to;
        EXPECT_EQ(offset(output.plays[0]), c.first) << c.from << ".." << c.to;
        EXPECT_EQ(static_cast<std::ptrdiff_t>(output.plays[0].size()), c.count) << c.from << ".." << c.to;
    }
}

TEST_F(MciControl, EmptyOrOutsideStretchesPlayNothing) {
    // 4000 bytes are 1000 frames of 4 bytes, so a start at 6 ms, frame 1152, is already past the
    // end.
    write("607418.dat", wave(192000, 2, 16, 4000));  // 5.2 ms
    open();
    // The extreme marks need wide arithmetic: INT32_MAX x 192000 does not fit in 32 bits, and a
    // wrapped product could fall inside the samples.
    for (auto [from, to] :
         {std::pair{3, 3}, {4, 2}, {6, 100}, {-9, -1}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}}) {
        play(from, to);
        EXPECT_TRUE(output.plays.empty()) << from << ".." << to;
    }
    play(INT32_MIN, INT32_MAX);  // everything there is
    ASSERT_EQ(output.plays.size(), 1u);
    EXPECT_EQ(output.plays[0].size(), 4000u);
}

TEST_F(MciControl, AcceptsBooleansAndShortIntegersAsMarks) {
    // At 1000 Hz, mono and 8 bits, a millisecond is one sample of one byte, so marks can be read
    // as byte offsets.
    write("607418.dat", wave(1000, 1, 8, 100));
    open();
    play(Variant::boolean(true), Variant::i2(20));  // True is -1: the start
    ASSERT_EQ(output.plays.size(), 1u);
    EXPECT_EQ(offset(output.plays[0]), 0);
    EXPECT_EQ(output.plays[0].size(), 20u);
}

TEST_F(MciControl, CommandsAndDeviceTypeIgnoreCaseAndOtherCommandsDoNothing) {
    write("607418.dat", wave(1000, 1, 8, 100));
    control->set_property(mci::kFileName, Variant::bstr("607418.dat"));
    control->set_property(mci::kDeviceType, Variant::bstr("waveaudio"));
    // None of these may open the device or raise an error, not even the empty string. The word
    // "openx" shows that the whole verb is compared, not just its beginning.
    for (const char* verb : {"stop", "close", "", "seek", "openx"}) {
        control->set_property(mci::kCommand, Variant::bstr(verb));
    }
    EXPECT_FALSE(control->device().is_open());
    control->set_property(mci::kCommand, Variant::bstr("OPEN"));
    ASSERT_TRUE(control->device().is_open());
    control->set_property(mci::kFrom, Variant::i4(10));
    control->set_property(mci::kTo, Variant::i4(30));
    control->set_property(mci::kCommand, Variant::bstr("Play"));
    // These come after the play and must neither fail nor hand the output anything more.
    for (const char* verb : {"stop", "close", "pause"})
        control->set_property(mci::kCommand, Variant::bstr(verb));
    ASSERT_EQ(output.plays.size(), 1u);
    EXPECT_EQ(output.plays[0].size(), 20u);
}

TEST_F(MciControl, TheSameStretchTwicePlaysTwiceFromTheHeldSamples) {
    write("607418.dat", wave(1000, 1, 16, 200));
    open();
    play(10, 20);
    play(10, 20);
    ASSERT_EQ(output.plays.size(), 2u);
    // The same address shows that both plays use the samples loaded by open, with no second copy.
    EXPECT_EQ(output.plays[0].data(), output.plays[1].data());
    EXPECT_EQ(output.plays[0].size(), output.plays[1].size());
}

TEST_F(MciControl, ASecondOpenChangesNothing) {
    write("607418.dat", wave(1000, 1, 8, 100));
    open();
    mci::WaveAudioDevice device;
    ASSERT_TRUE(device.open("607418.dat"));
    // The addresses of both buffers are noted before the file on disk is replaced by one of
    // another format; a reload would show in the address or in the format.
    const std::uint8_t* held[] = {control->device().file().data.data(), device.file().data.data()};
    write("607418.dat", wave(8000, 2, 16, 400));
    open();
    // Opening again reports success although nothing is done.
    EXPECT_TRUE(device.open("607418.dat"));
    // One for the control and one for the separate device; the repeated opens never reach the
    // output.
    EXPECT_EQ(output.opens, 2);
    EXPECT_EQ(control->device().file().data.data(), held[0]);
    EXPECT_EQ(device.file().data.data(), held[1]);
    EXPECT_EQ(control->device().file().format, (mci::AudioFormat{1000, 1, 8}));
    EXPECT_EQ(device.file().format, (mci::AudioFormat{1000, 1, 8}));
}

TEST_F(MciControl, FindsABareNameInTheCurrentDirectoryOnly) {
    fs::create_directory("sub");
    write("sub/607418.dat", wave(1000, 1, 8, 100));
    // The failed open writes to stderr, which is captured here to keep it out of the test's
    // output.
    testing::internal::CaptureStderr();
    open();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(control->device().is_open());
    fs::current_path("sub");
    // The same control succeeds now, so a failed open does not rule out a later one.
    open();
    EXPECT_TRUE(control->device().is_open());
}

// Whatever keeps the device from opening, the control stays silent: no error, one line on stderr,
// and "play" does nothing.
TEST_F(MciControl, StaysSilentWhenTheDeviceCannotOpen) {
    // Each row puts one obstacle in the way. The lambdas capture nothing, so the fixture is passed
    // in for the row that has to change its recorder.
    const struct {
        const char* what;
        std::function<void(MciControl&)> arrange;
        const char* type;
    } cases[] = {
        {"no file", [](MciControl&) {}, "WaveAudio"},
        {"a directory", [](MciControl&) { fs::create_directory("607418.dat"); }, "WaveAudio"},
        {"not a wave file", [](MciControl&) { write("607418.dat", ramp(100)); }, "WaveAudio"},
        {"an unplayable wave file",
         [](MciControl&) {
             // Tag 3 is floating-point samples: a well-formed file, but not one the device plays.
             write("607418.dat", riff({chunk("fmt ", fmt(3, 1, 8000, 32)), chunk("data", ramp(8))}));
         },
         "WaveAudio"},
        {"no output",
         [](MciControl&) {
             write("607418.dat", wave(1000, 1, 8, 100));
             mci::set_audio_output(nullptr);
         },
         "WaveAudio"},
        {"the output refuses",
         [](MciControl& t) {
             write("607418.dat", wave(1000, 1, 8, 100));
             t.output.accept = false;
         },
         "WaveAudio"},
        {"another device type", [](MciControl&) { write("607418.dat", wave(1000, 1, 8, 100)); }, "CDAudio"},
    };
    for (const auto& c : cases) {
        // Undoes the row before: a directory left under this name would keep the next file from
        // being written, and the output may have been set to refuse or taken away. The row's own
        // arrangement must come after this.
        fs::remove_all("607418.dat");
        output.accept = true;
        mci::set_audio_output(&output);
        c.arrange(*this);
        control = fresh();
        testing::internal::CaptureStderr();
        ASSERT_NO_THROW({
            open("607418.dat", c.type);
            play(0, 50);
        }) << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(control->device().is_open()) << c.what;
        EXPECT_TRUE(output.plays.empty()) << c.what;
        // One line for the open and the play together, so the play that follows a failed open adds
        // no message of its own.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ": " << said;
        EXPECT_EQ(said.back(), '\n') << c.what;
    }
}

}  // namespace

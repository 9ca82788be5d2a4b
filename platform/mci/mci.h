// The multimedia control and its wave-audio device.
//
// Every setting and command is one property assignment addressed by its dispatch number, with
// one variant argument; the control keeps a log of the assignments it was given. The wave-audio
// device opens a RIFF WAVE file of PCM samples on "open" and plays a stretch of it, between two
// millisecond marks, on "play", through the audio output the backend provides.
//
// A missing, unreadable or malformed sound file, or no audio output, makes "open" fail without an
// error (one line on stderr): the control then stays silent and later "play" commands do nothing.
#pragma once

#include "platform/forms/forms.h"
#include "platform/forms/variant.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mci {

// Dispatch numbers of the control's properties.
enum DispId : int {
    kDeviceType = 21,
    kFileName = 22,
    kCommand = 23,
    kNotify = 24,
    kWait = 25,
    kShareable = 26,
    kFrom = 29,
    kTo = 30,
    kTimeFormat = 39,  // 0: milliseconds
};

struct AudioFormat {
    int rate = 0;      // samples a second, per channel
    int channels = 0;  // 1 or 2
    int bits = 0;      // 8 (unsigned) or 16 (signed, little-endian)
    int block_align() const { return channels * bits / 8; }
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// Where the device's samples go: the backend's sound output, or a recorder in the tests.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Opens the output in the file's own format; false when there is no sound device.
    virtual bool open(const AudioFormat& format) = 0;
    // Plays these samples from their start, replacing at once whatever still sounds. The bytes stay
    // valid until the program ends (they belong to the open device).
    virtual void play(std::span<const std::uint8_t> samples) = 0;
};

// The audio output of this process (not owned); none means silence.
void set_audio_output(AudioOutput* output);
AudioOutput* audio_output();

// A RIFF WAVE file of PCM samples, as read from its bytes.
struct WaveFile {
    AudioFormat format;
    std::vector<std::uint8_t> data;  // the samples of the "data" chunk, whole blocks only
};
// Reads a wave file. Never reads outside `bytes`; on anything it can't use, returns nothing and
// says why in `why`.
std::optional<WaveFile> parse_wave(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

// The wave-audio device: the file's samples in memory, and the output they play through.
class WaveAudioDevice {
public:
    // Reads and checks the file and opens the output; false (and a line on stderr) if either fails.
    bool open(const std::string& path);
    bool is_open() const { return open_; }
    // Plays from `from_ms` to `to_ms` (milliseconds from the start of the file, each taken to the
    // nearest sample, halves up), clamped to the file; nothing when not open or when the stretch
    // is empty.
    void play(std::int32_t from_ms, std::int32_t to_ms);
    const WaveFile& file() const { return file_; }

private:
    bool open_ = false;
    WaveFile file_;
    AudioOutput* output_ = nullptr;  // the output opened in the file's format
};

struct Assignment {
    int dispid = 0;
    forms::Variant value;
    friend bool operator==(const Assignment&, const Assignment&) = default;
};

// The multimedia control: hidden, it never draws and never takes the focus, but holds a place in
// its window's tab order.
class MMControl : public forms::HiddenControl {
public:
    MMControl(std::string name, forms::TwipsRect place);

    // One property assignment. A command string ("open", "play"; case does not matter) is carried
    // out at once. An unknown dispatch number, or a value of a type the property can't take,
    // raises a run-time error.
    void set_property(int dispid, const forms::Variant& value);

    // The assignments given so far, oldest first. The log is for looking at what the program did;
    // a program that runs for hours turns it off, since it only grows.
    const std::vector<Assignment>& log() const { return log_; }
    void keep_log(bool on) { keep_log_ = on; }
    const WaveAudioDevice& device() const { return device_; }

private:
    void command(const std::string& verb);

    std::vector<Assignment> log_;
    bool keep_log_ = true;
    std::string device_type_;
    std::string file_name_;
    std::int32_t from_ = 0;
    std::int32_t to_ = 0;
    WaveAudioDevice device_;
};

}  // namespace mci

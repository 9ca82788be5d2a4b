// The multimedia control and its wave-audio device.
//
// The device reads the whole sound file once, on "open", and keeps its samples for the rest of the
// run; "play" hands the output a view of the stretch between two marks, so nothing is decoded or
// copied while a child is typing. "play" returns at once: the output sounds the samples on its
// own, and a new "play" cuts off the clip before it.
#include "platform/mci/mci.h"

#include "platform/forms/runtime.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace mci {

namespace {

AudioOutput* the_output = nullptr;

bool same_word(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

#ifndef _WIN32  // Windows plays through MCI (wave_device_win32.cpp)
void say_silent(const std::string& path, const std::string& why) {
    std::cerr << "sound: " << path << ": " << why << "; playing no sound\n";
}

// Far more than any sound file of the toy; a file this large is not read into memory.
constexpr std::uintmax_t kLargestFile = std::uintmax_t{256} << 20;

// The whole file, or nothing with the reason in `why`.
std::optional<std::vector<std::uint8_t>> read_file(const std::string& path, std::string& why) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        why = error.message();
        return std::nullopt;
    }
    if (size > kLargestFile) {
        why = "too large for a sound file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        why = "cannot be read";
        return std::nullopt;
    }
    return bytes;
}

// The sample a millisecond mark falls on, to the nearest sample (halves up), never before the
// start. 64 bits hold any mark times any rate.
std::int64_t sample_at(std::int32_t ms, int rate) {
    return (std::int64_t{std::max(ms, 0)} * rate + 500) / 1000;
}

#endif  // _WIN32

}  // namespace

void set_audio_output(AudioOutput* output) { the_output = output; }
AudioOutput* audio_output() { return the_output; }

// ---------------------------------------------------------------------------------------------
// The wave-audio device.
#ifndef _WIN32

bool WaveAudioDevice::open(const std::string& path) {
    if (open_) return true;  // the samples already handed out must stay where they are
    std::string why;
    const auto bytes = read_file(path, why);
    if (!bytes) {
        say_silent(path, why);
        return false;
    }
    auto wave = parse_wave(*bytes, &why);
    if (!wave) {
        say_silent(path, "not a wave file we can play: " + why);
        return false;
    }
    AudioOutput* output = audio_output();
    if (output == nullptr || !output->open(wave->format)) {
        say_silent(path, "no audio output");
        return false;
    }
    file_ = std::move(*wave);
    output_ = output;
    open_ = true;
    return true;
}

void WaveAudioDevice::play(std::int32_t from_ms, std::int32_t to_ms) {
    if (!open_) return;
    const auto block = static_cast<std::size_t>(file_.format.block_align());
    const auto blocks = static_cast<std::int64_t>(file_.data.size() / block);
    const auto first = std::min(sample_at(from_ms, file_.format.rate), blocks);
    const auto last = std::min(sample_at(to_ms, file_.format.rate), blocks);
    if (last <= first) return;
    const std::span<const std::uint8_t> all(file_.data);
    output_->play(
        all.subspan(static_cast<std::size_t>(first) * block, static_cast<std::size_t>(last - first) * block));
}

#endif  // _WIN32

// ---------------------------------------------------------------------------------------------
// The control.

namespace {

std::int32_t number_of(const forms::Variant& value) {
    switch (value.type()) {
    case forms::VarType::I2:
    case forms::VarType::I4:
    case forms::VarType::Bool: return value.integer();
    default: forms::raise_error(forms::ErrorNumber::InvalidCall);
    }
}

const std::string& text_of(const forms::Variant& value) {
    if (value.type() != forms::VarType::BStr) forms::raise_error(forms::ErrorNumber::InvalidCall);
    return value.text();
}

}  // namespace

MMControl::MMControl(std::string name, forms::TwipsRect place) : HiddenControl(std::move(name), place) {}

void MMControl::set_property(int dispid, const forms::Variant& value) {
    if (keep_log_) log_.push_back({dispid, value});
    switch (dispid) {
    case kFileName: file_name_ = text_of(value); break;
    case kDeviceType: device_type_ = text_of(value); break;
    // The device neither posts notices nor shares itself, and "open" and "play" never keep the
    // caller waiting: the three switches are checked and change nothing.
    case kNotify:
    case kWait:
    case kShareable: number_of(value); break;
    case kTimeFormat:
        // Milliseconds are the only positions the device knows.
        if (number_of(value) != 0) forms::raise_error(forms::ErrorNumber::InvalidCall);
        break;
    case kFrom: from_ = number_of(value); break;
    case kTo: to_ = number_of(value); break;
    case kCommand: command(text_of(value)); break;
    default: forms::raise_error(forms::ErrorNumber::InvalidCall);
    }
}

void MMControl::command(const std::string& verb) {
    if (same_word(verb, "open")) {
        if (device_.is_open()) return;  // nothing new: the device is opened once
        if (!same_word(device_type_, "WaveAudio")) {
            std::cerr << "sound: no device of type \"" << device_type_ << "\"; playing no sound\n";
            return;
        }
        device_.open(file_name_);
    } else if (same_word(verb, "play")) {
        device_.play(from_, to_);
    }
}

}  // namespace mci

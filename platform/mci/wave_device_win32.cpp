// The wave-audio device on Windows: the system's own MCI waveaudio device, through command
// strings. "open" opens the sound file with positions in milliseconds; "play" plays from one mark
// to the other and returns at once, and a new "play" takes over from the one before.
//
// The file is read by the system, not by us, so file() stays empty. A device that will not open
// (no such file, not a wave file) makes "open" fail without an error, as on Linux; with no sound
// device at all "open" succeeds and each "play" fails at once, unheard.
#ifdef _WIN32

#include "platform/mci/mci.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

namespace mci {

namespace {

// The alias by which the commands address this device.
std::string alias_of(const WaveAudioDevice* device) {
    return "wave" + std::to_string(reinterpret_cast<std::uintptr_t>(device));
}

MCIERROR send(const std::string& command) { return mciSendStringA(command.c_str(), nullptr, 0, nullptr); }

std::string error_text(MCIERROR error) {
    char text[256] = "";
    if (!mciGetErrorStringA(error, text, sizeof text)) return "MCI error " + std::to_string(error);
    return text;
}

}  // namespace

bool WaveAudioDevice::open(const std::string& path) {
    if (open_) return true;
    const std::string alias = alias_of(this);
    if (const MCIERROR error = send("open \"" + path + "\" type waveaudio alias " + alias)) {
        std::cerr << "sound: " << path << ": " << error_text(error) << "; playing no sound\n";
        return false;
    }
    if (const MCIERROR error = send("set " + alias + " time format milliseconds")) {
        std::cerr << "sound: " << path << ": " << error_text(error) << "; playing no sound\n";
        send("close " + alias);
        return false;
    }
    open_ = true;
    return true;
}

void WaveAudioDevice::play(std::int32_t from_ms, std::int32_t to_ms) {
    if (!open_) return;
    const std::string alias = alias_of(this);
    // Clamped to the file, as on Linux: MCI refuses a stretch that reaches past its end.
    char length[32] = "";
    if (mciSendStringA(("status " + alias + " length").c_str(), length, sizeof length, nullptr) == 0) {
        to_ms = std::min<std::int32_t>(to_ms, std::atoi(length));
    }
    from_ms = std::max<std::int32_t>(from_ms, 0);
    if (to_ms <= from_ms) return;
    // Without "wait" the command returns as soon as the clip starts; nothing is read back.
    send("play " + alias + " from " + std::to_string(from_ms) + " to " + std::to_string(to_ms));
}

}  // namespace mci

#endif  // _WIN32

/*
 * Outside Windows, remembers the flag and reports its changes to the registered desktop; on every
 * platform, steps the random sequence.
 */
#include "platform/system/system.h"

namespace winsys {

namespace {
Desktop* desktop = nullptr;
}  // namespace

#ifndef _WIN32  // Windows has the system's own flag (system_win32.cpp)
namespace {
bool flag = false;
}  // namespace

std::int32_t SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                                   std::uint32_t /*fWinIni*/) {
    if (uiAction != SPI_SETSCREENSAVERRUNNING) return 0;
    const bool previous = flag;
    flag = uiParam != 0;
    if (pvParam != nullptr) {
        const std::int32_t old = previous ? -1 : 0;
        auto* out = static_cast<unsigned char*>(pvParam);
        // Low byte first, written bytewise so pvParam needs no alignment; -1 becomes four 0xFF
        // bytes.
        for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(old) >> (8 * i));
    }
    // Setting an already set flag calls nothing, so the desktop hears each change once.
    if (desktop != nullptr && previous != flag) desktop->screensaver_running_changed(flag);
    return 1;
}

bool screensaver_running() { return flag; }
#endif  // _WIN32

void set_desktop(Desktop* d) { desktop = d; }

float Random::next() {
    state_ = (state_ * 1140671485u + 12820163u) & 0xFFFFFFu;
    // 24 bits fit a float exactly, so the largest result, 16777215 / 16777216, stays below 1.
    return static_cast<float>(state_) / 16777216.0f;
}

Random& random_sequence() {
    static Random sequence;
    return sequence;
}

float Rnd() { return random_sequence().next(); }

}  // namespace winsys

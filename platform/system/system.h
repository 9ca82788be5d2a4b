// System services the play screen calls: the screen-saver-running flag and the random sequence.
#pragma once

#include <cstdint>

namespace winsys {

constexpr std::uint32_t SPI_SETSCREENSAVERRUNNING = 97;

// Sets or clears the screen-saver-running flag (action 97, new state uiParam: non-zero sets),
// writes its previous state (-1 or 0) into the 32-bit variable at pvParam, and returns non-zero;
// other actions return 0 and do nothing.
std::int32_t SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                                   std::uint32_t fWinIni);

bool screensaver_running();

// What the desktop does while the flag is set: the backend holds the screen saver off and keeps
// the keyboard (the desktop's shortcuts reach the toy, not the desktop), and gives both back when
// it is cleared.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual void screensaver_running_changed(bool running) = 0;
};
// The backend's desktop (not owned); none: the flag is only remembered.
void set_desktop(Desktop* desktop);

// The random sequence: uniform single-precision values in [0, 1), from the same fixed start on
// every run, never reseeded. A 24-bit linear congruential generator,
// x <- (x * 1140671485 + 12820163) mod 2^24 from x = 327680; each value is x / 2^24.
class Random {
public:
    float next();
    std::uint32_t state() const { return state_; }

private:
    std::uint32_t state_ = 327680;
};

// The next value of the program's one random sequence.
float Rnd();
// The program's sequence itself (tests restart it by assigning a fresh Random).
Random& random_sequence();

}  // namespace winsys

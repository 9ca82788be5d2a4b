// The Windows backend: the toolkit's windows as real Win32 windows, painted with GDI, its events
// from the window messages and a system timer.
//
// What it does:
//  - Opens each window as a borderless popup; one that stays out of the task bar is a tool
//    window. A centred window is placed in the middle of the screen, a maximised one is shown
//    maximised and takes the size it gets. A disabled window is created disabled: it takes no
//    input and is never activated, so it stays behind the windows shown after it. The window
//    shown last that is enabled is brought to the front and takes the keyboard.
//  - Gives every window the executable's icon (icon group 1) as its class icon.
//  - Keeps each window's pixels in a DIB section that the painter paints into directly, and
//    copies painted areas to the screen (and what the system asks to repaint) with BitBlt.
//  - Turns window messages into toolkit events in the window procedure, in one place: WM_CHAR
//    (and WM_SYSCHAR, so that Alt+letter types the letter as on Linux) as Windows-1252 codes, the
//    Tab key (with Shift) as a focus move, the left button as press and release, WM_CLOSE and
//    WM_QUIT as the system closing the program. A 150 ms timer is a thread timer whose WM_TIMER
//    becomes a Tick; the system merges ticks that fall due while the program is busy.
//  - Ends the program by destroying its windows and ending the process.
//
// What it does not do: run any procedure of the program inside the window procedure (events wait
// in a queue until the event loop or a pending-event pass takes them, so no C++ exception ever
// crosses a window procedure); let the system's dialog navigation or its Alt+F4 and Alt menu keys
// act on the windows; move or resize a window once shown; play sound (the wave-audio device
// talks to MCI itself) or set the screen-saver flag (the system does, through
// SystemParametersInfoA).
#pragma once

#include "platform/forms/forms.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

struct tagMSG;  // a window message (MSG), from <windows.h>

namespace win32 {

class Win32Backend : public forms::Backend {
public:
    // Registers the window class; throws std::runtime_error if it can't.
    Win32Backend();
    ~Win32Backend() override;
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    // Throws std::runtime_error if the window or its pixels can't be made.
    void show_window(forms::Window& window) override;
    void start_timer(forms::Timer& timer) override;
    paint::PixelView pixels(forms::Window& window) override;
    void present(forms::Window& window, paint::Rect area) override;
    forms::Event wait_event() override;
    bool poll_event(forms::Event& event) override;
    // Stops the timers, destroys the windows and ends the process with `status`.
    [[noreturn]] void end_program(int status) override;

    struct Shown;  // a window on the screen with its pixels

private:
    // Handles one message taken from the thread's queue; the events it stands for join pending_.
    void take(const tagMSG& message);
    void release();

    std::vector<std::unique_ptr<Shown>> windows_;
    std::map<std::uintptr_t, forms::Timer*> timers_;  // by the system's timer ID
    std::deque<forms::Event> pending_;
};

}  // namespace win32

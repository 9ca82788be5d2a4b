// The SDL2 backend for Linux: the toolkit's windows as real X11 windows, its events from real
// input and a steady clock, its sound through SDL audio, and the desktop held while the
// screen-saver-running flag is set.
//
// What it does:
//  - Opens each window borderless and out of the task bar as its settings say: a centred one in
//    the middle of the display, a maximised one over the whole display (sized from the display's
//    bounds). A disabled window never takes the keyboard focus and stays behind every enabled
//    window shown after it, with or without a window manager; the enabled window shown last takes
//    the keyboard input, whichever window SDL reports a key on.
//  - Paints straight into each window's SDL surface (software, no OpenGL) and presents the
//    painted rectangles.
//  - Delivers one Tick per due timer on its own deadline (see tick_schedule.h), waiting for input
//    in between; input is translated by input.h.
//  - While the flag is set, holds the screen saver off and makes the keyboard window grab the
//    keyboard (and the pointer), so that the desktop's shortcuts reach the program.
//  - Plays samples on one audio device opened in the sound file's own format; without a device it
//    stays silent and says so through AudioOutput::open.
//
// What it does not do: decide what an event means, paint anything itself, draw any window
// decoration, move or resize a window once shown, or read the environment (SDL itself reads
// DISPLAY and its own variables, such as SDL_AUDIODRIVER).
#pragma once

#include "platform/forms/forms.h"
#include "platform/mci/mci.h"
#include "platform/sdl/input.h"
#include "platform/sdl/tick_schedule.h"
#include "platform/system/system.h"

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

namespace sdl {

class SdlBackend : public forms::Backend, public winsys::Desktop, public mci::AudioOutput {
public:
    // Starts SDL's video; throws std::runtime_error if it can't.
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // forms::Backend
    void show_window(forms::Window& window) override;
    void start_timer(forms::Timer& timer) override;
    paint::PixelView pixels(forms::Window& window) override;
    void present(forms::Window& window, paint::Rect area) override;
    forms::Event wait_event() override;
    bool poll_event(forms::Event& event) override;
    // Lets go of the keyboard, closes the audio device and the windows, stops SDL and ends the
    // process with `status`.
    [[noreturn]] void end_program(int status) override;

    // winsys::Desktop
    void screensaver_running_changed(bool running) override;

    // mci::AudioOutput. Audio starts on the first open, apart from video, so that a failing sound
    // driver leaves the windows working.
    bool open(const mci::AudioFormat& format) override;
    void play(std::span<const std::uint8_t> samples) override;

private:
    struct WindowDeleter {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    };
    struct Shown {
        forms::Window* window = nullptr;
        std::unique_ptr<SDL_Window, WindowDeleter> sdl;
        // Where the window paints when its surface is not 0x00RRGGBB in 32 bits: converted into
        // the surface on present.
        paint::PixelBuffer converted;
    };

    Shown* find(const forms::Window& window);
    // The next event: translated input first, then a tick that is due, then new input; with
    // `wait`, blocks until one of them comes.
    bool next_event(forms::Event& event, bool wait);
    void apply_desktop_hold();
    void close_audio();
    void release();
    static void fill_audio(void* self, std::uint8_t* stream, int length);

    std::vector<Shown> windows_;
    WindowMap map_;
    SDL_Window* keyboard_window_ = nullptr;  // the enabled window shown last
    SDL_Window* backdrop_ = nullptr;         // the disabled window shown last
    bool hold_desktop_ = false;

    TickSchedule ticks_;
    std::deque<forms::Event> pending_;
    std::vector<forms::Event> translated_;

    bool audio_started_ = false;
    SDL_AudioDeviceID device_ = 0;
    mci::AudioFormat format_;
    std::uint8_t silence_ = 0;
    // What the audio callback plays (under the device lock): the samples and how far it has come.
    std::span<const std::uint8_t> sound_;
    std::size_t played_ = 0;
};

}  // namespace sdl

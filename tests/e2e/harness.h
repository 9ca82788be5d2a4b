// The end-to-end harness: the real program on its own X server, looked at and driven the way a
// person would, through the screen, the pointer and the keyboard.
//
// A Session starts an Xvfb server on a free display (optionally with the openbox window manager),
// then the program in a fresh working directory that holds the sound file, with SDL's disk audio
// driver writing what it plays to a file there. It finds the program's windows with Xlib, reads
// real pixels off the screen, sends real input with xdotool, and when it goes ends the program,
// the window manager and the server and removes the directory, whatever happened.
#pragma once

#include "tests/xtest/xtest.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace xtest;

// The program on its own display, found and looked at.
class Session {
public:
    struct Options {
        bool window_manager = false;  // openbox
        int depth = 24;
        std::vector<std::string> env;  // NAME=VALUE for the program, over the session's own
    };
    explicit Session(const Options& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the program and waits (at most `limit`) until both its windows are viewable and the
    // play window shows its start screen.
    void start(Millis limit = 20s);

    XClient& x() { return *x_; }
    Process& program() { return *program_; }
    const std::string& display() const { return server_->display(); }
    const TempDir& dir() const { return dir_; }
    const WindowInfo& play() const { return play_; }
    const WindowInfo& backdrop() const { return backdrop_; }

    Image screen() { return x_->screenshot(); }
    // The play window's pixels, read off the screen; and one of them.
    Image play_pixels();
    std::uint32_t play_pixel(int x, int y) { return x_->pixel(play_.x + x, play_.y + y); }
    // Waits until the play window's pixels differ from `before`; the new pixels, or nothing.
    std::optional<Image> wait_for_change(const Image& before, Millis limit = 5s);

    // Real input, through the X server's test extension (xdotool).
    void move_pointer(int x, int y);  // screen coordinates
    void click(int x, int y);         // a left click at a place on the screen
    void click_play(int x, int y) { click(play_.x + x, play_.y + y); }
    // Characters, as typed on the keyboard, `gap_ms` from one key press to the next.
    void type(const std::string& text, int gap_ms = 30);
    void key(const std::string& keysym);  // one key press: "Tab", "shift+Tab"
    // A key pressed and held, and let go (the X server repeats it while it is held).
    void key_down(const std::string& keysym);
    void key_up(const std::string& keysym);
    // Types `text` again and again, `each` apart, until the play window's pixels change (a
    // character typed while the program does not answer characters changes nothing); the new
    // pixels, or nothing if they did not change within `limit`.
    std::optional<Image> type_until_changed(const std::string& text, Millis each = 1s, Millis limit = 10s);
    void xdotool(const std::vector<std::string>& args);

    // The bytes SDL's disk audio driver has written so far.
    std::vector<std::uint8_t> captured_audio() const;
    // Waits until what the driver has written so far satisfies `done`; all it wrote, or nothing if
    // that did not come within `limit`.
    std::optional<std::vector<std::uint8_t>> wait_for_audio(const std::function<bool(const std::vector<std::uint8_t>&)>& done,
                                                            Millis limit = 10s) const;
    const std::filesystem::path& audio_file() const { return audio_file_; }

    // The logs of the program and the window manager, for a failing test to show.
    std::string logs() const;

private:
    Options options_;
    TempDir dir_;
    std::filesystem::path audio_file_;
    std::unique_ptr<XServer> server_;
    std::unique_ptr<Process> window_manager_;
    std::unique_ptr<XClient> x_;
    std::unique_ptr<Process> program_;
    WindowInfo play_, backdrop_;
};

}  // namespace e2e


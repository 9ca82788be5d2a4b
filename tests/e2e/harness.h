// The end-to-end harness: the real program on its own X server, looked at and driven the way a
// person would, through the screen, the pointer and the keyboard.
//
// A Session starts an Xvfb server on a free display (optionally with the openbox window manager),
// then the program in a fresh working directory that holds the sound file, with SDL's disk audio
// driver writing what it plays to a file there. It finds the program's windows with Xlib, reads
// real pixels off the screen, sends real input with xdotool, and when it goes ends the program,
// the window manager and the server and removes the directory, whatever happened.
//
// Every wait here has a deadline; nothing blocks for longer than the limit it is given.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Xlib's types, named without its header (whose macros clash with the test framework's names).
struct _XDisplay;

namespace e2e {

using XWindow = unsigned long;  // an X window id

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// Polls `done` every 20 ms until it holds or `limit` has passed; whether it held.
bool wait_until(const std::function<bool()>& done, Millis limit);

// A directory of its own under the system's temporary directory, removed with all it holds.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A child process in a process group of its own, with its output in a log file. It dies with the
// test process; when this object goes it is ended (SIGTERM, then SIGKILL) and reaped.
class Process {
public:
    struct Options {
        std::vector<std::string> argv;
        std::vector<std::string> env;  // NAME=VALUE, over the test's own environment
        std::filesystem::path cwd;     // none: the test's
        std::filesystem::path log;     // stdout and stderr; none: /dev/null
        int pass_fd = -1;              // a descriptor the child keeps open
    };
    explicit Process(const Options& options);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Waits for the process to end by itself: its exit status (128 + the signal if one killed it),
    // or nothing if it still runs after `limit`.
    std::optional<int> wait(Millis limit);
    // Sends SIGTERM and waits up to `limit`, then kills the group; the exit status as for wait().
    std::optional<int> stop(Millis limit = 3s);
    std::string log() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::filesystem::path log_;
};

// Runs a command to its end (at most `limit`) and gives its exit status (-1 if it had to be killed).
int run(const Process::Options& options, Millis limit = 10s);

// An Xvfb server on a display that no other server uses, started with -displayfd.
class XServer {
public:
    explicit XServer(int width = 1024, int height = 768, int depth = 24);
    const std::string& display() const { return display_; }  // ":N"

private:
    std::unique_ptr<Process> process_;
    std::string display_;
};

// 24-bit RGB pixels, 0x00RRGGBB, as a screenshot holds them.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    Image crop(int x, int y, int w, int h) const;
    // Pixels that differ from `other`, of the same size.
    int differences(const Image& other) const;
    // Writes a binary PPM (for looking at a failure).
    void save(const std::filesystem::path& file) const;
    friend bool operator==(const Image&, const Image&) = default;
};

std::uint32_t rgb(int r, int g, int b);
// Whether two pixels differ by at most `tolerance` in each of red, green and blue.
bool near(std::uint32_t a, std::uint32_t b, int tolerance);

// A top-level window: its X id, place on the screen and size.
struct WindowInfo {
    XWindow id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// A connection to the X server of its own, for looking at windows and pixels.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    _XDisplay* display() const { return display_; }
    XWindow root() const;

    // The viewable window whose title (_NET_WM_NAME, else WM_NAME) is `title`, of process `pid`
    // (as _NET_WM_PID says) unless that is 0.
    std::optional<WindowInfo> find_window(pid_t pid, const std::string& title);
    WindowInfo geometry(XWindow window);
    // Whether a window still exists (destroyed, or gone with its client, it does not).
    bool exists(XWindow window);
    // The names of the atoms in an ATOM property (_NET_WM_STATE, ...).
    std::vector<std::string> atoms(XWindow window, const char* property);
    // The 32-bit items of a property of any type; nothing if the window lacks it.
    std::optional<std::vector<long>> longs(XWindow window, const char* property);
    std::optional<std::string> text(XWindow window, const char* property);
    // The child of the root that holds `window` (its frame, under a window manager).
    XWindow top_level(XWindow window);
    // Whether `front` lies above `back` in the root's stacking order.
    bool above(XWindow front, XWindow back);
    // The window that holds the keyboard focus (None, PointerRoot or a window).
    XWindow focus();
    // Gives the keyboard focus to a window, as a client that takes it would.
    void set_focus(XWindow window);
    // Whether a window manager has taken over the screen and manages new windows: it reparents a
    // small probe window into a frame. (Openbox announces itself before it is ready, and a window
    // mapped in between may never be shown.)
    bool window_manager_manages();
    // Tries to grab the keyboard for this client, and lets it go again if it got it.
    enum class Grab { Got, HeldByAnother, Refused };
    Grab try_grab_keyboard();
    Image screenshot();
    // A part of the screen, and one pixel of it (a quick look, for watching a pixel change).
    Image screenshot(int x, int y, int width, int height);
    std::uint32_t pixel(int x, int y);
    // Asks the window manager to close a window, as its close button would (_NET_CLOSE_WINDOW).
    void close_through_window_manager(XWindow window);
    // The X server's screen saver: a short timeout for the tests, whether it is on, and a reset
    // of its idle time (as a key press would).
    void set_screen_saver_timeout(int seconds);
    bool screen_saver_on();
    void reset_screen_saver();

private:
    _XDisplay* display_ = nullptr;
};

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

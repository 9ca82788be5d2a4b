// What the tests that run a real program on a real X server stand on: child processes that die
// with the test, a private Xvfb server, screenshots as plain pixels, and an Xlib client that
// finds windows, reads their properties and looks at the keyboard grab, the focus and the screen
// saver.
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

namespace xtest {

using XWindow = unsigned long;  // an X window id

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// Polls `done` every 20 ms until it holds or `limit` has passed; whether it held.
bool wait_until(const std::function<bool()>& done, Millis limit);

// A file's bytes; none if it can't be read.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file);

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

// A child process, with its output in a log file, normally in a process group of its own. It dies
// with the test process; when this object goes it is ended (SIGTERM, then SIGKILL) and reaped,
// with its group.
class Process {
public:
    struct Options {
        std::vector<std::string> argv;
        std::vector<std::string> env;  // NAME=VALUE, over the test's own environment
        std::filesystem::path cwd;     // none: the test's
        std::filesystem::path log;     // stdout, and stderr unless error_log is given; none: /dev/null
        std::filesystem::path error_log;  // stderr apart from stdout
        int pass_fd = -1;              // a descriptor the child keeps open
        // In a group of its own, which ending the process ends whole. Off for a process whose
        // children must outlive it (the first wine program starts wine's own services).
        bool own_group = true;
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
    // Sends SIGTERM and waits up to `limit`, then kills it; the exit status as for wait().
    std::optional<int> stop(Millis limit = 3s);
    // Kills it at once (SIGKILL), as a crash or the task manager would; the exit status.
    std::optional<int> kill();
    std::string log() const;  // what the process wrote to `log`

private:
    // The process, or its whole group, as a target of kill(2).
    pid_t target() const { return own_group_ ? -pid_ : pid_; }

    pid_t pid_ = -1;
    bool own_group_ = true;
    std::optional<int> status_;
    std::filesystem::path log_;
};

// Runs a command to its end (at most `limit`) and gives its exit status (-1 if it had to be killed).
int run(const Process::Options& options, Millis limit = 10s);

// Real input on a display, through the X server's test extension: runs xdotool with `args`;
// throws std::runtime_error if it fails.
void xdotool(const std::string& display, const std::vector<std::string>& args);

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

}  // namespace xtest

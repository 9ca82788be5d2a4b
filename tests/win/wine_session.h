// Running the Windows program under wine for the tests: a private X display (Xvfb), a fresh wine
// prefix, and a HOME whose ALSA default device writes what is played into a file.
//
// Everything a session starts (Xvfb, wine's programs, its wineserver) ends with it, and the
// children die with the test process if it is killed (at a CTest time-out, say).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct _XDisplay;  // Xlib's Display, kept out of the tests (its macros clash with ours)

namespace wintest {

using namespace std::chrono_literals;

using XId = unsigned long;  // an X window or atom

// What a shell command writes on its standard output (the command's errors go to the test's).
std::string shell_output(const std::string& command);

// A child process: killed and reaped when dropped, unless it has ended.
class Child {
public:
    Child() = default;
    // Starts `argv` in `directory`, its standard output into `log` and its errors into `log`
    // with ".stderr" added.
    Child(const std::vector<std::string>& argv, const std::filesystem::path& directory,
          const std::filesystem::path& log);
    Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}
    Child& operator=(Child&& other) noexcept;
    ~Child() { stop(); }

    bool running();
    // The exit status, once it has ended within `limit`; nothing if it is still running.
    std::optional<int> wait(std::chrono::milliseconds limit);
    void stop();

private:
    int pid_ = -1;
    std::optional<int> status_;
};

// One 24-bit pixel as 0x00RRGGBB, row by row.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    friend bool operator==(const Image&, const Image&) = default;
};

struct XWindow {
    XId id = 0;
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

class WineSession {
public:
    // Starts Xvfb (1024 x 768) and makes a fresh wine prefix; throws std::runtime_error on failure.
    WineSession();
    ~WineSession();
    WineSession(const WineSession&) = delete;
    WineSession& operator=(const WineSession&) = delete;

    const std::filesystem::path& run_directory() const { return run_; }
    // The file the ALSA default device writes into (each opening starts it anew).
    const std::filesystem::path& sound_capture() const { return capture_; }

    // A wineserver that stays up until stop_wine(), so that state the system keeps (the
    // screen-saver flag) outlives the programs.
    void start_wineserver();
    // Ends every program of the prefix and its wineserver.
    void stop_wine();

    // Starts a Windows program in the run directory.
    Child start(const std::string& exe, const std::string& log_name);
    // Runs a Windows program to its end (within `limit`) and gives its standard output.
    std::string run(const std::string& exe, std::chrono::milliseconds limit = 30s);

    // The program's top-level X windows (WM_CLASS "<name>.exe"), bottom to top, as mapped now.
    std::vector<XWindow> windows_of(const std::string& program);
    // A property of a window as 32-bit items (nothing if it's missing).
    std::vector<unsigned long> property(XId window, const char* name);
    std::vector<std::string> atom_names(const std::vector<unsigned long>& atoms);
    Image screenshot(int x, int y, int width, int height);

    // Real input, through xdotool.
    void xdotool(const std::string& arguments);

private:
    std::filesystem::path top_, prefix_, home_, run_, capture_;
    Child xvfb_;
    Child wineserver_;  // in the foreground, so that it dies with the test
    _XDisplay* display_ = nullptr;
};

// Polls `condition` every 50 ms until it holds or `limit` passes; true if it held.
template <class F>
bool eventually(F condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
}

}  // namespace wintest

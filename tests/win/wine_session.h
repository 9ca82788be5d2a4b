// Running the Windows program under wine for the tests: a private X display (Xvfb), a fresh wine
// prefix, and a HOME whose ALSA default device writes what is played into a file.
//
// Everything a session starts (Xvfb, wine's programs, its wineserver) ends with it, and the
// children die with the test process if it is killed (at a CTest time-out, say).
#pragma once

#include "tests/xtest/xtest.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wintest {

using namespace std::chrono_literals;
using xtest::Image;
using xtest::Process;
using xtest::wait_until;

using XId = unsigned long;  // an X window or atom

// What a shell command writes on its standard output (the command's errors go to the test's).
std::string shell_output(const std::string& command);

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

    // Starts a Windows program in the run directory, its output into `log_name` and its errors
    // into `log_name` with ".stderr" added.
    std::unique_ptr<Process> start(const std::string& exe, const std::string& log_name);
    // Runs a Windows program to its end (within `limit`) and gives its standard output.
    std::string run(const std::string& exe, std::chrono::milliseconds limit = 30s);

    // The program's top-level X windows (WM_CLASS "<name>.exe"), bottom to top, as mapped now.
    std::vector<XWindow> windows_of(const std::string& program);
    xtest::XClient& x() { return *x_; }
    Image screenshot(int x, int y, int width, int height) { return x_->screenshot(x, y, width, height); }

    // Real input, through xdotool.
    void xdotool(const std::vector<std::string>& args) { xtest::xdotool(server_->display(), args); }

private:
    std::unique_ptr<Process> start_in_run(const std::vector<std::string>& argv, const std::string& log_name);

    xtest::TempDir top_;
    std::filesystem::path prefix_, home_, run_, capture_;
    std::unique_ptr<xtest::XServer> server_;
    std::unique_ptr<xtest::XClient> x_;
    std::unique_ptr<Process> wineserver_;  // in the foreground, so that it dies with the test
};

}  // namespace wintest

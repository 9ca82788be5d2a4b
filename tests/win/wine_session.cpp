/*
 * Runs Windows programs under wine with a prefix, home and X server of their own, and lets tests
 * read their output and find their windows. The constructor lays out the directories, points the
 * process environment at them and boots the prefix once, and this has to come first because the
 * children inherit that environment. After that, start and run bring up a persistent wineserver if
 * none is running and launch the program through the same helper that starts wine's own tools. The
 * destructor stops the server.
 */
#include "tests/win/wine_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace wintest {

namespace fs = std::filesystem;

// The command goes through the shell, so callers must quote paths. It throws only if the pipe
// cannot be opened; the command's exit status is dropped. Output is appended by count, so zero
// bytes in binary data survive.
std::string shell_output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    std::array<char, 4096> chunk;
    while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) out.append(chunk.data(), n);
    return out;
}

namespace {

std::string read_text(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = xtest::read_bytes(path);
    return {bytes.begin(), bytes.end()};
}

}  // namespace

// --- The session ------------------------------------------------------------------------------

WineSession::WineSession()
    : prefix_(top_.path() / "prefix"), home_(top_.path() / "home"), run_(top_.path() / "run"),
      capture_(top_.path() / "sound.raw") {
    fs::create_directories(prefix_);
    fs::create_directories(home_);
    fs::create_directories(run_);
    // The copy goes into the working directory that start_in_run gives its children, so a program
    // can open it by its bare name.
    fs::copy_file(fs::path(ZUMBLE_SOURCE_DIR) / "sound" / "607418.dat", run_ / "607418.dat");
    // Makes ALSA's default device write raw samples to the capture file and pass them on to a null
    // device, so no sound card is needed. The temporary stream is closed at the end of the
    // statement, before a child can read the file.
    std::ofstream(home_ / ".asoundrc") << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \""
                                      << capture_.string() << "\"\n  format \"raw\"\n}\n";

    server_ = std::make_unique<xtest::XServer>(1024, 768, 24);
    x_ = std::make_unique<xtest::XClient>(server_->display());
    setenv("DISPLAY", server_->display().c_str(), 1);
    setenv("WINEPREFIX", prefix_.c_str(), 1);
    setenv("HOME", home_.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    // Turns off wine's .NET and HTML libraries, so that booting the prefix does not stop to offer
    // their installation.
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);

    start_wineserver();
    const auto booted = start_in_run({"wineboot", "-i"}, "wineboot.log")->wait(120s);
    // Stopped before the result is checked, because a constructor that throws does not run the
    // destructor.
    stop_wine();
    if (booted != 0) throw std::runtime_error("wineboot -i failed: " + read_text(top_.path() / "wineboot.log.stderr"));
}

WineSession::~WineSession() { stop_wine(); }

std::unique_ptr<Process> WineSession::start_in_run(const std::vector<std::string>& argv, const std::string& log_name) {
    Process::Options o;
    o.argv = argv;
    o.cwd = run_;
    o.log = top_.path() / log_name;
    o.error_log = top_.path() / (log_name + ".stderr");
    o.own_group = false;  // the first program starts wine's services, which the next ones use
    return std::make_unique<Process>(o);
}

void WineSession::start_wineserver() {
    // Makes the call cheap to repeat, and lets a server that has ended be replaced.
    if (wineserver_ && wineserver_->running()) return;
    // In the foreground the server stays our child, so running() tells its state; persistent, it
    // does not leave with its last client.
    wineserver_ = start_in_run({"wineserver", "--foreground", "--persistent"}, "wineserver.log");
    // Programs started before its socket is there would start a server of their own.
    struct stat prefix{};
    if (stat(prefix_.c_str(), &prefix) != 0) throw std::runtime_error("cannot stat " + prefix_.string());
    char server[64];
    // The directory name is made of the prefix's device and inode in hexadecimal: device 0x801 and
    // inode 0x2a give server-801-2a.
    std::snprintf(server, sizeof server, "server-%llx-%llx", static_cast<unsigned long long>(prefix.st_dev),
                  static_cast<unsigned long long>(prefix.st_ino));
    // The socket lies in a directory of the temporary directory ("wine-XXXXXX" in Debian's wine,
    // ".wine-<uid>" upstream), in the server's directory for this prefix.
    const auto listening = [&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/tmp", error)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("wine-") || name.starts_with(".wine-")) {
                if (fs::exists(entry.path() / server / "socket", error)) return true;
            }
        }
        return false;
    };
    // The wait also ends when the server dies, so it is not held up for the full 10 seconds; the
    // second test tells that case from success.
    if (!wait_until([&] { return listening() || !wineserver_->running(); }, 10s) || !wineserver_->running()) {
        throw std::runtime_error("wineserver did not start: " + read_text(top_.path() / "wineserver.log.stderr"));
    }
}

void WineSession::stop_wine() {
    if (!wineserver_ || !wineserver_->running()) return;
    start_in_run({"wineserver", "-k"}, "wineserver-k.log")->wait(20s);
    // The kill command's own result is not used. What counts is that the server process ends; if
    // it does not within 10 seconds, it is stopped directly.
    if (!wineserver_->wait(10s)) wineserver_->stop();
}

std::unique_ptr<Process> WineSession::start(const std::string& exe, const std::string& log_name) {
    start_wineserver();
    return start_in_run({"wine", exe}, log_name);
}

std::string WineSession::run(const std::string& exe, std::chrono::milliseconds limit) {
    // The log is named after the program, so zumble.exe writes to zumble.log.
    const std::unique_ptr<Process> child = start(exe, fs::path(exe).stem().string() + ".log");
    if (!child->wait(limit)) throw std::runtime_error(exe + " did not end");
    return child->log();
}

// --- X ----------------------------------------------------------------------------------------

std::vector<XWindow> WineSession::windows_of(const std::string& program) {
    Display* display = x_->display();
    // Waits until the server has handled the requests sent so far; False keeps the queued events.
    XSync(display, False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<XWindow> found;
    // Only direct children of the root are listed, from the bottom of the stack to the top, and
    // the result keeps that order.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
        XClassHint hint{};
        if (!XGetClassHint(display, children[i], &hint)) continue;
        // Must be worked out before the strings are freed, since it reads one of them.
        const bool ours = hint.res_class != nullptr && program + ".exe" == hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
        XWindowAttributes attributes{};
        if (!ours || !XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) {
            continue;
        }
        XWindow w{children[i], "", attributes.x, attributes.y, attributes.width, attributes.height};
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name != nullptr) {
            w.name = name;
            XFree(name);
        }
        found.push_back(w);
    }
    XFree(children);
    return found;
}

}  // namespace wintest

#include "tests/win/wine_session.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace wintest {

namespace fs = std::filesystem;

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
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void must(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

// --- Child processes --------------------------------------------------------------------------

Child::Child(const std::vector<std::string>& argv, const fs::path& directory, const fs::path& log) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string out = log.string(), err = log.string() + ".stderr", dir = directory.string();
    const pid_t parent = getpid();
    pid_ = fork();
    must(pid_ >= 0, "fork");
    if (pid_ == 0) {
        // Dies with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        const int null = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (null < 0 || o < 0 || e < 0 || chdir(dir.c_str()) != 0) _exit(127);
        dup2(null, 0);
        dup2(o, 1);
        dup2(e, 2);
        execvp(args[0], args.data());
        _exit(127);
    }
}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = std::exchange(other.pid_, -1);
        status_ = other.status_;
    }
    return *this;
}

bool Child::running() { return pid_ > 0 && !wait(0ms); }

std::optional<int> Child::wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return status_;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

void Child::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

// --- The session ------------------------------------------------------------------------------

WineSession::WineSession() {
    std::string pattern = (fs::temp_directory_path() / "zumble-wine-XXXXXX").string();
    must(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    top_ = pattern;
    prefix_ = top_ / "prefix";
    home_ = top_ / "home";
    run_ = top_ / "run";
    capture_ = top_ / "sound.raw";
    fs::create_directories(prefix_);
    fs::create_directories(home_);
    fs::create_directories(run_);
    fs::copy_file(fs::path(ZUMBLE_SOURCE_DIR) / "sound" / "607418.dat", run_ / "607418.dat");
    std::ofstream(home_ / ".asoundrc") << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \""
                                      << capture_.string() << "\"\n  format \"raw\"\n}\n";

    // Xvfb picks a free display and says which on a pipe.
    int fds[2];
    must(pipe(fds) == 0, "pipe");
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    xvfb_ = Child({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                  top_, top_ / "xvfb.log");
    close(fds[1]);
    std::string number;
    pollfd wanted{fds[0], POLLIN, 0};
    char c = 0;
    while (number.empty() || number.back() != '\n') {
        if (poll(&wanted, 1, 10000) <= 0 || read(fds[0], &c, 1) != 1) break;
        number += c;
    }
    close(fds[0]);
    if (number.size() < 2) throw std::runtime_error("Xvfb did not start: " + read_text(top_ / "xvfb.log.stderr"));
    number.pop_back();

    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("WINEPREFIX", prefix_.c_str(), 1);
    setenv("HOME", home_.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) throw std::runtime_error("cannot open display :" + number);

    start_wineserver();
    Child boot({"wineboot", "-i"}, run_, top_ / "wineboot.log");
    const auto booted = boot.wait(120s);
    stop_wine();
    if (booted != 0) throw std::runtime_error("wineboot -i failed: " + read_text(top_ / "wineboot.log.stderr"));
}

WineSession::~WineSession() {
    stop_wine();
    if (display_ != nullptr) XCloseDisplay(display_);
    xvfb_.stop();
    std::error_code ignored;
    fs::remove_all(top_, ignored);
}

void WineSession::start_wineserver() {
    if (wineserver_.running()) return;
    wineserver_ = Child({"wineserver", "--foreground", "--persistent"}, run_, top_ / "wineserver.log");
    // Programs started before its socket is there would start a server of their own.
    struct stat prefix{};
    must(stat(prefix_.c_str(), &prefix) == 0, "stat " + prefix_.string());
    char server[64];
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
    if (!eventually([&] { return listening() || !wineserver_.running(); }, 10s) || !wineserver_.running()) {
        throw std::runtime_error("wineserver did not start: " + read_text(top_ / "wineserver.log.stderr"));
    }
}

void WineSession::stop_wine() {
    if (!wineserver_.running()) return;
    Child kill_all({"wineserver", "-k"}, run_, top_ / "wineserver-k.log");
    kill_all.wait(20s);
    if (!wineserver_.wait(10s)) wineserver_.stop();
}

Child WineSession::start(const std::string& exe, const std::string& log_name) {
    start_wineserver();
    return Child({"wine", exe}, run_, top_ / log_name);
}

std::string WineSession::run(const std::string& exe, std::chrono::milliseconds limit) {
    const fs::path log = top_ / (fs::path(exe).stem().string() + ".log");
    Child child = start(exe, log.filename().string());
    if (!child.wait(limit)) throw std::runtime_error(exe + " did not end");
    return read_text(log);
}

// --- X ----------------------------------------------------------------------------------------

std::vector<XWindow> WineSession::windows_of(const std::string& program) {
    XSync(display_, False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<XWindow> found;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
        XClassHint hint{};
        if (!XGetClassHint(display_, children[i], &hint)) continue;
        const bool ours = hint.res_class != nullptr && program + ".exe" == hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
        XWindowAttributes attributes{};
        if (!ours || !XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable) {
            continue;
        }
        XWindow w{children[i], "", attributes.x, attributes.y, attributes.width, attributes.height};
        char* name = nullptr;
        if (XFetchName(display_, children[i], &name) && name != nullptr) {
            w.name = name;
            XFree(name);
        }
        found.push_back(w);
    }
    XFree(children);
    return found;
}

std::vector<unsigned long> WineSession::property(XId w, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(display_, w, XInternAtom(display_, name, False), 0, 1 << 20, False, AnyPropertyType,
                           &type, &format, &items, &after, &data) == Success && data != nullptr) {
        if (format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);  // Xlib keeps 32-bit items in longs
            out.assign(longs, longs + items);
        }
        XFree(data);
    }
    return out;
}

std::vector<std::string> WineSession::atom_names(const std::vector<unsigned long>& atoms) {
    std::vector<std::string> names;
    for (const unsigned long a : atoms) {
        char* n = XGetAtomName(display_, a);
        names.emplace_back(n != nullptr ? n : "");
        XFree(n);
    }
    return names;
}

Image WineSession::screenshot(int x, int y, int width, int height) {
    Image image{width, height, {}};
    XImage* shot = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (shot == nullptr) return image;
    image.pixels.reserve(static_cast<std::size_t>(width * height));
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            image.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(shot, col, row)) & 0xFFFFFFu);
        }
    }
    XDestroyImage(shot);
    return image;
}

void WineSession::xdotool(const std::string& arguments) {
    if (std::system(("xdotool " + arguments).c_str()) != 0) throw std::runtime_error("xdotool " + arguments + " failed");
}

}  // namespace wintest

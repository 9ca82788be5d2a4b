/*
 * Starts programs, runs a private Xvfb, and inspects its windows and pixels through Xlib. Process
 * forks a child, reaps it and keeps its exit status; run(), xdotool() and XServer are built on it.
 * XServer learns its display name from Xvfb through a pipe, so it has to exist before an XClient
 * can connect or xdotool() can send input. What other programs do arrives asynchronously, so waits
 * poll a condition through wait_until(). Xlib errors are ignored for the whole test process, which
 * leaves return values as the sign that a request about a window failed.
 */
#include "tests/xtest/xtest.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace xtest {

namespace {

// Windows come and go while the harness walks the tree; an error about one that went is no
// reason to end the test.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// More 32-bit items than any property the tests read holds.
constexpr long kPropertyItems = 1 << 20;

// The test's environment with `overrides` (NAME=VALUE) put over it; of two overrides of one
// name, the later counts.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
    // An entry without '=' is its own name: find() gives npos, and substr() then takes the whole
    // string.
    const auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    // Erasing before appending leaves one entry for a name. With DISPLAY=:0 inherited and
    // DISPLAY=:7 as an override, just the second remains; two entries would leave it to the child
    // which one it finds.
    const auto put = [&](const std::string& entry) {
        std::erase_if(env, [&](const std::string& e) { return name_of(e) == name_of(entry); });
        env.push_back(entry);
    };
    for (char** e = environ; *e != nullptr; ++e) put(*e);
    for (const std::string& o : overrides) put(o);
    return env;
}

// The null-terminated pointer array exec wants. The pointers lead into `strings`, so that vector
// must outlive the result and stay unchanged meanwhile.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Follows the shell's convention for signals: a child ended by SIGKILL (9) gives 137, which a
// program exiting with 137 would give too.
int exit_status(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return -1;
}

// A colour channel of a pixel, by its mask in the visual, scaled to 0..255.
int channel(unsigned long pixel, unsigned long mask) {
    // An empty mask has no set bit, so the search for the lowest one below would not end.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    // The channel's greatest value, which maps to 255. For mask 0xF800 the shift is 11 and this is
    // 31, so a channel value of 16 becomes 16 * 255 / 31 = 131, rounded down.
    const unsigned long bits = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / bits);
}

}  // namespace

// A file that cannot be opened reads as empty, so a caller can poll for one that is yet to be
// written.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file) {
    // Opened at its end so that tellg() gives the size.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The file may have been cut short since its size was taken; keep what was really read.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The condition is tested before the clock, so it runs at least once, even with a limit of zero,
// and once more after the last sleep. A slow `done` can overrun the limit, as it is not
// interrupted.
bool wait_until(const std::function<bool()>& done, Millis limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
}

// --- Temporary directory ----------------------------------------------------------------------

TempDir::TempDir() {
    // mkdtemp() replaces the X's in place, so it needs a string of our own to write into;
    // afterwards that string is the directory's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "zumble-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// --- Processes --------------------------------------------------------------------------------

Process::Process(const Options& options) : own_group_(options.own_group), log_(options.log) {
    if (options.argv.empty()) throw std::invalid_argument("no command");
    // The strings and pointer arrays are built before the fork. In the child of a threaded process
    // an allocation could wait for ever on a lock that another thread held at the fork.
    std::vector<std::string> argv = options.argv;
    std::vector<std::string> env = environment_with(options.env);
    std::vector<char*> c_argv = c_strings(argv);
    std::vector<char*> c_env = c_strings(env);
    const std::string out = options.log.empty() ? "/dev/null" : options.log.string();
    const std::string cwd = options.cwd.string();
    // Close-on-exec keeps these descriptors out of the started program; the copies dup2() makes as
    // 0, 1 and 2 do not inherit the flag and stay open.
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Without an error log, both streams share one open file and so one write position, and
    // neither overwrites the other.
    const int err_fd = options.error_log.empty()
                           ? out_fd
                           : ::open(options.error_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out_fd < 0 || err_fd < 0 || in_fd < 0) throw std::runtime_error("cannot open " + out);
    const pid_t parent = getpid();

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (pid_ == 0) {
        // Set here and again in the parent, since either may run first: the group then exists
        // before the program starts and before the constructor returns.
        if (options.own_group) setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // dies with the test, even one killed for its time
        // If the test died before prctl() took effect, no death signal will come. The changed
        // parent shows that, and the child ends itself.
        if (getppid() != parent) _exit(127);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        // Clears close-on-exec, so the program finds this descriptor open under the same number,
        // as Xvfb's -displayfd needs.
        if (options.pass_fd >= 0) fcntl(options.pass_fd, F_SETFD, 0);
        // A failure from here on cannot be thrown to the caller: it shows up as exit status 127.
        // The directory changes before the exec, so a relative program path containing a slash is
        // resolved in `cwd`.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        execvpe(c_argv[0], c_argv.data(), c_env.data());
        _exit(127);
    }
    if (own_group_) setpgid(pid_, pid_);
    ::close(out_fd);
    // The two may be one descriptor, which must be closed just once.
    if (err_fd != out_fd) ::close(err_fd);
    ::close(in_fd);
}

// Ends a child that still runs and reaps it, so a Process going out of scope leaves no zombie of
// its child.
Process::~Process() { stop(); }

// Also the place where a finished child is reaped. A pid can be reaped once and may then be reused
// by the system, so the status is kept and waitpid() is not called again.
bool Process::running() {
    if (status_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = exit_status(status);
    return !status_;
}

// Gives nullopt if the child still runs at the limit; it is left running.
std::optional<int> Process::wait(Millis limit) {
    wait_until([&] { return !running(); }, limit);
    return status_;
}

// Asks with SIGTERM first, so the program can clean up, and turns to SIGKILL if it has not ended
// within `limit`.
std::optional<int> Process::stop(Millis limit) {
    if (!running()) return status_;
    ::kill(target(), SIGTERM);
    if (wait(limit)) return status_;
    return kill();
}

std::optional<int> Process::kill() {
    // Keeps the signal from going to a pid that has been reaped and may belong to another process
    // by now.
    if (!running()) return status_;
    ::kill(target(), SIGKILL);
    int status = 0;
    // Waits without a limit, as SIGKILL cannot be caught or ignored.
    if (waitpid(pid_, &status, 0) == pid_) status_ = exit_status(status);
    return status_;
}

// Reads the file anew at each call, so it can be used while the program runs. Errors sent to a
// separate error log are not in it.
std::string Process::log() const {
    const std::vector<std::uint8_t> bytes = log_.empty() ? std::vector<std::uint8_t>{} : read_bytes(log_);
    return {bytes.begin(), bytes.end()};
}

// A program still running at the limit gives -1, and the destructor of `p` ends it on return.
int run(const Process::Options& options, Millis limit) {
    Process p(options);
    const std::optional<int> status = p.wait(limit);
    return status ? *status : -1;
}

void xdotool(const std::string& display, const std::vector<std::string>& args) {
    Process::Options o;
    o.argv = {"xdotool"};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.env = {"DISPLAY=" + display};
    // Covers a missing xdotool (127 from the failed exec) and one that ran past the limit (-1) as
    // well as its own errors.
    if (const int status = run(o); status != 0) throw std::runtime_error("xdotool failed with status " + std::to_string(status));
}

// --- The X server -----------------------------------------------------------------------------

XServer::XServer(int width, int height, int depth) {
    int fds[2];
    // Close-on-exec on both ends keeps them out of other children; pass_fd lifts it for the write
    // end in Xvfb alone.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    Process::Options o;
    // With -displayfd the server picks a free display number itself, so parallel tests do not
    // collide. With -noreset it keeps its state when the last client disconnects.
    o.argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    o.pass_fd = fds[1];
    // Our copy of the write end is closed right after the start. With it open, the read below
    // would not see the end of the pipe if Xvfb exited early.
    process_ = std::make_unique<Process>(o);
    ::close(fds[1]);

    // Xvfb writes the display's number, and a newline, once it takes connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    // The number may arrive in pieces, so only the newline marks it complete. The short poll lets
    // the deadline be checked while nothing comes.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) throw std::runtime_error("Xvfb did not start");
    // "99\n" becomes ":99", the form DISPLAY and XOpenDisplay() take.
    display_ = number.substr(0, number.find('\n'));
    display_.insert(display_.begin(), ':');
}

// --- Images -----------------------------------------------------------------------------------

std::uint32_t rgb(int r, int g, int b) {
    // Each part must be within 0..255; a larger one would spill into its neighbour's bits.
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// Each channel is held to the tolerance by itself, inclusive, and the top byte is ignored. With
// tolerance 2, 0x102030 is near 0x122232 but not 0x132030.
bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0}) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

// The rectangle is not clipped to the image, so the caller must keep it inside.
Image Image::crop(int x, int y, int w, int h) const {
    Image out{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) out.pixels[static_cast<std::size_t>(row) * w + col] = at(x + col, y + row);
    }
    return out;
}

int Image::differences(const Image& other) const {
    // Images of different sizes have no pixels to pair, so the whole of this one counts as
    // different.
    if (width != other.width || height != other.height) return width * height;
    int n = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) n += pixels[i] != other.pixels[i];
    return n;
}

void Image::save(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary);
    // Binary PPM: a text header, then three bytes a pixel, row after row without padding. The
    // narrowing casts below drop the top byte.
    out << "P6\n" << width << " " << height << "\n255\n";
    for (std::uint32_t p : pixels) {
        const char bytes[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
        out.write(bytes, 3);
    }
}

// --- Looking at windows -----------------------------------------------------------------------

XClient::XClient(const std::string& display) {
    // Xlib's default handler ends the process on an error. The handler belongs to the process, not
    // to this connection, so it also covers other clients and stays after this one closes.
    XSetErrorHandler(ignore_x_error);
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr) throw std::runtime_error("cannot connect to " + display);
}

XClient::~XClient() { XCloseDisplay(display_); }

XWindow XClient::root() const { return DefaultRootWindow(display_); }

namespace {
// A window property's items of the given format (32 or 8 bits), as Xlib hands them: 32-bit
// items as longs, 8-bit ones as bytes; nothing when the property is missing or of another format.
template <class Item>
std::optional<std::vector<Item>> property_items(Display* display, ::Window window, const char* property, int wanted) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display, property, False);
    // A missing property still returns Success, with type None, so the type has to be checked too.
    const bool found = XGetWindowProperty(display, window, atom, 0, kPropertyItems, False, AnyPropertyType, &type,
                                          &format, &count, &after, &data) == Success &&
                       type != None && format == wanted;
    std::optional<std::vector<Item>> out;
    if (found) {
        // Xlib gives 32-bit items as longs, 8 bytes each on 64-bit Linux, so Item must be long for
        // format 32; a 32-bit type would read the array wrongly.
        const auto* items = reinterpret_cast<const Item*>(data);
        out.emplace(items, items + count);
    }
    // Xlib may have allocated data even when the format is not the wanted one, so this does not
    // depend on `found`.
    if (data != nullptr) XFree(data);
    return out;
}
}  // namespace

std::optional<std::vector<long>> XClient::longs(::Window window, const char* property) {
    return property_items<long>(display_, window, property, 32);
}

// The bytes come unconverted, and nulls inside are kept: WM_CLASS, for one, holds two
// null-terminated strings.
std::optional<std::string> XClient::text(::Window window, const char* property) {
    const auto bytes = property_items<char>(display_, window, property, 8);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::vector<std::string> XClient::atoms(::Window window, const char* property) {
    std::vector<std::string> names;
    // A missing property gives an empty list, the same as an empty one.
    for (long atom : longs(window, property).value_or(std::vector<long>{})) {
        char* name = XGetAtomName(display_, static_cast<Atom>(atom));
        if (name == nullptr) continue;
        names.emplace_back(name);
        XFree(name);
    }
    return names;
}

WindowInfo XClient::geometry(::Window window) {
    XWindowAttributes a{};
    XGetWindowAttributes(display_, window, &a);
    int x = 0, y = 0;
    ::Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame; translating the window's origin gives its place on the screen.
    XTranslateCoordinates(display_, window, root(), 0, 0, &x, &y, &child);
    return {window, x, y, a.width, a.height};
}

// Relies on the ignoring error handler: asking about a window that has gone then returns 0 instead
// of ending the test.
bool XClient::exists(XWindow window) {
    XWindowAttributes a{};
    return XGetWindowAttributes(display_, window, &a) != 0;
}

// Searches the whole tree, since a window manager may have put the program's window inside a
// frame. A pid of 0 matches any process. It looks once, so a caller expecting a new window has to
// repeat it.
std::optional<WindowInfo> XClient::find_window(pid_t pid, const std::string& title) {
    std::vector<::Window> todo = {root()};
    while (!todo.empty()) {
        const ::Window w = todo.back();
        todo.pop_back();
        const auto pids = longs(w, "_NET_WM_PID");
        const bool of_pid = pid == 0 || (pids && !pids->empty() && (*pids)[0] == pid);
        const auto name = text(w, "_NET_WM_NAME");
        // WM_NAME counts only when _NET_WM_NAME is missing; an empty _NET_WM_NAME is taken as the
        // title.
        if (of_pid && (name ? *name : text(w, "WM_NAME").value_or("")) == title) {
            XWindowAttributes a{};
            // Viewable means mapped along with its ancestors; a match that is not on show is
            // passed over and the search goes on.
            if (XGetWindowAttributes(display_, w, &a) != 0 && a.map_state == IsViewable) return geometry(w);
        }
        ::Window root_return = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display_, w, &root_return, &parent, &children, &n) != 0) {
            // Children come bottom to top and the list is used as a stack, so the topmost sibling
            // is looked at first.
            todo.insert(todo.end(), children, children + n);
            if (children != nullptr) XFree(children);
        }
    }
    return std::nullopt;
}

// Climbs to the ancestor directly under the root, which is the frame if a window manager added
// one. The root has no parent and is returned itself.
XWindow XClient::top_level(::Window window) {
    for (;;) {
        ::Window root_return = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display_, window, &root_return, &parent, &children, &n) == 0) return window;
        if (children != nullptr) XFree(children);
        if (parent == root_return || parent == 0) return window;
        window = parent;
    }
}

bool XClient::above(::Window front, ::Window back) {
    ::Window root_return = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(display_, root(), &root_return, &parent, &children, &n) == 0) return false;
    const std::vector<::Window> bottom_to_top(children, children + n);
    if (children != nullptr) XFree(children);
    // Stacking order is compared between children of the root, so both windows are first traced to
    // theirs. Two windows under the same one give false, as does one that is not in the list.
    const auto f = std::find(bottom_to_top.begin(), bottom_to_top.end(), top_level(front));
    const auto b = std::find(bottom_to_top.begin(), bottom_to_top.end(), top_level(back));
    return f != bottom_to_top.end() && b != bottom_to_top.end() && f > b;
}

// The result may also be None or PointerRoot, which are not windows.
XWindow XClient::focus() {
    ::Window w = 0;
    int revert = 0;
    XGetInputFocus(display_, &w, &revert);
    return w;
}

void XClient::set_focus(XWindow window) {
    // If the window later stops being viewable, the focus goes to follow the pointer. A window not
    // viewable now is an error, which the handler swallows, so focus() is the way to check.
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

bool XClient::window_manager_manages() {
    // The property can outlast the window manager that set it, so it is just a first test; the
    // probe window then shows whether one really acts.
    if (!longs(root(), "_NET_SUPPORTING_WM_CHECK")) return false;
    const ::Window probe = XCreateSimpleWindow(display_, root(), 0, 0, 1, 1, 0, 0, 0);
    XMapWindow(display_, probe);
    XSync(display_, False);
    // A window manager that frames the probe gives it a new parent, at a time of its own choosing,
    // hence the polling. One that leaves windows directly under the root gives false.
    const bool framed = wait_until(
        [&] {
            ::Window root_return = 0, parent = 0, *children = nullptr;
            unsigned int n = 0;
            if (XQueryTree(display_, probe, &root_return, &parent, &children, &n) == 0) return false;
            if (children != nullptr) XFree(children);
            return parent != root();
        },
        300ms);
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    return framed;
}

XClient::Grab XClient::try_grab_keyboard() {
    const int result = XGrabKeyboard(display_, root(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    // The grab is a question, not a hold: it is released at once, and the sync sees that done
    // before the caller goes on.
    if (result == GrabSuccess) XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
    switch (result) {
    case GrabSuccess: return Grab::Got;
    case AlreadyGrabbed: return Grab::HeldByAnother;
    default: return Grab::Refused;
    }
}

Image XClient::screenshot() {
    XWindowAttributes a{};
    XGetWindowAttributes(display_, root(), &a);
    return screenshot(0, 0, a.width, a.height);
}

Image XClient::screenshot(int x, int y, int width, int height) {
    // Read from the root, the image includes the windows shown on it, as they overlap. A rectangle
    // reaching off the screen is an error and gives null.
    XImage* image = XGetImage(display_, root(), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) throw std::runtime_error("XGetImage failed");
    Image out{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    const bool xrgb = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                      image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int row = 0; row < height; ++row) {
        std::uint32_t* to = out.pixels.data() + static_cast<std::size_t>(row) * width;
        if (xrgb) {  // the usual 24-bit screen: the words as they are
            // Copied row by row, because bytes_per_line may include padding.
            std::memcpy(to, image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line, 4 * static_cast<std::size_t>(width));
            // The unused top byte may hold anything; clearing it gives the 0xRRGGBB form that
            // rgb() makes, so that pixels compare equal.
            for (int col = 0; col < width; ++col) to[col] &= 0xFFFFFF;
            continue;
        }
        for (int col = 0; col < width; ++col) {
            const unsigned long p = XGetPixel(image, col, row);
            to[col] = rgb(channel(p, image->red_mask), channel(p, image->green_mask), channel(p, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return out;
}

// A request to the server for one pixel; to look at many, take one screenshot.
std::uint32_t XClient::pixel(int x, int y) { return screenshot(x, y, 1, 1).pixels[0]; }

void XClient::close_through_window_manager(XWindow window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display_, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;  // from a pager or a task bar: a person's own request
    // The message names the window but goes to the root, with the event masks a window manager
    // listens for there. The sync does not wait for the window to close; the program may take its
    // time.
    XSendEvent(display_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(display_, False);
}

void XClient::set_screen_saver_timeout(int seconds) {
    // The same number serves as the idle time and as the interval between changes of the saver's
    // picture; 0 turns the saver off.
    XSetScreenSaver(display_, seconds, seconds, PreferBlanking, AllowExposures);
    XSync(display_, False);
}

bool XClient::screen_saver_on() {
    XScreenSaverInfo info{};
    if (XScreenSaverQueryInfo(display_, root(), &info) == 0) throw std::runtime_error("no screen saver extension");
    // A disabled saver has a state of its own and so reads as not on.
    return info.state == ScreenSaverOn;
}

// Acts as user input would: the idle time starts again and an active saver goes away.
void XClient::reset_screen_saver() {
    XResetScreenSaver(display_);
    XSync(display_, False);
}

}  // namespace xtest

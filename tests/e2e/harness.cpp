/*
 * Runs the program under test on a private X server and turns screen reads, input and captured
 * sound into calls a test can make. The constructor brings up the server, a client connection and,
 * if asked, openbox; start() then launches the program and records its two windows. Reads and
 * clicks on the play window depend on the position stored there, so start() comes first. Most
 * waiting goes through wait_until, which polls a condition up to a limit, and time-outs come back
 * as an empty optional or, during start-up, as an exception.
 */
#include "harness.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

// --- The session ------------------------------------------------------------------------------

Session::Session(const Options& options) : options_(options), audio_file_(dir_.path() / "audio.raw") {
    server_ = std::make_unique<XServer>(1024, 768, options.depth);
    x_ = std::make_unique<XClient>(server_->display());
    if (options.window_manager) {
        Process::Options o;
        o.argv = {"openbox", "--sm-disable"};
        // HOME and XDG_CONFIG_HOME point into the temporary directory, so openbox does not pick up
        // the user's own configuration.
        o.env = {"DISPLAY=" + display(), "HOME=" + dir_.path().string(),
                 "XDG_CONFIG_HOME=" + (dir_.path() / "config").string()};
        o.log = dir_.path() / "openbox.log";
        window_manager_ = std::make_unique<Process>(o);
        // Waiting here means the program's windows are managed from the moment they appear. If
        // this throws, ~Session does not run, but the members already built are still destroyed.
        if (!wait_until([&] { return x_->window_manager_manages(); }, 10s)) {
            throw std::runtime_error("openbox did not start:\n" + window_manager_->log());
        }
    }
}

// Left to themselves, the members would go in reverse order of declaration, with x_ before
// window_manager_. Resetting a pointer that was never filled does nothing.
Session::~Session() {
    // The program and the window manager first, then this client, then the server it talks to.
    program_.reset();
    window_manager_.reset();
    x_.reset();
    server_.reset();
}

void Session::start(Millis limit) {
    const std::filesystem::path work = dir_.path() / "run";
    // Call start() once per Session: on a second call copy_file would throw, as the sound file is
    // already in run.
    std::filesystem::create_directory(work);
    const std::filesystem::path sound = ZUMBLE_SOUND_FILE;
    if (std::filesystem::exists(sound)) std::filesystem::copy_file(sound, work / sound.filename());

    Process::Options o;
    o.argv = {ZUMBLE_PROGRAM};
    o.env = {"DISPLAY=" + display(),
             "HOME=" + dir_.path().string(),
             "SDL_VIDEODRIVER=x11",
             "SDL_AUDIODRIVER=disk",
             "SDL_DISKAUDIOFILE=" + audio_file_.string()};
    o.env.insert(o.env.end(), options_.env.begin(), options_.env.end());
    o.cwd = work;
    o.log = dir_.path() / "zumble.log";
    program_ = std::make_unique<Process>(o);

    bool ended = false;
    const bool shown = wait_until(
        [&] {
            // An early exit also returns true, to stop the wait at once; ended tells it apart from
            // success and so is checked before shown.
            if (!program_->running()) return ended = true;
            const auto play = x_->find_window(program_->pid(), "dim s");
            const auto backdrop = x_->find_window(program_->pid(), "Form2");
            if (!play || !backdrop) return false;
            // Stored before the colour check, because play_pixels() reads the area that play_
            // gives.
            play_ = *play;
            backdrop_ = *backdrop;
            // Painted: the pale blue margin and the pale green panel.
            const Image p = play_pixels();
            return near(p.at(0, 0), rgb(192, 192, 255), 8) && near(p.at(40, 30), rgb(192, 255, 192), 8);
        },
        limit);
    if (ended) {
        throw std::runtime_error("the program ended at start with status " + std::to_string(program_->wait(0ms).value_or(-1)) +
                                 "\n" + logs());
    }
    if (!shown) throw std::runtime_error("the program did not show its start screen\n" + logs());
}

Image Session::play_pixels() {
    XWindowAttributes a{};
    XGetWindowAttributes(x_->display(), x_->root(), &a);
    // Cuts the window's rectangle to the root window, as X refuses reads outside it. On the
    // 1024-wide screen, a 633-wide window at x 700 yields 324 columns.
    const int x0 = std::clamp(play_.x, 0, a.width), y0 = std::clamp(play_.y, 0, a.height);
    const int w = std::clamp(play_.width, 0, a.width - x0), h = std::clamp(play_.height, 0, a.height - y0);
    return x_->screenshot(x0, y0, w, h);
}

std::optional<Image> Session::wait_for_change(const Image& before, Millis limit) {
    std::optional<Image> now;
    const bool changed = wait_until(
        [&] {
            now = play_pixels();
            return *now != before;
        },
        limit);
    if (!changed) return std::nullopt;
    return now;
}

void Session::xdotool(const std::vector<std::string>& args) {
    xtest::xdotool(display(), args);
}

void Session::move_pointer(int x, int y) { xdotool({"mousemove", std::to_string(x), std::to_string(y)}); }

void Session::click(int x, int y) {
    // The button press carries no position of its own; it lands wherever the pointer is, so the
    // move comes first.
    move_pointer(x, y);
    xdotool({"click", "1"});
}

void Session::type(const std::string& text, int gap_ms) {
    // xdotool spends half its delay between a key's press and release, half before the next.
    xdotool({"type", "--delay", std::to_string(2 * gap_ms), "--", text});
}

void Session::key(const std::string& keysym) { xdotool({"key", "--", keysym}); }
void Session::key_down(const std::string& keysym) { xdotool({"keydown", "--", keysym}); }
void Session::key_up(const std::string& keysym) { xdotool({"keyup", "--", keysym}); }

std::optional<Image> Session::type_until_changed(const std::string& text, Millis each, Millis limit) {
    // Taken once, so a change that arrives late from an earlier try still counts. The deadline is
    // checked only before typing, so the last try may run past limit by up to about `each`.
    const Image before = play_pixels();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        type(text);
        if (auto after = wait_for_change(before, each)) return after;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> Session::captured_audio() const {
    return read_bytes(audio_file_);
}

std::optional<std::vector<std::uint8_t>> Session::wait_for_audio(
    const std::function<bool(const std::vector<std::uint8_t>&)>& done, Millis limit) const {
    std::vector<std::uint8_t> captured;
    // The assignment inside the call keeps the very bytes that satisfied done, so the result is
    // not a later, longer read.
    if (!wait_until([&] { return done(captured = captured_audio()); }, limit)) return std::nullopt;
    return captured;
}

std::string Session::logs() const {
    std::ostringstream out;
    // Either process may be absent, before start() or without a window manager; its section is
    // then left out.
    if (program_) out << "--- program log\n" << program_->log();
    if (window_manager_) out << "--- window manager log\n" << window_manager_->log();
    return out.str();
}

}  // namespace e2e

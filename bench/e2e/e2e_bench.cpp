// The real program on its own Xvfb server, measured from outside as a person would meet it:
//  (a) start-up, from exec to the first whole frame on the screen;
//  (b) resident memory after start, and CPU while it sits idle for 10 s;
//  (c) from a key injected through the X test extension to the play window's pixels changing, and
//      to the clip's first sample written by SDL's disk audio driver;
//  (d) CPU while keys come 20 a second for 10 s.
// Prints each figure (medians where there are several runs) against its target with PASS or FAIL.
// Sound goes to SDL's disk driver, which writes in real time, as a sound card takes samples.
#include "harness.h"
#include "toy.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr int kPlayX = (kScreenWidth - 633) / 2, kPlayY = (kScreenHeight - 472) / 2;  // centred
constexpr int kStartRuns = 9;
constexpr int kKeyRuns = 15;
constexpr auto kHandBack = 550ms;  // past the next focus hand-back (every 450 ms)

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The figures and how they stand against their targets.
class Report {
public:
    // A figure whose target is an upper bound.
    void figure(const std::string& what, double value, const std::string& unit, double target) {
        const bool pass = value < target;
        passed_ += pass;
        ++figures_;
        std::printf("  %-52s %9.2f %-4s target < %g %-4s %s\n", what.c_str(), value, unit.c_str(), target, unit.c_str(),
                    pass ? "PASS" : "FAIL");
    }
    void note(const std::string& what, double value, const std::string& unit) {
        std::printf("  %-52s %9.2f %s\n", what.c_str(), value, unit.c_str());
    }
    void runs(const std::vector<double>& values) {
        std::printf("      (%zu runs, %.2f .. %.2f)\n", values.size(), *std::min_element(values.begin(), values.end()),
                    *std::max_element(values.begin(), values.end()));
    }
    void summary() const { std::printf("e2e_bench: %d of %d targets met\n", passed_, figures_); }

private:
    int passed_ = 0, figures_ = 0;
};

// The program, started on `display` in a working directory of its own that holds the sound file.
class Toy {
public:
    explicit Toy(const std::string& display) : audio_(dir_.path() / "audio.raw") {
        const std::filesystem::path sound = ZUMBLE_SOUND_FILE;
        std::filesystem::copy_file(sound, dir_.path() / sound.filename());
        Process::Options o;
        o.argv = {ZUMBLE_PROGRAM};
        o.env = {"DISPLAY=" + display, "HOME=" + dir_.path().string(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=disk",
                 "SDL_DISKAUDIOFILE=" + audio_.string()};
        o.cwd = dir_.path();
        o.log = dir_.path() / "zumble.log";
        started_ = Clock::now();
        process_ = std::make_unique<Process>(o);
    }
    ~Toy() { process_.reset(); }  // before the directory goes

    Process& process() { return *process_; }
    Clock::time_point started() const { return started_; }
    const std::filesystem::path& audio_file() const { return audio_; }

    // CPU time so far, in nanoseconds: of all its threads, or of its main thread alone.
    double cpu_ns(bool main_thread_only = false) const {
        double total = 0;
        std::error_code ec;
        const auto tasks = "/proc/" + std::to_string(process_->pid()) + "/task";
        for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
            if (main_thread_only && task.path().filename() != std::to_string(process_->pid())) continue;
            std::ifstream in(task.path() / "schedstat");
            double on_cpu = 0;
            if (in >> on_cpu) total += on_cpu;
        }
        return total;
    }

    // Resident memory, in MiB.
    double resident_mib() const {
        std::ifstream in("/proc/" + std::to_string(process_->pid()) + "/status");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
        }
        return 0;
    }

private:
    TempDir dir_;
    std::filesystem::path audio_;
    Clock::time_point started_;
    std::unique_ptr<Process> process_;
};

// Whether the play window's start screen is on the screen: the pale blue margin, the pale green
// panel and the black rule under the title.
bool start_screen_shown(XClient& x) {
    return x.pixel(kPlayX + kMarginX, kPlayY + kMarginY) == kPaleBlue && x.pixel(kPlayX + 40, kPlayY + 30) == kPaleGreen &&
           x.pixel(kPlayX + 30, kPlayY + 55) == rgb(0, 0, 0);
}

// Waits for the first frame of a toy just started; the time it showed.
Clock::time_point wait_for_first_frame(XClient& x, Toy& toy) {
    const auto limit = toy.started() + 20s;
    while (!start_screen_shown(x)) {
        if (!toy.process().running()) throw std::runtime_error("the program ended at start:\n" + toy.process().log());
        if (Clock::now() > limit) throw std::runtime_error("the program did not show its start screen");
        std::this_thread::sleep_for(200us);
    }
    return Clock::now();
}

std::vector<double> start_up_times(XClient& x, const std::string& display) {
    std::vector<double> times;
    for (int run = 0; run < kStartRuns; ++run) {
        Toy toy(display);
        times.push_back(ms_between(toy.started(), wait_for_first_frame(x, toy)));
        toy.process().stop();
        if (!wait_until([&] { return !start_screen_shown(x); }, 5s)) throw std::runtime_error("the windows stayed");
    }
    return times;
}

// A key pressed and let go through the X test extension.
class Keyboard {
public:
    explicit Keyboard(XClient& x) : display_(x.display()) {
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) throw std::runtime_error("no XTEST");
    }
    unsigned keycode(char letter) const {
        const char name[2] = {letter, 0};
        return XKeysymToKeycode(display_, XStringToKeysym(name));
    }
    void press(unsigned code) { send(code, True); }
    void release(unsigned code) { send(code, False); }

private:
    void send(unsigned code, int down) {
        XTestFakeKeyEvent(display_, code, down, CurrentTime);
        XFlush(display_);
    }
    Display* display_;
};

// What the disk driver has written, read as it grows.
class Capture {
public:
    explicit Capture(const std::filesystem::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) throw std::runtime_error("no capture file " + file.string());
    }
    ~Capture() { ::close(fd_); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::size_t size() const {
        struct stat s {};
        fstat(fd_, &s);
        return static_cast<std::size_t>(s.st_size);
    }
    std::vector<std::uint8_t> read(std::size_t from, std::size_t to) const {
        std::vector<std::uint8_t> bytes(to > from ? to - from : 0);
        const ssize_t n = pread(fd_, bytes.data(), bytes.size(), static_cast<off_t>(from));
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return bytes;
    }
    // Whether the last `bytes` written are all silence.
    bool quiet_for(std::size_t bytes) const {
        const std::size_t end = size();
        if (end < bytes) return false;
        const auto tail = read(end - bytes, end);
        return std::all_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b == 0; });
    }

private:
    int fd_;
};

struct KeyAnswer {
    double pixels_ms = -1;        // to the margin pixel taking the new colour
    double first_sample_ms = -1;  // to the driver writing the clip's first sample
    double file_ms = -1;          // to the capture file first holding a sample of the clip that is not silence
};

// When the disk driver wrote each byte of its stream. The driver writes one buffer at a time, at
// the stream's real-time pace, through stdio, which passes them on to the file 4 KiB at a time:
// it sends a full 4 KiB as the driver writes the buffer after it. So the file reaching size s
// marks the moment the driver wrote the byte at offset s; the bytes in between came at the pace
// between two such moments.
class StreamClock {
public:
    void grew(std::size_t size, Clock::time_point when) { points_.emplace_back(size, when); }
    // When the byte at `offset` was written, once the file has grown past it.
    std::optional<Clock::time_point> written(std::size_t offset) const {
        for (std::size_t i = 1; i < points_.size(); ++i) {
            const auto [s0, t0] = points_[i - 1];
            const auto [s1, t1] = points_[i];
            if (offset < s0 || offset >= s1) continue;
            const double part = static_cast<double>(offset - s0) / static_cast<double>(s1 - s0);
            return t0 + std::chrono::duration_cast<Clock::duration>((t1 - t0) * part);
        }
        return std::nullopt;
    }

private:
    std::vector<std::pair<std::size_t, Clock::time_point>> points_;
};

// One letter typed while the toy waits for a key, `phase` after the capture file last grew (so
// that keys fall at all points of the driver's rhythm), and the time to its answer.
KeyAnswer time_key(XClient& x, Keyboard& keyboard, const Capture& capture, const SoundFile& sound, char letter,
                   Clock::duration phase) {
    const std::uint32_t colour = x.pixel(kPlayX + kMarginX, kPlayY + kMarginY);
    // The clip begins with a stretch of silence in the file: its first sound lies this far in.
    const auto clip = sound.clip(letter - 'a');
    const auto lead_in = static_cast<std::size_t>(std::find_if(clip.begin(), clip.end(), [](std::uint8_t b) { return b != 0; }) - clip.begin()) &
                         ~(sound.block() - 1);
    const unsigned code = keyboard.keycode(letter);

    StreamClock stream;
    std::size_t seen = capture.size();
    const auto poll_capture = [&] {
        const std::size_t size = capture.size();
        if (size > seen) stream.grew(size, Clock::now());
        return size;
    };
    const auto grew_at = Clock::now();
    while (poll_capture() == seen && Clock::now() - grew_at < 1s) std::this_thread::sleep_for(100us);
    seen = capture.size();
    std::this_thread::sleep_for(phase);
    const std::size_t from = seen;

    std::size_t sound_at = 0;  // where its first sound lies in the capture
    Clock::time_point pixels{}, file{};
    const auto pressed = Clock::now();
    keyboard.press(code);
    keyboard.release(code);
    while (Clock::now() - pressed < 2s) {
        const auto now = Clock::now();
        if (pixels == Clock::time_point{} && x.pixel(kPlayX + kMarginX, kPlayY + kMarginY) != colour) pixels = now;
        if (const std::size_t size = poll_capture(); size > seen) {
            if (file == Clock::time_point{}) {
                const auto bytes = capture.read(seen, size);
                const auto loud = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; });
                if (loud != bytes.end()) {
                    file = now;
                    sound_at = seen + static_cast<std::size_t>(loud - bytes.begin());
                }
            }
            seen = size;
        }
        if (pixels != Clock::time_point{} && file != Clock::time_point{} && seen > sound_at) break;
        std::this_thread::sleep_for(100us);
    }
    KeyAnswer answer;
    if (pixels != Clock::time_point{}) answer.pixels_ms = ms_between(pressed, pixels);
    if (file != Clock::time_point{}) {
        answer.file_ms = ms_between(pressed, file);
        const std::size_t clip_start = sound_at >= from + lead_in ? sound_at - lead_in : from;
        if (const auto written = stream.written(clip_start)) answer.first_sample_ms = ms_between(pressed, *written);
    }
    return answer;
}

// Typing 20 keys a second for `span`; the toy's CPU share over it, in percent of a core.
double cpu_while_typing(Toy& toy, Keyboard& keyboard, std::chrono::seconds span) {
    const double cpu_before = toy.cpu_ns();
    const auto start = Clock::now();
    auto next = start;
    for (int k = 0; Clock::now() - start < span; ++k) {
        const unsigned code = keyboard.keycode(static_cast<char>('a' + k % 26));
        keyboard.press(code);
        std::this_thread::sleep_until(next + 25ms);
        keyboard.release(code);
        next += 50ms;
        std::this_thread::sleep_until(next);
    }
    return (toy.cpu_ns() - cpu_before) / 1e9 / std::chrono::duration<double>(Clock::now() - start).count() * 100;
}

int run() {
    const SoundFile sound;
    if (!sound.usable()) throw std::runtime_error("no 16-bit sound file at " ZUMBLE_SOUND_FILE);
    XServer server(kScreenWidth, kScreenHeight, 24);
    XClient x(server.display());
    Report report;

    std::printf("(a) start-up\n");
    const std::vector<double> start_ms = start_up_times(x, server.display());
    report.figure("exec to the first frame on the screen, median", median(start_ms), "ms", 150);
    report.runs(start_ms);

    Toy toy(server.display());
    wait_for_first_frame(x, toy);
    const auto play = x.find_window(toy.process().pid(), "dim s");
    if (!play || play->x != kPlayX || play->y != kPlayY) throw std::runtime_error("the play window is not where expected");
    std::this_thread::sleep_for(1s);

    std::printf("(b) memory and idle CPU\n");
    report.figure("resident memory after start (VmRSS)", toy.resident_mib(), "MiB", 40);
    const double idle_before = toy.cpu_ns(), idle_main_before = toy.cpu_ns(true);
    const auto idle_start = Clock::now();
    std::this_thread::sleep_for(10s);
    const double idle_seconds = std::chrono::duration<double>(Clock::now() - idle_start).count();
    report.figure("CPU while idle for 10 s", (toy.cpu_ns() - idle_before) / 1e9 / idle_seconds * 100, "%", 0.3);
    report.note("  of which the main thread (the rest is SDL's audio)",
                (toy.cpu_ns(true) - idle_main_before) / 1e9 / idle_seconds * 100, "%");

    std::printf("(c) a key's answer\n");
    Keyboard keyboard(x);
    const Capture capture(toy.audio_file());
    std::vector<double> pixels_ms, first_sample_ms, file_ms;
    auto answered = Clock::now();
    for (int k = 0; k < kKeyRuns; ++k) {
        // Once the focus is back on the text box and the last clip has ended.
        std::this_thread::sleep_until(answered + kHandBack);
        wait_until([&] { return capture.quiet_for(sound.bytes_per_second() / 10); }, 3s);
        const auto phase = std::chrono::microseconds((k * 37'000) % 93'000);
        const KeyAnswer a = time_key(x, keyboard, capture, sound, static_cast<char>('a' + (3 * k) % 26), phase);
        answered = Clock::now();
        if (a.pixels_ms < 0 || a.first_sample_ms < 0) throw std::runtime_error("a key got no answer");
        pixels_ms.push_back(a.pixels_ms);
        first_sample_ms.push_back(a.first_sample_ms);
        file_ms.push_back(a.file_ms);
    }
    report.figure("key to the pixels changing, median", median(pixels_ms), "ms", 8);
    report.runs(pixels_ms);
    report.figure("key to the clip's first sample written, median", median(first_sample_ms), "ms", 12);
    report.runs(first_sample_ms);
    report.note("key to the capture file holding its sound (it grows 4 KiB at a time), median", median(file_ms), "ms");
    report.runs(file_ms);

    std::printf("(d) typing\n");
    std::this_thread::sleep_for(kHandBack);
    report.figure("CPU while typing 20 keys a second for 10 s", cpu_while_typing(toy, keyboard, 10s), "%", 5);
    report.note("resident memory after typing (VmRSS)", toy.resident_mib(), "MiB");

    report.summary();
    return 0;
}

}  // namespace

int main() {
    try {
        return run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "e2e_bench: %s\n", e.what());
        return 1;
    }
}

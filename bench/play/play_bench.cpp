// The play window in process, on the headless toolkit: a full repaint, and the answer to a typed
// character — from its arrival to its frame painted and to its first sample handed to the sound
// output.
#include "platform/forms/forms.h"
#include "platform/forms/headless.h"
#include "platform/mci/mci.h"
#include "play/form1.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Notes when a frame is presented.
struct TimedBackend : forms::HeadlessBackend {
    Clock::time_point presented{};
    void present(forms::Window& w, paint::Rect area) override {
        HeadlessBackend::present(w, area);
        presented = Clock::now();
    }
};

struct TimedOutput : mci::AudioOutput {
    Clock::time_point played{};
    bool open(const mci::AudioFormat&) override { return true; }
    void play(std::span<const std::uint8_t>) override { played = Clock::now(); }
};

struct Toy {
    TimedBackend backend;
    forms::Application app{backend};
    TimedOutput output;
    std::unique_ptr<play::Form1> form;
    Toy() {
        mci::set_audio_output(&output);
        // The sound file, so that "play" really reaches the output.
        std::error_code ec;
        std::filesystem::current_path(ZUMBLE_SOURCE_DIR "/sound", ec);
        form = std::make_unique<play::Form1>();
        app.show(*form);
        app.repaint();
    }
};

void BM_FullRepaint(benchmark::State& state) {
    Toy toy;
    for (auto _ : state) {
        toy.form->invalidate_all();
        toy.app.repaint();
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_CharacterToFrameAndSample(benchmark::State& state) {
    Toy toy;
    double frame_us = 0, sample_us = 0;
    std::uint16_t c = 'a';
    for (auto _ : state) {
        toy.form->Text1.SetFocus();
        const auto start = Clock::now();
        toy.app.dispatch(forms::Event::character(*toy.form, c));
        frame_us += std::chrono::duration<double, std::micro>(toy.backend.presented - start).count();
        sample_us += std::chrono::duration<double, std::micro>(toy.output.played - start).count();
        c = c == 'z' ? 'a' : static_cast<std::uint16_t>(c + 1);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["to_frame_us"] = frame_us / n;
    state.counters["to_sample_us"] = sample_us / n;
}
BENCHMARK(BM_CharacterToFrameAndSample)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The play window on the headless toolkit, started as the program starts it, with a recorder in
// place of the sound output.
#pragma once

#include "platform/forms/forms.h"
#include "platform/forms/headless.h"
#include "platform/mci/mci.h"
#include "platform/system/system.h"
#include "play/form1.h"
#include "tests/clip_marks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace playtest {

// Keeps every stretch of samples the device hands to the output.
struct RecordingOutput : mci::AudioOutput {
    bool open(const mci::AudioFormat& f) override {
        format = f;
        return true;
    }
    void play(std::span<const std::uint8_t> samples) override { plays.push_back(samples); }
    mci::AudioFormat format;
    std::vector<std::span<const std::uint8_t>> plays;
};

struct PlayWindow : ::testing::Test {
    forms::HeadlessBackend backend;
    forms::Application app{backend};
    RecordingOutput output;
    std::unique_ptr<play::Form1> form;

    void SetUp() override {
        mci::set_audio_output(&output);
        winsys::set_desktop(nullptr);
        winsys::random_sequence() = winsys::Random{};
        form = std::make_unique<play::Form1>();
        app.show(*form);
        app.repaint();
    }
    void TearDown() override { mci::set_audio_output(nullptr); }

    play::Form1& f() { return *form; }
    // Runs every waiting event from the event loop, as the program would between waits.
    void run_events() {
        forms::Event e;
        while (backend.poll_event(e)) {
            app.dispatch(e);
            app.repaint();
        }
    }
    // A character typed with the focus handed to the text box first (as Tab would).
    void type_answered(std::uint16_t code) {
        f().Text1.SetFocus();
        backend.type(f(), code);
        run_events();
    }
    void click(int x, int y) {
        backend.click(f(), x, y);
        run_events();
    }
    // The From, To pairs of every "play" the control was given, in order.
    std::vector<std::pair<int, int>> plays() const {
        std::vector<std::pair<int, int>> out;
        int from = -1, to = -1;
        for (const mci::Assignment& a : form->MMControl1.log()) {
            if (a.dispid == mci::kFrom) from = a.value.integer();
            if (a.dispid == mci::kTo) to = a.value.integer();
            if (a.dispid == mci::kCommand && a.value.text() == "play") out.emplace_back(from, to);
        }
        return out;
    }
    paint::Rgb pixel(int x, int y) const { return backend.buffer(*form).at(x, y); }
    bool panel_shown() const { return form->lblabout.visible(); }
    bool panel_consistent() const {
        return form->lblabout.visible() == form->imgtiko.visible() &&
               form->imgtiko.visible() == form->imgmirel.visible();
    }
};

// The marks of the clip table, for expectations.
using clips::kMarks;

inline std::pair<int, int> clip(int index) { return {kMarks[index], kMarks[index + 1]}; }

}  // namespace playtest

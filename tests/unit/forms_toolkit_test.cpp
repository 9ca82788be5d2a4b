// The forms toolkit on the headless backend: focus and tab order, clicks, the pending-event pass,
// ending the program, dirty areas.
#include "platform/forms/forms.h"
#include "platform/forms/headless.h"
#include "platform/forms/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using forms::Event;
using forms::HeadlessBackend;

// A window with two overlapping shapes, a hidden one in front, a text box and a button.
struct Sample : forms::Window {
    // Control rectangles use units of which 15 make a pixel: 750 is 50 and 1500 is 100, so front
    // covers pixels 50 to 149 both ways. Clicks and dirty areas are given in pixels.
    forms::Shape back{"back", {0, 0, 1500, 1500}, {}};
    forms::Shape front{"front", {750, 750, 1500, 1500}, {}};
    forms::Shape hidden{"hidden", {0, 0, 3000, 3000}, {}};
    forms::HiddenControl mm{"mm", {}};
    forms::CommandButton button{"button", {0, 3000, 300, 300}, "B"};
    forms::TextBox box{"box", {0, 3300, 300, 300}, "box"};
    forms::Timer timer{"timer", 150, true};
    std::vector<std::string> log;

    Sample() : forms::Window("Sample", settings()) {
        hidden.set_visible(false);
        // The list runs from front to back. The hidden shape stands first and covers 200 x 200
        // pixels, so a click that ignored visibility would land on it.
        set_drawing_order({&hidden, &front, &back});
        set_tab_order({&mm, &button, &box});
        add_timer(timer);
        back.on_click = [this] { log.push_back("back"); };
        front.on_click = [this] { log.push_back("front"); };
        hidden.on_click = [this] { log.push_back("hidden"); };
        // The code comes by reference. This handler leaves it unchanged, so the character still
        // reaches the text.
        box.on_key_press = [this](std::int16_t& k) { log.push_back("key " + std::to_string(k)); };
        timer.on_timer = [this] { log.push_back("tick"); };
    }
    // Static because it runs while the base class is being built, before the members above exist.
    // The sizes are pixels, unlike those of the controls.
    static Settings settings() {
        Settings s;
        s.width = 200;
        s.height = 250;
        return s;
    }
};

struct Toolkit : ::testing::Test {
    // Built in this order and destroyed in reverse: the application refers to the backend, and the
    // window goes first.
    HeadlessBackend backend;
    forms::Application app{backend};
    Sample w;
    void SetUp() override { app.show(w); }
    // Stands in for the main loop. Input only queues up until this runs, so a test can line up
    // several events and look at the combined result.
    void run_queue() {
        Event e;
        while (backend.poll_event(e)) app.dispatch(e);
    }
};

TEST_F(Toolkit, FirstShowFocusesFirstControlThatCanTakeIt) {
    EXPECT_EQ(w.focus(), &w.button);  // the hidden control comes first but is passed over
    ASSERT_EQ(backend.timers().size(), 1u);
}

TEST_F(Toolkit, TabAndShiftTabMoveBetweenTheTwoFocusableControls) {
    backend.tab(w);
    run_queue();
    EXPECT_EQ(w.focus(), &w.box);
    backend.tab(w);
    run_queue();
    EXPECT_EQ(w.focus(), &w.button);
    // Going back from the button passes over mm and wraps round to the box.
    backend.tab(w, true);
    run_queue();
    EXPECT_EQ(w.focus(), &w.box);
    backend.tab(w, true);
    run_queue();
    EXPECT_EQ(w.focus(), &w.button);
}

TEST_F(Toolkit, CharactersReachOnlyTheControlWithTheFocus) {
    // The receiver is settled when an event is dispatched, not when it is queued: the tab in
    // between has moved the focus by the time 'b' (98) is handled.
    backend.type(w, 'a');  // on the button: nothing runs
    backend.tab(w);
    backend.type(w, 'b');
    run_queue();
    EXPECT_EQ(w.log, (std::vector<std::string>{"key 98"}));
    EXPECT_EQ(w.box.text(), "boxb");
}

TEST_F(Toolkit, SetFocusOnAControlThatCannotTakeItIsARuntimeError) {
    try {
        w.mm.SetFocus();
        FAIL() << "no error";
    } catch (const forms::RuntimeError& e) {
        EXPECT_EQ(e.number(), 5);
    }
    // The refused call leaves the focus where it was.
    EXPECT_EQ(w.focus(), &w.button);
}

TEST_F(Toolkit, ClickGoesToTheFrontmostVisibleElement) {
    struct Case {
        int x, y;
        const char* expected;  // nullptr: nothing runs
    };
    // The points sit on both sides of the edges: 49 is the last pixel before front begins, 149 its
    // last, and 150 is already outside. At (199, 10) only the hidden shape lies under the pointer.
    const Case cases[] = {{10, 10, "back"}, {60, 60, "front"}, {49, 49, "back"}, {149, 149, "front"},
                          {150, 150, nullptr}, {199, 10, nullptr}};
    for (const Case& c : cases) {
        w.log.clear();
        backend.click(w, c.x, c.y);
        run_queue();
        if (c.expected) {
            EXPECT_EQ(w.log, std::vector<std::string>{c.expected}) << c.x << "," << c.y;
        } else {
            EXPECT_TRUE(w.log.empty()) << c.x << "," << c.y;
        }
    }
}

TEST_F(Toolkit, PressAndReleaseOnDifferentElementsIsNoClick) {
    // The press lands on back and the release on front, so neither handler may run.
    backend.push(Event::mouse_down(w, 10, 10));
    backend.push(Event::mouse_up(w, 60, 60));
    run_queue();
    EXPECT_TRUE(w.log.empty());
}

TEST(ToolkitWindow, DisabledWindowRunsNoClick) {
    HeadlessBackend backend;
    forms::Application app(backend);
    forms::Window::Settings s;
    s.enabled = false;
    s.maximised = true;
    forms::Window w("w", s);
    forms::Shape shape("s", {0, 0, 1500, 1500}, {});
    int clicks = 0;
    shape.on_click = [&] { ++clicks; };
    w.set_drawing_order({&shape});
    app.show(w);
    // A maximised window takes its width from the screen, not from the settings.
    EXPECT_EQ(w.width(), backend.screen_width());
    // The point is inside the shape, so only the disabled window keeps the handler from running.
    backend.click(w, 5, 5);
    Event e;
    while (backend.poll_event(e)) app.dispatch(e);
    EXPECT_EQ(clicks, 0);
}

TEST_F(Toolkit, PendingEventPassRunsEveryWaitingEventNestedAndReturns) {
    backend.tick(w.timer);
    backend.click(w, 10, 10);
    backend.tab(w);
    backend.type(w, 'x');
    // The events run in the order queued: the tab moves the focus to the box before 'x' (120)
    // arrives.
    app.do_events();
    EXPECT_EQ(w.log, (std::vector<std::string>{"tick", "back", "key 120"}));
    EXPECT_TRUE(backend.idle());
}

TEST_F(Toolkit, EventsArrivingDuringAPassAreTakenInTheSamePass) {
    int polls = 0;
    // The second poll comes when the first tick has been taken and the queue would be empty. The
    // pass must therefore look at the queue afresh, not stop after the events it found at the
    // start. Testing for exactly 2 lets the pass end.
    backend.on_poll = [&] {
        if (++polls == 2) backend.tick(w.timer);
    };
    backend.tick(w.timer);
    app.do_events();
    EXPECT_EQ(w.log, (std::vector<std::string>{"tick", "tick"}));
}

TEST_F(Toolkit, EndInsideAPassDoesNotReturnToTheCaller) {
    // End leaves by an exception, which has to travel out through the running pass; were it
    // swallowed there, resumed would become true.
    w.front.on_click = [] { forms::End(); };
    backend.click(w, 60, 60);
    backend.tick(w.timer);
    bool resumed = false;
    try {
        app.do_events();
        resumed = true;
    } catch (const forms::ProgramEnded& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_FALSE(resumed);
    EXPECT_TRUE(w.log.empty());  // the tick behind the click never ran
}

TEST_F(Toolkit, QuitEventEndsTheProgram) {
    backend.push(Event::quit());
    EXPECT_THROW(run_queue(), forms::ProgramEnded);
}

TEST_F(Toolkit, RepaintCoversOnlyWhatChanged) {
    // Clears what showing the window left dirty, so the later areas come only from the changes
    // made here.
    app.repaint();
    EXPECT_TRUE(w.dirty().empty());
    w.front.set_visible(false);
    EXPECT_EQ(w.dirty(), (paint::Rect{50, 50, 100, 100}));
    const int before = backend.presents();
    app.repaint();
    EXPECT_EQ(backend.presents(), before + 1);
    app.repaint();  // nothing changed: nothing presented
    EXPECT_EQ(backend.presents(), before + 1);
    // The background lies under everything, so the whole window becomes dirty.
    w.set_BackColor(0x123456);
    EXPECT_EQ(w.dirty(), (paint::Rect{0, 0, 200, 250}));
}

TEST(ToolkitColours, SystemColoursAndRgbOrder) {
    EXPECT_EQ(forms::to_rgb(forms::kWindowText), 0x000000u);
    EXPECT_EQ(forms::to_rgb(forms::kButtonText), 0x000000u);
    EXPECT_EQ(forms::to_rgb(0x00FFC0C0), 0xC0C0FFu);  // 0x00BBGGRR in, 0x00RRGGBB out
}

TEST(ToolkitArithmetic, SixteenBitOperationsOverflowAndRoundHalfEven) {
    EXPECT_EQ(forms::add16(32766, 1), 32767);
    EXPECT_THROW(forms::add16(32767, 1), forms::RuntimeError);
    EXPECT_THROW(forms::sub16(-32768, 1), forms::RuntimeError);
    // Halves go to the even neighbour: 127.5 gives 128 and 126.5 gives 126.
    EXPECT_EQ(forms::cint16(127.5), 128);
    EXPECT_EQ(forms::cint16(126.5), 126);
    EXPECT_EQ(forms::cint16(0.49), 0);
    EXPECT_EQ(forms::cint16(254.6), 255);
    // The range is checked on the rounded value: 32767.5 rounds to 32768, one too many.
    EXPECT_THROW(forms::cint16(32767.5), forms::RuntimeError);
    try {
        forms::add16(32767, 1);
    } catch (const forms::RuntimeError& e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_STREQ(e.what(), "Run-time error '6': Overflow");
    }
}

}  // namespace

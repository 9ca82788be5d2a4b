// A mashing child: a million random characters, ticks, Tabs and about clicks, some arriving in the
// middle of pending-event passes; the play window's state stays sound after every event.
#include "play_fixture.h"

#include <random>

namespace {

using playtest::PlayWindow;

TEST_F(PlayWindow, SurvivesAMillionMashedEvents) {
    backend.set_painting(false);
    std::mt19937 rng(20261221);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> code(0, 65535);
    std::uniform_int_distribution<int> letter('A', 'z');

    auto random_event = [&] {
        const int p = percent(rng);
        if (p < 30) {
            backend.tick(f().Timer1);
        } else if (p < 33) {
            backend.click(f(), 512 + p % 36, 16 + p % 35);  // the about picture
        } else if (p < 35) {
            backend.tab(f(), p == 34);
        } else if (p < 65) {
            backend.type(f(), static_cast<std::uint16_t>(letter(rng)));
        } else {
            backend.type(f(), static_cast<std::uint16_t>(code(rng)));
        }
    };
    long checks = 0;
    auto check = [&] {
        ++checks;
        ASSERT_EQ(f().BackColor(), f().Form2->BackColor());
        ASSERT_GE(f().keyindex, 0);
        ASSERT_LE(f().keyindex, 26);
        ASSERT_GE(f().tickcount, 0);
        ASSERT_LE(f().tickcount, 2);
        ASSERT_TRUE(panel_consistent());
    };
    // Inside a pass, now and then a few more events arrive.
    backend.on_poll = [&] {
        check();
        if (percent(rng) < 20) random_event();
    };

    long events = 0;
    while (events < 1000000) {
        random_event();
        ++events;
        forms::Event e;
        while (backend.poll_event(e)) {
            app.dispatch(e);
            check();
            if (HasFatalFailure()) return;
        }
    }
    backend.on_poll = nullptr;
    EXPECT_GT(plays().size(), 10000u);
    EXPECT_GT(checks, events);
}

}  // namespace

// The tick schedule: deadlines, lateness and several timers, on a clock the test moves by hand.
#include "platform/sdl/tick_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using sdl::TickSchedule;

// Covers how start, wait_ms and take_due work together. A timer joins with its interval and the
// current time, wait_ms tells how long until the nearest deadline, and take_due hands over a due
// timer and moves its deadline on. The tests pass in the time, so nothing sleeps.
TEST(TickSchedule, FirstTickComesOneIntervalAfterTheStart) {
    forms::Timer timer("t", 150, true);
    TickSchedule s;
    // With no timer started the wait is -1, which can be told from 0, meaning due now.
    EXPECT_EQ(s.wait_ms(0), -1);
    EXPECT_EQ(s.take_due(1'000'000), nullptr);

    s.start(timer, 150, 1000);
    EXPECT_EQ(s.wait_ms(1000), 150);
    EXPECT_EQ(s.take_due(1149), nullptr);
    EXPECT_EQ(s.wait_ms(1149), 1);
    EXPECT_EQ(s.take_due(1150), &timer);
    EXPECT_EQ(s.take_due(1150), nullptr);
    EXPECT_EQ(s.wait_ms(1150), 150);
}

TEST(TickSchedule, ALateTimerGivesOneTickAndKeepsItsPhase) {
    forms::Timer timer("t", 150, true);
    TickSchedule s;
    s.start(timer, 150, 1000);  // deadlines 1150, 1300, 1450, 1600, 1750, ...
    struct {
        TickSchedule::Millis now;
        int wait_after;  // until the next deadline
    } takes[] = {
        {1650, 100},  // three deadlines passed: one tick, next at 1750
        {1750, 150},  // exactly on time
        {1900 + 5010, 90},  // far behind: one tick, next at 7000
    };
    // The rows share one schedule, so their order matters. In the last, now is 6910 and the next
    // deadline is 1000 + 40 x 150 = 7000, which leaves 90.
    for (const auto& t : takes) {
        SCOPED_TRACE(t.now);
        EXPECT_EQ(s.wait_ms(t.now), 0);
        EXPECT_EQ(s.take_due(t.now), &timer);
        EXPECT_EQ(s.take_due(t.now), nullptr) << "no burst of the ticks missed";
        EXPECT_EQ(s.wait_ms(t.now), t.wait_after);
    }
}

TEST(TickSchedule, TicksTakenALittleLateDoNotDrift) {
    forms::Timer timer("t", 150, true);
    TickSchedule s;
    s.start(timer, 150, 0);
    TickSchedule::Millis now = 0;
    int ticks = 0;
    for (int i = 0; i < 1000; ++i) {
        // The first wake-up is at 157, yet the next deadline stays at 300, so the wait shrinks to
        // 143. Deadlines counted from the wake-ups would end at 157000 instead of 150007.
        now += static_cast<TickSchedule::Millis>(s.wait_ms(now)) + 7;  // each wake-up 7 ms late
        if (s.take_due(now) != nullptr) ++ticks;
    }
    EXPECT_EQ(ticks, 1000);
    EXPECT_EQ(now, 1000u * 150u + 7u);
}

TEST(TickSchedule, SeveralTimersTickInDeadlineOrder) {
    forms::Timer fast("fast", 150, true);
    forms::Timer slow("slow", 400, true);
    forms::Timer never("never", 0, true);
    TickSchedule s;
    s.start(fast, 150, 0);
    s.start(slow, 400, 0);
    s.start(never, 0, 0);  // an interval of 0 runs no timer

    std::vector<const forms::Timer*> order;
    std::vector<TickSchedule::Millis> times;
    TickSchedule::Millis now = 0;
    // The time is tested before the jump, so the tick at 900 is still recorded.
    while (now < 900) {
        now += static_cast<TickSchedule::Millis>(s.wait_ms(now));
        while (forms::Timer* t = s.take_due(now)) {
            order.push_back(t);
            times.push_back(now);
        }
    }
    const std::vector<const forms::Timer*> want_order = {&fast, &fast, &slow, &fast, &fast, &fast, &slow, &fast};
    const std::vector<TickSchedule::Millis> want_times = {150, 300, 400, 450, 600, 750, 800, 900};
    EXPECT_EQ(order, want_order);
    EXPECT_EQ(times, want_times);
}

TEST(TickSchedule, AfterABusySpellEachTimerHasAtMostOneTickWaiting) {
    forms::Timer a("a", 150, true);
    forms::Timer b("b", 200, true);
    TickSchedule s;
    s.start(a, 150, 0);
    s.start(b, 200, 0);
    int taken = 0;
    while (s.take_due(5000) != nullptr) ++taken;
    EXPECT_EQ(taken, 2);
    // The deadline of b falls exactly on 5000 (25 x 200) and counts as due.
    EXPECT_EQ(s.wait_ms(5000), 100);  // a: 5100 (34 x 150); b: 5200
}

}  // namespace

// The deadlines of the running timers: when each timer's next tick falls due, and how long the
// event loop may wait for input before one does.
//
// Each timer keeps its own phase: its deadlines lie at whole intervals after its start, so ticks
// do not drift however late they are taken. A timer that is late by any amount gives one tick,
// and its next deadline is the first one after the moment it was taken: ticks that fell due while
// the program was busy are merged into that one, never delivered as a burst. It reads no clock;
// the caller passes the time, in milliseconds of one steady clock.
#pragma once

#include "platform/forms/forms.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace sdl {

class TickSchedule {
public:
    using Millis = std::uint64_t;

    // Starts a timer: its first tick falls due one interval from now. An interval of 0 starts
    // nothing.
    void start(forms::Timer& timer, Millis interval, Millis now) {
        if (interval == 0) return;
        entries_.push_back({&timer, interval, now + interval});
    }

    // The timer whose deadline came first, if one has come by now; its next deadline becomes the
    // first of its deadlines after now.
    forms::Timer* take_due(Millis now) {
        const auto due = earliest();
        if (due == entries_.end() || due->deadline > now) return nullptr;
        due->deadline += due->interval * ((now - due->deadline) / due->interval + 1);
        return due->timer;
    }

    // How long the caller may wait from now before a tick falls due, in milliseconds: 0 when one
    // is due already, -1 when no timer runs.
    int wait_ms(Millis now) const {
        const auto next = earliest();
        if (next == entries_.end()) return -1;
        if (next->deadline <= now) return 0;
        return static_cast<int>(std::min<Millis>(next->deadline - now, INT_MAX));
    }

private:
    struct Entry {
        forms::Timer* timer;
        Millis interval;
        Millis deadline;
    };

    std::vector<Entry>::iterator earliest() {
        return std::min_element(entries_.begin(), entries_.end(), by_deadline);
    }
    std::vector<Entry>::const_iterator earliest() const {
        return std::min_element(entries_.begin(), entries_.end(), by_deadline);
    }
    static bool by_deadline(const Entry& a, const Entry& b) { return a.deadline < b.deadline; }

    std::vector<Entry> entries_;
};

}  // namespace sdl

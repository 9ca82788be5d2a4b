// The headless backend: the toolkit without a display, for tests and benchmarks.
//
// Windows paint into pixel buffers that tests read back; events are queued by the test (in order)
// and handed out by poll_event/wait_event; ending the program throws ProgramEnded instead of
// ending the process, so a test can look at what happened up to the end.
#pragma once

#include "platform/forms/forms.h"

#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace forms {

struct ProgramEnded {
    int status = 0;
};

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(int screen_width = 1024, int screen_height = 768);

    // Queues an event behind those already waiting.
    void push(const Event& event) { queue_.push_back(event); }
    bool idle() const { return queue_.empty(); }
    std::size_t waiting() const { return queue_.size(); }
    // Called each time the toolkit asks whether an event is waiting, before it is answered: lets a
    // test make events arrive in the middle of a pending-event pass.
    std::function<void()> on_poll;

    // Convenience: a press and a release at the same place, or a typed character / Tab.
    void click(Window& w, int x, int y);
    void type(Window& w, std::uint16_t code) { push(Event::character(w, code)); }
    void tab(Window& w, bool shift = false) { push(Event::tab(w, shift)); }
    void tick(Timer& t) { push(Event::tick(t)); }

    // What the backend saw.
    const std::vector<Window*>& shown() const { return shown_; }
    const std::vector<Timer*>& timers() const { return timers_; }
    const paint::PixelBuffer& buffer(const Window& w) const { return buffers_.at(&w); }
    int presents() const { return presents_; }
    // With painting off, windows have no pixels to paint into (as a window that can't be seen),
    // and nothing is painted: for runs that look only at the program's state.
    void set_painting(bool on) { painting_ = on; }
    int screen_width() const { return screen_w_; }
    int screen_height() const { return screen_h_; }

    void show_window(Window& window) override;
    void start_timer(Timer& timer) override;
    paint::PixelView pixels(Window& window) override;
    void present(Window& window, paint::Rect area) override;
    // Hands out the next waiting event; with none waiting it ends the program (status 0), since a
    // headless run has nobody to wait for.
    Event wait_event() override;
    bool poll_event(Event& event) override;
    [[noreturn]] void end_program(int status) override;

private:
    int screen_w_, screen_h_;
    std::deque<Event> queue_;
    std::vector<Window*> shown_;
    std::vector<Timer*> timers_;
    std::map<const Window*, paint::PixelBuffer> buffers_;
    int presents_ = 0;
    bool painting_ = true;
};

}  // namespace forms

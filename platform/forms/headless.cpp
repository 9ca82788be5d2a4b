/*
 * Feeds the toolkit from an in-memory queue and gives each shown window a pixel buffer to paint
 * into. Waiting is a poll, so a run ends by exception once the queue is empty.
 */
#include "platform/forms/headless.h"

namespace forms {

HeadlessBackend::HeadlessBackend(int screen_width, int screen_height)
    : screen_w_(screen_width), screen_h_(screen_height) {}

void HeadlessBackend::click(Window& w, int x, int y) {
    push(Event::mouse_down(w, x, y));
    push(Event::mouse_up(w, x, y));
}

void HeadlessBackend::show_window(Window& window) {
    // Sized first, because the buffer below takes its dimensions from the window.
    if (window.settings().maximised) window.set_size(screen_w_, screen_h_);
    buffers_[&window] = paint::PixelBuffer(window.width(), window.height());
    shown_.push_back(&window);
}

void HeadlessBackend::start_timer(Timer& timer) { timers_.push_back(&timer); }

paint::PixelView HeadlessBackend::pixels(Window& window) {
    return painting_ ? buffers_.at(&window).view() : paint::PixelView{};
}

void HeadlessBackend::present(Window&, paint::Rect) { ++presents_; }

Event HeadlessBackend::wait_event() {
    Event e;
    if (!poll_event(e)) end_program(0);
    return e;
}

bool HeadlessBackend::poll_event(Event& event) {
    // Runs before the emptiness test, so this same call can hand out an event it pushes.
    if (on_poll) on_poll();
    if (queue_.empty()) return false;
    event = queue_.front();
    queue_.pop_front();
    return true;
}

void HeadlessBackend::end_program(int status) { throw ProgramEnded{status}; }

}  // namespace forms

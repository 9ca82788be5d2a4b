/*
 * Keeps windows of drawn elements and focusable controls, and moves events and repaints between
 * them and a backend. A change to an element marks its bounds in the window's single dirty
 * rectangle; the application later paints that rectangle back to front and has the backend present
 * it. Characters go to the control with the focus, mouse events to the frontmost visible element
 * under the pointer. Elements and controls reach their window only after set_drawing_order and
 * set_tab_order have attached them. Windows hold plain pointers to elements, controls and timers,
 * which must outlive their use.
 */
#include "platform/forms/forms.h"

#include "platform/forms/runtime.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <tuple>

namespace forms {

// A set top bit marks a system colour, picked by the low byte: 0x8000000F gives case 15, 0xC0C0C0.
paint::Rgb to_rgb(OleColor colour) {
    if (colour & 0x80000000u) {
        // The classic values of the system colours a program may name.
        switch (colour & 0xFFu) {
        case 5: return 0xFFFFFF;   // window background
        case 15: return 0xC0C0C0;  // button face
        case 16: return 0x808080;  // button shadow
        case 20: return 0xFFFFFF;  // button highlight
        default: return 0x000000;  // window text (8), button text (18) and the other texts
        }
    }
    // Plain colours keep red in the lowest byte, so red and blue change places: 0x83D9EE becomes
    // 0xEED983.
    const std::uint32_t r = colour & 0xFFu, g = (colour >> 8) & 0xFFu, b = (colour >> 16) & 0xFFu;
    return (r << 16) | (g << 8) | b;
}

paint::Rect to_pixels(const TwipsRect& r) { return {px(r.x), px(r.y), px(r.w), px(r.h)}; }

paint::Font font_for(const FontSpec& spec) {
    // One font object per spec: faces and glyph caches are shared by every label that uses it.
    static std::map<std::tuple<std::string, double, bool>, paint::Font> cache;
    // Name, size and weight must all match exactly for a stored font to be used again; 20 and
    // 20.25 points get separate entries.
    const auto key = std::make_tuple(spec.name, spec.points, spec.bold);
    auto it = cache.find(key);
    if (it == cache.end()) {
        it = cache.emplace(key, paint::Font::find(spec.name, spec.points, spec.bold, {"Quicksand"})).first;
    }
    return it->second;
}

// --- Elements ---------------------------------------------------------------------------------

Element::Element(std::string name, TwipsRect place) : name_(std::move(name)), bounds_(to_pixels(place)) {}

void Element::set_visible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    invalidate();
}

// Before set_drawing_order attaches the element there is no window to mark. Nothing is lost,
// because attaching marks the whole window.
void Element::invalidate() {
    if (window_ != nullptr) window_->invalidate(bounds_);
}

PictureHolder::PictureHolder(std::string name, TwipsRect place, bool stretch, pictures::PicturePtr picture)
    : Element(std::move(name), place), stretch_(stretch), picture_(std::move(picture)) {}

void PictureHolder::set_picture(pictures::PicturePtr picture) {
    if (picture == picture_) return;
    picture_ = std::move(picture);
    invalidate();
}

void PictureHolder::paint(paint::Painter& painter) const {
    if (picture_) painter.picture(*picture_, bounds(), stretch_);
}

Label::Label(std::string name, TwipsRect place, std::string caption, const Style& style)
    : Element(std::move(name), place), caption_(std::move(caption)), style_(style), font_(font_for(style.font)) {}

void Label::set_caption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    invalidate();
}

// Without an opaque style the text goes straight onto what lies behind. An old caption still
// disappears, since the window repaints the background and the elements behind within the dirty
// area first.
void Label::paint(paint::Painter& painter) const {
    if (style_.opaque) painter.fill_rect(bounds(), to_rgb(style_.back));
    painter.caption(font_, caption_, bounds(), to_rgb(style_.fore));
}

Shape::Shape(std::string name, TwipsRect place, const Style& style) : Element(std::move(name), place), style_(style) {}

// An eighth of the shorter side, rounded down: 321 by 73 gives 73 / 8 = 9.
int Shape::radius() const { return std::min(bounds().w, bounds().h) / 8; }

// A solid fill wins over an opaque back colour; with neither, the painter gets a null fill. The
// pointer refers to the local colour, which must live until the call ends.
void Shape::paint(paint::Painter& painter) const {
    paint::Rgb inside = 0;
    const paint::Rgb* fill = nullptr;
    if (style_.fill_solid) {
        inside = to_rgb(style_.fill);
        fill = &inside;
    } else if (style_.back_opaque) {
        inside = to_rgb(style_.back);
        fill = &inside;
    }
    painter.rounded_rect(bounds(), radius(), fill, style_.border_width, to_rgb(style_.border));
}

namespace {
// Half the width is rounded up and added on both sides, plus one for the end pixel. A line from
// (8, 56) to (624, 56) of width 8 gives {4, 52, 625, 9}. Window::paint skips elements by these
// bounds, so they must cover the full stroke.
paint::Rect line_bounds(int x1, int y1, int x2, int y2, int width) {
    const int half = (width + 1) / 2;
    return {std::min(x1, x2) - half, std::min(y1, y2) - half, std::abs(x2 - x1) + 2 * half + 1,
            std::abs(y2 - y1) + 2 * half + 1};
}
}  // namespace

Line::Line(std::string name, Twips x1, Twips y1, Twips x2, Twips y2, int width, OleColor colour)
    : Element(std::move(name), {}), x1_(px(x1)), y1_(px(y1)), x2_(px(x2)), y2_(px(y2)), width_(width), colour_(colour) {
    set_bounds(line_bounds(x1_, y1_, x2_, y2_, width_));
}

void Line::paint(paint::Painter& painter) const { painter.line(x1_, y1_, x2_, y2_, width_, to_rgb(colour_)); }

// --- Controls ---------------------------------------------------------------------------------

Control::Control(std::string name, TwipsRect place, bool tab_stop)
    : name_(std::move(name)), bounds_(to_pixels(place)), tab_stop_(tab_stop) {}

bool Control::can_focus() const {
    return visible_ && enabled_ && tab_stop_ && window_ != nullptr && window_->settings().enabled;
}

void Control::SetFocus() {
    // This also covers a control with no window yet; the next line relies on raise_error not
    // returning.
    if (!can_focus()) raise_error(ErrorNumber::InvalidCall);
    window_->set_focus(this);
}

TextBox::TextBox(std::string name, TwipsRect place, std::string text)
    : Control(std::move(name), place, true), text_(std::move(text)) {}

void TextBox::receive_char(std::uint16_t code) {
    auto key_ascii = static_cast<std::int16_t>(code);
    if (on_key_press) on_key_press(key_ascii);
    // The box then takes in the character the procedure left: printable ones are added to the
    // text, Backspace takes the last one away, anything else is not kept.
    const auto c = static_cast<std::uint16_t>(key_ascii);
    // A key procedure that leaves 0 drops the key, as 0 matches neither branch. A negative value
    // turns into one above 255 and is dropped as well.
    if (c == 8) {
        if (!text_.empty()) text_.pop_back();
    } else if (c >= 32 && c <= 255) {
        text_.push_back(static_cast<char>(c));
    }
}

CommandButton::CommandButton(std::string name, TwipsRect place, std::string caption)
    : Control(std::move(name), place, true), caption_(std::move(caption)) {}

void CommandButton::receive_char(std::uint16_t code) {
    if ((code == ' ' || code == 13) && on_click) on_click();
}

// Being invisible, it fails can_focus, so Tab passes over it even when it is in the tab order.
HiddenControl::HiddenControl(std::string name, TwipsRect place) : Control(std::move(name), place, true) {
    set_visible(false);
}

Timer::Timer(std::string name, int interval_ms, bool enabled)
    : name_(std::move(name)), interval_ms_(interval_ms), enabled_(enabled) {}

// --- Windows ----------------------------------------------------------------------------------

Window::Window(std::string name, const Settings& settings)
    : name_(std::move(name)), settings_(settings), width_(settings.width), height_(settings.height),
      back_colour_(settings.back_colour) {}

void Window::set_size(int width, int height) {
    width_ = width;
    height_ = height;
    invalidate_all();
}

void Window::set_BackColor(OleColor colour) {
    if (colour == back_colour_) return;
    back_colour_ = colour;
    invalidate_all();
}

void Window::set_drawing_order(std::vector<Element*> front_to_back) {
    // Stored reversed, so that painting forwards draws the front element last: {A, B, C} is kept
    // as C, B, A.
    back_to_front_.assign(front_to_back.rbegin(), front_to_back.rend());
    for (Element* e : back_to_front_) e->window_ = this;
    invalidate_all();
}

void Window::set_tab_order(std::vector<Control*> controls) {
    tab_order_ = std::move(controls);
    for (Control* c : tab_order_) c->window_ = this;
}

void Window::add_timer(Timer& timer) { timers_.push_back(&timer); }

// Makes no check of its own; Control::SetFocus tests can_focus before calling it.
void Window::set_focus(Control* c) { focus_ = c; }

void Window::key_char(std::uint16_t code) {
    if (focus_ != nullptr) focus_->receive_char(code);
}

void Window::focus_next(bool reverse) {
    const auto n = static_cast<std::ptrdiff_t>(tab_order_.size());
    if (n == 0) return;
    auto at = std::find(tab_order_.begin(), tab_order_.end(), focus_);
    // With no current position, the start is chosen so that the first step lands on the first
    // control going forward (-1 to 0) or the last in reverse (0 to n - 1).
    std::ptrdiff_t i = at == tab_order_.end() ? (reverse ? 0 : -1) : at - tab_order_.begin();
    for (std::ptrdiff_t step = 0; step < n; ++step) {
        // Adding n keeps the remainder from being negative: with three controls, stepping back
        // from 0 gives (-1 + 3) % 3 = 2. After n steps the search is back at its start, and if
        // nothing can take the focus it stays put.
        i = ((i + (reverse ? -1 : 1)) % n + n) % n;
        if (tab_order_[static_cast<std::size_t>(i)]->can_focus()) {
            focus_ = tab_order_[static_cast<std::size_t>(i)];
            return;
        }
    }
}

// Searches front to back by bounding rectangle. Disabled elements count too, so one in front keeps
// a click from reaching those behind it.
Element* Window::element_at(int x, int y) const {
    for (auto it = back_to_front_.rbegin(); it != back_to_front_.rend(); ++it) {
        if ((*it)->visible() && (*it)->bounds().contains(x, y)) return *it;
    }
    return nullptr;
}

void Window::mouse_down(int x, int y) { pressed_ = settings_.enabled ? element_at(x, y) : nullptr; }

void Window::mouse_up(int x, int y) {
    Element* pressed = pressed_;
    // Cleared before the handler runs, because a handler may call DoEvents and so bring further
    // mouse events in here.
    pressed_ = nullptr;
    if (!settings_.enabled || pressed == nullptr || pressed != element_at(x, y)) return;
    if (pressed->enabled() && pressed->on_click) pressed->on_click();
}

// Only one rectangle is kept, so separate changes grow it over the space between: {88, 80, 460,
// 312} and {160, 384, 313, 65} become {88, 80, 460, 369}.
void Window::invalidate(paint::Rect r) { dirty_ = dirty_.unite(r.intersect({0, 0, width_, height_})); }

void Window::paint(paint::PixelView target, paint::Rect area) {
    area = area.intersect({0, 0, width_, height_});
    if (area.empty()) return;
    paint::Painter painter(target, area);
    painter.fill_rect(area, to_rgb(back_colour_));
    for (const Element* e : back_to_front_) {
        if (e->visible() && !e->bounds().intersect(area).empty()) e->paint(painter);
    }
    // The mark goes only when the painted area covered all of it; after a smaller paint the whole
    // dirty rectangle stays for the next repaint.
    if (!dirty_.empty() && area.intersect(dirty_) == dirty_) dirty_ = {};
}

// --- The application --------------------------------------------------------------------------

namespace {
Application* current_application = nullptr;
}

Application::Application(Backend& backend) : backend_(backend) { current_application = this; }

Application::~Application() {
    // A later application may have taken over as the current one, and must stay so when an older
    // one is destroyed.
    if (current_application == this) current_application = nullptr;
}

Application& Application::current() {
    if (current_application == nullptr) throw std::logic_error("no application");
    return *current_application;
}

void Application::show(Window& window) {
    if (window.shown_) return;
    // Runs before the window joins windows_, so a DoEvents inside the load procedure does not
    // paint it half set up.
    if (window.on_load) window.on_load();
    window.shown_ = true;
    windows_.push_back(&window);
    backend_.show_window(window);
    window.invalidate_all();
    for (Timer* t : window.timers()) {
        if (t->enabled()) backend_.start_timer(*t);
    }
    // Clearing first makes the search begin at the start of the tab order. A focus set during
    // loading is therefore replaced.
    window.focus_ = nullptr;
    window.focus_next(false);
}

// Does not return; the program leaves through end. Repainting before each wait shows the last
// event's changes before the loop blocks.
void Application::run(Window& startup) {
    show(startup);
    for (;;) {
        repaint();
        dispatch(backend_.wait_event());
    }
}

void Application::dispatch(const Event& e) {
    switch (e.kind) {
    case Event::Kind::Char: e.window->key_char(e.code); break;
    case Event::Kind::Tab: e.window->focus_next(e.reverse); break;
    case Event::Kind::MouseDown: e.window->mouse_down(e.x, e.y); break;
    case Event::Kind::MouseUp: e.window->mouse_up(e.x, e.y); break;
    case Event::Kind::Tick:
        if (e.timer->on_timer) e.timer->on_timer();
        break;
    case Event::Kind::Expose: e.window->invalidate_all(); break;
    // Needs no break, since end does not return. Quit uses neither the event's window nor its
    // timer, while the other kinds need theirs set.
    case Event::Kind::Quit: end(0);
    }
}

// Handles what is already queued and returns without waiting. Handlers reach it through DoEvents,
// so dispatch can be entered again while an earlier one is still running.
void Application::do_events() {
    repaint();
    Event e;
    while (backend_.poll_event(e)) {
        dispatch(e);
        repaint();
    }
}

void Application::repaint() {
    for (Window* w : windows_) {
        // A copy, because paint clears the window's dirty rectangle and present still needs the
        // area afterwards.
        const paint::Rect area = w->dirty();
        if (area.empty()) continue;
        const paint::PixelView target = backend_.pixels(*w);
        // Skipping leaves the dirty rectangle in place, so a later repaint tries again.
        if (target.pixels == nullptr) continue;  // nothing to paint into just now
        w->paint(target, area);
        backend_.present(*w, area);
    }
}

void Application::end(int status) {
    backend_.end_program(status);
    std::abort();  // a backend's end_program never returns
}

void DoEvents() { Application::current().do_events(); }

void End() { Application::current().end(0); }

}  // namespace forms

// The forms toolkit: top-level windows, the windowless elements drawn on them, the two kinds of
// control that can hold the keyboard focus, timers, and the event loop that drives them.
//
// Places and sizes are given in twips (15 to the pixel) as a window description writes them, and
// turned into pixels in one place, px(). Colours are 0x00BBGGRR, or a system colour
// (0x80000000 | index).
//
// Nothing here knows a display. A Backend (platform/sdl, or the headless one the tests use) opens
// the real windows, presents what the windows paint and turns real input into Events.
#pragma once

#include "platform/forms/runtime.h"
#include "platform/forms/variant.h"
#include "platform/paint/font.h"
#include "platform/paint/painter.h"
#include "platform/pictures/picture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace forms {

using Twips = int;
constexpr int kTwipsPerPixel = 15;
constexpr int px(Twips t) { return t / kTwipsPerPixel; }

using OleColor = std::uint32_t;
constexpr OleColor system_colour(int index) { return 0x80000000u | static_cast<OleColor>(index); }
constexpr OleColor kWindowText = system_colour(8);
constexpr OleColor kButtonText = system_colour(18);
// The painter's pixel for a colour; system colours take their classic values.
paint::Rgb to_rgb(OleColor colour);

struct TwipsRect {
    Twips x = 0, y = 0, w = 0, h = 0;
};
paint::Rect to_pixels(const TwipsRect& r);

struct FontSpec {
    std::string name;
    double points = 8.25;
    bool bold = false;
};
// The painter's font for a spec. Asks fontconfig for the named face first; where the system lacks
// it, a rounded bold stand-in. Faces are loaded once and shared.
paint::Font font_for(const FontSpec& spec);

class Window;

// ---------------------------------------------------------------------------------------------
// Windowless elements: drawn by their window, back to front; no focus, no window of their own.

class Element {
public:
    Element(std::string name, TwipsRect place);
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const std::string& name() const { return name_; }
    paint::Rect bounds() const { return bounds_; }

    bool visible() const { return visible_; }
    void set_visible(bool v);
    bool enabled() const { return enabled_; }
    void set_enabled(bool e) { enabled_ = e; }

    // The click procedure, if the element has one.
    std::function<void()> on_click;

    virtual void paint(paint::Painter& painter) const = 0;

protected:
    // Asks the window to repaint this element's rectangle.
    void invalidate();
    void set_bounds(paint::Rect r) { bounds_ = r; }

private:
    friend class Window;
    std::string name_;
    paint::Rect bounds_;
    bool visible_ = true;
    bool enabled_ = true;
    Window* window_ = nullptr;
};

class PictureHolder : public Element {
public:
    PictureHolder(std::string name, TwipsRect place, bool stretch, pictures::PicturePtr picture);

    // The picture object itself; handing it to another holder shares it.
    const pictures::PicturePtr& picture() const { return picture_; }
    void set_picture(pictures::PicturePtr picture);
    bool stretch() const { return stretch_; }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }

    void paint(paint::Painter& painter) const override;

private:
    bool stretch_;
    pictures::PicturePtr picture_;
    std::string tag_;
};

class Label : public Element {
public:
    struct Style {
        FontSpec font;
        OleColor fore = kWindowText;
        OleColor back = 0x00FFFFFF;
        bool opaque = true;
    };
    Label(std::string name, TwipsRect place, std::string caption, const Style& style);

    const std::string& caption() const { return caption_; }
    void set_caption(std::string caption);
    const paint::Font& font() const { return font_; }

    void paint(paint::Painter& painter) const override;

private:
    std::string caption_;
    Style style_;
    paint::Font font_;
};

// A rectangle with rounded corners.
class Shape : public Element {
public:
    struct Style {
        bool back_opaque = false;  // the interior filled with `back`
        OleColor back = 0x00FFFFFF;
        bool fill_solid = false;   // the interior filled with `fill`, over the back
        OleColor fill = 0;
        int border_width = 1;      // pixels
        OleColor border = kWindowText;
    };
    Shape(std::string name, TwipsRect place, const Style& style);

    // The corner radius in pixels: an eighth of the shorter side.
    int radius() const;

    void paint(paint::Painter& painter) const override;

private:
    Style style_;
};

class Line : public Element {
public:
    Line(std::string name, Twips x1, Twips y1, Twips x2, Twips y2, int width, OleColor colour);

    void paint(paint::Painter& painter) const override;

private:
    int x1_, y1_, x2_, y2_;  // pixels
    int width_;
    OleColor colour_;
};

// A control array: elements of one kind addressed by an index; a missing index is a run-time
// error ("Subscript out of range").
template <class T>
class ControlArray {
public:
    void add(std::unique_ptr<T> item) { items_.push_back(std::move(item)); }
    T& operator()(int index) const;
    std::size_t size() const { return items_.size(); }

private:
    std::vector<std::unique_ptr<T>> items_;
};

// ---------------------------------------------------------------------------------------------
// Controls: windowed, they lie in front of every drawn element and may hold the keyboard focus.

class Control {
public:
    Control(std::string name, TwipsRect place, bool tab_stop);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    paint::Rect bounds() const { return bounds_; }
    bool visible() const { return visible_; }
    void set_visible(bool v) { visible_ = v; }
    bool enabled() const { return enabled_; }
    bool tab_stop() const { return tab_stop_; }
    // Visible, enabled and a tab stop, in a window that is enabled.
    bool can_focus() const;

    // Gives this control the keyboard focus; a run-time error if it can't take it.
    void SetFocus();

    // A character typed while this control holds the focus.
    virtual void receive_char(std::uint16_t code) = 0;

private:
    friend class Window;
    std::string name_;
    paint::Rect bounds_;
    bool visible_ = true;
    bool enabled_ = true;
    bool tab_stop_;
    Window* window_ = nullptr;
};

class TextBox : public Control {
public:
    TextBox(std::string name, TwipsRect place, std::string text);

    const std::string& text() const { return text_; }
    void set_text(std::string text) { text_ = std::move(text); }

    // Runs for each character that reaches the box, with its code by reference; the box then
    // handles the code the procedure left.
    std::function<void(std::int16_t& KeyAscii)> on_key_press;

    void receive_char(std::uint16_t code) override;

private:
    std::string text_;
};

class CommandButton : public Control {
public:
    CommandButton(std::string name, TwipsRect place, std::string caption);

    const std::string& caption() const { return caption_; }
    // Runs when the button is pressed (a space or Enter while it holds the focus).
    std::function<void()> on_click;

    void receive_char(std::uint16_t code) override;

private:
    std::string caption_;
};

// A control that is never drawn and only holds a place in the tab order (its class decides the
// rest).
class HiddenControl : public Control {
public:
    HiddenControl(std::string name, TwipsRect place);
    void receive_char(std::uint16_t) override {}
};

class Timer {
public:
    Timer(std::string name, int interval_ms, bool enabled);

    const std::string& name() const { return name_; }
    int interval() const { return interval_ms_; }
    bool enabled() const { return enabled_; }
    std::function<void()> on_timer;

private:
    std::string name_;
    int interval_ms_;
    bool enabled_;
};

// ---------------------------------------------------------------------------------------------
// Windows.

class Window {
public:
    struct Settings {
        std::string caption;
        int width = 0, height = 0;  // client size in pixels (ignored when maximised)
        bool borderless = true;
        bool show_in_taskbar = false;
        bool centred = false;    // centred on the screen when first shown
        bool maximised = false;  // fills the screen
        bool enabled = true;
        OleColor back_colour = 0x00FFFFFF;
    };
    Window(std::string name, const Settings& settings);
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& name() const { return name_; }
    const Settings& settings() const { return settings_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The backend gives a maximised window the screen's size when it shows it.
    void set_size(int width, int height);

    OleColor BackColor() const { return back_colour_; }
    void set_BackColor(OleColor colour);

    const std::vector<pictures::PicturePtr>& icon() const { return icon_; }
    void set_icon(std::vector<pictures::PicturePtr> images) { icon_ = std::move(images); }

    // The drawn elements, front to back, and the controls in tab order. Each element and control
    // belongs to this window from then on.
    void set_drawing_order(std::vector<Element*> front_to_back);
    void set_tab_order(std::vector<Control*> controls);
    void add_timer(Timer& timer);
    const std::vector<Timer*>& timers() const { return timers_; }

    // Runs once, when the window is first shown: before the backend shows it.
    std::function<void()> on_load;

    bool shown() const { return shown_; }
    Control* focus() const { return focus_; }

    // Input, as the event loop hands it on.
    void key_char(std::uint16_t code);   // to the control that holds the focus
    void focus_next(bool reverse);       // Tab, Shift+Tab
    void mouse_down(int x, int y);       // a click is a press and a release on the same element
    void mouse_up(int x, int y);
    // The element a click at x, y goes to: the frontmost visible one under the pointer.
    Element* element_at(int x, int y) const;

    // Painting: the area waiting to be repainted, and painting it.
    void invalidate(paint::Rect r);
    void invalidate_all() { invalidate({0, 0, width_, height_}); }
    const paint::Rect& dirty() const { return dirty_; }
    // Paints `area` into `target` (the window's pixels) and clears it from the dirty area.
    void paint(paint::PixelView target, paint::Rect area);

private:
    friend class Control;
    friend class Application;
    void set_focus(Control* c);

    std::string name_;
    Settings settings_;
    int width_, height_;
    OleColor back_colour_;
    std::vector<pictures::PicturePtr> icon_;
    std::vector<Element*> back_to_front_;
    std::vector<Control*> tab_order_;
    std::vector<Timer*> timers_;
    Control* focus_ = nullptr;
    Element* pressed_ = nullptr;
    bool shown_ = false;
    paint::Rect dirty_;
};

// ---------------------------------------------------------------------------------------------
// Events and the backend.

struct Event {
    enum class Kind { Char, Tab, MouseDown, MouseUp, Tick, Expose, Quit };
    Kind kind = Kind::Quit;
    Window* window = nullptr;   // Char, Tab, MouseDown, MouseUp, Expose
    std::uint16_t code = 0;     // Char: the character, Windows-1252
    bool reverse = false;       // Tab with Shift
    int x = 0, y = 0;           // mouse, in the window's pixels
    Timer* timer = nullptr;     // Tick

    static Event character(Window& w, std::uint16_t c) { Event e; e.kind = Kind::Char; e.window = &w; e.code = c; return e; }
    static Event tab(Window& w, bool shift) { Event e; e.kind = Kind::Tab; e.window = &w; e.reverse = shift; return e; }
    static Event mouse_down(Window& w, int x, int y) { Event e; e.kind = Kind::MouseDown; e.window = &w; e.x = x; e.y = y; return e; }
    static Event mouse_up(Window& w, int x, int y) { Event e; e.kind = Kind::MouseUp; e.window = &w; e.x = x; e.y = y; return e; }
    static Event tick(Timer& t) { Event e; e.kind = Kind::Tick; e.timer = &t; return e; }
    static Event expose(Window& w) { Event e; e.kind = Kind::Expose; e.window = &w; return e; }
    static Event quit() { return Event{}; }
};

class Backend {
public:
    virtual ~Backend() = default;

    // Opens the real window and shows it (a maximised one sized to the screen first: the backend
    // calls Window::set_size). Called once per window, in the order the windows are shown.
    virtual void show_window(Window& window) = 0;
    // Starts a periodic timer: from now on the backend delivers a Tick every interval, on a
    // deadline, never more than one waiting at a time.
    virtual void start_timer(Timer& timer) = 0;

    // The window's pixels to paint into (none, while it can't be painted), and presenting a
    // painted area.
    virtual paint::PixelView pixels(Window& window) = 0;
    virtual void present(Window& window, paint::Rect area) = 0;

    // The next event: wait_event blocks until there is one; poll_event returns false at once when
    // none is waiting.
    virtual Event wait_event() = 0;
    virtual bool poll_event(Event& event) = 0;

    // Ends the program at once: closes the windows, gives back what the backend holds, and does
    // not return to the caller.
    [[noreturn]] virtual void end_program(int status) = 0;
};

// The application: the windows, the event loop and the pending-event pass.
//
// The event loop (run) takes one event at a time and runs its procedure to the end, then repaints
// what changed. The pending-event pass (DoEvents) may be asked for from inside a procedure: it
// repaints, then takes every event that is waiting and runs its procedure, nested, on this same
// thread, repainting after each, and returns when none is left. So inside a pass:
//  - a tick runs its timer's procedure;
//  - a click runs the procedure of the element clicked;
//  - a character reaches the control that holds the focus at that moment, and runs its key-press
//    procedure if that control is a text box (which may ask for a pass of its own, nested deeper);
//  - End, or the system closing the program (Quit), ends the program there: no procedure resumes,
//    neither the one that asked for the pass nor any around it.
class Application {
public:
    explicit Application(Backend& backend);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application of this process, for the free functions below.
    static Application& current();

    Backend& backend() { return backend_; }

    // Shows a window: the first time, runs its load procedure, asks the backend to show it,
    // starts its timers and gives the focus to the first control of its tab order that can take
    // it. Showing it again does nothing.
    void show(Window& window);
    // Start-up: shows the start-up window, then runs the event loop until the program ends.
    [[noreturn]] void run(Window& startup);

    // One event, as the event loop or a pending-event pass handles it.
    void dispatch(const Event& event);
    void do_events();
    // Paints and presents the dirty area of every shown window.
    void repaint();
    [[noreturn]] void end(int status = 0);

private:
    Backend& backend_;
    std::vector<Window*> windows_;
};

// The toolkit's statements, for the program's procedures.
void DoEvents();
[[noreturn]] void End();

template <class T>
T& ControlArray<T>::operator()(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) raise_error(ErrorNumber::SubscriptOutOfRange);
    return *items_[static_cast<std::size_t>(index)];
}

}  // namespace forms

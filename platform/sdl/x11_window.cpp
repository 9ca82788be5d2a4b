/*
 * Changes window manager properties through Xlib: each setter looks up the X window, returns
 * quietly if there is none, then writes and flushes.
 */
#include "platform/sdl/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace sdl::x11 {

namespace {

struct XWindow {
    Display* display = nullptr;
    ::Window window = 0;
};

XWindow x_window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version before filling the struct, and fails the call without it.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return {};
    return {info.info.x11.display, info.info.x11.window};
}

}  // namespace

void refuse_input_focus(SDL_Window* window) {
    const XWindow x = x_window_of(window);
    if (x.display == nullptr) return;
    XWMHints* hints = XGetWMHints(x.display, x.window);
    XWMHints fresh{};
    // XSetWMHints replaces the whole property, so hints already there are kept and only the input
    // field changes.
    XWMHints& h = hints != nullptr ? *hints : fresh;
    h.flags |= InputHint;
    h.input = False;
    XSetWMHints(x.display, x.window, &h);
    if (hints != nullptr) XFree(hints);
    XFlush(x.display);
}

void forbid_decorations(SDL_Window* window) {
    const XWindow x = x_window_of(window);
    if (x.display == nullptr) return;
    // The Motif hints: flags, functions, decorations, input mode, status; flag 2 says the
    // decorations field counts.
    const long hints[5] = {2, 0, 0, 0, 0};
    const Atom motif = XInternAtom(x.display, "_MOTIF_WM_HINTS", False);
    // Format 32 makes Xlib read an array of long, even where long has 64 bits.
    XChangeProperty(x.display, x.window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    XFlush(x.display);
}

}  // namespace sdl::x11

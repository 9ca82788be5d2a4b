// The few X11 window settings that SDL has no call for, made through Xlib on the X window of an
// SDL window. On any other video driver they do nothing.
//
// They are meant for a window that is not mapped yet: the window manager reads WM_HINTS when it
// takes the window on, and the X server fills a newly mapped window with its background at once.
// SDL re-creates the X window when its surface is first made unless SDL_FRAMEBUFFER_ACCELERATION
// is "0", so call these after SDL_GetWindowSurface.
#pragma once

#include "platform/paint/pixels.h"

#include <SDL.h>

namespace sdl::x11 {

// Tells the window manager that the window takes no keyboard input (WM_HINTS input=False), so a
// click on it does not give it the focus.
void refuse_input_focus(SDL_Window* window);

// Asks every window manager, even one that starts later, to draw no frame or title bar around the
// window (_MOTIF_WM_HINTS decorations 0). SDL sets this only while a window manager runs.
void forbid_decorations(SDL_Window* window);

// The colour the X server fills the window with where the program has not painted it yet.
void set_background(SDL_Window* window, paint::Rgb colour);

}  // namespace sdl::x11

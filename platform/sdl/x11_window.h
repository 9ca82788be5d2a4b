// The few X11 window settings that SDL has no call for, made through Xlib on the X window of an
// SDL window. On any other video driver they do nothing.
//
// They are meant for a window that is not mapped yet: a window manager reads them when it takes
// the window on. SDL re-creates the X window when its surface is first made unless
// SDL_FRAMEBUFFER_ACCELERATION is "0", so call these after SDL_GetWindowSurface.
#pragma once

#include <SDL.h>

namespace sdl::x11 {

// Tells the window manager that the window takes no keyboard input (WM_HINTS input=False), so a
// click on it does not give it the focus.
void refuse_input_focus(SDL_Window* window);

// Asks every window manager, even one that starts later, to draw no frame or title bar around the
// window (_MOTIF_WM_HINTS decorations 0). SDL sets this only while a window manager runs.
void forbid_decorations(SDL_Window* window);

}  // namespace sdl::x11

// Real input into the toolkit's events: one SDL event becomes zero, one or several forms::Event.
//
// This is the only place that knows how SDL reports keys, text, clicks and window changes:
//  - Printable characters come from SDL_TEXTINPUT (UTF-8), one Char event per code point, coded
//    as Windows-1252: U+0020..U+007E and U+00A0..U+00FF keep their value, the 27 code points that
//    Windows-1252 places at 0x80..0x9F take that place, and every other code point is "?" (63).
//  - From SDL_KEYDOWN: Backspace 8, Enter and keypad Enter 13, Escape 27, and Ctrl+A..Ctrl+Z 1..26
//    (the key's letter with Ctrl held; not with Alt held as well, since Ctrl+Alt stands for AltGr
//    on many layouts and types the layout's character instead). Tab and Shift+Tab move the focus
//    (a Tab event); Tab with Ctrl or Alt does nothing. A repeated key is just another key press.
//  - Keys and text go to the window that takes keyboard input, whichever SDL window reported them.
//  - The left button's press and release, in the window's pixels; SDL_QUIT (the system or a
//    signal ending the program) and a window's close request become Quit; an exposed or resized
//    window becomes Expose.
// Everything else translates to nothing. It does not call SDL, keep state or decide what an event
// means to the program.
#pragma once

#include "platform/forms/forms.h"

#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace sdl {

// Which toolkit window an SDL window id stands for, and which window takes keyboard input.
struct WindowMap {
    struct Entry {
        std::uint32_t id = 0;
        forms::Window* window = nullptr;
    };
    std::vector<Entry> windows;
    forms::Window* keyboard = nullptr;

    forms::Window* find(std::uint32_t id) const;
};

// Appends to `out` the toolkit events that `event` stands for.
void translate(const SDL_Event& event, const WindowMap& windows, std::vector<forms::Event>& out);

// A code point as a Windows-1252 character code; 63 ("?") where Windows-1252 has none.
std::uint16_t windows1252(char32_t code_point);

// Decodes UTF-8 text into code points; each byte that does not begin a well-formed sequence
// stands for one U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text);

}  // namespace sdl

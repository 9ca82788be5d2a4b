/*
 * Sorts an SDL event by type and appends what it stands for to the caller's vector, which is not
 * cleared first. Text is cut into code points, and each is then coded as one Windows-1252
 * character. Keys and text go to the map's keyboard window and are dropped while there is none.
 * Clicks and exposures are matched to a window by SDL id, and an unknown id drops them.
 */
#include "platform/sdl/input.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace sdl {

namespace {

constexpr std::uint16_t kSubstitute = '?';
// Not in the Windows-1252 table, so a malformed byte in typed text ends up as "?".
constexpr char32_t kReplacement = 0xFFFD;

// The code points that Windows-1252 places at 0x80..0x9F; 0 where it places none.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

// The code point at the start of `text`, and how many bytes it takes; nothing well-formed
// (a stray byte, a cut or overlong sequence, a surrogate, past U+10FFFF) takes one byte.
std::pair<char32_t, std::size_t> next_code_point(std::string_view text) {
    // Plain char may be signed; without the cast, a byte from 0x80 up could turn negative and fail
    // the range tests. `text` must not be empty, since byte(0) is read at once.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};

    std::size_t length = 0;
    char32_t smallest = 0;  // below this, the sequence is overlong
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        smallest = 0x10000;
    } else {
        // A continuation byte (0x80..0xBF) or 0xF8..0xFF can't lead a sequence.
        return {kReplacement, 1};
    }
    if (text.size() < length) return {kReplacement, 1};
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E2 82 AC
    // starts as 0x2, then becomes 0x82 and 0x20AC.
    char32_t value = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        // Gives up one byte only, so the byte that broke the sequence is decoded afresh: C3 41
        // yields U+FFFD and "A".
        if ((byte(i) & 0xC0) != 0x80) return {kReplacement, 1};
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    // C0 80 decodes to 0, below 0x80, so it is refused as overlong.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {kReplacement, 1};
    }
    return {value, length};
}

void translate_key(const SDL_KeyboardEvent& key, forms::Window& window,
                   std::vector<forms::Event>& out) {
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const SDL_Keycode sym = key.keysym.sym;
    switch (sym) {
    // Backspace, Enter and Escape ignore the modifiers.
    case SDLK_BACKSPACE: out.push_back(forms::Event::character(window, 8)); return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out.push_back(forms::Event::character(window, 13)); return;
    case SDLK_ESCAPE: out.push_back(forms::Event::character(window, 27)); return;
    case SDLK_TAB:
        if (!ctrl && !alt) out.push_back(forms::Event::tab(window, shift));
        return;
    default:
        // The letter keycodes are consecutive, so Ctrl+C gives 3. Other keys add nothing here:
        // their characters arrive as text input, and would be doubled if sent from both.
        if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
            out.push_back(forms::Event::character(window, static_cast<std::uint16_t>(sym - SDLK_a + 1)));
        }
        return;
    }
}

void translate_window_event(const SDL_WindowEvent& event, const WindowMap& windows,
                            std::vector<forms::Event>& out) {
    switch (event.event) {
    // No lookup: a close request for any window, even one not in the map, becomes Quit.
    case SDL_WINDOWEVENT_CLOSE: out.push_back(forms::Event::quit()); return;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (forms::Window* w = windows.find(event.windowID)) out.push_back(forms::Event::expose(*w));
        return;
    default: return;
    }
}

}  // namespace

// The first entry with this id, or nullptr, which callers must test for.
forms::Window* WindowMap::find(std::uint32_t id) const {
    const auto at = std::find_if(windows.begin(), windows.end(), [&](const Entry& e) { return e.id == id; });
    return at == windows.end() ? nullptr : at->window;
}

std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> code_points;
    // Each pass removes at least one byte, so malformed text can't stall the loop.
    while (!text.empty()) {
        const auto [value, length] = next_code_point(text);
        code_points.push_back(value);
        text.remove_prefix(length);
    }
    return code_points;
}

std::uint16_t windows1252(char32_t code_point) {
    if ((code_point >= 0x20 && code_point <= 0x7E) || (code_point >= 0xA0 && code_point <= 0xFF)) {
        return static_cast<std::uint16_t>(code_point);
    }
    const auto at = std::find(kHighControls.begin(), kHighControls.end(), code_point);
    // Zero marks the table's gaps, so U+0000 would otherwise match the first gap and come out as
    // 0x81. U+20AC, at index 0, gives 0x80.
    if (code_point != 0 && at != kHighControls.end()) {
        return static_cast<std::uint16_t>(0x80 + std::distance(kHighControls.begin(), at));
    }
    return kSubstitute;
}

void translate(const SDL_Event& event, const WindowMap& windows, std::vector<forms::Event>& out) {
    switch (event.type) {
    case SDL_TEXTINPUT:
        if (windows.keyboard == nullptr) return;
        for (char32_t c : decode_utf8(event.text.text)) {
            out.push_back(forms::Event::character(*windows.keyboard, windows1252(c)));
        }
        return;
    case SDL_KEYDOWN:
        if (windows.keyboard != nullptr) translate_key(event.key, *windows.keyboard, out);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT) return;
        forms::Window* w = windows.find(event.button.windowID);
        if (w == nullptr) return;
        out.push_back(event.type == SDL_MOUSEBUTTONDOWN ? forms::Event::mouse_down(*w, event.button.x, event.button.y)
                                                        : forms::Event::mouse_up(*w, event.button.x, event.button.y));
        return;
    }
    case SDL_WINDOWEVENT: translate_window_event(event.window, windows, out); return;
    case SDL_QUIT: out.push_back(forms::Event::quit()); return;
    default: return;
    }
}

}  // namespace sdl

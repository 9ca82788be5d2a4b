// Input translation: SDL events, made by hand, against the toolkit events they must become.
#include "platform/sdl/input.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Kind = forms::Event::Kind;

// The window ids that the hand-made events carry. The fixture's map ties these two to its windows;
// any other id, such as the 99 used further down, is a window the map does not know.
constexpr std::uint32_t kPlayId = 7;
constexpr std::uint32_t kBackdropId = 3;

// Stands in for a window pointer, because the case tables are written without the fixture's window
// addresses; window_for turns it into one. None means that the event must carry a null window.
enum class Target { None, Play, Backdrop };

// What one translated event must be.
struct Expected {
    // Every field is compared, so one left at its default is a demand too: a character event that
    // came with a position or with reverse set would fail.
    Kind kind;
    Target window = Target::Play;
    std::uint16_t code = 0;
    bool reverse = false;
    int x = 0, y = 0;
};

// The code is a Windows-1252 byte, not a code point: the euro sign is expected as 0x80, not
// 0x20AC.
Expected ch(std::uint16_t code) { return {Kind::Char, Target::Play, code}; }
Expected tab(bool shift) { return {Kind::Tab, Target::Play, 0, shift}; }

SDL_Event text(const char* utf8, std::uint32_t window = kPlayId) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window;
    // Copies at most one byte less than the field holds; strncpy fills what a shorter string
    // leaves of that range with zeros, which ends the text.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

SDL_Event key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, std::uint32_t window = kPlayId, Uint32 type = SDL_KEYDOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window;
    // The state follows the event type, so that a release made here is consistent whichever of the
    // two fields is read.
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event repeated(SDL_Keycode sym) {
    SDL_Event e = key(sym);
    e.key.repeat = 1;
    return e;
}

SDL_Event button(Uint32 type, Uint8 which, std::uint32_t window, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event window_event(SDL_WindowEventID what, std::uint32_t window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = window;
    return e;
}

SDL_Event of_type(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// An empty expected list means that the event must be swallowed, giving no toolkit event at all.
struct Case {
    const char* name;
    SDL_Event event;
    std::vector<Expected> expected;
};

class TranslateTest : public ::testing::Test {
protected:
    forms::Window play{"play", {}};
    forms::Window backdrop{"backdrop", {}};
    // The last member is the keyboard window: keys and text go there whatever window id they
    // report, while mouse and expose events are looked up by id in the list. The map holds the
    // addresses of the two windows above, and each test gets a fresh fixture, so a test may change
    // it freely.
    sdl::WindowMap map{{{kBackdropId, &backdrop}, {kPlayId, &play}}, &play};

    forms::Window* window_for(Target t) {
        switch (t) {
        case Target::Play: return &play;
        case Target::Backdrop: return &backdrop;
        case Target::None: return nullptr;
        }
        return nullptr;
    }

    void check(const Case& c) {
        SCOPED_TRACE(c.name);
        std::vector<forms::Event> out;
        sdl::translate(c.event, map, out);
        // A wrong count ends this check before the loop could index past the expected list; it
        // leaves only this function, so the caller's next cases still run.
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            const Expected& want = c.expected[i];
            const forms::Event& got = out[i];
            EXPECT_EQ(got.kind, want.kind) << "event " << i;
            EXPECT_EQ(got.window, window_for(want.window)) << "event " << i;
            EXPECT_EQ(got.code, want.code) << "event " << i;
            EXPECT_EQ(got.reverse, want.reverse) << "event " << i;
            EXPECT_EQ(got.x, want.x) << "event " << i;
            EXPECT_EQ(got.y, want.y) << "event " << i;
        }
    }
};

TEST_F(TranslateTest, TextBecomesOneWindows1252CharacterPerCodePoint) {
    // One event per code point, not per byte: C3 A9 is 3 * 64 + 41 = 233, one character. What
    // Windows-1252 lacks becomes a question mark. The broken byte's literal is split in two
    // because a hex escape would otherwise swallow the letter a as a further digit.
    const Case cases[] = {
        {"letter", text("a"), {ch('a')}},
        {"capital", text("Z"), {ch('Z')}},
        {"space and tilde, the ends of ASCII's printable range", text(" ~"), {ch(32), ch(126)}},
        {"e acute, as xdotool types it", text("\xC3\xA9"), {ch(233)}},
        {"no-break space and y diaeresis, the ends of Latin-1's range", text("\xC2\xA0\xC3\xBF"), {ch(160), ch(255)}},
        {"euro sign", text("\xE2\x82\xAC"), {ch(0x80)}},
        {"low single quote", text("\xE2\x80\x9A"), {ch(0x82)}},
        {"z caron and Y diaeresis", text("\xC5\xBE\xC5\xB8"), {ch(0x9E), ch(0x9F)}},
        {"C1 controls and DEL have no character", text("\xC2\x80\xC2\x81\x7F"), {ch('?'), ch('?'), ch('?')}},
        {"hiragana", text("\xE3\x81\x82"), {ch('?')}},
        {"emoji, four bytes, one character", text("\xF0\x9F\x98\x80"), {ch('?')}},
        {"composed text from an input method", text("d\xC3\xA9j\xC3\xA0"), {ch('d'), ch(233), ch('j'), ch(224)}},
        {"a broken byte", text("\xFF" "a"), {ch('?'), ch('a')}},
        {"text reported on the backdrop goes to the play window", text("b", kBackdropId), {ch('b')}},
    };
    for (const Case& c : cases) check(c);
}

TEST_F(TranslateTest, KeysGiveControlCharactersAndTab) {
    // A control character is the letter's place in the alphabet, so ctrl+m gives 13, the same as
    // enter. Plain letters must give nothing here, since their text event already brings the
    // character and it would count twice.
    const Case cases[] = {
        {"backspace", key(SDLK_BACKSPACE), {ch(8)}},
        {"enter", key(SDLK_RETURN), {ch(13)}},
        {"keypad enter", key(SDLK_KP_ENTER), {ch(13)}},
        {"escape", key(SDLK_ESCAPE), {ch(27)}},
        {"shift+enter is still enter", key(SDLK_RETURN, KMOD_LSHIFT), {ch(13)}},
        {"ctrl+a", key(SDLK_a, KMOD_LCTRL), {ch(1)}},
        {"ctrl+z", key(SDLK_z, KMOD_RCTRL), {ch(26)}},
        {"ctrl+shift+m", key(SDLK_m, KMOD_LCTRL | KMOD_LSHIFT), {ch(13)}},
        {"ctrl+alt+a is AltGr, not a control character", key(SDLK_a, KMOD_LCTRL | KMOD_RALT), {}},
        {"ctrl+digit", key(SDLK_1, KMOD_LCTRL), {}},
        {"a plain letter comes as text, not from its key", key(SDLK_a), {}},
        {"delete", key(SDLK_DELETE), {}},
        {"an arrow", key(SDLK_LEFT), {}},
        {"F1", key(SDLK_F1), {}},
        {"a key's release", key(SDLK_BACKSPACE, KMOD_NONE, kPlayId, SDL_KEYUP), {}},
        {"a held key's repeat is another press", repeated(SDLK_BACKSPACE), {ch(8)}},
        {"tab", key(SDLK_TAB), {tab(false)}},
        {"shift+tab", key(SDLK_TAB, KMOD_RSHIFT), {tab(true)}},
        {"alt+tab", key(SDLK_TAB, KMOD_LALT), {}},
        {"ctrl+tab", key(SDLK_TAB, KMOD_LCTRL), {}},
        {"a key reported on the backdrop goes to the play window", key(SDLK_ESCAPE, KMOD_NONE, kBackdropId), {ch(27)}},
    };
    for (const Case& c : cases) check(c);
}

TEST_F(TranslateTest, MouseWindowAndQuit) {
    // Unlike keys, a click keeps the window it was reported on, with its position unchanged. A
    // close request on one window ends the whole program, so it carries no window, just like a
    // quit.
    const Case cases[] = {
        {"left press", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, kPlayId, 530, 30),
         {{Kind::MouseDown, Target::Play, 0, false, 530, 30}}},
        {"left release", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, kPlayId, 531, 29),
         {{Kind::MouseUp, Target::Play, 0, false, 531, 29}}},
        {"a click on the backdrop stays the backdrop's", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, kBackdropId, 5, 6),
         {{Kind::MouseDown, Target::Backdrop, 0, false, 5, 6}}},
        {"right button", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, kPlayId, 1, 1), {}},
        {"a window nobody knows", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 99, 1, 1), {}},
        {"motion", of_type(SDL_MOUSEMOTION), {}},
        {"wheel", of_type(SDL_MOUSEWHEEL), {}},
        {"exposed", window_event(SDL_WINDOWEVENT_EXPOSED, kBackdropId), {{Kind::Expose, Target::Backdrop}}},
        {"resized", window_event(SDL_WINDOWEVENT_SIZE_CHANGED, kPlayId), {{Kind::Expose, Target::Play}}},
        {"exposed, unknown window", window_event(SDL_WINDOWEVENT_EXPOSED, 99), {}},
        {"focus gained", window_event(SDL_WINDOWEVENT_FOCUS_GAINED, kPlayId), {}},
        {"close request", window_event(SDL_WINDOWEVENT_CLOSE, kPlayId), {{Kind::Quit, Target::None}}},
        {"quit, from the system or a signal", of_type(SDL_QUIT), {{Kind::Quit, Target::None}}},
        {"key map changed", of_type(SDL_KEYMAPCHANGED), {}},
    };
    for (const Case& c : cases) check(c);
}

TEST_F(TranslateTest, WithoutAKeyboardWindowKeysAndTextGoNowhere) {
    // The events still carry the play window's id, which the map still knows; only the keyboard
    // pointer decides where they go.
    map.keyboard = nullptr;
    check({"text", text("a"), {}});
    check({"key", key(SDLK_ESCAPE), {}});
    check({"tab", key(SDLK_TAB), {}});
}

// The Windows-1252 table against the C library's own converter.
TEST(Windows1252, MatchesIconvForEveryByte) {
    // Each byte is decoded to a code point here, and windows1252 must lead back to the same byte.
    // Naming the byte order keeps a byte order mark out of the output.
    iconv_t cd = iconv_open("UTF-32LE", "CP1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int defined = 0;
    for (int b = 0x20; b <= 0xFF; ++b) {
        char in = static_cast<char>(b);
        unsigned char out[4] = {};
        char* in_p = &in;
        char* out_p = reinterpret_cast<char*>(out);
        std::size_t in_left = 1, out_left = sizeof out;
        // Puts the converter back in its initial state, so that a byte refused in an earlier round
        // can't affect this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in_p, &in_left, &out_p, &out_left) == static_cast<std::size_t>(-1)) continue;  // a hole
        // Lowest byte first: 0x80 decodes to AC 20 00 00, which makes 0x20AC, the euro sign.
        const char32_t cp = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
        if (cp == 0x7F) continue;  // DEL is no typed character
        ++defined;
        EXPECT_EQ(sdl::windows1252(cp), b) << std::hex << "U+" << static_cast<std::uint32_t>(cp);
    }
    iconv_close(cd);
    // 0x20 to 0x7E are 95 characters, 0x80 to 0x9F are 32 less 5 holes, and 0xA0 to 0xFF are 96.
    // Without this count, a converter that refused everything would pass.
    EXPECT_EQ(defined, 95 + 27 + 96);
}

TEST(Windows1252, EveryOtherCodePointIsAQuestionMark) {
    int kept = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (sdl::windows1252(cp) != '?') ++kept;
    }
    // The test above finds 218 code points that keep a byte of their own; one of them is the
    // question mark, which the loop can't tell from a refusal. Exactly 217 therefore leaves no
    // room for a stray extra mapping.
    EXPECT_EQ(kept, 95 + 27 + 96 - 1);  // "?" itself keeps its code
    // Neighbours of the kept ranges and other likely slips, checked by name because the count
    // alone would not say which one went wrong. Code point 0x80 is a control, though byte 0x80 is
    // the euro sign.
    for (char32_t cp : {0x00u, 0x09u, 0x0Du, 0x1Fu, 0x7Fu, 0x80u, 0x9Fu, 0x100u, 0xFFFDu, 0x1F600u}) {
        EXPECT_EQ(sdl::windows1252(cp), '?') << std::hex << static_cast<std::uint32_t>(cp);
    }
}

TEST(Utf8, MalformedBytesEachStandForOneReplacement) {
    // A bad sequence is not replaced as a whole: each of its bytes gives one U+FFFD, so the
    // cut-off E2 82 gives two. F4 90 80 80 would decode to 0x110000, one past the last code point,
    // and gives four. A valid byte after a bad one must survive, as the a after C3 does.
    struct {
        const char* name;
        std::string bytes;
        std::vector<char32_t> want;
    } cases[] = {
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE9, 0x20AC, 0x1F600}},
        {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"cut short", "\xE2\x82", {0xFFFD, 0xFFFD}},
        {"a lead byte before ASCII", "\xC3" "a", {0xFFFD, 'a'}},
        {"stray continuation", "\x80", {0xFFFD}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(sdl::decode_utf8(c.bytes), c.want) << c.name;
}

}  // namespace

// Typed characters, the colours, the focus gate and the clip playback with its nested cases.
#include "play_fixture.h"

#include "platform/forms/runtime.h"

#include <cmath>
#include <string>

namespace {

using playtest::clip;
using playtest::PlayWindow;

// The random sequence as defined, computed here apart from the program's generator.
struct Lcg {
    std::uint64_t x = 327680;
    double next() {
        x = (x * 1140671485u + 12820163u) % (1u << 24);
        return static_cast<double>(x) / 16777216.0;
    }
};
forms::OleColor expected_colour(Lcg& g) {
    const double r = g.next(), gr = g.next(), b = g.next();
    auto ch = [](double d) { return static_cast<forms::OleColor>(std::nearbyint(d * 255.0)); };
    return ch(r) | (ch(gr) << 8) | (ch(b) << 16);
}

TEST_F(PlayWindow, EachCharacterAsItsKindAsks) {
    struct Case {
        int code;
        int keyindex;       // 26: another character
        const char* typed;  // what the text box took in afterwards
    };
    const Case cases[] = {
        {64, 26, "@"},  {65, 0, "a"},   {90, 25, "z"},  {91, 26, "["},  {96, 26, "`"},   {97, 0, "a"},
        {122, 25, "z"}, {123, 26, "{"}, {8, 26, ""},    {13, 26, ""},   {27, 26, ""},    {1, 26, ""},
        {26, 26, ""},   {128, 26, "\x80"}, {200, 26, "\xC8"}, {255, 26, "\xFF"}, {-5, 26, ""},
        {32767, 26, ""}, {109, 12, "m"}, {32, 26, " "}, {201, 26, "\xC9"},
    };
    const char* keyword_before = "press a key!";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        f().Image2_Click();  // the about panel up, so every character is seen to hide it
        if (c.keyindex != 26) {
            f().Mainpic.set_picture(f().imgarray((c.keyindex + 1) % 26).picture());
            keyword_before = "something else";
            f().lblName.set_caption(keyword_before);
        }
        const auto picture_before = f().Mainpic.picture();
        const auto keyword = f().lblName.caption();
        const std::size_t plays_before = plays().size();
        type_answered(static_cast<std::uint16_t>(c.code));

        EXPECT_EQ(f().keyindex, c.keyindex);
        EXPECT_EQ(f().Text1.text(), c.typed);
        EXPECT_FALSE(f().lblabout.visible());
        EXPECT_FALSE(f().imgtiko.visible());
        EXPECT_FALSE(f().imgmirel.visible());
        EXPECT_EQ(f().focus(), &f().dummy);
        ASSERT_EQ(plays().size(), plays_before + 1);
        EXPECT_EQ(plays().back(), clip(c.keyindex));
        if (c.keyindex == 26) {
            EXPECT_EQ(f().Mainpic.picture(), picture_before);
            EXPECT_EQ(f().lblName.caption(), keyword);
        } else {
            // The letter card's own picture object, and its keyword.
            EXPECT_EQ(f().Mainpic.picture(), f().imgarray(c.keyindex).picture());
            EXPECT_EQ(f().lblName.caption(), f().imgarray(c.keyindex).tag());
        }
        EXPECT_EQ(f().Form2->BackColor(), f().BackColor());
    }
}

TEST_F(PlayWindow, ColoursFollowTheRandomSequenceOnBothWindows) {
    Lcg g;
    const std::uint16_t typed[] = {'a', '7', 'Q', 13, 'q', 233, ' '};
    for (std::uint16_t c : typed) {
        type_answered(c);
        const forms::OleColor colour = expected_colour(g);
        EXPECT_EQ(f().BackColor(), colour) << c;
        EXPECT_EQ(f().Form2->BackColor(), colour) << c;
        // On the screen too: the play window's margin and the backdrop.
        EXPECT_EQ(pixel(2, 2), forms::to_rgb(colour));
        EXPECT_EQ(backend.buffer(*f().Form2).at(700, 700), forms::to_rgb(colour));
    }
}

TEST(PlayColours, ChannelRuleAtItsEdges) {
    auto channel = [](float draw) { return forms::cint16(static_cast<double>(draw) * 255.0); };
    EXPECT_EQ(channel(0.0f), 0);
    EXPECT_EQ(channel(0.5f), 128);  // 127.5, the one exact half, goes to the even neighbour
    EXPECT_EQ(channel(std::nextafter(1.0f, 0.0f)), 255);
    EXPECT_EQ(channel(1.0f / 255.0f * 0.5f - 1e-7f), 0);
}

TEST(PlayRandom, SequenceStartsTheSameAndStaysInRange) {
    winsys::Random a, b;
    for (int i = 0; i < 100000; ++i) {
        const float v = a.next();
        ASSERT_EQ(v, b.next());
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}

// Every letter shows its card's picture pixel for pixel at its own size; only the strip under the
// keyword box is covered.
TEST_F(PlayWindow, EveryLetterShowsItsPictureUnscaled) {
    for (int i = 0; i < 26; ++i) {
        type_answered(static_cast<std::uint16_t>('a' + i));
        const auto& pic = *f().imgarray(i).picture();
        for (int y = 0; y < 312; ++y) {
            for (int x = 0; x < 460; ++x) {
                const int sx = 88 + x, sy = 80 + y;
                if (sy >= 380 && sx >= 156 && sx < 477) continue;  // the keyword box
                ASSERT_EQ(pixel(sx, sy), pic.at(x, y) & 0xFFFFFF) << "letter " << i << " at " << x << "," << y;
            }
        }
    }
}

// The focus gate: one answered character per hand-back (every third tick) or per Tab.
TEST_F(PlayWindow, FocusGate) {
    enum Act { Tick, Tab, Char, Space };
    struct Step {
        Act act;
        bool on_text1_after;
        int answered_after;
        int tickcount_after;
    };
    const Step steps[] = {
        {Char, false, 0, 0},  // on dummy at start: ignored
        {Tick, false, 0, 1},  {Tick, false, 0, 2}, {Char, false, 0, 2},
        {Tick, true, 0, 0},   // third tick: the hand-back
        {Char, false, 1, 0},  // answered, focus to dummy
        {Char, false, 1, 0},  // too soon: ignored
        {Space, false, 1, 0}, // presses the button: nothing
        {Tab, true, 1, 0},    {Char, false, 2, 0},
        {Tab, true, 2, 0},    {Tab, false, 2, 0},  // an even number of Tabs changes nothing
        {Tick, false, 2, 1},  {Tick, false, 2, 2},
        {Tab, true, 2, 2},    {Tick, true, 2, 0},  // the hand-back while Text1 has it already
        {Space, false, 3, 0}, // answered like any character
        {Tick, false, 3, 1},  {Tick, false, 3, 2}, {Tick, true, 3, 0}, {Char, false, 4, 0},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        switch (s.act) {
        case Tick: backend.tick(f().Timer1); break;
        case Tab: backend.tab(f()); break;
        case Char: backend.type(f(), 'k'); break;
        case Space: backend.type(f(), ' '); break;
        }
        run_events();
        EXPECT_EQ(f().focus() == &f().Text1, s.on_text1_after);
        EXPECT_EQ(static_cast<int>(plays().size()), s.answered_after);
        EXPECT_EQ(f().tickcount, s.tickcount_after);
    }
}

TEST_F(PlayWindow, ALongRunOfTicksKeepsTheCountBelowThree) {
    for (int i = 1; i <= 100000; ++i) {
        f().Timer1_Timer();
        ASSERT_EQ(f().tickcount, i % 3);
    }
}

// --- Nested procedures inside the pending-event pass ---

TEST_F(PlayWindow, ATickInThePassLeavesTheClipAsSet) {
    f().Text1.SetFocus();
    backend.type(f(), 'c');
    backend.tick(f().Timer1);
    run_events();
    EXPECT_EQ(plays(), (std::vector<std::pair<int, int>>{clip(2)}));
    EXPECT_EQ(f().tickcount, 1);
}

TEST_F(PlayWindow, AnAboutClickInThePassShowsThePanelAndTheClipPlays) {
    f().Text1.SetFocus();
    backend.type(f(), 'h');
    backend.click(f(), 520, 30);
    run_events();
    EXPECT_EQ(plays(), (std::vector<std::pair<int, int>>{clip(7)}));
    EXPECT_TRUE(f().lblabout.visible() && f().imgtiko.visible() && f().imgmirel.visible());
    EXPECT_EQ(f().Mainpic.picture(), f().imgtitle.picture());
    EXPECT_EQ(f().lblName.caption(), "press a key!");
}

TEST_F(PlayWindow, ANestedCharacterPlaysItsClipTwiceAndTheOuterNone) {
    f().tickcount = 2;
    f().Text1.SetFocus();
    backend.type(f(), 'a');
    backend.tick(f().Timer1);  // the hand-back, inside a's pass
    backend.type(f(), 'b');    // handled in full inside a's pass
    run_events();
    EXPECT_EQ(plays(), (std::vector<std::pair<int, int>>{clip(1), clip(1)}));
    EXPECT_EQ(f().keyindex, 1);
    EXPECT_EQ(f().lblName.caption(), "bee");
}

TEST_F(PlayWindow, NestingTwoLevelsDeepPlaysTheInnermostClipThrice) {
    backend.tab(f());
    backend.type(f(), 'a');
    for (int i = 0; i < 3; ++i) backend.tick(f().Timer1);
    backend.type(f(), 'b');
    for (int i = 0; i < 3; ++i) backend.tick(f().Timer1);
    backend.type(f(), '5');
    run_events();
    EXPECT_EQ(plays(), (std::vector<std::pair<int, int>>{clip(26), clip(26), clip(26)}));
    EXPECT_EQ(f().lblName.caption(), "bee");  // the digit kept the picture and keyword of b
}

TEST_F(PlayWindow, AnExitClickInThePassEndsBeforeAnyMarkIsSet) {
    f().Text1.SetFocus();
    backend.type(f(), 'z');
    backend.click(f(), 560, 30);
    backend.tick(f().Timer1);  // never runs
    const std::size_t assignments = f().MMControl1.log().size();
    EXPECT_THROW(run_events(), forms::ProgramEnded);
    EXPECT_EQ(f().MMControl1.log().size(), assignments);  // no From, no To, no "play"
    EXPECT_FALSE(winsys::screensaver_running());
    EXPECT_EQ(f().lblName.caption(), "zebra");  // the character's changes were made
    EXPECT_NE(f().BackColor(), 0x00FFC0C0u);
    EXPECT_EQ(f().tickcount, 0);
}

TEST_F(PlayWindow, AnExitClickDeepInsideNestedPassesEndsThemAll) {
    backend.tab(f());
    backend.type(f(), 'a');
    for (int i = 0; i < 3; ++i) backend.tick(f().Timer1);
    backend.type(f(), 'b');
    backend.click(f(), 548, 16);  // the exit picture's top left pixel
    backend.type(f(), 'c');
    EXPECT_THROW(run_events(), forms::ProgramEnded);
    EXPECT_TRUE(plays().empty());
    EXPECT_EQ(f().keyindex, 1);
}

// Out-of-range indices are unreachable from the characters; forced here, they raise the
// toolkit's errors at the step the playback reaches.
TEST_F(PlayWindow, ForcedIndicesRaiseSubscriptErrors) {
    struct Case {
        std::int16_t forced;
        int error;            // 0: none
        std::size_t assigns;  // assignments made before the error (or all three)
    };
    const Case cases[] = {{-1, 9, 0}, {37, 9, 0}, {32767, 9, 0}, {36, 9, 1}, {35, 0, 3}, {27, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced);
        f().Text1.SetFocus();
        backend.type(f(), 'x');
        bool forced = false;
        backend.on_poll = [&] {
            // Only inside the character's own pass, once its index is set.
            if (forced || f().focus() != &f().dummy) return;
            f().keyindex = c.forced;
            forced = true;
        };
        const std::size_t before = f().MMControl1.log().size();
        if (c.error != 0) {
            try {
                run_events();
                ADD_FAILURE() << "no error";
            } catch (const forms::RuntimeError& e) {
                EXPECT_EQ(e.number(), c.error);
            }
        } else {
            run_events();
        }
        backend.on_poll = nullptr;
        EXPECT_EQ(f().MMControl1.log().size() - before, c.assigns);
    }
}

}  // namespace

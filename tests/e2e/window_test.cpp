// The two windows on a real X server, with no window manager and with openbox: where they lie,
// what they show at start, and that the backdrop and the desktop's shortcuts can't take the play
// window's place.
#include "harness.h"
#include "session_test.h"

#include "assets/stored.h"
#include "platform/pictures/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <thread>

namespace {

using namespace e2e;

const std::uint32_t kPaleBlue = rgb(192, 192, 255);
const std::uint32_t kPaleGreen = rgb(192, 255, 192);
const std::uint32_t kBlack = rgb(0, 0, 0);
constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr int kPlayWidth = 633, kPlayHeight = 472;

using WindowTest = SessionTest;

INSTANTIATE_TEST_SUITE_P(, WindowTest, ::testing::Values(false, true), window_manager_name);

TEST_P(WindowTest, PlayWindowCentredInFrontOfAFullScreenBackdrop) {
    const WindowInfo& play = session->play();
    const WindowInfo& backdrop = session->backdrop();
    EXPECT_EQ(play.width, kPlayWidth);
    EXPECT_EQ(play.height, kPlayHeight);
    EXPECT_EQ(play.x, (kScreenWidth - kPlayWidth) / 2);
    EXPECT_EQ(play.y, (kScreenHeight - kPlayHeight) / 2);
    EXPECT_EQ(backdrop.x, 0);
    EXPECT_EQ(backdrop.y, 0);
    EXPECT_EQ(backdrop.width, kScreenWidth);
    EXPECT_EQ(backdrop.height, kScreenHeight);
    EXPECT_TRUE(session->x().above(play.id, backdrop.id));

    for (const WindowInfo* w : {&play, &backdrop}) {
        SCOPED_TRACE(w == &play ? "play window" : "backdrop");
        const auto state = session->x().atoms(w->id, "_NET_WM_STATE");
        EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR"), state.end());
        // Motif hints: flags, functions, decorations, ...; flag 2 makes the decorations count.
        const auto motif = session->x().longs(w->id, "_MOTIF_WM_HINTS");
        ASSERT_TRUE(motif.has_value());
        ASSERT_GE(motif->size(), 3u);
        EXPECT_TRUE((*motif)[0] & 2);
        EXPECT_EQ((*motif)[2], 0);
        // Nothing drawn around it: its top-level window (a frame, under a window manager) is the
        // window itself, to the pixel.
        const WindowInfo outer = session->x().geometry(session->x().top_level(w->id));
        EXPECT_EQ(outer.x, w->x);
        EXPECT_EQ(outer.y, w->y);
        EXPECT_EQ(outer.width, w->width);
        EXPECT_EQ(outer.height, w->height);
    }
}

TEST_P(WindowTest, PlayWindowCarriesTheIconsThirtyTwoPixelImage) {
    const auto icons = pictures::decode_icon(assets::stored_file("Form1/Form1.ico"));
    const auto at = std::find_if(icons.begin(), icons.end(), [](const auto& p) { return p->width() == 32; });
    ASSERT_NE(at, icons.end());
    // _NET_WM_ICON: width, height, then 0xAARRGGBB pixels row by row.
    const auto property = session->x().longs(session->play().id, "_NET_WM_ICON");
    ASSERT_TRUE(property.has_value());
    ASSERT_EQ(property->size(), 2u + 32 * 32);
    EXPECT_EQ((*property)[0], 32);
    EXPECT_EQ((*property)[1], 32);
    int wrong = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const auto got = static_cast<pictures::Argb>((*property)[2 + static_cast<std::size_t>(y) * 32 + x]);
            const pictures::Argb want = (*at)->at(x, y);
            wrong += (want >> 24) == 0 ? (got >> 24) != 0 : got != want;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_P(WindowTest, ShowsTheStartScreen) {
    const Image screen = session->screen();
    const Image p = session->play_pixels();
    ASSERT_EQ(p.width, kPlayWidth);
    ASSERT_EQ(p.height, kPlayHeight);

    // The pale blue margin at the play window's corners and all over the backdrop around it.
    for (auto [x, y] : {std::pair{0, 0}, {kPlayWidth - 1, 0}, {0, kPlayHeight - 1}, {kPlayWidth - 1, kPlayHeight - 1}}) {
        EXPECT_EQ(p.at(x, y), kPaleBlue) << "play window " << x << "," << y;
    }
    for (auto [x, y] : {std::pair{0, 0}, {kScreenWidth - 1, kScreenHeight - 1}, {100, 400}, {900, 100}}) {
        EXPECT_EQ(screen.at(x, y), kPaleBlue) << "backdrop " << x << "," << y;
    }
    // The pale green panel, and the two black rules across it, 8 rows each.
    EXPECT_EQ(p.at(40, 30), kPaleGreen);
    for (int x : {30, 600}) {
        for (int y = 52; y <= 59; ++y) EXPECT_EQ(p.at(x, y), kBlack) << x << "," << y;
        for (int y = 408; y <= 415; ++y) EXPECT_EQ(p.at(x, y), kBlack) << x << "," << y;
        EXPECT_EQ(p.at(x, 51), kPaleGreen) << x;
        EXPECT_EQ(p.at(x, 416), kPaleGreen) << x;
    }
    // White lettering on black in the keyword label, with nothing but greys between.
    int white = 0, black = 0, coloured = 0;
    const Image keyword = p.crop(160, 384, 313, 65);
    for (std::uint32_t px : keyword.pixels) {
        const int r = static_cast<int>(px >> 16), g = static_cast<int>((px >> 8) & 0xFF), b = static_cast<int>(px & 0xFF);
        white += px == 0xFFFFFF;
        black += px == 0;
        coloured += !(r == g && g == b);
    }
    EXPECT_GT(white, 1000);
    EXPECT_GT(black, 5000);
    EXPECT_EQ(coloured, 0);
    // The main picture area shows the title picture, pixel for pixel, down to the keyword box.
    const pictures::PicturePtr title = pictures::decode_gif(assets::stored_file("Form1/Mainpic.gif"));
    int wrong = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < title->width(); ++x) {
            const pictures::Argb want = title->at(x, y);
            if ((want >> 24) == 0) continue;  // transparent: the field shows through
            wrong += p.at(88 + x, 80 + y) != (want & 0xFFFFFF);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// While the toy holds the desktop, the pointer can't leave the play window, and these clicks land
// on its edge; whichever window they reach, nothing may move.
TEST_P(WindowTest, ABackdropClickLeavesThePlayWindowInFrontAndFocused) {
    const Image before = session->screen();
    session->click(40, 40);
    session->click(kScreenWidth - 30, kScreenHeight - 30);
    std::this_thread::sleep_for(500ms);  // time for anything that would move to move
    EXPECT_TRUE(session->x().above(session->play().id, session->backdrop().id));
    EXPECT_EQ(session->x().focus(), session->play().id);
    EXPECT_EQ(session->screen().differences(before), 0);
    EXPECT_TRUE(session->program().running());
}

// Another client's window takes the focus, so the toy lets go of the keyboard and the pointer; a
// click that then reaches the backdrop must still neither raise nor focus it.
TEST_P(WindowTest, WithTheFocusElsewhereABackdropClickRaisesNothing) {
    Process::Options o;
    o.argv = {"xev", "-geometry", "120x90+10+10"};
    o.env = {"DISPLAY=" + session->display()};
    Process other(o);
    std::optional<WindowInfo> window;
    ASSERT_TRUE(wait_until([&] { return (window = session->x().find_window(0, "Event Tester")).has_value(); }, 5s));
    session->x().set_focus(window->id);
    ASSERT_TRUE(wait_until([&] { return session->x().try_grab_keyboard() == XClient::Grab::Got; }, 5s));

    const Image before = session->play_pixels();
    session->click(900, 700);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(session->x().above(session->play().id, session->backdrop().id));
    EXPECT_NE(session->x().focus(), session->backdrop().id);
    EXPECT_EQ(session->play_pixels().differences(before), 0);
}

TEST_P(WindowTest, NoOtherClientCanGrabTheKeyboard) {
    EXPECT_TRUE(wait_until([&] { return session->x().try_grab_keyboard() == XClient::Grab::HeldByAnother; }, 5s));
}

TEST_P(WindowTest, TheSystemEndingTheProgramEndsItCleanly) {
    EXPECT_EQ(session->program().stop(5s), 0);
    EXPECT_FALSE(session->x().find_window(session->program().pid(), "dim s"));
    EXPECT_EQ(session->x().try_grab_keyboard(), XClient::Grab::Got);
}

// While the toy runs, the screen saver does not come on, however long nobody touches anything.
TEST(WindowTestDesktop, TheScreenSaverStaysOffWhileTheToyRuns) {
    Session session(Session::Options{});
    session.x().set_screen_saver_timeout(1);
    session.x().reset_screen_saver();
    ASSERT_TRUE(wait_until([&] { return session.x().screen_saver_on(); }, 5s)) << "no screen saver to hold off";

    session.start();
    session.x().reset_screen_saver();
    std::this_thread::sleep_for(2500ms);
    EXPECT_FALSE(session.x().screen_saver_on());
}

// No sound device: the toy says so and goes on, silent, answering keys.
TEST(WindowTestSilent, WithoutASoundDeviceTheToyStillAnswersKeys) {
    Session::Options options;
    options.env = {"SDL_AUDIODRIVER=no-such-driver"};
    Session session(options);
    session.start();
    EXPECT_TRUE(session.type_until_changed("m").has_value());
    EXPECT_TRUE(session.program().running());
    EXPECT_NE(session.program().log().find("playing no sound"), std::string::npos) << session.logs();
}

// A screen of 16-bit pixels: the window surface is not the painter's format and is converted.
TEST(WindowTest16Bit, ShowsTheStartScreenColours) {
    Session::Options options;
    options.depth = 16;
    Session session(options);
    session.start();
    const Image p = session.play_pixels();
    EXPECT_TRUE(near(p.at(0, 0), kPaleBlue, 8));
    EXPECT_TRUE(near(p.at(40, 30), kPaleGreen, 8));
    EXPECT_TRUE(near(p.at(30, 55), kBlack, 8));
}

}  // namespace

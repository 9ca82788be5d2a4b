// The about panel and the ways the program ends, on a real X server: the panel over the main
// picture and what the next character does to it; and the exit picture, the window manager's
// close and the system's SIGTERM, each ending the program with status 0, its windows gone and
// the keyboard free for other clients.
#include "harness.h"
#include "toy.h"

#include <gtest/gtest.h>

#include <iostream>
#include <signal.h>
#include <thread>

namespace {

using namespace e2e;

constexpr Millis kHandBack = 550ms;  // past the next focus hand-back (every 450 ms)

bool dark(std::uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) < 96 && ((pixel >> 8) & 0xFF) < 96 && (pixel & 0xFF) < 96;
}

// The panel after a letter: over the title picture, with the start prompt below it, the colours
// kept; a second click changes nothing; the next character takes the panel away again.
TEST(AboutPanel, ShowsOverTheTitlePictureUntilTheNextCharacter) {
    Session session(Session::Options{});
    session.start();
    const Image start = session.play_pixels();
    std::this_thread::sleep_for(kHandBack);
    ASSERT_TRUE(session.type_until_changed("h").has_value());
    ASSERT_TRUE(wait_until([&] { return session.play_pixel(kMarginX, kMarginY) == sequence_colour(1); }, 3s));
    const auto card = card_picture('h');
    ASSERT_TRUE(wait_until(
        [&] { return picture_mismatches(session.play_pixels(), kMainPictureX, kMainPictureY, *card, kMainPictureRows) == 0; },
        2s));
    const auto answered = std::chrono::steady_clock::now();

    // The click; the panel is all there once its tester pictures are, in front of its lower corners.
    session.click_play(kAboutPictureX, kAboutPictureY);
    const auto tiko = stored_picture("imgtiko.gif"), mirel = stored_picture("imgmirel.gif");
    Image panel;
    ASSERT_TRUE(wait_until(
        [&] {
            panel = session.play_pixels();
            return picture_mismatches(panel, 44, 300, *tiko) == 0 && picture_mismatches(panel, 504, 300, *mirel) == 0;
        },
        3s))
        << "no tester pictures";
    // The label: pale yellow, with the about text in dark lettering.
    const Image label = panel.crop(kAboutX, kAboutY, kAboutWidth, kAboutHeight);
    const auto yellow = std::count(label.pixels.begin(), label.pixels.end(), kPaleYellow);
    const auto lettering = std::count_if(label.pixels.begin(), label.pixels.end(), dark);
    EXPECT_GT(yellow, static_cast<long>(label.pixels.size()) * 7 / 10);
    EXPECT_GT(lettering, 3000);
    // The keyword box shows the start prompt again, and the colour stays. (What little of the main
    // picture the panel leaves uncovered is plain background in every picture; that the title
    // picture is back shows once the panel goes.)
    EXPECT_EQ(keyword_box(panel), keyword_box(start));
    EXPECT_EQ(panel.at(kMarginX, kMarginY), sequence_colour(1));

    session.click_play(kAboutPictureX, kAboutPictureY);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(session.play_pixels(), panel) << "a second click changed the screen";

    // A character other than a letter: the panel goes, the title picture and prompt stay.
    const auto title = stored_picture("Mainpic.gif");
    std::this_thread::sleep_until(answered + kHandBack);
    ASSERT_TRUE(session.type_until_changed("7").has_value());
    ASSERT_TRUE(wait_until([&] { return session.play_pixel(kMarginX, kMarginY) == sequence_colour(2); }, 3s));
    std::optional<Image> after;
    EXPECT_TRUE(wait_until(
        [&] {
            after = session.play_pixels();
            return picture_mismatches(*after, kMainPictureX, kMainPictureY, *title, kMainPictureRows) == 0;
        },
        2s))
        << "the panel did not go";
    EXPECT_EQ(keyword_box(*after), keyword_box(start));
    if (HasFailure()) std::cerr << session.logs();
}

// --- The end ----------------------------------------------------------------------------------

enum class Ending { ExitPicture, WindowManagerClose, Terminate };

struct EndCase {
    const char* name;
    bool window_manager;
    bool about_panel_up;  // the panel shown before the end; else a letter's clip is playing
    Ending ending;
};

class End : public ::testing::TestWithParam<EndCase> {};

INSTANTIATE_TEST_SUITE_P(, End,
                         ::testing::Values(EndCase{"exit_picture_while_a_clip_plays", false, false, Ending::ExitPicture},
                                           EndCase{"exit_picture_under_openbox", true, false, Ending::ExitPicture},
                                           EndCase{"exit_picture_with_the_about_panel_up", false, true, Ending::ExitPicture},
                                           EndCase{"openbox_closes_the_play_window", true, false, Ending::WindowManagerClose},
                                           EndCase{"sigterm_under_openbox", true, false, Ending::Terminate}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_P(End, EndsWithStatusZeroItsWindowsGoneAndTheKeyboardFree) {
    const EndCase& c = GetParam();
    Session::Options options;
    options.window_manager = c.window_manager;
    Session session(options);
    session.start();
    ASSERT_TRUE(wait_until([&] { return session.x().try_grab_keyboard() == XClient::Grab::HeldByAnother; }, 5s));

    std::this_thread::sleep_for(kHandBack);
    if (c.about_panel_up) {
        const Image before = session.play_pixels();
        session.click_play(kAboutPictureX, kAboutPictureY);
        ASSERT_TRUE(session.wait_for_change(before).has_value());
    } else {
        ASSERT_TRUE(session.type_until_changed("u").has_value());  // its clip, the longest of the letters, plays on past the end
    }

    switch (c.ending) {
    case Ending::ExitPicture: session.click_play(kExitPictureX, kExitPictureY); break;
    case Ending::WindowManagerClose: session.x().close_through_window_manager(session.play().id); break;
    case Ending::Terminate: kill(session.program().pid(), SIGTERM); break;
    }
    EXPECT_EQ(session.program().wait(5s), 0) << session.logs();
    EXPECT_TRUE(wait_until(
        [&] { return !session.x().exists(session.play().id) && !session.x().exists(session.backdrop().id); }, 2s))
        << "a window stayed";
    EXPECT_TRUE(wait_until([&] { return session.x().try_grab_keyboard() == XClient::Grab::Got; }, 2s))
        << "the keyboard is still held";
}

}  // namespace

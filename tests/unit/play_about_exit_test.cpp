// The about picture and the exit picture.
#include "play_fixture.h"

namespace {

using playtest::PlayWindow;

constexpr int kAboutX = 520, kAboutY = 30;  // inside the about picture (512..547, 16..50)
constexpr int kExitX = 560, kExitY = 30;    // inside the exit picture (548..583, 16..50)

TEST_F(PlayWindow, AboutClickRightAfterStartShowsThePanelOverTheTitlePicture) {
    const auto colour = f().BackColor();
    click(kAboutX, kAboutY);
    EXPECT_TRUE(f().lblabout.visible() && f().imgtiko.visible() && f().imgmirel.visible());
    EXPECT_EQ(f().lblName.caption(), "press a key!");
    EXPECT_EQ(f().BackColor(), colour);
    EXPECT_EQ(f().focus(), &f().dummy);
    EXPECT_EQ(f().MMControl1.log().size(), 7u);  // no clip started or stopped
    // On the screen: the tester pictures at their own size in front of the label's corners, the
    // label's pale yellow over the main picture but for a strip at its top.
    const auto& tiko = *f().imgtiko.picture();
    const auto& mirel = *f().imgmirel.picture();
    for (int i = 0; i < 86; i += 5) {
        EXPECT_EQ(pixel(44 + i, 300 + i), tiko.at(i, i) & 0xFFFFFF);
        EXPECT_EQ(pixel(504 + i, 300 + i), mirel.at(i, i) & 0xFFFFFF);
    }
    EXPECT_EQ(pixel(300, 82), f().imgtitle.picture()->at(212, 2) & 0xFFFFFF);
    EXPECT_EQ(pixel(50, 90), 0xEED983u);
    int dark = 0;  // the about text, dark on the pale yellow
    for (int y = 84; y < 300; ++y)
        for (int x = 140; x < 500; ++x) dark += pixel(x, y) == 0;
    EXPECT_GT(dark, 1000);
}

TEST_F(PlayWindow, AboutClickAfterALetterPutsTheTitleAndPromptBack) {
    type_answered('g');
    const auto colour = f().BackColor();
    const std::size_t log = f().MMControl1.log().size();
    click(kAboutX, kAboutY);
    EXPECT_EQ(f().Mainpic.picture(), f().imgtitle.picture());  // the very object, not a copy
    EXPECT_EQ(f().lblName.caption(), "press a key!");
    EXPECT_EQ(f().BackColor(), colour);
    EXPECT_EQ(f().Form2->BackColor(), colour);
    EXPECT_EQ(f().MMControl1.log().size(), log);
    EXPECT_EQ(f().keyindex, 6);

    // A second click changes nothing.
    const auto before = backend.buffer(f()).pixels();
    click(kAboutX, kAboutY);
    EXPECT_TRUE(f().lblabout.visible());
    app.repaint();
    EXPECT_EQ(backend.buffer(f()).pixels(), before);

    // Then a letter: the panel goes, the letter comes.
    type_answered('w');
    EXPECT_FALSE(f().lblabout.visible() || f().imgtiko.visible() || f().imgmirel.visible());
    EXPECT_EQ(f().lblName.caption(), "whale");

    // A click, then a non-letter: the panel goes, the title picture and the prompt stay.
    click(kAboutX, kAboutY);
    type_answered('3');
    EXPECT_FALSE(f().lblabout.visible());
    EXPECT_EQ(f().Mainpic.picture(), f().imgtitle.picture());
    EXPECT_EQ(f().lblName.caption(), "press a key!");
    EXPECT_NE(f().BackColor(), colour);
}

TEST_F(PlayWindow, PanelStaysWhileDummyHoldsTheFocus) {
    type_answered('a');  // focus now on dummy
    click(kAboutX, kAboutY);
    EXPECT_EQ(f().focus(), &f().dummy);
    backend.type(f(), 'b');
    backend.type(f(), ' ');
    run_events();
    EXPECT_TRUE(f().lblabout.visible());
    backend.tab(f());
    backend.type(f(), 'b');
    run_events();
    EXPECT_FALSE(f().lblabout.visible());
}

TEST_F(PlayWindow, ClicksOnThePanelItselfDoNothing) {
    click(kAboutX, kAboutY);
    for (auto [x, y] : {std::pair{300, 150}, std::pair{60, 340}, std::pair{540, 340}}) {
        click(x, y);
        EXPECT_TRUE(f().lblabout.visible() && f().imgtiko.visible() && f().imgmirel.visible());
        EXPECT_EQ(f().lblName.caption(), "press a key!");
    }
}

TEST_F(PlayWindow, TheSmallPicturesMeetWithoutOverlap) {
    for (int y : {16, 33, 50}) {
        EXPECT_EQ(f().element_at(547, y), &f().Image2) << y;
        EXPECT_EQ(f().element_at(548, y), &f().Image1) << y;
        EXPECT_EQ(f().element_at(512, y), &f().Image2) << y;
        EXPECT_EQ(f().element_at(583, y), &f().Image1) << y;
        EXPECT_NE(f().element_at(511, y), &f().Image2) << y;
        EXPECT_NE(f().element_at(584, y), &f().Image1) << y;
    }
    EXPECT_NE(f().element_at(530, 51), &f().Image2);
    // The pictures cover the panel with their own pale green ground.
    EXPECT_EQ(pixel(512, 16), f().Image2.picture()->at(0, 0) & 0xFFFFFF);
    EXPECT_EQ(pixel(583, 50), f().Image1.picture()->at(35, 34) & 0xFFFFFF);
}

TEST_F(PlayWindow, ExitClickClearsTheFlagAndEndsAtOnce) {
    ASSERT_TRUE(winsys::screensaver_running());
    type_answered('e');
    click(kAboutX, kAboutY);
    const std::size_t log = f().MMControl1.log().size();
    const auto colour = f().BackColor();
    backend.click(f(), kExitX, kExitY);
    backend.click(f(), kExitX, kExitY);  // a second click never runs the exit again
    backend.tick(f().Timer1);
    try {
        run_events();
        FAIL() << "the program did not end";
    } catch (const forms::ProgramEnded& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_FALSE(winsys::screensaver_running());
    EXPECT_EQ(f().MMControl1.log().size(), log);  // no command at the exit
    EXPECT_EQ(f().BackColor(), colour);
    EXPECT_TRUE(f().lblabout.visible());  // nothing changed before the end
    EXPECT_EQ(f().tickcount, 0);
    EXPECT_EQ(backend.waiting(), 3u);  // the events behind it never ran
}

TEST_F(PlayWindow, ExitWithTheFocusOnEitherControl) {
    f().Text1.SetFocus();
    EXPECT_THROW(click(kExitX, kExitY), forms::ProgramEnded);
    EXPECT_FALSE(winsys::screensaver_running());
}

}  // namespace

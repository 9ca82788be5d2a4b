// The play window as it starts: the load procedure's effects, the start screen, focus and clicks.
#include "play_fixture.h"

#include "platform/forms/runtime.h"

#include <algorithm>
#include <string>

namespace {

using forms::VarType;
using playtest::PlayWindow;

// Clip i runs from mark i to mark i + 1, so the 27 clips (26 letters and the one for other
// characters, index 26) need the 28 marks in slots 0 to 27.
TEST_F(PlayWindow, LoadFillsTheClipTableAndLeavesTheRestEmpty) {
    for (int slot = 0; slot < 28; ++slot) {
        EXPECT_EQ(f().soundmarks[slot].type(), VarType::I2) << slot;
        EXPECT_EQ(f().soundmarks[slot].integer(), playtest::kMarks[slot]) << slot;
        if (slot > 0) {
            // Strictly rising marks give every clip a From below its To.
            EXPECT_GT(f().soundmarks[slot].integer(), f().soundmarks[slot - 1].integer());
        }
    }
    // The array goes on to slot 36. These slots have to stay empty, not zero, which is a different
    // variant type.
    for (int slot = 28; slot < 37; ++slot) EXPECT_TRUE(f().soundmarks[slot].is_empty()) << slot;
}

TEST_F(PlayWindow, LoadOpensTheDeviceWithSevenAssignmentsInOrder) {
    using forms::Variant;
    // The whole log is compared, so an extra, missing or reordered assignment fails too. "open"
    // comes last, after everything it depends on has been set.
    const std::vector<mci::Assignment> expected = {
        {22, Variant::bstr("607418.dat")}, {24, Variant::boolean(false)}, {25, Variant::boolean(true)},
        {26, Variant::boolean(false)},     {21, Variant::bstr("WaveAudio")}, {39, Variant::i4(0)},
        {23, Variant::bstr("open")}};
    EXPECT_EQ(f().MMControl1.log(), expected);
    EXPECT_EQ(f().MMControl1.log()[2].value.integer(), -1);  // True is all bits set
    EXPECT_EQ(f().MMControl1.log()[2].value.type(), VarType::Bool);
    EXPECT_EQ(f().MMControl1.log()[5].value.type(), VarType::I4);
}

TEST_F(PlayWindow, LoadSetsTheFlagAndShowsTheBackdropFirst) {
    EXPECT_TRUE(winsys::screensaver_running());
    ASSERT_NE(f().Form2, nullptr);
    ASSERT_EQ(backend.shown().size(), 2u);
    // The backdrop has to be shown before the play window.
    EXPECT_EQ(backend.shown()[0], f().Form2.get());
    EXPECT_EQ(backend.shown()[1], &f());
    EXPECT_FALSE(f().Form2->settings().enabled);
    EXPECT_TRUE(f().Form2->settings().maximised);
    // Maximised, the backdrop takes the screen's width, while the play window keeps its fixed 633
    // x 472.
    EXPECT_EQ(f().Form2->width(), backend.screen_width());
    EXPECT_EQ(f().width(), 633);
    EXPECT_EQ(f().height(), 472);
    EXPECT_TRUE(f().settings().centred);
    EXPECT_FALSE(f().settings().show_in_taskbar);
    EXPECT_FALSE(f().Form2->settings().show_in_taskbar);
}

TEST_F(PlayWindow, AboutTextHasItsFivePartsAndTheLabelHoldsItHidden) {
    const std::string& t = f().abouttext;
    // Five carriage returns make six pieces, one of them empty because of the doubled return,
    // which leaves five parts with text.
    EXPECT_EQ(std::count(t.begin(), t.end(), '\r'), 5);
    EXPECT_EQ(t.find('\n'), std::string::npos);
    EXPECT_NE(t.front(), '\r');
    EXPECT_NE(t.back(), '\r');
    const auto last = t.rfind('\r');
    EXPECT_EQ(t[last - 1], '\r');  // two in a row before the copyright line
    // The search finds the first pair, so a match at last - 1 also proves that no earlier pair
    // exists.
    EXPECT_EQ(t.find("\r\r"), last - 1);
    EXPECT_NE(t.find("\rThanks to Tiko and Mirel Vantrell for testing!!\r"), std::string::npos);
    EXPECT_NE(t.find("\rTo make comments or suggestions, please use the above email address.\r\r"),
              std::string::npos);
    // Cuts out what stands between the first return and the one before "Thanks". With those at 10
    // and 30, it takes 30 - 10 - 1 = 19 characters from position 11.
    const std::string contact = t.substr(t.find('\r') + 1, t.find("\rThanks") - t.find('\r') - 1);
    EXPECT_NE(contact.find('@'), std::string::npos);
    EXPECT_EQ(contact.find(' '), std::string::npos);
    EXPECT_EQ(f().lblabout.caption(), t);
    EXPECT_FALSE(f().lblabout.visible());
}

// Only two controls take part in the Tab order, so a step in either direction leads to the other
// one.
TEST_F(PlayWindow, StartsWithTheFocusOnDummyAndTabMovesItBetweenTheTwo) {
    EXPECT_EQ(f().focus(), &f().dummy);
    backend.tab(f());
    run_events();
    EXPECT_EQ(f().focus(), &f().Text1);
    backend.tab(f());
    run_events();
    EXPECT_EQ(f().focus(), &f().dummy);
    backend.tab(f(), true);
    run_events();
    EXPECT_EQ(f().focus(), &f().Text1);
    backend.tab(f(), true);
    run_events();
    EXPECT_EQ(f().focus(), &f().dummy);
}

TEST_F(PlayWindow, LetterCardsCarryTheirKeywordsAndPictures) {
    EXPECT_EQ(f().imgarray.size(), 26u);
    EXPECT_EQ(f().imgarray(0).tag(), "apple");
    EXPECT_EQ(f().imgarray(10).tag(), "kaboom!");
    EXPECT_EQ(f().imgarray(20).tag(), "underwater");
    EXPECT_EQ(f().imgarray(25).tag(), "zebra");
    for (int i = 0; i < 26; ++i) {
        const auto& card = f().imgarray(i);
        EXPECT_FALSE(card.visible());
        // The cards only store a picture and a keyword for the main picture and label to take
        // over, so they stay hidden and disabled.
        EXPECT_FALSE(card.enabled());
        ASSERT_NE(card.picture(), nullptr);
        EXPECT_EQ(card.picture()->width(), 460);
        EXPECT_EQ(card.picture()->height(), 312);
        EXPECT_GE(card.bounds().x, f().width());  // right of the window
    }
    // One past each end of 0 to 25 raises the toolkit's error instead of reading outside the
    // array.
    EXPECT_THROW(f().imgarray(26), forms::RuntimeError);
    EXPECT_THROW(f().imgarray(-1), forms::RuntimeError);
    // Both controls sit out of sight but still take the focus, which decides whether a typed
    // character is answered.
    EXPECT_GE(f().Text1.bounds().y, f().height());  // below the window
    EXPECT_GE(f().dummy.bounds().y, f().height());
}

// The start screen, at the pixels that tell the layout (0x00RRGGBB).
TEST_F(PlayWindow, StartScreenLayout) {
    // These are screen colours with red in the high byte. An OleColor has red in the low byte, so
    // this blue is 0x00FFC0C0 as a BackColor.
    constexpr paint::Rgb blue = 0xC0C0FF, green = 0xC0FFC0, yellow = 0xEED983, black = 0x000000;
    struct Probe {
        int x, y;
        paint::Rgb colour;
        const char* what;
    };
    // Borders and rules are probed at their outer rows: a rule black at both 52 and 59 is 8 pixels
    // thick.
    const Probe probes[] = {
        {2, 2, blue, "margin top left"},       {630, 240, blue, "margin right"},
        {300, 468, blue, "margin bottom"},     {0, 471, blue, "margin corner"},
        {8, 240, black, "panel border left"},  {300, 9, black, "panel border top"},
        {100, 30, green, "panel under the title"}, {300, 52, black, "rule under title, top row"},
        {300, 59, black, "rule under title, bottom row"},
        {24, 240, black, "field border left"}, {40, 240, yellow, "field"},
        {600, 240, yellow, "field right of the picture"}, {30, 408, black, "second rule, top row"},
        {30, 415, black, "second rule, bottom row"}, {157, 420, black, "keyword box border"},
        {163, 440, black, "keyword box inside"},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(pixel(p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;
    }
    // The frame of the background photograph shows between the panel's and the field's borders.
    const paint::Rgb frame = pixel(19, 240);
    // The photograph has no single colour to expect here, so the pixel is only told apart from its
    // neighbours and checked for more green than red.
    EXPECT_NE(frame, green);
    EXPECT_NE(frame, yellow);
    EXPECT_GT((frame >> 8) & 0xFF, (frame >> 16) & 0xFF);  // greenish
    // The title picture in the main picture area, at its own size, but for the strip the keyword
    // box covers.
    const auto& title = *f().Mainpic.picture();
    // The picture starts at y = 80 and the keyword box at y = 380, so rows 0 to 299 are uncovered.
    // Steps of 13 and 17 sample them without reading every pixel.
    for (int y = 0; y < 300; y += 13) {
        for (int x = 0; x < 460; x += 17) {
            // The mask drops the alpha byte, which screen pixels do not carry.
            ASSERT_EQ(pixel(88 + x, 80 + y), title.at(x, y) & 0xFFFFFF) << x << "," << y;
        }
    }
    // Text: white letters in the keyword label, dark letters in the title.
    int white = 0, dark_title = 0;
    // Counting pixels of the text colour shows that text was drawn without fixing the exact letter
    // shapes.
    for (int y = 384; y < 449; ++y)
        for (int x = 160; x < 473; ++x) white += pixel(x, y) == 0xFFFFFF;
    for (int y = 16; y < 52; ++y)
        for (int x = 150; x < 480; ++x) dark_title += pixel(x, y) == black;
    EXPECT_GT(white, 300);
    EXPECT_GT(dark_title, 300);
}

TEST_F(PlayWindow, AClickAnywhereButTheTwoSmallPicturesRunsNothing) {
    // The last three places lie one pixel outside the small pictures, which cover x 512 to 583 and
    // y 16 to 50 together.
    const struct {
        int x, y;
        const char* what;
    } places[] = {{2, 2, "margin"},          {30, 30, "panel"},         {300, 30, "title"},
                  {300, 56, "rule"},         {19, 240, "photograph"},   {40, 240, "field"},
                  {300, 200, "main picture"}, {300, 420, "keyword"},    {157, 440, "keyword box"},
                  {511, 30, "left of about"}, {584, 30, "right of exit"}, {530, 51, "below about"}};
    const auto colour = f().BackColor();
    for (const auto& p : places) {
        click(p.x, p.y);
        EXPECT_FALSE(panel_shown()) << p.what;
        EXPECT_EQ(f().lblName.caption(), "press a key!") << p.what;
        EXPECT_EQ(f().BackColor(), colour) << p.what;
        EXPECT_EQ(f().focus(), &f().dummy) << p.what;
        // The seven assignments made at load are still the only ones, so no click reached the
        // sound control.
        EXPECT_EQ(f().MMControl1.log().size(), 7u) << p.what;
    }
    // The backdrop runs nothing either.
    backend.click(*f().Form2, 5, 5);
    // The click is only queued until the event loop runs, so the check has to come after this.
    run_events();
    EXPECT_FALSE(panel_shown());
}

}  // namespace

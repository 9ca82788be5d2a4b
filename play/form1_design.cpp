// The window description of the play window and the backdrop: kinds, places and sizes (in
// twips), colours, fonts, pictures, the drawing order, the tab order and the letter cards.
#include "assets/stored.h"
#include "play/form1.h"
#include "play/form2.h"

#include <array>
#include <cstdio>
#include <string>

namespace play {

namespace {

// An OleColor holds red in its lowest byte, then green, then blue, the reverse of RRGGBB. So
// 0x00FFC0C0 is red 192, green 192, blue 255, and kPaleYellow is red 238, green 217, blue 131.
constexpr forms::OleColor kPaleBlue = 0x00FFC0C0;
constexpr forms::OleColor kPaleGreen = 0x00C0FFC0;
constexpr forms::OleColor kPaleYellow = 0x0083D9EE;
constexpr forms::OleColor kBlack = 0x00000000;
constexpr forms::OleColor kWhite = 0x00FFFFFF;

constexpr const char* kFace = "Arial Rounded MT Bold";

// The keyword of each letter card, a to z; each card's tag.
constexpr std::array<const char*, 26> kKeywords = {
    "apple", "bee",  "cow",   "dog",     "elephant", "frog",       "gong",   "harp",  "icicle",
    "joker", "kaboom!", "lamb", "monkey", "nest",    "owl",        "pig",    "queen", "rooster",
    "snake", "train", "underwater", "violin", "whale", "xylophone", "yawn",  "zebra"};

pictures::PicturePtr gif(const char* name) {
    return pictures::decode_gif(assets::stored_file(std::string("Form1/") + name));
}

// At 15 twips to a pixel the window is 633 by 472 pixels; an element placed beyond 9495 across or
// 7080 down falls outside it.
forms::Window::Settings form1_settings() {
    return {.caption = "dim s", .width = forms::px(9495), .height = forms::px(7080), .borderless = true,
            .show_in_taskbar = false, .centred = true, .back_colour = kPaleBlue};
}

// The back colour must stay the one form1_settings uses, or the play window's margin stands out
// against the backdrop.
forms::Window::Settings form2_settings() {
    return {.caption = "Form2", .borderless = true, .show_in_taskbar = false, .maximised = true,
            .enabled = false, .back_colour = kPaleBlue};
}

}  // namespace

// Members are built in the order form1.h declares them, which this list follows. imgarray is left
// out, so it is default-constructed and gets its cards in the body.
Form1::Form1()
    : forms::Window("Form1", form1_settings()),
      Shape1("Shape1", {120, 120, 9255, 6855}, {.back_opaque = true, .back = kPaleGreen, .border_width = 8, .border = kBlack}),
      Label4("Label4", {120, 240, 9255, 555}, "Zumblefitz! v2.0.", {.font = {kFace, 20.25, true}, .fore = forms::kButtonText, .opaque = false}),
      Image2("Image2", {7680, 240, 540, 525}, false, gif("Image2.gif")),
      Image1("Image1", {8220, 240, 540, 525}, false, gif("Image1.gif")),
      Line1("Line1", 120, 840, 9360, 840, 8, forms::kWindowText),
      Image3("Image3", {240, 840, 9075, 5355}, true, pictures::decode_jpeg(assets::stored_file("Form1/Image3.jpg"))),
      Shape3("Shape3", {360, 1080, 8775, 4935}, {.back_opaque = true, .back = kPaleYellow, .border_width = 8, .border = forms::kWindowText}),
      Mainpic("Mainpic", {1320, 1200, 6900, 4680}, false, gif("Mainpic.gif")),
      lblabout("lblabout", {660, 1260, 8175, 4455}, "", {.font = {kFace, 14.25, true}, .fore = forms::kWindowText, .back = kPaleYellow, .opaque = true}),
      imgtiko("imgtiko", {660, 4500, 1290, 1290}, false, gif("imgtiko.gif")),
      imgmirel("imgmirel", {7560, 4500, 1290, 1290}, false, gif("imgmirel.gif")),
      Shape4("Shape4", {2340, 5700, 4815, 1095}, {.fill_solid = true, .fill = kBlack, .border_width = 3, .border = forms::kWindowText}),
      lblName("lblName", {2400, 5760, 4695, 975}, "press a key!", {.font = {kFace, 36, true}, .fore = kWhite, .back = kBlack, .opaque = true}),
      Line2("Line2", 120, 6180, 9360, 6180, 8, forms::kWindowText),
      imgtitle("imgtitle", {9540, 5760, 675, 375}, true, gif("imgtitle.gif")),
      Text1("Text1", {2820, 9240, 1215, 495}, "Text1"),
      dummy("dummy", {600, 9360, 1215, 495}, "Dummy"),
      Timer1("Timer1", 150, true),
      MMControl1("MMControl1", {7320, 6300, 3555, 495}) {
    // The letter cards: two columns right of the window, 13 rows.
    for (int i = 0; i < 26; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "imgarray%02d.gif", i);
        // Even indexes go to the left column, odd ones to the right. Card 25 lands in column 1,
        // row 12, at 10260, 5340; even the left column, at 9540, starts past the window's right
        // edge.
        auto card = std::make_unique<forms::PictureHolder>(
            "imgarray", forms::TwipsRect{9540 + 720 * (i % 2), 300 + 420 * (i / 2), 675, 375}, true, gif(name));
        card->set_visible(false);
        card->set_enabled(false);
        // Picture, keyword and array position share one index, counted from a: card 7 is h, with
        // "harp". Reordering kKeywords or the picture files alone would pair letters with the
        // wrong words.
        card->set_tag(kKeywords[static_cast<std::size_t>(i)]);
        imgarray.add(std::move(card));
    }
    // These start hidden because they stand ahead of Mainpic in the drawing order: lblabout would
    // cover all but a few pixels of its height.
    imgtitle.set_visible(false);
    lblabout.set_visible(false);
    imgtiko.set_visible(false);
    imgmirel.set_visible(false);

    set_icon(pictures::decode_icon(assets::stored_file("Form1/Form1.ico")));

    // Front to back. The hidden holders are never drawn but belong to the window all the same.
    std::vector<forms::Element*> order = {&imgmirel, &imgtiko, &lblabout, &lblName, &Shape4, &Line2,  &Image2,
                                          &Image1,   &Label4,  &Mainpic,  &Line1,   &Shape3, &Image3, &Shape1};
    // The cards go behind Shape1, and must already be in imgarray, since its size bounds this
    // loop.
    for (std::size_t i = 0; i < imgarray.size(); ++i) order.push_back(&imgarray(static_cast<int>(i)));
    order.push_back(&imgtitle);
    set_drawing_order(std::move(order));
    set_tab_order({&MMControl1, &dummy, &Text1});
    add_timer(Timer1);

    // Each handler captures this, and the drawing order holds element addresses, so the window
    // must stay at one address for as long as they are in use.
    on_load = [this] { Form_Load(); };
    Image1.on_click = [this] { Image1_Click(); };
    Image2.on_click = [this] { Image2_Click(); };
    // KeyAscii passes by reference, so a change made in Text1_KeyPress reaches the text box's
    // caller.
    Text1.on_key_press = [this](std::int16_t& KeyAscii) { Text1_KeyPress(KeyAscii); };
    Timer1.on_timer = [this] { Timer1_Timer(); };
}

Form2::Form2() : forms::Window("Form2", form2_settings()) {}

}  // namespace play

// The procedures of the play window.
#include "play/form1.h"

#include "platform/forms/runtime.h"
#include "platform/system/system.h"

namespace play {

namespace {

// The millisecond marks of the sound file "607418.dat": clip i runs from mark i to mark i + 1;
// clips 0 to 25 are the letters a to z, clip 26 the general clip.
constexpr std::int16_t kMarks[28] = {0,     586,   1525,  2584,  2950,  4003,  4454,  6149,  7499,  8305,
                                     9406,  10611, 11051, 11952, 12994, 13597, 14574, 16053, 18104, 19166,
                                     20552, 21583, 22957, 24661, 25307, 26283, 27500, 28507};

const char kCr = '\r';

// The about panel's text, in Windows-1252 ("\xA9" is the copyright sign).
std::string about_text() {
    const std::string introduction =
        "Zumblefitz! is a keyboard toy for small children: every key brings a new colour, and every "
        "letter a picture, its word and its sound. We would love to hear how your child gets on with "
        "it: write to us at the address below.";
    const std::string contact = "zumblefitz@quillmoor.example";
    const std::string thanks = "Thanks to Tiko and Mirel Vantrell for testing!!";
    const std::string comments = "To make comments or suggestions, please use the above email address.";
    const std::string copyright = "Copyright \xA9 2026 Quillmoor School";
    return introduction + kCr + contact + kCr + thanks + kCr + comments + kCr + kCr + copyright;
}

}  // namespace

void Form1::Form_Load() {
    // 1. The clip table.
    for (std::size_t slot = 0; slot < 28; ++slot) soundmarks[slot] = forms::Variant::i2(kMarks[slot]);

    // 2. The wave-audio device, opened on the sound file in the current directory.
    using forms::Variant;
    MMControl1.set_property(mci::kFileName, Variant::bstr("607418.dat"));
    MMControl1.set_property(mci::kNotify, Variant::boolean(false));
    MMControl1.set_property(mci::kWait, Variant::boolean(true));
    MMControl1.set_property(mci::kShareable, Variant::boolean(false));
    MMControl1.set_property(mci::kDeviceType, Variant::bstr("WaveAudio"));
    MMControl1.set_property(mci::kTimeFormat, Variant::i4(0));
    MMControl1.set_property(mci::kCommand, Variant::bstr("open"));

    // 3. The backdrop, shown before the play window so that the play window stands in front.
    Form2 = std::make_unique<play::Form2>();
    forms::Application::current().show(*Form2);

    // 4. The screen-saver-running flag.
    std::int32_t previous = 0;
    winsys::SystemParametersInfoA(winsys::SPI_SETSCREENSAVERRUNNING, static_cast<std::uint32_t>(-1), &previous, 0);

    // 5. and 6. The about text, into the hidden about label.
    abouttext = about_text();
    lblabout.set_caption(abouttext);
}

void Form1::Image1_Click() {
    std::int32_t previous = 0;
    winsys::SystemParametersInfoA(winsys::SPI_SETSCREENSAVERRUNNING, 0, &previous, 0);
    forms::End();
}

void Form1::Image2_Click() {
    Mainpic.set_picture(imgtitle.picture());
    lblName.set_caption("press a key!");
    lblabout.set_visible(true);
    imgtiko.set_visible(true);
    imgmirel.set_visible(true);
}

void Form1::Text1_KeyPress(std::int16_t& KeyAscii) {
    if (KeyAscii >= 65 && KeyAscii <= 90) KeyAscii = forms::add16(KeyAscii, 32);
    const bool letter = KeyAscii >= 97 && KeyAscii <= 122;

    lblabout.set_visible(false);
    imgtiko.set_visible(false);
    imgmirel.set_visible(false);

    // A new colour: three draws first, then each channel the draw times 255, rounded once.
    const float r1 = winsys::Rnd();
    const float r2 = winsys::Rnd();
    const float r3 = winsys::Rnd();
    const auto blue = static_cast<std::uint32_t>(forms::cint16(static_cast<double>(r3) * 255.0));
    const auto green = static_cast<std::uint32_t>(forms::cint16(static_cast<double>(r2) * 255.0));
    const auto red = static_cast<std::uint32_t>(forms::cint16(static_cast<double>(r1) * 255.0));
    set_BackColor((blue << 16) | (green << 8) | red);
    Form2->set_BackColor(BackColor());

    Text1.set_text("");
    dummy.SetFocus();

    if (letter) {
        keyindex = forms::sub16(KeyAscii, 97);
        Mainpic.set_picture(imgarray(keyindex).picture());
        lblName.set_caption(imgarray(keyindex).tag());
    } else {
        keyindex = 26;
    }
    playsound();
}

void Form1::Timer1_Timer() {
    tickcount = forms::add16(tickcount, 1);
    if (tickcount != 3) return;
    tickcount = 0;
    Text1.SetFocus();
}

const forms::Variant& Form1::soundmark(std::int16_t slot) const {
    if (slot < 0 || slot >= static_cast<std::int16_t>(soundmarks.size())) {
        forms::raise_error(forms::ErrorNumber::SubscriptOutOfRange);
    }
    return soundmarks[static_cast<std::size_t>(slot)];
}

void Form1::playsound() {
    // Other procedures may run here, a character among them, and change keyindex.
    forms::DoEvents();
    using forms::Variant;
    MMControl1.set_property(mci::kFrom, Variant::i4(soundmark(keyindex).integer()));
    MMControl1.set_property(mci::kTo, Variant::i4(soundmark(forms::add16(keyindex, 1)).integer()));
    MMControl1.set_property(mci::kCommand, Variant::bstr("play"));
}

}  // namespace play

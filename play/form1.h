// The play window: every element of the play screen, its four fields and its procedures.
//
// A child types; each letter puts up its letter card's picture and keyword and plays its clip,
// every character gives both windows a new colour. A timer hands the keyboard focus back to the
// text box every third tick, so one character gets through per hand-back. The about picture
// shows the about panel; the exit picture ends the program.
#pragma once

#include "platform/forms/forms.h"
#include "platform/forms/variant.h"
#include "platform/mci/mci.h"
#include "play/form2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace play {

class Form1 : public forms::Window {
public:
    // Creates the window from its description, every picture in its holder. Form_Load runs when
    // the application first shows it.
    Form1();

    // --- Elements, in the order of the window description ---
    // The visible screen, from the top of the window downwards.
    forms::Shape Shape1;             // the pale green panel
    forms::Label Label4;             // the title
    forms::PictureHolder Image2;     // the about picture
    forms::PictureHolder Image1;     // the exit picture
    forms::Line Line1;               // the rule under the title
    forms::PictureHolder Image3;     // the background photograph, stretched
    forms::Shape Shape3;             // the pale yellow field
    forms::PictureHolder Mainpic;    // the main picture area
    forms::Label lblabout;           // the about label (about panel)
    forms::PictureHolder imgtiko;    // first tester picture (about panel)
    forms::PictureHolder imgmirel;   // second tester picture (about panel)
    forms::Shape Shape4;             // the black keyword box
    forms::Label lblName;            // the keyword label
    forms::Line Line2;               // the rule behind the keyword box
    // Never seen: right of or below the visible window, or hidden.
    forms::ControlArray<forms::PictureHolder> imgarray;  // the 26 letter cards, a to z
    forms::PictureHolder imgtitle;   // the about panel's source of the title picture
    forms::TextBox Text1;            // where typed characters arrive
    forms::CommandButton dummy;      // holds the focus between answered characters
    forms::Timer Timer1;             // the focus timer, 150 ms
    mci::MMControl MMControl1;       // the wave-audio device

    // The backdrop; it exists from the third step of Form_Load on.
    std::unique_ptr<play::Form2> Form2;

    // --- Fields ---
    std::array<forms::Variant, 37> soundmarks{};  // millisecond marks of the clips, slots 0 to 27
    std::int16_t keyindex = 0;                    // the current letter card and clip: 0-25, or 26
    std::int16_t tickcount = 0;                   // ticks since the last focus hand-back: 0-2
    std::string abouttext;                        // the about panel's text (Windows-1252)

    // --- Procedures ---
    void Form_Load();
    void Image1_Click();
    void Image2_Click();
    void Text1_KeyPress(std::int16_t& KeyAscii);
    void Timer1_Timer();

private:
    void playsound();
    // The mark in a slot of soundmarks; a slot outside the table is a run-time error.
    const forms::Variant& soundmark(std::int16_t slot) const;
};

}  // namespace play

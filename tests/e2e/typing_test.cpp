// Typing on the real keyboard of a real X server: what each answered character puts on the screen
// (its letter card's picture and keyword, its colour on both windows) and what the sound device
// plays (exactly its clip of the sound file); and the focus gate, which answers one character per
// focus hand-back however fast the keys come or however long a key is held.
#include "harness.h"
#include "session_test.h"
#include "toy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <iostream>
#include <set>
#include <span>
#include <thread>

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

// The focus comes back to the text box every 450 ms; this long after an answer (or after the
// window shows) the next character is answered.
constexpr Millis kHandBack = 550ms;
// Time enough for the first hand-back on a busy machine too; until a character comes, the focus
// stays with the text box.
constexpr Millis kGateOpen = 1s;

// Waits until the device has played clip `clip`, from byte `from` of what it wrote on, and a tenth
// of a second after it; then checks that nothing else played around the clip.
void expect_clip_played(const Session& session, std::size_t from, const SoundFile& sound, int clip) {
    SCOPED_TRACE("clip " + std::to_string(clip));
    const std::span<const std::uint8_t> core = sound.clip_core(clip);
    // Found by its first sounding bytes (quick to look for among silence), then compared whole.
    const auto sounding = static_cast<std::size_t>(
        std::find_if(core.begin(), core.end(), [](std::uint8_t b) { return b != 0; }) - core.begin());
    const auto probe = core.subspan(sounding, std::min<std::size_t>(256, core.size() - sounding));
    std::size_t at = 0;
    const auto played = session.wait_for_audio(
        [&](const std::vector<std::uint8_t>& captured) {
            if (captured.size() < from + sounding) return false;
            const auto found = std::search(captured.begin() + static_cast<std::ptrdiff_t>(from + sounding), captured.end(),
                                           probe.begin(), probe.end());
            if (found == captured.end()) return false;
            at = static_cast<std::size_t>(found - captured.begin()) - sounding;
            return captured.size() >= at + core.size() + sound.bytes_per_second() / 10 &&
                   std::equal(core.begin(), core.end(), captured.begin() + static_cast<std::ptrdiff_t>(at));
        },
        5s);
    ASSERT_TRUE(played.has_value()) << "the clip's samples were not played, all of them in a row";
    const auto silent = [&](std::size_t first, std::size_t last) {
        return std::all_of(played->begin() + static_cast<std::ptrdiff_t>(first), played->begin() + static_cast<std::ptrdiff_t>(last),
                           [](std::uint8_t b) { return b == 0; });
    };
    const std::size_t slack = sound.block();
    EXPECT_TRUE(silent(from, at >= from + slack ? at - slack : from)) << "something else played before the clip";
    EXPECT_TRUE(silent(at + core.size() + slack, played->size())) << "something else played after the clip";
}

class Typing : public SessionTest {
protected:
    void SetUp() override {
        if (!sound.usable()) GTEST_SKIP() << "no 16-bit sound file at " << ZUMBLE_SOUND_FILE;
        SessionTest::SetUp();
    }
    SoundFile sound;
};

INSTANTIATE_TEST_SUITE_P(, Typing, ::testing::Values(false, true), window_manager_name);

// Each character in turn, each once the focus is back: the first letter, a capital (folded to the
// last letter) and a digit (the general clip; picture and keyword stay).
TEST_P(Typing, EachAnsweredCharacterShowsItsCardAndColourAndPlaysItsClip) {
    struct Case {
        const char* typed;
        char card;  // the letter card shown; 0: the picture and keyword stay
        int clip;
    };
    const Case cases[] = {{"a", 'a', 0}, {"Z", 'z', 25}, {"5", 0, 26}};

    auto answered = Clock::now();  // the window showed
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed ") + c.typed);
        ++n;
        std::this_thread::sleep_until(answered + kHandBack);
        const Image before = session->play_pixels();
        const std::size_t from = session->captured_audio().size();
        // Typed again should a busy machine have kept the focus from coming back in time.
        ASSERT_TRUE(session->type_until_changed(c.typed).has_value()) << "not answered";

        const std::uint32_t colour = sequence_colour(n);
        ASSERT_TRUE(wait_until([&] { return session->play_pixel(kMarginX, kMarginY) == colour; }, 3s))
            << "colour " << std::hex << session->play_pixel(kMarginX, kMarginY) << ", want " << colour;
        answered = Clock::now();
        ASSERT_TRUE(wait_until([&] { return session->x().pixel(5, session->backdrop().height - 5) == colour; }, 1s))
            << "the backdrop's colour";

        std::optional<Image> after;
        if (c.card != 0) {
            // The whole answer is painted once the card is there.
            const auto card = card_picture(c.card);
            ASSERT_TRUE(wait_until(
                [&] {
                    after = session->play_pixels();
                    return picture_mismatches(*after, kMainPictureX, kMainPictureY, *card, kMainPictureRows) == 0;
                },
                2s))
                << picture_mismatches(*after, kMainPictureX, kMainPictureY, *card, kMainPictureRows)
                << " pixels differ from the letter card";
            const Image keyword = keyword_box(*after);
            EXPECT_NE(keyword, keyword_box(before)) << "the keyword did not change";
            EXPECT_GT(std::count(keyword.pixels.begin(), keyword.pixels.end(), 0xFFFFFFu), 300) << "no white lettering";
        } else {
            std::this_thread::sleep_for(300ms);  // time for a wrong change to show
            after = session->play_pixels();
            EXPECT_EQ(after->crop(kMainPictureX, kMainPictureY, 460, kMainPictureRows),
                      before.crop(kMainPictureX, kMainPictureY, 460, kMainPictureRows))
                << "the picture changed";
            EXPECT_EQ(keyword_box(*after), keyword_box(before)) << "the keyword changed";
        }

        expect_clip_played(*session, from, sound, c.clip);
        if (HasFatalFailure()) return;
    }
}

// The answers that a run of keys gets: the distinct window colours seen while `keys` runs and for
// a while after it, as indices into the sequence (0 the start colour, -1 a colour not in it).
std::set<int> answers_while(Session& session, const std::function<void()>& keys, Millis after = 700ms) {
    std::set<int> seen;
    std::atomic<bool> pressed = false;
    std::exception_ptr failed;
    // xdotool runs as processes of their own; the sampling here uses the session's X connection,
    // which the pressing thread leaves alone.
    std::thread pressing([&] {
        try {
            keys();
        } catch (...) {
            failed = std::current_exception();
        }
        pressed = true;
    });
    const auto sample = [&] {
        seen.insert(sequence_index(session.play_pixel(kMarginX, kMarginY)));
        std::this_thread::sleep_for(2ms);
    };
    while (!pressed) sample();
    pressing.join();
    if (failed) std::rethrow_exception(failed);
    const auto end = Clock::now() + after;
    while (Clock::now() < end) sample();
    return seen;
}

// Ten keys within 200 ms: answered at once, and once more if the focus comes back during the
// burst; the rest fall on the button that answers nothing.
TEST(TypingGate, ABurstOfKeysGetsOneAnswerPerHandBack) {
    Session session(Session::Options{});
    session.start();
    std::this_thread::sleep_for(kGateOpen);
    Clock::duration burst{};
    const std::set<int> seen = answers_while(session, [&] {
        const auto start = Clock::now();
        session.type("qwertyuiop", 20);
        burst = Clock::now() - start;
    });
    // A busy machine may stretch the burst over more hand-backs (one every 450 ms).
    const int most = 2 + static_cast<int>(burst / 450ms);
    EXPECT_FALSE(seen.contains(-1)) << "a colour not in the sequence";
    const int last = *seen.rbegin();
    EXPECT_GE(last, 1) << "the burst was not answered";
    EXPECT_LE(last, most) << "answered " << last << " times in "
                          << std::chrono::duration_cast<Millis>(burst).count() << " ms";
    if (HasFailure()) std::cerr << session.logs();
}

// A key held for 1.5 s repeats (after about 660 ms, then every 40 ms): answered when pressed, then
// about once per 450 ms while its repeats come.
TEST(TypingGate, AHeldKeyGetsAtMostOneAnswerPerHandBack) {
    Session session(Session::Options{});
    session.start();
    std::this_thread::sleep_for(kGateOpen);
    const std::set<int> seen = answers_while(session, [&] {
        session.key_down("b");
        std::this_thread::sleep_for(1500ms);
        session.key_up("b");
    });
    EXPECT_FALSE(seen.contains(-1)) << "a colour not in the sequence";
    const int last = *seen.rbegin();
    EXPECT_GE(last, 2) << "the repeats were not answered";
    EXPECT_LE(last, 5) << "answered " << last << " times";
    // Every answer in between was seen on its own: no two came together.
    for (int n = 1; n < last; ++n) EXPECT_TRUE(seen.contains(n)) << "answer " << n << " was not seen";
    if (HasFailure()) std::cerr << session.logs();
}

}  // namespace

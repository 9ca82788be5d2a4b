// The Windows program under wine, driven with real input on a private X display: its two windows,
// its answer to typed keys (pixel for pixel what the same program paints on Linux), the clips it
// plays, and the screen-saver flag it holds while it runs.
#include "tests/win/wine_session.h"

#include "tests/clip_marks.h"

#include "assets/stored.h"
#include "platform/forms/forms.h"
#include "platform/forms/headless.h"
#include "platform/mci/mci.h"
#include "platform/pictures/picture.h"
#include "platform/system/system.h"
#include "play/form1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <span>
#include <sstream>

namespace {

using namespace wintest;
namespace fs = std::filesystem;

const std::string kWinBuild = ZUMBLE_WIN_BUILD_DIR;
const std::string kZumble = kWinBuild + "/zumble.exe";
const std::string kFlagReader = kWinBuild + "/tests/win/spi_flag.exe";

constexpr int kScreenW = 1024, kScreenH = 768;
constexpr int kPlayW = 633, kPlayH = 472;
constexpr int kPlayX = (kScreenW - kPlayW) / 2, kPlayY = (kScreenH - kPlayH) / 2;

// The same program on the headless toolkit: what its play window and backdrop must show.
class LinuxScreen {
public:
    LinuxScreen() {
        mci::set_audio_output(nullptr);
        winsys::set_desktop(nullptr);
        winsys::random_sequence() = winsys::Random{};
        form_ = std::make_unique<play::Form1>();
        app_.show(*form_);
        app_.repaint();
    }
    // A character that reaches the text box.
    void type(std::uint16_t code) {
        form_->Text1.SetFocus();
        backend_.type(*form_, code);
        forms::Event e;
        while (backend_.poll_event(e)) {
            app_.dispatch(e);
            app_.repaint();
        }
    }
    const paint::PixelBuffer& play() const { return backend_.buffer(*form_); }
    std::uint32_t backdrop() const { return forms::to_rgb(form_->Form2->BackColor()); }

private:
    forms::HeadlessBackend backend_{kScreenW, kScreenH};
    forms::Application app_{backend_};
    std::unique_ptr<play::Form1> form_;
};

// How many pixels of the play window on the screen differ from the Linux rendering, with the
// first few for the message.
struct Difference {
    int count = 0;
    std::string where;
};
Difference compare(const Image& shot, const paint::PixelBuffer& expected) {
    Difference d;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (shot.at(x, y) == (expected.at(x, y) & 0xFFFFFFu)) continue;
            if (++d.count <= 5) {
                std::ostringstream s;
                s << " (" << x << "," << y << ") screen " << std::hex << shot.at(x, y) << " wanted " << expected.at(x, y);
                d.where += s.str();
            }
        }
    }
    return d;
}

class UnderWine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            session_ = std::make_unique<WineSession>();
        } catch (const std::exception& e) {
            setup_error_ = e.what();
        }
    }
    static void TearDownTestSuite() { session_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(session_) << setup_error_;
        std::error_code ignored;
        fs::remove(session_->sound_capture(), ignored);
        program_ = session_->start(kZumble, "zumble.log");
        ASSERT_TRUE(wait_until([&] { return play_window() && backdrop(); }, 30s)) << "the two windows did not come up";
    }
    void TearDown() override {
        if (session_) session_->stop_wine();
        program_.reset();
    }

    WineSession& wine() { return *session_; }

    std::optional<XWindow> window_named(const std::string& name) {
        for (const XWindow& w : session_->windows_of("zumble")) {
            if (w.name == name) return w;
        }
        return std::nullopt;
    }
    std::optional<XWindow> play_window() { return window_named("dim s"); }
    std::optional<XWindow> backdrop() { return window_named("Form2"); }

    // The screen-saver flag as the system holds it: "1" set, "0" clear.
    std::string flag() {
        std::string out = session_->run(kFlagReader);
        while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
        return out;
    }

    // The play window on the screen matches `expected` within a few seconds.
    ::testing::AssertionResult shows(const LinuxScreen& expected, const std::string& step) {
        Difference last;
        const bool matched = wait_until([&] {
            last = compare(session_->screenshot(kPlayX, kPlayY, kPlayW, kPlayH), expected.play());
            return last.count == 0;
        }, 5s);
        if (!matched) return ::testing::AssertionFailure() << step << ": " << last.count << " pixels differ:" << last.where;
        const std::uint32_t back = session_->screenshot(4, 4, 1, 1).at(0, 0);
        if (back != expected.backdrop()) {
            return ::testing::AssertionFailure() << step << ": the backdrop shows " << std::hex << back << ", not "
                                                 << expected.backdrop();
        }
        return ::testing::AssertionSuccess();
    }

    // The pointer on the play window: with no window manager, wine's keyboard focus follows it.
    void point_at_play_window() { session_->xdotool({"mousemove", std::to_string(kScreenW / 2), std::to_string(kScreenH / 2)}); }
    // Long enough for the focus timer to hand the focus back to the text box (every third tick).
    static void let_focus_come_back() { std::this_thread::sleep_for(700ms); }

    // Presses a key once the focus is back, and again if the play window did not change: on a
    // loaded machine a key can come before the hand-back, or be lost while xdotool maps a
    // keysym the keyboard lacks. Only an unanswered key is pressed again.
    bool press_until_answered(const std::string& key) {
        const Image before = session_->screenshot(kPlayX, kPlayY, kPlayW, kPlayH);
        for (int attempt = 0; attempt < 4; ++attempt) {
            let_focus_come_back();
            session_->xdotool({"key", key});
            if (wait_until([&] { return session_->screenshot(kPlayX, kPlayY, kPlayW, kPlayH) != before; }, 3s)) return true;
        }
        return false;
    }

    std::unique_ptr<Process> program_;
    static inline std::unique_ptr<WineSession> session_;
    static inline std::string setup_error_;
};

TEST_F(UnderWine, StartsWithTwoBorderlessWindowsOutOfTheTaskBarAndTheFlagSet) {
    const std::vector<XWindow> windows = wine().windows_of("zumble");
    const auto index = [&](const std::string& name) {
        return std::find_if(windows.begin(), windows.end(), [&](const XWindow& w) { return w.name == name; }) - windows.begin();
    };
    const XWindow play = *play_window(), back = *backdrop();
    EXPECT_EQ((std::vector<int>{play.x, play.y, play.width, play.height}), (std::vector<int>{kPlayX, kPlayY, kPlayW, kPlayH}));
    EXPECT_EQ((std::vector<int>{back.x, back.y, back.width, back.height}), (std::vector<int>{0, 0, kScreenW, kScreenH}));
    EXPECT_GT(index("dim s"), index("Form2")) << "the play window stands in front of the backdrop";

    // A property's 32-bit items, unsigned as the window manager reads them.
    const auto property = [&](XId window, const char* name) {
        const std::vector<long> items = wine().x().longs(window, name).value_or(std::vector<long>{});
        return std::vector<unsigned long>(items.begin(), items.end());
    };
    for (const XWindow& w : {play, back}) {
        const auto motif = property(w.id, "_MOTIF_WM_HINTS");  // flags, functions, decorations, ...
        ASSERT_GE(motif.size(), 3u) << w.name;
        EXPECT_TRUE(motif[0] & 2) << w.name << ": decorations are given";
        EXPECT_EQ(motif[2], 0u) << w.name << ": no decorations";
        const auto state = wine().x().atoms(w.id, "_NET_WM_STATE");
        EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR"), state.end()) << w.name;
    }

    // The window icon is the executable's: both images of the stored icon, pixel for pixel.
    const auto icon = property(play.id, "_NET_WM_ICON");  // width, height, pixels, ...
    for (const pictures::PicturePtr& image : pictures::decode_icon(assets::stored_file("Form1/Form1.ico"))) {
        const auto w = static_cast<unsigned long>(image->width()), h = static_cast<unsigned long>(image->height());
        std::size_t at = 0;
        while (at + 2 <= icon.size() && !(icon[at] == w && icon[at + 1] == h)) at += 2 + icon[at] * icon[at + 1];
        ASSERT_LE(at + 2 + w * h, icon.size()) << "no " << w << " x " << h << " image in the window icon";
        int differ = 0;
        for (int y = 0; y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x) {
                const auto shown = static_cast<std::uint32_t>(icon[at + 2 + static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)]);
                const std::uint32_t stored = image->at(x, y);
                const bool opaque = stored >> 24 != 0;
                if (opaque != (shown >> 24 != 0) || (opaque && (shown & 0xFFFFFFu) != (stored & 0xFFFFFFu))) ++differ;
            }
        }
        EXPECT_EQ(differ, 0) << w << " x " << h << " icon image";
    }

    EXPECT_TRUE(shows(LinuxScreen(), "the start screen"));
    EXPECT_EQ(flag(), "1") << "the screen-saver flag while the program runs";

    // The backdrop is disabled: a click on it runs nothing and leaves it behind.
    wine().xdotool({"mousemove", "20", "20", "click", "1"});
    std::this_thread::sleep_for(300ms);
    const std::vector<XWindow> after = wine().windows_of("zumble");
    const auto play_at = std::find_if(after.begin(), after.end(), [](const XWindow& w) { return w.name == "dim s"; });
    const auto back_at = std::find_if(after.begin(), after.end(), [](const XWindow& w) { return w.name == "Form2"; });
    EXPECT_GT(play_at - after.begin(), back_at - after.begin()) << "the play window is still in front";
    EXPECT_TRUE(shows(LinuxScreen(), "after a click on the backdrop"));

    // Ended any other way than by the exit picture, the program leaves the flag set.
    program_->kill();
    ASSERT_TRUE(wait_until([&] { return wine().windows_of("zumble").empty(); }, 10s));
    EXPECT_EQ(flag(), "1") << "the flag after the program was killed";
}

TEST_F(UnderWine, TypedKeysChangeTheScreenAsOnLinux) {
    LinuxScreen linux;
    point_at_play_window();

    // Letters in either case, a digit and a character beyond ASCII (Windows-1252 233).
    const std::vector<std::pair<std::string, std::uint16_t>> keys = {{"b", 'b'}, {"Z", 'Z'}, {"1", '1'}, {"eacute", 0xE9}};
    for (const auto& [key, code] : keys) {
        ASSERT_TRUE(press_until_answered(key)) << "key " << key;
        linux.type(code);
        ASSERT_TRUE(shows(linux, "after key " + key));
    }

    // Tab moves the focus; it is no character: nothing is recoloured.
    let_focus_come_back();
    wine().xdotool({"key", "Tab"});
    std::this_thread::sleep_for(400ms);
    EXPECT_TRUE(shows(linux, "after Tab"));

    // Typed together, the second character gets through only because Shift+Tab gave the focus
    // back to the text box: the first one moved it to the button, and no tick comes between keys.
    let_focus_come_back();
    wine().xdotool({"key", "--delay", "0", "f", "shift+Tab", "g"});
    linux.type('f');
    linux.type('g');
    EXPECT_TRUE(shows(linux, "after f, Shift+Tab, g"));
}

TEST_F(UnderWine, PlaysTheClipOfEachCharacterBetweenItsMarks) {
    const auto wave = mci::parse_wave(xtest::read_bytes(wine().run_directory() / "607418.dat"));
    ASSERT_TRUE(wave);
    // The samples between two marks, each mark on its nearest sample.
    const auto clip = [&](int index) {
        const auto sample = [&](int ms) { return (static_cast<std::size_t>(ms) * static_cast<std::size_t>(wave->format.rate) + 500) / 1000; };
        const auto block = static_cast<std::size_t>(wave->format.block_align());
        return std::vector<std::uint8_t>(wave->data.begin() + static_cast<std::ptrdiff_t>(sample(clips::kMarks[index]) * block),
                                         wave->data.begin() + static_cast<std::ptrdiff_t>(sample(clips::kMarks[index + 1]) * block));
    };

    // What wine's sound driver wrote is the clip, byte for byte, with nothing around it but
    // silence: when a stream starts with less than a period queued (a loaded machine), the driver
    // writes a period of silence ahead of it.
    const std::size_t block = static_cast<std::size_t>(wave->format.block_align());
    const std::uint8_t quiet = wave->format.bits == 8 ? 0x80 : 0x00;
    const auto silent = [&](std::span<const std::uint8_t> bytes) {
        return std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return b == quiet; });
    };
    const auto clip_amid_silence = [&](const std::vector<std::uint8_t>& played, const std::vector<std::uint8_t>& wanted) {
        const std::span<const std::uint8_t> all(played);
        for (std::size_t lead = 0; lead + wanted.size() <= played.size() && silent(all.first(lead)); lead += block) {
            if (std::equal(wanted.begin(), wanted.end(), played.begin() + static_cast<std::ptrdiff_t>(lead)) &&
                silent(all.subspan(lead + wanted.size()))) {
                return true;
            }
        }
        return false;
    };

    point_at_play_window();
    // The first clip (from the very start of the file), the last letter's, and the general clip.
    for (const auto& [key, index] : std::vector<std::pair<std::string, int>>{{"a", 0}, {"z", 25}, {"exclam", 26}}) {
        ASSERT_TRUE(press_until_answered(key)) << "key " << key;
        const std::vector<std::uint8_t> wanted = clip(index);
        std::vector<std::uint8_t> played;
        EXPECT_TRUE(wait_until([&] {
            played = xtest::read_bytes(wine().sound_capture());
            return clip_amid_silence(played, wanted);
        }, 5s)) << "key " << key << ": " << played.size() << " bytes played, clip " << index << " has " << wanted.size();
    }
}

TEST_F(UnderWine, TheExitPictureClearsTheFlagAndEndsTheProgram) {
    ASSERT_EQ(flag(), "1");
    // The middle of the exit picture, 548, 16 and 36 x 35 in the play window.
    wine().xdotool({"mousemove", std::to_string(kPlayX + 548 + 18), std::to_string(kPlayY + 16 + 17), "click", "1"});
    EXPECT_EQ(program_->wait(10s), std::optional<int>(0)) << "the program ends, with status 0";
    EXPECT_TRUE(wait_until([&] { return wine().windows_of("zumble").empty(); }, 5s)) << "both windows go";
    EXPECT_EQ(flag(), "0") << "the flag after the exit";
}

}  // namespace

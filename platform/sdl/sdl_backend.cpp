#include "platform/sdl/sdl_backend.h"

#include "platform/sdl/x11_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace sdl {

namespace {

// The surface formats whose pixels are the painter's own 0x00RRGGBB words.
bool painter_format(const SDL_Surface& surface) {
    return surface.format->format == SDL_PIXELFORMAT_RGB888 || surface.format->format == SDL_PIXELFORMAT_ARGB8888;
}

// The window icon: the 32 x 32 image of the icon if it has one, else its first image.
void set_icon(SDL_Window* window, const std::vector<pictures::PicturePtr>& images) {
    if (images.empty()) return;
    const auto at = std::find_if(images.begin(), images.end(),
                                 [](const auto& p) { return p->width() == 32 && p->height() == 32; });
    const pictures::Picture& picture = at != images.end() ? **at : *images.front();
    std::vector<pictures::Argb> pixels(picture.width() * picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) pixels[y * picture.width() + x] = picture.at(x, y);
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), picture.width(), picture.height(), 32, picture.width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
}

// Samples per audio buffer: about 10 ms, a power of two. A new clip waits for the next buffer,
// so the buffer's length is most of the delay between a key and its sound.
Uint16 buffer_frames(int rate) {
    Uint16 frames = 128;
    while (frames < rate / 100 && frames < 8192) frames = static_cast<Uint16>(frames * 2);
    return frames;
}

void set_hint(const char* name, const char* value) { SDL_SetHintWithPriority(name, value, SDL_HINT_OVERRIDE); }

}  // namespace

SdlBackend::SdlBackend() {
    // Keep one X window per SDL window: with accelerated framebuffers SDL makes the X window anew
    // when the surface is first asked for, losing what was set on it.
    set_hint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click on a window that is not active yet still counts.
    set_hint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Holding the desktop grabs the keyboard as well as the pointer, and Alt+Tab reaches the
    // program instead of making SDL minimise the window and let go.
    set_hint(SDL_HINT_GRAB_KEYBOARD, "1");
    set_hint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");
    // The screen-saver flag, not SDL, decides whether the screen saver may run.
    set_hint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Windows, not a full-screen game: leave the compositor alone.
    set_hint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");

    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("cannot open the display: ") + SDL_GetError());
    SDL_StartTextInput();
}

SdlBackend::~SdlBackend() { release(); }

void SdlBackend::release() {
    if (keyboard_window_ != nullptr) SDL_SetWindowGrab(keyboard_window_, SDL_FALSE);
    close_audio();
    while (!windows_.empty()) windows_.pop_back();  // the last shown first
    keyboard_window_ = backdrop_ = nullptr;
    map_ = {};
    SDL_Quit();
}

// --- Windows ----------------------------------------------------------------------------------

void SdlBackend::show_window(forms::Window& window) {
    const forms::Window::Settings& settings = window.settings();
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (settings.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (!settings.show_in_taskbar) flags |= SDL_WINDOW_SKIP_TASKBAR;
    int x = static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    int y = static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    if (settings.maximised) {
        // A borderless window asked to be maximised keeps its size: give it the display's.
        SDL_Rect display;
        if (SDL_GetDisplayBounds(0, &display) == 0) {
            window.set_size(display.w, display.h);
            x = display.x;
            y = display.y;
        }
    } else if (settings.centred) {
        x = y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    }

    SDL_Window* sdl_window = SDL_CreateWindow(settings.caption.c_str(), x, y, window.width(), window.height(), flags);
    if (sdl_window == nullptr) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    windows_.push_back({&window, std::unique_ptr<SDL_Window, WindowDeleter>(sdl_window), {}});
    map_.windows.push_back({SDL_GetWindowID(sdl_window), &window});

    set_icon(sdl_window, window.icon());
    SDL_GetWindowSurface(sdl_window);  // made now, so that what follows is set on the final X window
    if (settings.borderless) x11::forbid_decorations(sdl_window);
    if (!settings.enabled) {
        x11::refuse_input_focus(sdl_window);
        backdrop_ = sdl_window;
    } else if (backdrop_ != nullptr) {
        // Transient for the backdrop: the window manager keeps it in front of the backdrop.
        SDL_SetWindowModalFor(sdl_window, backdrop_);
    }
    SDL_ShowWindow(sdl_window);

    if (settings.enabled) {
        keyboard_window_ = sdl_window;
        map_.keyboard = &window;
        // Under a window manager, asks it to activate the window: a window transient for one
        // that refuses the focus is not given it otherwise. (With none, SDL focuses it on show.)
        SDL_RaiseWindow(sdl_window);
        apply_desktop_hold();
    }
}

SdlBackend::Shown* SdlBackend::find(const forms::Window& window) {
    const auto at = std::find_if(windows_.begin(), windows_.end(), [&](const Shown& s) { return s.window == &window; });
    return at == windows_.end() ? nullptr : &*at;
}

paint::PixelView SdlBackend::pixels(forms::Window& window) {
    Shown* shown = find(window);
    if (shown == nullptr) return {};
    SDL_Surface* surface = SDL_GetWindowSurface(shown->sdl.get());
    if (surface == nullptr) return {};
    if (painter_format(*surface)) {
        return {static_cast<paint::Rgb*>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
    }
    if (shown->converted.width() != surface->w || shown->converted.height() != surface->h) {
        shown->converted = paint::PixelBuffer(surface->w, surface->h);
    }
    return shown->converted.view();
}

void SdlBackend::present(forms::Window& window, paint::Rect area) {
    Shown* shown = find(window);
    if (shown == nullptr) return;
    SDL_Surface* surface = SDL_GetWindowSurface(shown->sdl.get());
    if (surface == nullptr) return;
    area = area.intersect({0, 0, surface->w, surface->h});
    if (area.empty()) return;
    if (!painter_format(*surface)) {
        paint::PixelBuffer& from = shown->converted;
        if (from.width() != surface->w || from.height() != surface->h) return;
        auto* to = static_cast<std::uint8_t*>(surface->pixels) + area.y * surface->pitch +
                   area.x * surface->format->BytesPerPixel;
        SDL_ConvertPixels(area.w, area.h, SDL_PIXELFORMAT_RGB888, from.row(area.y) + area.x,
                          from.width() * 4, surface->format->format, to, surface->pitch);
    }
    const SDL_Rect rect{area.x, area.y, area.w, area.h};
    SDL_UpdateWindowSurfaceRects(shown->sdl.get(), &rect, 1);
}

// --- Events and ticks -------------------------------------------------------------------------

void SdlBackend::start_timer(forms::Timer& timer) {
    if (timer.interval() > 0) ticks_.start(timer, static_cast<TickSchedule::Millis>(timer.interval()), SDL_GetTicks64());
}

forms::Event SdlBackend::wait_event() {
    forms::Event event;
    next_event(event, true);
    return event;
}

bool SdlBackend::poll_event(forms::Event& event) { return next_event(event, false); }

bool SdlBackend::next_event(forms::Event& event, bool wait) {
    for (;;) {
        if (!pending_.empty()) {
            event = pending_.front();
            pending_.pop_front();
            return true;
        }
        const Uint64 now = SDL_GetTicks64();
        if (forms::Timer* due = ticks_.take_due(now)) {
            event = forms::Event::tick(*due);
            return true;
        }
        SDL_Event input;
        if (!wait) {
            if (SDL_PollEvent(&input) != 1) return false;
        } else if (const int timeout = ticks_.wait_ms(now); timeout < 0) {
            if (SDL_WaitEvent(&input) != 1) continue;
        } else if (SDL_WaitEventTimeout(&input, timeout) != 1) {
            continue;  // the next deadline came first
        }
        translated_.clear();
        translate(input, map_, translated_);
        pending_.insert(pending_.end(), translated_.begin(), translated_.end());
    }
}

void SdlBackend::end_program(int status) {
    release();
    std::fflush(nullptr);
    std::_Exit(status);
}

// --- The desktop ------------------------------------------------------------------------------

void SdlBackend::screensaver_running_changed(bool running) {
    hold_desktop_ = running;
    if (running) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
    apply_desktop_hold();
}

void SdlBackend::apply_desktop_hold() {
    // Until the keyboard window exists, the flag waits for it (show_window applies it).
    if (keyboard_window_ != nullptr) SDL_SetWindowGrab(keyboard_window_, hold_desktop_ ? SDL_TRUE : SDL_FALSE);
}

// --- Sound ------------------------------------------------------------------------------------

bool SdlBackend::open(const mci::AudioFormat& format) {
    if (device_ != 0 && format == format_) return true;
    close_audio();
    const bool usable = (format.bits == 8 || format.bits == 16) && (format.channels == 1 || format.channels == 2) &&
                        format.rate > 0;
    if (!usable) return false;
    if (!audio_started_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        audio_started_ = true;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = format.rate;
    wanted.format = format.bits == 16 ? AUDIO_S16LSB : AUDIO_U8;
    wanted.channels = static_cast<Uint8>(format.channels);
    wanted.samples = buffer_frames(format.rate);
    wanted.callback = &SdlBackend::fill_audio;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (device_ == 0) return false;
    format_ = format;
    silence_ = got.silence;
    sound_ = {};
    played_ = 0;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlBackend::play(std::span<const std::uint8_t> samples) {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    sound_ = samples;
    played_ = 0;
    SDL_UnlockAudioDevice(device_);
}

void SdlBackend::fill_audio(void* self, std::uint8_t* stream, int length) {
    auto& backend = *static_cast<SdlBackend*>(self);
    const auto wanted = static_cast<std::size_t>(length);
    const std::size_t copied = std::min(wanted, backend.sound_.size() - backend.played_);
    if (copied > 0) std::memcpy(stream, backend.sound_.data() + backend.played_, copied);
    backend.played_ += copied;
    std::memset(stream + copied, backend.silence_, wanted - copied);
}

void SdlBackend::close_audio() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    sound_ = {};
    played_ = 0;
}

}  // namespace sdl

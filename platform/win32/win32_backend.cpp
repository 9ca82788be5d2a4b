#include "platform/win32/win32_backend.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace win32 {

namespace {

constexpr wchar_t kClassName[] = L"ZumbleForm";
constexpr int kIconGroup = 1;  // the executable's icon, in its resources

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

std::runtime_error system_error(const std::string& what) {
    return std::runtime_error(what + " (system error " + std::to_string(GetLastError()) + ")");
}

// A caption in the toolkit's Windows-1252, as the system's UTF-16.
std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(1252, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// The Windows-1252 code of a typed UTF-16 character; one the code page lacks is "?" (no nearest
// look-alike), as on Linux.
std::uint16_t windows1252(wchar_t unit) {
    char code = '?';
    if (WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, &unit, 1, &code, 1, "?", nullptr) != 1) return '?';
    return static_cast<unsigned char>(code);
}

HICON executable_icon(int size) {
    return static_cast<HICON>(LoadImageW(instance(), MAKEINTRESOURCEW(kIconGroup), IMAGE_ICON, size, size, LR_SHARED));
}

}  // namespace

// A window on the screen: its toolkit window, its pixels (a top-down 32-bit DIB section, whose
// 0x00RRGGBB words are the painter's own format) and where its events go.
struct Win32Backend::Shown {
    std::deque<forms::Event>* events = nullptr;
    forms::Window* window = nullptr;
    HWND hwnd = nullptr;
    HDC memory = nullptr;  // holds the DIB section, for BitBlt
    HBITMAP dib = nullptr;
    HGDIOBJ replaced = nullptr;
    paint::PixelView view;

    Shown() = default;
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;
    ~Shown() {
        if (hwnd != nullptr) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            DestroyWindow(hwnd);
        }
        if (memory != nullptr) {
            SelectObject(memory, replaced);
            DeleteDC(memory);
        }
        if (dib != nullptr) DeleteObject(dib);
    }

    void make_pixels(int width, int height, paint::Rgb colour) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down: row 0 first, as the painter's rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        memory = CreateCompatibleDC(nullptr);
        if (dib == nullptr || memory == nullptr) throw system_error("cannot make the pixels of window " + window->name());
        replaced = SelectObject(memory, dib);
        view = {static_cast<paint::Rgb*>(bits), width, height, width};
        // Until the first repaint the window shows its background colour.
        for (int y = 0; y < height; ++y) std::fill_n(view.row(y), width, colour);
    }

    void blit(HDC target, const RECT& r) const {
        if (memory == nullptr) return;
        BitBlt(target, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top, SRCCOPY);
    }

    // The one place where messages become the toolkit's events. Returns true when the message
    // is handled here.
    bool translate(UINT message, WPARAM wparam, LPARAM lparam) {
        forms::Window& w = *window;
        switch (message) {
        case WM_CHAR:
        case WM_SYSCHAR: {  // Alt+letter types the letter, as on Linux
            // A character beyond 16 bits comes in two halves: one "?" for both, on the second.
            const auto unit = static_cast<wchar_t>(wparam);
            if (!IS_HIGH_SURROGATE(unit)) events->push_back(forms::Event::character(w, windows1252(unit)));
            return true;
        }
        case WM_KEYDOWN:
            if (wparam != VK_TAB) return false;
            events->push_back(forms::Event::tab(w, GetKeyState(VK_SHIFT) < 0));
            return true;
        case WM_LBUTTONDOWN:
            SetCapture(hwnd);  // the release comes here even off the window
            events->push_back(forms::Event::mouse_down(w, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)));
            return true;
        case WM_LBUTTONUP:
            ReleaseCapture();
            events->push_back(forms::Event::mouse_up(w, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)));
            return true;
        case WM_CLOSE:  // the system closing the program (Alt+F4 never gets here, see below)
            events->push_back(forms::Event::quit());
            return true;
        default: return false;
        }
    }
};

namespace {

LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* shown = reinterpret_cast<Win32Backend::Shown*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (shown == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);

    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        shown->blit(dc, paint.rcPaint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return 1;  // every pixel comes from the window's own
    case WM_SYSCOMMAND:
        // Neither Alt+F4 nor the menu keys (Alt, F10) act on the windows: a child at the
        // keyboard can't close the toy or freeze its keys in a menu loop.
        if (const auto command = wparam & 0xFFF0; command == SC_CLOSE || command == SC_KEYMENU) return 0;
        break;
    default:
        if (shown->translate(message, wparam, lparam)) return 0;
        break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

Win32Backend::Win32Backend() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = window_procedure;
    wc.hInstance = instance();
    wc.hIcon = executable_icon(GetSystemMetrics(SM_CXICON));
    wc.hIconSm = executable_icon(GetSystemMetrics(SM_CXSMICON));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.lpszClassName = kClassName;
    if (RegisterClassExW(&wc) == 0) throw system_error("cannot register the window class");
}

Win32Backend::~Win32Backend() {
    release();
    UnregisterClassW(kClassName, instance());
}

void Win32Backend::release() {
    for (const auto& [id, timer] : timers_) KillTimer(nullptr, id);
    timers_.clear();
    while (!windows_.empty()) windows_.pop_back();  // the last shown first
}

void Win32Backend::show_window(forms::Window& window) {
    const forms::Window::Settings& settings = window.settings();
    const DWORD style = (settings.borderless ? WS_POPUP : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX) |
                        (settings.enabled ? 0 : WS_DISABLED);
    const DWORD ex_style = settings.show_in_taskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;

    const int screen_width = GetSystemMetrics(SM_CXSCREEN), screen_height = GetSystemMetrics(SM_CYSCREEN);
    RECT frame{0, 0, window.width(), window.height()};
    AdjustWindowRectEx(&frame, style, FALSE, ex_style);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int x = 0, y = 0;
    if (settings.maximised) {
        // Made at the size it will have: wine's X windows keep their first size when maximised
        // with no window manager to resize them.
        width = screen_width;
        height = screen_height;
    } else if (settings.centred) {
        x = (screen_width - width) / 2;
        y = (screen_height - height) / 2;
    }

    auto shown = std::make_unique<Shown>();
    shown->events = &pending_;
    shown->window = &window;
    shown->hwnd = CreateWindowExW(ex_style, kClassName, widen(settings.caption).c_str(), style, x, y, width,
                                  height, nullptr, nullptr, instance(), shown.get());
    if (shown->hwnd == nullptr) throw system_error("cannot create window " + window.name());
    Shown& s = *windows_.emplace_back(std::move(shown));

    if (settings.maximised) {
        ShowWindow(s.hwnd, SW_SHOWMAXIMIZED);
        RECT client;
        GetClientRect(s.hwnd, &client);
        window.set_size(client.right, client.bottom);
    }
    s.make_pixels(window.width(), window.height(), forms::to_rgb(window.BackColor()));
    if (!settings.maximised) ShowWindow(s.hwnd, SW_SHOW);
    if (settings.enabled) {
        SetWindowPos(s.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(s.hwnd);
        SetFocus(s.hwnd);
    }
    UpdateWindow(s.hwnd);
}

void Win32Backend::start_timer(forms::Timer& timer) {
    if (timer.interval() <= 0) return;
    // A thread timer: its WM_TIMER comes to the queue with no window (see take).
    const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(timer.interval()), nullptr);
    if (id != 0) timers_[id] = &timer;
}

paint::PixelView Win32Backend::pixels(forms::Window& window) {
    for (const auto& s : windows_) {
        if (s->window == &window) {
            GdiFlush();  // no copy to the screen may still be reading the pixels
            return s->view;
        }
    }
    return {};
}

void Win32Backend::present(forms::Window& window, paint::Rect area) {
    for (const auto& s : windows_) {
        if (s->window != &window) continue;
        HDC dc = GetDC(s->hwnd);
        s->blit(dc, RECT{area.x, area.y, area.right(), area.bottom()});
        ReleaseDC(s->hwnd, dc);
        return;
    }
}

void Win32Backend::take(const MSG& message) {
    if (message.hwnd == nullptr && message.message == WM_TIMER) {
        if (const auto at = timers_.find(message.wParam); at != timers_.end()) {
            pending_.push_back(forms::Event::tick(*at->second));
        }
        return;
    }
    // Tab moves the focus (the window procedure makes it an event); it is not also a character.
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) TranslateMessage(&message);
    DispatchMessageW(&message);
}

forms::Event Win32Backend::wait_event() {
    while (pending_.empty()) {
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {  // WM_QUIT, or the queue is gone
            pending_.push_back(forms::Event::quit());
            break;
        }
        take(message);
    }
    const forms::Event event = pending_.front();
    pending_.pop_front();
    return event;
}

bool Win32Backend::poll_event(forms::Event& event) {
    while (pending_.empty()) {
        MSG message;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
        if (message.message == WM_QUIT) {
            pending_.push_back(forms::Event::quit());
            break;
        }
        take(message);
    }
    event = pending_.front();
    pending_.pop_front();
    return true;
}

void Win32Backend::end_program(int status) {
    // Ending the process takes both windows with it at once; destroying them one by one first
    // only makes the end slower (under wine, seconds).
    for (const auto& [id, timer] : timers_) KillTimer(nullptr, id);
    ExitProcess(static_cast<UINT>(status));
}

}  // namespace win32

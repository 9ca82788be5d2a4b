// The Windows program: the Win32 backend, the application, and the play window as its start-up
// window. The wave-audio device and the screen-saver flag are the system's own (MCI, user32).
#include "platform/forms/forms.h"
#include "platform/win32/win32_backend.h"
#include "play/form1.h"

#include <windows.h>

#include <exception>
#include <memory>

namespace {

// A run-time error that no procedure trapped ends the program with its message, in a message
// box as the system shows one.
void show_error(const char* message) { MessageBoxA(nullptr, message, "zumble", MB_OK | MB_ICONERROR); }

}  // namespace

int main() {
    std::unique_ptr<win32::Win32Backend> backend;
    try {
        backend = std::make_unique<win32::Win32Backend>();
    } catch (const std::exception& e) {
        show_error(e.what());
        return 1;
    }
    forms::Application app(*backend);
    try {
        play::Form1 form1;
        app.run(form1);
    } catch (const std::exception& e) {
        show_error(e.what());
    }
    backend->end_program(1);
}

// The program: the SDL backend, the application, and the play window as its start-up window.
#include "platform/forms/forms.h"
#include "platform/mci/mci.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/system/system.h"
#include "play/form1.h"

#include <cstdio>
#include <exception>
#include <memory>

int main() {
    std::unique_ptr<sdl::SdlBackend> backend;
    try {
        backend = std::make_unique<sdl::SdlBackend>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zumble: %s\n", e.what());
        return 1;
    }
    forms::Application app(*backend);
    mci::set_audio_output(backend.get());
    winsys::set_desktop(backend.get());
    try {
        play::Form1 form1;
        form1.MMControl1.keep_log(false);
        app.run(form1);
    } catch (const std::exception& e) {
        // A run-time error that no procedure trapped ends the program with its message.
        std::fprintf(stderr, "zumble: %s\n", e.what());
    }
    backend->end_program(1);
}

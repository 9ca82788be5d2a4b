// The screen-saver-running flag on Windows: the system's own, through user32.
#ifdef _WIN32

#include "platform/system/system.h"

#include <windows.h>

namespace winsys {

std::int32_t SystemParametersInfoA(std::uint32_t uiAction, std::uint32_t uiParam, void* pvParam,
                                   std::uint32_t fWinIni) {
    return ::SystemParametersInfoA(uiAction, uiParam, pvParam, fWinIni);
}

bool screensaver_running() {
    BOOL running = FALSE;
    ::SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    return running != FALSE;
}

}  // namespace winsys

#endif  // _WIN32

// Prints the screen-saver-running flag as the system holds it: 1 when set, 0 when clear.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

int main() {
    BOOL running = FALSE;
    if (!SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0)) return 2;
    std::printf("%d\n", running ? 1 : 0);
    return 0;
}

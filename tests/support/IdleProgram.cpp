// A program that does nothing for a minute: tests start copies of it to have processes to find,
// end or leave alone.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    ::Sleep(60000);
    return 0;
}

#include "ConfClientApp.h"

#include <windows.h>

// The one application object of the process.
CConfClientApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    return classlib::AfxWinMain(instance, commandLine);
}

#include "ScreenRecorder.h"

#include "shell/ClientLog.h"

BOOL CScreenRecorder::Start(const wchar_t *path, HWND, HWND, int, int, int, int, int, int, int) {
    // The WMV writer is not part of this program: no recording starts.
    AddLog(LOG_ERROR, L"[CScreenRecorder] no recorder available for %s", path ? path : L"(none)");
    recording = FALSE;
    return FALSE;
}

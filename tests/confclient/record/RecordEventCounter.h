// A message-only window for the recorders' event window in tests: it counts the 4033 failures
// posted to it (on the test's thread, as the test pumps).
#pragma once

#include "shell/WindowMessages.h"

#include <windows.h>

#include <atomic>

namespace recordtest {

inline std::atomic<int> failures{0};

inline LRESULT CALLBACK CountingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_RECORD_EVENT && wp == 4033)
        ++failures;
    return ::DefWindowProcW(w, m, wp, lp);
}

// Resets the count and makes the window.
inline HWND CountingWindow() {
    failures = 0;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &CountingProc;
    wc.lpszClassName = L"VelmoraRecordEvents";
    ::RegisterClassW(&wc);
    return ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                             nullptr);
}

} // namespace recordtest

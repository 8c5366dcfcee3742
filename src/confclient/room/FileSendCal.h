// The remaining-time estimate of a file push, sending or receiving: the room control window
// feeds it the bytes done after every chunk, and it posts message 4029 (percent in wParam, a
// new std::wstring with the remaining time in lParam, owned by the receiver) to that window at
// most once a second, at the first chunk and at 100 percent. Owned by the room control window;
// user-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

class CFileSendCal {
public:
    static constexpr UINT kProgressMessage = 0xFBD; // WM_USER + 3005
    static constexpr DWORD kEmptyFileSize = 1372;

    explicit CFileSendCal(HWND target);
    virtual ~CFileSendCal() = default;

    // The three printf formats of the remaining time (hours, minutes, seconds) from the texts.
    void LoadFormats();
    // A total of 0 counts as one chunk.
    void Begin(DWORD totalBytes, const std::wstring &fileName);
    void Update(DWORD bytesDone);
    // The text and percent Update would post for these values; empty when nothing is posted.
    std::wstring RemainingText(uint32_t remainingSeconds) const;

    HWND target;
    std::wstring fileName;
    std::wstring hourFormat, minuteFormat, secondFormat;
    DWORD total = 0xFFFFFFFFu;
    DWORD done = 0;
    bool firstUpdate = true;
    DWORD startTick = 0, lastUpdateTick = 0;
    // The clock in milliseconds (GetTickCount unless a test sets one).
    std::function<DWORD()> tick = [] { return ::GetTickCount(); };
};

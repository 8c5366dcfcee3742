// The real program's settings window, opened from outside by the room control window's Tool
// item: the window that holds the scale switch, once it shows.
#pragma once

#include "ClientProcess.h"
#include "WebPageWindow.h"

#include "media/SettingResourceIds.h"

#include <windows.h>

namespace settingswindow {

inline constexpr UINT kToolItem = 32918;

// Posts the Tool item to the room control window; the settings window, null when none shows.
inline HWND Open(testsupport::WebPageWindow &page, DWORD client, HWND roomCtrl, DWORD timeoutMs) {
    ::PostMessageW(roomCtrl, WM_COMMAND, kToolItem, 0);
    HWND dialog = nullptr;
    page.WaitFor(
        [&] {
            dialog = ClientProcess::FindHolderOf(client, IDC_SET_SCALEBIG);
            return dialog && ::IsWindowVisible(dialog);
        },
        timeoutMs);
    return dialog;
}

} // namespace settingswindow

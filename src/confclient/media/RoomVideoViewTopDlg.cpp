#include "RoomVideoViewTopDlg.h"

#include "session/IConfDlg.h"

std::vector<std::wstring> CRoomVideoViewTopDlg::InitToolTips() const {
    std::vector<std::wstring> texts;
    for (const wchar_t *key : {L"IDCT_BTN_PRESENTATION", L"IDCT_BTN_MINIMIZE", L"IDCT_BTN_MAXIMIZE",
                               L"IDCT_BTN_RESTORE", L"IDCT_BTN_ROOMCLOSE"})
        texts.push_back(g_pConfDlg ? g_pConfDlg->LoadText(key) : std::wstring());
    return texts;
}

void CRoomVideoViewTopDlg::SetOwnerMaximized(BOOL maximized) {
    state = maximized ? 2 : 1;
    const HWND window = owner ? owner->m_hWnd : nullptr;
    if (window && maximized && !ownerMaximized) {
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof(monitor);
        ::GetWindowRect(window, &savedOwnerRect);
        if (::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
            ::SetWindowPos(window, nullptr, monitor.rcMonitor.left, monitor.rcMonitor.top,
                           monitor.rcMonitor.right - monitor.rcMonitor.left,
                           monitor.rcMonitor.bottom - monitor.rcMonitor.top, SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (window && !maximized && ownerMaximized) {
        ::SetWindowPos(window, nullptr, savedOwnerRect.left, savedOwnerRect.top,
                       savedOwnerRect.right - savedOwnerRect.left, savedOwnerRect.bottom - savedOwnerRect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ownerMaximized = maximized ? TRUE : FALSE;
}

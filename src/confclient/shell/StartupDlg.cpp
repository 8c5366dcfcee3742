/*
 * Sets up a dialog parked off screen, which prepares the text table and the log in OnInitDialog
 * and then waits for messages. The table is loaded before a start-up error is looked up in it, and
 * the log is started before the first line is written here. The dialog owns the log and lends it
 * out through g_pClientLog. WM_CLOSE and WM_CLIENT_EXIT both end the dialog, which posts the
 * latter to itself after an error.
 */
#include "StartupDlg.h"

#include "ClientLog.h"
#include "ConfClientApp.h"
#include "LoginText.h"
#include "ResourceIds.h"
#include "WindowMessages.h"
#include "classlib/WinApp.h"
#include "net/RegistryHelpers.h"

#include <cstring>
#include <vector>

CStartupDlg::CStartupDlg(CConfClientApp &a) : CDialog(IDD_CONFCLIENT_DIALOG), app(a) {}

CStartupDlg::~CStartupDlg() {
    if (log) {
        log->Stop();
        // Cleared just when it still points at this log, so that another log installed since then
        // stays in place.
        if (g_pClientLog == log.get())
            g_pClientLog = nullptr;
    }
}

void CStartupDlg::LoadTextTable() {
    const HMODULE module = classlib::AfxGetResourceHandle();
    const HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(IDR_TEXT_TABLE), L"INI");
    if (!info)
        return;
    const HGLOBAL data = ::LoadResource(module, info);
    const DWORD bytes = ::SizeofResource(module, info);
    const void *text = data ? ::LockResource(data) : nullptr;
    if (!text || bytes < sizeof(wchar_t))
        return;
    // Copied with a terminator of our own: the resource's end is trusted only by its size.
    std::vector<wchar_t> copy(bytes / sizeof(wchar_t) + 1, L'\0');
    // Copies whole characters and leaves the last element as the terminator: 7 bytes make a copy
    // of 4 elements, of which 3 (6 bytes) are filled.
    std::memcpy(copy.data(), text, copy.size() * sizeof(wchar_t) - sizeof(wchar_t));
    ParseTextTable(textTable, copy.data());
}

void CStartupDlg::StartLog() {
    log = std::make_unique<ClientLog>(programFolder);
    g_pClientLog = log.get();
    const std::wstring level =
        ReadRegString(HKEY_CURRENT_USER, app.registryKey.c_str(), L"Log", L"INFO|ERROR");
    // The stored value is compared as a whole, ignoring case: debug adds DEBUG, while INFO|DEBUG
    // gives the plain INFO|ERROR.
    log->Start(app.appTitle, ::lstrcmpiW(level.c_str(), L"DEBUG") == 0 ? L"INFO|ERROR|DEBUG" : L"INFO|ERROR");
}

BOOL CStartupDlg::OnInitDialog() {
    const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, (exStyle & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
    ::SetWindowPos(m_hWnd, nullptr, -50000, -50000, 0, 0, SWP_HIDEWINDOW);
    ::SetWindowTextW(m_hWnd, app.appTitle.c_str());

    LoadTextTable();
    StartLog();
    // The login text can carry a password, so it is masked before it reaches the log.
    AddLog(LOG_INFO, L"[Startup] %s, library %s, command line: %s", app.appTitle.c_str(),
           app.resourceLibraryName.c_str(), MaskLoginPassword(commandLine).c_str());
    if (app.previousInstanceLoggingOut)
        AddLog(LOG_INFO, L"[Startup] the previous instance is still logging out");

    if (app.hasStartupError) {
        const std::wstring text = LookUpText(textTable, app.startupErrorKey);
        AddLog(LOG_ERROR, L"%s", text.c_str());
        ::MessageBoxW(m_hWnd, text.c_str(), app.appTitle.c_str(), MB_OK);
        // The exit message is posted, not sent, so it is handled after OnInitDialog has returned.
        AddLog(LOG_INFO, L"[LOGOUT] Error");
        ::PostMessageW(m_hWnd, WM_CLIENT_EXIT, 0, 0);
        return FALSE;
    }
    return TRUE;
}

bool CStartupDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_COPYDATA: {
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        if (data)
            AddLog(LOG_INFO, L"[WM_COPYDATA] code %lu, %lu bytes", static_cast<unsigned long>(data->dwData),
                   static_cast<unsigned long>(data->cbData));
        result = TRUE;
        return true;
    }
    case WM_CLOSE:
    case WM_CLIENT_EXIT:
        EndDialog(IDOK);
        result = 0;
        return true;
    default:
        return CDialog::OnMessage(message, wParam, lParam, result);
    }
}

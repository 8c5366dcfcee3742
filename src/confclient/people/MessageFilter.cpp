/*
 * Lets files be dropped on a window whose process runs at a higher integrity level than the
 * program they are dragged from, by allowing the messages involved for that one window and not for
 * the whole process.
 */
#include "MessageFilter.h"

#include "shell/ClientLog.h"

void AllowDropsThroughThePrivilegeFilter(HWND window, const wchar_t *who) {
    // Looked up because systems before Windows 7 lack the per-window filter.
    using FilterEx = BOOL(WINAPI *)(HWND, UINT, DWORD, void *);
    const HMODULE user = ::GetModuleHandleW(L"user32.dll");
    const auto filter = user ? reinterpret_cast<FilterEx>(reinterpret_cast<void *>(
                                   ::GetProcAddress(user, "ChangeWindowMessageFilterEx")))
                             : nullptr;
    // Without the function or a window nothing is changed or logged; a refused message is logged
    // and the loop still tries the next.
    if (!filter || !window)
        return;
    constexpr DWORD kAllow = 1; // MSGFLT_ALLOW
    for (UINT message : {UINT{WM_DROPFILES}, UINT{0x49}})
        if (!filter(window, message, kAllow, nullptr))
            AddLog(LOG_ERROR, L"[%s] message 0x%x not let through the privilege filter (%lu)", who, message,
                   ::GetLastError());
}

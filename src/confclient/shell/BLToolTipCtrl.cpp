/*
 * Wraps a system tooltip window, from its creation and subclassing to its destruction with the
 * object. Tools are whole windows, identified by the pair that WindowTool fills in, so AddTool and
 * UpdateTipText find the same tool. RelayEvent is the path for mouse messages that a caller passes
 * on by hand.
 */
#include "BLToolTipCtrl.h"

#include <commctrl.h>

CBLToolTipCtrl::~CBLToolTipCtrl() {
    // The subclass is taken off first, so the messages sent during destruction do not reach an
    // object that is already being destroyed.
    if (m_hWnd)
        ::DestroyWindow(UnsubclassWindow());
}

BOOL CBLToolTipCtrl::Create(HWND parent, DWORD style) {
    HWND hwnd = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, ::GetModuleHandleW(nullptr),
                                  nullptr);
    if (!hwnd)
        return FALSE;
    if (!SubclassWindow(hwnd)) {
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    return TRUE;
}

void CBLToolTipCtrl::Activate(BOOL active) const {
    ::SendMessageW(m_hWnd, TTM_ACTIVATE, active, 0);
}

namespace {
// WM_MOUSEMOVE to WM_XBUTTONDBLCLK: the messages that carry a client point.
constexpr UINT kFirstMouseMessage = 0x200;
constexpr UINT kLastMouseMessage = 0x20D;

TTTOOLINFOW WindowTool(HWND tool, const wchar_t *text) {
    TTTOOLINFOW info = {};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    // With TTF_IDISHWND the uId is the tool's window handle; TTF_SUBCLASS lets the tooltip watch
    // that window's mouse messages itself.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = ::GetParent(tool);
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = const_cast<wchar_t *>(text);
    return info;
}
} // namespace

BOOL CBLToolTipCtrl::AddTool(HWND tool, const wchar_t *text) const {
    TTTOOLINFOW info = WindowTool(tool, text);
    return static_cast<BOOL>(::SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

void CBLToolTipCtrl::UpdateTipText(const wchar_t *text, HWND tool) const {
    TTTOOLINFOW info = WindowTool(tool, text);
    ::SendMessageW(m_hWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CBLToolTipCtrl::RelayEvent(MSG *msg) const {
    if (!m_hWnd || !msg)
        return;
    // TTM_WINDOWFROMPOINT expects a screen point, so it must run before pt is converted below.
    const HWND under = reinterpret_cast<HWND>(
        ::SendMessageW(m_hWnd, TTM_WINDOWFROMPOINT, 0, reinterpret_cast<LPARAM>(&msg->pt)));
    MSG copy = *msg;
    if (msg->message >= kFirstMouseMessage && msg->message <= kLastMouseMessage && under) {
        ::ScreenToClient(under, &msg->pt);
        copy.lParam = MAKELPARAM(msg->pt.x, msg->pt.y);
    }
    if (under)
        copy.hwnd = under;
    ::SendMessageW(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&copy));
}

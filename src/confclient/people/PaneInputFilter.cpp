/*
 * Picks out messages that need special treatment before they are dispatched. Two of the functions
 * only answer yes or no and leave the message to their caller, while the drag function acts on the
 * session itself. The session is read from g_pConfDlg on each call that needs it, and without one
 * there is nothing to block or follow.
 */
#include "PaneInputFilter.h"

#include "classlib/WinApp.h"
#include "session/IConfDlg.h"

namespace panefilter {
namespace {
constexpr UINT kCursorDragging = 10353;

bool KeyHeld(int key) {
    // The high bit means the key is down; the low bit is only the toggle state.
    return (::GetKeyState(key) & 0x8000) != 0;
}
} // namespace

bool BlocksLastPaneCollapse(const MSG &msg, HWND collapseButton, bool expanded, bool floating) {
    if (msg.message != WM_MOUSEMOVE && msg.message != WM_LBUTTONDOWN && msg.message != WM_LBUTTONDBLCLK)
        return false;
    const IConfDlg *s = g_pConfDlg;
    return collapseButton && msg.hwnd == collapseButton && s && expanded && !floating &&
           !s->HasSeveralOpenPanes();
}

void FollowChannelDrag(const MSG &msg) {
    IConfDlg *s = g_pConfDlg;
    if (!s || !s->IsChannelDragging())
        return;
    if (msg.message == WM_MOUSEMOVE) {
        if (HCURSOR cursor =
                ::LoadCursorW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(kCursorDragging)))
            ::SetCursor(cursor);
    } else if (msg.message == WM_LBUTTONUP) {
        // The flag goes down before the swap, so code reached from the swap no longer sees a drag.
        s->SetChannelDragging(FALSE);
        s->SwapSelectedChannels();
    }
}

bool IsFieldKey(const MSG &msg, std::initializer_list<HWND> fields) {
    if (msg.message != WM_KEYDOWN)
        return false;
    const UINT key = static_cast<UINT>(msg.wParam);
    switch (key) {
    case VK_SPACE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        break;
    case 'O':
    case 'P':
    case 'S':
    case 'E':
        // Ctrl+S is left to the shortcuts, while S alone goes on to the focus check; the next
        // group does the same with Alt.
        if (KeyHeld(VK_CONTROL))
            return false;
        break;
    case 'F':
    case 'D':
    case 'T':
    case 'V':
        if (KeyHeld(VK_MENU))
            return false;
        break;
    default:
        return false;
    }
    const HWND focus = ::GetFocus();
    if (!focus)
        return false;
    for (const HWND field : fields)
        if (field && focus == field)
            return true;
    return false;
}

} // namespace panefilter

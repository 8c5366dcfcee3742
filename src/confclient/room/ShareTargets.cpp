// The room control window's share targets and window capture: the popup of the whole desktop
// and the program windows, the start or retarget of a share, and the capture of one window's
// picture onto the board with low-level hooks and the capture overlay.
#include "ShareTargets.h"

#include "RoomCtrlDlg.h"
#include "RoomPresentation.h"

#include "board/CaptureWnd.h"
#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "room/RoomMainViewDlg.h"
#include "session/DSDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"
#include "classlib/WinApp.h"

namespace sharetargets {

// Offers the desktop and program windows for sharing, starts or retargets the share, and captures
// the picture of one window. The menu code filters windows through IsCandidate and TargetList,
// whose records tie a menu id to a title and handle. StartShare looks up the chosen id, brings the
// window forward and passes it to ContinueShare, at once or through a timer that waits for it to
// show. Capture runs between BeginWindowCapture(TRUE) and (FALSE): the mouse hook tracks the
// window under the pointer, a right click fixes it, and a timer then starts the overlay's capture.
bool IsCandidate(const WindowFacts &w, const std::wstring &appName) {
    return w.visible && !w.hasParent && !w.text.empty() && w.text != L"Program Manager" && w.text != appName;
}

// A trailing "_D" or "_d" is dropped from the application name, so "Room_D" becomes "Room" and Add
// refuses a window with that shorter title. The size test keeps the index from running below zero.
TargetList::TargetList(std::wstring appName, std::vector<std::wstring> refusedTitles)
    : ownName(std::move(appName)), refused(std::move(refusedTitles)) {
    if (ownName.size() >= 2 && ownName[ownName.size() - 2] == L'_' &&
        (ownName.back() == L'D' || ownName.back() == L'd'))
        ownName.resize(ownName.size() - 2);
}

// Returns false without changing the list when the title is refused or kMaxIndex + 1 records are
// already held. Ids follow the record order without gaps: the third record gets kFirstMenuId + 2.
bool TargetList::Add(const std::wstring &title, HWND window) {
    if (title == ownName || targets.size() > kMaxIndex)
        return false;
    for (const std::wstring &name : refused)
        if (!name.empty() && title == name)
            return false;
    S_DSLIST record;
    record.menuId = kFirstMenuId + static_cast<uint32_t>(targets.size());
    // The cut comes after the comparisons above, which need the full title.
    record.title = title.substr(0, kTitleUnits);
    record.window = window;
    targets.push_back(std::move(record));
    return true;
}

// The pointer leads into the vector, so it is good just until the list is next added to or
// replaced. An unknown id, such as the 0 of a dismissed menu, gives null.
const S_DSLIST *TargetList::Find(uint32_t menuId) const {
    for (const S_DSLIST &t : targets)
        if (t.menuId == menuId)
            return &t;
    return nullptr;
}

namespace {
BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    WindowFacts facts;
    facts.window = window;
    // Reads the window's own style bit and not IsWindowVisible, which would also take the parents
    // into account.
    facts.visible = (::GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
    // For an owned popup GetParent returns the owner, so such dialogs count as having a parent and
    // are not offered.
    facts.hasParent = ::GetParent(window) != nullptr;
    wchar_t text[kReadUnits + 1] = {};
    // The extra unit holds the terminating null. Longer titles are cut, and a failed read gives an
    // empty text, which IsCandidate turns down.
    facts.text.assign(text, static_cast<size_t>(::GetWindowTextW(window, text, kReadUnits + 1)));
    reinterpret_cast<std::vector<WindowFacts> *>(list)->push_back(std::move(facts));
    return TRUE;
}
} // namespace

// EnumWindows returns after the last callback, so passing the address of the local list is sound.
std::vector<WindowFacts> EnumerateTopWindows() {
    std::vector<WindowFacts> list;
    ::EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&list));
    return list;
}

// Adding the frame width lets a maximised window, whose left edge lies slightly outside, stay put.
// On a monitor from 0 to 1920 with a frame of 8, left = -8 gives 0 and stays, while -9 and 1912
// both ask for a move.
bool NeedsMoveToMonitor(int windowLeft, int frameWidth, const RECT &monitor) {
    const int edge = windowLeft + frameWidth;
    return edge < monitor.left || edge >= monitor.right;
}

} // namespace sharetargets

namespace {

IConfDlg *Session() {
    return g_pConfDlg;
}

constexpr UINT kCloseItem = 32905;
// The wait until a chosen window shows: polled every 100 ms for at most 5 seconds.
constexpr UINT kShareWaitMs = 100;
constexpr int kShareWaitTicks = 50;
constexpr UINT kCaptureDelayMs = 200;

// 0xFFFF stands for nobody sharing; without the first test a local index of 0xFFFF would match it.
bool LocalSharer(const IConfDlg &s) {
    return s.desktopSharer != 0xFFFF && s.desktopSharer == s.localUser.userIndex;
}

// Tells whether the sharer program is running by looking for a window of its class.
bool SharerRuns() {
    return ::FindWindowW(L"Sharer Tray Icon", nullptr) != nullptr;
}

// An index beyond the present monitors, for instance after one was unplugged, falls back to the
// first. The table must hold at least one monitor.
RECT SharingMonitor(const IConfDlg &s) {
    const presentation::ScreenTable screens = presentation::CurrentScreens();
    const size_t index = s.shareScreenIndex < screens.monitors.size() ? s.shareScreenIndex : 0;
    return screens.monitors[index];
}

} // namespace

// Rebuilds both the menu and shareTargets on every call, so the ids in the menu and the records
// belong together. With track FALSE the menu is just built and left in shareTargetMenu.
void CRoomCtrlDlg::ShowShareTargetMenu(BOOL atCursor, BOOL track) {
    IConfDlg *s = Session();
    // Destroying the menu takes its attached programs submenu with it.
    if (shareTargetMenu)
        ::DestroyMenu(shareTargetMenu);
    shareTargetMenu = ::CreatePopupMenu();
    if (!shareTargetMenu || !s)
        return;
    const auto text = [s](const wchar_t *key) { return s->LoadText(key); };
    // These titles are refused so that the windows bearing them do not appear as share targets.
    shareTargets = sharetargets::TargetList(
        s->appName, {text(L"IDMS_DRAWTOOLTITLE"), text(L"IDMS_DS_DRAWTOOLTITLE"), text(L"IDMS_VIDEOVIEW"),
                     text(L"IDMS_USERLIST"), text(L"IDMS_CHAT"), text(L"IDMS_PREVIEW")});
    std::wstring desktop = text(L"IDMS_SHARE_DEFAULTNAME");
    if (presentation::CurrentScreens().monitors.size() >= 2)
        desktop = classlib::Format(
            L"%s (%s)", desktop.c_str(),
            text(s->shareScreenIndex == 0 ? L"IDMS_MAIN_MONITOR" : L"IDMS_SUB_MONITOR").c_str());
    // The whole desktop is always the first target: 1234, whatever its text.
    shareTargets.Add(desktop, nullptr);
    ::AppendMenuW(shareTargetMenu, MF_STRING, sharetargets::kFirstMenuId, desktop.c_str());
    HMENU programs = ::CreatePopupMenu();
    const std::vector<sharetargets::WindowFacts> windows =
        shareWindowSource ? shareWindowSource() : sharetargets::EnumerateTopWindows();
    // The order of the tests matters: Add runs only for a candidate, and the menu item then takes
    // its id and shortened title from the record just added.
    for (const sharetargets::WindowFacts &w : windows)
        if (sharetargets::IsCandidate(w, s->appName) && shareTargets.Add(w.text, w.window) && programs)
            ::AppendMenuW(programs, MF_STRING, shareTargets.Targets().back().menuId,
                          shareTargets.Targets().back().title.c_str());
    if (programs)
        ::AppendMenuW(shareTargetMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(programs),
                      text(L"IDMS_SHARE_PROGRAMNAME").c_str());
    // shareArea keeps the low 32 bits of the window handle, so the comparison narrows the handle
    // the same way. The desktop record has no window and therefore gets no tick here.
    if (s->dsDlg && s->dsDlg->IsLocalSharer())
        for (const S_DSLIST &t : shareTargets.Targets())
            if (t.window && static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(t.window)) == s->shareArea)
                ::CheckMenuItem(shareTargetMenu, t.menuId, MF_BYCOMMAND | MF_CHECKED);
    ::AppendMenuW(shareTargetMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(shareTargetMenu, MF_STRING, kCloseItem, text(L"IDMS_SHARE_CLOSE").c_str());
    ::EnableMenuItem(shareTargetMenu, kCloseItem,
                     MF_BYCOMMAND |
                         (LocalSharer(*s) ? MF_ENABLED : (closeItemState ? MF_GRAYED : MF_ENABLED)));
    if (track)
        TrackShareTargetMenu(atCursor);
}

// TPM_RETURNCMD hands the choice back as the return value and TPM_NONOTIFY suppresses the menu
// notifications, so the choice is acted on here. Without atCursor the menu opens at the lower left
// corner of the share button.
void CRoomCtrlDlg::TrackShareTargetMenu(BOOL atCursor) {
    if (!shareTargetMenu || !m_hWnd)
        return;
    POINT at{};
    if (atCursor) {
        ::GetCursorPos(&at);
    } else {
        RECT button{};
        ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_RC_SHARE), &button);
        at = {button.left, button.bottom};
    }
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
        shareTargetMenu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, at.x, at.y, 0, m_hWnd, nullptr));
    if (chosen == kCloseItem)
        StopDesktopShare();
    else
        StartShare(chosen);
}

void CRoomCtrlDlg::StartShare(UINT id) {
    IConfDlg *s = Session();
    if (!s)
        return;
    s->CreateDSDlg();
    // Channel -1 means none and must be ruled out before the cast, which would turn it into 65535.
    const bool ownChannel = s->myChannel != -1;
    const bool shareRight =
        ownChannel && s->roomUsers && s->roomUsers->GetShareRight(static_cast<uint16_t>(s->myChannel));
    // Either the control right or the share right of the own channel is enough.
    if (!s->HasControlRight(0xFFFF) && !shareRight) {
        AddLog(LOG_INFO, L"[CRoomCtrlDlg::StartShare] no right to share");
        return;
    }
    if (s->remoteController != 0xFFFF) {
        s->ShowMessageModeless(1, s->LoadText(L"IDMS_SHARE_USING"), 1, m_hWnd, 0, 0xFFFF);
        return;
    }
    const S_DSLIST *target = shareTargets.Find(id);
    if (!target)
        return;
    // ContinueShare leaves the target alone when given null, so the desktop has to be recorded
    // here first.
    if (id == sharetargets::kFirstMenuId) {
        s->shareArea = 0;
        s->sharedWindow = nullptr; // the whole desktop
        ContinueShare(nullptr);
        return;
    }
    HWND window = target->window;
    if (target->title == s->appName && s->roomFrame)
        window = s->roomFrame->m_hWnd;
    // The handle dates from when the menu was built, and the window may have closed since.
    if (!window || !::IsWindow(window)) {
        AddLog(LOG_INFO, L"[CRoomCtrlDlg::StartShare] the window \"%s\" has closed", target->title.c_str());
        return;
    }
    // A minimised window reports a position far off the screen, so it is restored before its
    // rectangle is read.
    if (::IsIconic(window) || !::IsWindowVisible(window))
        ::ShowWindow(window, SW_RESTORE);
    RECT r{};
    ::GetWindowRect(window, &r);
    const RECT monitor = SharingMonitor(*s);
    if (sharetargets::NeedsMoveToMonitor(r.left, ::GetSystemMetrics(SM_CXFRAME), monitor)) {
        // A maximised window is bound to its monitor and is restored before the move; the
        // rectangle is then read again because its top is kept.
        if (::IsZoomed(window))
            ::ShowWindow(window, SW_RESTORE);
        ::GetWindowRect(window, &r);
        ::SetWindowPos(window, nullptr, monitor.left, r.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    if (::IsIconic(window))
        ::ShowWindow(window, SW_SHOWNORMAL);
    ::SetForegroundWindow(window);
    // The wait until the window shows runs on a timer, never blocking the thread.
    shareWaitWindow = window;
    shareWaitTicks = 0;
    // Without a dialog window there is nothing to carry the timer, so the share goes on at once.
    if (m_hWnd && !::IsWindowVisible(window))
        ::SetTimer(m_hWnd, kShareWaitTimer, kShareWaitMs, nullptr);
    else
        ContinueShare(window);
}

// The wait ends when the window shows, closes or has been polled kShareWaitTicks times. The
// counter rises only while the window exists hidden, so 49 ticks return early and the 50th goes on
// to share it even if it is still hidden.
void CRoomCtrlDlg::OnShareWaitTimer() {
    const HWND window = shareWaitWindow;
    const bool gone = !window || !::IsWindow(window);
    if (!gone && !::IsWindowVisible(window) && ++shareWaitTicks < kShareWaitTicks)
        return;
    if (m_hWnd)
        ::KillTimer(m_hWnd, kShareWaitTimer);
    shareWaitWindow = nullptr;
    if (gone) {
        AddLog(LOG_INFO, L"[CRoomCtrlDlg::StartShare] the chosen window closed while it was awaited");
        return;
    }
    ContinueShare(window);
}

// A null window means the desktop, already recorded by StartShare. From there a running local
// share is retargeted, a free room gets a start request, and a share held in the room is first
// asked to stop.
void CRoomCtrlDlg::ContinueShare(HWND window) {
    IConfDlg *s = Session();
    if (!s)
        return;
    // Both the room's state and the running program must agree; a local sharer whose program is
    // not found is handled like any other current sharer.
    const bool alreadySharing = LocalSharer(*s) && SharerRuns();
    if (window) {
        const uint32_t number = static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(window));
        // Choosing the window that is already shared changes nothing and sends nothing.
        if (alreadySharing && number == s->shareArea)
            return;
        s->shareArea = number;
        // The desktop video captures this window while it is shared.
        s->sharedWindow = window;
    }
    // The new target is stored by now, so the running sharer gets a command instead of a stop and
    // a new start.
    if (alreadySharing) {
        s->SendSharerCommand(2002, 0xFFFF, 0xFFFF);
        return;
    }
    shareBusy = 1;
    if (s->desktopSharer == 0xFFFF) {
        s->SendShareDesktopStart(static_cast<WORD>(s->localUser.userIndex));
        return;
    }
    // The wish to share is noted before the stop goes out, so it is in place when the answer
    // arrives. No start is sent from here.
    s->pendingShareStart = static_cast<uint16_t>(s->localUser.userIndex);
    if (s->conn)
        s->conn->SendShareDesktopState(FALSE, static_cast<WORD>(s->desktopSharer));
}

// Without the desktop-share window it returns before shareBusy is touched.
void CRoomCtrlDlg::StopDesktopShare() {
    IConfDlg *s = Session();
    if (!s || !s->dsDlg) {
        AddLog(LOG_INFO, L"[CRoomCtrlDlg::StopDesktopShare] no desktop-share window to stop a share");
        return;
    }
    shareBusy = 1;
    s->dsDlg->StopDesktopShare();
}

// ---------------------------------------------------------------------- window capture

void CRoomCtrlDlg::BeginWindowCapture(BOOL on) {
    IConfDlg *s = Session();
    // The ending half checks each handle before releasing it, so it also copes with a start that
    // got only part of the way.
    if (on) {
        // A second start is ignored while one is active, since it would overwrite the overlay
        // pointer and the hook handles.
        if (captureActive || !s || !s->roomFrame || !s->roomFrame->m_hWnd || !m_hWnd)
            return;
        captureActive = TRUE;
        // The arrow becomes the capture cursor until the capture ends.
        if (HCURSOR cursor =
                ::LoadCursorW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(kCaptureCursor))) {
            // SetSystemCursor takes over and destroys the cursor it is given, while LoadCursorW
            // returns a shared one, so a copy is passed. If the call fails, the copy still belongs
            // to this code and is destroyed.
            if (HCURSOR copy = static_cast<HCURSOR>(::CopyImage(cursor, IMAGE_CURSOR, 0, 0, 0));
                copy && !::SetSystemCursor(copy, 32512 /* OCR_NORMAL */)) {
                AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the capture cursor could not be set (%lu)",
                       ::GetLastError());
                ::DestroyCursor(copy);
            }
        } else {
            AddLog(LOG_ERROR, L"[CRoomCtrlDlg] no capture cursor %u (%lu)", kCaptureCursor, ::GetLastError());
        }
        captureOverlay = new CCaptureWnd();
        if (!captureOverlay->CreateOverlay(s->roomFrame->m_hWnd, m_hWnd)) {
            AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the capture overlay could not be made (%lu)",
                   ::GetLastError());
            // Undoes the cursor change and deletes the overlay object made just above.
            BeginWindowCapture(FALSE);
            return;
        }
        // Low-level hooks are called through the message loop of the installing thread, so this
        // thread must keep handling messages during the capture.
        const HINSTANCE module = ::GetModuleHandleW(nullptr);
        keyboardHook = ::SetWindowsHookExW(WH_KEYBOARD_LL, &CRoomCtrlDlg::CaptureKeyboardProc, module, 0);
        mouseHook = ::SetWindowsHookExW(WH_MOUSE_LL, &CRoomCtrlDlg::CaptureMouseProc, module, 0);
        if (!keyboardHook || !mouseHook)
            AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the capture hooks could not be installed (%lu)",
                   ::GetLastError());
        return;
    }
    captureActive = FALSE;
    RestoreSystemCursors();
    if (keyboardHook)
        ::UnhookWindowsHookEx(keyboardHook);
    if (mouseHook)
        ::UnhookWindowsHookEx(mouseHook);
    keyboardHook = mouseHook = nullptr;
    capturePicked = FALSE;
    windowUnderMouse = nullptr;
    // Stopped before the overlay goes, so that no new tick asks it to capture.
    if (m_hWnd)
        ::KillTimer(m_hWnd, kCaptureDelayTimer);
    // The pointer is cleared after the delete because ShowCaptureFrame and OnCaptureDelayTimer
    // test it.
    if (captureOverlay) {
        captureOverlay->DestroyOverlay();
        delete captureOverlay;
        captureOverlay = nullptr;
    }
    if (s && s->roomFrame && s->roomFrame->m_hWnd)
        ::ShowWindow(s->roomFrame->m_hWnd, SW_SHOWNORMAL);
}

// SPI_SETCURSORS reloads the system cursors from the user's settings, so the earlier arrow need
// not be saved when it is replaced.
void CRoomCtrlDlg::RestoreSystemCursors() {
    if (!::SystemParametersInfoW(SPI_SETCURSORS, 0, nullptr, 0))
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the system cursors could not be restored (%lu)", ::GetLastError());
}

LRESULT CALLBACK CRoomCtrlDlg::CaptureKeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
    CRoomCtrlDlg *self = g_pRoomCtrlDlg;
    if (code == HC_ACTION && self && lParam) {
        const auto *key = reinterpret_cast<const KBDLLHOOKSTRUCT *>(lParam);
        if ((wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN) && key->vkCode == VK_ESCAPE) {
            // Posted, not handled on the spot, because ending the capture removes this very hook.
            // Returning 1 keeps the Escape press from other programs.
            if (self->m_hWnd)
                ::PostMessageW(self->m_hWnd, WM_CAPTURE_DONE, 0, 0);
            return 1;
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK CRoomCtrlDlg::CaptureMouseProc(int code, WPARAM wParam, LPARAM lParam) {
    CRoomCtrlDlg *self = g_pRoomCtrlDlg;
    if (code != HC_ACTION || !self || !lParam)
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    const auto *mouse = reinterpret_cast<const MSLLHOOKSTRUCT *>(lParam);
    // Press and release are both swallowed, so the program below does not open its context menu.
    // The first of them makes the pick, and capturePicked makes later ones do nothing more.
    if (wParam == WM_RBUTTONDOWN || wParam == WM_RBUTTONUP) {
        if (!self->capturePicked) {
            self->capturePicked = TRUE;
            RECT r{};
            if (self->windowUnderMouse && ::GetWindowRect(self->windowUnderMouse, &r)) {
                self->pickedRect = r;
                self->ShowCaptureFrame(r.left, r.top, r.right, r.bottom);
                // The overlay captures 200 ms later, from a timer, not from inside the hook.
                if (self->m_hWnd)
                    ::SetTimer(self->m_hWnd, kCaptureDelayTimer, kCaptureDelayMs, nullptr);
            }
        }
        return 1;
    }
    // WindowFromPoint can return a control deep inside a window; the loop climbs until it reaches
    // one that is not a child. It stops early at a parent that is missing or has an empty
    // rectangle.
    HWND under = ::WindowFromPoint(mouse->pt);
    while (under && (::GetWindowLongPtrW(under, GWL_STYLE) & WS_CHILD)) {
        const HWND parent = ::GetParent(under);
        RECT pr{};
        if (!parent || !::GetWindowRect(parent, &pr) || ::IsRectEmpty(&pr))
            break;
        under = parent;
    }
    // While the left button is held, the window remembered earlier is kept; 0x8000 is the bit for
    // a key that is down now.
    if (under && !(::GetAsyncKeyState(VK_LBUTTON) & 0x8000))
        self->windowUnderMouse = under;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void CRoomCtrlDlg::ShowCaptureFrame(int left, int top, int right, int bottom) {
    if (!captureOverlay || !captureOverlay->m_hWnd)
        return;
    const HWND overlay = captureOverlay->m_hWnd;
    // The overlay is positioned and told its region before it is shown. The message packs each
    // value into 16 bits, so a left edge of -8 travels as 0xFFF8 and has to be read back as
    // signed.
    const int width = right - left, height = bottom - top;
    ::SetWindowPos(overlay, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(overlay, WM_CAPTURE_REGION, MAKEWPARAM(left, top), MAKELPARAM(width, height));
    ::SetWindowPos(overlay, nullptr, left, top, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// SetTimer repeats, so the timer is stopped first to make the capture run once.
void CRoomCtrlDlg::OnCaptureDelayTimer() {
    if (m_hWnd)
        ::KillTimer(m_hWnd, kCaptureDelayTimer);
    // A tick already queued can arrive after the capture has ended, when the overlay pointer is
    // null.
    if (captureOverlay && captureOverlay->m_hWnd)
        ::SendMessageW(captureOverlay->m_hWnd, WM_CAPTURE_START, 0, 0);
}

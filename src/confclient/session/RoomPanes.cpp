// Session services about the room's side panes and helper windows: which panes are open, where
// the panes hang from, the video view's kept rectangle, layered-window transparency, the
// printed-document window, the camera control pad, the desktop-share notice bar, the board's
// document settings, and the chat input's focus. User-interface thread.
#include "IConfDlg.h"
#include "DestroyOwned.h"

#include "board/EBookDlg.h"
#include "board/RoomAgendaListDlg.h"
#include "board/VirtualPrinterDlg.h"
#include "media/CamControlDlg.h"
#include "media/RoomVideoViewDlg.h"
#include "net/RegistryHelpers.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "room/NoticeDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"

#include <commctrl.h>

#include <memory>

namespace {
// paneStates holds the agenda, the e-book, the participant list and the chat, in this order.
enum PaneSlot { kAgenda = 0, kEbook = 1, kUserList = 2, kChat = 3 };
// Option word 20: bit 1 offers the e-book, bit 5 the serial camera.
constexpr uint32_t kEbookOffered = 1u << 1;
constexpr uint32_t kSerialCamera = 1u << 5;
// The printed-document window's command that hides it and remembers that it is hidden.
// The result a local recording's end reports when the session stops it.
constexpr WORD kRecordEndStopped = 4032;

template <typename Pane> bool Docked(const Pane *pane) {
    return pane && !pane->poppedOut;
}

// The side panes that are docked and whose saved state is open, the e-book only when offered.
int CountDockedOpen(const IConfDlg &s) {
    const bool ebookOffered = (s.confOption.U32(20) & kEbookOffered) != 0;
    int open = 0;
    open += Docked(s.agendaList) && s.paneStates[kAgenda];
    open += ebookOffered && Docked(s.ebook) && s.paneStates[kEbook];
    open += Docked(s.userList) && s.paneStates[kUserList];
    open += Docked(s.txtChat) && s.paneStates[kChat];
    return open;
}
} // namespace

int IConfDlg::CountOpenPanes() const {
    int open = CountDockedOpen(*this);
    if (viewMode != 0 && videoView && !videoView->poppedOut && videoViewFullRect)
        ++open;
    return open;
}

BOOL IConfDlg::HasSeveralOpenPanes() const {
    return CountDockedOpen(*this) > 1 ? TRUE : FALSE;
}

void IConfDlg::GetPaneAnchor(POINT *anchor) const {
    if (!anchor || !roomFrame || !roomFrame->m_hWnd || !roomCtrl)
        return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!::GetMonitorInfoW(::MonitorFromWindow(roomFrame->m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    anchor->x = monitor.rcWork.right;
    anchor->y = monitor.rcWork.top + roomCtrl->controlBarHeight;
}

void IConfDlg::SaveVideoViewRect() {
    if (!videoView || !videoView->m_hWnd || !videoView->poppedOut || videoView->floating ||
        !::IsWindowVisible(videoView->m_hWnd) || ::IsZoomed(videoView->m_hWnd))
        return;
    RECT now{};
    if (!::GetWindowRect(videoView->m_hWnd, &now))
        return;
    RECT &kept = videoView->floatingRect;
    if (videoViewFullRect) {
        kept = now;
        return;
    }
    // A collapsed list shows only its caption: its height is not the one to keep.
    const LONG height = kept.bottom - kept.top;
    kept = {now.left, now.top, now.right, now.top + height};
}

void IConfDlg::SetWindowTransparency(BOOL enable, BYTE alpha, HWND window) {
    if (!window)
        return;
    using SetLayeredFn = BOOL(WINAPI *)(HWND, COLORREF, BYTE, DWORD);
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (!enable) {
        ::SetWindowLongPtrW(window, GWL_EXSTYLE, style & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
        return;
    }
    const HMODULE user32 = ::GetModuleHandleW(L"USER32.dll");
    const auto setLayered = user32 ? reinterpret_cast<SetLayeredFn>(reinterpret_cast<void *>(
                                         ::GetProcAddress(user32, "SetLayeredWindowAttributes")))
                                   : nullptr;
    if (!setLayered)
        return;
    ::SetWindowLongPtrW(window, GWL_EXSTYLE, style | WS_EX_LAYERED);
    setLayered(window, 0, alpha, LWA_ALPHA);
}

void IConfDlg::ApplyPaneTransparency(BOOL enable, WORD *alpha, HWND slider, HWND window) {
    if (!alpha)
        return;
    if (enable) {
        if (slider)
            ::SendMessageW(slider, TBM_SETPOS, TRUE, *alpha);
        SetWindowTransparency(TRUE, static_cast<BYTE>(*alpha > 255 ? 255 : *alpha), window);
        return;
    }
    if (slider)
        *alpha = static_cast<WORD>(::SendMessageW(slider, TBM_GETPOS, 0, 0));
    SetWindowTransparency(FALSE, 255, window);
}

void IConfDlg::ShowPrintView() {
    if (!printView) {
        auto *window = new CVirtualPrinterDlg(mainDlg, TRUE);
        if (!window->Create(CVirtualPrinterDlg::kTemplate, mainDlg)) {
            AddLog(LOG_ERROR, L"[ShowPrintView] the printed-document window could not be created (%lu)",
                   ::GetLastError());
            delete window; // without a window it cannot delete itself
            return;
        }
        printView = printViewOwned = window;
    }
    PlacePrintView();
}

void IConfDlg::PlacePrintView() {
    if (!printView || !printView->m_hWnd)
        return;
    // Top-most at the stored rectangle; a navigator left maximised opens maximised.
    RECT rect{};
    printView->LoadWindowRect(&rect);
    const UINT show = printView->OpenMaximized() ? SWP_HIDEWINDOW : SWP_SHOWWINDOW;
    ::SetWindowPos(printView->m_hWnd, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top, show);
    if (printView->OpenMaximized())
        ::SendMessageW(printView->m_hWnd, WM_COMMAND, CVirtualPrinterDlg::kMaximize, 0);
}

void IConfDlg::ShowCamControl() {
    if (camControlPad)
        return;
    auto pad = std::make_unique<CCamControlDlg>(mainDlg);
    if (!pad->Create()) {
        AddLog(LOG_ERROR, L"[ShowCamControl] the camera control pad could not be created (%lu)",
               ::GetLastError());
        return;
    }
    camControlPad = pad.release();
}

WORD IConfDlg::SerialCameraPortArg() const {
    const auto port = static_cast<int32_t>(sonyCameraComPort);
    return static_cast<WORD>(port > 0 ? port - 1 : 0);
}

BOOL IConfDlg::SetCamControlTarget(WORD channel, WORD port) {
    camControlIsOwn = myChannel >= 0 && channel == static_cast<WORD>(myChannel) ? 1 : 0;
    camControlUser = roomUsers ? roomUsers->GetUserIndex(channel) : 0xFFFF;
    if (!camControlIsOwn)
        return FALSE;
    camControlPort = static_cast<uint16_t>((port < 21 ? port : 0) + 1);
    if (!(confOption.U32(20) & kSerialCamera))
        return FALSE;
    return serialCamera.Connect(camControlPort);
}

void IConfDlg::SetPptSlideShow(BOOL slideShow, BOOL hiddenOption) {
    if (!hiddenOption)
        pptSlideShow = slideShow ? 1 : 0;
    if (roomFrame && roomFrame->board.m_hWnd)
        roomFrame->board.SetPptSlideShow(hiddenOption ? FALSE : (slideShow ? TRUE : FALSE));
}

void IConfDlg::SetHwpAutomation(BOOL on) {
    if (roomFrame && roomFrame->board.m_hWnd)
        roomFrame->board.SetHwpAutomation(on ? 1 : 0);
}

void IConfDlg::EnableEditPreview(BOOL) {
    useEditPreview = 1;
    if (roomFrame && roomFrame->board.m_hWnd)
        roomFrame->board.SetEditPreview(TRUE);
    WriteRegDword(HKEY_CURRENT_USER, AppRegistryKey().c_str(), L"Use_EditPreview", 1);
}

void IConfDlg::ShowShareNotice(UINT value) {
    if (noticeDlg)
        return;
    auto bar = std::make_unique<CNoticeDlg>(value != 0 ? TRUE : FALSE, nullptr);
    if (!bar->Create()) {
        AddLog(LOG_ERROR, L"[ShowShareNotice] the notice bar could not be created (%lu)", ::GetLastError());
        return;
    }
    noticeDlg = bar.release();
}

void IConfDlg::FocusChatInput() {
    if (txtChat)
        if (const HWND input = txtChat->InputField())
            ::SetFocus(input);
}

void IConfDlg::NotifyRecordEnd() {
    if (roomCtrl)
        roomCtrl->OnRecordEnd(kRecordEndStopped);
}

void IConfDlg::DestroyServiceWindows() {
    if (printView == printViewOwned)
        printView = nullptr;
    // The navigator deletes itself with its window.
    if (CVirtualPrinterDlg *view = printViewOwned) {
        printViewOwned = nullptr;
        view->DestroyWindow();
    }
    DestroyOwned(camControlPad);
    DestroyOwned(noticeDlg);
}

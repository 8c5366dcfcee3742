// The room frame's web pages: the invitation, conference-information and conference-call pages
// (one web-page dialog each, opened, brought forward or closed by their messages) and the
// student-management page.
#include "RoomMainViewDlg.h"

#include "room/BrowserDlg.h"
#include "room/RoomCtrlDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"

namespace {
constexpr UINT kStudentItem = 32910;
}

// Returns a reference to the slot itself, so OnPageMessage can fill and clear the member through
// it. A message other than the invitation's or the information page's falls through to the
// conference-call slot.
CBrowserDlg *&CRoomMainViewDlg::PageSlot(UINT message) {
    return message == WM_ROOM_SHOWINVITE     ? inviteDlg
           : message == WM_ROOM_SHOWCONFINFO ? confInfoDlg
                                             : confCallDlg;
}

// Table positions 1, 3 and 5 of webPageUrls serve the invitation, information and call pages;
// OnPageMessage reads webPageSizes at the same positions, so the two must stay in step. Without a
// session the address is empty.
std::wstring CRoomMainViewDlg::PageAddress(UINT message) const {
    const IConfDlg *s = g_pConfDlg;
    if (!s)
        return {};
    const std::u16string code16 =
        s->CurrentConfRecord().Text(S_CONFINFOEX::kConfCode, S_CONFINFOEX::kCodeUnits);
    // Escaped because the code goes into a query string, where a character such as & would end the
    // value early.
    const std::wstring code = CBrowserDlg::UrlEncode(std::wstring(code16.begin(), code16.end()));
    // The room index is cut to 16 bits before printing, so -1 would appear as 65535.
    if (message == WM_ROOM_SHOWINVITE)
        return classlib::Format(L"%s?confcode=%s&roomindex=%d", s->webPageUrls[1].c_str(), code.c_str(),
                                static_cast<int>(static_cast<uint16_t>(s->roomIndex)));
    if (message == WM_ROOM_SHOWCONFINFO)
        return classlib::Format(L"%s?confcode=%s", s->webPageUrls[3].c_str(), code.c_str());
    // The page tells the conference's opener from a joiner by the session's own record of it.
    return classlib::Format(L"%s?confcode=%s&Opener=%d", s->webPageUrls[5].c_str(), code.c_str(),
                            s->confCreatedByMe ? 1 : 0);
}

// A wParam of 1 closes the page; any other value opens it or brings it forward. One slot per
// message keeps each kind of page to a single window.
void CRoomMainViewDlg::OnPageMessage(UINT message, WPARAM wParam) {
    CBrowserDlg *&page = PageSlot(message);
    if (wParam == 1) {
        delete page; // its window goes with it
        page = nullptr;
        // Recomputed from the invitation slot, whichever page was closed, so closing another page
        // does not disturb it.
        inviteOpen = inviteDlg != nullptr;
        return;
    }
    // A page that still has its window is only brought forward and not navigated again, so it
    // keeps what it shows.
    if (page && page->m_hWnd) {
        ::ShowWindow(page->m_hWnd, SW_SHOWNORMAL);
        ::SetForegroundWindow(page->m_hWnd);
        return;
    }
    // The slot is empty here, or holds a dialog whose window is gone; deleting covers both cases
    // before the slot is refilled.
    delete page;
    const int mode = message == WM_ROOM_SHOWINVITE     ? CBrowserDlg::kInvite
                     : message == WM_ROOM_SHOWCONFINFO ? CBrowserDlg::kConfInfo
                                                       : CBrowserDlg::kConfCall;
    page = new CBrowserDlg(mode, this);
    if (!page->Create()) {
        delete page;
        page = nullptr;
        return;
    }
    inviteOpen = inviteDlg != nullptr;
    page->NavigateTo(PageAddress(message));
    const IConfDlg *s = g_pConfDlg;
    const size_t type = mode == CBrowserDlg::kInvite ? 1 : mode == CBrowserDlg::kConfInfo ? 3 : 5;
    const SIZE size = s ? s->webPageSizes[type] : SIZE{0, 0};
    // Both measures must be non-zero for the page to be sized and centred at once; otherwise it is
    // shown as created and its size timer is started. A non-zero size also proves that s is not
    // null.
    if (size.cx && size.cy) {
        RECT frame{};
        ::GetWindowRect(m_hWnd, &frame);
        const bool primary = s->dualMonitorFullScreen && ::GetSystemMetrics(SM_CMONITORS) > 1;
        const POINT at =
            CBrowserDlg::CentreOf(size.cx, size.cy, frame, primary,
                                  {::GetSystemMetrics(SM_CXFULLSCREEN), ::GetSystemMetrics(SM_CYFULLSCREEN)});
        ::SetWindowPos(::GetDlgItem(page->m_hWnd, 1020), nullptr, 0, 0, size.cx, size.cy,
                       SWP_NOZORDER | SWP_SHOWWINDOW);
        ::SetWindowPos(page->m_hWnd, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_SHOWWINDOW);
        page->sized = TRUE;
    } else {
        ::SetTimer(page->m_hWnd, CBrowserDlg::kSizeTimer, CBrowserDlg::kSizeTimerMs, nullptr);
        ::ShowWindow(page->m_hWnd, SW_SHOW);
    }
}

// Hiding keeps the dialog, so the next show reuses it, but every successful show navigates it
// again.
void CRoomMainViewDlg::ShowStudentManagement(BOOL show) {
    IConfDlg *s = g_pConfDlg;
    if (show) {
        if (!studentDlg) {
            studentDlg = new CBrowserDlg(CBrowserDlg::kStudents, this);
            if (!studentDlg->Create()) {
                delete studentDlg;
                studentDlg = nullptr;
                return;
            }
            ::SetTimer(studentDlg->m_hWnd, CBrowserDlg::kSizeTimer, CBrowserDlg::kSizeTimerMs, nullptr);
        }
        ::ShowWindow(studentDlg->m_hWnd, SW_SHOW);
        studentDlg->NavigateStudentManagement();
    } else if (studentDlg && studentDlg->m_hWnd) {
        ::ShowWindow(studentDlg->m_hWnd, SW_HIDE);
    }
    // The tick needs an existing dialog as well as the request.
    if (s && s->roomCtrl && s->roomCtrl->menu)
        ::CheckMenuItem(s->roomCtrl->menu, kStudentItem,
                        MF_BYCOMMAND | (show && studentDlg ? MF_CHECKED : MF_UNCHECKED));
}

// Each pointer is cleared after its delete, so a second call finds only nulls, and a later page
// message creates a new dialog.
void CRoomMainViewDlg::ClosePages() {
    for (CBrowserDlg **page : {&inviteDlg, &confInfoDlg, &confCallDlg, &studentDlg}) {
        delete *page;
        *page = nullptr;
    }
    inviteOpen = FALSE;
}

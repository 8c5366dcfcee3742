/*
 * Shows one invitation as a topmost popup and turns the user's answer into a session call.
 * OnInitDialog binds the controls, loads the pictures, places everything and then shows the
 * window. After that OnMessage routes the button clicks to OnJoin or OnRefuse, which act on the
 * session first and destroy the window last. DestroyWindow and WM_DESTROY can both take the notice
 * off the session's list, and entryRemoved lets just one of them do it. The global session pointer
 * is tested before use, so a notice without a session still shows and closes.
 */
#include "InviteNoticeDlg.h"

#include "SkinTitleBar.h"

#include "net/VLInterface.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/ConfClientApp.h"
#include "shell/InfoDlg2.h"

#include "classlib/Gdi.h"
#include "classlib/WinApp.h"

#include <mmsystem.h>

#include <cwchar>

namespace {

// Shared by all notices and read in OnInitDialog, so a change affects notices created afterwards.
bool g_quiet = false;

constexpr COLORREF kMessageColour = RGB(0x52, 0x61, 0x7B);
constexpr COLORREF kTitleColour = RGB(0x56, 0x60, 0x7C);
constexpr COLORREF kBackColour = RGB(0xF6, 0xF6, 0xF6);

} // namespace

void CInviteNoticeDlg::SetQuiet(bool quiet) {
    g_quiet = quiet;
}

CInviteNoticeDlg::CInviteNoticeDlg(WORD inviter, WORD room, const std::wstring &text, classlib::CWnd *parent)
    : CDialog(kTemplate, parent), roomIndex(room), inviterIndex(inviter), message(text),
      conn(g_pConfDlg ? g_pConfDlg->conn : nullptr) {}

CInviteNoticeDlg::~CInviteNoticeDlg() = default;

std::wstring CInviteNoticeDlg::NoticeText(WORD inviter, const std::wstring &text) {
    // Without a session or a matching lobby user the other template is used; it takes no name, so
    // the message becomes its first argument.
    if (const S_ENTIRE_USER *user = g_pConfDlg ? g_pConfDlg->FindLobbyUserByIndex(inviter) : nullptr)
        return FillText(SessionText(L"IDS_MSG_INVITENOTICE"), {Wide(user->Name()), text, L"\n\n"});
    return FillText(SessionText(L"IDS_MSG_ANYONE_INVITENOTICE"), {text, L"\n\n"});
}

BOOL CInviteNoticeDlg::OnInitDialog() {
    // The controls are bound first, because the fonts, colours, pictures and positions below are
    // set through these members.
    messageText.SubclassDlgItem(kMessage, m_hWnd);
    titleText.SubclassDlgItem(kTitle, m_hWnd);
    refuseButton.SubclassDlgItem(kRefuse, m_hWnd);
    joinButton.SubclassDlgItem(kJoin, m_hWnd);

    // Without its skin the notice keeps its template look but still works.
    skinLoaded = LoadSkinPicture(titleLeft, L"dlg_title2_L.gif", 10923) &&
                 LoadSkinPicture(titleMiddle, L"dlg_title_M.gif", 10925) &&
                 LoadSkinPicture(titleRight, L"dlg_title_R.gif", 10924);
    if (!skinLoaded)
        AddLog(LOG_ERROR, L"[CInviteNoticeDlg] skin pictures missing");

    // Set before the layout below, which asks the join button for its bitmap width.
    joinButton.SetBitmaps(10233, 10234, 10235, 0);
    refuseButton.SetBitmaps(10236, 10237, 10238, 0);

    const std::wstring face = SessionText(L"IDS_DEFAULT_FONT");
    messageText.SetFont(_wtoi(SessionText(L"IDS_DEFAULT_FONTSIZE").c_str()), face.c_str(), 600);
    messageText.SetTextColor(kMessageColour);
    messageText.SetBkMode(TRANSPARENT);
    titleText.SetFont(_wtoi(SessionText(L"IDS_MAM_FONTSIZE").c_str()), face.c_str(), 600);
    titleText.SetTextColor(kTitleColour);
    titleText.SetBkMode(TRANSPARENT);
    titleText.SetText(SessionText(L"IDMS_MAIN_INVITE").c_str());
    constexpr UINT kPlace = SWP_NOZORDER | SWP_NOACTIVATE;
    ::SetWindowPos(titleText.m_hWnd, nullptr, 7, UsesWesternResource() ? 6 : 8, 200, 14, kPlace);

    shownText = NoticeText(inviterIndex, message);
    messageText.SetText(shownText.c_str());

    // With w = 230 the middle is 115: the message spans 25 to 205, the join button ends at 105 and
    // the refuse button starts at 125.
    constexpr int w = kWidth;
    ::SetWindowPos(messageText.m_hWnd, nullptr, w / 2 - 90, 50, 180, 60, kPlace);
    ::SetWindowPos(joinButton.m_hWnd, nullptr, w / 2 - joinButton.GetBitmapWidth() - 10, 115, 0, 0,
                   kPlace | SWP_NOSIZE);
    ::SetWindowPos(refuseButton.m_hWnd, nullptr, w / 2 + 10, 115, 0, 0, kPlace | SWP_NOSIZE);

    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, (work.right - work.left) - kWidth,
                   (work.bottom - work.top) - kHeight, kWidth, kHeight, SWP_NOACTIVATE);
    ::ShowWindow(m_hWnd, SW_HIDE);
    // AnimateWindow can slide in only a hidden window, hence the SW_HIDE before it. In quiet mode,
    // or when the animation fails, the plain show still brings the notice up.
    if (g_quiet || !::AnimateWindow(m_hWnd, 300, AW_SLIDE | AW_VER_NEGATIVE | AW_ACTIVATE))
        ::ShowWindow(m_hWnd, SW_SHOW);
    if (!g_quiet)
        ::PlaySoundW(MAKEINTRESOURCEW(kSound), classlib::AfxGetResourceHandle(), SND_RESOURCE | SND_ASYNC);
    return TRUE;
}

void CInviteNoticeDlg::EraseBackground(HDC dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Stays 0 without the skin, so the fill below then covers the whole client area instead of
    // starting under the title bar.
    int top = 0;
    if (skinLoaded)
        top = DrawSkinTitleBar(dc, client, titleLeft, titleMiddle, titleRight);
    classlib::UniqueBrush back(::CreateSolidBrush(kBackColour));
    RECT area{0, top, client.right, client.bottom};
    ::FillRect(dc, &area, back.Get());
}

void CInviteNoticeDlg::OnJoin() {
    IConfDlg *s = g_pConfDlg;
    if (s) {
        // A room index of -1 means the user is in no room, so the join can be requested at once.
        if (s->roomIndex != -1) {
            // The invited room is joined once the current one has been left.
            s->pendingRoom = static_cast<int16_t>(roomIndex);
            s->PostQuitRoom(TRUE);
        } else {
            s->RequestJoinConference(roomIndex);
        }
    }
    // The object can delete itself during this call, so no member is touched after it.
    DestroyWindow();
}

void CInviteNoticeDlg::OnRefuse() {
    // The answer carries the local user's index from the session and goes out over the connection,
    // so both must exist; otherwise the notice just closes.
    if (conn && g_pConfDlg)
        conn->SendInviteAnswer(g_pConfDlg->GetLocalUserInfo().userIndex, inviterIndex, FALSE);
    DestroyWindow();
}

BOOL CInviteNoticeDlg::DestroyWindow() {
    if (!entryRemoved && g_pConfDlg) {
        // Set before the call, so that WM_DESTROY, or a nested close from the session, does not
        // remove the entry a second time.
        entryRemoved = true;
        g_pConfDlg->RemoveInviteNotice(inviterIndex, roomIndex);
    }
    return CDialog::DestroyWindow();
}

BOOL CInviteNoticeDlg::PreTranslateMessage(MSG *msg) {
    // Key messages go to the control with the focus, so the children are checked as well as the
    // dialog itself.
    if (m_hWnd && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        // The notice closes only through its two buttons.
        if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_F4)
            return TRUE;
        if (msg->message == WM_KEYDOWN &&
            (msg->wParam == VK_CANCEL || msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
            return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

bool CInviteNoticeDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    // Messages that the child controls handle themselves are offered to them first; what they take
    // skips the switch below.
    if (classlib::ReflectChildMessage(m_hWnd, msg, wParam, lParam, result))
        return true;
    switch (msg) {
    case WM_DESTROY:
        // A notice closed from outside leaves the session's list too.
        if (!entryRemoved && g_pConfDlg) {
            entryRemoved = true;
            g_pConfDlg->RemoveInviteNotice(inviterIndex, roomIndex);
        }
        // Leaves the switch rather than returning, so the base class still sees WM_DESTROY.
        break;
    case WM_ERASEBKGND:
        EraseBackground(reinterpret_cast<HDC>(wParam));
        result = TRUE;
        return true;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kJoin) {
            // The notice may be deleted when this returns; the lines after it write only to the
            // caller's result.
            OnJoin();
            result = 0;
            return true;
        }
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kRefuse) {
            OnRefuse();
            result = 0;
            return true;
        }
        // The plain dialog handling would end the notice on IDOK or IDCANCEL.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            result = 0;
            return true;
        }
        break;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command internally, so they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            result = 0;
            return true;
        }
        break;
    default:
        break;
    }
    return CDialog::OnMessage(msg, wParam, lParam, result);
}

void CInviteNoticeDlg::PostNcDestroy() {
    // Requires that the notice was created with new; nobody may use or delete the pointer after
    // its window is gone.
    delete this;
}

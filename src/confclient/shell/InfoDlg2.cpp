/*
 * Shows a skinned message box that is either run modally by its caller or lives on its own and
 * deletes itself. OnInitDialog attaches the controls, loads the skin, places buttons, text and
 * window, and starts the timers. Every way out, be it a button, a close or the timeout, ends in
 * OnOK, OnCancel or OnThirdButton, which branch on IsModal: modal boxes end with a dialog result,
 * the others go through EndModeless, which destroys the window and then calls the answer handler.
 */
#include "InfoDlg2.h"

#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Gdi.h"
#include "classlib/WinApp.h"

#include <cwchar>

namespace {

DWORD DefaultTicks() {
    return ::GetTickCount();
}

CInfoDlg2::TickSource g_tickSource = &DefaultTicks;

struct ButtonBitmaps {
    UINT normal, pressed, hover;
};

} // namespace

// With a session the picture file is looked up through the session, without one through
// LoadKitSkinImage, so the function also works before a session exists. FALSE means that neither
// the file nor the resource could be loaded.
BOOL LoadSkinPicture(CBLPictureEx &picture, const wchar_t *fileName, UINT resourceId) {
    const BOOL fromFile = g_pConfDlg ? g_pConfDlg->LoadSkinImage(fileName, &picture) != 0
                                     : LoadKitSkinImage(fileName, &picture);
    if (fromFile)
        return TRUE;
    return picture.LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE", resourceId);
}

// A null source brings back the default clock. The source is shared by all boxes, so a change also
// affects a countdown already running.
void CInfoDlg2::SetTickSource(TickSource source) {
    g_tickSource = source ? source : &DefaultTicks;
}

// The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000300
// is 1024 ms, so a timeout of 10 leaves 9. Part seconds are dropped, so the full timeout shows
// during the first second; past the end the result goes negative.
int CInfoDlg2::SecondsLeft(WORD timeoutSeconds, DWORD startTick, DWORD now) {
    return static_cast<int>(timeoutSeconds) - static_cast<int>((now - startTick) / 1000);
}

CInfoDlg2::CInfoDlg2(int mode, const std::wstring &text, WORD timeoutSeconds, WORD extraValue,
                     classlib::CWnd *parent)
    : CDialog(kTemplate, parent), message(text), boxMode(mode), timeout(timeoutSeconds), extra(extraValue) {}

// The handle is borrowed from the caller, so the wrapper lets go of it before it is destroyed
// itself.
CInfoDlg2::~CInfoDlg2() {
    ownerWnd.m_hWnd = nullptr;
}

void CInfoDlg2::SetButtonLayout(int count, int ok, int cancel, int third) {
    buttonCount = count;
    okX = ok;
    cancelX = cancel;
    thirdX = third;
}

BOOL CInfoDlg2::CreateWithOwner(HWND owner) {
    ownerWnd.m_hWnd = owner;
    return Create(kTemplate, owner ? &ownerWnd : nullptr);
}

void CInfoDlg2::DoDataExchange() {
    thirdButton.SubclassDlgItem(kThirdButton, m_hWnd);
    cancelButton.SubclassDlgItem(IDCANCEL, m_hWnd);
    okButton.SubclassDlgItem(IDOK, m_hWnd);
    messageText.SubclassDlgItem(kMessageText, m_hWnd);
    titleText.SubclassDlgItem(kTitleText, m_hWnd);
}

// Stops at the first picture that cannot be loaded. The box then counts as unskinned as a whole,
// and pictures loaded before that are not drawn.
bool CInfoDlg2::LoadPictures() {
    struct Picture {
        CBLPictureEx *picture;
        const wchar_t *file;
        UINT id;
    };
    const Picture pictures[] = {
        {&titleLeft, L"dlg_title2_L.gif", 10923},
        {&titleMiddle, L"dlg_title_M.gif", 10925},
        {&titleRight, L"dlg_title_R.gif", 10924},
        {&body, L"back_infoBody.gif", 10446},
    };
    for (const Picture &p : pictures) {
        if (!LoadSkinPicture(*p.picture, p.file, p.id)) {
            AddLog(LOG_ERROR, L"[CInfoDlg2] skin picture %s (%u) missing", p.file, p.id);
            return false;
        }
    }
    return true;
}

// Hides all buttons first and then shows those the layout asks for, so the template's own
// visibility does not matter. SetBitmaps also sizes each button to its image, which is why the
// later moves keep the size.
void CInfoDlg2::PlaceButtons() {
    ::ShowWindow(okButton.m_hWnd, SW_HIDE);
    ::ShowWindow(cancelButton.m_hWnd, SW_HIDE);
    ::ShowWindow(thirdButton.m_hWnd, SW_HIDE);
    ::SetWindowPos(titleText.m_hWnd, nullptr, 7, 8, 200, 14, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);

    ButtonBitmaps ok{10003, 10004, 10000};
    ButtonBitmaps cancel{10005, 10001, 10002};
    const ButtonBitmaps third{10005, 10001, 10002};
    // A box with a third button or a remote control question takes one image set, a plain
    // countdown another. The third button's images are the same as the default ones of Cancel.
    if (thirdX != 0 || boxMode == kRemoteControlQuestion) {
        ok = {10289, 10290, 10291};
        cancel = {10292, 10293, 10294};
    } else if (boxMode == kCountdown) {
        ok = {11410, 11411, 11412};
        cancel = {11407, 11408, 11409};
    }
    okButton.SetBitmaps(ok.normal, ok.pressed, ok.hover, 0);
    cancelButton.SetBitmaps(cancel.normal, cancel.pressed, cancel.hover, 0);
    thirdButton.SetBitmaps(third.normal, third.pressed, third.hover, 0);

    constexpr UINT kMoveShow = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW;
    // OK depends on the button count, the other two on a nonzero x. A countdown moves OK 30 pixels
    // to the left: okX 100 puts it at 90 - 20 = 70.
    if (buttonCount >= 1)
        ::SetWindowPos(okButton.m_hWnd, nullptr, boxMode == kCountdown ? okX - 30 : okX, kButtonY, 0, 0,
                       kMoveShow);
    if (cancelX != 0)
        ::SetWindowPos(cancelButton.m_hWnd, nullptr, cancelX, kButtonY, 0, 0, kMoveShow);
    if (thirdX != 0)
        ::SetWindowPos(thirdButton.m_hWnd, nullptr, thirdX, kButtonY, 0, 0, kMoveShow);
}

void CInfoDlg2::SetMessageText() {
    // The font's size and face are session texts themselves. _wtoi gives 0 when the size text does
    // not start with a number.
    const int height = _wtoi(SessionText(L"IDS_DEFAULT_FONTSIZE").c_str());
    messageText.SetFont(height, SessionText(L"IDS_DEFAULT_FONT").c_str(), FW_NORMAL);
    ::SetWindowPos(messageText.m_hWnd, nullptr, 20, 50, 245, 65, SWP_NOZORDER | SWP_NOACTIVATE);
    messageText.SetWrappedText(message.c_str());
    ::ShowWindow(messageText.m_hWnd, SW_SHOW);
}

void CInfoDlg2::PlaceBox() {
    RECT box{};
    ::GetWindowRect(m_hWnd, &box);
    int width = box.right - box.left;
    int height = box.bottom - box.top;
    // The skinned size is the title strip on top of the body picture, the same arrangement OnPaint
    // draws; without the skin the template's size stays.
    if (skinLoaded) {
        width = body.width;
        height = body.height + titleMiddle.height;
    }
    RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    const CRoomMainViewDlg *frame = g_pConfDlg ? g_pConfDlg->roomFrame : nullptr;
    // A hidden or minimized room window has no useful rectangle, so the box is then centred on the
    // primary screen. In a 1920 pixel wide area a 300 pixel wide box starts at (1920 - 300) / 2 =
    // 810.
    if (frame && frame->m_hWnd && ::IsWindowVisible(frame->m_hWnd) && !::IsIconic(frame->m_hWnd))
        ::GetWindowRect(frame->m_hWnd, &area);
    const int x = area.left + (area.right - area.left - width) / 2;
    const int y = area.top + (area.bottom - area.top - height) / 2;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW);
}

BOOL CInfoDlg2::OnInitDialog() {
    DoDataExchange();
    // A box whose skin is missing still says its text, offers its buttons and ends on time; it
    // only keeps the template's look.
    skinLoaded = LoadPictures();
    PlaceButtons();
    SetMessageText();
    PlaceBox();
    if (timeout != 0) {
        ::SetTimer(m_hWnd, kTimeoutTimer, static_cast<UINT>(timeout) * 1000u, nullptr);
        // The countdown needs a nonzero timeout. Its text is checked twice per second, so that a
        // new second shows at most about half a second late.
        if (boxMode == kCountdown) {
            ::SetTimer(m_hWnd, kCountdownTimer, 500, nullptr);
            countdownStart = g_tickSource();
        }
    }
    ::SetFocus(okButton.m_hWnd);
    // FALSE keeps the focus set on OK; TRUE would let the dialog manager choose the control.
    return FALSE;
}

void CInfoDlg2::OnPaint() {
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    if (dc && skinLoaded) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        titleLeft.Draw(dc, 0, 0);
        const int middleLeft = titleLeft.width;
        const int rightX = client.right - titleRight.width;
        // The middle picture is stretched over the gap between the two ends and left out when they
        // meet or overlap.
        if (rightX > middleLeft)
            titleMiddle.Draw(dc, middleLeft, 0, rightX - middleLeft, titleMiddle.height);
        titleRight.Draw(dc, rightX, 0);
        body.Draw(dc, 0, titleMiddle.height);
    }
    ::EndPaint(m_hWnd, &paint);
}

// A timeout means OK for a modal box but a close for a modeless one: WM_CLOSE leads to OnCancel,
// so the handler gets 2 and a remote control question is answered with 1.
void CInfoDlg2::OnTimer(UINT_PTR id) {
    if (id == kTimeoutTimer) {
        ::KillTimer(m_hWnd, id);
        if (IsModal())
            OnOK();
        else
            ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return;
    }
    if (id == kCountdownTimer && boxMode == kCountdown) {
        const int left = SecondsLeft(timeout, countdownStart, g_tickSource());
        const std::wstring text = FillText(SessionText(L"IDS_SOCK_RECONNECTION"), {std::to_wstring(left)});
        // Several ticks fall within one second; comparing first avoids setting the same text
        // again.
        if (::lstrcmpiW(text.c_str(), message.c_str()) != 0) {
            message = text;
            messageText.SetWrappedText(message.c_str());
        }
    }
}

void CInfoDlg2::BringRoomFrameForward() const {
    const CRoomMainViewDlg *frame = g_pConfDlg ? g_pConfDlg->roomFrame : nullptr;
    if (frame && frame->m_hWnd)
        ::SetForegroundWindow(frame->m_hWnd);
}

void CInfoDlg2::OnOK() {
    BringRoomFrameForward();
    if (IsModal()) {
        EndDialog(IDOK);
        return;
    }
    if (boxMode == kRemoteControlQuestion && g_pConfDlg) {
        IConfDlg &s = *g_pConfDlg;
        // 0xFFFF in both fields means that neither role is taken: the local user's index is stored
        // before the reply of 0 goes out. Otherwise nothing is stored, and the reply is 3 when
        // remoteController is set, else 2.
        if (s.remoteController == 0xFFFF && s.desktopSharer == 0xFFFF) {
            s.remoteController = s.GetLocalUserInfo().userIndex;
            s.ReplyRemoteControl(extra, 0);
        } else {
            s.ReplyRemoteControl(extra, s.remoteController != 0xFFFF ? 3 : 2);
        }
    }
    EndModeless(1);
}

void CInfoDlg2::OnCancel() {
    BringRoomFrameForward();
    if (IsModal()) {
        EndDialog(IDCANCEL);
        return;
    }
    if (boxMode == kRemoteControlQuestion && g_pConfDlg)
        g_pConfDlg->ReplyRemoteControl(extra, 1);
    EndModeless(2);
}

void CInfoDlg2::OnThirdButton() {
    BringRoomFrameForward();
    if (IsModal())
        EndDialog(3);
    else
        EndModeless(3);
}

// No member may be used after DestroyWindow, so the answer comes from the parameter and the
// handler from the local copy. The handler runs when the box is already gone and may open another
// one.
void CInfoDlg2::EndModeless(int answer) {
    // The box deletes itself with its window: keep the handler first.
    std::function<void(int)> handler = std::move(answerHandler);
    answerHandler = nullptr;
    DestroyWindow();
    if (handler)
        handler(answer);
}

// Return is swallowed, so it cannot press a default button. Esc acts as the third button when
// there are at least three; with fewer it takes the dialog's normal way.
BOOL CInfoDlg2::PreTranslateMessage(MSG *msg) {
    if (msg->message == WM_KEYDOWN && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        if (msg->wParam == VK_RETURN)
            return TRUE;
        if (msg->wParam == VK_ESCAPE && buttonCount >= 3) {
            OnThirdButton();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

bool CInfoDlg2::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (classlib::ReflectChildMessage(m_hWnd, msg, wParam, lParam, result))
        return true;
    switch (msg) {
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    case WM_NCHITTEST:
        // The whole box drags like a caption.
        result = HTCAPTION;
        return true;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        result = 0;
        return true;
    case WM_CLOSE:
        OnCancel();
        result = 0;
        return true;
    case WM_COMMAND:
        // The base class knows OK and Cancel by their standard ids; the third button's id has to
        // be handled here.
        if (LOWORD(wParam) == kThirdButton && HIWORD(wParam) == BN_CLICKED) {
            OnThirdButton();
            result = 0;
            return true;
        }
        break;
    default:
        break;
    }
    return CDialog::OnMessage(msg, wParam, lParam, result);
}

void CInfoDlg2::PostNcDestroy() {
    // A modal box belongs to the caller that ran it. Others must have been created with new, and
    // the flag given for mode 2 must outlive the box, as it is written here.
    if (IsModal())
        return;
    if (boxMode == kModelessSingle && singleBoxFlag)
        *singleBoxFlag = 0;
    delete this;
}

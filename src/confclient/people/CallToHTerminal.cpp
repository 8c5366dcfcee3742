/*
 * Gathers a number or address from the pad's buttons, the keyboard, the phone book and links into
 * one string, then asks the server to call it. OnInitDialog attaches the controls, loads the phone
 * book and the skin, and lays the pad out in pixels. From then on PreTranslateMessage takes the
 * keys and OnMessage the clicks, and both lead to the same editing methods, which refresh the
 * display. callPending blocks a second request, while callState decides which buttons show and
 * what the star key enters; code that ends a call and keeps the pad open resets both. The object
 * deletes itself in PostNcDestroy, so no pointer to it may outlive its window.
 */
#include "CallToHTerminal.h"

#include "CallPadResourceIds.h"
#include "MessageFilter.h"
#include "PhoneAddDlg.h"
#include "PhoneNumber.h"
#include "ToolTipTable.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "session/LanguageTextTable.h"
#include "net/VLInterface.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"
#include "classlib/WinApp.h"

#include <cwchar>

namespace {

// Resource ids of a button's pictures, in the order SetBitmaps takes them; 0 is given where a
// button has no picture for a state.
struct ButtonImages {
    UINT normal, pressed, hover, disabled;
};

// Font sizes are texts of the language library, so each language can choose its own. _wtoi gives 0
// for a text that does not begin with a number.
int TextHeight(const IConfDlg &s, const wchar_t *key) {
    return _wtoi(s.LoadText(key).c_str());
}

// The file of the loaded language library; the English and German ones set the title higher.
std::wstring ResourceLibraryPath() {
    // GetModuleFileNameW cuts a path that does not fit and then returns the buffer's size, so only
    // a smaller result is known to be whole. Otherwise the buffer doubles, 260 to 520 and so on,
    // and the call is repeated.
    std::wstring path(260, L'\0');
    for (;;) {
        const DWORD got = ::GetModuleFileNameW(classlib::AfxGetResourceHandle(), path.data(),
                                               static_cast<DWORD>(path.size()));
        // With an empty path neither language suffix is found, and the title keeps its normal
        // height.
        if (got == 0)
            return {};
        if (got < path.size()) {
            // Drops the unused zeros behind the path, which would otherwise count as part of the
            // string.
            path.resize(got);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

// The grouping is made anew from number on each call and is not stored, so separators for the eye
// do not get into what is dialled or edited.
std::wstring CCallToHTerminal::DisplayText() const {
    return phonenumber::Group(number);
}

void CCallToHTerminal::UpdateDisplay() {
    if (m_hWnd)
        display.SetText(DisplayText().c_str());
}

// Serves both the button clicks and the keyboard, which passes the id of the matching button. Ids
// outside the twelve keys and digits beyond kMaxKeyDigits are dropped without a sign to the user.
void CCallToHTerminal::PressKey(UINT id, BOOL shift) {
    if (id < IDC_CALLPAD_KEY0 || id > IDC_CALLPAD_KEYHASH || number.size() >= kMaxKeyDigits)
        return;
    // The ten digit ids are consecutive, so the distance from key 0 is the digit: 10061 - 10056 =
    // 5 gives '5'. For the star and hash ids this value is meaningless and is replaced below.
    wchar_t c = static_cast<wchar_t>(L'0' + (id - IDC_CALLPAD_KEY0));
    if (id == IDC_CALLPAD_KEY0 + 2 && shift)
        c = L'@';
    else if (id == IDC_CALLPAD_KEYSTAR)
        c = callState != 0 ? L'*' : L'.';
    else if (id == IDC_CALLPAD_KEYHASH)
        c = L'#';
    number.push_back(c);
    UpdateDisplay();
}

// Has a lower limit than PressKey: with 18 characters entered, a typed '.' or ':' is refused while
// digits are still taken up to 30.
void CCallToHTerminal::AppendTyped(wchar_t c) {
    if (number.size() >= kMaxTypedDigits)
        return;
    number.push_back(c);
    UpdateDisplay();
}

void CCallToHTerminal::Backspace() {
    // pop_back on an empty string is undefined, hence the test; the display is refreshed either
    // way, which the Shift+Backspace path relies on.
    if (!number.empty())
        number.pop_back();
    UpdateDisplay();
}

void CCallToHTerminal::ClearNumber() {
    number.clear();
    UpdateDisplay();
}

void CCallToHTerminal::SetCallingState(int state) {
    // Stored even without a window, because PressKey reads it to choose between '*' and '.'.
    callState = state;
    if (!m_hWnd)
        return;
    ::ShowWindow(voiceButton.m_hWnd, state ? SW_HIDE : SW_SHOW);
    ::ShowWindow(videoButton.m_hWnd, state ? SW_HIDE : SW_SHOW);
    ::ShowWindow(hangupButton.m_hWnd, state ? SW_SHOW : SW_HIDE);
}

// Ends the pending state without sending a hang-up, unlike CancelCall, since here the server has
// already spoken.
void CCallToHTerminal::ResetCallState() {
    callPending = FALSE;
    SetCallingState(0);
}

void CCallToHTerminal::DialNumber(BOOL voice) {
    IConfDlg *s = g_pConfDlg;
    // The pending test keeps a second click, or a request from the web page, from sending another
    // call before the first one is answered or cancelled.
    if (callPending || number.empty() || !s)
        return;
    const bool phone = phonenumber::IsPhoneNumber(number);
    // A document room takes voice calls to phone numbers and nothing else: a video call or a
    // terminal's address ends in the message, with no request sent.
    if (s->IsDocumentRoom() && !(phone && voice)) {
        s->ShowMessageModal(s->LoadText(L"IDS_MSG_PHONE_NONINVITE"), 1, 0, 0, m_hWnd);
        return;
    }
    if (!s->conn) {
        AddLog(LOG_ERROR, L"[CCallToHTerminal] no connection; %s not dialled", number.c_str());
        return;
    }
    s->conn->SendPhoneCall(0, number, voice, phone ? TRUE : FALSE);
    AddLog(LOG_INFO, L"[CMD_PHONE_CALL] %s (%s, %s)", number.c_str(), phone ? L"phone" : L"terminal",
           voice ? L"voice" : L"video");
    // Set only after the request went out, so each early return above leaves the pad idle and
    // ready for another try.
    callPending = TRUE;
    SetCallingState(voice ? 1 : 2);
}

// Leaves callState and the buttons as they are; callers that keep the pad open follow it with
// SetCallingState(0). The pending flag is cleared even when there is no connection to send the
// hang-up on.
void CCallToHTerminal::CancelCall() {
    if (IConfDlg *s = g_pConfDlg; s && s->conn)
        s->conn->SendPhoneHangup();
    callPending = FALSE;
}

void CCallToHTerminal::SetNumberAndDial(const std::wstring &kind, const std::wstring &digits) {
    // The entered number is replaced before the question is asked, so the display and the question
    // show the same digits, and it stays entered when the user declines. For example "02-123-4567"
    // becomes "021234567".
    number.clear();
    for (wchar_t c : digits)
        if (c != L'-')
            number.push_back(c);
    UpdateDisplay();
    IConfDlg *s = g_pConfDlg;
    if (number.empty() || !s)
        return;
    // Any local program can ask for this call, so the user sees the number and agrees first.
    const std::wstring question = FillText(s->LoadText(L"IDS_MSG_PHONE_CONFIRM"), {DisplayText()});
    // An answer of 1 is consent; any other value, such as that of a closed box, counts as a
    // refusal.
    const int answer = askUser ? askUser(question) : s->ShowMessageModal(question, 2, 0, 0, m_hWnd);
    if (answer != 1) {
        AddLog(LOG_INFO, L"[CCallToHTerminal] the requested call to %s was declined", number.c_str());
        return;
    }
    // DialNumber applies its own conditions again, so even an agreed call is not sent while
    // another is pending or when the room does not allow it.
    DialNumber(kind != L"1");
}

BOOL CCallToHTerminal::OnInitDialog() {
    IConfDlg *s = g_pConfDlg;
    // Pictures are set only on a control the template really has; a missing one is skipped and the
    // rest of the pad still comes up.
    const auto subclass = [this](CHBitmapButton &button, UINT id, const ButtonImages &images) {
        if (button.SubclassDlgItem(id, m_hWnd))
            button.SetBitmaps(images.normal, images.pressed, images.hover, images.disabled);
    };
    subclass(hangupButton, IDC_CALLPAD_HANGUP, {11154, 11155, 11156, 11157});
    subclass(closeButton, IDC_CALLPAD_CLOSE, {369, 368, 10025, 0});
    subclass(backspaceButton, IDC_CALLPAD_BACKSPACE, {11102, 11103, 11104, 11105});
    subclass(addButton, IDC_CALLPAD_ADDNUMBER, {11308, 11309, 11310, 11308});
    // The pictures of the keys lie four ids apart in the order of the control ids: key 2 uses
    // 11114, 11115 and 11116.
    for (UINT k = 0; k < keys.size(); ++k)
        subclass(keys[k], IDC_CALLPAD_KEY0 + k, {11106 + 4 * k, 11107 + 4 * k, 11108 + 4 * k, 0});
    subclass(voiceButton, IDC_CALLPAD_VOICE, {11069, 11070, 11071, 11077});
    subclass(videoButton, IDC_CALLPAD_VIDEO, {11316, 11317, 11319, 11318});
    const std::array<std::pair<UINT, ButtonImages>, 3> tabSpecs = {
        {{IDC_CALLPAD_TAB_KEYS, {11094, 11095, 11096, 11097}},
         {IDC_CALLPAD_TAB_BOOK, {11098, 11099, 11100, 11101}},
         {IDC_CALLPAD_TAB_WEB, {11159, 11160, 11161, 11159}}}};
    for (size_t t = 0; t < tabs.size(); ++t)
        if (tabs[t].SubclassDlgItem(tabSpecs[t].first, m_hWnd))
            tabs[t].SetBitmaps(tabSpecs[t].second.normal, tabSpecs[t].second.pressed,
                               tabSpecs[t].second.hover, tabSpecs[t].second.disabled);
    title.SubclassDlgItem(IDC_CALLPAD_TITLE, m_hWnd);
    display.SubclassDlgItem(IDC_CALLPAD_DISPLAY, m_hWnd);
    if (toolTip.Create(m_hWnd))
        toolTip.Activate(TRUE);
    AllowDropsThroughThePrivilegeFilter(m_hWnd, L"CCallToHTerminal");
    // The list has to be ready before the book is loaded, since AddPhoneBookEntry puts a row into
    // the list only when its window exists. Both run ahead of the skin, so the book is filled even
    // if a picture fails.
    InitBookList();
    LoadPhoneBook();

    struct Skin {
        const wchar_t *file;
        UINT resource;
    };
    constexpr Skin kSkins[] = {{L"dlg_title2_L.gif", 10923},
                               {L"dlg_title_M.gif", 10925},
                               {L"dlg_title_R.gif", 10924},
                               {L"back_HTerminal.gif", 11081}};
    skinned = TRUE;
    // Each picture comes from the session's skin if it can, else from the language library. The
    // order of kSkins is the order of pictures: title left, middle, right, then body.
    for (size_t i = 0; i < pictures.size(); ++i) {
        const BOOL loaded =
            (s && s->LoadSkinImage(kSkins[i].file, &pictures[i])) ||
            pictures[i].LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE", kSkins[i].resource);
        if (!loaded) {
            AddLog(LOG_ERROR, L"[CCallToHTerminal] neither %s nor BACKIMAGE %u could be loaded",
                   kSkins[i].file, kSkins[i].resource);
            // One missing picture turns off the whole skin: Paint then draws nothing and the pixel
            // layout below, which takes its size from the pictures, is not applied.
            skinned = FALSE;
            break;
        }
    }
    if (!skinned || !s)
        return TRUE;

    const std::wstring face = s->LoadText(L"IDS_DEFAULT_FONT");
    title.SetFontWeight(TextHeight(*s, L"IDS_MAM_FONTSIZE"), face.c_str(), 600, 0);
    title.SetTextColor(RGB(86, 96, 124));
    const std::wstring library = ResourceLibraryPath();
    // With a library named "..._Eng..." or "..._Ger..." the title's top moves from 8 to 6.
    const int d =
        library.find(L"_Eng") != std::wstring::npos || library.find(L"_Ger") != std::wstring::npos ? 2 : 0;
    ::MoveWindow(title.m_hWnd, 7, 8 - d, 230, 14, FALSE);
    const uint32_t w58 = s->confOption.U32(58);
    // Bits 16 and 17 of option 58 tell whether phones and terminals can be called; the title names
    // both, one of them, or stays empty.
    const bool phone = (w58 >> 16) & 1u, terminal = (w58 >> 17) & 1u;
    title.SetText(phone && terminal ? s->LoadText(L"IDMS_CALLTOPHONE").c_str()
                  : phone           ? s->LoadText(L"IDMS_CALLTO_PHONE").c_str()
                  : terminal        ? s->LoadText(L"IDMS_CALLTO_HW").c_str()
                                    : L"");
    if (toolTip.m_hWnd) {
        constexpr ToolTipKey kTips[] = {{IDC_CALLPAD_BACKSPACE, L"IDS_MSG_BACKSPACE"},
                                        {IDC_CALLPAD_HANGUP, L"IDS_MSG_HANGUP"},
                                        {IDC_CALLPAD_CLOSE, L"IDCT_BTN_ROOMCLOSE"},
                                        {IDC_CALLPAD_ADDNUMBER, L"IDS_MENU_ADDNUMBER"}};
        AddToolTipTexts(toolTip, m_hWnd, *s, kTips);
    }
    display.SetTextColor(RGB(73, 73, 73));
    display.SetFontWeight(TextHeight(*s, L"IDS_BIG_FONTSIZE"), face.c_str(), 600, 0);
    display.SetText(L"");

    // Moves a control and shows or hides it in one step. With both cx and cy zero the control
    // keeps its size from the template; an id without a control is ignored.
    const auto place = [this](UINT id, int x, int y, bool shown, int cx = 0, int cy = 0) {
        const HWND control = ::GetDlgItem(m_hWnd, static_cast<int>(id));
        if (!control)
            return;
        ::SetWindowPos(control, nullptr, x, y, cx, cy,
                       SWP_NOZORDER | (cx || cy ? 0 : SWP_NOSIZE) |
                           (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    };
    place(IDC_CALLPAD_TAB_KEYS, 9, 34, true);
    place(IDC_CALLPAD_TAB_BOOK, 90, 34, true);
    place(IDC_CALLPAD_TAB_WEB, 171, 34, true);
    tabs[0].SetCheck(BST_CHECKED);
    // The add, voice and hang-up buttons share the spot 9, 340, so at most one of them should be
    // visible at a time.
    place(IDC_CALLPAD_ADDNUMBER, 9, 340, false);
    place(IDC_CALLPAD_DISPLAY, 9, 75, true, 200, 37);
    place(IDC_CALLPAD_BACKSPACE, 210, 70, true);
    // Keys 1..9 in rows of three, then '*', '0', '#'.
    const UINT order[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 11};
    for (int at = 0; at < 12; ++at)
        place(IDC_CALLPAD_KEY0 + order[at], 9 + 81 * (at % 3), 116 + 55 * (at / 3), true);
    place(IDC_CALLPAD_VOICE, 9, 340, true);
    place(IDC_CALLPAD_VIDEO, 135, 340, true);
    place(IDC_CALLPAD_HANGUP, 9, 340, false);
    // The same rectangle as kListFull in the phone book's code, to which the list returns when the
    // add panel goes; change both together.
    place(IDC_CALLPAD_BOOK, 9, 116, false, 241, 219);
    place(IDC_CALLPAD_WEB, 9, 116, true, 0, 0);

    // An address given by the session wins; otherwise it is built from the session's host.
    // OnBeforeNavigate later compares links against this string.
    webBookAddress = !s->webPageUrls[2].empty()
                         ? s->webPageUrls[2]
                         : classlib::Format(L"http://%s/invite/invite_phone.asp", s->webPageHost.c_str());
    // The pad is as wide as the body picture and as high as the title and the body together,
    // because Paint puts the body right below the title.
    const int width = pictures[3].width;
    const int height = pictures[3].height + pictures[0].height;
    RECT centre{};
    int x = 0, y = 0;
    if (s->dualMonitorFullScreen && ::GetSystemMetrics(SM_CMONITORS) > 1) {
        x = ::GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
        y = ::GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
    } else if (parentWnd && parentWnd->m_hWnd && ::GetWindowRect(parentWnd->m_hWnd, &centre)) {
        // Centres the pad over its parent, then converts to the parent's client coordinates, from
        // which a child's position is measured. A parent from 100 to 900 and a pad 260 wide give
        // 500 - 130 = 370 on the screen.
        POINT middle{(centre.left + centre.right) / 2 - width / 2,
                     (centre.top + centre.bottom) / 2 - height / 2};
        ::ScreenToClient(parentWnd->m_hWnd, &middle);
        x = middle.x;
        y = middle.y;
    }
    ::SetWindowPos(m_hWnd, HWND_TOP, x, y, width, height, SWP_SHOWWINDOW);
    // Placed last because its x depends on the final width: 22 pixels from the right edge.
    place(IDC_CALLPAD_CLOSE, width - 22, 6, true);
    return TRUE;
}

// Runs after the tab has changed its own check mark, then makes the three tabs exclusive and swaps
// the area below them.
void CCallToHTerminal::OnTab(UINT id) {
    const size_t at = id == IDC_CALLPAD_TAB_KEYS ? 0 : id == IDC_CALLPAD_TAB_BOOK ? 1 : 2;
    if (tabs[at].GetCheck() != BST_CHECKED)
        return; // only the click that turned it on acts
    for (size_t t = 0; t < tabs.size(); ++t)
        if (t != at)
            tabs[t].SetCheck(BST_UNCHECKED);
    for (UINT k = 0; k < keys.size(); ++k)
        ::ShowWindow(keys[k].m_hWnd, at == 0 ? SW_SHOW : SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_CALLPAD_BOOK), at == 1 ? SW_SHOW : SW_HIDE);
    const HWND web = ::GetDlgItem(m_hWnd, IDC_CALLPAD_WEB);
    if (at == 1) {
        // The phone book opens together with its add panel, and a number already entered on the
        // keypad is carried over so that it can be stored.
        if (!addPanel)
            ToggleAddPanel();
        if (addPanel)
            ::SetDlgItemTextW(addPanel->m_hWnd, IDC_PHONEADD_NUMBER, DisplayText().c_str());
    } else {
        CloseAddPanel();
    }
    // Off its tab the browser is shrunk to nothing instead of hidden, so its window and page stay
    // in being.
    if (at != 2) {
        ::SetWindowPos(web, nullptr, 9, 116, 0, 0, SWP_NOZORDER);
        return;
    }
    // The browser takes the placeholder's place the first time the tab is chosen.
    if (!webBook.HasControl()) {
        // Set before the first Navigate, so that number links on the very first page already reach
        // OnBeforeNavigate.
        webBook.cancelNavigation = [this](const std::wstring &target) { return OnBeforeNavigate(target); };
        if (FAILED(webBook.CreateInPlaceOf(m_hWnd, IDC_CALLPAD_WEB)))
            AddLog(LOG_ERROR, L"[CCallToHTerminal] the web phone book's browser could not be made");
    }
    // Each switch to the tab loads the start page again. The control is looked up anew for the
    // resize, as the handle taken above may be that of the replaced placeholder.
    if (webBook.HasControl())
        webBook.Navigate(webBookAddress);
    ::SetWindowPos(::GetDlgItem(m_hWnd, IDC_CALLPAD_WEB), nullptr, 9, 116, 240, 210, SWP_NOZORDER | SWP_SHOWWINDOW);
}

// Does not destroy the window itself but tells the parent. The message is posted, not sent, so the
// click's own handling can finish before the parent acts on it.
void CCallToHTerminal::OnClose() {
    if (callPending)
        CancelCall();
    if (parentWnd && parentWnd->m_hWnd)
        ::PostMessageW(parentWnd->m_hWnd, WM_ROOM_CALLDLG, 1, 0);
}

// BeginPaint and EndPaint run even without a skin: they validate the window, and without them
// WM_PAINT would come again endlessly.
void CCallToHTerminal::Paint() {
    PAINTSTRUCT ps{};
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (skinned) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        const int w = client.right;
        pictures[0].Draw(dc, 0, 0);
        // The middle piece is stretched to fill what the corners leave: with a width of 260, a
        // left corner of 100 and a right one of 40, it starts at 100 and is 120 wide.
        pictures[1].Draw(dc, pictures[0].width, 0, w - pictures[0].width - pictures[2].width,
                         pictures[1].height);
        pictures[2].Draw(dc, w - pictures[2].width, 0);
        pictures[3].Draw(dc, 0, pictures[0].height);
    }
    ::EndPaint(m_hWnd, &ps);
}

// Sees messages before they are dispatched. Returning TRUE swallows them, so the control with the
// focus gets no key that the pad has used.
BOOL CCallToHTerminal::PreTranslateMessage(MSG *msg) {
    if (!m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return FALSE;
    if (toolTip.m_hWnd && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) {
        MSG copy = *msg; // the relay turns the point into the tool's coordinates
        toolTip.RelayEvent(&copy);
    }
    if (msg->message == WM_LBUTTONDOWN) {
        // Without this a click on the checked tab would clear its mark and leave no tab chosen.
        for (const CBitmapCheckButton &tab : tabs)
            if (msg->hwnd == tab.m_hWnd && tab.GetCheck() == BST_CHECKED)
                return TRUE; // a checked tab stays as it is
        const HWND web = ::GetDlgItem(m_hWnd, IDC_CALLPAD_WEB);
        // Remembers where the last left click went. After a click in the web page the keys belong
        // to the page; a click elsewhere on the pad gives them back to the keypad.
        focusInWebPage = web && (msg->hwnd == web || ::IsChild(web, msg->hwnd));
        if (!focusInWebPage)
            ::SetFocus(display.m_hWnd);
    }
    if (msg->message == WM_KEYDOWN && !focusInWebPage) {
        const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        const WPARAM key = msg->wParam;
        // The two Shift cases stand before the digit range, which would otherwise enter '3' and
        // '8' for them. Shift+2 needs no case here, since PressKey turns it into '@'.
        if (shift && key == '3') {
            PressKey(IDC_CALLPAD_KEYHASH, FALSE);
        } else if (shift && key == '8') {
            PressKey(IDC_CALLPAD_KEYSTAR, FALSE);
        } else if (key >= '0' && key <= '9') {
            PressKey(IDC_CALLPAD_KEY0 + static_cast<UINT>(key - '0'), shift);
        } else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
            // Shift is passed as FALSE, so the numeric pad's 2 cannot become '@'.
            PressKey(IDC_CALLPAD_KEY0 + static_cast<UINT>(key - VK_NUMPAD0), FALSE);
        } else if (key == VK_MULTIPLY) {
            PressKey(IDC_CALLPAD_KEYSTAR, FALSE);
        } else if (key == VK_BACK) {
            // With Shift everything goes: the string is emptied first, and Backspace then merely
            // refreshes the display.
            if (shift)
                number.clear();
            Backspace();
        } else if (key == VK_DELETE) {
            ClearNumber();
        } else if (key == VK_DECIMAL || key == VK_OEM_PERIOD) {
            AppendTyped(L'.');
        } else if (shift && key == VK_OEM_1) {
            AppendTyped(L':');
        } else if (key == VK_ESCAPE) {
            // Escape hangs up a pending request. It is swallowed in either case, so it does not go
            // on to become the dialog's cancel command.
            if (callPending) {
                CancelCall();
                SetCallingState(0);
            }
        } else if (key != VK_CANCEL) {
            return CDialog::PreTranslateMessage(msg);
        }
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

bool CCallToHTerminal::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    // Child controls get their own notifications first, through the reflection below. A column
    // click that the list has handled would end there, so it is picked out to bring phoneBook into
    // the list's new order.
    const auto *notice = message == WM_NOTIFY ? reinterpret_cast<const NMHDR *>(lParam) : nullptr;
    if (classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result)) {
        if (notice && notice->idFrom == IDC_CALLPAD_BOOK && notice->code == LVN_COLUMNCLICK)
            SyncBookFromList(); // the list sorted itself
        return true;
    }
    switch (message) {
    case WM_PAINT:
        Paint();
        result = 0;
        return true;
    case WM_NOTIFY: {
        const auto *header = reinterpret_cast<const NMHDR *>(lParam);
        if (!header || header->idFrom != IDC_CALLPAD_BOOK)
            break;
        if (header->code == NM_RCLICK) {
            ShowBookMenu();
        } else if (header->code == NM_CLICK) {
            // Only the name and number cells of a selected row give their number.
            const HWND list = header->hwndFrom;
            // The hit test wants the list's client coordinates. It returns -1 when no cell was
            // hit, so its result is checked before iSubItem and iItem are used.
            LVHITTESTINFO hit{};
            ::GetCursorPos(&hit.pt);
            ::ScreenToClient(list, &hit.pt);
            if (::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) > 0 &&
                ::SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) >= 0 &&
                (hit.iSubItem == 1 || hit.iSubItem == 2))
                TakeNumberOfRow(hit.iItem);
        }
        result = 0;
        return true;
    }
    case WM_DESTROY:
        // The book is saved while the session and the rows are still at hand. The child windows
        // exist until WM_DESTROY has been handled, so the add panel can still be closed in order;
        // CDialog then gets the message as well.
        SavePhoneBook();
        CloseAddPanel();
        break;
    // Passes a press on the bare surface off as one on a caption, so the user can drag the pad by
    // any free spot. The capture is released first, or the move would not start.
    case WM_LBUTTONDOWN:
        ::ReleaseCapture();
        ::SendMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
        result = 0;
        return true;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        // A quick second click on backspace arrives as a double click and clears the rest of the
        // number; this case must precede the filter for plain clicks.
        if (id == IDC_CALLPAD_BACKSPACE && code == BN_DOUBLECLICKED) {
            ClearNumber();
        } else if (code != BN_CLICKED) {
            break;
        } else if (id >= IDC_CALLPAD_KEY0 && id <= IDC_CALLPAD_KEYHASH) {
            PressKey(id, (::GetKeyState(VK_SHIFT) & 0x8000) != 0);
        } else if (id == IDC_CALLPAD_BACKSPACE) {
            Backspace();
        } else if (id == IDC_CALLPAD_VOICE || id == IDC_CALLPAD_VIDEO) {
            DialNumber(id == IDC_CALLPAD_VOICE);
        } else if (id == IDC_CALLPAD_HANGUP) {
            CancelCall();
            SetCallingState(0);
        } else if (id == IDC_CALLPAD_CLOSE) {
            OnClose();
        } else if (id == IDC_CALLPAD_TAB_KEYS || id == IDC_CALLPAD_TAB_BOOK || id == IDC_CALLPAD_TAB_WEB) {
            OnTab(id);
        } else if (id == IDC_CALLPAD_ADDNUMBER) {
            ToggleAddPanel();
        } else if (id == IDCANCEL || id == IDOK) {
            // Enter and Escape are the keypad's own keys, never a way to end the dialog.
        } else {
            break;
        }
        result = 0;
        return true;
    }
    default:
        break;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

void CCallToHTerminal::PostNcDestroy() {
    // The frame that made the pad keeps the one pointer to it.
    if (auto *frame = dynamic_cast<CRoomMainViewDlg *>(parentWnd); frame && frame->callDlg == this)
        frame->callDlg = nullptr;
    else if (IConfDlg *s = g_pConfDlg; s && s->roomFrame && s->roomFrame->callDlg == this)
        s->roomFrame->callDlg = nullptr;
    // Must stay last, since no member may be touched afterwards, and it requires a pad made with
    // new. The frame's pointer is cleared above only if it still names this pad, so a newer one is
    // not lost.
    delete this;
}

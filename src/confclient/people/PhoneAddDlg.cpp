/*
 * Shows a small white panel on the call pad where a name and a number are typed, checks them and
 * hands them to the pad's phone book. Setup fills and places the controls; after that both Enter
 * and the add button end in AddEntry, which keeps the checks in one place. The pad holds a pointer
 * to the panel and must learn when it goes, because the object deletes itself once its window is
 * destroyed.
 */
#include "PhoneAddDlg.h"

#include "CallPadResourceIds.h"
#include "CallToHTerminal.h"
#include "PhoneBook.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/ConfClientApp.h"

#include "classlib/Format.h"

#include <algorithm>

CPhoneAddDlg::CPhoneAddDlg(CCallToHTerminal *pad) : CDialog(kTemplate, pad), pad(pad) {}

BOOL CPhoneAddDlg::Create() {
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CPhoneAddDlg] the add-number panel could not be created (%lu)",
               ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CPhoneAddDlg::OnInitDialog() {
    IConfDlg *s = g_pConfDlg;
    if (s) {
        kindTexts = {s->LoadText(L"IDS_MENU_VOICECALL"), s->LoadText(L"IDS_MENU_VIDEOCALL"),
                     s->LoadText(L"IDS_MENU_HWCALL")};
        const HFONT font = s->defaultFont.Get();
        for (int id : {IDC_PHONEADD_KINDLABEL, IDC_PHONEADD_NAMELABEL, IDC_PHONEADD_NUMBERLABEL,
                       IDC_PHONEADD_KIND, IDC_PHONEADD_NAME, IDC_PHONEADD_NUMBER})
            if (font)
                ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        ::SetDlgItemTextW(m_hWnd, IDC_PHONEADD_KINDLABEL, s->LoadText(L"IDS_COMMON_KIND").c_str());
        ::SetDlgItemTextW(m_hWnd, IDC_PHONEADD_NAMELABEL, s->LoadText(L"IDS_COMMON_NAME").c_str());
        ::SetDlgItemTextW(m_hWnd, IDC_PHONEADD_NUMBERLABEL, s->LoadText(L"IDS_COMMON_NUMBER").c_str());
    }
    const HWND kind = ::GetDlgItem(m_hWnd, IDC_PHONEADD_KIND);
    // Bit 17 of the option value at 58 decides whether the third kind is offered. The first entry
    // is selected below even though the box is hidden, because AddEntry reads the kind back from
    // its text.
    const bool hardware = s && ((s->confOption.U32(58) >> 17) & 1u);
    for (size_t i = 0; i < (hardware ? 3u : 2u); ++i)
        ::SendMessageW(kind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kindTexts[i].c_str()));
    ::SendMessageW(kind, CB_SETCURSEL, 0, 0);
    // The kind stays hidden: new entries are voice calls.
    ::SetWindowPos(::GetDlgItem(m_hWnd, IDC_PHONEADD_KINDLABEL), nullptr, 15, 10, 100, 15,
                   SWP_NOZORDER | SWP_HIDEWINDOW);
    ::SetWindowPos(kind, nullptr, 90, 5, 100, 15, SWP_NOZORDER | SWP_HIDEWINDOW);

    const int d = UsesWesternResource() ? 2 : 0;
    const auto textWidth = [this](int id) {
        const HWND label = ::GetDlgItem(m_hWnd, id);
        wchar_t text[128] = {};
        ::GetWindowTextW(label, text, 127);
        // A fresh device context holds the system font, so the label's own font is selected before
        // measuring; otherwise the width would not match the drawn text. The fonts must therefore
        // be set before this is called.
        const HDC dc = ::GetDC(label);
        const HGDIOBJ old =
            ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(label, WM_GETFONT, 0, 0)));
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text, ::lstrlenW(text), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(label, dc);
        return static_cast<int>(size.cx);
    };
    ::SetWindowPos(::GetDlgItem(m_hWnd, IDC_PHONEADD_NAMELABEL), nullptr, 5, 10 - d, 100, 15, SWP_NOZORDER);
    // The label starts at 5, so this leaves 4 pixels after its text. With a text 30 wide the box
    // starts at 39 and is 41 wide, ending at 80; a long label still leaves a box of 10.
    const int nameLeft = textWidth(IDC_PHONEADD_NAMELABEL) + 9;
    ::SetWindowPos(::GetDlgItem(m_hWnd, IDC_PHONEADD_NAME), nullptr, nameLeft, 7, std::max(80 - nameLeft, 10),
                   17, SWP_NOZORDER);
    ::SetWindowPos(::GetDlgItem(m_hWnd, IDC_PHONEADD_NUMBERLABEL), nullptr, 90, 10 - d, 100, 15,
                   SWP_NOZORDER);
    // The same rule counted from 90, with the box ending at 210, just before the button at 215: a
    // text 40 wide gives a start of 134 and a width of 76.
    const int numberLeft = textWidth(IDC_PHONEADD_NUMBERLABEL) + 94;
    ::SetWindowPos(::GetDlgItem(m_hWnd, IDC_PHONEADD_NUMBER), nullptr, numberLeft, 7,
                   std::max(210 - numberLeft, 10), 17, SWP_NOZORDER);
    if (addButton.SubclassDlgItem(IDC_CALLPAD_ADDNUMBER, m_hWnd))
        addButton.SetBitmaps(11308, 11309, 11310, 0);
    ::SetWindowPos(addButton.m_hWnd, nullptr, 215, 3, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    if (toolTip.Create(m_hWnd)) {
        toolTip.Activate(TRUE);
        toolTip.AddTool(addButton.m_hWnd,
                        g_pConfDlg ? g_pConfDlg->LoadText(L"IDS_MSG_PHONENUMBER_ADD").c_str() : L"");
    }
    if (closeButton.SubclassDlgItem(IDC_PHONEADD_CLOSE, m_hWnd))
        closeButton.SetBitmaps(10992, 10993, 10994, 0);
    ::SetWindowPos(closeButton.m_hWnd, nullptr, 110, 70, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_HIDEWINDOW);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 300, 150, SWP_NOZORDER | SWP_NOMOVE);
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_PHONEADD_NAME));
    // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move the
    // focus to its default control.
    return FALSE;
}

BOOL CPhoneAddDlg::AddEntry() {
    if (!pad || !m_hWnd)
        return FALSE;
    const auto text = [this](int id) {
        const HWND control = ::GetDlgItem(m_hWnd, id);
        // The extra character makes room for the terminating null; the second resize cuts the
        // string to what was really copied.
        std::wstring value(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
        value.resize(
            static_cast<size_t>(::GetWindowTextW(control, value.data(), static_cast<int>(value.size()))));
        return value;
    };
    // The kind is the position of the chosen text in kindTexts, so the second one gives "1". An
    // empty or unknown text leaves it empty, and then no entry is added.
    const std::wstring chosen = text(IDC_PHONEADD_KIND);
    std::wstring kind;
    for (size_t i = 0; i < kindTexts.size(); ++i)
        if (!chosen.empty() && chosen == kindTexts[i])
            kind = std::to_wstring(i);
    const std::wstring name = text(IDC_PHONEADD_NAME);
    const std::wstring number = text(IDC_PHONEADD_NUMBER);
    // The number is checked first, so when both fields hold a bad character the number's is the
    // one shown.
    wchar_t bad = phonebook::FirstBadNumberChar(number);
    if (!bad)
        bad = phonebook::FirstBadNameChar(name); // '=' or ';' would split the stored line
    if (bad) {
        if (IConfDlg *s = g_pConfDlg) {
            const std::wstring shown = bad == L'\n' || bad == L'\r' ? L" " : std::wstring(1, bad);
            s->ShowMessageModal(
                classlib::Format(L"[%s] %s", shown.c_str(), s->LoadText(L"IDS_CONF_NONCHARACTER").c_str()), 1,
                0, 0, m_hWnd);
        }
        return FALSE;
    }
    // Missing input fails without a message. The fields are emptied only after the entry is handed
    // over, so a refused one can be corrected.
    if (kind.empty() || name.empty() || number.empty())
        return FALSE;
    pad->AddPhoneBookEntry(kind, name, number);
    ::SetDlgItemTextW(m_hWnd, IDC_PHONEADD_NAME, L"");
    ::SetDlgItemTextW(m_hWnd, IDC_PHONEADD_NUMBER, L"");
    return TRUE;
}

BOOL CPhoneAddDlg::PreTranslateMessage(MSG *msg) {
    if (!m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return FALSE;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        // Enter is swallowed whatever AddEntry returns, so it never reaches the base class.
        AddEntry();
        return TRUE;
    }
    // Escape and Ctrl+Break neither close nor cancel the panel.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_CANCEL))
        return TRUE;
    if (toolTip.m_hWnd && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) {
        MSG copy = *msg;
        toolTip.RelayEvent(&copy);
    }
    return CDialog::PreTranslateMessage(msg);
}

bool CPhoneAddDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        const HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::EndPaint(m_hWnd, &ps);
        result = 0;
        return true;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_CALLPAD_ADDNUMBER && HIWORD(wParam) == BN_CLICKED) {
            AddEntry();
            result = 0;
            return true;
        }
        break;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam itself, so they are masked off before the
        // comparison. The pad's pointer is cleared only if it still names this panel, and the base
        // class then gets the command.
        if ((wParam & 0xFFF0) == SC_CLOSE && pad && pad->addPanel == this)
            pad->addPanel = nullptr;
        break;
    default:
        break;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

void CPhoneAddDlg::PostNcDestroy() {
    // The pad is told first, while the object still exists. The panel must come from new, and
    // nothing may use it after this call.
    if (pad)
        pad->OnAddPanelGone(this);
    delete this;
}

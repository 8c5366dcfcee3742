/*
 * Hosts a web page in a dialog, in one of several modes that select the caption, the frame and the
 * way closing is reported. OnInitDialog creates the browser control in place of item 1020, and
 * NavigateTo then loads an address into it. The first completed load that can be measured sizes
 * and centres the dialog once; if none has done so when the size timer fires, default dimensions
 * are used. Closing does not destroy the window here: the parent is told and decides.
 */
#include "BrowserDlg.h"

#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"
#include "classlib/Gdi.h"
#include "classlib/WinApp.h"

#include <algorithm>
#include <cctype>
#include <cwctype>

namespace {
// The student caption doubles as the fallback for a mode not listed.
const wchar_t *CaptionKey(int mode) {
    switch (mode) {
    case CBrowserDlg::kInvite:
        return L"IDMS_INVITE";
    case CBrowserDlg::kConfInfo:
        return L"IDS_CONF_INFO";
    case CBrowserDlg::kConfCall:
        return L"IDMS_CONFERENCE_CALL";
    default:
        return L"IDMS_ZT_STUDENT_MANAGEMENT";
    }
}
// True only with a session that asks for dual-monitor full screen and more than one monitor
// present; otherwise dialogs are centred on their parent.
bool PrimaryScreenWanted() {
    const IConfDlg *s = g_pConfDlg;
    return s && s->dualMonitorFullScreen && ::GetSystemMetrics(SM_CMONITORS) > 1;
}
} // namespace

// LoadIconW returns a shared icon, so it is not destroyed with the dialog. A failed load leaves
// null, which the painting and WM_SETICON code check for.
CBrowserDlg::CBrowserDlg(int mode, classlib::CWnd *parent)
    : CDialog(kTemplate, parent), mode(mode),
      icon(::LoadIconW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(kIcon))) {}

void CBrowserDlg::PaintMinimised() {
    classlib::PaintDC dc(m_hWnd);
    ::SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.Get()), 0);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The added 1 rounds an odd remainder up: a client width of 37 and an icon width of 32 give
    // (37 - 32 + 1) / 2 = 3.
    const int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
    ::DrawIcon(dc, (client.right - cx + 1) / 2, (client.bottom - cy + 1) / 2, icon);
}

CBrowserDlg::~CBrowserDlg() {
    // The control goes while the members are still alive, because its navigation callback holds
    // this object's pointer.
    browser.host.DestroyControl();
}

BOOL CBrowserDlg::Create() {
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CBrowserDlg] the page dialog %d could not be created (%lu)", mode,
               ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CBrowserDlg::OnInitDialog() {
    // A taskbar button of its own, a system menu and a minimise box; only the student page resizes.
    LONG_PTR ex = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, (ex & ~WS_EX_TOOLWINDOW) | WS_EX_APPWINDOW);
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX;
    // This is a range test, so a mode added between kInvite and kConfCall would lose its resizing
    // frame as well.
    if (mode >= kInvite && mode <= kConfCall)
        style &= ~(WS_MAXIMIZEBOX | WS_THICKFRAME);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    std::wstring caption = g_pConfDlg ? g_pConfDlg->LoadText(CaptionKey(mode)) : L"";
    // Trailing dots, as menu texts have them, are dropped from the title: "Invite..." becomes
    // "Invite".
    if (mode == kInvite)
        while (!caption.empty() && caption.back() == L'.')
            caption.pop_back();
    ::SetWindowTextW(m_hWnd, caption.c_str());
    if (icon)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    // The callback is in place before the control exists, so no completed load can be missed.
    browser.onNavigateComplete = [this](const std::wstring &) { OnNavigateComplete(); };
    // A failure here leaves the dialog open without a page; NavigateTo then returns FALSE through
    // HasControl.
    if (FAILED(browser.CreateInPlaceOf(m_hWnd, 1020)))
        AddLog(LOG_ERROR, L"[CBrowserDlg] no web browser control for page %d", mode);
    return TRUE;
}

BOOL CBrowserDlg::NavigateTo(const std::wstring &address) {
    std::wstring lower = address;
    for (wchar_t &c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    if (lower.rfind(L"http://", 0) != 0 && lower.rfind(L"https://", 0) != 0) {
        AddLog(LOG_ERROR, L"[CBrowserDlg] \"%s\" is no web address: not opened", address.c_str());
        return FALSE;
    }
    lastAddress = address;
    AddLog(LOG_INFO, L"[CBrowserDlg] page %d: %s", mode, address.c_str());
    return browser.HasControl() && SUCCEEDED(browser.Navigate(address));
}

// Percent-encodes the UTF-8 bytes, not the UTF-16 units: U+00E9 becomes the bytes C3 A9 and so
// "%C3%A9", and a space becomes "%20". Letters, digits and - _ . ~ pass unchanged.
std::wstring CBrowserDlg::UrlEncode(const std::wstring &text) {
    std::string utf8;
    // WideCharToMultiByte fails for a length of zero, so empty text skips both calls and yields an
    // empty result.
    if (!text.empty()) {
        const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                            0, nullptr, nullptr);
        utf8.resize(static_cast<size_t>(std::max(n, 0)));
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n, nullptr,
                              nullptr);
    }
    std::wstring out;
    // The unsigned type matters: std::isalnum is undefined for negative values, and %02X needs a
    // byte from 0 to 255.
    for (unsigned char c : utf8) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<wchar_t>(c);
        else
            out += classlib::Format(L"%%%02X", static_cast<unsigned>(c));
    }
    return out;
}

// Fills up to three "%s" marks in order: the other students' ids joined by semicolons, the own id,
// the code. Ids 7, 8 and 9 with own id 8 join to "7;9" and are inserted as "7%3B9".
std::wstring CBrowserDlg::StudentAddress(const std::wstring &pattern,
                                         const std::vector<std::wstring> &studentIds,
                                         const std::wstring &ownId, const std::wstring &code) {
    std::wstring ids;
    for (const std::wstring &id : studentIds) {
        if (id == ownId)
            continue;
        if (!ids.empty())
            ids += L';';
        ids += id;
    }
    const std::wstring values[3] = {UrlEncode(ids), UrlEncode(ownId), UrlEncode(code)};
    // Plain replacement, never a format: the pattern comes from the server.
    std::wstring out;
    size_t used = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Only the pattern is scanned, so a "%s" arising from an inserted value is not replaced
        // again. A fourth mark and any other percent sign are copied as they stand.
        if (used < 3 && pattern.compare(i, 2, L"%s") == 0) {
            out += values[used++];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

void CBrowserDlg::NavigateStudentManagement() {
    const IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    const std::u16string code =
        s->CurrentConfRecord().Text(S_CONFINFOEX::kConfCode, S_CONFINFOEX::kCodeUnits);
    // The iterator pair widens the code unit by unit, which keeps it intact because wchar_t holds
    // UTF-16 on Windows.
    NavigateTo(StudentAddress(s->webPageUrls[0], s->studentIds, s->localUser.id,
                              std::wstring(code.begin(), code.end())));
}

// Works out the top left corner that centres a w by h window. A parent from 100 to 900 and a width
// of 400 give 100 + 400 - 200 = 300. The primary screen starts at (0, 0), so its size alone is
// enough there.
POINT CBrowserDlg::CentreOf(int w, int h, const RECT &parent, bool primaryScreen, SIZE fullScreen) {
    if (primaryScreen)
        return {fullScreen.cx / 2 - w / 2, fullScreen.cy / 2 - h / 2};
    return {parent.left + (parent.right - parent.left) / 2 - w / 2,
            parent.top + (parent.bottom - parent.top) / 2 - h / 2};
}

// Takes the size of the page: the control gets w by h and the dialog is made taller by the caption
// height. Without a parent window the rectangle stays zero and the dialog is centred on the screen
// origin.
void CBrowserDlg::SizeTo(int w, int h) {
    RECT parent{};
    if (parentWnd && parentWnd->m_hWnd)
        ::GetWindowRect(parentWnd->m_hWnd, &parent);
    const int caption = ::GetSystemMetrics(SM_CYCAPTION);
    const POINT at = CentreOf(w, h + caption, parent, PrimaryScreenWanted(),
                              {::GetSystemMetrics(SM_CXFULLSCREEN), ::GetSystemMetrics(SM_CYFULLSCREEN)});
    ::SetWindowPos(::GetDlgItem(m_hWnd, 1020), nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_SHOWWINDOW);
    ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, w, h + caption, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBrowserDlg::OnNavigateComplete() {
    // The size is settled once; later pages loaded in the same dialog do not move or resize it.
    if (sized)
        return;
    // The full screen size stands in when the body reports no size or a measured side is not
    // positive.
    long w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    long bodyW = 0, bodyH = 0;
    switch (browser.MeasureBody(bodyW, bodyH)) {
    case classlib::CWebBrowser::BodyMeasure::NoBody:
        // Nothing to measure yet: a later load or timer 1259 sizes the dialog.
        return;
    case classlib::CWebBrowser::BodyMeasure::Measured:
        if (bodyW > 0 && bodyH > 0) {
            w = bodyW;
            h = bodyH;
        }
        break;
    case classlib::CWebBrowser::BodyMeasure::NoSize:
        break;
    }
    SizeTo(static_cast<int>(w), static_cast<int>(h));
    sized = TRUE;
    ::KillTimer(m_hWnd, kSizeTimer);
}

// The student page calls its frame directly, and only if the parent really is a CRoomMainViewDlg.
// The other pages post their message with wParam 1, so the parent acts on it after the current
// message has been handled.
void CBrowserDlg::NotifyClosed() {
    if (!parentWnd || !parentWnd->m_hWnd)
        return;
    if (mode == kStudents) {
        if (auto *frame = dynamic_cast<CRoomMainViewDlg *>(parentWnd))
            frame->ShowStudentManagement(FALSE);
        return;
    }
    const UINT message = mode == kInvite     ? WM_ROOM_SHOWINVITE
                         : mode == kConfInfo ? WM_ROOM_SHOWCONFINFO
                                             : WM_ROOM_SHOWCONFCALL;
    ::PostMessageW(parentWnd->m_hWnd, message, 1, 0);
}

BOOL CBrowserDlg::PreTranslateMessage(MSG *msg) {
    // Messages for windows outside this dialog are passed over, so other dialogs keep their own
    // key handling.
    if (!m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return FALSE;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_CANCEL)
        return TRUE;
    // Escape belongs to the page: it never closes the dialog.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
        return FALSE;
    return CDialog::PreTranslateMessage(msg);
}

bool CBrowserDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    // Reporting the background as erased keeps Windows from painting it under the page, which
    // would flicker.
    case WM_ERASEBKGND:
        result = TRUE;
        return true;
    case WM_TIMER:
        if (wParam == kSizeTimer) {
            ::KillTimer(m_hWnd, kSizeTimer);
            // The check keeps a late timer message from overriding a size already taken from the
            // page.
            if (!sized)
                SizeTo(kDefaultWidth, kDefaultHeight);
        }
        break;
    case WM_SIZE:
        // The control follows the client area only on the student page; the other pages have a
        // fixed frame and get their layout from SizeTo.
        if (mode == kStudents)
            ::SetWindowPos(::GetDlgItem(m_hWnd, 1020), nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam),
                           SWP_NOZORDER);
        break;
    case WM_PAINT:
        if (icon && ::IsIconic(m_hWnd)) {
            PaintMinimised();
            result = 0;
            return true;
        }
        break;
    case WM_NCLBUTTONDBLCLK:
        // The default handling of a caption double click would maximise the window, so it is
        // swallowed for the fixed-size pages.
        if (mode != kStudents) {
            result = 0;
            return true;
        }
        // The page fills the screen; the default handling maximises or restores the window.
        ::SetWindowPos(::GetDlgItem(m_hWnd, 1020), nullptr, 0, 0, ::GetSystemMetrics(SM_CXSCREEN),
                       ::GetSystemMetrics(SM_CYSCREEN), SWP_NOZORDER);
        break;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam internally, so they are masked off: 0xF063
        // still matches SC_CLOSE, 0xF060. Returning true withholds the command from the default
        // handling, which would close the dialog.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            NotifyClosed();
            result = 0;
            return true;
        }
        if ((wParam & 0xFFF0) == SC_MAXIMIZE)
            ::SetWindowPos(::GetDlgItem(m_hWnd, 1020), nullptr, 0, 0, ::GetSystemMetrics(SM_CXSCREEN),
                           ::GetSystemMetrics(SM_CYSCREEN), SWP_NOZORDER);
        if ((wParam & 0xFFF0) == SC_RESTORE) {
            // A page restored from the taskbar comes back maximised: it is laid on the work area
            // of its own monitor, not over the taskbar.
            result = ::DefWindowProcW(m_hWnd, message, wParam, lParam);
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            // The default handling has to run first, since IsZoomed must see the state after the
            // restore. A window that comes back at its normal size is left where it is.
            if (::IsZoomed(m_hWnd) &&
                ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
                const RECT &work = monitor.rcWork;
                ::SetWindowPos(m_hWnd, nullptr, work.left, work.top, work.right - work.left,
                               work.bottom - work.top, SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return true;
        }
        break;
    default:
        break;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

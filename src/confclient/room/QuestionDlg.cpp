/*
 * Shows the conference's question page in a child pane of the room frame. OnInitDialog puts the
 * browser control into the pane, Navigate builds the address from the session and loads it, and
 * UpdateVisibility and PlaceWindow show, hide or move the window. Session state is read afresh
 * through g_pConfDlg, which may be null. Create has to come before Navigate, or there is no
 * control to load the page.
 */
#include "QuestionDlg.h"

#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"

CQuestionDlg::CQuestionDlg(classlib::CWnd *roomFrame) : CVLConfDialog(kTemplate, roomFrame) {}

BOOL CQuestionDlg::Create() {
    if (m_hWnd)
        return TRUE;
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CQuestionDlg] the question pane could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CQuestionDlg::OnInitDialog() {
    m_pMain = g_pConfDlg;
    // Set before the control is made, so the handler is already in place when CreateInPlaceOf
    // runs.
    browser.host.SetErrorHandler(
        [](const std::wstring &text) { AddLog(LOG_ERROR, L"[CQuestionDlg] web browser: %s", text.c_str()); });
    const HRESULT made = browser.CreateInPlaceOf(m_hWnd, IDC_QUESTION_BROWSER);
    if (FAILED(made))
        AddLog(LOG_ERROR,
               L"[CQuestionDlg] no web browser control (0x%08lX); the question page cannot be shown",
               static_cast<unsigned long>(made));
    // TRUE even without the control: the pane stays, and Navigate then only logs the address.
    return TRUE;
}

std::wstring CQuestionDlg::UrlEncode(const std::wstring &text) {
    // UTF-8, then every byte but the unreserved characters as %XX.
    std::string utf8;
    // WideCharToMultiByte fails for a length of 0, so empty text skips it and encodes to nothing.
    if (!text.empty()) {
        const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr,
                                            0, nullptr, nullptr);
        utf8.resize(static_cast<size_t>(n > 0 ? n : 0));
        if (n > 0)
            ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), n,
                                  nullptr, nullptr);
    }
    std::wstring out;
    // Unsigned, or the byte 0xC3 would widen to a negative number and print as FFFFFFC3. An é
    // becomes %C3%A9, a space %20.
    for (unsigned char c : utf8) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain)
            out.push_back(static_cast<wchar_t>(c));
        else
            out += classlib::Format(L"%%%02X", static_cast<unsigned>(c));
    }
    return out;
}

std::wstring CQuestionDlg::QuestionPageUrl(const std::wstring &host, const std::wstring &path,
                                           const std::wstring &confCode, BOOL chief) {
    return classlib::Format(L"http://%s%s?confcode=%s&auth=%d", host.c_str(), path.c_str(),
                            UrlEncode(confCode).c_str(), chief ? 1 : 0);
}

void CQuestionDlg::Navigate() {
    const IConfDlg *s = g_pConfDlg;
    if (!s || s->playerMode)
        return;
    const std::u16string code16 =
        s->CurrentConfRecord().Text(S_CONFINFOEX::kConfCode, S_CONFINFOEX::kCodeUnits);
    const std::wstring code(code16.begin(), code16.end());
    // -1 is ruled out first: with both channels at -1, the comparison alone would make the own
    // user chief.
    const BOOL chief = s->myChannel != -1 && s->myChannel == s->chiefChannel;
    lastUrl = QuestionPageUrl(s->webPageHost, s->webPageUrls[4], code, chief);
    if (!browser.HasControl()) {
        LogNotAvailable(L"CQuestionDlg::Navigate", L"the question page without a web browser: " + lastUrl);
        return;
    }
    browser.Navigate(lastUrl);
}

bool CQuestionDlg::OtherShareDocked() {
    const IConfDlg *s = g_pConfDlg;
    return s && !s->playerMode && s->desktopSharer != 0xFFFF && s->desktopSharer != s->localUser.userIndex &&
           s->dsDlg != nullptr;
}

void CQuestionDlg::UpdateVisibility(int viewMode) {
    // A docked share leaves the pane as it is, neither shown nor hidden here.
    if (!m_hWnd || OtherShareDocked())
        return;
    ::ShowWindow(m_hWnd, viewMode == kQuestionViewMode ? SW_SHOWNA : SW_HIDE);
}

void CQuestionDlg::PlaceWindow(int x, int y, int cx, int cy, UINT flags) {
    if (!m_hWnd)
        return;
    const IConfDlg *s = g_pConfDlg;
    ::SetWindowPos(m_hWnd, s && s->fullScreen ? HWND_BOTTOM : HWND_TOP, x, y, cx, cy, flags);
}

bool CQuestionDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    // A size can arrive before the control exists, hence the check; the base class still gets the
    // message.
    if (message == WM_SIZE && browser.HasControl()) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        browser.host.MoveWindow(0, 0, client.right, client.bottom);
        browser.host.ShowWindow(SW_SHOW);
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}

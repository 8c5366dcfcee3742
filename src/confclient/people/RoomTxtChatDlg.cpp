#include "RoomTxtChatDlg.h"

#include "PeopleResourceIds.h"
#include "classlib/Format.h"
#include "session/IConfDlg.h"

CRoomTxtChatDlg::CRoomTxtChatDlg(classlib::CWnd *sideColumn) : CDialog(kTemplate, sideColumn) {}

void CRoomTxtChatDlg::AddPresenterRequest(uint32_t permitStart, uint32_t permitEnd, uint32_t denyStart,
                                          uint32_t denyEnd, uint16_t userIndex) {
    presenterRequests.push_back({permitStart, permitEnd, denyStart, denyEnd, userIndex});
}

BOOL CRoomTxtChatDlg::OnInitDialog() {
    ::SetDlgItemTextW(m_hWnd, IDC_CHAT_OUTPUT, chatText.c_str());
    ::EnableWindow(InputField(), canType);
    return TRUE;
}

HWND CRoomTxtChatDlg::InputField() const {
    return m_hWnd ? ::GetDlgItem(m_hWnd, IDC_CHAT_INPUT) : nullptr;
}

void CRoomTxtChatDlg::AppendChatMessage(int kind, const std::wstring &text, const std::wstring &name,
                                        COLORREF) {
    const std::wstring line =
        kind == 0 ? classlib::Format(L"[%s%s]\r\n", text.c_str(), name.c_str()) : text + L"\r\n";
    chatText += line;
    const HWND output = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_CHAT_OUTPUT) : nullptr;
    if (!output)
        return;
    const LRESULT end = ::SendMessageW(output, WM_GETTEXTLENGTH, 0, 0);
    ::SendMessageW(output, EM_SETSEL, static_cast<WPARAM>(end), end);
    ::SendMessageW(output, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
}

void CRoomTxtChatDlg::CancelPushDisplay() {
    pushPending = FALSE;
}

void CRoomTxtChatDlg::ClearChatText() {
    chatText.clear();
    if (m_hWnd)
        ::SetDlgItemTextW(m_hWnd, IDC_CHAT_OUTPUT, L"");
}

void CRoomTxtChatDlg::DisableLinkIfActive(int, const std::wstring &) {}

void CRoomTxtChatDlg::GetRequestLinkRanges(uint32_t (&ranges)[4], int, const std::wstring &) {
    for (uint32_t &r : ranges)
        r = 0;
}

void CRoomTxtChatDlg::OnNewChief(const std::wstring &name) {
    AppendChatMessage(1, name, L"", 0);
}

void CRoomTxtChatDlg::OnUserJoined(const std::wstring &name, uint16_t channel) {
    if (!g_pConfDlg)
        return;
    if (g_pConfDlg->roomReady) {
        AppendChatMessage(1, FillText(SessionText(L"IDS_ADDUSER"), {name}), L"", 0);
    } else if (static_cast<int16_t>(channel) == g_pConfDlg->myChannel && !g_pConfDlg->playerMode) {
        AppendChatMessage(1, SessionText(L"IDS_ADDUSER_ME"), L"", 0);
    }
}

void CRoomTxtChatDlg::OnUserLeft(const std::wstring &name, uint16_t userIndex) {
    AppendChatMessage(1, FillText(SessionText(L"IDS_REMOVEUSER"), {name}), L"", 0);
    for (PresenterRequest &request : presenterRequests)
        if (request.userIndex == userIndex)
            request.voided = TRUE;
}

void CRoomTxtChatDlg::RefreshChatPermission() {
    if (!g_pConfDlg) {
        canType = FALSE;
        return;
    }
    const bool observer = (g_pConfDlg->localUser.userLevel & 0xFF) % 10 == 4;
    const bool chief = g_pConfDlg->myChannel != -1 && g_pConfDlg->myChannel == g_pConfDlg->chiefChannel;
    const bool presenter =
        g_pConfDlg->presenter != 0xFFFF && g_pConfDlg->presenter == g_pConfDlg->localUser.userIndex;
    canType = !observer && (chief || presenter || g_pConfDlg->chatForAll);
    if (const HWND input = InputField())
        ::EnableWindow(input, canType);
}

void CRoomTxtChatDlg::ShowRemoteChatLine(const std::wstring &text, const std::wstring &name,
                                         COLORREF colour) {
    AppendChatMessage(2, name + L": " + text, name, colour);
}

#include "MessangeDlg.h"

#include "MessageFilter.h"
#include "MessengerText.h"
#include "PeopleResourceIds.h"
#include "RoomUserInfo.h"
#include "classlib/Format.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/ReceivedFile.h"

#include <commctrl.h>

CMessangeDlg::CMessangeDlg(classlib::CWnd *parent, int k) : CDialog(kTemplate, parent), kind(k) {}

BOOL CMessangeDlg::CreateWindowFromTemplate() {
    if (m_hWnd)
        return TRUE;
    return Create(kTemplate, nullptr);
}

BOOL CMessangeDlg::OnInitDialog() {
    ::SendDlgItemMessageW(m_hWnd, IDC_MSG_PROGRESS, PBM_SETRANGE32, 0, 100);
    ::SendDlgItemMessageW(m_hWnd, IDC_MSG_INPUT, EM_LIMITTEXT, 1000, 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MSG_SEND), sendEnabled);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MSG_FILESEND), fileSendEnabled);
    if (!peerName.empty())
        ::SetWindowTextW(m_hWnd, peerName.c_str());
    PlaceFromSavedPosition();
    AllowDropsThroughThePrivilegeFilter(m_hWnd, L"CMessangeDlg");
    return TRUE;
}

void CMessangeDlg::PlaceFromSavedPosition() {
    IConfDlg *s = g_pConfDlg;
    RECT window{}, work{};
    if (!s || !::GetWindowRect(m_hWnd, &window) || !::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        return;
    // The template's own width is the narrowest the window's controls fit.
    const int minWidth = window.right - window.left;
    const std::wstring saved =
        ReadRegString(HKEY_CURRENT_USER, s->AppRegistryKey().c_str(), L"MessageWindow_Pos", L"");
    messenger::Box frameBox;
    const messenger::Box *frame = nullptr;
    RECT frameRect{};
    if (s->roomFrame && s->roomFrame->m_hWnd && ::IsWindowVisible(s->roomFrame->m_hWnd) &&
        !::IsIconic(s->roomFrame->m_hWnd) && ::GetWindowRect(s->roomFrame->m_hWnd, &frameRect)) {
        frameBox = {frameRect.left, frameRect.top, frameRect.right - frameRect.left,
                    frameRect.bottom - frameRect.top};
        frame = &frameBox;
    }
    const messenger::Box box =
        messenger::PlaceWindow(saved, minWidth, work.right - work.left, work.bottom - work.top, frame);
    ::SetWindowPos(m_hWnd, nullptr, box.x, box.y, box.width, box.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMessangeDlg::OnCancel() {
    DestroyWindow();
}

void CMessangeDlg::PostNcDestroy() {
    EndReceive();
    if (g_pConfDlg) {
        g_pConfDlg->ReleaseMessengerSlot(peerId, peerIndex);
        for (CMessangeDlg *&window : g_pConfDlg->messengers)
            if (window == this)
                window = nullptr;
    }
    if (deleteOnDestroy)
        delete this;
}

void CMessangeDlg::SavePlacement() {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    RECT rect{};
    if (!m_hWnd || !g_pConfDlg || !::GetWindowRect(m_hWnd, &rect) ||
        !::GetWindowPlacement(m_hWnd, &placement))
        return;
    // A maximised window keeps the place it is restored to.
    if (::IsZoomed(m_hWnd))
        rect = placement.rcNormalPosition;
    const std::wstring text =
        messenger::PlacementText({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
    WriteRegString(HKEY_CURRENT_USER, g_pConfDlg->AppRegistryKey().c_str(), L"MessageWindow_Pos",
                   text.c_str());
}

void CMessangeDlg::CloseOnShutdown() {
    shuttingDown = 1;
    if (!m_hWnd)
        return;
    SavePlacement();
    // The window may delete this object while it goes.
    DestroyWindow();
}

void CMessangeDlg::AddLine(const std::wstring &line) {
    lines.push_back(line);
    const HWND output = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_MSG_OUTPUT) : nullptr;
    if (!output)
        return;
    const LRESULT end = ::SendMessageW(output, WM_GETTEXTLENGTH, 0, 0);
    ::SendMessageW(output, EM_SETSEL, static_cast<WPARAM>(end), end);
    const std::wstring withBreak = line + L"\r\n";
    ::SendMessageW(output, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(withBreak.c_str()));
}

BOOL CMessangeDlg::InvitePeer(const std::wstring &ownId, const std::wstring &, const std::wstring &peer,
                              const std::wstring &, uint16_t roomIndex) {
    const bool inRoom = g_pConfDlg && g_pConfDlg->roomUsers && !peer.empty() && [&] {
        for (uint16_t channel = 0; channel < 500; ++channel)
            if (g_pConfDlg->roomUsers->GetId(channel) == peer)
                return true;
        return false;
    }();
    if (inRoom) {
        AddLine(SessionText(L"IDS_MSG_INVITE_NON_YOUR"));
        return FALSE;
    }
    if (!g_pConfDlg || !g_pConfDlg->conn) {
        AddLog(LOG_ERROR, L"[CMessangeDlg] invitation of %s from %s with no connection", peer.c_str(),
               ownId.c_str());
        return FALSE;
    }
    g_pConfDlg->conn->SendInvite(g_pConfDlg->localUser.userIndex, peerIndex, roomIndex);
    AddLine(SessionText(L"IDS_MSG_INVITE_SEND"));
    return TRUE;
}

BOOL CMessangeDlg::PreTranslateMessage(MSG *msg) {
    if (msg->message == WM_KEYDOWN && m_hWnd) {
        if (msg->wParam == VK_ESCAPE || msg->wParam == VK_CANCEL)
            return TRUE;
        if (msg->wParam == VK_RETURN) {
            const HWND input = ::GetDlgItem(m_hWnd, IDC_MSG_INPUT);
            if (!input)
                return TRUE;
            ::SetFocus(input);
            const int length = ::GetWindowTextLengthW(input);
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            text.resize(static_cast<size_t>(::GetWindowTextW(input, text.data(), length + 1)));
            if (text.empty())
                return TRUE;
            SendTypedText(text);
            // The window may be gone if sending closed it.
            if (::IsWindow(input))
                ::SetWindowTextW(input, L"");
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

void CMessangeDlg::SendTypedText(const std::wstring &text) {
    if (text.empty())
        return;
    IConfDlg *const session = g_pConfDlg;
    if (::lstrcmpiW(text.c_str(), L"/state") == 0) {
        const S_LOCALUSERINFO user = session ? session->GetLocalUserInfo() : S_LOCALUSERINFO{};
        AddLine(classlib::Format(L"*State\n%s, %d, %d", user.serverAddress.c_str(),
                                 static_cast<int>(user.port), static_cast<int>(user.userIndex)));
        return;
    }
    if (!session) {
        AddLog(LOG_ERROR, L"[CMessangeDlg] text to %s with no session", peerId.c_str());
        return;
    }
    const S_LOCALUSERINFO user = session->GetLocalUserInfo();
    AddLine(user.name + L" > " + text);
    if (!session->conn) {
        AddLog(LOG_ERROR, L"[CMessangeDlg] text to %s with no connection", peerId.c_str());
        return;
    }
    std::wstring prefixed = text;
    session->AddColorPrefix(prefixed, 0);
    session->conn->SendMessengerText(user.userIndex, peerIndex, prefixed);
}

int CMessangeDlg::ProgressPercent() const {
    if (receiveFile && receiveSize > 0)
        return static_cast<int>(receivedBytes * 100 / receiveSize);
    if (sendSize > 0)
        return static_cast<int>(sentBytes * 100 / sendSize);
    return 0;
}

void CMessangeDlg::UpdateProgress(long long done, long long total) {
    if (!m_hWnd || total <= 0)
        return;
    const long long percent = done >= total ? 100 : done * 100 / total;
    ::SendDlgItemMessageW(m_hWnd, IDC_MSG_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}

void CMessangeDlg::OnFileSendProgress(int bytes) {
    if (bytes <= 0)
        return;
    sentBytes += bytes;
    UpdateProgress(sentBytes, sendSize);
}

void CMessangeDlg::OnTransferCancelled() {
    AddLine(SessionText(L"IDS_MSG_FILETRANS_CANCEL_ORDER"));
}

void CMessangeDlg::OpenConversation(const std::wstring &id, const std::wstring &name, uint16_t s, int k) {
    peerId = id;
    peerName = name;
    slot = s;
    kind = k;
    if (m_hWnd)
        ::SetWindowTextW(m_hWnd, name.c_str());
}

void CMessangeDlg::SetRoomIndex(BOOL inRoom, uint16_t roomIndex) {
    sendEnabled = inRoom ? TRUE : FALSE;
    room = roomIndex;
    if (m_hWnd)
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MSG_SEND), sendEnabled);
}

void CMessangeDlg::EnableFileSend(BOOL on) {
    fileSendEnabled = on ? TRUE : FALSE;
    if (m_hWnd)
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MSG_FILESEND), fileSendEnabled);
}

void CMessangeDlg::ShowIncomingEvent(int eventKind, const std::wstring &text, const std::wstring &extra,
                                     uint32_t value) {
    if (eventKind == 12)
        peerIndex = static_cast<uint16_t>(value);
    if (eventKind == 5) {
        // The peer's colour comes first; the name and message are shown as they are.
        const messenger::ColouredText received = messenger::SplitColour(text);
        lastPeerColour = RGB(received.red, received.green, received.blue);
        AddLine(peerName + L" > " + received.message);
        return;
    }
    AddLine(extra.empty() ? text : classlib::Format(L"%s %s", text.c_str(), extra.c_str()));
}

BOOL CMessangeDlg::BeginReceive(const std::wstring &folder, const std::wstring &name, long long size) {
    EndReceive();
    ReceivedFile made = CreateReceivedFile(folder, name);
    if (made.refusal) {
        AddLog(LOG_ERROR, L"[CMessangeDlg] unusable file name \"%s\" (%s) from %s; dropped", name.c_str(),
               made.refusal, peerId.c_str());
        return FALSE;
    }
    if (!made.file) {
        AddLog(LOG_ERROR, L"[CMessangeDlg] cannot create %s (error %lu)", made.path.c_str(), made.error);
        return FALSE;
    }
    receiveFile = std::move(made.file);
    receivePath = made.path;
    receiveSize = size;
    receivedBytes = 0;
    UpdateProgress(0, receiveSize);
    return TRUE;
}

void CMessangeDlg::EndReceive() {
    receiveFile.Reset();
}

void CMessangeDlg::WriteReceivedFileData(const void *data, int length) {
    if (transferCancel) {
        transferCancel = FALSE;
        EndReceive();
        OnTransferCancelled();
        return;
    }
    if (!receiveFile || !data || length <= 0)
        return;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(receiveFile.Get(), data, static_cast<DWORD>(length), &written, nullptr);
    receivedBytes += written;
    UpdateProgress(receivedBytes, receiveSize);
    if (!ok || written < static_cast<DWORD>(length)) {
        AddLog(LOG_ERROR, L"[CMessangeDlg] short write of a received file (%lu of %d bytes)", written,
               length);
        EndReceive();
    } else if (receivedBytes >= receiveSize) {
        EndReceive();
    }
}

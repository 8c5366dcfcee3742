// The messenger's one-to-one file transfer: the offer, the answer, the sending thread with one
// block in flight and a byte budget per second, the received file under a free name in the save
// folder, the cancels and the end of either side.
#include "MessangeDlg.h"

#include "FileSProgressDlg.h"
#include "PeopleResourceIds.h"
#include "session/IConfDlg.h"
#include "session/LanguageTextTable.h"
#include "shell/ClientLog.h"
#include "shell/SafeFileName.h"

#include <commdlg.h>
#include <shellapi.h>

#include <cstdio>

namespace {

std::wstring Kilobytes(uint32_t size) {
    return std::to_wstring(std::max<uint32_t>(size / 1000, 1));
}

} // namespace

std::wstring CMessangeDlg::SaveFolder() const {
    return g_pConfDlg ? g_pConfDlg->savePath : std::wstring();
}

BOOL CMessangeDlg::RefuseOfferWhileBusy(const std::wstring &name) {
    if (!sending && !receiving && !waitingForAnswer && !incomingFile)
        return FALSE;
    // The running transfer keeps its size, name and file.
    AddLog(LOG_INFO, L"[CMessangeDlg] offer of \"%s\" from %s during a transfer: refused", name.c_str(),
           peerId.c_str());
    if (g_pConfDlg && Wire().Connected())
        Wire().FileAnswer(g_pConfDlg->localUser.userIndex, peerIndex, FALSE);
    AddMessageLine(kNotice, peerName, SessionText(L"IDS_MSG_FILERECV_BUSY"), FALSE, {name});
    return TRUE;
}

void CMessangeDlg::OnSendFileButton() {
    wchar_t path[MAX_PATH] = {};
    const std::wstring folder = SaveFolder();
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_hWnd;
    dialog.lpstrFilter = L"*.*\0*.*\0";
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (::GetOpenFileNameW(&dialog))
        OfferFile(path);
    FocusInput();
}

void CMessangeDlg::OnDropFiles(HDROP drop) {
    if (fileSendEnabled) {
        wchar_t path[MAX_PATH + 1] = {};
        if (::DragQueryFileW(drop, 0, path, MAX_PATH) > 0)
            OfferFile(path);
    }
    ::DragFinish(drop);
}

void CMessangeDlg::OfferFile(const std::wstring &path) {
    if (incomingOfferPending) {
        AddMessageLine(kNotice, peerName, SessionText(L"IDS_MSG_FILERECV_REQ"), FALSE);
        return;
    }
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        AddLog(LOG_ERROR, L"[CMessangeDlg] %s cannot be opened for the offer (%lu)", path.c_str(),
               ::GetLastError());
        if (g_pConfDlg)
            g_pConfDlg->ShowMessageModal(SessionText(L"IDS_MSG_FILETRANS_OPENFAILED"), 1, 0, 1, m_hWnd);
        return;
    }
    LARGE_INTEGER size{};
    ::GetFileSizeEx(file, &size);
    ::CloseHandle(file);
    outgoingPath = path;
    outgoingName = messenger::LastComponent(path);
    outgoingSize = static_cast<uint32_t>(size.QuadPart);
    if (!g_pConfDlg || !Wire().Connected())
        return;
    Wire().FileOffer(g_pConfDlg->localUser.userIndex, peerIndex, outgoingName, outgoingSize);
    waitingForAnswer = TRUE;
    AddMessageLine(kOfferSent, peerName, SessionText(L"IDS_MSG_FILETRANSING_CANCLE"), FALSE,
                   {outgoingName, Kilobytes(outgoingSize)});
    EnableFileSend(FALSE);
}

void CMessangeDlg::AnswerOffer(BOOL yes) {
    if (!yes) {
        AddMessageLine(kOfferRefused, peerName, SessionText(L"IDS_MSG_FILETRANS_CANCEL_ME"), TRUE);
        incomingSize = 0;
        incomingName.clear();
        EnableFileSend(TRUE);
        return;
    }
    AddMessageLine(kOfferTaken, peerName, SessionText(L"IDS_MSG_FILETRANSING_CANCLE"), TRUE,
                   {incomingName, Kilobytes(incomingSize)});
    received = 0;
    ShowTransferProgress(FALSE);
    const std::wstring folder = SaveFolder();
    incomingName = messenger::LastComponent(incomingName);
    if (folder.empty() || incomingName.empty() || IsReservedDeviceName(incomingName)) {
        AddLog(LOG_ERROR, L"[CMessangeDlg] no file for \"%s\" in \"%s\": its blocks are dropped",
               incomingName.c_str(), folder.c_str());
        return;
    }
    MakeUniqueFileName(folder);
    if (incomingName.empty()) {
        AddLog(LOG_ERROR, L"[CMessangeDlg] every name tried is taken in \"%s\": its blocks are dropped",
               folder.c_str());
        return;
    }
    receivePath = folder + L"\\" + incomingName;
    // A new file only: a name taken in the meantime is never appended to.
    const HANDLE made = ::CreateFileW(receivePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made == INVALID_HANDLE_VALUE) {
        AddLog(LOG_ERROR, L"[CMessangeDlg] %s cannot be created (%lu): its blocks are dropped",
               receivePath.c_str(), ::GetLastError());
        return;
    }
    ::CloseHandle(made);
    incomingFile = _wfopen(receivePath.c_str(), L"ab");
    if (!incomingFile)
        AddLog(LOG_ERROR, L"[CMessangeDlg] %s cannot be opened: its blocks are dropped", receivePath.c_str());
    else if (incomingSize == 0)
        FinishReceive(TRUE); // nothing to wait for
}

void CMessangeDlg::MakeUniqueFileName(const std::wstring &folder) {
    if (folder.empty())
        return;
    incomingName = messenger::UniqueName(
        incomingName,
        [&](const std::wstring &name) {
            return ::GetFileAttributesW((folder + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
        },
        duplicateCounter);
}

void CMessangeDlg::WriteReceivedFileData(const void *data, int length) {
    if (cancel) {
        if (receiving || incomingFile)
            FinishReceive(FALSE);
        if (!sending)
            cancel = false;
        return;
    }
    if (!incomingFile || !data || length < 0)
        return;
    receiving = TRUE;
    // Never more than the announced size reaches the disk.
    const uint32_t room = incomingSize - std::min(received, incomingSize);
    const size_t wanted = std::min<size_t>(static_cast<size_t>(length), room);
    const size_t written = wanted ? std::fwrite(data, 1, wanted, incomingFile) : 0;
    received += static_cast<uint32_t>(written);
    if (progress)
        progress->AddProgress(received, static_cast<DWORD>(written));
    if (written < wanted) {
        AddLog(LOG_ERROR, L"[CMessangeDlg] short write of %s (%u of %u bytes)", receivePath.c_str(),
               static_cast<unsigned>(written), static_cast<unsigned>(wanted));
        FinishReceive(FALSE);
    } else if (received >= incomingSize) {
        FinishReceive(TRUE);
    }
}

void CMessangeDlg::FinishReceive(BOOL ok) {
    if (incomingFile) {
        std::fclose(incomingFile);
        incomingFile = nullptr;
    }
    receiveOk = ok;
    duplicateCounter = 1;
    if (!ok && !receivePath.empty())
        ::DeleteFileW(receivePath.c_str());
    if (m_hWnd)
        ::SetTimer(m_hWnd, kReceiveEndTimer, 1000, nullptr);
    receiving = FALSE;
    cancel = false;
    EnableFileSend(TRUE);
}

void CMessangeDlg::StartSendThread() {
    if (peerIndex == 0xFFFF)
        return;
    if (sender.joinable()) {
        // The last sender is not joined yet (timer 1244): the peer would wait for blocks that
        // never come, so the acceptance is answered with a refusal.
        AddMessageLine(kOfferRefused, peerName, SessionText(L"IDS_MSG_FILETRANS_CANCEL_ME"), TRUE);
        return;
    }
    sent = 0;
    sending = true;
    sender = std::thread([this, path = outgoingPath] { SendFileBlocks(path); });
    ShowTransferProgress(TRUE);
}

void CMessangeDlg::SendFileBlocks(std::wstring path) {
    // Timers belong to the window's thread: it is asked to arm the end.
    const auto endIn = [this](UINT ms) {
        if (m_hWnd)
            ::PostMessageW(m_hWnd, kArmTimerMessage, kSendEndTimer, ms);
    };
    const WORD own = g_pConfDlg ? g_pConfDlg->localUser.userIndex : 0;
    FILE *file = _wfopen(path.c_str(), L"rb");
    if (!file) {
        // The peer would wait for blocks that never come: the transfer is refused.
        AddLog(LOG_ERROR, L"[CMessangeDlg] %s cannot be read for sending: refused", path.c_str());
        if (Wire().Connected())
            Wire().FileAnswer(own, peerIndex, FALSE);
        endIn(100);
        return;
    }
    BYTE block[kBlockBytes];
    uint32_t budget = 0;
    ULONGLONG t0 = ::GetTickCount64();
    for (;;) {
        if (cancel) {
            endIn(100);
            break;
        }
        sending = true;
        const size_t n = std::fread(block, 1, sizeof block, file);
        if (Wire().Connected()) {
            ::ResetEvent(sendEvent);
            Wire().FileData(own, peerIndex, block, static_cast<UINT>(n));
            // The next block is read once this one has left; a cancel wakes the wait too.
            while (::WaitForSingleObject(sendEvent, 100) == WAIT_TIMEOUT && !cancel) {
            }
            budget += static_cast<uint32_t>(n);
        }
        if (n != kBlockBytes)
            break;
        if (budget >= kBytesPerSecond) {
            const ULONGLONG spent = ::GetTickCount64() - t0;
            if (spent <= 1000)
                ::Sleep(static_cast<DWORD>(1000 - spent));
            t0 = ::GetTickCount64();
            budget = 0;
        }
    }
    std::fclose(file);
}

void CMessangeDlg::OnFileSendProgress(int bytes) {
    ::SetEvent(sendEvent);
    sent += static_cast<uint32_t>(bytes);
    if (progress)
        progress->AddProgress(sent, static_cast<DWORD>(bytes));
    if (bytes != static_cast<int>(kBlockBytes) && m_hWnd)
        ::SetTimer(m_hWnd, kSendEndTimer, 1000, nullptr);
}

void CMessangeDlg::OnTransferCancelled() {
    AddMessageLine(kOfferRefused, peerName, SessionText(L"IDS_MSG_FILETRANS_CANCEL_ORDER"), TRUE, {peerName});
}

void CMessangeDlg::CancelByLink() {
    if (sending || receiving)
        cancel = true;
    if (sending || waitingForAnswer) {
        AddMessageLine(kOfferRefused, peerName, SessionText(L"IDS_MSG_FILETRANS_CANCEL_ME"), TRUE);
        EnableFileSend(TRUE);
    } else if (receiving || incomingFile) {
        cancel = false;
        FinishReceive(FALSE);
        AddMessageLine(kOfferRefused, peerName, SessionText(L"IDS_MSG_FILETRANS_CANCEL_ME"), TRUE);
        EnableFileSend(TRUE);
    }
}

void CMessangeDlg::OnTransferEnd(UINT timer) {
    if (timer == kSendEndTimer) {
        if (sender.joinable())
            sender.join();
        const std::wstring end = cancel ? std::wstring() : SessionText(L"IDS_MSG_FILESEND_END");
        HideLinks(kCancelLink);
        AddMessageLine(kEndNotice, peerName, end, FALSE);
        sending = false;
    } else {
        received = 0;
        std::wstring end;
        if (!cancel && receiveOk)
            end = FillText(SessionText(L"IDS_MSG_FILERECV_END"), {receivePath});
        receiveOk = TRUE;
        HideLinks(kCancelLink);
        if (!cancel)
            AddMessageLine(kEndNotice, peerName, end, FALSE);
    }
    cancel = false;
    EnableFileSend(TRUE);
    DestroyProgress();
}

BOOL CMessangeDlg::ConfirmCloseWithTransfer() {
    if (!sending && !receiving && !waitingForAnswer)
        return TRUE;
    if (waitingForAnswer && !sending) {
        AddMessageLine(kOfferRefused, peerName, SessionText(L"IDS_MSG_FILETRANS_CANCEL_ME"), TRUE);
        return TRUE;
    }
    const std::wstring question = SessionText(sending ? L"IDS_MSG_FILESEND_ING" : L"IDS_MSG_FILERECV_ING");
    const int answer = g_pConfDlg ? g_pConfDlg->ShowMessageModal(question, 2, 0, 1, m_hWnd) : IDOK;
    if (answer != IDOK && answer != 1)
        return FALSE;
    cancel = true;
    AddMessageLine(kOfferRefused, peerName, SessionText(L"IDS_MSG_FILETRANS_CANCEL_ME"), TRUE);
    return TRUE;
}

void CMessangeDlg::DropTransfer() {
    incomingSize = 0;
    sending = false;
    receiving = FALSE;
    received = 0;
    DestroyProgress();
    // A receive cut short by the close leaves no partial file behind.
    if (incomingFile) {
        std::fclose(incomingFile);
        incomingFile = nullptr;
        if (!receivePath.empty())
            ::DeleteFileW(receivePath.c_str());
    }
}

void CMessangeDlg::ShowTransferProgress(BOOL sendingSide) {
    if (!m_hWnd)
        return;
    DestroyProgress();
    auto bar = std::make_unique<CFileSProgressDlg>(this);
    if (!bar->Create(CFileSProgressDlg::kTemplate, this)) {
        AddLog(LOG_ERROR, L"[CMessangeDlg] the transfer bar could not be created");
        return;
    }
    const bool invitationsHidden =
        !::IsWindowVisible(::GetDlgItem(m_hWnd, IDC_MSG_INVITE)) && ::IsWindowVisible(m_hWnd);
    RECT at{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, invitationsHidden ? IDC_MSG_FILESEND : IDC_MSG_INVITE), &at);
    POINT corner{at.left, at.top};
    ::ScreenToClient(m_hWnd, &corner);
    ::SetWindowPos(bar->m_hWnd, HWND_TOP, corner.x, corner.y, 0, 0,
                   SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    bar->SetLayout(SessionText(L"IDS_DEFAULT_FONT"), _wtoi(SessionText(L"IDS_DEFAULT_FONTSIZE").c_str()), 86,
                   14);
    if (sendingSide)
        bar->Begin(outgoingSize, outgoingName);
    else
        bar->Begin(incomingSize, incomingName);
    progress = bar.release();
}

void CMessangeDlg::DestroyProgress() {
    if (!progress)
        return;
    if (progress->m_hWnd)
        progress->DestroyWindow();
    delete progress;
    progress = nullptr;
}

// The file push of the room control window: the sending end's start, confirmation and cancel,
// and the receiving end that stores a pushed file under a free name in the save folder.
#include "RoomCtrlDlg.h"

#include "net/VLInterface.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "session/LanguageTextTable.h"
#include "shell/ClientLog.h"
#include "shell/SafeFileName.h"

#include "classlib/Unique.h"

#include <commdlg.h>

#include <cwchar>
#include <optional>
#include <vector>

namespace {
// What a received file must leave free on its volume.
constexpr uint64_t kPushSpareBytes = 256ull * 1024 * 1024;

// The bytes free to this user on the folder's volume; nullopt when unknown. The test build may
// state them, as no test can fill a volume.
std::optional<uint64_t> FreeBytesFor(const std::wstring &folder) {
#ifdef VELMORA_TEST_SEAMS
    wchar_t stated[32] = {};
    if (::GetEnvironmentVariableW(L"VELMORA_TEST_FREE_BYTES", stated, 32) > 0)
        return std::wcstoull(stated, nullptr, 10);
#endif
    // The first output counts the bytes available to the calling user, so a disk quota lowers it
    // below the volume's free total.
    ULARGE_INTEGER available = {};
    if (folder.empty() || !::GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr))
        return std::nullopt;
    return available.QuadPart;
}
} // namespace

namespace {

std::wstring PushText(const wchar_t *key) {
    return g_pConfDlg ? g_pConfDlg->LoadText(key) : std::wstring();
}

// The folder has no trailing separator because callers add their own: "C:\Save\" comes back as
// "C:\Save". The result is empty when neither the configured path nor the temp path can be had,
// and FreeBytesFor then yields nullopt, which refuses a receive.
std::wstring SaveFolder() {
    std::wstring folder = g_pConfDlg ? g_pConfDlg->savePath : std::wstring();
    if (folder.empty()) {
        wchar_t temp[MAX_PATH + 1] = {};
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
        // A return above MAX_PATH is the length the buffer would have needed, not a count of
        // characters written, so it must not be used to read the buffer.
        folder.assign(temp, n <= MAX_PATH ? n : 0);
    }
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    return folder;
}

// Null means there is nobody to send to; callers skip their message then. The link is looked up at
// each use instead of being kept, so a dropped connection shows at once.
CVLInterface *ConnectedLink() {
    IConfDlg *s = g_pConfDlg;
    return s && s->conn && s->conn->IsConnected() ? s->conn : nullptr;
}

// 0xFFFF stands for having no channel.
WORD OwnChannel() {
    return g_pConfDlg ? static_cast<WORD>(g_pConfDlg->myChannel) : 0xFFFF;
}

} // namespace

// ---------------------------------------------------------------------- sending

void CRoomCtrlDlg::OnPushFileCommand() {
    // The buffer must start with a null character, since the dialog reads it as the initial file
    // name. Its size covers the longest path Windows allows.
    std::vector<wchar_t> buffer(32768, L'\0');
    const std::wstring folder = SaveFolder();
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = L"*.*\0*.*\0\0";
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = folder.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!::GetOpenFileNameW(&ofn))
        return;
    // The dialog ran a modal loop: the room may have been left meanwhile.
    if (g_pRoomCtrlDlg != this)
        return;
    StartFilePush(buffer.data());
}

// Checks the file, resets the counters, announces the push and hands the reading to a
// CFilePushSender that works through the hooks below. Sent bytes come back through OnPushDataSent,
// and FinishPush clears the state after the end timer. TRUE means the push was set up: a sender
// that fails to start still returns TRUE and is cleared by the timer.
BOOL CRoomCtrlDlg::StartFilePush(const std::wstring &path) {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return FALSE;
    // Busy covers a send, a receive and the wait for the end timer after either.
    if (pushBusy) {
        s->ShowMessageModal(PushText(L"IDS_MSG_PUSHRECV_ING"), 1, 0, 0, m_hWnd);
        return FALSE;
    }
    LARGE_INTEGER size{};
    {
        // This handle serves just to prove the file readable and to get its size; it closes with
        // the block, before the sender is given the path. The size travels as 32 bits, so
        // 4294967295 bytes pass and 4294967296 are refused.
        classlib::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file || !::GetFileSizeEx(file.Get(), &size) || size.QuadPart > 0xFFFFFFFFLL) {
            AddLog(LOG_ERROR, L"[StartFilePush] %s cannot be read or is beyond 4 GB (%lu)", path.c_str(),
                   ::GetLastError());
            s->ShowMessageModal(PushText(L"IDS_MSG_FILETRANS_OPENFAILED"), 1, 0, 0, m_hWnd);
            return FALSE;
        }
    }
    const size_t slash = path.find_last_of(L"\\/");
    pushFileName = slash == std::wstring::npos ? path : path.substr(slash + 1);
    pushSize = static_cast<uint32_t>(size.QuadPart);
    pushSent = 0;
    pushChunks = 0;
    pushSending = TRUE;
    pushEnding = FALSE;
    // pushBusy is still FALSE here, so the item is greyed by force: a nonzero flag means disabled.
    EnableFilePushItem(TRUE, 1);
    sendProgress = std::make_unique<CFileSendCal>(m_hWnd);
    sendProgress->Begin(pushSize, pushFileName);
    const WORD own = OwnChannel();
    // The offer goes out before the sender starts, so the announced size and name precede the
    // data.
    if (CVLInterface *link = ConnectedLink())
        link->SendPushFileOffer(own, pushSize, pushFileName);
    {
        // The flag may be left over from an earlier push that lost its connection; FinishPush does
        // not clear it.
        classlib::ScopedLock lock(pushLock);
        pushConnectionLost = FALSE;
    }
    CFilePushSender::Hooks hooks;
    // Runs under pushLock, the lock OnPushConnectionLost takes to set its flag, so once that flag
    // is set no further chunk reaches the link. The hook captures the dialog, hence the sender
    // must be joined before the dialog goes.
    hooks.sendChunk = [this, own](const BYTE *data, UINT length) {
        classlib::ScopedLock lock(pushLock);
        if (pushConnectionLost)
            return false;
        CVLInterface *link = ConnectedLink();
        if (!link)
            return false;
        link->SendPushFileData(own, data, length);
        return true;
    };
    const HWND window = m_hWnd;
    // Captures the window handle alone and posts, so the end of the push is handled on the
    // window's thread and not on the sender's.
    hooks.endPush = [window](UINT ms) {
        if (window)
            ::PostMessageW(window, kMsgPushWritten, ms, 0);
    };
    // The offer is already out by the time the file is opened for sending, so a failure there has
    // to withdraw it.
    hooks.openFailed = [this, own] {
        classlib::ScopedLock lock(pushLock);
        if (CVLInterface *link = pushConnectionLost ? nullptr : ConnectedLink())
            link->SendPushFileCancel(own);
    };
    hooks.tick = pushTick;
    hooks.sleep = pushSleep;
    pushSender = std::make_unique<CFilePushSender>(std::move(hooks));
    if (!pushSender->Start(path)) {
        pushSender.reset();
        // No chunk will arrive to end this push, so the timer is started here to have its state
        // cleared.
        SetPushEndTimer(100);
    }
    pushBusy = TRUE;
    s->AddChatNotice(0, FillText(PushText(L"IDS_MSG_PUSHRECV_START"),
                                 {pushFileName, std::to_wstring(IConfDlg::OfferKilobytes(pushSize))}));
    AddLog(LOG_INFO, L"[StartFilePush] %s, %u bytes", path.c_str(), pushSize);
    return TRUE;
}

// Marks the sender cancelled without joining it or clearing any state; pushBusy stays set until
// FinishPush. With notify FALSE the other side is not told.
void CRoomCtrlDlg::CancelFilePush(BOOL notify) {
    // A push already cancelled is not withdrawn again.
    if (!pushSender || pushSender->Cancelled())
        return;
    pushSender->Cancel();
    if (notify)
        if (CVLInterface *link = ConnectedLink())
            link->SendPushFileCancel(OwnChannel());
}

// Counts a chunk that has gone out and moves the progress. Reports arriving after a cancel or
// after FinishPush are logged and ignored, so they cannot disturb the counters.
void CRoomCtrlDlg::OnPushDataSent(UINT bytes) {
    if (!sendProgress || !pushSender || pushSender->Cancelled()) {
        AddLog(LOG_INFO, L"[CRoomCtrlDlg::OnPushDataSent] %u bytes sent with no push running: not counted",
               bytes);
        return;
    }
    pushSender->OnChunkSent();
    pushSent += bytes;
    ++pushChunks;
    sendProgress->Update(pushSent);
    // A chunk shorter than kChunk is the last one: a file of two and a half chunks starts the end
    // timer at its third report.
    if (bytes != CFilePushSender::kChunk)
        SetPushEndTimer(1000);
}

void CRoomCtrlDlg::OnPushConnectionLost() {
    if (!pushSender)
        return;
    {
        // Taking the lock waits for a chunk being sent right now. It must be released before the
        // Join below, because the sender thread may itself be waiting for it in sendChunk, and
        // both would then hang.
        classlib::ScopedLock lock(pushLock);
        pushConnectionLost = TRUE;
    }
    // A push whose end timer is already running has its outcome settled, so it gets no cancel
    // notice and no new timer.
    const BOOL running = pushSending && !pushEnding;
    pushSender->Cancel();
    // Joined here, before the connection object it might still reach goes.
    pushSender->Join();
    if (running) {
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the connection was lost while %s was sent; the push is cancelled",
               pushFileName.c_str());
        if (g_pConfDlg)
            g_pConfDlg->AddChatNotice(0, PushText(L"IDS_MSG_PUSHSEND_CANCEL"));
        SetPushEndTimer(100);
    }
}

// ---------------------------------------------------------------------- item, progress, end

void CRoomCtrlDlg::EnableFilePushItem(BOOL force, UINT forcedFlags) {
    const IConfDlg *s = g_pConfDlg;
    BOOL enable = FALSE;
    // A busy push or player mode greys the item whatever the arguments say. Otherwise force lets
    // forcedFlags decide (0 enables), and without force the flags are ignored: the item needs at
    // least two users in the room and either the control right or the own channel's draw right.
    if (!pushBusy && !(s && s->playerMode)) {
        if (force) {
            enable = forcedFlags == 0;
        } else if (s && s->roomUserCount >= 2) {
            // The channel is tested before the cast, as -1 would turn into channel 65535.
            const bool drawRight = s->roomUsers && s->myChannel >= 0 &&
                                   s->roomUsers->GetDrawRight(static_cast<uint16_t>(s->myChannel)) != 0;
            enable = s->HasControlRight(0xFFFF) || drawRight;
        }
    }
    SetItemState(IDM_RC_PUSHFILE, enable);
}

LRESULT CRoomCtrlDlg::OnPushProgress(WPARAM percent, LPARAM text) {
    // The message carries a heap string whose ownership passes to this handler; the poster must
    // not free it.
    const std::unique_ptr<std::wstring> owned(reinterpret_cast<std::wstring *>(text));
    AddLog(LOG_DEBUG, L"[OnPushProgress] %u%% %s", static_cast<unsigned>(percent),
           owned ? owned->c_str() : L"");
    lastPushPercent = static_cast<int>(percent);
    lastPushProgressText = owned ? *owned : std::wstring();
    if (g_pConfDlg && g_pConfDlg->txtChat)
        g_pConfDlg->txtChat->ShowPushProgress(lastPushPercent, lastPushProgressText);
    if (percent == 100 && g_pConfDlg)
        g_pConfDlg->AddChatNotice(0, PushText(L"IDS_MSG_PUSHRECV_END"));
    return 0;
}

// pushEnding says the transfer is over though pushBusy still holds, which lets
// BeginReceivePushedFile finish it early. Setting the timer again replaces the pending one: 1000
// ms followed by 100 ms fires after 100.
void CRoomCtrlDlg::SetPushEndTimer(UINT ms) {
    pushEnding = TRUE;
    if (m_hWnd)
        ::SetTimer(m_hWnd, kPushTimer, ms, nullptr);
}

// Ends a send or a receive and makes the dialog ready for the next push. The timer is killed
// first, since BeginReceivePushedFile calls this early and a late tick would otherwise end the new
// receive.
void CRoomCtrlDlg::FinishPush() {
    if (m_hWnd)
        ::KillTimer(m_hWnd, kPushTimer);
    if (pushSender) {
        // Over by now: the last chunk went out, or the push was cancelled and the thread woken.
        pushSender->Cancel();
        pushSender->Join();
        pushSender.reset();
    }
    if (pushSending)
        AddLog(LOG_INFO, L"[CRoomCtrlDlg] file push %s: %u of %u bytes in %u chunks", pushFileName.c_str(),
               pushSent, pushSize, pushChunks);
    // The flags are cleared before EnableFilePushItem, which keeps the item grey while pushBusy is
    // set.
    pushBusy = FALSE;
    pushEnding = FALSE;
    pushReceive.active = FALSE;
    pushSending = FALSE;
    EnableFilePushItem(FALSE, 1);
    sendProgress.reset();
    receiveProgress.reset();
}

// Clears up at once, without the end timer. The sender goes first because its hooks use this
// dialog.
void CRoomCtrlDlg::OnPushWindowGone() {
    if (pushSender) {
        pushSender->Cancel();
        pushSender->Join();
        pushSender.reset();
    }
    // A completed receive stays active until FinishPush; without the test of ended, its stored
    // file would be deleted here.
    if (pushReceive.active && !pushReceive.ended)
        AbortReceivePushedFile();
    if (pushReceive.file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(pushReceive.file);
        pushReceive.file = INVALID_HANDLE_VALUE;
    }
    pushSending = FALSE;
    pushReceive.active = FALSE;
    sendProgress.reset();
    receiveProgress.reset();
}

// ---------------------------------------------------------------------- receiving

BOOL CRoomCtrlDlg::BeginReceivePushedFile(const std::wstring &offered, uint32_t size,
                                          uint16_t senderChannel) {
    // A push that waits just for its end timer does not block a new offer; it is finished further
    // down, once the name has been accepted.
    if (pushBusy && !pushEnding) {
        AddLog(LOG_ERROR, L"[BeginReceivePushedFile] %s from channel %u while a push is in progress: refused",
               offered.c_str(), senderChannel);
        return FALSE;
    }
    // The offered name comes from the sender and serves for the log alone; the path is built from
    // the bare name.
    const std::wstring bare = BareFileName(offered);
    const wchar_t *refusal = bare.empty()                 ? L"no file name"
                             : IsReservedDeviceName(bare) ? L"a device name"
                                                          : nullptr;
    if (refusal) {
        AddLog(LOG_ERROR, L"[BeginReceivePushedFile] unusable file name \"%s\" (%s) from channel %u; dropped",
               offered.c_str(), refusal, senderChannel);
        return FALSE;
    }
    // The previous push is over and waits only for its end timer.
    if (pushBusy)
        FinishPush();
    const std::wstring folder = SaveFolder();
    // An offer the save volume cannot hold with room to spare is not taken (the field allows 4 GiB).
    const std::optional<uint64_t> free = FreeBytesFor(folder);
    // The spare is compared first so that the subtraction cannot wrap. With 300 MiB free, 44 MiB
    // remain to be used: an offer of 44 MiB is taken, one of 45 MiB is refused. Unknown free space
    // refuses too.
    if (!free || *free < kPushSpareBytes || size > *free - kPushSpareBytes) {
        AddLog(LOG_ERROR, L"[BeginReceivePushedFile] %s of %u bytes: the save folder has %llu bytes free; refused",
               bare.c_str(), size, static_cast<unsigned long long>(free ? *free : 0));
        return FALSE;
    }
    pushReceive = PushReceive{};
    pushReceive.size = size;
    pushReceive.name = bare;
    pushReceive.renameCounter = 1;
    pushReceive.active = TRUE;
    pushBusy = TRUE;
    classlib::UniqueHandle file;
    DWORD error = ERROR_SUCCESS;
    // CREATE_NEW: a file that appeared after the folder was listed is never extended.
    for (int attempt = 0; attempt < 3 && !file; ++attempt) {
        // On a retry the name that was just found taken goes in again together with the counter,
        // to get another one.
        pushReceive.name = MakeFreePushName(folder, pushReceive.name, pushReceive.renameCounter);
        if (pushReceive.name.empty()) {
            error = ERROR_FILE_EXISTS; // every name tried is taken
            break;
        }
        pushReceive.path = folder + L"\\" + pushReceive.name;
        file.Reset(::CreateFileW(pushReceive.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        error = file ? ERROR_SUCCESS : ::GetLastError();
        // Only a name collision is worth another attempt; success or any other error leaves the
        // loop.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    if (!file) {
        AddLog(LOG_ERROR, L"[BeginReceivePushedFile] %s cannot be created (%lu)", pushReceive.path.c_str(),
               error);
        // Nothing is being received: the push is not left busy.
        pushReceive.active = FALSE;
        pushBusy = FALSE;
        EnableFilePushItem(FALSE, 1);
        return FALSE;
    }
    // Ownership moves from the guard to the raw handle in pushReceive, which the end, the abort or
    // OnPushWindowGone closes.
    pushReceive.file = file.Release();
    pushReceive.sender = senderChannel;
    EnableFilePushItem(FALSE, 1);
    receiveProgress = std::make_unique<CFileSendCal>(m_hWnd);
    receiveProgress->Begin(size, pushReceive.name);
    AddLog(LOG_INFO, L"[BeginReceivePushedFile] %s, %u bytes from channel %u", pushReceive.path.c_str(), size,
           senderChannel);
    return TRUE;
}

// Appends a chunk to the open file and ends the receive by byte count, with no separate end
// message. Data arriving after the end finds no open file and is dropped.
void CRoomCtrlDlg::OnPushedFileData(uint16_t channel, const BYTE *data, uint32_t length) {
    if (pushReceive.file == INVALID_HANDLE_VALUE) {
        AddLog(LOG_ERROR, L"[OnPushedFileData] %u bytes without a file being received; dropped", length);
        return;
    }
    if (channel != pushReceive.sender) {
        AddLog(LOG_ERROR, L"[OnPushedFileData] %u bytes from channel %u, not the sender %u; dropped", length,
               channel, pushReceive.sender);
        return;
    }
    // received never exceeds size, so the subtraction cannot wrap, whereas adding length to
    // received could. With 900 of 1000 bytes stored, 100 more complete the file and 101 fail it.
    if ((!data && length) || length > pushReceive.size - pushReceive.received) {
        AddLog(LOG_ERROR, L"[OnPushedFileData] %u bytes beyond the announced %u (have %u); the receive fails",
               length, pushReceive.size, pushReceive.received);
        EndReceivePushedFile(FALSE);
        return;
    }
    DWORD written = 0;
    // An empty chunk skips the write but still reaches the count below, which is how a file of 0
    // bytes completes.
    if (length && (!::WriteFile(pushReceive.file, data, length, &written, nullptr) || written != length)) {
        AddLog(LOG_ERROR, L"[OnPushedFileData] short write (%lu)", ::GetLastError());
        EndReceivePushedFile(FALSE);
        return;
    }
    pushReceive.received += length;
    if (receiveProgress)
        receiveProgress->Update(pushReceive.received);
    if (pushReceive.received == pushReceive.size)
        EndReceivePushedFile(TRUE);
}

// Closes the file and settles its fate; active and pushBusy stay set until FinishPush. The handle
// must be closed before the delete, as the file was opened without sharing.
void CRoomCtrlDlg::EndReceivePushedFile(BOOL ok) {
    pushReceive.ended = TRUE;
    pushReceive.sender = 0xFFFF;
    if (pushReceive.file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(pushReceive.file);
        pushReceive.file = INVALID_HANDLE_VALUE;
    }
    AddLog(LOG_INFO, L"[CRoomCtrlDlg] pushed file %s: %s (%u of %u bytes)", pushReceive.path.c_str(),
           ok ? L"received" : L"failed", pushReceive.received, pushReceive.size);
    if (!ok) {
        // A half file is of no use to the user.
        ::DeleteFileW(pushReceive.path.c_str());
    } else {
        if (g_pConfDlg)
            g_pConfDlg->AddChatNotice(4, pushReceive.path);
        // The index runs from 0 to kPushSlots - 1 and then starts over; the flag records that it
        // has been round. Failed receives take no slot.
        if (++pushSlotIndex >= kPushSlots) {
            pushSlotIndex = 0;
            pushSlotsWrapped = TRUE;
        }
    }
    SetPushEndTimer(1000);
}

// Unlike a failed EndReceivePushedFile, this also takes the progress out of the chat and uses the
// shorter end delay.
void CRoomCtrlDlg::AbortReceivePushedFile() {
    if (pushReceive.file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(pushReceive.file);
        pushReceive.file = INVALID_HANDLE_VALUE;
    }
    ::DeleteFileW(pushReceive.path.c_str());
    pushReceive.ended = TRUE;
    if (g_pConfDlg && g_pConfDlg->txtChat)
        g_pConfDlg->txtChat->CancelPushDisplay();
    // Without a window there is no timer to lead to FinishPush; OnPushWindowGone clears the
    // receive state itself.
    if (m_hWnd)
        SetPushEndTimer(100);
}

// The notice appears for any sender's cancel, even when nothing is being received from that
// channel.
void CRoomCtrlDlg::OnFilePushCanceledBySender(uint16_t senderChannel) {
    if (IConfDlg *s = g_pConfDlg) {
        const std::wstring name = s->roomUsers ? s->roomUsers->GetName(senderChannel) : std::wstring();
        s->AddChatNotice(0, FillText(PushText(L"IDS_MSG_PUSH_MAN"), {name}) + L" " +
                                PushText(L"IDS_MSG_PUSHSEND_CANCEL"));
    }
    // A cancel from anyone but the sender of the running receive leaves that receive alone.
    if (pushReceive.active && !pushReceive.ended && pushReceive.sender == senderChannel) {
        AbortReceivePushedFile();
        // Reset after the comparison above; AbortReceivePushedFile leaves the sender as it was.
        pushReceive.sender = 0xFFFF;
    }
}

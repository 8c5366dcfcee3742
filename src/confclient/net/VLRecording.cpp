// The connection object's side of the conference record file: the record queue and thread,
// the snapshot that opens a recording, and the feeding of recorded packets to the main dialog
// during playback as if the server had sent them.
#include "net/VLInterface.h"

#include "net/NetMessages.h"
#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"
#include "record/VideoRecordHost.h"
#include "record/wire/RecordConvert.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>

namespace rec = wire::record;

// Copies the payload into a record of its own, so the caller's buffer is free again on return and
// the file write is left to RecordThread. A null payload is accepted only with length 0, which
// queues an empty or channel-only body.
void CVLInterface::QueueForRecord(const BYTE *payload, UINT length, WORD code, WORD channel, DWORD keyFlag) {
    if (!recordThreadRunning || !IsRecordable(code) || (!payload && length))
        return;
    QueuedRecord r{code, keyFlag, {}};
    // Codes with a channel prefix store the channel as two little-endian bytes before the payload:
    // channel 5 with 10 payload bytes gives a 12-byte body beginning 05 00.
    const size_t prefix = rec::HasChannelPrefix(code) ? 2 : 0;
    try {
        // Allocated before the lock is taken, and a failure costs this one record while the
        // recording goes on.
        r.body.resize(prefix + length);
    } catch (const std::bad_alloc &) {
        AddLog(LOG_ERROR, L"[RECORD] no memory for a record of code %u; dropped", code);
        return;
    }
    if (prefix)
        wire::StoreLE16(r.body.data(), channel);
    if (length)
        std::memcpy(r.body.data() + prefix, payload, length);
    {
        // The push and the count change under one lock, because RecordThread subtracts the size of
        // the remaining queue under the same lock when it ends.
        classlib::ScopedLock g(recordLock);
        recordQueue.push_back(std::move(r));
        ++recordsPending;
    }
    ::SetEvent(recordWake.Get());
}

void CVLInterface::RecordReceived(WORD code, const BYTE *payload, UINT length, DWORD keyFlag, WORD channel) {
    if (recordThreadRunning)
        QueueForRecord(payload, length, code, channel, keyFlag);
}

// A code that is not recordable counts as success. A failure is returned every time but reported
// to the window once per recording: the exchange lets only the first caller through until
// StartRecord clears the flag.
uint32_t CVLInterface::WriteRecordPacket(const BYTE *data, UINT length, WORD code, DWORD keyFlag) {
    if (!IsRecordable(code))
        return rec::kRecordDone;
    const uint32_t r = WriteRecord(data, static_cast<int>(length), code, keyFlag);
    // Posted, never sent: the user-interface thread may be waiting for the record thread.
    if (r != rec::kRecordDone && !recordResultReported.exchange(true)) {
        AddLog(LOG_ERROR, L"[RECORD] writing the record file failed: %u", r);
        ::PostMessageW(notifyWindow, WM_RECORD_EVENT, r, 0);
    }
    return r;
}

// Null when there is no host or when the host does not implement the recording interface, so
// callers must test the result.
IVideoRecordHost *CVLInterface::VideoRecordHost() {
    return dynamic_cast<IVideoRecordHost *>(host.load());
}

BOOL CVLInterface::Mp4Upload::IsServerMp4Recording() {
    IVideoRecordHost *h = connection.VideoRecordHost();
    return h ? h->IsServerMp4Recording() : FALSE;
}

void CVLInterface::Mp4Upload::SendMp4RecordData(const BYTE *data, UINT length) {
    connection.SendMp4RecordData(0, data, length);
}

void CVLInterface::Mp4Upload::SendServerMp4Finish(DWORD value) {
    connection.SendServerMp4Record(FALSE, 0, &value);
}

// Stops a running recording before opening the new one. Only mode 0 gets the state snapshot and
// the record thread; any other mode is finished once the base class has started it.
BOOL CVLInterface::StartRecord(LPCWSTR path, int mode) {
    if (GetRecordState())
        StopRecord(rec::kRecordDone);
    recordResultReported = false;
    if (!CRecord::StartRecord(path, mode))
        return FALSE;
    if (mode != 0)
        return TRUE;
    // Written directly on the calling thread before RecordThread exists, so the snapshot comes
    // ahead of every record queued for this recording.
    WriteStateSnapshot();
    // Must be set before the thread starts: RecordThread tests it on entry and would return at
    // once.
    recordThreadRunning = true;
    recordThread = StartOwnThread(&CVLInterface::OwnThreadProc<&CVLInterface::RecordThread>);
    if (!recordThread) {
        // Without a thread to empty the queue, QueueForRecord has to refuse further records.
        recordThreadRunning = false;
        return FALSE;
    }
    return TRUE;
}

// Writes queued records in the order they came until the flag is cleared or the recording's state
// falls to 0.
void CVLInterface::RecordThread() {
    while (recordThreadRunning) {
        std::optional<QueuedRecord> next;
        {
            // The lock covers only the removal from the queue; the file write happens outside it,
            // so a slow disk does not hold up the threads that queue.
            classlib::ScopedLock g(recordLock);
            if (!recordQueue.empty()) {
                next = std::move(recordQueue.front());
                recordQueue.pop_front();
            }
        }
        // The event ends the wait early. The 10 ms limit lets the loop notice a cleared flag even
        // when nobody sets the event.
        if (!next) {
            ::WaitForSingleObject(recordWake.Get(), 10);
            continue;
        }
        WriteRecordPacket(next->body.data(), static_cast<UINT>(next->body.size()), next->code, next->keyFlag);
        // Lowered only after the write has returned, so a record being written still counts as
        // pending.
        --recordsPending;
        if (GetRecordState() == 0)
            recordThreadRunning = false;
    }
    // Records still queued at the end are dropped, not written. With three left, the pending count
    // falls by three, which accounts for each of them.
    classlib::ScopedLock g(recordLock);
    recordsPending -= recordQueue.size();
    recordQueue.clear();
}

// Writes the present room state as ordinary records, so playback can build the room although the
// recording began in the middle of a conference. Without a host or a live window no snapshot is
// written.
void CVLInterface::WriteStateSnapshot() {
    IConnectionHost *h = host;
    if (!h || !::IsWindow(notifyWindow))
        return;
    rec::SnapshotInput in;
    h->GetSnapshotInput(in);
    const std::wstring app = h->GetAppName();
    in.appName.assign(app.begin(), app.end());
    in.now = static_cast<uint32_t>(std::time(nullptr));
    std::vector<rec::StateMessage> records;
    {
        // The records are built as copies under the lock and written after it is released, which
        // keeps file output out of the state lock.
        classlib::ScopedLock g(stateLock);
        records = state.Snapshot(in);
    }
    // The first record, the product name, is the reader's product check.
    for (const rec::StateMessage &m : records)
        WriteRecordPacket(m.body.data(), static_cast<UINT>(m.body.size()), m.code, 0);
}

void CVLInterface::ResetRoomState() {
    classlib::ScopedLock g(stateLock);
    state.ResetRoomState();
}

// Hands out a copy made under the lock. The caller can read it without locking, but it does not
// follow later changes.
wire::record::RoomStateModel CVLInterface::RoomState() {
    classlib::ScopedLock g(stateLock);
    return state;
}

// The message points straight at the caller's body. That works because SendMessage returns only
// after the handler has finished; the handler must copy what it wants to keep.
void CVLInterface::SendToSession(WORD code, const rec::Bytes &body) {
    S_SERVERMSG msg{1, const_cast<BYTE *>(body.data()), static_cast<uint32_t>(body.size())};
    ::SendMessageW(notifyWindow, WM_CONF_MESSAGE, code, reinterpret_cast<LPARAM>(&msg));
}

void CVLInterface::SendCopyDataToSelf(DWORD code, const std::wstring &text) {
    // The size is in bytes and leaves out the terminating zero: "10\n1" has four characters and is
    // sent as 8 bytes, so the receiver must go by the size.
    COPYDATASTRUCT data{code, static_cast<DWORD>(text.size() * sizeof(wchar_t)),
                        const_cast<wchar_t *>(text.data())};
    if (::IsWindow(notifyWindow))
        ::SendMessageW(notifyWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(notifyWindow),
                       reinterpret_cast<LPARAM>(&data));
}

// Rebuilds the room in the window from the state copy after a seek. The messages go out in
// dependency order, from the head records through channels, chief, cameras and presenter to the
// chat, and the video follows last.
void CVLInterface::ReplayState(BOOL) {
    IConnectionHost *h = host;
    if (!h || !::IsWindow(notifyWindow))
        return;
    // Ends the hold that the first silent board record set in OnPlayPacket, so the board can be
    // drawn again.
    boardFrozen = false;
    h->LockRoomUpdates(0);
    rec::StateReplay r;
    {
        // The whole replay is taken out under the lock and sent afterwards, because each send runs
        // window code that should not run while the state is locked.
        classlib::ScopedLock g(stateLock);
        r = state.Replay(seekFlag);
    }
    for (const rec::StateMessage &m : r.head)
        SendToSession(m.code, m.body);
    h->BeginStateReplay(r.ownChannel);
    for (const rec::StateMessage &m : r.channels)
        SendToSession(m.code, m.body);
    if (r.chief) {
        SendToSession(r.chief->code, r.chief->body);
        // Drawing rights are set only together with a chief record, and after it.
        h->SetReplayDrawRight(r.drawEnable ? TRUE : FALSE, r.drawGranted ? TRUE : FALSE);
    }
    for (const rec::StateMessage &m : r.cameras)
        SendToSession(m.code, m.body);
    if (r.presenter)
        SendToSession(r.presenter->code, r.presenter->body);
    for (const rec::StateMessage &m : r.chat)
        SendToSession(m.code, m.body);
    // Each video stream from its latest key frame before the target.
    if (!mediaIndex.empty())
        ReplayMediaSince(mediaIndex.front().offset);
    h->LockRoomUpdates(0);
    // The first body byte tells whether the video was popped out. The message is sent in both
    // cases, but only a popped one is enclosed in update state 2.
    const bool popped = r.videoPopped.body[0] != 0;
    if (popped)
        h->LockRoomUpdates(2);
    SendToSession(r.videoPopped.code, r.videoPopped.body);
    if (popped)
        h->LockRoomUpdates(0);
}

// Clears with FALSE and ignores the answer, whereas a backward seek passes TRUE and reloads the
// board when the host returns true.
void CVLInterface::OnPlaybackReload() {
    if (IConnectionHost *h = host)
        h->ClearBoardAndAgenda(FALSE);
}

void CVLInterface::OnBoardRecordInfo(const std::wstring &confCode, BOOL unicode) {
    if (IConnectionHost *h = host)
        h->SetBoardRecordInfo(confCode, unicode);
}

// ---------------------------------------------------------------------------------------------
// Playback

void CVLInterface::OnPlayEvent(uint32_t code) {
    // Waits for the handler. The dispatch slot records this wait, so IsSendingTo can recognise a
    // handler that runs inside it.
    if (::IsWindow(notifyWindow))
        SendToNotifyWindow(kDispatchSender, WM_RECORD_EVENT, code, 0);
}

void CVLInterface::OnPlayStart(uint32_t startTime, uint32_t endTime) {
    if (IConnectionHost *h = host)
        h->OnPlayStart(startTime, endTime);
}

void CVLInterface::OnPlayTime(DWORD milliseconds) {
    if (IConnectionHost *h = host)
        h->OnPlayTime(milliseconds);
}

// Keeps one entry per channel and code and moves a renewed one to the back. With channel 3 at 1000
// and channel 5 at 1400, a new entry for channel 3 at 2000 leaves 1400 in front, and that is where
// ReplayState starts the media.
void CVLInterface::AddMediaIndex(uint16_t channel, uint32_t offset, uint16_t code) {
    RemoveMediaIndex(channel, code);
    mediaIndex.push_back({channel, offset, code});
}

uint32_t CVLInterface::FindMediaIndex(uint16_t channel, uint16_t code) {
    for (const MediaIndexEntry &e : mediaIndex)
        if (e.channel == channel && e.code == code)
            return e.offset;
    // Means not found; OnPlayPacket uses the same value for a record without a position and never
    // indexes it.
    return 0xFFFFFFFFu;
}

// Code 0xFFFF removes all entries of the channel, any other code just the one stream.
void CVLInterface::RemoveMediaIndex(WORD channel, WORD code) {
    std::erase_if(mediaIndex, [&](const MediaIndexEntry &e) {
        return e.channel == channel && (code == 0xFFFF || e.code == code);
    });
}

void CVLInterface::OnPlayPacket(uint16_t code, const uint8_t *body, uint32_t length, bool silent,
                                uint32_t position) {
    // The closing record and the attachments are the file's own, never messages.
    if (code == rec::REC_CLOSE || (code >= rec::REC_AGENDA_FILE && code <= rec::REC_PRODUCT_NAME))
        return;
    // The version of the open file decides below which records must be converted from an older
    // layout.
    const uint16_t version = Head().version;
    if (silent)
        ++seekReplayed;
    if (rec::IsSeekMediaCode(code)) {
        // Media is skipped during the silent part of a seek, since ReplayState sends it from the
        // index at the end. The first two bytes are the source: a body of 102 bytes beginning 07
        // 00 becomes 100 bytes from source 7.
        if (silent || length < 2)
            return;
        MediaPacketView view{length - 2, const_cast<BYTE *>(body) + 2, wire::LoadLE16(body)};
        // Only packets that ForwardMedia accepts and whose file position is known become starting
        // points for a later seek.
        if (ForwardMedia(code, &view) && position != 0xFFFFFFFFu)
            AddMediaIndex(static_cast<uint16_t>(view.source), position, code);
        return;
    }
    if (code == wire::DAT_VOICE || code == wire::DAT_MEDIASHARE_POSITION) {
        // Voice passed over by a seek is not played and has no index entry, so it is not made up
        // for later.
        if (silent || length < 2 || !voiceCallback)
            return;
        MediaPacketView view{length - 2, const_cast<BYTE *>(body) + 2, wire::LoadLE16(body)};
        voiceCallback(code, &view);
        return;
    }
    if (code == wire::DAT_BOARD_ROOM || code == wire::DAT_BOARD_LOBBY) {
        // A seek's silent replay draws the board once, at its end: the frame is held till then.
        if (silent && !boardFrozen.exchange(true))
            if (IConnectionHost *h = host)
                h->LockRoomUpdates(1);
        // Declared outside the conversion branch because the board message below points into it
        // until the send returns.
        std::optional<rec::Bytes> converted;
        if (rec::NeedsBoardConversion(version)) {
            converted = rec::ConvertOldBoardPacket(body, length, ansi);
            if (!converted) {
                AddLog(LOG_ERROR, L"[PLAY] an old board record of %u bytes could not be converted; dropped",
                       length);
                return;
            }
        }
        S_BOARDDATA board{converted ? static_cast<uint32_t>(converted->size()) : length,
                          converted ? converted->data() : const_cast<BYTE *>(body)};
        // Board data goes to the window in a silent replay too; only the redrawing is held back.
        if (::IsWindow(notifyWindow))
            SendToNotifyWindow(kDispatchSender, WM_BOARD_DATA, code, reinterpret_cast<LPARAM>(&board));
        return;
    }
    if (rec::IsChannelRecordCode(code)) {
        std::optional<S_CHANNELSTATE> record = rec::ChannelRecordFromBody(version, body, length, ansi);
        if (!record) {
            AddLog(LOG_ERROR, L"[PLAY] channel record %u of a version-%u file has no known layout; dropped",
                   code, version);
            return;
        }
        // A channel that has left must not supply the starting offset of a later media replay.
        if (code == wire::INFO_CONF_QUIT)
            RemoveMediaIndex(record->U16(12), 0xFFFF);
        // The state is brought up to date before the window hears of the record, and in a silent
        // replay this is all that happens.
        ApplyServerPacket(code, static_cast<UINT>(record->bytes.size()), record->bytes.data(), silent, TRUE);
        if (!silent && ::IsWindow(notifyWindow)) {
            // The first field is the record size for a join and 1 for the other channel codes.
            S_SERVERMSG msg{code == wire::INFO_CONF_JOIN ? static_cast<uint32_t>(record->bytes.size()) : 1u,
                            record->bytes.data(), static_cast<uint32_t>(record->bytes.size())};
            SendToNotifyWindow(kDispatchSender, WM_CONF_MESSAGE, code, reinterpret_cast<LPARAM>(&msg));
        }
        return;
    }
    const BYTE *data = body;
    UINT size = length;
    if (code == 460 || code == 461) {
        // Every chat record seen in playback is kept for the replay after a seek (which clears
        // the room's chat first); an old one is converted and handed on in today's layout.
        const int layout = rec::ChatLayoutFor(version);
        // Owns the converted bytes that data points to, so it must live until the window message
        // has been handled.
        std::optional<rec::Bytes> chat;
        if (layout != 0) {
            // Takes the lock for each lookup on its own, so the conversion as a whole does not
            // hold it. A channel beyond the table gives 0xFFFF.
            const auto userIndexOf = [this](uint16_t channel) -> uint16_t {
                classlib::ScopedLock g(stateLock);
                return channel < rec::kStateChannels ? state.Channel(channel).U16(14) : 0xFFFF;
            };
            chat = rec::ConvertChatRecord(body, length, layout, userIndexOf, ansi);
            if (!chat) {
                AddLog(LOG_ERROR, L"[PLAY] an old chat record of %u bytes could not be converted; dropped",
                       length);
                return;
            }
            data = chat->data();
            size = static_cast<UINT>(chat->size());
        }
        {
            classlib::ScopedLock g(stateLock);
            if (silent)
                state.lastChatOffset = position;
            // A record that cannot be kept is missing from later replays but is still applied and
            // shown now.
            if (!state.KeepChatRecord(data, size))
                AddLog(LOG_ERROR, L"[PLAY] a chat record of %u bytes is shorter than its text; not kept",
                       size);
        }
        ApplyServerPacket(code, size, data, silent, TRUE);
        if (!silent && ::IsWindow(notifyWindow)) {
            S_SERVERMSG msg{1, const_cast<BYTE *>(data), size};
            SendToNotifyWindow(kDispatchSender, WM_CONF_MESSAGE, code, reinterpret_cast<LPARAM>(&msg));
        }
        return;
    }
    // Both buffers sit at this level because data may point into one of them until the end of the
    // method.
    std::optional<S_CONFINFOEX> conference;
    rec::Bytes camera;
    if (rec::IsConfRecordCode(code) && rec::ConfLayoutFor(version) != rec::ConfLayout::None) {
        conference = rec::ConvertConfRecord(body, length, rec::ConfLayoutFor(version),
                                            rec::IsConfHeadOnlyCode(code), ansi);
        // The converted record is used only if its maximum user count is not zero; otherwise the
        // original bytes go on unchanged.
        if (conference && conference->U16(S_CONFINFOEX::kMaxUsers) != 0) {
            data = conference->bytes.data();
            size = static_cast<UINT>(conference->bytes.size());
        }
    } else if ((code == 470 || code == 471) && rec::ConfLayoutFor(version) != rec::ConfLayout::None) {
        // Converted in a copy, since the body belongs to the caller. The size stays the same.
        camera.assign(body, body + length);
        rec::ConvertCameraWord(camera.data(), camera.size(), rec::ConfLayoutFor(version));
        data = camera.data();
    }
    // A conference opened for the presenter's view only: the session's option 10 follows it.
    if (code == wire::ACK_CONF_OPEN && size >= 18 && (wire::LoadLE32(data + 14) & 0x80000000u))
        SendCopyDataToSelf(417, classlib::Format(L"%d\n%d", 10, 1));
    // Older files spread the conference state over several records. ApplyOldStateRecord gathers it
    // in oldState, and each change is put together as one 12-byte record.
    if (rec::NeedsOldState(version)) {
        std::array<uint8_t, 12> fixed{};
        bool changed;
        {
            classlib::ScopedLock g(stateLock);
            changed = rec::ApplyOldStateRecord(code, data, size, oldState);
            if (changed) {
                // Three little-endian words of four bytes each: word 1 lands at bytes 4 to 7.
                for (size_t i = 0; i < 3; ++i)
                    wire::StoreLE32(fixed.data() + 4 * i, oldState.words[i]);
                state.SetConfState(fixed);
            }
        }
        if (changed)
            if (IConnectionHost *h = host)
                h->SetConfStateRecord(fixed.data());
    }
    // This record names two channels, at bytes 0 and 2, with 0xFFFF for an unused place; both lose
    // their media entries.
    if (code == 442 && length >= 4) {
        for (WORD channel : {wire::LoadLE16(body), wire::LoadLE16(body + 2)})
            if (channel != 0xFFFF)
                RemoveMediaIndex(channel, 0xFFFF);
    }
    // The kept chat goes as well, or a later seek would bring the cleared lines back.
    if (code == 382) {
        classlib::ScopedLock g(stateLock);
        state.ClearChat();
    }
    ApplyServerPacket(code, size, data, silent, TRUE);
    if (!silent && ::IsWindow(notifyWindow)) {
        S_SERVERMSG msg{1, const_cast<BYTE *>(data), size};
        SendToNotifyWindow(kDispatchSender, WM_CONF_MESSAGE, code, reinterpret_cast<LPARAM>(&msg));
    }
}

uint32_t CVLInterface::OpenRecordFile(const std::wstring &path) {
    StopPlayback(FALSE);
    // A flag left set by a seek in the previous file would make SeekPlayback refuse every seek in
    // this one.
    seekBusy = false;
    return OpenPlayFile(path.c_str());
}

void CVLInterface::SeekPlayback(DWORD seconds, BOOL forward) {
    // One seek at a time: a request that arrives during another is dropped, not queued.
    if (seekBusy.exchange(true))
        return;
    if (seconds == 0)
        seconds = 1;
    // Both values must be cleared before ResetPlaybackForSeek, which sets boardReloaded; they feed
    // the log line below.
    seekReplayed = 0;
    boardReloaded = false;
    ResetPlaybackForSeek(FALSE, forward, FALSE);
    // Control records before the target are replayed silently into the room state copy, which
    // then rebuilds the room in one go.
    SeekPlaybackTo(forward, seconds);
    ReplayState(forward);
    AddLog(LOG_INFO, L"[PLAY] seek %s to %u s: %u records replayed quietly, board %s",
           forward ? L"forward" : L"backward", seconds, static_cast<unsigned>(seekReplayed),
           boardReloaded ? L"cleared and reloaded" : L"kept");
    // Lifts the pause set by ResetPlaybackForSeek, once the room is complete.
    PausePlayback(FALSE, TRUE);
    // Cleared only now because ReplayState passes it to the state model.
    seekFlag = 0;
    seekBusy = false;
}

// Pauses playback and prepares the state for the silent replay. A forward seek keeps everything,
// as the skipped records simply add to it; a backward seek empties the model and the index and
// starts over.
void CVLInterface::ResetPlaybackForSeek(BOOL keepBoard, BOOL forward, BOOL keepBoard2) {
    boardFrozen = false;
    PausePlayback(TRUE, TRUE);
    if (forward)
        return;
    {
        classlib::ScopedLock g(stateLock);
        state.ResetStateModel();
    }
    // The offsets may lie beyond the new target.
    mediaIndex.clear();
    // The silent replay from the start draws the board again from its first record.
    IConnectionHost *h = host;
    if (h && !keepBoard && !keepBoard2 && h->ClearBoardAndAgenda(TRUE)) {
        boardReloaded = true;
        LoadBoardFromRecord();
    }
}

// CVLInterface: the client's one connection object to the conference server. It connects and
// disconnects, starts the send, receive and dispatch threads, announces the client's SEED round
// keys, protects and queues every outgoing packet through one sender method per command, and
// routes every received packet: voice and media position from the receive thread to the voice
// callback; video and media-share frames from the dispatch thread to the host's forwarders;
// board data and control messages from the dispatch thread to the notify window by SendMessage
// (WM_BOARD_DATA, WM_LOBBY_MESSAGE, WM_CONF_MESSAGE with S_SERVERMSG).
//
// Owner: the session object, which makes a new one with new for every connection and gives it
// up with Release (also allowed from inside a handler of one of its messages). Release
// disconnects; the object itself goes with the last of its threads, never before (see
// CVLSocket), so a thread held up in a callback or a handler past Disconnect's wait still finds
// it whole.
// Threads: senders run on any thread (UI, capture, encoder, voice); Connect, Disconnect and
// Release on the thread that owns the notify window. Senders do nothing after Disconnect.
#pragma once

#include "classlib/Thread.h"
#include "net/Record.h"
#include "classlib/Unique.h"
#include "net/VLSocket.h"
#include "net/wire/SenderBodies.h"
#include "record/MP4File.h"
#include "record/wire/RecordConvert.h"
#include "record/wire/RoomStateModel.h"

#include <memory>
#include <string>
#include <vector>

class CVLInterface : public CVLSocket, public CRecord {
public:
    // Receive thread: voice (1000) and media-share position (2202) packets.
    using VoiceCallback = void (*)(WORD code, MediaPacketView *view);

    CVLInterface(IConnectionHost *host, HWND notifyWindow, VoiceCallback voiceCallback);

    // Disconnects and gives up the owner's reference: the object is deleted now when none of
    // its threads runs any more, else by the last of them as it ends. Nothing for null.
    static void Release(CVLInterface *connection);
    struct Releaser {
        void operator()(CVLInterface *connection) const { Release(connection); }
    };
    using Ptr = std::unique_ptr<CVLInterface, Releaser>;

    BOOL Connect(const std::wstring &host, UINT port);
    // Ends the connection: no event is posted and nothing is sent from here on. Waits for each
    // thread up to the thread wait limit, letting the messages the threads send to this thread
    // through; a thread still running afterwards keeps the object alive until it ends.
    void Disconnect();
    static constexpr DWORD kThreadWaitMs = 5000;
    void SetThreadWaitLimit(DWORD ms) { threadWaitMs = ms; }

    void SetRoomChannel(WORD channel, WORD roomIndex);
    WORD GetOwnChannel() const { return ownChannel; }
    WORD GetRoomIndex() const { return roomIndex; }
    void PurgeInboundMedia();
    size_t InboundPacketCount();

    static BOOL IsLobbyCode(WORD code) { return wire::IsLobbyCode(code); }
    static int XorPayload(const BYTE *in, int length, BYTE *out) { return wire::XorPayload(in, length, out); }

    // The client's round keys (announced in 20) and the server's (from 21).
    const uint32_t *ClientRoundKeys() const { return clientRoundKeys; }
    const uint32_t *ServerRoundKeys() const { return serverRoundKeys; }
    const uint8_t *SessionKey() const { return cipher.SessionKey(); }

    // Common sender path.
    void SendPacket(WORD code, WORD length, const void *body, WORD extra);
    static void BuildHeader(WORD code, DWORD bodyLength, PacketHeader *packet, WORD extra);
    void EncryptAndQueue(WORD code, PacketHeader *packet, int length);
    void SendSeedKey();

    // Lobby commands.
    void SendAlive(BYTE value);
    BOOL SendLogin(const std::wstring &id, const std::wstring &name, const std::wstring &password,
                   WORD groupCode, BOOL panelLogin);
    void SendLobbyBanish(const std::wstring &loginId);
    void RequestUserList();
    void RequestConfList();
    void RequestConfUserList(WORD roomIndex);
    void SendAgendaLockCheck(const std::wstring &confCode);
    void RequestUserRoomIndex(const std::wstring &userId);

    // Conference commands. `conference` is a 674-byte S_CONFINFOEX; `record` a 532-byte
    // S_MEDIASHAREINFO.
    void SendConfOpen(const void *conference, int camType, int videoStopped, int secondCamType,
                      int secondStopped);
    void SendConfJoin(WORD roomIndex, const void *conference, int camType, int videoStopped,
                      int secondCamType, int secondStopped);
    void SendConfJoinByCode(const std::wstring &confCode);
    void SendConfQuit();
    void SendConfDelete(WORD roomIndex, WORD value);
    void SendReservedConfDelete(const std::wstring &confCode);
    void SendConfInfoChange(const void *conference, const std::wstring &title, const std::wstring &password);
    void SendConfTypeChange(BYTE roomType, WORD maxUsers);
    void SendPresiderChange(WORD channel);
    void SendBanish(WORD userIndex, WORD channel);
    void SendUserRights(int talk, int draw, int desktopShare, int share, int mediaShare, WORD channel);
    void SendRoomRights(int draw, int talk, int chat, int record, int print, int frameRate, int videoQuality,
                        int closeWithHost, int noticeLog, int visibleVideoCount, int sidePane, int maxUsers,
                        int captureSize, int share, int mediaShare, int presenterPolicy,
                        int presenterPosition, int eraseAll, int chatOn);
    void SendViewMode(int mode, BOOL flag);
    void SendSwapChannels(WORD channelA, WORD channelB);
    void SendChatText(const std::wstring &text);
    void SendCamInfo(int camType, int videoStopped, int secondCamType, int secondStopped, WORD channel);
    void SendVideoStopState(WORD channel, int videoStopped, int camType, int secondStopped,
                            int secondCamType);
    void SendMicState(WORD channel, int notTalking, int noMicrophone);
    void SendRecordState(BOOL on, WORD channel);
    void SendServerRecord(int start, int a2, int a3, int a4, LPCWSTR name);
    void SendServerMp4Record(BOOL start, WORD ignored, const DWORD *value);
    void SendCamControl(int mode, WORD channel, DWORD a, DWORD b, WORD c, BOOL d, BYTE e);
    void SendConfState(WORD state, WORD value);
    void SendRemoteSetting(DWORD a, DWORD b, DWORD c, BYTE d);
    void SendVideoPopup(BOOL popped, WORD channel);
    void SendMaximize(WORD kind, BOOL on);
    void SendObserverRecord();
    void SendWindowState(WORD roomIndex, WORD userIndex, WORD channel, WORD kind, BOOL state);
    void SendPresenterRequest(BOOL flag, WORD channel);
    void SendSetPresenter(WORD channel, BOOL set);
    void SendMediaShareOpen(const void *record);
    void SendMediaShareState(const DWORD *state);

    // Messenger, file push, sharing, phone and private data.
    void SendPushFileOffer(WORD ownChannel, DWORD size, const std::wstring &fileName);
    void SendPushFileCancel(WORD ownChannel);
    void SendPushFileData(WORD ownChannel, const BYTE *data, UINT length);
    void SendMp4RecordData(WORD ignored, const BYTE *data, UINT length);
    void SendMessengerText(WORD own, WORD peer, const std::wstring &text);
    void SendFileOffer(WORD own, WORD peer, const std::wstring &fileName, DWORD size);
    void SendFileAnswer(WORD own, WORD peer, BOOL accept);
    void SendFileData(WORD own, WORD peer, const BYTE *data, UINT length);
    void SendInvite(WORD own, WORD peer, WORD value);
    void SendInviteAnswer(WORD own, WORD peer, BOOL accept);
    void SendShareDesktopState(BOOL on, WORD channel);
    void SendRemoteControl(WORD channel, BOOL start, int result);
    void SendDrawToolCommand(WORD channel, DWORD commandId);
    void SendPhoneCall(WORD ignored, const std::wstring &number, BOOL flag, BOOL video);
    void SendPhoneHangup();
    void SendPrivateLoad();
    void SendPrivateSave(LPCWSTR text);

    // Media and board streams: masked only. send 1 queues; any other value only records.
    void SendMediaPacket(WORD roomIndex, WORD code, UINT length, const void *data, BOOL send, DWORD keyFlag);
    void SendBoardPacket(WORD roomIndex, WORD code, WORD length, const void *data);
    void SendVideoFrame(const BYTE *data, BOOL keyFrame, UINT length, BOOL send, BOOL primary);
    void SendDesktopVideoFrame(const BYTE *data, BOOL keyFrame, UINT length, BOOL send);
    void SendSecondVideoFrame(const BYTE *data, BOOL keyFrame, UINT length, BOOL send);
    void SendMediaShareFrame(const BYTE *data, BOOL keyFrame, UINT length, BOOL send, int ignored = 0);
    void SendVoice(const BYTE *data, WORD length, BOOL send);
    void SendMediaSharePosition(const BYTE *data, WORD length, BOOL send);
    void SendBoardData(const BYTE *data, UINT length, int kind);

    // Recording: stops any recording first; mode 0 writes the snapshot of the room and starts
    // the record thread. The first failure of a recording is posted once to the notify window
    // as WM_RECORD_EVENT (4033, or 4034 at the size limit).
    BOOL StartRecord(LPCWSTR path, int mode);
    uint32_t WriteRecordPacket(const BYTE *data, UINT length, WORD code, DWORD keyFlag);
    // Records queued and not yet written or dropped.
    size_t RecordsPending() const { return recordsPending; }
    // Playback of the player window: 4036, 4037, 4055, 1 playing, 0 other failure.
    uint32_t OpenRecordFile(const std::wstring &path);
    void SetSeekFlag(DWORD flag) { seekFlag = flag; }
    BOOL IsSeekBusy() const { return seekBusy ? TRUE : FALSE; }
    void SeekPlayback(DWORD seconds, BOOL forward);
    // Pauses for a seek; a backward one also empties the room state copy and, unless a keep
    // flag is set, clears the board and the agenda list and reloads the file's agenda.
    void ResetPlaybackForSeek(BOOL keepBoard, BOOL forward, BOOL keepBoard2);

    // The connection's copy of the room state (the snapshot of a recording, the replay of a
    // seek). Leaving a room empties it.
    void ResetRoomState();
    // A copy taken under the state lock, for tests and the session's reads.
    wire::record::RoomStateModel RoomState();
    // Entries of the media index (channel, offset, code), for tests.
    size_t MediaIndexSize() const { return mediaIndex.size(); }
    void RemoveMediaIndex(WORD channel, WORD code);

    // Test access to the thread handles (to check that Disconnect ended them).
    std::vector<HANDLE> DuplicateThreadHandles() const;

    // Received packets waiting for the dispatch thread are held to this many bytes: beyond it
    // the receive thread stops reading (logged once until the queue empties) until the
    // dispatch thread has made room, so TCP holds the server back and no message is lost. A
    // packet larger than the limit still passes when the queue is empty.
    static constexpr size_t kInboundLimitBytes = 64u << 20;
    void SetInboundLimit(size_t bytes) { inboundLimit = bytes; }

protected:
    ~CVLInterface() override;

    void OnConnected() override;
    void OnConnectFailed() override;
    void OnConnectionLost() override;
    int OnPacket(WORD code, WORD extra, PacketHeader *packet) override;

    // Updates the connection's copy of the room state from a control message: received (silent
    // and fromPlayback FALSE) or played back.
    virtual void ApplyServerPacket(WORD code, UINT length, const BYTE *body, BOOL silent = FALSE,
                                   BOOL fromPlayback = FALSE);
    // Recording hooks in here: sent packets (plain body) and received ones; no-ops until a
    // conference record file is written.
    // channel: 0 for control commands, the own channel for media sent.
    virtual void QueueForRecord(const BYTE *payload, UINT length, WORD code, WORD channel, DWORD keyFlag);
    // channel: the header's extra word (the sender's channel for media received).
    virtual void RecordReceived(WORD code, const BYTE *payload, UINT length, DWORD keyFlag, WORD channel);

    // The record file's hooks.
    IConnectionHost *RecordHost() override { return host; }
    IVideoRecordHost *VideoRecordHost() override;
    IMp4RecordOwner *Mp4RecordOwner() override { return &mp4Upload; }
    void OnPlayEvent(uint32_t code) override;
    void OnPlayStart(uint32_t startTime, uint32_t endTime) override;
    void OnPlayTime(DWORD milliseconds) override;
    void OnPlayPacket(uint16_t code, const uint8_t *body, uint32_t length, bool seeking,
                      uint32_t position) override;
    void AddMediaIndex(uint16_t channel, uint32_t offset, uint16_t code) override;
    uint32_t FindMediaIndex(uint16_t channel, uint16_t code) override;

private:
    // Entry of a thread started by StartOwnThread: runs the body, then drops its reference.
    template <void (CVLInterface::*Body)()> static unsigned __stdcall OwnThreadProc(void *self) {
        auto *connection = static_cast<CVLInterface *>(self);
        (connection->*Body)();
        connection->DropReference();
        return 0;
    }
    void DispatchThread();
    // Each route frees the packet.
    void DecryptAndDispatch(PacketHeader *packet);
    void DispatchMedia(PacketHeader *packet);
    void DispatchBoard(PacketHeader *packet);
    // Hands a video, second-video or media-share frame to its window; TRUE for a key frame.
    BOOL ForwardMedia(WORD code, MediaPacketView *view);
    PacketHeader *TakeInbound();
    // Starts a thread that holds a reference to the object; an invalid handle when it failed.
    classlib::UniqueHandle StartOwnThread(classlib::ThreadProc proc);
    // Waits for the thread and closes its handle; a thread that is sending to this thread (slot
    // not -1) is not waited for, as it can only go on once this thread returns.
    void WaitForThread(classlib::UniqueHandle &thread, int slot, const wchar_t *name);
    // Receive thread: waits until `bytes` more fit in the inbound queue; false once the
    // connection is closing.
    bool WaitForInboundRoom(size_t bytes);
    void SendBody(WORD code, const wire::Bytes &body, WORD extra = 0xFFFF);
    bool InRoom() const { return roomIndex != 0xFFFF; }
    bool HasChannel() const { return ownChannel != 0xFFFF; }
    std::vector<wire::body::AgendaEntry> ScanAgendaCache(const std::wstring &confCode);
    void RecordThread();
    void WriteStateSnapshot();
    // Sends the room state copy to the session again after a seek.
    void ReplayState(BOOL forward);
    void SendToSession(WORD code, const wire::record::Bytes &body);
    void SendCopyDataToSelf(DWORD code, const std::wstring &text);
    void OnPlaybackReload() override;
    void OnBoardRecordInfo(const std::wstring &confCode, BOOL unicode) override;

    std::atomic<IConnectionHost *> host;
    // The server connection as an MP4 recorder streams through it (506 chunks, the 503 finish);
    // called on the library's threads.
    class Mp4Upload final : public IMp4RecordOwner {
    public:
        explicit Mp4Upload(CVLInterface &connection) : connection(connection) {}
        BOOL IsServerMp4Recording() override;
        void SendMp4RecordData(const BYTE *data, UINT length) override;
        void SendServerMp4Finish(DWORD value) override;

    private:
        CVLInterface &connection;
    };
    Mp4Upload mp4Upload{*this};
    VoiceCallback voiceCallback;
    uint32_t clientRoundKeys[wire::kSeedRoundKeyWords] = {};
    uint32_t serverRoundKeys[wire::kSeedRoundKeyWords] = {};
    std::atomic<BOOL> isConnected{FALSE};
    std::atomic<WORD> ownChannel{0xFFFF};
    std::atomic<WORD> roomIndex{0xFFFF};
    classlib::CriticalSection inboundLock;
    std::deque<PacketHeader *> inbound;
    size_t inboundBytes = 0;
    std::atomic<size_t> inboundLimit{kInboundLimitBytes};
    bool inboundPauseLogged = false;
    // Set while the receive thread waits for room; the dispatch thread then signals
    // inboundSpace as it takes a packet.
    bool receiveWaiting = false;
    classlib::UniqueHandle inboundSpace{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    classlib::UniqueHandle sendThread, receiveThread, dispatchThread;

    // Record queue: plain bodies (with the channel ahead for media) waiting for the record thread.
    struct QueuedRecord {
        WORD code;
        DWORD keyFlag;
        std::vector<uint8_t> body;
    };
    classlib::CriticalSection recordLock;
    std::deque<QueuedRecord> recordQueue;
    classlib::UniqueHandle recordWake{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    std::atomic<bool> recordResultReported{false};
    std::atomic<size_t> recordsPending{0};
    struct MediaIndexEntry {
        WORD channel;
        uint32_t offset;
        WORD code;
    };
    std::vector<MediaIndexEntry> mediaIndex;
    DWORD seekFlag = 0;
    std::atomic<bool> seekBusy{false};
    // Set while a seek's silent replay holds the room frame's drawing.
    std::atomic<bool> boardFrozen{false};
    // What the last seek did, for its log line.
    std::atomic<uint32_t> seekReplayed{0};
    bool boardReloaded = false;
    // The room state copy: updated on the dispatch or playback thread, read on the
    // user-interface thread; the lock keeps a snapshot from meeting an update half done.
    classlib::CriticalSection stateLock;
    wire::record::RoomStateModel state;
    // Files before 5504: the conference state as it is fixed from their records.
    wire::record::OldConfState oldState;
    DWORD threadWaitMs = kThreadWaitMs;
};

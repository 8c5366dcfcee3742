/*
 * Runs one connection to the conference server over the base socket class, with a send, a receive
 * and a dispatch thread. Incoming packets pass from OnPacket, on the receive thread, into a
 * byte-bounded queue; the dispatch thread removes their protection, updates the room state under
 * stateLock, and hands them to the notify window or the host. Outgoing commands go through
 * SendBody, SendPacket and EncryptAndQueue, while media and board data take a shorter path that
 * masks without padding steps in between. Connect makes the session key before other commands need
 * it, and Disconnect clears the host pointer before it closes the socket and waits for the
 * threads.
 */
#include "net/VLInterface.h"

#include "classlib/Thread.h"
#include "net/NetMessages.h"
#include "net/wire/ProtocolCodes.h"
#include "shell/WindowMessages.h"
#include "shell/ClientLog.h"

#include <bcrypt.h>

#include <cstring>

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the protocol's UTF-16 is the platform's wchar_t");

// The view borrows the string's memory, so the string must outlive it. The body builders are
// called with it inside one expression, which satisfies that.
std::u16string_view U16(const std::wstring &s) {
    return {reinterpret_cast<const char16_t *>(s.data()), s.size()};
}
// A null pointer becomes an empty view, so SendServerRecord and SendPrivateSave can be called
// without a text.
std::u16string_view U16(LPCWSTR s) {
    return s ? std::u16string_view(reinterpret_cast<const char16_t *>(s), ::wcslen(s))
             : std::u16string_view();
}
// Unlike U16, this copies: the result stays valid after the packet or record it was read from is
// gone.
std::wstring W(std::u16string_view s) {
    return {reinterpret_cast<const wchar_t *>(s.data()), s.size()};
}

// Packets with these codes are allocated and counted with 8 extra bytes in OnPacket. TakeInbound
// and PurgeInboundMedia must subtract the same 8, so all three ask this one function; a separate
// list in one of them would let inboundBytes drift.
bool IsVideoCode(WORD code) {
    return code == 2000 || code == 2010 || code == 2030 || code == 2040 || code == 2201;
}

} // namespace

CVLInterface::CVLInterface(IConnectionHost *h, HWND notify, VoiceCallback voice)
    : CVLSocket(h, notify), host(h), voiceCallback(voice) {
    // A null host or a limit of 0 leaves inboundLimit at the value it already has.
    if (const size_t limit = h ? h->GetInboundLimitBytes() : 0)
        inboundLimit = limit;
}

CVLInterface::~CVLInterface() {
    // A video recorder's last upload and finish are sent while this part still stands.
    StopVideoRecording();
    // The playback timer holds no reference: it is stopped (and a tick under way waited out)
    // while this part of the object still stands.
    StopPlayback(TRUE);
    // Reached through the last reference only: Release has disconnected and no thread runs.
    classlib::ScopedLock g(inboundLock);
    // The queue owns its packets until TakeInbound hands them out, so those the dispatch thread
    // did not reach are freed here.
    for (PacketHeader *p : inbound)
        FreePacket(p);
    inbound.clear();
}

// Disconnect comes first because it needs the object whole. The owner's reference is dropped after
// it; a thread that outlived its wait still holds its own, and the object then goes when that
// thread lets go.
void CVLInterface::Release(CVLInterface *connection) {
    if (!connection)
        return;
    connection->Disconnect();
    connection->DropReference();
}

classlib::UniqueHandle CVLInterface::StartOwnThread(classlib::ThreadProc proc) {
    // The reference is taken before the thread exists. Taken afterwards, a thread that ends
    // quickly could give back a reference it never had and destroy the object under its creator.
    TakeThreadReference();
    classlib::UniqueHandle thread = classlib::StartThread(proc, this);
    if (!thread) {
        AddLog(LOG_ERROR, L"[Connect] a connection thread could not be started (%lu)", ::GetLastError());
        DropReference(); // never the last one: the owner holds its own
    }
    return thread;
}

BOOL CVLInterface::Connect(const std::wstring &hostName, UINT port) {
    // A repeated call on a live connection starts no second set of threads and makes no new key;
    // it just posts the connected event again.
    if (connected) {
        OnConnected();
        return TRUE;
    }
    if (!ConnectSocket(hostName, port)) {
        OnConnectFailed();
        return FALSE;
    }
    // Each thread is started only if the one before it was. After a FALSE from here on, Disconnect
    // still ends those that run, since WaitForThread passes over an empty handle.
    sendThread = StartOwnThread(&CVLSocket::SendThread);
    if (!sendThread)
        return FALSE;
    ::SetThreadPriority(sendThread.Get(), THREAD_PRIORITY_ABOVE_NORMAL);
    receiveThread = StartOwnThread(&CVLSocket::ReceiveThread);
    if (!receiveThread)
        return FALSE;
    ::SetThreadPriority(receiveThread.Get(), THREAD_PRIORITY_ABOVE_NORMAL);
    dispatchThread = StartOwnThread(&CVLInterface::OwnThreadProc<&CVLInterface::DispatchThread>);
    if (!dispatchThread)
        return FALSE;
    // This fills clientRoundKeys, which EncryptAndQueue hands to the protection of each later
    // command, so it must run before login or any other request is sent.
    SendSeedKey();
    return TRUE;
}

void CVLInterface::Disconnect() {
    // A recording still running is closed whole before the session goes.
    if (GetRecordState())
        StopRecord(wire::record::kRecordFailure);
    // From here the send methods that test the host return at once, media is no longer forwarded,
    // and OnConnectionLost posts no closed event for a close the owner asked for. Threads copy
    // this pointer to a local before they test and use it, so the test and the call see the same
    // value.
    host = nullptr;
    CloseSocket();
    if (inboundSpace)
        ::SetEvent(inboundSpace.Get()); // a receive thread waiting for room sees the close now
    // Every thread watches the flags CloseSocket cleared, and closing the socket ends a blocked
    // send or receive, so each wait normally has an end. Waits let window messages that the
    // threads send to this thread through, so a thread inside SendMessage can finish.
    WaitForThread(dispatchThread, kDispatchSender, L"dispatch");
    // The -1 says that this thread has no sender slot, so WaitForThread skips the check for a
    // message under way and goes straight to the wait.
    WaitForThread(sendThread, -1, L"send");
    WaitForThread(receiveThread, kReceiveSender, L"receive");
}

// Waits for one thread to end while still serving messages sent to the calling thread, and empties
// the handle on every path. An empty handle afterwards therefore does not prove that the thread
// has ended, only that nobody here waits for it any more.
void CVLInterface::WaitForThread(classlib::UniqueHandle &thread, int slot, const wchar_t *name) {
    if (!thread)
        return;
    if (slot >= 0 && IsSendingTo(static_cast<SenderSlot>(slot))) {
        // Called from the handler of a message that thread is sending us: it can only go on when
        // we return; its reference keeps the object until it has ended.
        AddLog(LOG_DEBUG, L"[Disconnect] %s thread is waiting for this thread; it ends on its own", name);
        // Giving up the handle does not stop the thread. Waiting here instead would be a deadlock
        // until the time limit: the thread waits for this handler, and the handler for the thread.
        thread.Reset();
        return;
    }
    const DWORD limit = threadWaitMs;
    // The deadline is fixed once, so messages that keep waking the wait cannot extend it. With a
    // limit of 5000 ms and a wake-up after 1200 ms, the next round waits for at most 3800 ms.
    const ULONGLONG deadline = ::GetTickCount64() + limit;
    for (;;) {
        const ULONGLONG now = ::GetTickCount64();
        const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        HANDLE h = thread.Get();
        // MWMO_INPUTAVAILABLE: a send already pending when the wait starts wakes it too, even when
        // this thread has looked at its queue since (plain waits wake only for new input).
        const DWORD r = ::MsgWaitForMultipleObjectsEx(1, &h, left, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
        if (r == WAIT_OBJECT_0) {
            thread.Reset();
            return;
        }
        // A sent message is pending. The peek lets the system deliver it to its window procedure,
        // and PM_NOREMOVE leaves the posted messages where they are. Once no time is left this
        // branch is skipped, so a steady stream of messages cannot keep the loop alive.
        if (r == WAIT_OBJECT_0 + 1 && left > 0) {
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        // Reached when the time is up and also when the wait itself fails; both are logged in the
        // same way and end the wait.
        AddLog(LOG_ERROR,
               L"[Disconnect] %s thread did not end within %u ms; the connection goes when it ends", name,
               static_cast<unsigned>(limit));
        thread.Reset();
        return;
    }
}

// Gives the caller handles of its own to wait on, which stay valid after Disconnect has reset the
// members. They allow waiting and nothing more, and the caller must close each one. A thread that
// was not started, or whose handle could not be duplicated, is left out, so the list may be
// shorter than three or empty.
std::vector<HANDLE> CVLInterface::DuplicateThreadHandles() const {
    std::vector<HANDLE> out;
    for (const auto *t : {&sendThread, &receiveThread, &dispatchThread}) {
        HANDLE dup = nullptr;
        if (*t && ::DuplicateHandle(::GetCurrentProcess(), t->Get(), ::GetCurrentProcess(), &dup, SYNCHRONIZE,
                                    FALSE, 0))
            out.push_back(dup);
    }
    return out;
}

// The event is posted rather than sent, so the calling thread does not wait for the window's
// handler.
void CVLInterface::OnConnected() {
    isConnected = TRUE;
    if (::IsWindow(notifyWindow))
        ::PostMessageW(notifyWindow, WM_SOCKET_EVENT, SOCKEVT_CONNECTED, 0);
}

void CVLInterface::OnConnectFailed() {
    isConnected = FALSE;
    if (::IsWindow(notifyWindow))
        ::PostMessageW(notifyWindow, WM_SOCKET_EVENT, SOCKEVT_CONNECT_FAILED, 0);
}

// Clears the flag in every case, but tells the window only while a host is set and reports a
// reconnect count of 0. The event's last parameter is 1 when the server closed the connection and
// 0 otherwise.
void CVLInterface::OnConnectionLost() {
    isConnected = FALSE;
    IConnectionHost *h = host;
    if (h && h->GetReconnectCount() == 0 && ::IsWindow(notifyWindow))
        ::PostMessageW(notifyWindow, WM_SOCKET_EVENT, SOCKEVT_CLOSED, closedByServer ? 1 : 0);
}

// The channel is always taken over, 0xFFFF included, while a room of 0xFFFF means "keep the
// present room index".
void CVLInterface::SetRoomChannel(WORD channel, WORD room) {
    ownChannel = channel;
    if (room != 0xFFFF)
        roomIndex = room;
}

// ---------------------------------------------------------------------------------------------
// Receiving

int CVLInterface::OnPacket(WORD code, WORD extra, PacketHeader *packet) {
    // Voice and share positions are handled at once on the receive thread, so a slow window cannot
    // hold them up in the queue. Everything else is copied still protected; the dispatch thread
    // unprotects it later.
    const uint32_t total = packet->TotalLength();
    if (code == wire::DAT_VOICE || code == wire::DAT_MEDIASHARE_POSITION) {
        // The total length counts the header, so the header size is taken off to get the payload.
        // Source and target of the masking are the same buffer, which leaves the packet itself in
        // plain form for the callback and the recorder.
        const uint32_t length = total - static_cast<uint32_t>(wire::kHeaderSize);
        wire::XorPayload(packet->Payload(), static_cast<int>(length), packet->Payload());
        // The view lives on this stack frame and points into the packet, so the callback must copy
        // what it wants to keep.
        MediaPacketView view{length, packet->Payload(), extra};
        if (voiceCallback)
            voiceCallback(code, &view);
        RecordReceived(code, packet->Payload(), length, 0, extra);
        return 0;
    }
    // Without a window the packet ends here: it is neither queued nor applied to the room state
    // nor recorded.
    if (!::IsWindow(notifyWindow))
        return 0;
    // A packet of 1000 bytes with code 2000 is allocated and counted as 1008, and one with code
    // 2020 as 1000. The header copied below still says 1000, from which TakeInbound works out the
    // same sum again.
    const size_t copyBytes = total + (IsVideoCode(code) ? 8 : 0);
    if (!WaitForInboundRoom(copyBytes))
        return 0; // closing: what was not read goes with the connection
    PacketHeader *copy = AllocPacket(copyBytes);
    if (!copy)
        return 0;
    std::memcpy(copy->bytes, packet->bytes, total);
    {
        classlib::ScopedLock g(inboundLock);
        // Packet and byte count change under one lock, so the other thread never sees a packet
        // whose bytes are not yet counted.
        inbound.push_back(copy);
        inboundBytes += copyBytes;
    }
    return 0;
}

// Blocks the receive thread until the packet fits, or returns false once the connection is
// closing. With a limit of 1000 and 900 bytes waiting, a packet of 100 passes and one of 200
// waits. An empty queue admits any size; otherwise a packet larger than the limit would wait
// forever.
bool CVLInterface::WaitForInboundRoom(size_t bytes) {
    for (;;) {
        {
            classlib::ScopedLock g(inboundLock);
            if (inbound.empty() || inboundBytes + bytes <= inboundLimit) {
                receiveWaiting = false;
                return true;
            }
            // The user-interface thread is behind (a slow handler, a slow page): rather than
            // drop a message or grow without end, stop reading; TCP holds the server back.
            if (!inboundPauseLogged)
                AddLog(LOG_INFO,
                       L"[RECV] %u bytes wait for the dispatch thread: reading paused until it catches up",
                       static_cast<unsigned>(inboundBytes));
            inboundPauseLogged = true;
            // Set under the lock together with the failed test, so whoever next takes or purges
            // packets sees it and signals the event.
            receiveWaiting = true;
        }
        // Tested after the lock is released and before each wait, so that a close ends the loop
        // instead of leaving the receive thread parked here.
        if (!running)
            return false;
        // The bound re-reads the running flag should a wake-up be missed.
        if (inboundSpace)
            ::WaitForSingleObject(inboundSpace.Get(), 50);
        else
            ::Sleep(1);
    }
}

// Returns the oldest packet, or null when none waits. The caller owns it from then on and must
// free it with FreePacket.
PacketHeader *CVLInterface::TakeInbound() {
    classlib::ScopedLock g(inboundLock);
    if (inbound.empty())
        return nullptr;
    PacketHeader *p = inbound.front();
    inbound.pop_front();
    const uint16_t code = p->Code();
    inboundBytes -= p->TotalLength() + (IsVideoCode(code) ? 8 : 0);
    // The pause may be logged again only after the queue has been emptied. A queue that hovers
    // around its limit thus writes one line, not one for every packet.
    if (inbound.empty())
        inboundPauseLogged = false;
    if (receiveWaiting && inboundSpace)
        ::SetEvent(inboundSpace.Get());
    return p;
}

size_t CVLInterface::InboundPacketCount() {
    classlib::ScopedLock g(inboundLock);
    return inbound.size();
}

// Drops the waiting media packets and keeps the others in their order. A packet the dispatch
// thread has already taken is not affected.
void CVLInterface::PurgeInboundMedia() {
    classlib::ScopedLock g(inboundLock);
    std::deque<PacketHeader *> kept;
    for (PacketHeader *p : inbound) {
        const uint16_t c = p->Code();
        // This list is not the one in IsVideoCode: 2020 and 2100 are purged too but were counted
        // without the extra 8 bytes. A 2010 packet of 500 bytes gives back 508, a 2020 packet of
        // the same size 500.
        if (c == 2000 || c == 2010 || c == 2020 || c == 2030 || c == 2040 || c == 2100) {
            inboundBytes -= p->TotalLength() + (IsVideoCode(c) ? 8 : 0);
            FreePacket(p);
        } else {
            kept.push_back(p);
        }
    }
    inbound.swap(kept);
    // A purge can make room without any call of TakeInbound, so it has to wake a paused receive
    // thread itself.
    if (receiveWaiting && inboundSpace)
        ::SetEvent(inboundSpace.Get());
}

// Handles one packet at a time in the order of arrival, so control, media and board packets keep
// their sequence towards each other. Each branch takes over the packet and frees it. What is still
// queued when the running flag falls is left to the destructor.
void CVLInterface::DispatchThread() {
    while (running) {
        PacketHeader *packet = TakeInbound();
        if (!packet) {
            ::Sleep(1);
            continue;
        }
        const uint16_t code = packet->Code();
        if (wire::IsMediaFrameCode(code))
            DispatchMedia(packet);
        else if (wire::IsBoardCode(code))
            DispatchBoard(packet);
        else
            DecryptAndDispatch(packet);
    }
}

void CVLInterface::DecryptAndDispatch(PacketHeader *packet) {
    // The owner frees the packet on every way out, including the early returns for bad input
    // below.
    std::unique_ptr<PacketHeader, decltype(&CVLSocket::FreePacket)> owner(packet, &CVLSocket::FreePacket);
    // The connection may have been closed between taking the packet and this point; it is then
    // freed without reaching the window.
    if (!running)
        return;
    const uint16_t code = packet->Code();
    const wire::Protection p = wire::InboundProtection(code);
    // The server's round keys hold good once ACK_SEED_KEY has been applied. Packets are handled in
    // order on this thread, so the keys are in place for those that follow it.
    const uint32_t *keys = p == wire::Protection::ServerKeys ? serverRoundKeys : clientRoundKeys;
    const size_t payload = packet->TotalLength() - wire::kHeaderSize;
    const auto plain =
        wire::UnprotectPayload(p, packet->PadCount(), packet->Payload(), payload, keys, decryptBuffer);
    if (plain.error != wire::UnprotectError::None) {
        AddLog(LOG_ERROR, L"[RECV] code %u dropped: %hs (payload %u bytes, pad %u)",
               static_cast<unsigned>(code), wire::UnprotectErrorText(plain.error),
               static_cast<unsigned>(payload), static_cast<unsigned>(packet->PadCount()));
        return;
    }
    const uint32_t length = static_cast<uint32_t>(plain.length);
    BYTE *data = decryptBuffer;
    // Both this structure and the buffer it points to are reused or gone after this call. The
    // message must therefore be sent, not posted, and its handler must copy whatever it needs
    // later.
    S_SERVERMSG msg{0, data, length};
    switch (code) {
    // A refusal's reason is its own header's extra word, handed on with the packet itself.
    case 202:
    case 302:
    case 322:
    case 551:
    case 554:
    case 611: // the one-to-one refusals: their reason would not survive the next packet elsewhere
    case 621:
    case 631:
    case 641:
    case 651:
    case 661:
    case 711:
    case 802:
    case 902:
    case 912:
        msg.nExtra = packet->Extra();
        break;
    case 323:
        // Here the extra value is not a reason but the size of the decrypted payload.
        msg.nExtra = length;
        break;
    case 525:
        // Without this check a body of 0 or 1 bytes would wrap the unsigned subtraction below to a
        // huge count. A body of 10 bytes gives 8.
        if (length < 2) {
            AddLog(LOG_ERROR, L"[RECV] code 525 dropped: %u bytes, below its 2-byte head", length);
            return;
        }
        msg.nExtra = length - 2;
        break;
    default:
        break;
    }
    // The room state is updated before the window hears of the packet, so a handler that asks for
    // the state already finds the new one.
    ApplyServerPacket(code, length, data);
    if (code != wire::INFO_SERVER_3)
        RecordReceived(code, data, length, 0, 0);
    if (::IsWindow(notifyWindow)) {
        SendToNotifyWindow(kDispatchSender, IsLobbyCode(code) ? WM_LOBBY_MESSAGE : WM_CONF_MESSAGE, code,
                           reinterpret_cast<LPARAM>(&msg));
    }
}

void CVLInterface::DispatchMedia(PacketHeader *packet) {
    std::unique_ptr<PacketHeader, decltype(&CVLSocket::FreePacket)> owner(packet, &CVLSocket::FreePacket);
    if (!running)
        return;
    const uint16_t code = packet->Code();
    const uint32_t length = packet->TotalLength() - static_cast<uint32_t>(wire::kHeaderSize);
    wire::XorPayload(packet->Payload(), static_cast<int>(length), packet->Payload());
    MediaPacketView view{length, packet->Payload(), packet->Extra()};
    // Forwarding comes before recording because its result tells whether the frame is a key frame,
    // and the recorder needs that flag. With no host or window the result is FALSE, and the frame
    // is still recorded, as a non-key frame.
    const BOOL key = ForwardMedia(code, &view);
    RecordReceived(code, packet->Payload(), length, key ? 1 : 0, packet->Extra());
}

// Calls the host directly on the dispatch thread, without a window message. The view is valid for
// the length of the call, and the return value is the host's verdict on whether this was a key
// frame.
BOOL CVLInterface::ForwardMedia(WORD code, MediaPacketView *view) {
    IConnectionHost *h = host;
    if (!h || !::IsWindow(notifyWindow))
        return FALSE;
    if (code == wire::DAT_MEDIASHARE_FRAME)
        return h->OnMediaShareData(view);
    if (code == wire::DAT_VIDEO_SECOND)
        return h->OnSecondVideoData(view);
    return h->OnVideoData(code, view);
}

void CVLInterface::DispatchBoard(PacketHeader *packet) {
    std::unique_ptr<PacketHeader, decltype(&CVLSocket::FreePacket)> owner(packet, &CVLSocket::FreePacket);
    if (!running)
        return;
    const uint16_t code = packet->Code();
    const uint32_t length = packet->TotalLength() - static_cast<uint32_t>(wire::kHeaderSize);
    wire::XorPayload(packet->Payload(), static_cast<int>(length), packet->Payload());
    if (::IsWindow(notifyWindow)) {
        // The structure is on this stack and points into the packet that is freed on return, so it
        // too depends on a sent message that finishes before this method goes on.
        S_BOARDDATA board{length, packet->Payload()};
        SendToNotifyWindow(kDispatchSender, WM_BOARD_DATA, code, reinterpret_cast<LPARAM>(&board));
    }
    RecordReceived(code, packet->Payload(), length, 0, 0);
}

// Applies one decrypted packet to the session: either the server's keys or the room state. The
// playback flags travel in the context, so the state can tell recorded packets from live ones.
void CVLInterface::ApplyServerPacket(WORD code, UINT length, const BYTE *body, BOOL silent,
                                     BOOL fromPlayback) {
    if (code == wire::ACK_SEED_KEY) {
        if (length < wire::kSeedRoundKeyBytes) {
            AddLog(LOG_ERROR, L"[ACK_SEED_KEY] %u bytes, below the 128 bytes of round keys", length);
            return;
        }
        // The words arrive in little-endian order, whatever the machine's own order: word 3 is
        // read from bytes 12 to 15, lowest byte first. The length check above covers the whole
        // loop, so a short packet leaves the old keys untouched rather than half replaced.
        for (size_t i = 0; i < wire::kSeedRoundKeyWords; ++i)
            serverRoundKeys[i] = wire::LoadLE32(body + 4 * i);
        return;
    }
    if (code == wire::ACK_CONF_JOIN)
        ClearQueueCheck();
    IConnectionHost *h = host;
    wire::record::StateContext ctx;
    // The host is asked before stateLock is taken, and the effects are carried out after it is
    // released. No host call is made with the lock held, so a host that waits for another thread
    // needing the state cannot block both.
    if (h)
        h->GetRoomRights(ctx);
    ctx.playing = IsPlaying() != FALSE;
    ctx.fromPlayback = fromPlayback != FALSE;
    ctx.silent = silent != FALSE;
    ctx.notifyWindow = ::IsWindow(notifyWindow) != FALSE;
    ctx.connectionRoomIndex = roomIndex;
    wire::record::StateEffects fx;
    {
        classlib::ScopedLock g(stateLock);
        fx = state.Apply(code, body, length, ctx);
    }
    if (fx.clearClosedByServer)
        closedByServer = FALSE;
    if (fx.purgeVoice)
        PurgeVoiceQueue();
    if (fx.setRoomWideRights && h)
        h->SetRoomWideDrawTalk(fx.roomWideDraw ? TRUE : FALSE, fx.roomWideTalk ? TRUE : FALSE);
}

// ---------------------------------------------------------------------------------------------
// Sending

void CVLInterface::BuildHeader(WORD code, DWORD bodyLength, PacketHeader *packet, WORD extra) {
    // The extra word survives for CMD_MSG_FILEDATA alone; for any other code the header gets 0,
    // whatever the caller passed.
    wire::WriteHeader(*packet, code, bodyLength, code == wire::CMD_MSG_FILEDATA ? extra : 0);
}

void CVLInterface::SendPacket(WORD code, WORD length, const void *body, WORD extra) {
    if (!host)
        return;
    PacketHeader *packet = AllocPacket(length + wire::kHeaderSize);
    if (!packet)
        return;
    std::unique_ptr<PacketHeader, decltype(&CVLSocket::FreePacket)> owner(packet, &CVLSocket::FreePacket);
    if (length)
        std::memcpy(packet->Payload(), body, length);
    BuildHeader(code, length, packet, extra);
    // The recorder is given the plain payload, so this stands before the encryption. It also comes
    // before the player-mode test in EncryptAndQueue, which stops just the sending.
    QueueForRecord(packet->Payload(), length, code, 0, 0);
    EncryptAndQueue(code, packet, length);
}

void CVLInterface::SendBody(WORD code, const wire::Bytes &body, WORD extra) {
    // Every body builder keeps within the 16-bit length; refuse rather than wrap if one did not.
    if (body.size() > wire::kMaxControlBody) {
        AddLog(LOG_ERROR, L"[SEND] code %u refused: body of %u bytes", static_cast<unsigned>(code),
               static_cast<unsigned>(body.size()));
        return;
    }
    SendPacket(code, static_cast<WORD>(body.size()), body.data(), extra);
}

// Builds a second, protected packet, because protection may make the payload longer than the
// caller's. The caller keeps and frees its own packet; the new one is handed to the send queue and
// must not be touched after that.
void CVLInterface::EncryptAndQueue(WORD code, PacketHeader *packet, int length) {
    IConnectionHost *h = host;
    if (!h || length < 0)
        return;
    // During playback the commands the recording provokes never reach the server.
    if (h->IsPlayerMode() && wire::IsRecordableCode(code))
        return;
    const wire::Protection p = wire::OutboundProtection(code);
    const size_t protectedLength = wire::ProtectedLength(p, static_cast<size_t>(length));
    PacketHeader *out = AllocPacket(protectedLength + wire::kHeaderSize);
    if (!out)
        return;
    wire::ProtectPacket(out->bytes, code, packet->Extra(), p, packet->Payload(), static_cast<size_t>(length),
                        clientRoundKeys);
    // The caller's header follows the protection too.
    packet->SetTotalLength(out->TotalLength());
    packet->SetPadCount(out->PadCount());
    QueuePacket(out);
}

void CVLInterface::SendSeedKey() {
    // These bytes serve only to derive the round keys and are wiped straight afterwards. If the
    // system supplies none, no key command is sent.
    uint8_t random[16];
    // The session key comes from the system's random generator; the server only ever sees the
    // round keys, so nothing on its side depends on how the key was made.
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        AddLog(LOG_ERROR, L"[CMD_SEED_KEY] no random bytes from the system");
        return;
    }
    cipher.MakeSessionKey(random, clientRoundKeys);
    ::SecureZeroMemory(random, sizeof random);
    AddLog(LOG_DEBUG, L"[CMD_SEED_KEY]");
    SendBody(wire::CMD_SEED_KEY, wire::body::SeedKey(clientRoundKeys));
}

void CVLInterface::SendAlive(BYTE value) {
    SendBody(wire::CMD_SERVER_ALIVE, wire::body::Alive(value));
}

BOOL CVLInterface::SendLogin(const std::wstring &id, const std::wstring &name, const std::wstring &password,
                             WORD groupCode, BOOL panelLogin) {
    // The choice changes the command code, and with it the protection looked up for that code; the
    // body is the same for both. The TRUE returned below does not mean that the login was
    // accepted, as the server's answer comes later as a packet.
    const WORD code = panelLogin ? wire::CMD_LOBY_LOGIN_UNENCRYPTED : wire::CMD_LOBY_LOGIN;
    SendBody(code, wire::body::Login(U16(id), U16(name), U16(password), groupCode));
    AddLog(LOG_DEBUG, panelLogin ? L"[CMD_LOBY_LOGIN_UNENCRYPTED]" : L"[CMD_LOBY_LOGIN]");
    return TRUE;
}

void CVLInterface::SendLobbyBanish(const std::wstring &loginId) {
    SendBody(wire::CMD_LOBY_BANISH, wire::body::LobbyBanish(U16(loginId)));
}
void CVLInterface::RequestUserList() {
    // A request without parameters is sent as a bare header; SendPacket skips the copy when the
    // length is 0, so the empty body's pointer is not read.
    SendBody(wire::CMD_LOBY_USERLIST, {});
}
void CVLInterface::RequestConfList() {
    SendBody(wire::CMD_LOBY_CONFLIST, {});
}
void CVLInterface::RequestConfUserList(WORD room) {
    SendBody(wire::CMD_LOBY_CONFUSERLIST, wire::body::ConfUserList(room));
}
void CVLInterface::SendAgendaLockCheck(const std::wstring &confCode) {
    SendBody(wire::CMD_LOBY_AGENDALOCK, wire::body::AgendaLockCheck(U16(confCode)));
}
void CVLInterface::RequestUserRoomIndex(const std::wstring &userId) {
    SendBody(wire::CMD_LOBY_USERROOMINDEX, wire::body::UserRoomIndex(U16(userId)));
}

// The conference must point to at least kConfInfoExSize readable bytes, since the record is sent
// as it lies in memory. The camera state goes out first, with 0xFFFF in the channel's place.
void CVLInterface::SendConfOpen(const void *conference, int camType, int videoStopped, int secondCamType,
                                int secondStopped) {
    if (!conference)
        return;
    SendCamInfo(camType, videoStopped, secondCamType, secondStopped, 0xFFFF);
    const auto *c = static_cast<const uint8_t *>(conference);
    AddLog(LOG_DEBUG, L"[CMD_CONF_OPEN] RoomType:%d, Title:%s, ConfCode:%s", c[wire::kConfWord14],
           W(wire::LoadUtf16Field(c + wire::kConfTitleOffset, wire::kConfTitleUnits)).c_str(),
           W(wire::LoadUtf16Field(c + wire::kConfCodeOffset, wire::kConfCodeUnits)).c_str());
    SendBody(wire::CMD_CONF_OPEN, wire::Bytes(c, c + wire::kConfInfoExSize));
}

void CVLInterface::SendConfJoin(WORD room, const void *conference, int camType, int videoStopped,
                                int secondCamType, int secondStopped) {
    if (room == 0xFFFF)
        return;
    SendCamInfo(camType, videoStopped, secondCamType, secondStopped, 0xFFFF);
    std::wstring confCode;
    if (conference) {
        const auto *c = static_cast<const uint8_t *>(conference);
        {
            classlib::ScopedLock g(stateLock);
            // The joined conference is stored before the join command is queued, so the state
            // already knows it when the server's answer is applied on the dispatch thread.
            state.SetJoinedConference(c, wire::kConfInfoExSize);
        }
        confCode = W(wire::LoadUtf16Field(c + wire::kConfCodeOffset, wire::kConfCodeUnits));
        AddLog(LOG_DEBUG, L"[CMD_CONF_JOIN] RoomIndex:%d, Title:%s, ConfCode:%s", room,
               W(wire::LoadUtf16Field(c + wire::kConfTitleOffset, wire::kConfTitleUnits)).c_str(),
               confCode.c_str());
    }
    SendBody(wire::CMD_CONF_JOIN, wire::body::ConfJoin(room, ScanAgendaCache(confCode)));
}

// Collects an entry for each cached file whose name starts with the conference code, reading just
// the head of each. Files whose head cannot be parsed are deleted on the way. No host, no folder
// or no match gives an empty list, and the join goes ahead with it.
std::vector<wire::body::AgendaEntry> CVLInterface::ScanAgendaCache(const std::wstring &confCode) {
    std::vector<wire::body::AgendaEntry> entries;
    IConnectionHost *h = host;
    // The code is used as a plain file-name prefix only: no separators, wildcards or "..", so
    // the scan (which deletes short files) cannot reach outside the cache folder.
    if (!h || !wire::body::IsPlainFilePrefix(U16(confCode))) {
        // An empty code is what SendConfJoin passes when it has no conference record, so it is not
        // reported as an error.
        if (!confCode.empty())
            AddLog(LOG_ERROR, L"[CMD_CONF_JOIN] conference code not usable as a file prefix: %s",
                   confCode.c_str());
        return entries;
    }
    const std::wstring folder = h->GetAgendaCacheFolder();
    if (folder.empty())
        return entries;
    WIN32_FIND_DATAW found;
    classlib::UniqueFindHandle find(::FindFirstFileW((folder + L"\\" + confCode + L"*").c_str(), &found));
    if (!find)
        return entries;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const std::wstring path = folder + L"\\" + found.cFileName;
        uint8_t head[wire::body::kAgendaHeadBytes] = {};
        DWORD got = 0;
        // The size is held in 32 bits and capped for larger files. A file of 4 GB plus 16 bytes is
        // reported as 0xFFFFFFFF and not as the 16 its low half alone would say.
        const uint32_t size = found.nFileSizeHigh ? 0xFFFFFFFFu : found.nFileSizeLow;
        {
            // The inner block closes the file before the deletion below. The handle does not share
            // delete access, so the file could not be deleted while it was open. A failed read
            // sets the count to 0, so the parser does not take leftover bytes for a head.
            classlib::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file && !::ReadFile(file.Get(), head, sizeof head, &got, nullptr))
                got = 0;
        }
        auto entry = wire::body::ParseAgendaHead(head, got, size, U16(confCode));
        if (!entry) {
            ::DeleteFileW(path.c_str());
            continue;
        }
        entries.push_back(*entry);
    } while (::FindNextFileW(find.Get(), &found));
    return entries;
}

void CVLInterface::SendConfJoinByCode(const std::wstring &confCode) {
    SendBody(wire::CMD_CONF_JOIN_CONFCODE, wire::body::ConfJoinByCode(U16(confCode)));
}

void CVLInterface::SendConfQuit() {
    if (!InRoom())
        return;
    // The purge must come before the quit command. Packets still waiting for the room are
    // pointless now and would delay it, and a purge afterwards could remove the quit itself.
    PurgeSendQueues(FALSE);
    SendBody(wire::CMD_CONF_QUIT, {});
}

void CVLInterface::SendConfDelete(WORD room, WORD value) {
    SendBody(wire::CMD_CONF_DELETE, wire::body::ConfDelete(room, value));
}
void CVLInterface::SendReservedConfDelete(const std::wstring &confCode) {
    SendBody(wire::CMD_CONF_RSVDELETE, wire::body::ReservedConfDelete(U16(confCode)));
}
void CVLInterface::SendConfInfoChange(const void *conference, const std::wstring &title,
                                      const std::wstring &password) {
    if (!conference)
        return;
    SendBody(wire::CMD_CONF_CHGINFO,
             wire::body::ConfInfoChange(static_cast<const uint8_t *>(conference), U16(title), U16(password)));
}
void CVLInterface::SendConfTypeChange(BYTE roomType, WORD maxUsers) {
    SendBody(wire::CMD_CONF_CONFTYPE, wire::body::ConfTypeChange(roomType, maxUsers));
}
void CVLInterface::SendPresiderChange(WORD channel) {
    if (InRoom() && channel != 0xFFFF)
        SendBody(wire::CMD_CONF_PRESIDER, wire::body::PresiderChange(channel));
}
void CVLInterface::SendBanish(WORD userIndex, WORD channel) {
    if (InRoom() && channel != 0xFFFF)
        SendBody(wire::CMD_CONF_BANISH, wire::body::Banish(userIndex, channel, roomIndex));
}
void CVLInterface::SendUserRights(int talk, int draw, int desktopShare, int share, int mediaShare,
                                  WORD channel) {
    if (InRoom())
        SendBody(wire::CMD_CONF_USERRIGHT,
                 wire::body::UserRights(talk, draw, desktopShare, share, mediaShare, channel));
}
void CVLInterface::SendRoomRights(int draw, int talk, int chat, int record, int print, int frameRate,
                                  int videoQuality, int closeWithHost, int noticeLog, int visibleVideoCount,
                                  int sidePane, int maxUsers, int captureSize, int share, int mediaShare,
                                  int presenterPolicy, int presenterPosition, int eraseAll, int chatOn) {
    IConnectionHost *h = host;
    if (!InRoom() || !h)
        return;
    // The fields are filled by position and all are int, so a swapped pair would compile without a
    // warning and send the wrong right. The order here must follow the structure's declaration.
    const wire::body::RoomRights r{draw,
                                   talk,
                                   chat,
                                   record,
                                   print,
                                   frameRate,
                                   videoQuality,
                                   closeWithHost,
                                   noticeLog,
                                   visibleVideoCount,
                                   sidePane,
                                   maxUsers,
                                   captureSize,
                                   share,
                                   mediaShare,
                                   presenterPolicy,
                                   presenterPosition,
                                   eraseAll,
                                   chatOn};
    SendBody(wire::CMD_CONF_ROOMRIGHT, wire::body::RoomRightsBody(r, h->GetRoomRightsFlag()));
}
void CVLInterface::SendViewMode(int mode, BOOL flag) {
    const auto b = wire::body::ViewMode(roomIndex, mode, flag);
    // The room state copy's conference takes the same two fields.
    {
        classlib::ScopedLock g(stateLock);
        // The local copy keeps the low three bits of the mode and the lowest bit of the flag: mode
        // 9 is stored as 1, and a flag of 2 counts as off.
        state.SetViewMode(static_cast<uint32_t>(mode & 7), (flag & 1) != 0);
    }
    SendBody(wire::CMD_CONF_VIEWMODE, b);
}
void CVLInterface::SendSwapChannels(WORD a, WORD b) {
    SendBody(wire::CMD_CONF_CHGCHANNEL, wire::body::SwapChannels(a, b));
}
void CVLInterface::SendChatText(const std::wstring &text) {
    // User index and text colour come from the host, which is why a chat line needs the host as
    // well as a room and a channel.
    IConnectionHost *h = host;
    if (InRoom() && HasChannel() && h)
        SendBody(wire::CMD_CONF_CHAT,
                 wire::body::ChatText(h->GetLocalUserIndex(), h->GetChatColor(), U16(text)));
}
void CVLInterface::SendCamInfo(int camType, int videoStopped, int secondCamType, int secondStopped,
                               WORD channel) {
    AddLog(LOG_DEBUG, L"[CMD_CONF_CAMINFO] CH:%d, VideoStop:%d, CamType:%d", channel, videoStopped, camType);
    SendBody(wire::CMD_CONF_CAMINFO, wire::body::CamInfo(wire::body::CamInfoWord(
                                         camType, videoStopped, secondCamType, secondStopped, channel)));
}
// Sends the same command as SendCamInfo but first notes the stopped flags in the room state. The
// parameters stand in a different order here, with each stopped flag before its camera type, so
// calls cannot be moved from one method to the other unchanged.
void CVLInterface::SendVideoStopState(WORD channel, int videoStopped, int camType, int secondStopped,
                                      int secondCamType) {
    {
        classlib::ScopedLock g(stateLock);
        state.SetVideoStopped(channel, (videoStopped & 1) != 0, (secondStopped & 1) != 0);
    }
    SendBody(wire::CMD_CONF_CAMINFO, wire::body::CamInfo(wire::body::CamInfoWord(
                                         camType, videoStopped, secondCamType, secondStopped, channel)));
}
void CVLInterface::SendMicState(WORD channel, int notTalking, int noMicrophone) {
    SendBody(wire::CMD_CONF_MICSTATE, wire::body::MicState(channel, notTalking, noMicrophone));
}
void CVLInterface::SendRecordState(BOOL on, WORD channel) {
    SendBody(wire::CMD_CONF_RECORD, wire::body::RecordState(on, channel));
}
void CVLInterface::SendServerRecord(int start, int a2, int a3, int a4, LPCWSTR name) {
    IConnectionHost *h = host;
    if (h)
        SendBody(wire::CMD_CONF_SERVERRECORD,
                 wire::body::ServerRecord(start, a2, a3, a4, h->GetAppVersion(), U16(name)));
}
void CVLInterface::SendServerMp4Record(BOOL start, WORD, const DWORD *value) {
    // The copy is needed because DWORD and uint32_t are different types on this platform, so the
    // pointer cannot be passed on as it is. A null value stays null for the body builder, which
    // keeps "no value" apart from 0.
    const uint32_t v = value ? *value : 0;
    SendBody(wire::CMD_CONF_SERVERRECORD_MP4, wire::body::ServerMp4Record(start, value ? &v : nullptr));
}
void CVLInterface::SendCamControl(int mode, WORD channel, DWORD a, DWORD b, WORD c, BOOL d, BYTE e) {
    SendBody(wire::CMD_CONF_CAMCONTROL, wire::body::CamControl(mode, channel, a, b, c, d, e));
}
void CVLInterface::SendConfState(WORD state, WORD value) {
    SendBody(wire::CMD_CONF_STATE, wire::body::ConfState(state, value));
}
void CVLInterface::SendRemoteSetting(DWORD a, DWORD b, DWORD c, BYTE d) {
    SendBody(wire::CMD_CONF_REMOTESETTING, wire::body::RemoteSetting(a, b, c, d));
}
void CVLInterface::SendVideoPopup(BOOL popped, WORD channel) {
    SendBody(wire::CMD_CONF_VIDEOPOPUP, wire::body::VideoPopup(popped, channel));
}
void CVLInterface::SendMaximize(WORD kind, BOOL on) {
    SendBody(wire::CMD_CONF_MAXIMIZE, wire::body::Maximize(kind, on));
}
void CVLInterface::SendObserverRecord() {
    SendBody(wire::CMD_CONF_OBSERVER_RECORD, {});
}
void CVLInterface::SendWindowState(WORD room, WORD userIndex, WORD channel, WORD kind, BOOL state) {
    SendBody(wire::CMD_CONF_WINDOWSTATE, wire::body::WindowState(room, userIndex, channel, kind, state));
}
void CVLInterface::SendPresenterRequest(BOOL flag, WORD channel) {
    if (InRoom() && channel != 0xFFFF)
        SendBody(wire::CMD_CONF_PRESENTER, wire::body::PresenterRequest(flag, channel));
}
void CVLInterface::SendSetPresenter(WORD channel, BOOL set) {
    if (InRoom() && channel != 0xFFFF)
        SendBody(wire::CMD_CONF_SET_PRESENTER, wire::body::SetPresenter(channel, set));
}
void CVLInterface::SendMediaShareOpen(const void *record) {
    if (!record)
        return;
    // The record must have at least kMediaShareInfoSize bytes. It goes into the room state first
    // and is then sent unchanged.
    const auto *r = static_cast<const uint8_t *>(record);
    {
        classlib::ScopedLock g(stateLock);
        state.SetMediaShare(r, wire::kMediaShareInfoSize);
    }
    SendBody(wire::CMD_CONF_MEDIASHARE, wire::Bytes(r, r + wire::kMediaShareInfoSize));
}
void CVLInterface::SendMediaShareState(const DWORD *state) {
    if (!state)
        return;
    const uint32_t s = *state;
    // Decides which waiting packets the new state makes useless. The values 1 and 2 both purge
    // frames and positions, 2 because neither bit of 0xC is set; 6 purges the positions alone, and
    // 4 purges nothing.
    if ((s & 1) || (s & 0xC) == 0) {
        PurgeMediaShareQueue();
        PurgeMediaPositionQueue();
    } else if (s & 2) {
        PurgeMediaPositionQueue();
    }
    {
        classlib::ScopedLock g(stateLock);
        // The parameter hides the member of the same name, hence the explicit this.
        this->state.SetMediaShareState(s);
    }
    SendBody(wire::CMD_CONF_MEDIASHARE_STATE, wire::body::MediaShareState(s));
}

void CVLInterface::SendPushFileOffer(WORD ownCh, DWORD size, const std::wstring &fileName) {
    SendBody(wire::CMD_CONF_FILEPUSH, wire::body::PushFileOffer(ownCh, size, U16(fileName)));
}
void CVLInterface::SendPushFileCancel(WORD ownCh) {
    SendBody(wire::CMD_CONF_FILEPUSH_CANCEL, wire::body::PushFileCancel(ownCh));
}
void CVLInterface::SendPushFileData(WORD ownCh, const BYTE *data, UINT length) {
    // A null pointer is accepted only together with length 0, which sends a block without data.
    if (data || length == 0)
        SendBody(wire::CMD_CONF_FILEPUSH_DATA, wire::body::PushFileData(ownCh, data, length));
}
void CVLInterface::SendMp4RecordData(WORD, const BYTE *data, UINT length) {
    if (data || length == 0)
        SendBody(wire::CMD_CONF_SERVERRECORD_MP4DATA, wire::body::Mp4RecordData(data, length));
}
void CVLInterface::SendMessengerText(WORD own, WORD peer, const std::wstring &text) {
    SendBody(wire::CMD_MSG_TEXT, wire::body::MessengerText(own, peer, U16(text)));
}
void CVLInterface::SendFileOffer(WORD own, WORD peer, const std::wstring &fileName, DWORD size) {
    SendBody(wire::CMD_MSG_FILE, wire::body::FileOffer(own, peer, U16(fileName), size));
}
void CVLInterface::SendFileAnswer(WORD own, WORD peer, BOOL accept) {
    SendBody(wire::CMD_MSG_FILE_ANSWER, wire::body::FileAnswer(own, peer, accept));
}
void CVLInterface::SendFileData(WORD own, WORD peer, const BYTE *data, UINT length) {
    // The peer is passed a second time as the header's extra word; this is the one command for
    // which BuildHeader keeps it.
    if (data || length == 0)
        SendBody(wire::CMD_MSG_FILEDATA, wire::body::FileData(own, peer, data, length), peer);
}
void CVLInterface::SendInvite(WORD own, WORD peer, WORD value) {
    SendBody(wire::CMD_MSG_INVITE, wire::body::Invite(own, peer, value));
}
void CVLInterface::SendInviteAnswer(WORD own, WORD peer, BOOL accept) {
    SendBody(wire::CMD_MSG_INVITE_ANSWER, wire::body::InviteAnswer(own, peer, accept));
}
void CVLInterface::SendShareDesktopState(BOOL on, WORD channel) {
    SendBody(wire::CMD_SHARE_DESKTOP, wire::body::ShareDesktopState(on, channel));
}
void CVLInterface::SendRemoteControl(WORD channel, BOOL start, int result) {
    SendBody(wire::CMD_SHARE_REMOTECTRL, wire::body::RemoteControl(channel, start, result));
}
void CVLInterface::SendDrawToolCommand(WORD channel, DWORD commandId) {
    SendBody(wire::CMD_CONF_DRAWTOOLKEY, wire::body::DrawToolCommand(channel, commandId));
}
void CVLInterface::SendPhoneCall(WORD, const std::wstring &number, BOOL flag, BOOL video) {
    SendBody(wire::CMD_PHONE_CALL, wire::body::PhoneCall(U16(number), flag, video));
}
void CVLInterface::SendPhoneHangup() {
    SendBody(wire::CMD_PHONE_HANGUP, {});
}
void CVLInterface::SendPrivateLoad() {
    SendBody(wire::CMD_PRIVATE_LOADDATA, wire::body::PrivateLoad());
}
void CVLInterface::SendPrivateSave(LPCWSTR text) {
    SendBody(wire::CMD_PRIVATE_SAVEDATA, wire::body::PrivateSave(U16(text)));
}

// ---------------------------------------------------------------------------------------------
// Media and board streams

void CVLInterface::SendMediaPacket(WORD, WORD code, UINT length, const void *data, BOOL send, DWORD keyFlag) {
    IConnectionHost *h = host;
    // Header and payload together must stay below the wire buffer size; a longer frame is dropped
    // whole, and neither recorded nor sent.
    if (!h || length + wire::kHeaderSize >= wire::kWireBufferSize || (!data && length))
        return;
    // Recording comes before the test of the send flag, so a frame that is not meant for the
    // server can still reach the local recording. The recorder gets the plain data, as the masking
    // below writes to a separate packet.
    QueueForRecord(static_cast<const BYTE *>(data), length, code, ownChannel, keyFlag);
    // The comparison is with 1, not with "non-zero": any other value records the frame without
    // sending it.
    if (send != 1)
        return;
    if (h->IsPlayerMode() && wire::IsRecordableCode(code))
        return;
    // One allocation: the frame is masked straight into the packet the queue keeps.
    PacketHeader *out = AllocPacket(length + wire::kHeaderSize);
    if (!out)
        return;
    wire::ProtectPacket(out->bytes, code, 0, wire::Protection::MaskOnly, static_cast<const uint8_t *>(data),
                        length, clientRoundKeys);
    QueuePacket(out);
}

void CVLInterface::SendBoardPacket(WORD room, WORD code, WORD length, const void *data) {
    // Any code other than the two board codes is refused before the recorder sees it.
    if (code != wire::DAT_BOARD_ROOM && code != wire::DAT_BOARD_LOBBY)
        return;
    IConnectionHost *h = host;
    if (!h || (!data && length))
        return;
    QueueForRecord(static_cast<const BYTE *>(data), length, code, 0, 0);
    (void)room;
    if (h->IsPlayerMode() && wire::IsRecordableCode(code))
        return;
    PacketHeader *out = AllocPacket(length + wire::kHeaderSize);
    if (!out)
        return;
    wire::ProtectPacket(out->bytes, code, 0, wire::Protection::MaskOnly, static_cast<const uint8_t *>(data),
                        length, clientRoundKeys);
    QueuePacket(out);
}

void CVLInterface::SendVideoFrame(const BYTE *data, BOOL keyFrame, UINT length, BOOL send, BOOL primary) {
    // Main and secondary video only from own channels 0 to 48.
    if (ownChannel >= 49 || !InRoom())
        return;
    // A new main key frame can be decoded on its own, so older frames still waiting are dropped to
    // let it go out sooner. The purge must precede the queueing below, or it would remove the new
    // frame as well. Key frames of the sub stream purge nothing.
    if (keyFrame && primary)
        PurgeVideoQueue();
    SendMediaPacket(roomIndex, primary ? wire::DAT_VIDEO_MAIN : wire::DAT_VIDEO_SUB, length, data, send,
                    keyFrame);
}
void CVLInterface::SendDesktopVideoFrame(const BYTE *data, BOOL keyFrame, UINT length, BOOL send) {
    // Desktop video is sent without the room and channel tests of the camera streams, and its key
    // frames do not purge older ones.
    SendMediaPacket(roomIndex, wire::DAT_VIDEO_DESKTOP, length, data, send, keyFrame);
}
void CVLInterface::SendSecondVideoFrame(const BYTE *data, BOOL keyFrame, UINT length, BOOL send) {
    if (!InRoom())
        return;
    // The second camera has a queue purge of its own, so its key frames leave the main video's
    // waiting frames alone.
    if (keyFrame)
        PurgeSecondVideoQueue();
    SendMediaPacket(roomIndex, wire::DAT_VIDEO_SECOND, length, data, send, keyFrame);
}
void CVLInterface::SendMediaShareFrame(const BYTE *data, BOOL keyFrame, UINT length, BOOL send, int) {
    // Positions waiting from before the key frame belong to the older picture, so they are dropped
    // together with the old frames.
    if (keyFrame) {
        PurgeMediaShareQueue();
        PurgeMediaPositionQueue();
    }
    SendMediaPacket(roomIndex, wire::DAT_MEDIASHARE_FRAME, length, data, send, keyFrame);
}
void CVLInterface::SendVoice(const BYTE *data, WORD length, BOOL send) {
    // Voice needs both a channel and a room; without either it is dropped before the recorder sees
    // it. It has no key frames, so the flag is 0.
    if (HasChannel() && InRoom())
        SendMediaPacket(roomIndex, wire::DAT_VOICE, length, data, send, 0);
}
void CVLInterface::SendMediaSharePosition(const BYTE *data, WORD length, BOOL send) {
    if (HasChannel() && InRoom())
        SendMediaPacket(roomIndex, wire::DAT_MEDIASHARE_POSITION, length, data, send, 0);
}
void CVLInterface::SendBoardData(const BYTE *data, UINT length, int kind) {
    // The length is tested before it is narrowed to 16 bits below: 65537 would otherwise turn into
    // 1 and send a single byte. Kind 1 goes to the room's board and kind 2 to the lobby's; other
    // kinds are ignored.
    if ((kind != 1 && kind != 2) || length > wire::kMaxControlBody)
        return;
    SendBoardPacket(roomIndex, kind == 1 ? wire::DAT_BOARD_ROOM : wire::DAT_BOARD_LOBBY,
                    static_cast<WORD>(length), data);
}

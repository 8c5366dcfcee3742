/*
 * Carries packets between one TCP connection and the subclass above it. Outgoing packets wait in
 * class queues until the send thread takes the foremost one and writes it whole; incoming bytes
 * collect in one buffer, from which the receive thread cuts packets and passes them on in place.
 * The flags running and connected are how a close on any thread reaches both loops. A packet has
 * one owner at a time, first the queue and then the sender that took it, and queuedCount mirrors
 * the queues so that their level can be read without the lock.
 */
#include "net/VLSocket.h"

#include "net/NetMessages.h"
#include "net/wire/Framing.h"
#include "net/wire/ProtocolCodes.h"
#include "shell/ClientLog.h"

#include <ws2tcpip.h>

#include <cstdlib>
#include <vector>

// The memory must come from the C allocator, because FreePacket releases it with free.
PacketHeader *CVLSocket::AllocPacket(size_t totalBytes) {
    void *p = ::calloc(1, totalBytes);
    if (!p)
        AddLog(LOG_ERROR, L"new_BYTE failed (%u bytes)", static_cast<unsigned>(totalBytes));
    return static_cast<PacketHeader *>(p);
}

CVLSocket::CVLSocket(IConnectionHost *host, HWND notify)
    : notifyWindow(notify), socketHost(host),
      // Seconds of the tick count: the C library's time() reads the time zone on every call,
      // which the send path asks per packet.
      clock([] { return static_cast<uint32_t>(::GetTickCount64() / 1000); }) {
    // A failed allocation leaves the pointer null, and ConnectSocket then refuses to connect.
    for (BYTE **buffer : {&receiveBuffer, &decryptBuffer}) {
        *buffer = static_cast<BYTE *>(::calloc(1, wire::kWireBufferSize));
        if (!*buffer)
            AddLog(LOG_ERROR, L"new_BYTE failed (%u bytes)", static_cast<unsigned>(wire::kWireBufferSize));
    }
}

// The threads hold references, so neither is running here and the buffers can go without a lock.
// Packets that were never sent are freed with their queues.
CVLSocket::~CVLSocket() {
    CloseSocket();
    ::free(receiveBuffer);
    ::free(decryptBuffer);
    PurgeSendQueues(TRUE);
    if (wsaStarted)
        ::WSACleanup();
}

// The atomic decrement lets exactly one caller see 0. With the owner and two threads there are
// three references, and whichever goes last deletes the object.
void CVLSocket::DropReference() {
    if (--references == 0)
        delete this;
}

LRESULT CVLSocket::SendToNotifyWindow(SenderSlot slot, UINT message, WPARAM wParam, LPARAM lParam) {
    sendingTo[slot] = ::GetWindowThreadProcessId(notifyWindow, nullptr);
    const LRESULT result = ::SendMessageW(notifyWindow, message, wParam, lParam);
    // No thread has the id 0, so IsSendingTo matches nobody between sends.
    sendingTo[slot] = 0;
    return result;
}

bool CVLSocket::IsSendingTo(SenderSlot slot) const {
    // Both tests are needed: the id alone would also match while the window's thread is busy with
    // something else and the sent message still waits.
    return sendingTo[slot] == ::GetCurrentThreadId() && ::InSendMessage();
}

BOOL CVLSocket::ConnectSocket(const std::wstring &host, UINT port) {
    if (!receiveBuffer || !decryptBuffer)
        return FALSE;
    // Started once per object; the destructor makes the matching cleanup call.
    if (!wsaStarted) {
        WSADATA data;
        if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
            AddLog(LOG_ERROR, L"WSAStartup Error");
            return FALSE;
        }
        wsaStarted = true;
    }
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        AddLog(LOG_ERROR, L"socket Error %d", ::WSAGetLastError());
        return FALSE;
    }
    // Stored before connecting, so CloseSocket on another thread can close the handle while
    // connect blocks.
    sock = s;
    // The host in the ANSI code page, at most 125 characters; a name that resolves replaces the
    // dotted address.
    char name[126] = {};
    ::WideCharToMultiByte(CP_ACP, 0, host.c_str(), static_cast<int>(std::min<size_t>(host.size(), 125)), name,
                          125, nullptr, nullptr);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = ::inet_addr(name);
    if (hostent *entry = ::gethostbyname(name); entry && entry->h_addr_list && entry->h_addr_list[0])
        std::memcpy(&addr.sin_addr, entry->h_addr_list[0], sizeof addr.sin_addr);
    addr.sin_port = htons(static_cast<u_short>(port));
    int sendBuffer = 65535;
    ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char *>(&sendBuffer), sizeof sendBuffer);
    if (::connect(s, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == SOCKET_ERROR) {
        const int error = ::WSAGetLastError();
        AddLog(LOG_ERROR, L"connect Error %d", error);
        // A non-blocking socket reports this while its connection is still being made, so it is
        // not taken as a failure.
        if (error != WSAEWOULDBLOCK)
            return FALSE;
    }
    // Releases a send thread that is already waiting in SendThread.
    connected = TRUE;
    receiveFill = 0;
    OnConnected();
    BOOL noDelay = TRUE;
    // Small packets are to leave at once instead of being gathered. The result of this call is
    // also the result of the method.
    return ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&noDelay),
                        sizeof noDelay) == 0;
}

// The flags fall before the socket closes, so a thread woken out of send or recv finds them
// already cleared. The exchange gives the handle to one caller only, which makes repeated or
// simultaneous calls close it once.
void CVLSocket::CloseSocket() {
    socketHost = nullptr;
    running = FALSE;
    connected = FALSE;
    const SOCKET s = sock.exchange(INVALID_SOCKET);
    if (s != INVALID_SOCKET) {
        ::shutdown(s, SD_BOTH);
        ::closesocket(s);
    }
}

unsigned __stdcall CVLSocket::SendThread(void *arg) {
    auto *self = static_cast<CVLSocket *>(arg);
    // The thread may start before the connection stands; it polls every 100 ms and gives up when
    // running is cleared.
    while (!self->connected && self->running)
        ::Sleep(100);
    while (self->connected && self->SendOne())
        ::Sleep(0);
    // Must come last, as the object may be deleted by this call.
    self->DropReference();
    return 0;
}

BOOL CVLSocket::SendOne() {
    PacketHeader *packet = TakeNextPacket();
    if (!packet) {
        ::Sleep(1);
        // An empty queue is no reason to stop; FALSE would end the send thread.
        return TRUE;
    }
    // Frees the packet on every way out. It has already left the queue, so a purge cannot free it
    // as well.
    std::unique_ptr<PacketHeader, decltype(&CVLSocket::FreePacket)> owner(packet, &CVLSocket::FreePacket);
    if (!connected)
        return FALSE;
    const uint32_t total = packet->TotalLength();
    const char *bytes = reinterpret_cast<const char *>(packet->bytes);
    // One call may accept only part of the packet: if 600 of 1000 bytes go, the next round sends
    // 400 from offset 600.
    for (uint32_t at = 0; at < total;) {
        const int n = ::send(sock, bytes + at, static_cast<int>(total - at), 0);
        if (n == SOCKET_ERROR) {
            // Closed first, so the subclass hears of the loss with the connection flags already
            // down.
            CloseSocket();
            OnConnectionLost();
            return FALSE;
        }
        // Closed by another thread in the meantime; that is not reported as a lost connection.
        if (!connected)
            return FALSE;
        at += static_cast<uint32_t>(n);
    }
    OnPacketSent(packet->Code(), packet);
    return TRUE;
}

unsigned __stdcall CVLSocket::ReceiveThread(void *arg) {
    auto *self = static_cast<CVLSocket *>(arg);
    while (self->running && self->ReceiveOnce())
        ::Sleep(0);
    self->DropReference();
    return 0;
}

BOOL CVLSocket::ReceiveOnce() {
    const int room = static_cast<int>(wire::kWireBufferSize - receiveFill);
    const int n = ::recv(sock, reinterpret_cast<char *>(receiveBuffer + receiveFill), room, 0);
    // A result of 0 is the server's orderly close and ends the thread just as an error does.
    if (n == SOCKET_ERROR || n == 0) {
        OnConnectionLost();
        return FALSE;
    }
    receiveFill += static_cast<size_t>(n);
    bytesReceived += static_cast<uint64_t>(n);
    switch (ParseReceiveBuffer()) {
    case ParseResult::Stopped:
        return FALSE; // closed while a packet was handled
    case ParseResult::Discard:
        // The whole buffer is given up, and the next bytes received are read as the start of a
        // packet.
        receiveFill = 0;
        break;
    case ParseResult::Ok:
        break;
    }
    return TRUE;
}

// Handles the complete packets and keeps the unfinished rest. With 300 bytes holding a packet of
// 200, 100 are kept and the next recv appends after them.
CVLSocket::ParseResult CVLSocket::ParseReceiveBuffer() {
    // Cutting stops once the connection is closed, also by the handler of a packet of this cut.
    const auto cut = wire::CutFrames(receiveBuffer, receiveFill, wire::kWireBufferSize, [&](PacketHeader &h) {
        const uint16_t code = h.Code();
        if (code == wire::INFO_LOBY_BANISH) {
            // Set before the message is sent, so its handler already sees IsClosedByServer.
            closedByServer = TRUE;
            if (::IsWindow(notifyWindow))
                SendToNotifyWindow(kReceiveSender, WM_LOBBY_MESSAGE, code, 0);
        } else {
            OnPacket(code, h.Extra(), &h);
        }
        return running.load();
    });
    switch (cut.error) {
    case wire::FrameError::None:
        receiveFill = cut.kept;
        return ParseResult::Ok;
    case wire::FrameError::Stopped:
        return ParseResult::Stopped;
    default:
        AddLog(LOG_ERROR, L"[RECV] %hs: %u buffered bytes discarded", wire::FrameErrorText(cut.error),
               static_cast<unsigned>(receiveFill));
        return ParseResult::Discard;
    }
}

// Null is ignored, so the result of a failed AllocPacket can be passed on. The packet's code alone
// chooses the queue.
void CVLSocket::QueuePacket(PacketHeader *packet) {
    if (!packet)
        return;
    {
        classlib::ScopedLock g(queueLock);
        queues[static_cast<size_t>(wire::QueueOf(packet->Code()))].push_back(packet);
        ++queuedCount;
    }
    PostNetworkStateIfDrained();
}

// Looks at the queue level at most once in 10 seconds: after a check at 100, a call at 105 returns
// and one at 110 checks again. A last time of 0 means not checked yet.
void CVLSocket::PostNetworkStateIfDrained() {
    const uint32_t now = clock();
    const uint32_t last = lastQueueCheck;
    if (last != 0 && now - last < 10)
        return;
    lastQueueCheck = now;
    // Read once into a local, because CloseSocket may clear the member at any moment.
    IConnectionHost *host = socketHost;
    if (!host || !::IsWindow(notifyWindow))
        return;
    const HWND roomCtrl = host->GetRoomCtrlWindow();
    // Six packets or fewer waiting: the congestion the room window shows is over.
    if (roomCtrl && ::IsWindow(roomCtrl) && host->IsNetworkCongested() && queuedCount <= 6)
        ::PostMessageW(roomCtrl, WM_NETWORK_STATE, 1, 0);
}

PacketHeader *CVLSocket::TakeNextPacket() {
    // Spares the idle send loop the lock. A packet being queued just now is found on the next
    // round.
    if (queuedCount == 0)
        return nullptr;
    classlib::ScopedLock g(queueLock);
    // The array order is the priority: a queue gets its turn only when all before it are empty.
    for (auto &q : queues)
        if (!q.empty()) {
            PacketHeader *p = q.front();
            q.pop_front();
            --queuedCount;
            return p;
        }
    return nullptr;
}

// Frees the packets that drop selects and keeps the others in their order. The predicate runs
// under the queue lock, so it must not queue or purge.
void CVLSocket::PurgeQueue(wire::SendQueueClass which,
                           const std::function<bool(const PacketHeader &)> &drop) {
    classlib::ScopedLock g(queueLock);
    auto &q = queues[static_cast<size_t>(which)];
    if (q.empty())
        return;
    std::deque<PacketHeader *> kept;
    for (PacketHeader *p : q) {
        if (drop(*p)) {
            FreePacket(p);
            --queuedCount;
        } else {
            kept.push_back(p);
        }
    }
    q.swap(kept);
}

// Without all, the file and board queue keeps codes 503, 506 and 640, and every other waiting
// packet goes. The lock is taken anew for each queue, so packets queued meanwhile may remain.
void CVLSocket::PurgeSendQueues(BOOL all) {
    for (size_t i = 0; i < wire::kSendQueueCount; ++i) {
        const auto which = static_cast<wire::SendQueueClass>(i);
        PurgeQueue(which, [&](const PacketHeader &p) {
            if (all || which != wire::SendQueueClass::FileBoard)
                return true;
            const uint16_t c = p.Code();
            return c != 503 && c != 506 && c != 640;
        });
    }
}

// Voice shares the default queue with other packets and must be picked out by code, while the
// purges below empty a whole queue.
void CVLSocket::PurgeVoiceQueue() {
    PurgeQueue(wire::SendQueueClass::Default,
               [](const PacketHeader &p) { return p.Code() == wire::DAT_VOICE; });
}
void CVLSocket::PurgeVideoQueue() {
    PurgeQueue(wire::SendQueueClass::Video, [](const PacketHeader &) { return true; });
}
void CVLSocket::PurgeSecondVideoQueue() {
    PurgeQueue(wire::SendQueueClass::SecondVideo, [](const PacketHeader &) { return true; });
}
void CVLSocket::PurgeMediaShareQueue() {
    PurgeQueue(wire::SendQueueClass::MediaShare, [](const PacketHeader &) { return true; });
}
void CVLSocket::PurgeMediaPositionQueue() {
    PurgeQueue(wire::SendQueueClass::MediaPosition, [](const PacketHeader &) { return true; });
}

// Sees only waiting packets: TRUE can come while SendOne is still writing the last one.
BOOL CVLSocket::IsRecordUploadDone() {
    classlib::ScopedLock g(queueLock);
    for (const PacketHeader *p : queues[static_cast<size_t>(wire::SendQueueClass::FileBoard)])
        if (p->Code() == 503 || p->Code() == 506)
            return FALSE;
    return TRUE;
}

size_t CVLSocket::QueuedPacketCount() {
    return queuedCount;
}

void CVLSocket::OnPacketSent(WORD code, PacketHeader *packet) {
    if (!socketHost || !::IsWindow(notifyWindow))
        return;
    if (code != wire::DAT_BOARD_ROOM && code != wire::DAT_BOARD_LOBBY &&
        code != wire::CMD_CONF_FILEPUSH_DATA && code != wire::CMD_MSG_FILEDATA)
        return;
    auto notice = std::make_unique<PacketSentNotice>();
    notice->code = code;
    notice->extra = packet->Extra();
    const uint32_t payload = packet->TotalLength() - static_cast<uint32_t>(wire::kHeaderSize);
    // Padding is not data, and the test keeps the unsigned subtraction from wrapping. A file push
    // payload of 1010 bytes with 8 of padding leaves 1002, and less its 2 leading bytes reports
    // 1000.
    const uint32_t plain = payload >= packet->PadCount() ? payload - packet->PadCount() : 0;
    if (code == wire::CMD_CONF_FILEPUSH_DATA)
        notice->dataBytes = plain >= 2 ? plain - 2 : 0;
    else if (code == wire::CMD_MSG_FILEDATA)
        notice->dataBytes = plain >= 8 ? plain - 8 : 0;
    else {
        // Works on a copy, because SendOne frees the packet as soon as this method returns.
        notice->body.assign(packet->Payload(), packet->Payload() + payload);
        wire::XorPayload(notice->body.data(), static_cast<int>(notice->body.size()), notice->body.data());
    }
    // Ownership passes only if the post succeeds; otherwise the smart pointer frees the notice.
    if (::PostMessageW(notifyWindow, WM_PACKET_SENT, code, reinterpret_cast<LPARAM>(notice.get())))
        (void)notice.release(); // the window owns it now
}

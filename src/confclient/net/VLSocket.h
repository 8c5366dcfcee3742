// CVLSocket: the lowest layer of the connection to the conference server. One TCP connection,
// a send thread that drains seven prioritised send queues, and a receive thread that cuts the
// byte stream into packets (net/wire/Framing.h) and hands each to OnPacket. Its only subclass
// CVLInterface builds, protects and queues the outgoing packets and routes the received ones.
//
// Threads: senders queue from any thread; the send and receive threads are started by
// CVLInterface::Connect with a ThreadStart; purges run on any thread. All queue access holds
// the queue lock, which is never held while a packet is written or a notice posted. The receive
// buffer is touched only by the receive thread.
// Lifetime: made for one connection and not reopened after CloseSocket. State that a thread may
// still need after the object is gone (the connection's life token) is shared with the threads.
#pragma once

#include "classlib/Lock.h"
#include "net/ConnectionHost.h"
#include "net/wire/PacketHeader.h"
#include "net/wire/Protection.h"
#include "net/wire/Seed.h"

#include <winsock2.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

using wire::PacketHeader;

// Shared by the connection object and its threads, so that a thread blocked in a SendMessage to
// the user-interface thread can find out, when the send returns, that the object was deleted
// meanwhile (by the handler of that very message) and end without touching it.
struct ConnectionLife {
    ConnectionLife();
    ~ConnectionLife();
    ConnectionLife(const ConnectionLife &) = delete;
    ConnectionLife &operator=(const ConnectionLife &) = delete;

    enum Slot { kReceive = 0, kDispatch = 1 };
    std::atomic<bool> gone{false};
    // The thread id a thread is sending a window message to, 0 when it is not sending.
    std::atomic<DWORD> sendingTo[2] = {};
    // The dispatch thread's decipher buffer: a message's payload stays valid while it is sent.
    BYTE *decryptBuffer = nullptr;
};

class CVLSocket {
public:
    // Seconds, for the queue-level check; tests inject their own.
    using Clock = std::function<uint32_t()>;

    virtual ~CVLSocket();
    CVLSocket(const CVLSocket &) = delete;
    CVLSocket &operator=(const CVLSocket &) = delete;

    [[nodiscard]] BOOL ConnectSocket(const std::wstring &host, UINT port);
    void CloseSocket();

    // Thread procedures; the argument is a ThreadStart allocated with new, owned by the thread.
    struct ThreadStart {
        CVLSocket *self;
        std::shared_ptr<ConnectionLife> life;
    };
    static unsigned __stdcall SendThread(void *start);
    static unsigned __stdcall ReceiveThread(void *start);
    BOOL SendOne();
    BOOL ReceiveOnce(const std::shared_ptr<ConnectionLife> &token);

    // Appends a finished packet (header final, payload protected) to its queue; the queue owns
    // it from here on (it is freed with FreePacket).
    void QueuePacket(PacketHeader *packet);
    // The head of the first non-empty queue in priority order, or null; the caller owns it.
    PacketHeader *TakeNextPacket();

    void PurgeSendQueues(BOOL all);
    void PurgeVoiceQueue();
    void PurgeVideoQueue();
    void PurgeSecondVideoQueue();
    void PurgeMediaShareQueue();
    void PurgeMediaPositionQueue();
    // FALSE while a server-recording upload (503 or 506) still waits in the file/board queue.
    BOOL IsRecordUploadDone();
    size_t QueuedPacketCount();
    // Bytes read from the socket so far, whole packets or not. Any thread.
    uint64_t BytesReceived() const { return bytesReceived; }

    BOOL IsConnected() const { return connected; }
    BOOL IsClosedByServer() const { return closedByServer; }
    void SetClock(Clock c) { clock = std::move(c); }
    // Forgets the last queue-level check, so the next queued packet checks again.
    void ClearQueueCheck() { lastQueueCheck = 0; }

    // Zero-filled packet memory; a failure is logged and gives null.
    static PacketHeader *AllocPacket(size_t totalBytes);
    static void FreePacket(PacketHeader *packet) { ::free(packet); }

protected:
    CVLSocket(IConnectionHost *host, HWND notifyWindow);

    virtual void OnConnected() = 0;
    virtual void OnConnectFailed() = 0;
    virtual void OnConnectionLost() = 0;
    // Receive thread: a complete packet other than 223, still inside the receive buffer.
    virtual int OnPacket(WORD code, WORD extra, PacketHeader *packet) = 0;
    // Send thread: the packet has been written completely; hands its notice to the UI thread.
    virtual void OnPacketSent(WORD code, PacketHeader *packet);

    enum class ParseResult { Ok, Discard, Stopped };
    ParseResult ParseReceiveBuffer(const std::shared_ptr<ConnectionLife> &token);
    void PostNetworkStateIfDrained();

    const HWND notifyWindow;
    wire::CSeedCipher cipher;
    std::shared_ptr<ConnectionLife> life;
    std::atomic<IConnectionHost *> socketHost;
    std::atomic<BOOL> running{TRUE};
    std::atomic<BOOL> connected{FALSE};
    std::atomic<BOOL> closedByServer{FALSE};

private:
    void PurgeQueue(wire::SendQueueClass q, const std::function<bool(const PacketHeader &)> &drop);

    bool wsaStarted = false;
    std::atomic<SOCKET> sock{INVALID_SOCKET};
    classlib::CriticalSection queueLock;
    std::deque<PacketHeader *> queues[wire::kSendQueueCount];
    std::atomic<size_t> queuedCount{0};
    std::atomic<uint64_t> bytesReceived{0};
    std::atomic<uint32_t> lastQueueCheck{0};
    Clock clock;
    BYTE *receiveBuffer = nullptr;
    size_t receiveFill = 0;
};

// CVLSocket: the lowest layer of the connection to the conference server. One TCP connection,
// a send thread that drains seven prioritised send queues, and a receive thread that cuts the
// byte stream into packets (net/wire/Framing.h) and hands each to OnPacket. Its only subclass
// CVLInterface builds, protects and queues the outgoing packets and routes the received ones.
//
// Threads: senders queue from any thread; the send and receive threads are started by
// CVLInterface::Connect with the object as argument; purges run on any thread. All queue access
// holds the queue lock, which is never held while a packet is written or a notice posted. The
// receive buffer is touched only by the receive thread.
// Lifetime: made for one connection and not reopened after CloseSocket. The owner and each
// running thread hold one reference; the owner gives its up with CVLInterface::Release, and the
// object is deleted when the last reference goes, so it never goes while one of its threads
// still runs (a thread may outlive the owner's wait, for instance inside a callback).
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

class CVLSocket {
public:
    // Seconds, for the queue-level check; tests inject their own.
    using Clock = std::function<uint32_t()>;

    CVLSocket(const CVLSocket &) = delete;
    CVLSocket &operator=(const CVLSocket &) = delete;

    [[nodiscard]] BOOL ConnectSocket(const std::wstring &host, UINT port);
    void CloseSocket();

    // Thread procedures; the argument is the object, which holds a reference for the thread
    // (TakeThreadReference) that the thread gives up as its last act.
    static unsigned __stdcall SendThread(void *self);
    static unsigned __stdcall ReceiveThread(void *self);
    BOOL SendOne();
    BOOL ReceiveOnce();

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
    // Only through the last reference (DropReference), never while a thread of its own runs.
    virtual ~CVLSocket();

    // One reference for a thread about to be started; DropReference when it could not start.
    void TakeThreadReference() { ++references; }
    // Gives up one reference; the last one deletes the object. Nothing of it may be touched
    // afterwards.
    void DropReference();

    // The threads that send window messages to the notify window's thread.
    enum SenderSlot { kReceiveSender = 0, kDispatchSender = 1 };
    // SendMessage to the notify window, noting for the time of the call which thread it waits
    // for, so that this thread is not waited for from inside the handler (IsSendingTo).
    LRESULT SendToNotifyWindow(SenderSlot slot, UINT message, WPARAM wParam, LPARAM lParam);
    // True when the calling thread is handling a message that thread is sending to it.
    bool IsSendingTo(SenderSlot slot) const;

    virtual void OnConnected() = 0;
    virtual void OnConnectFailed() = 0;
    virtual void OnConnectionLost() = 0;
    // Receive thread: a complete packet other than 223, still inside the receive buffer.
    virtual int OnPacket(WORD code, WORD extra, PacketHeader *packet) = 0;
    // Send thread: the packet has been written completely; hands its notice to the UI thread.
    virtual void OnPacketSent(WORD code, PacketHeader *packet);

    enum class ParseResult { Ok, Discard, Stopped };
    ParseResult ParseReceiveBuffer();
    void PostNetworkStateIfDrained();

    const HWND notifyWindow;
    wire::CSeedCipher cipher;
    // The dispatch thread's decipher buffer: a message's payload stays valid while it is sent.
    BYTE *decryptBuffer = nullptr;
    std::atomic<IConnectionHost *> socketHost;
    std::atomic<BOOL> running{TRUE};
    std::atomic<BOOL> connected{FALSE};
    std::atomic<BOOL> closedByServer{FALSE};

private:
    void PurgeQueue(wire::SendQueueClass q, const std::function<bool(const PacketHeader &)> &drop);

    std::atomic<long> references{1}; // the owner's
    // The thread id each sender is sending a window message to, 0 when it is not sending.
    std::atomic<DWORD> sendingTo[2] = {};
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

// The stand-in conference server: a peer that speaks the client's wire protocol (header,
// masking, SEED with both round-key sets) on a loopback TCP port. It answers the client's key
// announcement (20) with its own round keys (21), deciphers and records every inbound packet,
// and sends whatever a test scripts: any code, body and extra word, protected as the client
// expects it, or raw bytes for malformed frames. It can delay its answers and drop the client.
// Like the real server it answers the keep-alive (1 -> 2, after a settable delay) and a login
// (200 or 203): accepted with 201 (the user as the server sees it) and then 11 (the options
// record), or refused with 202 and the reason in the header's extra word.
// Used in-process by tests and by the ConfServer console program.
// Several clients at once, each with its own round keys and its own identity once its login is
// accepted. The calls that name no client address "the" client: the latest connection, while it
// lasts; the ...To calls and the packet's client id address one.
// Threads: one accept thread and one receive thread per client; every public method may be
// called from any thread. Handlers of different clients run at the same time.
#pragma once

#include "net/wire/Seed.h"

#include <winsock2.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace standin {

// A UTF-16 text field of a received body: `units` units from `at`, up to the first zero unit,
// never beyond the body's end.
std::u16string TextField(const std::vector<uint8_t> &body, size_t at, size_t units);

// Connections are numbered from 1 in the order they were accepted; 0 is none.
using ClientId = uint32_t;

struct ServerPacket {
    ClientId client = 0; // who sent it
    uint16_t code = 0;
    uint16_t extra = 0;
    uint8_t pad = 0;
    std::vector<uint8_t> body; // plain: unmasked and deciphered
    std::vector<uint8_t> raw;  // the packet as it came off the wire, header included
};

class ConfServer {
public:
    // Called on the client's receive thread for each inbound packet after it is recorded.
    using Handler = std::function<void(ConfServer &, const ServerPacket &)>;
    // Where the server writes its own log lines (inbound packets, errors); none by default.
    using LogSink = std::function<void(const std::string &)>;
    // Called on the client's receive thread once its connection has ended.
    using GoneHandler = std::function<void(ConfServer &, ClientId)>;
    // The user a client logged in as: id, name and group code from its login, index and level
    // from the acceptance (201) the server sent it.
    struct ClientUser {
        uint16_t index = 0, level = 0, group = 0;
        std::u16string id, name;
    };

    ConfServer();
    ~ConfServer();
    ConfServer(const ConfServer &) = delete;
    ConfServer &operator=(const ConfServer &) = delete;

    // Listens on 127.0.0.1; port 0 takes any free port. False when the port cannot be bound.
    bool Start(uint16_t port = 0);
    void Stop();
    uint16_t Port() const { return port; }

    void SetLog(LogSink sink);
    // Answer 20 with 21 automatically (the default).
    void SetAutoKeyAnswer(bool on);
    // Wait this long before every scripted or automatic answer.
    void SetReplyDelay(unsigned ms);
    void OnPacket(uint16_t code, Handler handler);
    // Script: answer every packet of onCode with replyCode, body and extra word.
    void Reply(uint16_t onCode, uint16_t replyCode, std::vector<uint8_t> body, uint16_t extra = 0);
    // Answer 1 with 2 automatically (the default), after this many milliseconds.
    void SetAutoAliveAnswer(bool on);
    void SetAliveDelay(unsigned ms);
    // Answer logins automatically (the default): reason 0 accepts, any other refuses with it.
    void SetAutoLoginAnswer(bool on);
    void SetLoginRefusal(uint16_t reason);
    // The user level the acceptance reports, and the options record sent after it.
    void SetLoginUserLevel(uint16_t level);
    void SetOptionsRecord(std::vector<uint8_t> record);
    // The options record an accepted login is followed by (310 zero bytes when none is set).
    std::vector<uint8_t> OptionsRecord() const;
    // Bodies of the login answers, as Send would carry them.
    static std::vector<uint8_t> LoginAckBody(uint16_t userIndex, uint16_t level, uint16_t groupCode,
                                             const std::u16string &name);
    static constexpr size_t kOptionsRecordSize = 310;

    bool WaitForClient(unsigned timeoutMs);
    // Waits until this many clients are connected at once.
    bool WaitForClients(size_t count, unsigned timeoutMs);
    // The connected clients, oldest first; the latest connection (0 when it has gone).
    std::vector<ClientId> Clients() const;
    ClientId LatestClient() const;
    // The user of an accepted login; none before it or for an unknown client.
    std::optional<ClientUser> UserOf(ClientId client) const;
    void OnClientGone(GoneHandler handler);
    // Waits until a packet of this code has been received (counting from the start or the last
    // ClearReceived) and copies the first one.
    bool WaitForPacket(uint16_t code, unsigned timeoutMs, ServerPacket *out = nullptr);
    bool WaitForPacketFrom(ClientId client, uint16_t code, unsigned timeoutMs, ServerPacket *out = nullptr);
    std::vector<ServerPacket> Received() const;
    size_t CountOf(uint16_t code) const;
    void ClearReceived();
    std::vector<std::string> Errors() const;

    // Sends code/body/extra protected as the server does for that code: masked only, or masked
    // and enciphered with the client's or the server's round keys.
    bool Send(uint16_t code, const std::vector<uint8_t> &body, uint16_t extra = 0);
    bool SendTo(ClientId client, uint16_t code, const std::vector<uint8_t> &body, uint16_t extra = 0);
    // To every connected client, each with its own keys; the number it reached.
    size_t SendToAll(uint16_t code, const std::vector<uint8_t> &body, uint16_t extra = 0);
    // Sends the bytes exactly as given (malformed frames, split packets).
    bool SendRaw(const std::vector<uint8_t> &bytes);
    // Builds the bytes Send would put on the wire, without sending them.
    std::vector<uint8_t> BuildPacket(uint16_t code, const std::vector<uint8_t> &body,
                                     uint16_t extra = 0) const;
    // Closes the client's connection.
    void DropClient();
    void DropClient(ClientId client);
    bool HasClient() const;

    std::vector<uint32_t> ClientRoundKeys() const;
    std::vector<uint32_t> ServerRoundKeys() const;

private:
    // One connection. The socket is closed once, under sendLock, so a send never reaches a
    // socket number the system has given to a newer connection.
    struct Peer {
        ClientId id = 0;
        SOCKET socket = INVALID_SOCKET;
        bool closed = false;                          // guarded by sendLock
        std::mutex sendLock;                          // one packet on the wire at a time
        uint32_t keys[wire::kSeedRoundKeyWords] = {}; // the client's round keys; guarded by the server's lock
        std::optional<ClientUser> user;               // guarded by the server's lock
        std::u16string loginId, loginName;            // guarded by the server's lock
        uint16_t loginGroup = 0;                      // guarded by the server's lock
    };
    using PeerPtr = std::shared_ptr<Peer>;

    void AcceptLoop();
    void ReceiveLoop(PeerPtr peer);
    void HandlePacket(const PeerPtr &peer, const uint8_t *packet, size_t total);
    void AnswerLogin(const PeerPtr &peer, const ServerPacket &login);
    void Log(const std::string &line);
    PeerPtr FindPeer(ClientId client) const; // call with lock held
    std::vector<uint8_t> BuildFor(const Peer &peer, uint16_t code, const std::vector<uint8_t> &body,
                                  uint16_t extra) const; // call with lock held
    bool SendToPeer(const PeerPtr &peer, uint16_t code, const std::vector<uint8_t> &body, uint16_t extra);
    bool SendBytes(Peer &peer, const std::vector<uint8_t> &bytes);
    static void ClosePeer(Peer &peer);

    bool wsaStarted = false;
    SOCKET listener = INVALID_SOCKET;
    uint16_t port = 0;
    std::thread acceptThread;
    std::vector<std::thread> clientThreads;

    mutable std::mutex lock; // guards everything below
    std::condition_variable changed;
    bool stopping = false;
    std::vector<PeerPtr> peers; // connected, oldest first
    PeerPtr latestPeer;         // the latest connection, kept (with its keys) after it has gone
    ClientId lastId = 0;
    bool autoKeyAnswer = true;
    unsigned replyDelayMs = 0;
    bool autoAliveAnswer = true;
    unsigned aliveDelayMs = 0;
    bool autoLoginAnswer = true;
    uint16_t loginRefusal = 0;
    uint16_t loginUserLevel = 0;
    uint16_t nextUserIndex = 1;
    std::vector<uint8_t> optionsRecord;
    std::map<uint16_t, Handler> handlers;
    GoneHandler goneHandler;
    std::vector<ServerPacket> received;
    std::vector<std::string> errors;
    LogSink logSink;
    uint32_t serverKeys[wire::kSeedRoundKeyWords] = {};
};

} // namespace standin

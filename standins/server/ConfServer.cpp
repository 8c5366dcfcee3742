/*
 * Runs a loopback TCP server whose client connections each get a Peer object and a receive thread.
 * AcceptLoop registers the Peer, and ReceiveLoop cuts its byte stream into frames and hands each
 * one to HandlePacket. That deciphers the frame, records it, wakes the Wait calls, sends the
 * automatic answers and lastly runs the scripted handler. Outgoing packets are built by BuildFor
 * under the server's lock and written by SendBytes under the peer's sendLock. The two locks are
 * not held together, and handlers and log sinks run with neither held, so they can call back into
 * the server.
 */
#include "ConfServer.h"

#include "net/wire/Framing.h"
#include "net/wire/Protection.h"
#include "net/wire/ProtocolCodes.h"
#include "net/wire/SenderBodies.h"
#include "session/wire/ConfRecords.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

namespace standin {

std::u16string TextField(const std::vector<uint8_t> &body, size_t at, size_t units) {
    std::u16string text;
    // Both bytes of a unit must lie inside the body, so an odd last byte is ignored and an offset
    // past the end gives an empty text. With 29 bytes and at = 24, units start at 24 and 26; the
    // one at 28 would need byte 29 and is not read.
    for (size_t i = 0; i < units && at + 2 * i + 1 < body.size(); ++i) {
        const char16_t c = static_cast<char16_t>(wire::LoadLE16(body.data() + at + 2 * i));
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

ConfServer::ConfServer() {
    WSADATA data;
    // The result is kept so that the destructor calls WSACleanup only for a startup that
    // succeeded.
    wsaStarted = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    // The server's own key: its round keys go to the client in 21.
    std::random_device rd;
    // The raw key lives just in this constructor; its expanded form in serverKeys stays the same
    // for the object's lifetime and is shared by all clients.
    uint8_t key[16];
    for (uint8_t &b : key)
        b = static_cast<uint8_t>(rd());
    wire::SeedRoundKey(serverKeys, key);
    // The options a conference service offers when nothing else is configured: the defaults.
    const S_CONFOPTION defaults;
    optionsRecord.assign(defaults.bytes.begin(), defaults.bytes.end());
}

ConfServer::~ConfServer() {
    // The threads use this object's members and Winsock, so they have to be joined before either
    // goes away.
    Stop();
    if (wsaStarted)
        ::WSACleanup();
}

// On failure the listener is left at INVALID_SOCKET and no thread has been started, so Stop has
// nothing to close or join for it.
bool ConfServer::Start(uint16_t wantedPort) {
    listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(wantedPort);
    if (::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 4) != 0) {
        ::closesocket(listener);
        listener = INVALID_SOCKET;
        return false;
    }
    // With port 0 the system picks the number during bind, so the real one has to be read back
    // before Port() can report it.
    int len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
    port = ntohs(addr.sin_port);
    acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

// Shuts down in a fixed order: connections, listener, accept thread, client threads. A second
// call, such as the destructor's after an explicit Stop, finds nothing left to close or join.
void ConfServer::Stop() {
    std::vector<PeerPtr> open;
    {
        // Setting the flag and copying the list under one lock leaves no gap: a new connection is
        // either in the copy and closed below, or AcceptLoop sees the flag and closes it itself.
        std::lock_guard<std::mutex> g(lock);
        stopping = true;
        open = peers;
    }
    for (const PeerPtr &peer : open)
        ClosePeer(*peer);
    // Closing the listener makes the blocked accept fail, which ends AcceptLoop; without it the
    // join below would not return.
    if (listener != INVALID_SOCKET) {
        ::closesocket(listener);
        listener = INVALID_SOCKET;
    }
    if (acceptThread.joinable())
        acceptThread.join();
    // AcceptLoop appends to clientThreads, so the list is walked after that thread has ended. The
    // server's lock is not held here because each ReceiveLoop takes it on its way out.
    for (auto &t : clientThreads)
        if (t.joinable())
            t.join();
    clientThreads.clear();
    changed.notify_all();
}

void ConfServer::SetLog(LogSink sink) {
    std::lock_guard<std::mutex> g(lock);
    logSink = std::move(sink);
}

void ConfServer::SetAutoKeyAnswer(bool on) {
    std::lock_guard<std::mutex> g(lock);
    autoKeyAnswer = on;
}

// The delay is applied by HandlePacket to its automatic answers and by SendRaw, which Send uses;
// SendTo and SendToAll send at once.
void ConfServer::SetReplyDelay(unsigned ms) {
    std::lock_guard<std::mutex> g(lock);
    replyDelayMs = ms;
}

void ConfServer::SetAutoAliveAnswer(bool on) {
    std::lock_guard<std::mutex> g(lock);
    autoAliveAnswer = on;
}

void ConfServer::SetAliveDelay(unsigned ms) {
    std::lock_guard<std::mutex> g(lock);
    aliveDelayMs = ms;
}

void ConfServer::SetAutoLoginAnswer(bool on) {
    std::lock_guard<std::mutex> g(lock);
    autoLoginAnswer = on;
}

void ConfServer::SetLoginRefusal(uint16_t reason) {
    std::lock_guard<std::mutex> g(lock);
    loginRefusal = reason;
}

void ConfServer::SetLoginUserLevel(uint16_t level) {
    std::lock_guard<std::mutex> g(lock);
    loginUserLevel = level;
}

void ConfServer::SetOptionsRecord(std::vector<uint8_t> record) {
    // The stored record has a fixed size: a shorter one is filled up with zeros and a longer one
    // is cut, so 400 bytes become 310.
    record.resize(kOptionsRecordSize, 0);
    std::lock_guard<std::mutex> g(lock);
    optionsRecord = std::move(record);
}

std::vector<uint8_t> ConfServer::LoginAckBody(uint16_t userIndex, uint16_t level, uint16_t groupCode,
                                              const std::u16string &name) {
    std::vector<uint8_t> b(152, 0);
    wire::StoreLE16(b.data(), level);
    wire::StoreLE16(b.data() + 14, userIndex);
    wire::StoreLE16(b.data() + 18, groupCode);
    // At most 31 units are copied into the 32-unit field at offset 88. The last one ends at byte
    // 149, so bytes 150 and 151 stay zero and terminate even a cut name.
    for (size_t i = 0; i < 31 && i < name.size(); ++i)
        wire::StoreLE16(b.data() + 88 + 2 * i, static_cast<uint16_t>(name[i]));
    return b;
}

// Copies the settings under the lock and sends without it, because SendToPeer takes the same lock
// itself.
void ConfServer::AnswerLogin(const PeerPtr &peer, const ServerPacket &login) {
    uint16_t refusal, level, index;
    std::vector<uint8_t> options;
    {
        std::lock_guard<std::mutex> g(lock);
        refusal = loginRefusal;
        level = loginUserLevel;
        // An index is used up even by a refused login: if the first login is refused and the
        // second accepted, the accepted user gets 2.
        index = nextUserIndex++;
        options = optionsRecord;
    }
    if (refusal != 0) {
        SendToPeer(peer, wire::NAK_LOBY_LOGIN, {}, refusal);
        return;
    }
    // The name as the client sent it (offset 88, 32 units); the id (offset 24) when empty.
    std::u16string name = TextField(login.body, 88, 32);
    if (name.empty())
        name = TextField(login.body, 24, 32);
    // The group code occupies bytes 18 and 19, so a body shorter than 20 bytes counts as group 0.
    const uint16_t group = login.body.size() >= 20 ? wire::LoadLE16(login.body.data() + 18) : 0;
    SendToPeer(peer, wire::ACK_LOBY_LOGIN, LoginAckBody(index, level, group, name), 0);
    if (options.empty())
        options.assign(kOptionsRecordSize, 0);
    SendToPeer(peer, wire::INFO_SYSTEM_OPTION, options, 0);
}

std::vector<uint8_t> ConfServer::OptionsRecord() const {
    std::lock_guard<std::mutex> g(lock);
    return optionsRecord.empty() ? std::vector<uint8_t>(kOptionsRecordSize, 0) : optionsRecord;
}

// Each code has one handler: a later call replaces the earlier one, and an empty function switches
// it off because HandlePacket tests it before the call.
void ConfServer::OnPacket(uint16_t code, Handler handler) {
    std::lock_guard<std::mutex> g(lock);
    handlers[code] = std::move(handler);
}

// Takes the handler slot of onCode. The lambda owns its copy of the body, and it answers through
// Send, so the packet goes to the latest connection after the reply delay.
void ConfServer::Reply(uint16_t onCode, uint16_t replyCode, std::vector<uint8_t> body, uint16_t extra) {
    OnPacket(onCode, [replyCode, body = std::move(body), extra](ConfServer &server, const ServerPacket &) {
        server.Send(replyCode, body, extra);
    });
}

void ConfServer::Log(const std::string &line) {
    LogSink sink;
    {
        // The sink is copied under the lock and called after its release, since a sink that called
        // a locking method would otherwise deadlock. Several receive threads may be in the sink at
        // the same time.
        std::lock_guard<std::mutex> g(lock);
        sink = logSink;
    }
    if (sink)
        sink(line);
}

void ConfServer::AcceptLoop() {
    for (;;) {
        SOCKET s = ::accept(listener, nullptr, nullptr);
        if (s == INVALID_SOCKET)
            return; // listener closed
        // Turns off Nagle's algorithm, so that small packets are not held back to be merged with
        // later ones.
        BOOL noDelay = TRUE;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&noDelay), sizeof noDelay);
        auto peer = std::make_shared<Peer>();
        peer->socket = s;
        {
            std::lock_guard<std::mutex> g(lock);
            if (stopping) {
                ::closesocket(s);
                return;
            }
            // Counting up before use makes the first id 1 and keeps 0 free for "no client".
            peer->id = ++lastId;
            peers.push_back(peer);
            latestPeer = peer;
        }
        changed.notify_all();
        Log("client " + std::to_string(peer->id) + " connected");
        // The lambda's shared pointer keeps the Peer alive until its thread ends, even after it
        // has left the peers list. Finished threads stay in clientThreads until Stop joins them.
        clientThreads.emplace_back([this, peer] { ReceiveLoop(peer); });
    }
}

// Reads one client's stream until it ends, then does all the cleanup for that client. Stop and
// DropClient just close the socket and leave the rest to this method.
void ConfServer::ReceiveLoop(PeerPtr peer) {
    std::vector<uint8_t> buffer(wire::kWireBufferSize);
    size_t fill = 0;
    for (;;) {
        const int n = ::recv(peer->socket, reinterpret_cast<char *>(buffer.data() + fill),
                             static_cast<int>(buffer.size() - fill), 0);
        // Zero means the client closed its side; a negative value is an error, which is also what
        // a close by ClosePeer can cause here.
        if (n <= 0)
            break;
        fill += static_cast<size_t>(n);
        auto cut = wire::CutFrames(buffer.data(), fill, buffer.size(), [&](wire::PacketHeader &h) {
            HandlePacket(peer, h.bytes, h.TotalLength());
            return true;
        });
        // A framing error is noted for Errors(), and the loop carries on with whatever CutFrames
        // kept.
        if (cut.error != wire::FrameError::None) {
            std::lock_guard<std::mutex> g(lock);
            errors.push_back(std::string("framing: ") + wire::FrameErrorText(cut.error));
        }
        // TCP does not preserve packet boundaries, so the bytes of an incomplete frame stay at the
        // front and the next recv appends to them.
        fill = cut.kept;
    }
    ClosePeer(*peer);
    GoneHandler gone;
    {
        std::lock_guard<std::mutex> g(lock);
        // The peer leaves the list before the gone handler runs, so inside that handler UserOf and
        // SendTo no longer find this id.
        peers.erase(std::remove(peers.begin(), peers.end(), peer), peers.end());
        gone = goneHandler;
    }
    changed.notify_all();
    Log("client " + std::to_string(peer->id) + " gone");
    if (gone)
        gone(*this, peer->id);
}

void ConfServer::ClosePeer(Peer &peer) {
    std::lock_guard<std::mutex> g(peer.sendLock);
    // ReceiveLoop calls this again after Stop or DropClient has closed the socket, so a second
    // call must do nothing.
    if (peer.closed)
        return;
    peer.closed = true;
    ::shutdown(peer.socket, SD_BOTH);
    ::closesocket(peer.socket);
}

// Runs on the client's receive thread, so packets of one client are handled strictly in order and
// any wait in here holds up that client's next packet, but not other clients.
void ConfServer::HandlePacket(const PeerPtr &peer, const uint8_t *bytes, size_t total) {
    ServerPacket p;
    p.client = peer->id;
    p.raw.assign(bytes, bytes + total);
    const auto &h = *wire::PacketHeader::At(p.raw.data());
    p.code = h.Code();
    p.extra = h.Extra();
    p.pad = h.PadCount();
    // Unprotecting works on a separate copy, so p.raw keeps the bytes as they arrived.
    std::vector<uint8_t> payload(p.raw.begin() + wire::kHeaderSize, p.raw.end());
    // The extra byte keeps the buffer non-empty when the packet has no payload.
    std::vector<uint8_t> work(payload.size() + 1);
    uint32_t keys[wire::kSeedRoundKeyWords];
    {
        std::lock_guard<std::mutex> g(lock);
        // Copying the keys lets the deciphering run without the lock. Until the client has
        // announced its keys they are all zero.
        std::memcpy(keys, peer->keys, sizeof keys);
    }
    // Directions are named from the client's side: what it sends is outbound, and what this server
    // sends to it is inbound in BuildFor.
    const auto u = wire::UnprotectPayload(wire::OutboundProtection(p.code), p.pad, payload.data(),
                                          payload.size(), keys, work.data());
    // A packet that cannot be unprotected appears in Errors() alone: it is not recorded as
    // received, not answered and not passed to a handler.
    if (u.error != wire::UnprotectError::None) {
        std::lock_guard<std::mutex> g(lock);
        errors.push_back("packet " + std::to_string(p.code) + ": " + wire::UnprotectErrorText(u.error));
        return;
    }
    p.body.assign(u.plain, u.plain + u.length);

    bool answerKeys = false;
    bool answerAlive = false;
    bool answerLogin = false;
    unsigned aliveDelay = 0;
    Handler handler;
    unsigned delay = 0;
    {
        std::lock_guard<std::mutex> g(lock);
        // A key packet that is too short is still recorded, but it changes no keys and gets no
        // automatic answer. Valid keys are stored before the answer goes out and apply from the
        // next packet on.
        if (p.code == wire::CMD_SEED_KEY && p.body.size() >= wire::kSeedRoundKeyBytes) {
            for (size_t i = 0; i < wire::kSeedRoundKeyWords; ++i)
                peer->keys[i] = wire::LoadLE32(p.body.data() + 4 * i);
            answerKeys = autoKeyAnswer;
        }
        const bool login = p.code == wire::CMD_LOBY_LOGIN || p.code == wire::CMD_LOBY_LOGIN_UNENCRYPTED;
        if (login) {
            // Who the client says it is; the acceptance adds its index and level.
            peer->loginId = TextField(p.body, 24, 32);
            peer->loginName = TextField(p.body, 88, 32);
            peer->loginGroup = p.body.size() >= 20 ? wire::LoadLE16(p.body.data() + 18) : 0;
        }
        answerAlive = p.code == wire::CMD_SERVER_ALIVE && autoAliveAnswer;
        aliveDelay = aliveDelayMs;
        answerLogin = login && autoLoginAnswer;
        // Recording happens under the same lock as storing the keys and login fields, so a thread
        // woken by WaitForPacket finds those already updated.
        received.push_back(p);
        auto it = handlers.find(p.code);
        if (it != handlers.end())
            handler = it->second;
        delay = replyDelayMs;
    }
    changed.notify_all();
    char line[112];
    std::snprintf(line, sizeof line, "recv client %u code %u extra %u body %zu",
                  static_cast<unsigned>(p.client), p.code, p.extra, p.body.size());
    // The first bytes of the body in hexadecimal, for drivers that check what a client answered.
    std::string shown = line;
    static const char digits[] = "0123456789abcdef";
    if (!p.body.empty())
        shown += " :";
    // At most 32 bytes are shown, each as its high and then its low four bits: 0x2f gives index 2
    // and index 15, printed as "2f".
    for (size_t i = 0; i < p.body.size() && i < 32; ++i) {
        shown += ' ';
        shown += digits[p.body[i] >> 4];
        shown += digits[p.body[i] & 15];
    }
    Log(shown);
    if (answerKeys) {
        if (delay)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        SendToPeer(peer, wire::ACK_SEED_KEY, wire::body::SeedKey(serverKeys), 0);
    }
    if (answerAlive) {
        // The two delays add up: an alive delay of 200 and a reply delay of 50 wait 250 ms.
        if (aliveDelay + delay)
            std::this_thread::sleep_for(std::chrono::milliseconds(aliveDelay + delay));
        SendToPeer(peer, wire::ACK_SERVER_ALIVE, {}, 0);
    }
    if (answerLogin) {
        if (delay)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        AnswerLogin(peer, p);
    }
    // The handler comes after the automatic answers and does not replace them. A script that wants
    // to answer logins itself has to switch off SetAutoLoginAnswer first, or the client gets both
    // answers.
    if (handler)
        handler(*this, p);
}

// Looks at the latest connection alone: once that one has gone, this waits for a new one even if
// older clients are still connected.
bool ConfServer::WaitForClient(unsigned timeoutMs) {
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] {
        return latestPeer && std::find(peers.begin(), peers.end(), latestPeer) != peers.end();
    });
}

bool ConfServer::WaitForClients(size_t count, unsigned timeoutMs) {
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return peers.size() >= count; });
}

std::vector<ClientId> ConfServer::Clients() const {
    std::lock_guard<std::mutex> g(lock);
    std::vector<ClientId> ids;
    for (const PeerPtr &peer : peers)
        ids.push_back(peer->id);
    return ids;
}

ClientId ConfServer::LatestClient() const {
    std::lock_guard<std::mutex> g(lock);
    return latestPeer && std::find(peers.begin(), peers.end(), latestPeer) != peers.end() ? latestPeer->id
                                                                                          : 0;
}

std::optional<ConfServer::ClientUser> ConfServer::UserOf(ClientId client) const {
    std::lock_guard<std::mutex> g(lock);
    const PeerPtr peer = FindPeer(client);
    return peer ? peer->user : std::nullopt;
}

void ConfServer::OnClientGone(GoneHandler handler) {
    std::lock_guard<std::mutex> g(lock);
    goneHandler = std::move(handler);
}

ConfServer::PeerPtr ConfServer::FindPeer(ClientId client) const {
    for (const PeerPtr &peer : peers)
        if (peer->id == client)
            return peer;
    return nullptr;
}

// Ids start at 1, so 0 can stand for any client here.
bool ConfServer::WaitForPacket(uint16_t code, unsigned timeoutMs, ServerPacket *out) {
    return WaitForPacketFrom(0, code, timeoutMs, out);
}

bool ConfServer::WaitForPacketFrom(ClientId client, uint16_t code, unsigned timeoutMs, ServerPacket *out) {
    std::unique_lock<std::mutex> g(lock);
    // Points into the received list, which stays valid because wait_for returns with the lock held
    // and the copy is made before it is released.
    const ServerPacket *found = nullptr;
    const bool ok = changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] {
        for (const auto &p : received)
            if (p.code == code && (client == 0 || p.client == client)) {
                found = &p;
                return true;
            }
        return false;
    });
    if (ok && out)
        *out = *found;
    return ok;
}

std::vector<ServerPacket> ConfServer::Received() const {
    std::lock_guard<std::mutex> g(lock);
    return received;
}

size_t ConfServer::CountOf(uint16_t code) const {
    std::lock_guard<std::mutex> g(lock);
    size_t n = 0;
    for (const auto &p : received)
        n += p.code == code;
    return n;
}

// Later waits and counts start afresh from here; the entries in Errors() are kept.
void ConfServer::ClearReceived() {
    std::lock_guard<std::mutex> g(lock);
    received.clear();
}

std::vector<std::string> ConfServer::Errors() const {
    std::lock_guard<std::mutex> g(lock);
    return errors;
}

// Chooses the key set by the code's protection: the server's round keys for ServerKeys, otherwise
// this peer's. The caller holds the lock because the peer's keys can change when a new key packet
// arrives.
std::vector<uint8_t> ConfServer::BuildFor(const Peer &peer, uint16_t code, const std::vector<uint8_t> &body,
                                          uint16_t extra) const {
    const wire::Protection p = wire::InboundProtection(code);
    const uint32_t *keys = p == wire::Protection::ServerKeys ? serverKeys : peer.keys;
    std::vector<uint8_t> out(wire::kHeaderSize + wire::ProtectedLength(p, body.size()));
    wire::ProtectPacket(out.data(), code, extra, p, body.data(), body.size(), keys);
    return out;
}

// After the latest client has gone its keys are still used, since latestPeer is kept.
std::vector<uint8_t> ConfServer::BuildPacket(uint16_t code, const std::vector<uint8_t> &body,
                                             uint16_t extra) const {
    std::lock_guard<std::mutex> g(lock);
    static const Peer none; // no client yet: zero client keys
    return BuildFor(latestPeer ? *latestPeer : none, code, body, extra);
}

bool ConfServer::Send(uint16_t code, const std::vector<uint8_t> &body, uint16_t extra) {
    return SendRaw(BuildPacket(code, body, extra));
}

bool ConfServer::SendTo(ClientId client, uint16_t code, const std::vector<uint8_t> &body, uint16_t extra) {
    PeerPtr peer;
    {
        std::lock_guard<std::mutex> g(lock);
        peer = FindPeer(client);
    }
    return peer && SendToPeer(peer, code, body, extra);
}

size_t ConfServer::SendToAll(uint16_t code, const std::vector<uint8_t> &body, uint16_t extra) {
    std::vector<PeerPtr> all;
    {
        std::lock_guard<std::mutex> g(lock);
        // The list is copied because SendToPeer locks for itself. A client that disconnects
        // meanwhile fails its send and is not counted.
        all = peers;
    }
    size_t reached = 0;
    for (const PeerPtr &peer : all)
        reached += SendToPeer(peer, code, body, extra) ? 1 : 0;
    return reached;
}

// Builds the packet under the lock but sends it outside, so a client that is slow to read does not
// block the rest of the server.
bool ConfServer::SendToPeer(const PeerPtr &peer, uint16_t code, const std::vector<uint8_t> &body,
                            uint16_t extra) {
    std::vector<uint8_t> bytes;
    {
        std::lock_guard<std::mutex> g(lock);
        bytes = BuildFor(*peer, code, body, extra);
        // Bytes 14 and 15 hold the index, hence the minimum of 16. The identity is stored before
        // the send, so UserOf already knows it when the client reacts to the acceptance.
        if (code == wire::ACK_LOBY_LOGIN && body.size() >= 16) {
            // The identity the client now has, whoever scripted the acceptance.
            ClientUser user;
            user.level = wire::LoadLE16(body.data());
            user.index = wire::LoadLE16(body.data() + 14);
            user.group = peer->loginGroup;
            user.id = peer->loginId;
            user.name = peer->loginName;
            peer->user = user;
        }
    }
    const bool sent = SendBytes(*peer, bytes);
    char line[112];
    std::snprintf(line, sizeof line, "send client %u code %u extra %u body %zu%s",
                  static_cast<unsigned>(peer->id), code, extra, body.size(), sent ? "" : " failed");
    Log(line);
    return sent;
}

bool ConfServer::SendRaw(const std::vector<uint8_t> &bytes) {
    PeerPtr peer;
    unsigned delay;
    {
        std::lock_guard<std::mutex> g(lock);
        peer = latestPeer;
        delay = replyDelayMs;
    }
    if (!peer)
        return false;
    // The wait happens without the lock; if the connection is closed during it, SendBytes returns
    // false.
    if (delay)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return SendBytes(*peer, bytes);
}

// Holds sendLock for the whole loop, so packets sent from different threads cannot mix on the
// wire.
bool ConfServer::SendBytes(Peer &peer, const std::vector<uint8_t> &bytes) {
    std::lock_guard<std::mutex> g(peer.sendLock);
    if (peer.closed)
        return false;
    size_t at = 0;
    while (at < bytes.size()) {
        const int n = ::send(peer.socket, reinterpret_cast<const char *>(bytes.data() + at),
                             static_cast<int>(bytes.size() - at), 0);
        if (n <= 0)
            return false;
        // send may take just part of the data: if 600 of 1000 bytes go out, the next round starts
        // at 600 with 400 left.
        at += static_cast<size_t>(n);
    }
    return true;
}

// Closes the socket and returns; the client leaves the list, and the gone handler runs, a little
// later on its receive thread.
void ConfServer::DropClient() {
    PeerPtr peer;
    {
        std::lock_guard<std::mutex> g(lock);
        peer = latestPeer;
    }
    if (peer)
        ClosePeer(*peer);
}

void ConfServer::DropClient(ClientId client) {
    PeerPtr peer;
    {
        std::lock_guard<std::mutex> g(lock);
        peer = FindPeer(client);
    }
    if (peer)
        ClosePeer(*peer);
}

bool ConfServer::HasClient() const {
    return LatestClient() != 0;
}

// Gives zeros if no client has ever connected, and the last client's keys even after it has gone.
std::vector<uint32_t> ConfServer::ClientRoundKeys() const {
    std::lock_guard<std::mutex> g(lock);
    if (!latestPeer)
        return std::vector<uint32_t>(wire::kSeedRoundKeyWords, 0);
    return std::vector<uint32_t>(latestPeer->keys, latestPeer->keys + wire::kSeedRoundKeyWords);
}
std::vector<uint32_t> ConfServer::ServerRoundKeys() const {
    std::lock_guard<std::mutex> g(lock);
    return std::vector<uint32_t>(serverKeys, serverKeys + wire::kSeedRoundKeyWords);
}

} // namespace standin

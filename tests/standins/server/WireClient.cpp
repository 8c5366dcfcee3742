/*
 * Plays the client's side of the protocol over a loopback TCP socket. Connect starts a receive
 * thread, announces this side's round keys and returns once the server's have arrived. The receive
 * thread cuts the stream into frames, deciphers each and appends it to a list under the lock;
 * WaitFor sleeps on the condition variable until that list holds what the test asked for. Send
 * runs on the caller's thread and uses only this side's keys, so it never takes the lock.
 */
#include "WireClient.h"

#include "net/wire/Framing.h"
#include "net/wire/Protection.h"
#include "net/wire/ProtocolCodes.h"
#include "net/wire/SenderBodies.h"
#include "net/wire/WireBytes.h"

#include <ws2tcpip.h>

#include <chrono>
#include <cstring>

namespace standintest {

WireClient::WireClient() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    uint8_t key[16];
    // A fixed key makes every run send the same bytes. The largest value, at i = 15, is 49 + 105 =
    // 154, so the cast loses nothing.
    for (size_t i = 0; i < sizeof key; ++i)
        key[i] = static_cast<uint8_t>(0x31 + 7 * i);
    wire::SeedRoundKey(ownKeys, key);
}

WireClient::~WireClient() {
    // Close must come before the join: it ends the recv that the receive thread is blocked in.
    // Without it the join could wait forever.
    Close();
    if (receiver.joinable())
        receiver.join();
    ::WSACleanup();
}

bool WireClient::Connect(uint16_t port, unsigned timeoutMs) {
    socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (socket == INVALID_SOCKET || ::connect(socket, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        return false;
    receiver = std::thread([this] { ReceiveLoop(); });
    if (!Send(wire::CMD_SEED_KEY, wire::body::SeedKey(ownKeys)))
        return false;
    std::unique_lock<std::mutex> g(lock);
    // The predicate is tested before the first sleep, so keys that arrived before this line still
    // count.
    return changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return haveServerKeys; });
}

bool WireClient::Login(const std::u16string &id, const std::u16string &name, unsigned timeoutMs) {
    // The wait also accepts a matching packet recorded earlier, so call Forget before logging in a
    // second time.
    return Send(wire::CMD_LOBY_LOGIN, wire::body::Login(id, name, u"pw", 7)) &&
           WaitFor(wire::ACK_LOBY_LOGIN, timeoutMs);
}

bool WireClient::Send(uint16_t code, const std::vector<uint8_t> &body, uint16_t extra) {
    const wire::Protection p = wire::OutboundProtection(code);
    std::vector<uint8_t> out(wire::kHeaderSize + wire::ProtectedLength(p, body.size()));
    wire::ProtectPacket(out.data(), code, extra, p, body.data(), body.size(), ownKeys);
    size_t at = 0;
    // send may take only part of the packet, so the loop goes on from the first unsent byte.
    while (at < out.size()) {
        const int n = ::send(socket, reinterpret_cast<const char *>(out.data() + at),
                             static_cast<int>(out.size() - at), 0);
        if (n <= 0)
            return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

void WireClient::Close() {
    if (socket != INVALID_SOCKET) {
        ::shutdown(socket, SD_BOTH);
        ::closesocket(socket);
        // Resetting the handle lets the destructor call Close again after a test already has.
        socket = INVALID_SOCKET;
    }
}

void WireClient::ReceiveLoop() {
    std::vector<uint8_t> buffer(wire::kWireBufferSize);
    size_t fill = 0;
    // Close overwrites the member from another thread, so the loop keeps its own copy of the
    // handle.
    const SOCKET s = socket;
    for (;;) {
        const int n = ::recv(s, reinterpret_cast<char *>(buffer.data() + fill),
                             static_cast<int>(buffer.size() - fill), 0);
        if (n <= 0)
            return;
        fill += static_cast<size_t>(n);
        const auto cut = wire::CutFrames(buffer.data(), fill, buffer.size(), [&](wire::PacketHeader &h) {
            Received r;
            r.code = h.Code();
            r.extra = h.Extra();
            const wire::Protection p = wire::InboundProtection(r.code);
            // The extra byte keeps the buffer non-empty, and its pointer usable, when a packet is
            // only a header.
            std::vector<uint8_t> work(h.TotalLength() - wire::kHeaderSize + 1);
            // Held from here because deciphering may read serverKeys, which the key packet below
            // rewrites.
            std::lock_guard<std::mutex> g(lock);
            const auto u =
                wire::UnprotectPayload(p, h.PadCount(), h.Payload(), h.TotalLength() - wire::kHeaderSize,
                                       p == wire::Protection::ServerKeys ? serverKeys : ownKeys, work.data());
            if (u.error != wire::UnprotectError::None)
                return true;
            r.body.assign(u.plain, u.plain + u.length);
            // 32 round keys of 4 bytes make 128; the last is read from offset 124.
            if (r.code == wire::ACK_SEED_KEY && r.body.size() >= 128) {
                for (size_t i = 0; i < 32; ++i)
                    serverKeys[i] = wire::LoadLE32(r.body.data() + 4 * i);
                haveServerKeys = true;
            }
            packets.push_back(std::move(r));
            changed.notify_all();
            return true;
        });
        if (cut.error != wire::FrameError::None)
            return;
        // The unconsumed bytes stay in the buffer, and the next recv appends after them.
        fill = cut.kept;
    }
}

bool WireClient::WaitFor(uint16_t code, unsigned timeoutMs, Received *out, size_t count) {
    std::unique_lock<std::mutex> g(lock);
    const Received *last = nullptr;
    // Each wake recounts from the start of the list. With count 2 and codes 201, 300, 201, the
    // third packet is the match.
    const bool ok = changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] {
        size_t seen = 0;
        for (const Received &r : packets)
            if (r.code == code && ++seen == count) {
                last = &r;
                return true;
            }
        return false;
    });
    // The pointer into the list is still good here because the lock has been held since the
    // predicate found it.
    if (ok && out)
        *out = *last;
    return ok;
}

std::vector<uint16_t> WireClient::Codes() const {
    std::lock_guard<std::mutex> g(lock);
    std::vector<uint16_t> codes;
    for (const Received &r : packets)
        codes.push_back(r.code);
    return codes;
}

std::vector<Received> WireClient::Packets() const {
    std::lock_guard<std::mutex> g(lock);
    return packets;
}

void WireClient::Forget() {
    std::lock_guard<std::mutex> g(lock);
    packets.clear();
}

} // namespace standintest

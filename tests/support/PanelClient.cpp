/*
 * Talks to a panel server over a loopback TCP socket. Requests are built as byte frames and pushed
 * out whole by SendRaw; answers come back as a stream that Receive gathers in pending until one
 * full frame can be cut off. ReceiveWord and Ask sit on top of Receive and match answers by word,
 * putting the others in skipped. Connect must come before sending or receiving, and Close drops
 * half-read bytes but keeps skipped and raw.
 */
#include "PanelClient.h"
#include "PanelRequestFrame.h"

#include <ws2tcpip.h>

namespace testsupport {

// Low byte first: 34 12 gives 0x1234, and bytes past the second are ignored. Without data the
// value is 0xFFFF, as it is for the bytes FF FF.
uint16_t PanelAnswer::Value() const {
    if (data.size() == 1)
        return data[0];
    if (data.size() >= 2)
        return static_cast<uint16_t>(data[0] | data[1] << 8);
    return 0xFFFF;
}

PanelClient::PanelClient() {
    WSADATA data{};
    winsock = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

PanelClient::~PanelClient() {
    Close();
    if (winsock)
        ::WSACleanup();
}

bool PanelClient::Connect(uint16_t port) {
    Close();
    socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

void PanelClient::Close() {
    if (socket != INVALID_SOCKET)
        ::closesocket(socket);
    socket = INVALID_SOCKET;
    pending.clear();
}

std::vector<uint8_t> PanelClient::Frame(char type, const std::string &word,
                                        const std::vector<uint8_t> &args) {
    return PanelRequestFrame(type, word, args);
}

std::vector<uint8_t> PanelClient::Fields(const std::vector<std::string> &fields) {
    std::vector<uint8_t> out;
    for (const std::string &f : fields) {
        out.insert(out.end(), f.begin(), f.end());
        out.push_back(0);
    }
    return out;
}

bool PanelClient::SendRaw(const std::vector<uint8_t> &bytes) {
    size_t sent = 0;
    // send may take only part of the bytes, so the rest is offered again from sent onwards.
    while (sent < bytes.size()) {
        const int n = ::send(socket, reinterpret_cast<const char *>(bytes.data() + sent),
                             static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool PanelClient::Send(char type, const std::string &word, const std::vector<uint8_t> &args) {
    return SendRaw(Frame(type, word, args));
}

std::optional<PanelAnswer> PanelClient::Receive(unsigned timeoutMs) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        // What is already buffered is tried before the clock, so a timeout of 0 still returns a
        // complete frame from pending.
        if (pending.size() >= 4) {
            const size_t length = static_cast<size_t>(pending[2] | pending[3] << 8);
            if (length >= 6 && pending.size() >= length) {
                raw.emplace_back(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
                PanelAnswer a;
                a.type = pending[1];
                // With length 9 and the word OK the space is at 6, so the word is bytes 4 and 5
                // and the data is the one byte at 7; the CR at 8 is left out.
                size_t space = 4;
                while (space < length && pending[space] != ' ')
                    ++space;
                a.word.assign(pending.begin() + 4, pending.begin() + static_cast<std::ptrdiff_t>(space));
                if (space + 1 < length)
                    a.data.assign(pending.begin() + static_cast<std::ptrdiff_t>(space) + 1,
                                  pending.begin() + static_cast<std::ptrdiff_t>(length) - 1);
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
                return a;
            }
        }
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= timeoutMs || socket == INVALID_SOCKET)
            return std::nullopt;
        fd_set read;
        FD_ZERO(&read);
        FD_SET(socket, &read);
        // Waits in slices of 100 ms at most, given in microseconds: with 250 ms allowed and 180
        // gone, 70000.
        timeval wait{0, static_cast<long>((timeoutMs - elapsed < 100 ? timeoutMs - elapsed : 100) * 1000)};
        if (::select(0, &read, nullptr, nullptr, &wait) <= 0)
            continue;
        char buffer[4096];
        const int n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            return std::nullopt;
        pending.insert(pending.end(), buffer, buffer + n);
    }
}

std::optional<PanelAnswer> PanelClient::ReceiveWord(const std::string &word, unsigned timeoutMs) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= timeoutMs)
            return std::nullopt;
        // Each call gets only the time left, so a stream of other answers can't stretch the total.
        auto a = Receive(timeoutMs - elapsed);
        if (!a)
            return std::nullopt;
        if (a->word == word)
            return a;
        skipped.push_back(*a);
    }
}

std::optional<PanelAnswer> PanelClient::Ask(char type, const std::string &word,
                                            const std::vector<uint8_t> &args, unsigned timeoutMs) {
    if (!Send(type, word, args))
        return std::nullopt;
    return ReceiveWord(word, timeoutMs);
}

// A closed connection counts as silence too, and an answer that does arrive is consumed and stays
// only in raw.
bool PanelClient::Silent(unsigned timeoutMs) {
    return !Receive(timeoutMs).has_value();
}

bool PanelClient::WaitForClose(unsigned timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (socket != INVALID_SOCKET && ::GetTickCount() - start < timeoutMs) {
        fd_set read;
        FD_ZERO(&read);
        FD_SET(socket, &read);
        timeval wait{0, 100 * 1000};
        if (::select(0, &read, nullptr, nullptr, &wait) <= 0)
            continue;
        char buffer[4096];
        const int n = ::recv(socket, buffer, sizeof buffer, 0);
        // 0 is an orderly close, a negative value a reset or another error: both count as closed.
        if (n <= 0)
            return true;
        // Kept for a later Receive, which parses pending before it looks at the socket.
        pending.insert(pending.end(), buffer, buffer + n);
    }
    return false;
}

uint16_t FreeLoopbackPort() {
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 0;
    uint16_t port = 0;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Port 0 in the zeroed address asks the system to pick a free one, which getsockname then
    // reads back. The socket is closed before returning, so another process may take the port
    // first.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (s != INVALID_SOCKET && ::bind(s, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (s != INVALID_SOCKET)
        ::closesocket(s);
    ::WSACleanup();
    return port;
}

} // namespace testsupport

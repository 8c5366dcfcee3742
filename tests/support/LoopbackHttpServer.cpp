/*
 * Serves registered resources over HTTP from one background thread, bound to loopback. Start opens
 * the listener and launches the thread, which accepts a connection, reads the request up to the
 * blank line, sends the reply and closes. Resources and counters are shared with the test thread
 * under the lock. Waits are cut into 50 ms slices so that the destructor's stop flag is noticed
 * quickly.
 */
#include "LoopbackHttpServer.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>

namespace testsupport {

namespace {
// The body goes out in steps on a non-blocking socket, so a stop is seen between them.
constexpr size_t kSendStep = 16 * 1024;
} // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The flag is set before the listener closes, so the loop ends instead of going on to select
    // on a closed socket.
    stopping = true;
    if (listener != INVALID_SOCKET)
        ::closesocket(listener);
    if (thread.joinable())
        thread.join();
    ::WSACleanup();
}

bool LoopbackHttpServer::Start() {
    listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET)
        return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so parallel runs don't collide; getsockname then
    // reads the choice back for Url.
    address.sin_port = 0;
    int size = sizeof(address);
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 8) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return false;
    port = ntohs(address.sin_port);
    thread = std::thread([this] { Loop(); });
    return true;
}

// May be called while the server runs. A reply already under way keeps its own copy, so a
// replacement takes effect from the next request.
void LoopbackHttpServer::Serve(const std::string &path, Resource resource) {
    std::lock_guard<std::mutex> guard(lock);
    resources[path] = std::move(resource);
}

// Call after Start, which sets the port. The path is widened character by character, which suits
// ASCII paths.
std::wstring LoopbackHttpServer::Url(const std::string &path) const {
    return L"http://127.0.0.1:" + std::to_wstring(port) + std::wstring(path.begin(), path.end());
}

// Counts HEAD requests and those answered with 404 too, since the counter rises before the lookup.
int LoopbackHttpServer::Requests(const std::string &path) const {
    std::lock_guard<std::mutex> guard(lock);
    const auto it = requests.find(path);
    return it == requests.end() ? 0 : it->second;
}

size_t LoopbackHttpServer::BodyBytesSent(const std::string &path) const {
    std::lock_guard<std::mutex> guard(lock);
    const auto it = sent.find(path);
    return it == sent.end() ? 0 : it->second;
}

void LoopbackHttpServer::Loop() {
    while (!stopping) {
        fd_set read;
        FD_ZERO(&read);
        FD_SET(listener, &read);
        // 50,000 microseconds.
        timeval wait = {0, 50000};
        if (::select(0, &read, nullptr, nullptr, &wait) <= 0)
            continue;
        const SOCKET client = ::accept(listener, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            continue;
        // One connection at a time is enough: the installer downloads one file after another.
        Answer(client);
        ::closesocket(client);
    }
}

// False means the server is stopping or select failed; a client that is merely slow keeps the wait
// going.
bool LoopbackHttpServer::WaitWritable(SOCKET client) const {
    while (!stopping) {
        fd_set write;
        FD_ZERO(&write);
        FD_SET(client, &write);
        timeval wait = {0, 50000};
        const int ready = ::select(0, nullptr, &write, nullptr, &wait);
        if (ready < 0)
            return false;
        if (ready > 0)
            return true;
    }
    return false;
}

void LoopbackHttpServer::Answer(SOCKET client) {
    std::string request;
    char buffer[2048];
    // A client that connects but never completes its request would otherwise block later
    // connections, as they are answered in turn.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 &&
           std::chrono::steady_clock::now() < deadline && !stopping) {
        fd_set read;
        FD_ZERO(&read);
        FD_SET(client, &read);
        timeval wait = {0, 50000};
        if (::select(0, &read, nullptr, nullptr, &wait) <= 0)
            continue;
        const int got = ::recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        request.append(buffer, static_cast<size_t>(got));
    }
    // For "GET /a.bin HTTP/1.1" the spaces are at 3 and 10, so the path is the 6 characters from
    // 4, "/a.bin".
    const size_t space = request.find(' ');
    const size_t end = space == std::string::npos ? std::string::npos : request.find(' ', space + 1);
    if (end == std::string::npos)
        return;
    const std::string path = request.substr(space + 1, end - space - 1);
    Resource resource;
    {
        // The resource is copied out so that the lock isn't held during a slow send.
        std::lock_guard<std::mutex> guard(lock);
        ++requests[path];
        const auto it = resources.find(path);
        if (it == resources.end())
            resource.status = 404;
        else
            resource = it->second;
    }
    const bool head = request.compare(0, 5, "HEAD ") == 0;
    u_long nonBlocking = 1;
    ::ioctlsocket(client, FIONBIO, &nonBlocking);
    const std::string header = "HTTP/1.1 " + std::to_string(resource.status) +
                               (resource.status == 200 ? " OK" : " Not Found") +
                               "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                               std::to_string(resource.body.size()) + "\r\nConnection: close\r\n\r\n";
    // A HEAD request ends here, having received the Content-Length of the full body but no body.
    if (::send(client, header.data(), static_cast<int>(header.size()), 0) !=
            static_cast<int>(header.size()) ||
        head)
        return;
    // No chunk size means the whole body, which the send step still caps: 40,000 bytes go out as
    // at most 16,384, 16,384 and 7,232.
    const size_t chunk = resource.chunkBytes ? resource.chunkBytes : resource.body.size();
    for (size_t at = 0; at < resource.body.size() && !stopping;) {
        // A client that stops reading (a size query closed early, a connection kept in a pool)
        // must not hold this thread in send() past the test's end.
        if (!WaitWritable(client))
            return;
        const size_t n = std::min({chunk, resource.body.size() - at, kSendStep});
        const int put = ::send(client, resource.body.data() + at, static_cast<int>(n), 0);
        // The socket can fill up again after select reported it writable; the same offset is then
        // tried again.
        if (put == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK)
            continue;
        if (put <= 0)
            return;
        at += static_cast<size_t>(put);
        {
            std::lock_guard<std::mutex> guard(lock);
            // Updated after each send, so a test can watch progress or see how much went out
            // before a client broke off.
            sent[path] += static_cast<size_t>(put);
        }
        if (resource.chunkDelayMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(resource.chunkDelayMs));
    }
    ::shutdown(client, SD_SEND);
}

} // namespace testsupport

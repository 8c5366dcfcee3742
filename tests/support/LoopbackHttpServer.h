// A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, on its own thread, for download
// tests: each path answers a status and a body (a 404 too carries its length), optionally
// slowly, a chunk at a time. It counts the requests per path and the body bytes it could send.
// Every response closes its connection. Stops (and joins) at destruction.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class LoopbackHttpServer {
public:
    struct Resource {
        int status = 200;
        std::string body;
        size_t chunkBytes = 0; // 0: all at once
        unsigned chunkDelayMs = 0;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    bool Start();
    void Serve(const std::string &path, Resource resource);
    unsigned short Port() const { return port; }
    // "http://127.0.0.1:<port><path>"
    std::wstring Url(const std::string &path) const;
    int Requests(const std::string &path) const;
    size_t BodyBytesSent(const std::string &path) const;

private:
    void Loop();
    void Answer(SOCKET client);
    bool WaitWritable(SOCKET client) const;

    SOCKET listener = INVALID_SOCKET;
    unsigned short port = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
    mutable std::mutex lock;
    std::map<std::string, Resource> resources;
    std::map<std::string, int> requests;
    std::map<std::string, size_t> sent;
};

} // namespace testsupport

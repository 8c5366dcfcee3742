// A raw protocol client for tests of the stand-in server: a loopback socket that sends the key
// announcement (20) with round keys of its own, takes the server's round keys from 21, and then
// sends any code protected as the client does and deciphers everything it receives (the
// server's or its own keys by code). Its receive thread records the packets; the test thread
// waits for them.
#pragma once

#include <winsock2.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace standintest {

struct Received {
    uint16_t code = 0;
    uint16_t extra = 0;
    std::vector<uint8_t> body;
};

class WireClient {
public:
    WireClient();
    ~WireClient();
    WireClient(const WireClient &) = delete;
    WireClient &operator=(const WireClient &) = delete;

    // Connects and exchanges the keys; false when either fails.
    bool Connect(uint16_t port, unsigned timeoutMs = 5000);
    // Logs in (200) and waits for the acceptance (201).
    bool Login(const std::u16string &id, const std::u16string &name, unsigned timeoutMs = 5000);
    bool Send(uint16_t code, const std::vector<uint8_t> &body, uint16_t extra = 0);
    // Ends the connection from this side.
    void Close();

    // Waits until `count` packets of the code have arrived since the last Forget; the last
    // of them when asked.
    bool WaitFor(uint16_t code, unsigned timeoutMs, Received *out = nullptr, size_t count = 1);
    // The codes received since the last Forget, in order; and the packets themselves.
    std::vector<uint16_t> Codes() const;
    std::vector<Received> Packets() const;
    void Forget();

private:
    void ReceiveLoop();

    SOCKET socket = INVALID_SOCKET;
    std::thread receiver;
    uint32_t ownKeys[32] = {};
    mutable std::mutex lock; // guards the members below
    std::condition_variable changed;
    uint32_t serverKeys[32] = {};
    bool haveServerKeys = false;
    std::vector<Received> packets;
};

} // namespace standintest

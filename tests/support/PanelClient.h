// A control panel for tests: connects to the client's panel server on 127.0.0.1, sends frames
// as a panel does (big-endian length) and reads the answers (little-endian length).
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct PanelAnswer {
    uint8_t type = 0; // 'A' or 'N'
    std::string word;
    std::vector<uint8_t> data; // between the ' ' and the CR
    uint16_t Value() const;    // the byte, or the u16 little-endian value
};

class PanelClient {
public:
    PanelClient();
    ~PanelClient();
    PanelClient(const PanelClient &) = delete;
    PanelClient &operator=(const PanelClient &) = delete;

    // Connects (the server may accept later: a second panel waits in its queue).
    bool Connect(uint16_t port);
    void Close();
    // The bytes of a panel's frame: '@', type, big-endian length, word, ' ', args, CR.
    static std::vector<uint8_t> Frame(char type, const std::string &word, const std::vector<uint8_t> &args);
    // Fields: each UTF-8 text followed by a NUL.
    static std::vector<uint8_t> Fields(const std::vector<std::string> &fields);
    bool SendRaw(const std::vector<uint8_t> &bytes);
    bool Send(char type, const std::string &word, const std::vector<uint8_t> &args = {});
    // The next answer, or none within the time.
    std::optional<PanelAnswer> Receive(unsigned timeoutMs);
    // Answers until one with this word arrives (others are kept in skipped); none on timeout.
    std::optional<PanelAnswer> ReceiveWord(const std::string &word, unsigned timeoutMs);
    // Sends and waits for the answer with the same word.
    std::optional<PanelAnswer> Ask(char type, const std::string &word, const std::vector<uint8_t> &args,
                                   unsigned timeoutMs);
    // True when nothing arrives within the time.
    bool Silent(unsigned timeoutMs);
    // True when the server closes the connection within the time (answers still arriving are
    // kept in skipped).
    bool WaitForClose(unsigned timeoutMs);
    std::vector<PanelAnswer> skipped;
    // Every frame received so far, raw.
    std::vector<std::vector<uint8_t>> raw;

private:
    SOCKET socket = INVALID_SOCKET;
    std::vector<uint8_t> pending;
    bool winsock = false;
};

// A loopback TCP port that was free a moment ago.
uint16_t FreeLoopbackPort();

} // namespace testsupport

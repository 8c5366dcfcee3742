// A reader of the printer pipe on a thread of its own, as the client reads it: it opens the pipe
// as soon as it exists, reads once up to 2048 bytes, closes, and goes on until it has the
// records it waits for or its time is up. It also notes who the pipe lets read.
#pragma once

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

namespace printertest {

class PipeReader {
public:
    struct Reader {
        std::wstring sid;
        ACCESS_MASK access;
    };
    // readDelayMs: how long it waits between opening the pipe and reading it; startDelayMs: how
    // long before it first looks for the pipe.
    PipeReader(size_t records, DWORD timeoutMs, DWORD readDelayMs = 0, DWORD startDelayMs = 0);
    ~PipeReader();
    PipeReader(const PipeReader &) = delete;
    PipeReader &operator=(const PipeReader &) = delete;

    // Waits for the thread to end; then the results below are complete.
    void Join();
    std::vector<std::vector<BYTE>> records;
    std::vector<Reader> readers; // the allowing entries of the pipe's DACL, as first seen
    int failedReads = 0;

private:
    void Run(size_t wanted, DWORD timeoutMs, DWORD readDelayMs, DWORD startDelayMs);
    std::thread thread;
};

// The user running the test: the string form of its SID, and its name as the spooler gives a
// job's owner.
std::wstring CurrentUserSid();
std::string CurrentUserName();

} // namespace printertest

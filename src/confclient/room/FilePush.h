// The sending end of a file push: a worker thread reads the file in 1372-byte chunks and hands
// each to the connection, with one chunk in flight (it waits until the room control window says
// the chunk went out) and at most 131072 bytes in any second. The room control window owns it,
// starts it, confirms chunks, cancels it and joins it; the thread touches only the file, the
// event, the cancel flag and the callbacks it was given.
#pragma once

#include "classlib/Unique.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class CFilePushSender {
public:
    static constexpr UINT kChunk = 1372;
    static constexpr uint32_t kBytesPerSecond = 131072;

    struct Hooks {
        // Queues one chunk for the server; false while no connection exists (nothing was sent).
        std::function<bool(const BYTE *data, UINT length)> sendChunk;
        // The push is over on the thread's side: start the end timer with this many ms.
        std::function<void(UINT ms)> endPush;
        // The file could not be opened by the thread (the offer was already announced).
        std::function<void()> openFailed;
        // The clock and the pause of the pacing (GetTickCount and Sleep unless a test sets them).
        std::function<DWORD()> tick;
        std::function<void(DWORD ms)> sleep;
    };

    explicit CFilePushSender(Hooks hooks);
    ~CFilePushSender(); // cancels and joins
    CFilePushSender(const CFilePushSender &) = delete;
    CFilePushSender &operator=(const CFilePushSender &) = delete;

    BOOL Start(const std::wstring &path);
    // A chunk went out: the thread may send the next.
    void OnChunkSent();
    // Stops the thread at its next step; a waiting thread wakes.
    void Cancel();
    BOOL Cancelled() const { return cancel.load(); }
    // Waits for the thread to end (the caller has cancelled it or it has sent the last chunk).
    void Join();
    BOOL Started() const { return thread.Get() != nullptr; }

private:
    static unsigned __stdcall ThreadProc(void *self);
    void Run();

    Hooks hooks;
    std::wstring path;
    std::atomic<bool> cancel{false};
    classlib::UniqueHandle event; // auto-reset
    classlib::UniqueHandle thread;
};

// The name a pushed file takes in the folder: while an entry of the folder has the name (letter
// case ignored, as the file system compares), the part before the last "." loses everything from
// its last "(" and becomes base + "(" + counter + ")." + extension, the counter growing by one
// each time. A name without "." is all extension ("README" -> "(1).README"). The folder is listed
// once; after kMaxPushNameTries taken names the answer is empty (no name is free).
constexpr int kMaxPushNameTries = 10000;
std::wstring MakeFreePushName(const std::wstring &folder, std::wstring name, int &counter);

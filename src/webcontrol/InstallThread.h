// The control's installer thread: started with the control's window and idle in its message
// loop; the download, setup and skin steps it will run are not part of this build. It ends when
// the window goes: the cancel flag is set and WM_QUIT is posted, with a bounded retry and a
// bounded wait, so a thread that does not answer can never hold the page.
//
// Threads: Start and Stop run on the control's thread; the installer thread only reads the
// cancel flag. The thread keeps its own reference to this object and to the module, so neither
// goes away under it when Stop gives up waiting.
#pragma once

#include "ControlServices.h"
#include "classlib/Unique.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

namespace webctl {

// Calls post until it succeeds, at most `attempts` times, calling pause between two tries.
bool PostWithRetry(const std::function<bool()> &post, int attempts, const std::function<void()> &pause);

class CThreadInstall {
public:
    static constexpr int kQuitAttempts = 20;
    static constexpr DWORD kQuitRetryMs = 50;
    static constexpr DWORD kEndWaitMs = 2000;

    // Null when the thread could not be started (logged).
    static std::shared_ptr<CThreadInstall> Start(HWND owner, const ControlServices &services);
    ~CThreadInstall();
    CThreadInstall(const CThreadInstall &) = delete;
    CThreadInstall &operator=(const CThreadInstall &) = delete;

    // True when the thread has ended; false, logged, when WM_QUIT could not be posted or the
    // thread did not end within kEndWaitMs.
    bool Stop();
    bool IsCancelled() const { return cancel.load() != 0; }
    DWORD ThreadId() const { return threadId; }
    // The control window that will receive the installer's progress.
    HWND Owner() const { return owner; }

private:
    CThreadInstall(HWND owner, const ControlServices &services);
    static DWORD WINAPI Run(void *param);

    std::atomic<LONG> cancel{0};
    HWND owner;
    ControlServices services;
    classlib::UniqueHandle thread;
    DWORD threadId = 0;
};

} // namespace webctl

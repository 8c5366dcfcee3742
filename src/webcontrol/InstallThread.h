// `CThreadInstall`: the control's installer thread. Started with the control's window and idle
// in its message loop; on WM_INSTALL_START it queries the sizes of the setup program and the
// skin package, downloads them in 4096-byte chunks into the temporary folder, and starts its
// worker (`InstallWorker`), which runs the trusted setup silently and unpacks or removes the
// skin. Progress and results go to the owner window as posted WM_INSTALL_STATUS messages.
//
// Downloads come only from the service's host over http, https or ftp; anything else is
// refused before a connection is made.
//
// Threads: the control's thread sets the job (flags and texts) and posts WM_INSTALL_START; the
// installer thread runs the downloads; the worker runs the setup and the skin. Flags are atomic
// and texts are guarded by one lock. The installer thread joins its worker before it ends, and
// keeps its own reference to this object and to the module, so neither goes away under it
// when Stop gives up waiting.
#pragma once

#include "ControlServices.h"
#include "classlib/Unique.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace webctl {

// Calls post until it succeeds, at most `attempts` times, calling pause between two tries.
bool PostWithRetry(const std::function<bool()> &post, int attempts, const std::function<void()> &pause);

class CThreadInstall {
public:
    static constexpr int kQuitAttempts = 20;
    static constexpr DWORD kQuitRetryMs = 50;
    static constexpr DWORD kEndWaitMs = 2000;
    static constexpr DWORD kChunk = 4096;

    // Null when the thread could not be started (logged).
    static std::shared_ptr<CThreadInstall> Start(HWND owner, const ControlServices &services);
    ~CThreadInstall();
    CThreadInstall(const CThreadInstall &) = delete;
    CThreadInstall &operator=(const CThreadInstall &) = delete;

    // Cancels a download, ends the worker's waits and the thread. True when the thread has
    // ended; false, logged, when WM_QUIT could not be posted or the thread did not end within
    // kEndWaitMs.
    bool Stop();
    bool IsCancelled() const { return cancel.load() != 0; }
    DWORD ThreadId() const { return threadId; }
    // The control window that receives the installer's progress.
    HWND Owner() const { return owner; }

    // ---- The job, set by the control before RequestStart.
    void SetCancel(bool on) { cancel.store(on ? 1 : 0); }
    void SetForbidDelete(bool on) { forbidDelete.store(on ? 1 : 0); }
    void SetSkinMode(LONG mode) { skinMode.store(mode); }
    LONG SkinMode() const { return skinMode.load(); }
    void SetInstallNeeded(bool on) { installNeeded.store(on ? 1 : 0); }
    void SetWaitFlag(bool on) { waitFlag.store(on ? 1 : 0); }
    void SetSetupUrl(const std::wstring &url);
    void SetSkinUrl(const std::wstring &url);
    void SetProgramFolder(const std::wstring &folder);
    std::wstring RecordedSkinFolder() const;
    // The setup downloaded and kept (forbid delete) after it was found trusted; empty otherwise.
    std::wstring KeptSetup() const;
    LONG Total() const { return total.load(); }
    // Posts WM_INSTALL_START with a bounded retry.
    bool RequestStart();

private:
    CThreadInstall(HWND owner, const ControlServices &services);
    static DWORD WINAPI Run(void *param);
    static DWORD WINAPI RunWorker(void *param);

    void Log(LogLevel level, const wchar_t *format, ...) const;
    void Post(WPARAM status, LPARAM value) const;
    HINTERNET Session();
    std::wstring TempFolder() const;

    // One download side: the setup program or the skin package.
    struct Side {
        bool skin;
        std::wstring url;
        std::unique_ptr<IFtpConnection> ftp;
        std::wstring remotePath; // the path on an FTP server
    };
    void OnInstall();
    bool ConnectFtp(Side &side);
    uint64_t GetRemoteFileSize(Side &side);
    bool DownloadFile(Side &side, const std::wstring &localPath, uint64_t expected);
    void InstallWorker();
    bool WaitWhileWaitFlag();
    void UnpackSkin(const std::wstring &skinFile, const std::wstring &programFolder);
    void RemoveSkin(const std::wstring &programFolder);

    std::atomic<LONG> cancel{0};
    HWND owner;
    std::atomic<LONG> exitFlag{0};
    std::atomic<LONG> total{0};
    std::atomic<LONG> skinSize{0};
    std::atomic<LONG> setupSize{0};
    std::atomic<LONG> forbidDelete{0};
    std::atomic<LONG> skinMode{0};
    std::atomic<LONG> installNeeded{0};
    std::atomic<LONG> waitFlag{0};
    std::atomic<LONG> bytesReceived{0};
    mutable std::mutex textLock;
    std::wstring setupUrl;
    std::wstring skinUrl;
    std::wstring setupFile;
    std::wstring skinFile;
    std::wstring programFolder;
    std::wstring recordedSkinFolder;
    std::wstring keptSetup;

    ControlServices services;
    classlib::Unique<HINTERNET, InternetTraits> session;
    classlib::UniqueHandle thread;
    classlib::UniqueHandle worker;
    DWORD threadId = 0;
};

} // namespace webctl

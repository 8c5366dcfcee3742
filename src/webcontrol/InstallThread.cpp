/*
 * Downloads a setup program and a skin package from the service's host, runs the setup, then
 * unpacks or removes the skin, and reports the stages to a window by posted messages. Two threads
 * share one object: the installer thread finds sizes and downloads in OnInstall, then starts a
 * worker that runs InstallWorker. Addresses, folders and file names pass between threads under
 * textLock; flags and counters go through load and store. Addresses must be set before
 * RequestStart to count for that run, while the program folder is read only when the skin step
 * begins. Stop asks both threads to end.
 */
#include "InstallThread.h"

#include "SetupRunner.h"
#include "SiteLock.h"
#include "Unzipper.h"
#include "Utf16Text.h"
#include "WebControlIds.h"
#include "classlib/Format.h"
#include "webcontrol/wire/InstallText.h"

#include <cstdarg>
#include <vector>

namespace webctl {

// Pauses between tries, but not before the first or after the last: 3 failing attempts make 3
// posts and 2 pauses. With attempts at 0 nothing is posted and the result is false.
bool PostWithRetry(const std::function<bool()> &post, int attempts, const std::function<void()> &pause) {
    for (int i = 0; i < attempts; ++i) {
        if (i > 0)
            pause();
        if (post())
            return true;
    }
    return false;
}

namespace {

constexpr DWORD kTimeoutMs = 30000;
constexpr DWORD kWaitStepMs = 100;

// A folder, or a path whose attributes cannot be read, counts as no file.
bool FileExists(const std::wstring &path) {
    const DWORD a = ::GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<uint64_t> FileSize(const std::wstring &path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Removes a folder with everything in it. A link (junction, symbolic link) inside is removed
// itself, never followed, so nothing outside the folder is touched.
void DeleteTreeNoFollow(const std::wstring &folder) {
    WIN32_FIND_DATAW found = {};
    const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    // A folder that is missing or cannot be listed skips the loop. Single failures are not
    // reported; whatever could not be deleted stays, and so does the folder around it.
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            // A linked folder skips the recursion, and RemoveDirectoryW takes away just the link.
            // Files get normal attributes first, because DeleteFileW refuses a read-only file.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                    DeleteTreeNoFollow(path);
                ::RemoveDirectoryW(path.c_str());
            } else {
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(find, &found));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(folder.c_str());
}

// The folder a skin may be written below: an absolute path of an existing folder, not a drive
// root and without "." or ".." parts. Empty when the folder is not such a one.
std::wstring UsableProgramFolder(std::wstring folder) {
    // One kind of separator from here on, so the checks below need to look only for backslashes.
    for (wchar_t &c : folder)
        if (c == L'/')
            c = L'\\';
    // "C:\App\" becomes "C:\App". A drive root "C:\" becomes "C:", which is too short for the
    // drive test below and is refused there.
    while (folder.size() > 1 && folder.back() == L'\\')
        folder.pop_back();
    // Relative paths and drive-relative ones such as "C:App" match neither form.
    const bool drive = folder.size() >= 3 && folder[1] == L':' && folder[2] == L'\\';
    const bool unc = folder.size() > 2 && folder[0] == L'\\' && folder[1] == L'\\';
    if (!drive && !unc)
        return {};
    // The first test looks only at how a part begins, so a folder named "..data" is refused too.
    // The question mark rules out the "\\?\" form, and "\.\" also covers the device form "\\.\".
    if (folder.find(L"\\..") != std::wstring::npos || folder.find(L"\\.\\") != std::wstring::npos ||
        folder.find(L'?') != std::wstring::npos)
        return {};
    if (drive && folder.find(L'\\', 3) == std::wstring::npos && folder.size() == 3)
        return {};
    if (unc) { // \\server\share alone is the root of a share
        // The search starts behind the two leading backslashes. "\\srv\pub\App" has separators at
        // 5 and 9 and passes; "\\srv\pub" has none after 5 and is refused.
        const size_t share = folder.find(L'\\', 2);
        if (share == std::wstring::npos || folder.find(L'\\', share + 1) == std::wstring::npos)
            return {};
    }
    const DWORD a = ::GetFileAttributesW(folder.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY) || (a & FILE_ATTRIBUTE_REPARSE_POINT))
        return {};
    return folder;
}

// The skin folder is a link (junction, symbolic link): emptying or filling it would reach the
// folder it points at.
bool IsLinkedFolder(const std::wstring &folder) {
    // A missing folder is not a link, so the callers go on and can create it.
    const DWORD a = ::GetFileAttributesW(folder.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Empties a file that is already there. UnpackSkin also uses the result to find out whether a
// folder can be written to.
bool CreateEmptyFile(const std::wstring &path) {
    const classlib::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

std::wstring WithoutExtension(const std::wstring &path) {
    const size_t dot = path.rfind(L'.');
    const size_t slash = path.rfind(L'\\');
    // A dot counts only behind the last backslash: "C:\a.b\pack.zip" gives "C:\a.b\pack", while
    // "C:\a.b\pack" stays as it is.
    return dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash) ? path.substr(0, dot)
                                                                                     : path;
}

std::wstring NameOf(const std::wstring &path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

CThreadInstall::CThreadInstall(HWND owner, const ControlServices &services)
    : owner(owner), services(services) {}

CThreadInstall::~CThreadInstall() = default;

// Returns null, with the error logged, when no thread could be started. A started thread only
// waits for messages; RequestStart sets off the work.
std::shared_ptr<CThreadInstall> CThreadInstall::Start(HWND owner, const ControlServices &services) {
    // The thread's own references: this object, and the module that holds its code, which it
    // gives back as it exits.
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                              reinterpret_cast<LPCWSTR>(&CThreadInstall::Run), &module)) {
        services.log(LOG_ERROR, classlib::Format(L"[CThreadInstall] the module could not be held (error %lu)",
                                                 ::GetLastError()));
        return nullptr;
    }
    std::shared_ptr<CThreadInstall> self(new CThreadInstall(owner, services));
    // The thread takes a raw pointer to this heap copy of the shared_ptr, so the object lives on
    // even when the caller drops its own. Until the thread exists keep still owns the copy, and a
    // failed start frees it.
    auto keep = std::make_unique<std::shared_ptr<CThreadInstall>>(self);
    self->thread.Reset(::CreateThread(nullptr, 0, &CThreadInstall::Run, keep.get(), 0, &self->threadId));
    if (!self->thread) {
        // Saved before FreeLibrary, which can change the last error.
        const DWORD error = ::GetLastError();
        ::FreeLibrary(module);
        services.log(
            LOG_ERROR,
            classlib::Format(L"[CThreadInstall] the installer thread did not start (error %lu)", error));
        return nullptr;
    }
    keep.release(); // now the thread's
    return self;
}

void CThreadInstall::Log(LogLevel level, const wchar_t *format, ...) const {
    va_list args;
    va_start(args, format);
    LogFormatted(services.log, level, format, args);
    va_end(args);
}

void CThreadInstall::Post(WPARAM status, LPARAM value) const {
    // A window already destroyed drops the report; nobody waits for it then.
    ::PostMessageW(owner, WM_INSTALL_STATUS, status, value);
}

DWORD WINAPI CThreadInstall::Run(void *param) {
    {
        // This block has to close before FreeLibraryAndExitThread: that call does not return, so
        // no destructor after it would run and the object would never be released.
        std::unique_ptr<std::shared_ptr<CThreadInstall>> keep(
            static_cast<std::shared_ptr<CThreadInstall> *>(param));
        CThreadInstall &self = **keep;
        MSG msg;
        ::PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE); // the queue exists from here on
        // GetMessageW gives 0 for WM_QUIT and -1 on an error; both end the loop. Only
        // WM_INSTALL_START sent to the thread itself is acted on, other messages are dropped.
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.hwnd == nullptr && msg.message == WM_INSTALL_START) {
                try {
                    self.OnInstall();
                } catch (...) {
                    // An exception must not leave a thread procedure, so it ends the process here.
                    std::terminate();
                }
            }
        }
        // The worker uses this object: it ends first (the exit flag ends its waits).
        self.exitFlag.store(1);
        if (self.worker) {
            ::WaitForSingleObject(self.worker.Get(), INFINITE);
            self.worker.Reset();
        }
        // The session was opened on this thread by Session, and the worker has no part in it.
        self.session.Reset();
    }
    // The unchanged-refcount flag adds no reference of its own, so the one given back below is the
    // one Start took.
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&CThreadInstall::Run), &module);
    ::FreeLibraryAndExitThread(module, 0);
}

// True when the thread has ended or there was none; false when it is still running after
// kEndWaitMs. The handle is then kept, so a later call can wait again. It must be called from
// another thread: the installer thread would wait for itself until the time ran out.
bool CThreadInstall::Stop() {
    // Each part has its own signal: cancel stops a download after its current chunk, exitFlag ends
    // the worker's waits, and WM_QUIT ends the message loop.
    cancel.store(1);
    exitFlag.store(1);
    if (!thread)
        return true;
    // Posting fails as long as the new thread has no message queue. The retries bridge the time
    // until Run has made one.
    const bool posted =
        PostWithRetry([this] { return ::PostThreadMessageW(threadId, WM_QUIT, 0, 0) != FALSE; },
                      kQuitAttempts, [] { ::Sleep(kQuitRetryMs); });
    if (!posted)
        services.log(LOG_ERROR, classlib::Format(
                                    L"[CThreadInstall] WM_QUIT could not be posted to thread %lu in %d tries",
                                    threadId, kQuitAttempts));
    const DWORD wait = ::WaitForSingleObject(thread.Get(), kEndWaitMs);
    if (wait != WAIT_OBJECT_0) {
        services.log(LOG_ERROR,
                     classlib::Format(L"[CThreadInstall] thread %lu did not end within %lu ms; it is left to "
                                      L"end by itself",
                                      threadId, kEndWaitMs));
        return false;
    }
    thread.Reset();
    return true;
}

// True means only that the request was queued; how the installation goes is told by the status
// messages. A request made during a download is taken up after OnInstall returns.
bool CThreadInstall::RequestStart() {
    return PostWithRetry([this] { return ::PostThreadMessageW(threadId, WM_INSTALL_START, 0, 0) != FALSE; },
                         kQuitAttempts, [] { ::Sleep(kQuitRetryMs); });
}

// OnInstall copies both addresses as it begins, so a change made later counts for the next start.
void CThreadInstall::SetSetupUrl(const std::wstring &url) {
    std::lock_guard<std::mutex> lock(textLock);
    setupUrl = url;
}

void CThreadInstall::SetSkinUrl(const std::wstring &url) {
    std::lock_guard<std::mutex> lock(textLock);
    skinUrl = url;
}

// The worker reads this after the setup has ended and waitFlag is cleared, so the folder can still
// be set at that point.
void CThreadInstall::SetProgramFolder(const std::wstring &folder) {
    std::lock_guard<std::mutex> lock(textLock);
    programFolder = folder;
}

// Set when UnpackSkin had to put the skin beside its package instead of in the program folder.
std::wstring CThreadInstall::RecordedSkinFolder() const {
    std::lock_guard<std::mutex> lock(textLock);
    return recordedSkinFolder;
}

// Set once a setup that must not be deleted has been started.
std::wstring CThreadInstall::KeptSetup() const {
    std::lock_guard<std::mutex> lock(textLock);
    return keptSetup;
}

HINTERNET CThreadInstall::Session() {
    // Opened at first use and then shared by all requests of this thread. A failed open leaves it
    // empty, so the next call tries again.
    if (!session) {
        session.Reset(::InternetOpenW(L"BLWebManager", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
        if (session) {
            DWORD timeout = kTimeoutMs;
            ::InternetSetOptionW(session.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof(timeout));
            ::InternetSetOptionW(session.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
        } else {
            Log(LOG_ERROR, L"[CThreadInstall] no internet session (error %lu)", ::GetLastError());
        }
    }
    return session.Get();
}

std::wstring CThreadInstall::TempFolder() const {
    // A configured folder is returned just as it is set, without the trimming done below.
    if (!services.install.tempFolder.empty())
        return services.install.tempFolder;
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
    // GetTempPathW returns 0 on failure and the needed length when the buffer is too small; both
    // give an empty folder. Trailing backslashes are cut because the callers add their own.
    std::wstring folder(buffer, n > 0 && n <= MAX_PATH ? n : 0);
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

// ---------------------------------------------------------------------------------------------
// Sizes and downloads

bool CThreadInstall::ConnectFtp(Side &side) {
    const short urlError = side.skin ? OCXERR_SKIN_URL : OCXERR_SETUP_URL;
    const std::wstring host = services.install.serviceHost ? services.install.serviceHost() : ServiceHost();
    const auto address = webwire::ParseDownloadAddress(U16(side.url));
    if (!address || !webwire::IsDownloadFromHost(U16(side.url), U16(host))) {
        Log(LOG_ERROR, L"[ConnectFtp] \"%s\" refused: only http, https or ftp on the service's host \"%s\"",
            side.url.c_str(), host.c_str());
        Post(side.skin ? INSTALL_SKIN_ERROR : INSTALL_SETUP_ERROR, urlError);
        return false;
    }
    side.remotePath = Wide(address->path);
    if (address->scheme != u"ftp")
        return true;
    DWORD error = 0;
    const FtpAccount account = services.install.ftpAccount ? services.install.ftpAccount() : ReadFtpAccount();
    // Without a connector the result is null and is reported like a failed connection, with error
    // 0.
    side.ftp = services.install.connectFtp ? services.install.connectFtp(Session(), Wide(address->host),
                                                                         address->port, account, &error)
                                           : nullptr;
    if (!side.ftp) {
        Log(LOG_ERROR, L"[ConnectFtp] no FTP connection to \"%s\" (error %lu)", Wide(address->host).c_str(),
            error);
        Post(side.skin ? INSTALL_SKIN_ERROR : INSTALL_SETUP_ERROR,
             side.skin ? OCXERR_SKIN_CONNECT : OCXERR_SETUP_CONNECT);
        return false;
    }
    // "/pub/a.zip" changes to "/pub", and "/a.zip" to "/". FindSize and OpenRead later get the
    // whole remotePath, not a name relative to this folder.
    const size_t slash = side.remotePath.rfind(L'/');
    side.ftp->SetCurrentDirectory(slash == 0 ? L"/" : side.remotePath.substr(0, slash)); // result ignored
    return true;
}

// Returns 0 only after posting an error, so the caller can simply give up. The upper limit
// 0x7FFFFFFF is the largest LONG, the type in which OnInstall keeps the sizes.
uint64_t CThreadInstall::GetRemoteFileSize(Side &side) {
    const WPARAM failure = side.skin ? INSTALL_SKIN_ERROR : INSTALL_SETUP_ERROR;
    if (side.ftp) {
        // A file the server does not list, or an empty one, is reported: the page would
        // otherwise wait for an answer that never comes.
        const std::optional<uint64_t> size = side.ftp->FindSize(side.remotePath);
        if (!size || *size == 0 || *size > 0x7FFFFFFFu) {
            Log(LOG_ERROR, L"[GetRemoteFileSize] \"%s\" is not on the FTP server, or is empty",
                side.url.c_str());
            Post(failure, side.skin ? OCXERR_SKIN_SIZE : OCXERR_SETUP_SIZE);
            return 0;
        }
        return *size;
    }
    DWORD error = 0;
    // Opened only for its headers and closed on return; DownloadFile sends a request of its own
    // and checks the status there.
    const std::unique_ptr<HttpFile> file = HttpFile::Open(Session(), side.url, &error);
    if (!file) {
        Log(LOG_ERROR, L"[GetRemoteFileSize] \"%s\" cannot be opened (error %lu)", side.url.c_str(), error);
        Post(failure, side.skin ? OCXERR_SKIN_SIZE : OCXERR_SETUP_SIZE);
        return 0;
    }
    const std::optional<uint64_t> length = file->ContentLength();
    // An answer without a Content-Length ends here, because progress and the final length check
    // both need the size beforehand.
    if (!length || *length > 0x7FFFFFFFu) {
        Log(LOG_ERROR, L"[GetRemoteFileSize] \"%s\": no usable size", side.url.c_str());
        Post(failure, side.skin ? OCXERR_SKIN_URL : OCXERR_SETUP_URL);
        return 0;
    }
    if (*length == 0) {
        Log(LOG_ERROR, L"[GetRemoteFileSize] \"%s\" is empty", side.url.c_str());
        Post(failure, side.skin ? OCXERR_SKIN_DOWNLOAD : OCXERR_SETUP_DOWNLOAD);
        return 0;
    }
    return *length;
}

// True only when exactly the expected number of bytes has been written. It logs failures but posts
// none, and leaves a partial file behind: the caller deletes the file and reports. The local file
// is closed by the time it returns, so that deletion can work.
bool CThreadInstall::DownloadFile(Side &side, const std::wstring &localPath, uint64_t expected) {
    const size_t slash = localPath.rfind(L'\\');
    if (slash != std::wstring::npos)
        CUnzipper::CreateFolder(localPath.substr(0, slash));
    // Share mode 0 keeps other programs from opening the file while it is being filled. An older
    // file of that name is emptied.
    classlib::UniqueHandle local(::CreateFileW(localPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!local) {
        Log(LOG_ERROR, L"[DownloadFile] \"%s\" cannot be created (error %lu)", localPath.c_str(),
            ::GetLastError());
        return false;
    }
    std::unique_ptr<IRemoteFile> remote;
    if (side.ftp) {
        remote = side.ftp->OpenRead(side.remotePath);
    } else {
        DWORD error = 0;
        std::unique_ptr<HttpFile> http = HttpFile::Open(Session(), side.url, &error);
        // A failed open counts as status 0, so it shares the branch with every answer other than
        // 200.
        const DWORD status = http ? http->StatusCode() : 0;
        if (status != HTTP_STATUS_OK) {
            Log(LOG_ERROR, L"[DownloadFile] \"%s\" answered %lu (error %lu)", side.url.c_str(), status,
                error);
            return false;
        }
        remote = std::move(http);
    }
    if (!remote) {
        Log(LOG_ERROR, L"[DownloadFile] \"%s\" cannot be opened", side.url.c_str());
        return false;
    }
    std::vector<BYTE> buffer(kChunk);
    uint64_t written = 0;
    for (;;) {
        // Posted before each read, so the last report, ahead of the read that finds the end, shows
        // the full count. The counter runs on across both files: with a setup of 1000 bytes and a
        // skin of 500, the skin starts at 1000 of 1500.
        Post(INSTALL_PROGRESS, bytesReceived.load());
        DWORD got = 0;
        if (!remote->Read(buffer.data(), kChunk, &got)) {
            Log(LOG_ERROR, L"[DownloadFile] \"%s\": read error %lu", side.url.c_str(), ::GetLastError());
            return false;
        }
        if (got == 0 || got > kChunk)
            break;
        // Checked before writing, so the local file never grows past the expected size. With 10000
        // expected and 8192 written, a chunk of 2000 would make 10192 and is refused.
        if (written + got > expected) {
            Log(LOG_ERROR, L"[DownloadFile] \"%s\" sends more than its %llu bytes", side.url.c_str(),
                static_cast<unsigned long long>(expected));
            return false;
        }
        DWORD put = 0;
        if (!::WriteFile(local.Get(), buffer.data(), got, &put, nullptr) || put != got) {
            Log(LOG_ERROR, L"[DownloadFile] \"%s\" cannot be written (error %lu)", localPath.c_str(),
                ::GetLastError());
            return false;
        }
        written += got;
        bytesReceived.fetch_add(static_cast<LONG>(got));
        // Looked at once per chunk, so a cancel takes effect after the current read. It also
        // discards a file whose last chunk has just arrived.
        if (cancel.load()) {
            Log(LOG_INFO, L"[DownloadFile] \"%s\" cancelled after %llu bytes", side.url.c_str(),
                static_cast<unsigned long long>(written));
            return false;
        }
    }
    // A connection closed early can look like a normal end of file; only the count tells them
    // apart.
    if (written != expected) {
        Log(LOG_ERROR, L"[DownloadFile] \"%s\": %llu of %llu bytes", side.url.c_str(),
            static_cast<unsigned long long>(written), static_cast<unsigned long long>(expected));
        return false;
    }
    return true;
}

// Works in two passes: first the sizes of both files, so that INSTALL_TOTAL goes out before any
// progress, then the downloads. A failure in either pass posts its error and returns, so neither
// INSTALL_DONE nor the worker follows.
void CThreadInstall::OnInstall() {
    bytesReceived.store(0);
    total.store(0);
    std::wstring setupAddress, skinAddress;
    {
        std::lock_guard<std::mutex> lock(textLock);
        setupAddress = setupUrl;
        skinAddress = skinUrl;
    }
    // Read once, so that both passes agree on what is to be done even if the settings change
    // meanwhile. Mode 1 installs a skin, -1 removes it and 0 leaves it alone.
    const bool needed = installNeeded.load() != 0;
    const LONG mode = skinMode.load();
    Side setup{false, setupAddress, nullptr, {}};
    Side skin{true, skinAddress, nullptr, {}};
    setupSize.store(0);
    skinSize.store(0);
    if (needed && !setupAddress.empty()) {
        if (!ConnectFtp(setup))
            return;
        const uint64_t size = GetRemoteFileSize(setup);
        if (size == 0)
            return; // reported
        setupSize.store(static_cast<LONG>(size));
    }
    if (mode == 1 && !skinAddress.empty()) {
        if (!ConnectFtp(skin))
            return;
        const uint64_t size = GetRemoteFileSize(skin);
        if (size == 0)
            return; // reported
        skinSize.store(static_cast<LONG>(size));
    } else if (mode == -1) {
        // Removing a skin downloads nothing, so it is given a fixed share of 100 in the total.
        skinSize.store(100);
    }
    total.store(setupSize.load() + skinSize.load());
    Post(INSTALL_TOTAL, total.load());

    std::wstring localSetup, localSkin;
    if (needed && !setupAddress.empty()) {
        const auto name = webwire::DownloadFileName(U16(setupAddress));
        if (!name) {
            Log(LOG_ERROR, L"[OnInstall] \"%s\" names no plain file", setupAddress.c_str());
            Post(INSTALL_SETUP_ERROR, OCXERR_SETUP_URL);
            return;
        }
        localSetup = TempFolder() + L"\\" + Wide(*name);
        const std::optional<uint64_t> have = FileSize(localSetup);
        // A setup left from an earlier run is used again when its length matches. Its size is
        // added to the counter as if downloaded, or the progress would never reach the total.
        if (have && *have == static_cast<uint64_t>(setupSize.load())) {
            Log(LOG_INFO, L"[OnInstall] \"%s\" is already here with its %lu bytes", localSetup.c_str(),
                static_cast<unsigned long>(setupSize.load()));
            bytesReceived.fetch_add(setupSize.load());
        } else if (!DownloadFile(setup, localSetup, static_cast<uint64_t>(setupSize.load()))) {
            ::DeleteFileW(localSetup.c_str()); // gone before the page hears of the failure
            Post(INSTALL_SETUP_ERROR, OCXERR_SETUP_DOWNLOAD);
            return;
        }
        setup.ftp.reset();
    }
    if (mode == 1 && !skinAddress.empty()) {
        const auto name = webwire::DownloadFileName(U16(skinAddress));
        if (!name) {
            Log(LOG_ERROR, L"[OnInstall] \"%s\" names no plain file", skinAddress.c_str());
            Post(INSTALL_SKIN_ERROR, OCXERR_SKIN_URL);
            return;
        }
        localSkin = TempFolder() + L"\\" + Wide(*name);
        if (!DownloadFile(skin, localSkin, static_cast<uint64_t>(skinSize.load()))) {
            ::DeleteFileW(localSkin.c_str()); // gone before the page hears of the failure
            Post(INSTALL_SKIN_ERROR, OCXERR_SKIN_DOWNLOAD);
            return;
        }
        skin.ftp.reset();
    } else if (mode == -1 && total.load() != setupSize.load()) {
        // Completes the progress for a removal: with a setup of 5000 bytes the total is 5100, and
        // 5100 - 5000 + 5000 posts 5100. The skin itself is removed later, by the worker.
        Post(INSTALL_PROGRESS, total.load() - setupSize.load() + bytesReceived.load());
    }
    // Ends the download stage only. The results of the setup and the skin are posted by the
    // worker.
    Post(INSTALL_DONE, 0);
    if (worker) { // a worker of an earlier start has ended, or ends now
        ::WaitForSingleObject(worker.Get(), INFINITE);
        worker.Reset();
    }
    // A Stop arriving just before this is not lost: its WM_QUIT ends the message loop, and Run
    // then sets the flag again.
    exitFlag.store(0);
    {
        std::lock_guard<std::mutex> lock(textLock);
        setupFile = localSetup;
        skinFile = localSkin;
    }
    // The worker gets a plain pointer. It stays valid because Run waits for the worker before it
    // lets go of its reference.
    worker.Reset(::CreateThread(nullptr, 0, &CThreadInstall::RunWorker, this, 0, nullptr));
    if (!worker)
        Log(LOG_ERROR, L"[OnInstall] the worker did not start (error %lu)", ::GetLastError());
}

// ---------------------------------------------------------------------------------------------
// The worker: setup run, skin unpack or removal

DWORD WINAPI CThreadInstall::RunWorker(void *param) {
    try {
        static_cast<CThreadInstall *>(param)->InstallWorker();
    } catch (...) {
        std::terminate();
    }
    return 0;
}

// True when waitFlag was cleared, false when the thread should end; the exit flag wins if both
// happen. Polling means the worker goes on up to 100 ms after the change.
bool CThreadInstall::WaitWhileWaitFlag() {
    while (waitFlag.load() && !exitFlag.load())
        ::Sleep(kWaitStepMs);
    return exitFlag.load() == 0;
}

// The setup comes before the skin, and a setup that cannot be started ends the whole run with the
// skin untouched.
void CThreadInstall::InstallWorker() {
    std::wstring localSetup, localSkin;
    {
        std::lock_guard<std::mutex> lock(textLock);
        localSetup = setupFile;
        localSkin = skinFile;
    }
    const bool keep = forbidDelete.load() != 0;
    if (installNeeded.load() && !localSetup.empty()) {
        // Major version 6 and up is Vista or later. Without tokenFacts the version counts as 0, so
        // the older way is taken.
        const DWORD major = services.tokenFacts ? services.tokenFacts().windowsMajor : 0;
        const bool vista = major > 5;
        SetupStart started =
            StartTrustedSetup(localSetup, SetupTrust::FromRegistry(), vista, L"runas", services.log);
        if (!started.process) {
            if (!keep)
                ::DeleteFileW(localSetup.c_str());
            Post(INSTALL_SETUP_ERROR, OCXERR_SETUP_RUN);
            return;
        }
        if (keep) {
            std::lock_guard<std::mutex> lock(textLock);
            keptSetup = localSetup;
        }
        const DWORD step = vista ? 100 : 200;
        bool ended = false;
        // Waits in short steps instead of endlessly, so that Stop is noticed while the setup is
        // running. Any result other than a timeout counts as the end, and the setup's exit code is
        // not looked at.
        while (!exitFlag.load()) {
            if (::WaitForSingleObject(started.process.Get(), step) != WAIT_TIMEOUT) {
                ended = true;
                break;
            }
        }
        if (ended) {
            // Raised before the message goes out. The other way round, a quick receiver could
            // clear the flag before it was set, and the worker would then wait until exit.
            waitFlag.store(1);
            Post(INSTALL_SETUP_FINISHED, 0);
        }
        // Closing the handle does not end the setup. If the exit flag cut the wait short, the
        // setup runs on, and Windows refuses to delete its file while it is running.
        started.process.Reset();
        if (!keep)
            ::DeleteFileW(localSetup.c_str());
    }
    // Read afresh, not taken from OnInstall, so a change made while the setup ran is followed.
    // Mode 0 ends here without a message.
    const LONG mode = skinMode.load();
    if (mode == 0 || exitFlag.load() || !WaitWhileWaitFlag())
        return;
    std::wstring folder;
    {
        std::lock_guard<std::mutex> lock(textLock);
        folder = programFolder;
    }
    const std::wstring usable = UsableProgramFolder(folder);
    if (usable.empty()) {
        // Nothing is deleted or written when the folder is not a real installation folder.
        Log(LOG_ERROR,
            L"[InstallWorker] the program folder \"%s\" is not an absolute existing folder below a root; "
            L"the skin is left alone",
            folder.c_str());
        if (!localSkin.empty())
            ::DeleteFileW(localSkin.c_str());
        Post(INSTALL_SKIN_ERROR, OCXERR_SKIN_UNZIP);
        return;
    }
    // Mode 1 without a downloaded package, as when no skin address was set, does nothing and posts
    // nothing.
    if (mode == 1 && !localSkin.empty())
        UnpackSkin(localSkin, usable);
    else if (mode == -1)
        RemoveSkin(usable);
}

void CThreadInstall::UnpackSkin(const std::wstring &package, const std::wstring &folder) {
    const std::wstring root = folder + L"\\Skin";
    const std::wstring zipName = NameOf(package);
    Log(LOG_DEBUG, L"new CUnzipper");
    // Opened before the old skin is deleted, so an unreadable package leaves the installed skin as
    // it was.
    auto zipper = std::make_unique<CUnzipper>(package, services.log);
    if (!zipper->IsOpen()) {
        zipper.reset();
        ::DeleteFileW(package.c_str());
        return; // an unreadable package ends the step without a report
    }
    if (IsLinkedFolder(root)) {
        Log(LOG_ERROR, L"[InstallWorker] \"%s\" is a link to elsewhere: the skin is not unpacked", root.c_str());
        zipper.reset();
        ::DeleteFileW(package.c_str());
        Post(INSTALL_SKIN_ERROR, OCXERR_SKIN_UNZIP);
        return;
    }
    std::wstring target = root;
    std::wstring lateMarker;
    // The old skin goes completely, so none of its files mix with the new ones. The empty file
    // named after the package then does two jobs: it shows whether the folder can be written to,
    // and it records which package the skin came from.
    DeleteTreeNoFollow(root);
    CUnzipper::CreateFolder(root);
    if (!CreateEmptyFile(root + L"\\" + zipName)) {
        // The program folder is not writable: the skin goes beside the package.
        target = WithoutExtension(package);
        {
            std::lock_guard<std::mutex> lock(textLock);
            recordedSkinFolder = target;
        }
        // The marker is only named here and is created after unpacking, because nothing has made
        // the target folder yet.
        lateMarker = target + L"\\" + zipName;
        Log(LOG_INFO, L"[InstallWorker] \"%s\" is not writable; the skin goes to \"%s\"", root.c_str(),
            target.c_str());
    }
    if (zipper->UnzipTo(target)) {
        Log(LOG_DEBUG, L"zipper->UnzipTo");
        if (!lateMarker.empty())
            CreateEmptyFile(lateMarker);
        // When the thread is being stopped a finished skin is not reported, though its files stay
        // in place.
        if (!exitFlag.load())
            Post(INSTALL_SKIN_FINISHED, 0);
    } else {
        Post(INSTALL_SKIN_ERROR, OCXERR_SKIN_UNZIP);
    }
    zipper.reset(); // the package is closed before it is deleted
    ::DeleteFileW(package.c_str());
    const std::wstring ebook = root + L"\\ebook.txt";
    // The file is looked for only in the program folder's own skin folder and moved one level up.
    // The earlier copy is deleted first, because MoveFileW does not replace an existing file.
    if (FileExists(ebook)) {
        const std::wstring placed = folder + L"\\ebook.txt";
        ::DeleteFileW(placed.c_str());
        ::MoveFileW(ebook.c_str(), placed.c_str());
    }
}

// Deletes only the files directly in the skin folder. A subfolder is left alone and keeps the skin
// folder in place.
void CThreadInstall::RemoveSkin(const std::wstring &folder) {
    const std::wstring root = folder + L"\\Skin";
    if (IsLinkedFolder(root)) {
        Log(LOG_ERROR, L"[InstallWorker] \"%s\" is a link to elsewhere: nothing removed", root.c_str());
        Post(INSTALL_SKIN_ERROR, OCXERR_SKIN_UNZIP);
        return;
    }
    WIN32_FIND_DATAW found = {};
    const HANDLE find = ::FindFirstFileW((root + L"\\*.*").c_str(), &found);
    // A missing skin folder skips the loop and still ends in INSTALL_SKIN_FINISHED, so removing a
    // skin twice is reported the same way both times.
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ::DeleteFileW((root + L"\\" + found.cFileName).c_str());
        } while (::FindNextFileW(find, &found));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(root.c_str()); // only when empty
    Post(INSTALL_SKIN_FINISHED, 0);
}

} // namespace webctl

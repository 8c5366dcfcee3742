#include "InstallThread.h"

#include "classlib/Format.h"

namespace webctl {

bool PostWithRetry(const std::function<bool()> &post, int attempts, const std::function<void()> &pause) {
    for (int i = 0; i < attempts; ++i) {
        if (i > 0)
            pause();
        if (post())
            return true;
    }
    return false;
}

CThreadInstall::CThreadInstall(HWND owner, const ControlServices &services)
    : owner(owner), services(services) {}

CThreadInstall::~CThreadInstall() = default;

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
    auto keep = std::make_unique<std::shared_ptr<CThreadInstall>>(self);
    self->thread.Reset(::CreateThread(nullptr, 0, &CThreadInstall::Run, keep.get(), 0, &self->threadId));
    if (!self->thread) {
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

DWORD WINAPI CThreadInstall::Run(void *param) {
    {
        std::unique_ptr<std::shared_ptr<CThreadInstall>> keep(
            static_cast<std::shared_ptr<CThreadInstall> *>(param));
        MSG msg;
        ::PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE); // the queue exists from here on
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            // Requests of the installer steps have no handler in this build.
        }
    }
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&CThreadInstall::Run), &module);
    ::FreeLibraryAndExitThread(module, 0);
}

bool CThreadInstall::Stop() {
    cancel.store(1);
    if (!thread)
        return true;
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

} // namespace webctl

/*
 * Serves records over a one-instance, outbound named pipe. Serve waits for a client, tries to
 * impersonate it and notes the token's level, then writes the record, using one event for both
 * overlapped operations in turn. Disconnect must follow before the next Serve can meet a new
 * client.
 */
#include "PrinterPipeServer.h"

namespace testsupport {

PrinterPipeServer::PrinterPipeServer() {
    pipe.Reset(::CreateNamedPipeW(L"\\\\.\\pipe\\VLVirtualPrinter", PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                                  PIPE_TYPE_MESSAGE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
    // Manual reset: an overlapped connect needs such an event, and Serve's polling must not use up
    // the signal.
    event.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

bool PrinterPipeServer::Serve(WebPageWindow &page, const std::vector<uint8_t> &record, DWORD timeoutMs) {
    if (!pipe || !event)
        return false;
    impersonationLevel = -1;
    OVERLAPPED connect = {};
    connect.hEvent = event.Get();
    if (!::ConnectNamedPipe(pipe.Get(), &connect)) {
        // ERROR_PIPE_CONNECTED means a client opened the pipe before this call: it counts as
        // connected, with no wait.
        const DWORD error = ::GetLastError();
        if (error == ERROR_IO_PENDING) {
            // Zero-time waits keep the page's messages moving; blocking here would stall them.
            if (!page.WaitFor([&] { return ::WaitForSingleObject(event.Get(), 0) == WAIT_OBJECT_0; }, timeoutMs)) {
                ::CancelIo(pipe.Get());
                return false;
            }
        } else if (error != ERROR_PIPE_CONNECTED) {
            return false;
        }
    }
    // What a squatter would try first: act as the reader.
    if (::ImpersonateNamedPipeClient(pipe.Get())) {
        HANDLE token = nullptr;
        // TRUE checks access as the process itself, not as the client being impersonated.
        if (::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
            const classlib::UniqueHandle owned(token);
            SECURITY_IMPERSONATION_LEVEL level = SecurityAnonymous;
            DWORD size = 0;
            if (::GetTokenInformation(token, TokenImpersonationLevel, &level, sizeof(level), &size))
                impersonationLevel = static_cast<int>(level);
        }
        ::RevertToSelf();
    }
    ::ResetEvent(event.Get());
    OVERLAPPED write = {};
    write.hEvent = event.Get();
    DWORD written = 0;
    if (!::WriteFile(pipe.Get(), record.data(), static_cast<DWORD>(record.size()), &written, &write) &&
        ::GetLastError() != ERROR_IO_PENDING)
        return false;
    return page.WaitFor([&] { return ::WaitForSingleObject(event.Get(), 0) == WAIT_OBJECT_0; }, timeoutMs);
}

} // namespace testsupport

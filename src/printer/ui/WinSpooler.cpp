/*
 * Passes calls on the ISpooler interface to the Windows print spooler, the device context, the
 * screen metrics and the process path, and hands back what the system answers. Printer handles
 * come from the two open methods, serve the queries, updates and job deletion, and end in Close.
 * The sized queries write into the caller's buffer and report the size they want through needed,
 * so a caller can ask once for the size and again for the data. Showing a message is the one task
 * with a choice in it, since the way to reach the user depends on the Windows version.
 */
#include "printer/ui/WinSpooler.h"

#include "printer/PrintJobRecord.h"
#include "printer/common/DebugLog.h"
#include "printer/common/ProcessPath.h"

#include <winspool.h>

namespace vip {
namespace {

constexpr DWORD kDeleteRetryMs = 200;

// Only the major version is compared, so 5.1 fails while 6.0 and 10.0 pass. A host process whose
// manifest does not name its Windows version is told an older one, 6.2, which still passes.
bool IsVistaOrLater() {
    OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    version.dwMajorVersion = 6;
    const DWORDLONG condition = ::VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
    return ::VerifyVersionInfoW(&version, VER_MAJORVERSION, condition) != FALSE;
}

using ActiveConsoleSessionIdFn = DWORD(WINAPI *)();
using SendMessageToSessionFn = BOOL(WINAPI *)(HANDLE server, DWORD session, LPWSTR title, DWORD titleBytes,
                                              LPWSTR text, DWORD textBytes, DWORD style, DWORD timeoutSeconds,
                                              DWORD *response, BOOL wait);

// Counts bytes without the terminator, as the session message call expects: "abc" gives 3 * 2 = 6.
DWORD TextBytes(const wchar_t *text) {
    return static_cast<DWORD>(::lstrlenW(text) * sizeof(wchar_t));
}

} // namespace

HANDLE CWinSpooler::Open(const wchar_t *name, ACCESS_MASK access) {
    // Access 0 passes no defaults at all, so the spooler grants its default access; any other
    // value is requested as it stands, and the open fails if it is not granted.
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
    HANDLE printer = nullptr;
    if (!::OpenPrinterW(const_cast<wchar_t *>(name), &printer, access ? &defaults : nullptr))
        return nullptr;
    return printer;
}

HANDLE CWinSpooler::OpenAnsi(const char *name) {
    HANDLE printer = nullptr;
    if (!::OpenPrinterA(const_cast<char *>(name), &printer, nullptr))
        return nullptr;
    return printer;
}

void CWinSpooler::Close(HANDLE printer) {
    ::ClosePrinter(printer);
}

BOOL CWinSpooler::QueryPrinter(HANDLE printer, DWORD level, BYTE *buffer, DWORD bytes, DWORD *needed) {
    return ::GetPrinterW(printer, level, buffer, bytes, needed);
}

BOOL CWinSpooler::UpdatePrinter(HANDLE printer, DWORD level, BYTE *info) {
    return ::SetPrinterW(printer, level, info, 0);
}

BOOL CWinSpooler::ListPrinters(DWORD flags, DWORD level, BYTE *buffer, DWORD bytes, DWORD *needed,
                               DWORD *returned) {
    return ::EnumPrintersW(flags, nullptr, level, buffer, bytes, needed, returned);
}

DWORD CWinSpooler::QueryPrinterData(HANDLE printer, const wchar_t *value, BYTE *buffer, DWORD bytes,
                                    DWORD *needed) {
    // The value's registry type is received but dropped, so a caller must know what kind of data
    // it asked for. The result is a Win32 error code, with 0 for success.
    DWORD type = 0;
    return ::GetPrinterDataW(printer, const_cast<wchar_t *>(value), &type, buffer, bytes, needed);
}

DWORD CWinSpooler::QueryPrinterDataAnsi(HANDLE printer, const char *value, BYTE *buffer, DWORD bytes,
                                        DWORD *needed) {
    DWORD type = 0;
    return ::GetPrinterDataA(printer, const_cast<char *>(value), &type, buffer, bytes, needed);
}

BOOL CWinSpooler::QueryJobAnsi(HANDLE printer, DWORD jobId, DWORD level, BYTE *buffer, DWORD bytes,
                               DWORD *needed) {
    return ::GetJobA(printer, jobId, level, buffer, bytes, needed);
}

BOOL CWinSpooler::DeleteJob(HANDLE printer, DWORD jobId) {
    // Level 0 with no job data leaves the job's settings alone and carries out only the delete
    // command.
    return ::SetJobA(printer, jobId, 0, nullptr, JOB_CONTROL_DELETE);
}

int CWinSpooler::Escape(HDC dc, int escape, int inBytes, const char *in, int outBytes, char *out) {
    return ::ExtEscape(dc, escape, inBytes, in, outBytes, out);
}

void CWinSpooler::ShowConsoleMessage(const wchar_t *title, const wchar_t *text) {
    // The message box holds the caller until the user answers it; the session message further down
    // is sent without waiting.
    if (!IsVistaOrLater()) {
        ::MessageBoxW(nullptr, text, title, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
        return;
    }
    // From Vista on the spooler runs in session 0, which nobody sees: the message goes to the
    // session at the console. Both calls are looked up so the library imports no more than it must.
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    const auto consoleSession = kernel ? reinterpret_cast<ActiveConsoleSessionIdFn>(reinterpret_cast<void *>(
                                             ::GetProcAddress(kernel, "WTSGetActiveConsoleSessionId")))
                                       : nullptr;
    // This reference to the library is held until the message has been sent, because the function
    // pointer below is valid only while the library stays loaded.
    const HMODULE terminal = ::LoadLibraryW(L"wtsapi32.dll");
    const auto sendMessage = terminal ? reinterpret_cast<SendMessageToSessionFn>(reinterpret_cast<void *>(
                                            ::GetProcAddress(terminal, "WTSSendMessageW")))
                                      : nullptr;
    if (consoleSession && sendMessage) {
        // The call wants a place for the answer even though the last argument, FALSE, tells it not
        // to wait for one.
        DWORD response = 0;
        if (!sendMessage(nullptr, consoleSession(), const_cast<wchar_t *>(title), TextBytes(title),
                         const_cast<wchar_t *>(text), TextBytes(text), MB_ICONERROR | MB_SETFOREGROUND, 0,
                         &response, FALSE))
            Log(L"[VIP] the message to the console session failed (%u): %s", ::GetLastError(), text);
    } else {
        Log(L"[VIP] no console session to show the message: %s", text);
    }
    if (terminal)
        ::FreeLibrary(terminal);
}

DWORD CWinSpooler::ProcessImagePath(wchar_t *buffer, DWORD units) {
    return CurrentProcessPath(buffer, units);
}

SIZE CWinSpooler::PrimaryScreenSize() {
    return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

HandOverWaits CWinSpooler::Waits() {
    // The first two waits are the constants of the print job record; only the delete retry is set
    // here.
    return {printjob::kConnectWaitMs, printjob::kWriteWaitMs, kDeleteRetryMs};
}

} // namespace vip

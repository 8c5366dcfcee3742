// The printer pipe reader: a thread of its own polls the virtual printer's pipe, takes a job
// record only from the print spooler, and leaves it for the user-interface thread, which it
// wakes with a message that carries no pointer. Nothing of the room is touched on this thread.
#include "IConfDlg.h"

#include "classlib/Unique.h"
#include "shell/ClientLog.h"
#include "shell/ProcessIdentity.h"
#include "shell/WindowMessages.h"

#include <utility>

namespace {
constexpr wchar_t kPrinterPipe[] = L"\\\\.\\pipe\\VLVirtualPrinter";
constexpr DWORD kPrintJobMaxBytes = 2048;

// The program that must serve the pipe: the spooler of this system. The test build may name its
// own stand-in spooler, since a test cannot run as the system's spooler.
std::wstring SpoolerImage() {
#ifdef VELMORA_TEST_SEAMS
    const DWORD length = ::GetEnvironmentVariableW(L"VELMORA_TEST_SPOOLER", nullptr, 0);
    if (length > 1) {
        std::wstring path(length, L'\0');
        path.resize(::GetEnvironmentVariableW(L"VELMORA_TEST_SPOOLER", path.data(), length));
        return path;
    }
#endif
    wchar_t system[MAX_PATH] = {};
    const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    return std::wstring(system, n) + L"\\spoolsv.exe";
}
} // namespace

unsigned __stdcall IConfDlg::PrinterPipeThread(void *argument) {
    IConfDlg *session = static_cast<IConfDlg *>(argument);
    if (!session)
        return 0;
    auto stopped = [session] { return ::InterlockedCompareExchange(&session->printerPipeStop, 0, 0) != 0; };
    while (!stopped()) {
        // The 500 ms pause comes first, in short steps, so a stop ends the thread within one step.
        for (int i = 0; i < 10 && !stopped(); ++i)
            ::Sleep(50);
        if (!stopped())
            session->ReadPrinterPipe();
    }
    return 0;
}

bool IConfDlg::IsSpoolerPipe(HANDLE pipe) const {
    ULONG server = 0;
    if (!::GetNamedPipeServerProcessId(pipe, &server)) {
        ::AddLog(LOG_ERROR, L"[PrinterPipe] the pipe's server is unknown (%lu): refused", ::GetLastError());
        return false;
    }
    const std::wstring image = ProcessImagePath(server);
    const std::wstring spooler = SpoolerImage();
    if (!image.empty() && !spooler.empty() && SamePath(image, spooler))
        return true;
    ::AddLog(LOG_ERROR, L"[PrinterPipe] the pipe is served by process %lu, \"%s\", not the spooler: refused",
           server, image.empty() ? L"(image unreadable)" : image.c_str());
    return false;
}

void IConfDlg::ReadPrinterPipe() {
    // A job already waits for the user-interface thread: the next one stays in its pipe until
    // then (the printer side waits for us and says so when we never come).
    {
        classlib::ScopedLock lock(printJobLock);
        if (!printJobRecord.empty())
            return;
    }
    // Identification only: whoever serves the pipe may learn who reads it, never act as us.
    classlib::UniqueHandle pipe(::CreateFileW(kPrinterPipe, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                              SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (!pipe)
        return; // no job waits, or no printer is installed
    if (!IsSpoolerPipe(pipe.Get()))
        return;
    std::vector<BYTE> record(kPrintJobMaxBytes, 0);
    DWORD read = 0;
    if (!::ReadFile(pipe.Get(), record.data(), kPrintJobMaxBytes, &read, nullptr) || read == 0)
        return;
    // Once the teardown has begun it waits for this thread: no job is handed over then.
    if (::InterlockedCompareExchange(&printerPipeStop, 0, 0))
        return;
    record.resize(read);
    {
        classlib::ScopedLock lock(printJobLock);
        printJobRecord = std::move(record);
    }
    if (!::PostMessageW(MainWindow(), WM_PRINT_JOB_READY, 0, 0)) {
        const DWORD error = ::GetLastError();
        classlib::ScopedLock lock(printJobLock);
        printJobRecord.clear();
        ::AddLog(LOG_ERROR, L"[PrinterPipe] the job of %lu bytes could not be handed over (%lu)",
               static_cast<unsigned long>(read), error);
    }
}

std::vector<BYTE> IConfDlg::TakePrintJob() {
    classlib::ScopedLock lock(printJobLock);
    return std::exchange(printJobRecord, {});
}

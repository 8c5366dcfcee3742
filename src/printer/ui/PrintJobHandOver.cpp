#include "printer/ui/PrintJobHandOver.h"

#include "printer/common/DebugLog.h"
#include "printer/common/Owners.h"
#include "printer/ui/PipeSecurity.h"
#include "printer/ui/PrinterQueries.h"
#include "printer/ui/resource.h"

#include <winspool.h>

#include <cstring>
#include <string_view>

namespace vip {
namespace {

using printjob::PrintJobRecord;

// One hand-over at a time in the spooler process: the pipe has one instance, and a second job
// ending during a hand-over would otherwise fail to make it and be deleted.
constinit SRWLOCK handOverLock = SRWLOCK_INIT;

// A job the client did not take, owned by the thread that deletes it. The thread holds a
// reference on the library so that it is not unloaded under the thread.
struct RejectedJob {
    ISpooler *spooler;
    DWORD retryMs;
    HMODULE library;
    PrintJobRecord record;
};

std::string_view TextOf(const char *text, size_t limit) {
    if (!text)
        return {};
    size_t length = 0;
    while (length < limit && text[length] != 0)
        ++length;
    return {text, length};
}

// "%s\\%05u.spl" of the spool folder and the job id, cut to its field.
void SetSpoolFile(PrintJobRecord &record, std::string_view folder) {
    char number[16];
    ::wsprintfA(number, "%05u", record.JobId());
    char text[printjob::kTextBytes];
    size_t length = 0;
    for (std::string_view part :
         {folder, std::string_view("\\"), std::string_view(number), std::string_view(".spl")})
        for (char c : part)
            if (length < sizeof(text))
                text[length++] = c;
    record.SetText(printjob::kSpoolFileOffset, std::string_view(text, length));
}

DWORD WINAPI DeletePrintJobThread(void *parameter) {
    auto *job = static_cast<RejectedJob *>(parameter);
    if (!job)
        return static_cast<DWORD>(-1);
    ISpooler &spooler = *job->spooler;
    const HMODULE library = job->library;
    const DWORD jobId = job->record.JobId();
    // The printer is named by the job's own information; without it there is nothing to open.
    if (job->record.bytes[printjob::kPrinterNameOffset] != 0) {
        char name[printjob::kTextBytes] = {};
        std::memcpy(name, job->record.bytes.data() + printjob::kPrinterNameOffset, printjob::kTextBytes - 1);
        PrinterHandle printer(spooler, spooler.OpenAnsi(name));
        for (int attempt = 0; printer && attempt < 10; ++attempt) {
            spooler.DeleteJob(printer.Get(), jobId);
            DWORD needed = 0;
            spooler.QueryJobAnsi(printer.Get(), jobId, 1, nullptr, 0, &needed);
            if (needed == 0)
                break;
            ::Sleep(job->retryMs);
        }
        if (!printer)
            Log(L"[VIP] job %u: its printer cannot be opened to delete it: %u", jobId, ::GetLastError());
    }
    Delete(job);
    ::FreeLibraryAndExitThread(library, 0);
}

void DeleteRejectedJob(ISpooler &spooler, const PrintJobRecord &record) {
    RejectedJob *job = New<RejectedJob>();
    if (!job) {
        Log(L"[VIP] job %u: no memory to delete it", record.JobId());
        return;
    }
    job->spooler = &spooler;
    job->retryMs = spooler.Waits().deleteRetryMs;
    job->record = record;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                              reinterpret_cast<LPCWSTR>(&DeleteRejectedJob), &job->library)) {
        Log(L"[VIP] job %u: no reference on the library for its deletion: %u", record.JobId(),
            ::GetLastError());
        Delete(job);
        return;
    }
    KernelHandle thread(::CreateThread(nullptr, 0, &DeletePrintJobThread, job, 0, nullptr));
    if (!thread) {
        Log(L"[VIP] job %u: no thread to delete it: %u", record.JobId(), ::GetLastError());
        ::FreeLibrary(job->library);
        Delete(job);
    }
}

enum class Failure { None, NoReader, Send };

void ShowFailure(ISpooler &spooler, HMODULE texts, Failure failure, DWORD error) {
    wchar_t title[128] = {};
    wchar_t format[512] = {};
    wchar_t text[600] = {};
    ::LoadStringW(texts, IDS_PRINT_ERROR, title, 128);
    if (failure == Failure::NoReader) {
        ::LoadStringW(texts, IDS_PROGRAM_NOT_FOUND, text, 600);
    } else {
        ::LoadStringW(texts, IDS_SEND_FAILED, format, 512);
        ::wsprintfW(text, format, static_cast<int>(error));
    }
    Log(L"[VIP] print job not handed over (%u): %s", error, text);
    spooler.ShowConsoleMessage(title, text);
}

// Waits for an overlapped operation; one that does not complete in time is cancelled, and the
// wait goes on until the cancellation is done, since the OVERLAPPED lives on our stack.
bool WaitForOperation(HANDLE pipe, OVERLAPPED &operation, DWORD timeoutMs, DWORD *error) {
    DWORD bytes = 0;
    if (::WaitForSingleObject(operation.hEvent, timeoutMs) == WAIT_OBJECT_0) {
        if (::GetOverlappedResult(pipe, &operation, &bytes, FALSE))
            return true;
        *error = ::GetLastError();
        return false;
    }
    ::CancelIoEx(pipe, &operation);
    ::GetOverlappedResult(pipe, &operation, &bytes, TRUE);
    *error = WAIT_TIMEOUT;
    return false;
}

void CALLBACK CancelFlush(void *thread, BOOLEAN) {
    ::CancelSynchronousIo(static_cast<HANDLE>(thread));
}

// FlushFileBuffers waits until the client has read everything; a client that connects and never
// reads would hold the spooler thread for good, so the flush is cancelled after the write wait.
bool FlushWithin(HANDLE pipe, DWORD timeoutMs, DWORD *error) {
    HANDLE self = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &self, 0,
                           FALSE, DUPLICATE_SAME_ACCESS)) {
        *error = ::GetLastError();
        return false;
    }
    KernelHandle thread(self);
    HANDLE timer = nullptr;
    if (!::CreateTimerQueueTimer(&timer, nullptr, &CancelFlush, self, timeoutMs, 0, WT_EXECUTEONLYONCE)) {
        *error = ::GetLastError();
        return false;
    }
    const BOOL flushed = ::FlushFileBuffers(pipe);
    *error = flushed ? ERROR_SUCCESS : ::GetLastError();
    // Waits for a callback already running, so no cancellation reaches a later call.
    ::DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE);
    return flushed != FALSE;
}

Failure Serve(const PrintJobRecord &record, SECURITY_ATTRIBUTES *security, const HandOverWaits &waits,
              DWORD *error) {
    // The first instance or none: a pipe of this name made by anyone else means somebody waits to
    // serve forged records or to take ours.
    KernelHandle pipe(::CreateNamedPipeW(
        printjob::kPipeName, PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_MESSAGE | PIPE_WAIT, 1, printjob::kRecordSize, 0, 0, security));
    if (!pipe) {
        *error = ::GetLastError();
        return Failure::Send;
    }
    KernelHandle event(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!event) {
        *error = ::GetLastError();
        return Failure::Send;
    }
    OVERLAPPED operation = {};
    operation.hEvent = event.Get();
    if (!::ConnectNamedPipe(pipe.Get(), &operation)) {
        const DWORD connectError = ::GetLastError();
        if (connectError == ERROR_IO_PENDING) {
            if (!WaitForOperation(pipe.Get(), operation, waits.connectMs, error))
                return *error == WAIT_TIMEOUT ? Failure::NoReader : Failure::Send;
        } else if (connectError != ERROR_PIPE_CONNECTED) {
            *error = connectError;
            return Failure::Send;
        }
    }
    ::ResetEvent(event.Get());
    DWORD written = 0;
    if (!::WriteFile(pipe.Get(), record.bytes.data(), printjob::kRecordSize, nullptr, &operation)) {
        const DWORD writeError = ::GetLastError();
        if (writeError != ERROR_IO_PENDING) {
            *error = writeError;
            return Failure::Send;
        }
        if (!WaitForOperation(pipe.Get(), operation, waits.writeMs, error))
            return Failure::Send;
    }
    if (!::GetOverlappedResult(pipe.Get(), &operation, &written, FALSE) || written != printjob::kRecordSize) {
        *error = written != printjob::kRecordSize ? ERROR_WRITE_FAULT : ::GetLastError();
        return Failure::Send;
    }
    const bool flushed = FlushWithin(pipe.Get(), waits.writeMs, error);
    // Disconnecting ends the instance now, so the next hand-over can make the pipe again; after a
    // failed flush it also takes from the client what it has not read of a job that is deleted.
    ::DisconnectNamedPipe(pipe.Get());
    return flushed ? Failure::None : Failure::Send;
}

} // namespace

BOOL SendPrintJobRecord(ISpooler &spooler, const PrintJobRecord &record, const char *ownerName,
                        HMODULE texts) {
    ExclusiveLock serialised(handOverLock);
    DWORD error = ERROR_SUCCESS;
    Failure failure = Failure::Send;
    PipeSecurity security(ownerName);
    if (security.Attributes())
        failure = Serve(record, security.Attributes(), spooler.Waits(), &error);
    else
        error = ERROR_INVALID_SECURITY_DESCR;
    if (failure == Failure::None)
        return TRUE;
    ShowFailure(spooler, texts, failure, error);
    return FALSE;
}

void HandOverPrintJob(ISpooler &spooler, HANDLE printer, HDC dc, const VipDevMode &devMode, HMODULE texts) {
    PrintJobRecord *record = New<PrintJobRecord>();
    if (!record) {
        Log(L"[VIP] no memory for the record of the job ending on %p", dc);
        return;
    }
    // The graphics library writes the job id and page count into the record's first 8 bytes.
    spooler.Escape(dc, static_cast<int>(printjob::VIP_ESCAPE_GETJOBINFO), 0, nullptr,
                   static_cast<int>(printjob::kRecordSize), reinterpret_cast<char *>(record->bytes.data()));
    std::memcpy(record->bytes.data() + printjob::kDevModeOffset, &devMode, sizeof(devMode));

    const HeapBytes folder = FetchPrinterDataAnsi(spooler, printer, "DefaultSpoolDirectory");
    SetSpoolFile(*record, TextOf(folder.As<const char>(), folder.Size()));

    const HeapBytes info = FetchJobInfoAnsi(spooler, printer, record->JobId(), 2);
    const char *owner = nullptr;
    if (info && info.Size() >= sizeof(JOB_INFO_2A)) {
        const auto *job = info.As<const JOB_INFO_2A>();
        record->SetText(printjob::kPrinterNameOffset, TextOf(job->pPrinterName, printjob::kTextBytes));
        record->SetText(printjob::kDocumentNameOffset, TextOf(job->pDocument, printjob::kTextBytes));
        owner = job->pUserName;
    }
    if (!SendPrintJobRecord(spooler, *record, owner, texts))
        DeleteRejectedJob(spooler, *record);
    Delete(record);
}

} // namespace vip

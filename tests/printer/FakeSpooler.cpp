/*
 * Answers the spooler calls from vectors in memory and records what the caller did. The public
 * methods take the one mutex, while HandleOf and OpenLocked expect it to be held already. Opening
 * a printer appends an entry to handles and returns 0x1000 plus its index; later calls turn that
 * number back into the entry and so reach the printer. Queries that fill a buffer work in two
 * steps: too small a buffer only gets the size needed, and a second call gets the data.
 */
#include "FakeSpooler.h"

#include <winspool.h>

#include <cstring>

namespace printertest {
namespace {

// Lays out a spooler answer: fixed records at the front, the texts and blocks they point to
// behind them, as GetPrinter and GetJob do.
class Layout {
public:
    explicit Layout(size_t fixedBytes) : fixed(fixedBytes) {}
    // Returns an offset from the start of the answer, not a pointer, because the tail may still
    // move and the buffer is not known yet. With fixed 136 and a tail of 5 bytes, padding brings
    // the tail to 8 and the new block starts at 144.
    size_t Add(const void *data, size_t bytes) {
        while (tail.size() % 8)
            tail.push_back(0);
        const size_t at = fixed + tail.size();
        const auto *from = static_cast<const BYTE *>(data);
        tail.insert(tail.end(), from, from + bytes);
        return at;
    }
    size_t Add(const std::wstring &text) { return Add(text.c_str(), (text.size() + 1) * sizeof(wchar_t)); }
    size_t Add(const std::string &text) { return Add(text.c_str(), text.size() + 1); }
    DWORD Needed() const { return static_cast<DWORD>(fixed + tail.size()); }
    // Copies the tail into the buffer when the whole answer fits; else sets needed and the error.
    bool Place(BYTE *buffer, DWORD bytes, DWORD *needed) const {
        if (needed)
            *needed = Needed();
        if (!buffer || bytes < Needed()) {
            ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
        // Fields that the callers do not set afterwards read as 0 or null, whatever the buffer
        // held before.
        std::memset(buffer, 0, Needed());
        std::memcpy(buffer + fixed, tail.data(), tail.size());
        return true;
    }

private:
    size_t fixed;
    std::vector<BYTE> tail;
};

template <class T> T *At(BYTE *buffer, size_t offset) {
    return reinterpret_cast<T *>(buffer + offset);
}

// Same two steps as Layout::Place, but the outcome is the returned code and not the thread's last
// error, and too small a buffer is ERROR_MORE_DATA, as with GetPrinterData.
DWORD CopyData(const std::vector<BYTE> &data, BYTE *buffer, DWORD bytes, DWORD *needed) {
    if (needed)
        *needed = static_cast<DWORD>(data.size());
    if (!buffer || bytes < data.size())
        return ERROR_MORE_DATA;
    std::memcpy(buffer, data.data(), data.size());
    return ERROR_SUCCESS;
}

// Fills PRINTER_INFO_2W records for the printers.
BOOL PackPrinters(const std::vector<const FakeSpooler::Printer *> &list, BYTE *buffer, DWORD bytes,
                  DWORD *needed) {
    Layout layout(list.size() * sizeof(PRINTER_INFO_2W));
    // Where each printer's blocks begin. A devMode of 0 means none; a real offset is never 0,
    // because the records come first.
    struct Offsets {
        size_t name, driver, devMode, security;
    };
    std::vector<Offsets> offsets;
    // Gives each printer a non-null descriptor, so that UpdatePrinter can tell whether the caller
    // cleared the pointer before writing the record back.
    static const BYTE kSecurity[64] = {1};
    for (const FakeSpooler::Printer *printer : list)
        offsets.push_back(
            {layout.Add(printer->name), layout.Add(printer->driver),
             printer->devMode.empty() ? 0 : layout.Add(printer->devMode.data(), printer->devMode.size()),
             layout.Add(kSecurity, sizeof(kSecurity))});
    if (!layout.Place(buffer, bytes, needed))
        return FALSE;
    // The pointers are set in a second pass, as they point into the caller's buffer, which is
    // known to be large enough only now.
    for (size_t i = 0; i < list.size(); ++i) {
        auto &info = *At<PRINTER_INFO_2W>(buffer, i * sizeof(PRINTER_INFO_2W));
        info.pPrinterName = At<wchar_t>(buffer, offsets[i].name);
        info.pDriverName = At<wchar_t>(buffer, offsets[i].driver);
        info.pDevMode = offsets[i].devMode ? At<DEVMODEW>(buffer, offsets[i].devMode) : nullptr;
        info.pSecurityDescriptor = At<SECURITY_DESCRIPTOR>(buffer, offsets[i].security);
        info.Attributes = list[i]->attributes;
    }
    return TRUE;
}

} // namespace

void FakeSpooler::InstallPrinter(const Printer &printer) {
    std::lock_guard lock(mutex);
    printers.push_back(printer);
}

void FakeSpooler::QueueJob(const Job &job) {
    std::lock_guard lock(mutex);
    jobs.push_back(job);
}

void FakeSpooler::SetEscape(EscapeFn answer) {
    std::lock_guard lock(mutex);
    escape = std::move(answer);
}

void FakeSpooler::AnswerJobInfo(DWORD jobId, DWORD pages) {
    // The lock is taken inside SetEscape; taking it here too would deadlock. Both numbers are
    // captured by value, and the escape code is not looked at. Job 42 with 3 pages gives the bytes
    // 42 0 0 0 3 0 0 0; below 8 bytes nothing is written and the answer is 0.
    SetEscape([jobId, pages](HDC, int, int outBytes, char *out) {
        if (outBytes < 8)
            return 0;
        std::memcpy(out, &jobId, 4);
        std::memcpy(out + 4, &pages, 4);
        return 1;
    });
}

void FakeSpooler::SetProcessPath(const std::wstring &path) {
    std::lock_guard lock(mutex);
    processPath = path;
}

void FakeSpooler::SetScreen(SIZE size) {
    std::lock_guard lock(mutex);
    screen = size;
}

void FakeSpooler::SetWaits(vip::HandOverWaits value) {
    std::lock_guard lock(mutex);
    waits = value;
}

void FakeSpooler::SetSpoolFolder(const std::string &folder) {
    std::lock_guard lock(mutex);
    spoolFolder = folder;
}

std::vector<FakeSpooler::Message> FakeSpooler::Messages() const {
    std::lock_guard lock(mutex);
    return messages;
}

std::vector<DWORD> FakeSpooler::DeletedJobs() const {
    std::lock_guard lock(mutex);
    return deletedJobs;
}

std::vector<FakeSpooler::PrinterUpdate> FakeSpooler::Updates() const {
    std::lock_guard lock(mutex);
    return updates;
}

bool FakeSpooler::HasJob(DWORD id) const {
    std::lock_guard lock(mutex);
    for (const Job &job : jobs)
        if (job.id == id)
            return true;
    return false;
}

DWORD FakeSpooler::AttributesOf(const std::wstring &printer) const {
    std::lock_guard lock(mutex);
    for (const Printer &p : printers)
        if (p.name == printer)
            return p.attributes;
    return 0;
}

int FakeSpooler::EscapeCalls() const {
    std::lock_guard lock(mutex);
    return escapeCalls;
}

int FakeSpooler::OpenAnsiHandles() const {
    std::lock_guard lock(mutex);
    int open = 0;
    // Entries stay in handles after Close, hence the test of closed.
    for (const OpenHandle &handle : handles)
        open += handle.ansi && !handle.closed;
    return open;
}

const FakeSpooler::OpenHandle *FakeSpooler::HandleOf(HANDLE handle) const {
    // A null handle wraps around to a huge index and fails the range check below. The result
    // points into the vector, so it may be used only while the lock is held: the next open can
    // move the entries.
    const size_t index = reinterpret_cast<size_t>(handle) - 0x1000;
    return index < handles.size() && !handles[index].closed ? &handles[index] : nullptr;
}

HANDLE FakeSpooler::OpenLocked(const wchar_t *name, ACCESS_MASK access, bool ansi) {
    // The first printer of that name wins; a null name matches none.
    for (size_t i = 0; i < printers.size(); ++i)
        if (name && printers[i].name == name) {
            handles.push_back({i, access, ansi, false});
            // The first handle is 0x1000, so a handle is never null. Closed entries are not
            // reused, so an old handle cannot come to mean another printer.
            return reinterpret_cast<HANDLE>(0x1000 + handles.size() - 1);
        }
    ::SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
}

HANDLE FakeSpooler::Open(const wchar_t *name, ACCESS_MASK access) {
    std::lock_guard lock(mutex);
    return OpenLocked(name, access, false);
}

HANDLE FakeSpooler::OpenAnsi(const char *name) {
    const std::string narrow = name ? name : "";
    std::lock_guard lock(mutex);
    // The name is widened character by character, without a code page. The handle gets use access
    // only, so UpdatePrinter refuses it.
    return OpenLocked(std::wstring(narrow.begin(), narrow.end()).c_str(), PRINTER_ACCESS_USE, true);
}

void FakeSpooler::Close(HANDLE printer) {
    std::lock_guard lock(mutex);
    const size_t index = reinterpret_cast<size_t>(printer) - 0x1000;
    if (index < handles.size())
        handles[index].closed = true;
}

BOOL FakeSpooler::QueryPrinter(HANDLE printer, DWORD level, BYTE *buffer, DWORD bytes, DWORD *needed) {
    std::lock_guard lock(mutex);
    const OpenHandle *handle = HandleOf(printer);
    if (!handle || level != 2) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PackPrinters({&printers[handle->printer]}, buffer, bytes, needed);
}

BOOL FakeSpooler::UpdatePrinter(HANDLE printer, DWORD level, BYTE *info) {
    std::lock_guard lock(mutex);
    const OpenHandle *handle = HandleOf(printer);
    if (!handle || level != 2 || !info) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // What counts is the access asked for when the handle was opened.
    if (!(handle->access & PRINTER_ACCESS_ADMINISTER)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const auto *update = reinterpret_cast<const PRINTER_INFO_2W *>(info);
    Printer &target = printers[handle->printer];
    // Of the whole record only the attributes take effect; the descriptor is merely noted as
    // present or left out.
    target.attributes = update->Attributes;
    updates.push_back(
        {target.name, update->Attributes, handle->access, update->pSecurityDescriptor == nullptr});
    return TRUE;
}

BOOL FakeSpooler::ListPrinters(DWORD, DWORD level, BYTE *buffer, DWORD bytes, DWORD *needed,
                               DWORD *returned) {
    std::lock_guard lock(mutex);
    if (level != 2) {
        ::SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // The pointers into printers hold because the lock is kept until the records are packed. The
    // flags are ignored: each installed printer is listed.
    std::vector<const Printer *> list;
    for (const Printer &printer : printers)
        list.push_back(&printer);
    *returned = 0;
    if (!PackPrinters(list, buffer, bytes, needed))
        return FALSE;
    *returned = static_cast<DWORD>(list.size());
    return TRUE;
}

DWORD FakeSpooler::QueryPrinterData(HANDLE printer, const wchar_t *value, BYTE *buffer, DWORD bytes,
                                    DWORD *needed) {
    std::lock_guard lock(mutex);
    const OpenHandle *handle = HandleOf(printer);
    if (!handle)
        return ERROR_INVALID_HANDLE;
    const Printer &target = printers[handle->printer];
    // Empty settings count as a value that does not exist; needed is not written then.
    if (std::wstring(value) != L"PrinterSettings" || target.storedSettings.empty())
        return ERROR_FILE_NOT_FOUND;
    return CopyData(target.storedSettings, buffer, bytes, needed);
}

DWORD FakeSpooler::QueryPrinterDataAnsi(HANDLE printer, const char *value, BYTE *buffer, DWORD bytes,
                                        DWORD *needed) {
    std::lock_guard lock(mutex);
    if (!HandleOf(printer))
        return ERROR_INVALID_HANDLE;
    if (std::string(value) != "DefaultSpoolDirectory")
        return ERROR_FILE_NOT_FOUND;
    std::vector<BYTE> text(spoolFolder.begin(), spoolFolder.end());
    // The terminator counts in the size: a folder name of 8 characters needs 9 bytes.
    text.push_back(0);
    return CopyData(text, buffer, bytes, needed);
}

BOOL FakeSpooler::QueryJobAnsi(HANDLE printer, DWORD jobId, DWORD level, BYTE *buffer, DWORD bytes,
                               DWORD *needed) {
    std::lock_guard lock(mutex);
    // Cleared first, so that a failed lookup does not look like a request for a larger buffer.
    if (needed)
        *needed = 0;
    const Job *job = nullptr;
    // The loop does not stop at a match: of several jobs with one id the last is reported, while
    // DeleteJob removes the first.
    for (const Job &candidate : jobs)
        if (candidate.id == jobId)
            job = &candidate;
    if (!HandleOf(printer) || !job || (level != 1 && level != 2)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Layout layout(level == 2 ? sizeof(JOB_INFO_2A) : sizeof(JOB_INFO_1A));
    const size_t printerName = layout.Add(job->printerName);
    const size_t document = layout.Add(job->document);
    const size_t user = layout.Add(job->user);
    if (!layout.Place(buffer, bytes, needed))
        return FALSE;
    if (level == 2) {
        auto &info = *At<JOB_INFO_2A>(buffer, 0);
        info.JobId = job->id;
        info.pPrinterName = At<char>(buffer, printerName);
        info.pDocument = At<char>(buffer, document);
        info.pUserName = At<char>(buffer, user);
    } else {
        auto &info = *At<JOB_INFO_1A>(buffer, 0);
        info.JobId = job->id;
        info.pPrinterName = At<char>(buffer, printerName);
        info.pDocument = At<char>(buffer, document);
        info.pUserName = At<char>(buffer, user);
    }
    return TRUE;
}

BOOL FakeSpooler::DeleteJob(HANDLE printer, DWORD jobId) {
    std::lock_guard lock(mutex);
    if (!HandleOf(printer)) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Noted before the search, so the record also shows attempts on jobs that are not queued.
    deletedJobs.push_back(jobId);
    for (auto it = jobs.begin(); it != jobs.end(); ++it)
        if (it->id == jobId) {
            jobs.erase(it);
            return TRUE;
        }
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

int FakeSpooler::Escape(HDC dc, int code, int, const char *, int outBytes, char *out) {
    EscapeFn answer;
    {
        std::lock_guard lock(mutex);
        ++escapeCalls;
        // The function is copied here and called after the lock is released, because it may wait
        // until another thread has also entered Escape, or may call back into this object; under
        // the lock either would deadlock.
        answer = escape;
    }
    return answer ? answer(dc, code, outBytes, out) : 0;
}

void FakeSpooler::ShowConsoleMessage(const wchar_t *title, const wchar_t *text) {
    std::lock_guard lock(mutex);
    messages.push_back({title ? title : L"", text ? text : L""});
}

DWORD FakeSpooler::ProcessImagePath(wchar_t *buffer, DWORD units) {
    std::lock_guard lock(mutex);
    // Too small a buffer gives back units itself and writes nothing; success gives the length
    // without the terminator. A path of 31 characters needs 32 units: with 32 the result is 31,
    // below units, and with 31 it equals units, which marks the failure.
    if (processPath.size() + 1 > units)
        return units;
    std::memcpy(buffer, processPath.c_str(), (processPath.size() + 1) * sizeof(wchar_t));
    return static_cast<DWORD>(processPath.size());
}

SIZE FakeSpooler::PrimaryScreenSize() {
    std::lock_guard lock(mutex);
    return screen;
}

vip::HandOverWaits FakeSpooler::Waits() {
    std::lock_guard lock(mutex);
    return waits;
}

} // namespace printertest

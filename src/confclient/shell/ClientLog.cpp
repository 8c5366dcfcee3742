/*
 * Turns log calls into lines of a dated text file without making the caller wait for the disk.
 * AddLog passes its arguments to AddLogV, which filters and formats on the calling thread and
 * hands the result to Write; Write puts a copy on the queue. The writer thread takes records off
 * with PopRecord and passes them to WriteLine, which opens or changes the day's file as needed.
 * queueLock covers the queue and the stop budget; the file handle and its date have no lock, so
 * WriteLine must not run on two threads at once.
 */
#include "ClientLog.h"

#include "FaultGuard.h"
#include "classlib/Format.h"
#include "classlib/Thread.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <vector>

// AddLogV reads this without a lock, so the object must outlive the calls of every thread that
// logs. While it is null, messages are still formatted but go nowhere.
ClientLog *g_pClientLog = nullptr;

SYSTEMTIME ClientLog::LocalClock() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return now;
}

ClientLog::ClientLog(std::wstring folder, Clock c) : programFolder(std::move(folder)), clock(std::move(c)) {}

ClientLog::~ClientLog() {
    Stop();
}

std::wstring ClientLog::LogFolder() const {
    return classlib::Format(L"%s\\Log", programFolder.c_str());
}

// Replaces the mask rather than adding to it: "INFO|ERROR" gives 2 + 4 = 6, and a text with none
// of the three words gives 0, which turns off Write. The words are searched for as substrings, so
// separators do not matter.
DWORD ClientLog::SetLevels(const std::wstring &levelText) {
    DWORD mask = 0;
    if (levelText.find(L"DEBUG") != std::wstring::npos)
        mask |= LOG_DEBUG;
    if (levelText.find(L"INFO") != std::wstring::npos)
        mask |= LOG_INFO;
    if (levelText.find(L"ERROR") != std::wstring::npos)
        mask |= LOG_ERROR;
    levelMask = mask;
    return mask;
}

BOOL ClientLog::Start(const std::wstring &name, const std::wstring &levelText) {
    // The name and levels are set before the thread exists, since the thread reads the name when
    // it opens a file. Clearing the stop flag lets a stopped log be started again.
    fileName = name;
    SetLevels(levelText);
    ::InterlockedExchange(&stopFlag, 0);
    thread = classlib::StartThread(&ClientLog::ThreadProc, this);
    if (!thread) {
        // The log is what failed to start, so the message goes to standard output.
        std::fputs("LOG-CLIENT CREATE LOG THREAD FAIL.\n", stdout);
        return FALSE;
    }
    return TRUE;
}

BOOL ClientLog::Write(DWORD level, const wchar_t *text) {
    if ((level & levelMask) == 0 || quiet)
        return FALSE;
    // The record is allocated and filled before the lock is taken, which keeps the time other
    // threads wait for the queue short.
    auto record = std::make_unique<LogRecord>();
    record->level = level;
    const wchar_t *t = text ? text : L"";
    const size_t units = ::wcsnlen(t, kLogTextUnits - 1);
    std::wmemcpy(record->text, t, units);
    record->text[units] = L'\0';
    classlib::ScopedLock lock(queueLock);
    queue.push_back(std::move(record));
    return TRUE;
}

std::unique_ptr<LogRecord> ClientLog::PopRecord() {
    classlib::ScopedLock lock(queueLock);
    if (queue.empty())
        return nullptr;
    // The compare-exchange of 0 with 0 is an atomic read that changes nothing. Once stopping, each
    // record taken uses up one unit of the budget: with three records queued at the stop, a fourth
    // added later stays behind and is dropped by Stop.
    if (::InterlockedCompareExchange(&stopFlag, 0, 0) != 0) {
        if (stopBudget == 0)
            return nullptr;
        --stopBudget;
    }
    std::unique_ptr<LogRecord> record = std::move(queue.front());
    queue.pop_front();
    return record;
}

void ClientLog::Stop() {
    if (thread) {
        // The thread writes what is queued now before it ends: lines logged just before exit
        // are kept.
        {
            // Budget and flag change under the lock that PopRecord holds when it reads them, so
            // the flag is not seen with an old budget. The block ends before the wait: holding the
            // lock there would block the writer in PopRecord and the wait would not end. For the
            // same reason Stop must not be called on the writer thread.
            classlib::ScopedLock lock(queueLock);
            stopBudget = queue.size();
            ::InterlockedExchange(&stopFlag, 1);
        }
        ::WaitForSingleObject(thread.Get(), INFINITE);
        thread.Reset();
    }
    // Reached without a thread too, so a second Stop, such as the destructor's, just empties the
    // queue.
    classlib::ScopedLock lock(queueLock);
    queue.clear();
}

// The names are all padded to ten units so that the message texts line up. The exact value is
// compared, so a combination of levels gives UNKNOWN.
const wchar_t *ClientLog::LevelName(DWORD level) {
    switch (level) {
    case LOG_DEBUG:
        return L"[DEBUG]   ";
    case LOG_INFO:
        return L"[INFO]    ";
    case LOG_ERROR:
        return L"[ERROR]   ";
    default:
        return L"[UNKNOWN] ";
    }
}

unsigned __stdcall ClientLog::ThreadProc(void *arg) {
    auto *self = static_cast<ClientLog *>(arg);
    // Cleaning up here keeps the directory scan off the thread that called Start; records queued
    // meanwhile wait.
    self->DeleteOldLogs();
    for (;;) {
        // Read before the pop on purpose. If it were read afterwards, a record queued between an
        // empty pop and the stop would be lost; this way the loop goes round once more and fetches
        // it.
        const bool stopping = ::InterlockedCompareExchange(&self->stopFlag, 0, 0) != 0;
        if (std::unique_ptr<LogRecord> record = self->PopRecord()) {
            self->WriteLine(*record);
            if (!stopping)
                ::Sleep(1);
            continue;
        }
        if (stopping)
            break;
        ::Sleep(10);
    }
    return 0;
}

namespace {
bool WriteAnsi(HANDLE file, const std::wstring &text) {
    // WideCharToMultiByte fails for a length of 0, so empty text is answered here as a success.
    if (text.empty())
        return true;
    // The first call only measures. The length is passed explicitly, so no terminating zero is
    // counted or written to the file.
    const int bytes = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                            nullptr, nullptr);
    if (bytes <= 0)
        return false;
    std::vector<char> ansi(static_cast<size_t>(bytes));
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), ansi.data(), bytes, nullptr,
                          nullptr);
    DWORD written = 0;
    return ::WriteFile(file, ansi.data(), static_cast<DWORD>(ansi.size()), &written, nullptr) &&
           written == ansi.size();
}
} // namespace

bool ClientLog::OpenDayFile(const SYSTEMTIME &now) {
    const std::wstring folder = LogFolder();
    // Creates one level only, so the program folder must already exist.
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    const std::wstring path = classlib::Format(L"%s\\%s_%04d%02d%02d.log", folder.c_str(), fileName.c_str(),
                                               now.wYear, now.wMonth, now.wDay);
    // OPEN_ALWAYS keeps the content of an existing file, and the seek to the end makes a second
    // run on the same day append after its own banner. For the title "App" on 7 May 2024 the file
    // is App_20240507.log.
    file.Reset(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    ::SetFilePointer(file.Get(), 0, nullptr, FILE_END);
    openTime = now;
    const std::wstring banner = classlib::Format(
        L"\r\n===================== LOG START [%d-%02d-%02d %02d.%02d.%02d.%03d] =====================\r\n",
        now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    WriteAnsi(file.Get(), banner);
    return true;
}

BOOL ClientLog::WriteLine(const LogRecord &record) {
    const SYSTEMTIME now = clock();
    wchar_t line[kLogTextUnits];
    // The time and level take 37 of the 1023 units, leaving 986 for the text. A longer line makes
    // _snwprintf return a negative count and leave out the terminator, so the zero is set by hand
    // and only a count of 0 is refused.
    const int written = ::_snwprintf(line, kLogTextUnits - 1, L"[%d-%02d-%02d %02d:%02d:%02d.%03d] %8s %s",
                                     now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                                     now.wMilliseconds, LevelName(record.level), record.text);
    line[kLogTextUnits - 1] = L'\0';
    if (written == 0)
        return FALSE;

    // The first line after midnight closes the old day's file, and the next test opens the new
    // one. After a failed open the handle stays empty, so the next line tries again.
    if (file && (openTime.wYear != now.wYear || openTime.wMonth != now.wMonth || openTime.wDay != now.wDay))
        file.Reset();
    if (!file && !OpenDayFile(now))
        return FALSE;

    std::wstring text(line, ::wcsnlen(line, kLogTextUnits));
    // One line feed at the end of the message is taken off, so that it does not add a blank line.
    if (!text.empty() && text.back() == L'\n')
        text.pop_back();
    text += L"\r\n";
    return WriteAnsi(file.Get(), text);
}

namespace {
// Reads a decimal number from the start of the text; a non-digit ends it, nothing gives 0.
int LeadingNumber(const std::wstring &text) {
    int value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + (c - L'0');
    }
    return value;
}

// Joins the two halves into one count of 100-nanosecond units that can be subtracted. It fails for
// dates that do not exist, such as 31 February, which the range checks in DeleteOldLogs let
// through.
bool ToFileTime(const SYSTEMTIME &time, ULONGLONG &out) {
    FILETIME ft;
    if (!::SystemTimeToFileTime(&time, &ft))
        return false;
    out = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return true;
}
} // namespace

void ClientLog::DeleteOldLogs() {
    const std::wstring folder = LogFolder();
    const SYSTEMTIME now = clock();
    ULONGLONG nowTicks = 0;
    if (!ToFileTime(now, nowTicks))
        return;

    WIN32_FIND_DATAW entry;
    classlib::UniqueFindHandle find(::FindFirstFileW((folder + L"\\*.*").c_str(), &entry));
    if (!find)
        return;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // The date is the last eight characters before the extension: "App_20240507.log" gives
        // 2024, 5 and 7. Neither the text before the date nor the extension is checked, so any
        // file here whose title ends in an old date is deleted.
        std::wstring title = entry.cFileName;
        const size_t dot = title.rfind(L'.');
        if (dot != std::wstring::npos && dot > 0)
            title.erase(dot);
        const std::wstring date = title.size() > 8 ? title.substr(title.size() - 8) : title;
        const int year = LeadingNumber(date.substr(0, 4));
        const int month = date.size() > 4 ? LeadingNumber(date.substr(4, 2)) : 0;
        const int day = date.size() > 6 ? LeadingNumber(date.substr(6, 2)) : 0;
        // A title that does not end in a recent year is not one of our dated files.
        if (now.wYear - year > 30)
            continue;
        if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31)
            continue;
        SYSTEMTIME midnight = {};
        midnight.wYear = static_cast<WORD>(year);
        midnight.wMonth = static_cast<WORD>(month);
        midnight.wDay = static_cast<WORD>(day);
        ULONGLONG fileTicks = 0;
        // A date in the future is skipped, as the unsigned subtraction below would wrap to a huge
        // age.
        if (!ToFileTime(midnight, fileTicks) || fileTicks > nowTicks)
            continue;
        // Whole days since the file's midnight: on 1 June at 09:00 a file of 1 May is 31 days old
        // and goes, while on 31 May it was 30 and stayed.
        const ULONGLONG days = (nowTicks - fileTicks) / (10000000ULL * 86400ULL);
        if (days >= 31)
            ::DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
    } while (::FindNextFileW(find.Get(), &entry));
}

namespace {
// RunGuarded passes a single pointer, so the arguments of the formatter travel in this struct.
struct FormatJob {
    wchar_t *buffer;
    const wchar_t *format;
    va_list *args;
};

void RunFormat(void *context) {
    auto *job = static_cast<FormatJob *>(context);
    classlib::FormatInto(job->buffer, kLogTextUnits, job->format, *job->args);
}
} // namespace

// Returns the length of the formatted text, or 0 when the message is filtered out or its format
// faults. The filters come first, so a disabled level costs no formatting.
int AddLogV(DWORD level, const wchar_t *format, va_list args) {
    if (!format)
        return 0;
    ClientLog *log = g_pClientLog;
    if (log && log->Quiet())
        return 0;
    if (log && (log->LevelMask() & level) == 0 && level != LOG_ALWAYS)
        return 0;
    if (level == LOG_ALWAYS)
        level = LOG_ERROR;

    wchar_t buffer[kLogTextUnits];
    va_list copy;
    // Formatting uses up a copy, which leaves the caller's list as it was.
    va_copy(copy, args);
    FormatJob job{buffer, format, &copy};
    const bool formatted = RunGuarded(&RunFormat, &job);
    va_end(copy);
    if (!formatted) {
        // Built without the formatter, so a bad format cannot fault a second time.
        const std::wstring fixed = std::wstring(L"AddLog Exception (") + format + L")";
        if (log)
            log->Write(LOG_ERROR, fixed.c_str());
        return 0;
    }
    if (log)
        log->Write(level, buffer);
    return static_cast<int>(::wcsnlen(buffer, kLogTextUnits));
}

int AddLog(DWORD level, const wchar_t *format, ...) {
    va_list args;
    va_start(args, format);
    const int n = AddLogV(level, format, args);
    va_end(args);
    return n;
}

void LogNotAvailable(const wchar_t *where, const std::wstring &what) {
    // The text is passed as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    AddLog(LOG_ERROR, L"[%s] not available: %s", where ? where : L"", what.c_str());
}

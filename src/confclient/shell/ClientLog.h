// The log writer: callers queue records from any thread; one writer thread writes them, a line
// each, into a file per day in the "Log" folder under the program folder. The main dialog
// creates, starts and stops it; g_pClientLog is the way to reach it.
#pragma once

#include "classlib/Lock.h"
#include "classlib/Unique.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

enum : DWORD {
    LOG_DEBUG = 1,
    LOG_INFO = 2,
    LOG_ERROR = 4,
    // Always written, as an error.
    LOG_ALWAYS = 0xFFFF,
};

constexpr size_t kLogTextUnits = 1024;

struct LogRecord {
    uint32_t level;
    wchar_t text[kLogTextUnits];
};
static_assert(sizeof(LogRecord) == 2052, "one log record is 2052 bytes");

class ClientLog {
public:
    // Local time of day; tests inject their own.
    using Clock = std::function<SYSTEMTIME()>;
    static SYSTEMTIME LocalClock();

    explicit ClientLog(std::wstring programFolder, Clock clock = &ClientLog::LocalClock);
    ~ClientLog();
    ClientLog(const ClientLog &) = delete;
    ClientLog &operator=(const ClientLog &) = delete;

    // Stores the file name (the application title), sets the level mask and starts the thread.
    BOOL Start(const std::wstring &fileName, const std::wstring &levelText);
    // Mask from a text such as "INFO|ERROR": DEBUG 1, INFO 2, ERROR 4 (case-sensitive).
    DWORD SetLevels(const std::wstring &levelText);
    DWORD LevelMask() const { return levelMask; }
    // Queues a record when its level is enabled; the text is cut to 1023 units.
    BOOL Write(DWORD level, const wchar_t *text);
    // Lets the thread write what is queued at the call (no more, so writers that keep logging
    // cannot hold the stop), then ends it; the rest is dropped.
    void Stop();
    // The player plays recordings and logs nothing: set together with the session's player mode.
    void SetQuiet(bool on) { quiet = on; }
    bool Quiet() const { return quiet; }

    static const wchar_t *LevelName(DWORD level);
    std::wstring LogFolder() const;

    // The writer thread's steps, public so tests can drive them without the thread.
    BOOL WriteLine(const LogRecord &record);
    void DeleteOldLogs();

private:
    static unsigned __stdcall ThreadProc(void *self);
    std::unique_ptr<LogRecord> PopRecord();
    bool OpenDayFile(const SYSTEMTIME &now);

    volatile LONG stopFlag = 0;
    // Records the thread may still write once stopFlag is set; taken under queueLock.
    size_t stopBudget = 0;
    std::atomic<bool> quiet{false};
    DWORD levelMask = 0;
    classlib::UniqueHandle file;
    SYSTEMTIME openTime = {};
    std::wstring fileName;
    std::deque<std::unique_ptr<LogRecord>> queue;
    classlib::CriticalSection queueLock;
    classlib::UniqueHandle thread;
    std::wstring programFolder;
    Clock clock;
};

extern ClientLog *g_pClientLog;

// The logging front end: formats and queues through g_pClientLog. A format fault (a bad
// argument) is caught and logged as "AddLog Exception (<format>)".
int AddLog(DWORD level, const wchar_t *format, ...);
int AddLogV(DWORD level, const wchar_t *format, va_list args);

// Work the program does not do yet, said as such: one ERROR line "[<where>] not available:
// <what>". Callers that return a result report failure.
void LogNotAvailable(const wchar_t *where, const std::wstring &what);

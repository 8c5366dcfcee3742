/*
 * Checks the client's log, and the global AddLog in front of it, against real files in a temporary
 * folder. A test typically starts a log on a TestClock standing at 2026-12-17 09:05:03.007, writes
 * lines, stops the log and reads the dated file back as bytes. A writer thread puts the lines in
 * the file, so Stop, or a wait for the text, has to come before the read. AddLog reaches the log
 * through g_pClientLog, which the tests set after Start and clear before the log is destroyed.
 */
#include "TestSupport.h"
#include "shell/ClientLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using testsupport::ReadFileBytes;
using testsupport::TempFolder;

namespace {
// A clock the test sets; the writer thread reads it.
struct TestClock {
    // Guards now, which the test thread sets while the writer thread may be reading it.
    std::mutex lock;
    // SYSTEMTIME has the day of the week as its third field, so this is Thursday (4), 17 December
    // 2026, 09:05:03.007.
    SYSTEMTIME now{2026, 12, 4, 17, 9, 5, 3, 7};
    void Set(WORD y, WORD mo, WORD d, WORD h = 9, WORD mi = 5, WORD s = 3, WORD ms = 7) {
        std::lock_guard<std::mutex> g(lock);
        now = SYSTEMTIME{y, mo, 0, d, h, mi, s, ms};
    }
    // The returned function keeps a pointer to this clock, so the clock must outlive the log; the
    // tests declare it first for that reason.
    ClientLog::Clock Function() {
        return [this] {
            std::lock_guard<std::mutex> g(lock);
            return now;
        };
    }
};

// Splits at each CR LF and drops whatever follows the last one. A file with an empty line, the
// banner and one entry gives three elements, the first of them empty.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

size_t Count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// The banner writes its time with dots, while the entries below it use colons.
const char kBanner[] = "===================== LOG START [2026-12-17 09.05.03.007] =====================";
} // namespace

TEST(ClientLog, FileNameBannerLineFormatAndLevels) {
    TempFolder folder;
    TestClock clock;
    ClientLog log(folder.Path(), clock.Function());
    ASSERT_TRUE(log.Start(L"Velmora", L"INFO|ERROR"));
    EXPECT_TRUE(log.Write(LOG_INFO, L"hello\n"));
    EXPECT_TRUE(log.Write(LOG_ERROR, L"two"));
    EXPECT_FALSE(log.Write(LOG_DEBUG, L"dropped"));
    // The extra bit still passes the level filter because the INFO bit is set, but the value
    // equals no single level, so the line is labelled UNKNOWN.
    EXPECT_TRUE(log.Write(LOG_INFO | 8, L"odd level"));
    log.Stop();

    const std::string text = ReadFileBytes(folder.File(L"Log\\Velmora_20261217.log"));
    // The file begins with an empty line before the banner. The level labels are padded to one
    // width of 11 characters, and the line break that "hello\n" brought along is not doubled.
    EXPECT_EQ(text, std::string("\r\n") + kBanner + "\r\n" +
                        "[2026-12-17 09:05:03.007] [INFO]     hello\r\n"
                        "[2026-12-17 09:05:03.007] [ERROR]    two\r\n"
                        "[2026-12-17 09:05:03.007] [UNKNOWN]  odd level\r\n");
}

// The bits are DEBUG 1, INFO 2 and ERROR 4, so "INFO|ERROR" gives 2 + 4 = 6. Names are
// case-sensitive and are found inside longer words, which is why "ERRORS" still gives 4.
TEST(ClientLog, LevelTextsGiveTheirMask) {
    struct Case {
        const wchar_t *text;
        DWORD mask;
    } cases[] = {
        {L"INFO|ERROR", 6}, {L"INFO|ERROR|DEBUG", 7}, {L"DEBUG", 1},
        {L"", 0},           {L"info|error", 0},       {L"ERRORS", 4},
    };
    TempFolder folder;
    ClientLog log(folder.Path());
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "level text " << std::string(c.text, c.text + wcslen(c.text)));
        EXPECT_EQ(log.SetLevels(c.text), c.mask);
    }
}

TEST(ClientLog, NewDayOpensANewFileAndARunAppendsWithItsOwnBanner) {
    TempFolder folder;
    TestClock clock;
    {
        ClientLog log(folder.Path(), clock.Function());
        ASSERT_TRUE(log.Start(L"Velmora", L"INFO"));
        log.Write(LOG_INFO, L"first run");
        log.Stop();
    }
    {
        ClientLog log(folder.Path(), clock.Function());
        ASSERT_TRUE(log.Start(L"Velmora", L"INFO"));
        log.Write(LOG_INFO, L"second run");
        // The second line must be in the file before the clock moves. The writer thread reads the
        // clock, so a line still queued at that moment could land in the next day's file.
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                return Count(ReadFileBytes(folder.File(L"Log\\Velmora_20261217.log")), "second run") == 1;
            },
            5000));
        clock.Set(2026, 12, 18, 0, 0, 1, 0);
        log.Write(LOG_INFO, L"after midnight");
        log.Stop();
    }
    const std::string day1 = ReadFileBytes(folder.File(L"Log\\Velmora_20261217.log"));
    // One banner for each of the two runs; the second run appended to the file and did not replace
    // it.
    EXPECT_EQ(Count(day1, "LOG START"), 2u);
    EXPECT_EQ(Count(day1, "first run"), 1u);
    EXPECT_EQ(Count(day1, "after midnight"), 0u);
    const std::string day2 = ReadFileBytes(folder.File(L"Log\\Velmora_20261218.log"));
    EXPECT_EQ(Lines(day2).size(), 3u); // empty line, banner, the line
    EXPECT_NE(day2.find("LOG START [2026-12-18 00.00.01.000]"), std::string::npos);
    EXPECT_NE(day2.find("[2026-12-18 00:00:01.000] [INFO]     after midnight"), std::string::npos);
}

TEST(ClientLog, LongTextsAreCut) {
    TempFolder folder;
    TestClock clock;
    ClientLog log(folder.Path(), clock.Function());
    ASSERT_TRUE(log.Start(L"Velmora", L"INFO"));
    log.Write(LOG_INFO, std::wstring(2000, L'x').c_str());
    log.Stop();
    const std::vector<std::string> lines = Lines(ReadFileBytes(folder.File(L"Log\\Velmora_20261217.log")));
    ASSERT_EQ(lines.size(), 3u);
    // The time and level prefix takes 37 characters, so 986 of the 2000 x's remain: 37 + 986 =
    // 1023.
    EXPECT_EQ(lines[2].size(), 1023u); // prefix and text together, without the line end
    EXPECT_EQ(lines[2].find("[2026-12-17 09:05:03.007] [INFO]     xxx"), 0u);
}

// No wait stands between the 400 writes and Stop, so Stop itself has to drain the queue down to
// the last line.
TEST(ClientLog, StopWritesEverythingQueued) {
    TempFolder folder;
    TestClock clock;
    ClientLog log(folder.Path(), clock.Function());
    ASSERT_TRUE(log.Start(L"Velmora", L"INFO"));
    for (int i = 0; i < 400; ++i)
        log.Write(LOG_INFO, (L"line " + std::to_wstring(i)).c_str());
    log.Stop();
    const std::string text = ReadFileBytes(folder.File(L"Log\\Velmora_20261217.log"));
    EXPECT_EQ(Count(text, "[INFO]     line "), 400u);
    EXPECT_NE(text.find("line 399\r\n"), std::string::npos);
}

// Ages are counted from the clock's 17 December 2026: 17 November is exactly 30 days back and
// stays, 16 November is 31 days back and goes.
TEST(ClientLog, OldDatedFilesAreDeletedAndOthersLeftAlone) {
    TempFolder folder;
    ASSERT_TRUE(::CreateDirectoryW(folder.File(L"Log").c_str(), nullptr));
    struct Case {
        const wchar_t *name;
        bool deleted;
    } cases[] = {
        {L"Velmora_20261116.log", true},  // 31 days back
        {L"Velmora_20261117.log", false}, // 30 days back
        {L"Other_20200101.txt", true},    // any extension, any program
        {L"20261001", true},              // a title that is only the date
        {L"notes.txt", false},            // no date at the end
        {L"Velmora_19900101.log", false}, // more than 30 years back: not a log date
        {L"Velmora_20261332.log", false}, // month 13
        {L"Velmora_20261032.log", false}, // day 32
        {L"Velmora_20270101.log", false}, // in the future
    };
    for (const Case &c : cases)
        folder.Touch(std::wstring(L"Log\\") + c.name);
    // The date in this name is old enough for deletion and within the 30 years, so only its being
    // a folder keeps it.
    ASSERT_TRUE(::CreateDirectoryW(folder.File(L"Log\\Velmora_20000101.log").c_str(), nullptr));

    TestClock clock;
    ClientLog log(folder.Path(), clock.Function());
    // The cleanup needs no Start before it.
    log.DeleteOldLogs();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "file " << std::string(c.name, c.name + wcslen(c.name)));
        const bool exists = ::GetFileAttributesW(folder.File(std::wstring(L"Log\\") + c.name).c_str()) !=
                            INVALID_FILE_ATTRIBUTES;
        EXPECT_EQ(exists, !c.deleted);
    }
    EXPECT_NE(::GetFileAttributesW(folder.File(L"Log\\Velmora_20000101.log").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

// Writers that never stop logging cannot hold the stop: it writes what was queued when it was
// called (in order, the first line included) and ends.
TEST(ClientLog, StopEndsWhileOthersKeepWriting) {
    TempFolder folder;
    TestClock clock;
    ClientLog log(folder.Path(), clock.Function());
    ASSERT_TRUE(log.Start(L"Velmora", L"INFO"));
    std::atomic<bool> done{false};
    // Queued before the writer thread exists, so this line is ahead of every "busy" line.
    log.Write(LOG_INFO, L"first");
    std::thread writer([&] {
        while (!done)
            log.Write(LOG_INFO, L"busy");
    });
    ::Sleep(50);
    // The writer is told to end only after Stop returns. A Stop that waited for an empty queue
    // might never come back here.
    log.Stop();
    done = true;
    // The writer may still call Write after Stop, so it is joined before the log goes out of
    // scope.
    writer.join();
    const std::string text = ReadFileBytes(folder.File(L"Log\\Velmora_20261217.log"));
    EXPECT_NE(text.find("[INFO]     first\r\n"), std::string::npos);
}

// While the session plays a recording the program writes no log, whoever logs and at any level.
TEST(AddLog, NothingIsWrittenWhileQuiet) {
    TempFolder folder;
    TestClock clock;
    auto log = std::make_unique<ClientLog>(folder.Path(), clock.Function());
    ASSERT_TRUE(log->Start(L"Velmora", L"INFO|ERROR"));
    // Set only after the ASSERT on Start, so a failed start leaves the test without a pointer to a
    // destroyed log.
    g_pClientLog = log.get();
    log->SetQuiet(true);
    // Quiet mode holds back even LOG_ALWAYS, which otherwise passes the level filter. A result of
    // 0 means nothing was written.
    EXPECT_EQ(AddLog(LOG_ALWAYS, L"always %s", L"hidden"), 0);
    EXPECT_EQ(AddLog(LOG_INFO, L"[PLAY] seek"), 0);
    EXPECT_FALSE(log->Write(LOG_ERROR, L"direct"));
    log->SetQuiet(false);
    EXPECT_GT(AddLog(LOG_INFO, L"again"), 0);
    g_pClientLog = nullptr;
    log->Stop();
    const std::string text = ReadFileBytes(folder.File(L"Log\\Velmora_20261217.log"));
    EXPECT_EQ(text.find("hidden"), std::string::npos);
    EXPECT_EQ(text.find("seek"), std::string::npos);
    EXPECT_EQ(text.find("direct"), std::string::npos);
    EXPECT_NE(text.find("again"), std::string::npos);
}

// LOG_ALWAYS gets past the level mask, and a fault while formatting costs only that one message.
TEST(AddLog, LevelsAlwaysAndAFormattingFault) {
    TempFolder folder;
    TestClock clock;
    auto log = std::make_unique<ClientLog>(folder.Path(), clock.Function());
    ASSERT_TRUE(log->Start(L"Velmora", L"INFO|ERROR"));
    g_pClientLog = log.get();
    EXPECT_EQ(AddLog(LOG_DEBUG, L"debug %d", 1), 0);
    EXPECT_GT(AddLog(LOG_ALWAYS, L"always %s", L"shown"), 0);
    EXPECT_GT(AddLog(LOG_INFO, L"[ACK_LOBY_LOGIN] ID:%s, UserIndex:%d", L"demo", 7), 0);
    // A bad string argument faults inside the formatter; the caller never sees it.
    EXPECT_EQ(AddLog(LOG_INFO, L"bad %s here", reinterpret_cast<const wchar_t *>(16)), 0);
    // A fault in one call must leave the log usable for the next.
    EXPECT_GT(AddLog(LOG_INFO, L"still logging"), 0);
    EXPECT_EQ(AddLog(LOG_INFO, nullptr), 0);
    g_pClientLog = nullptr;
    log->Stop();

    const std::string text = ReadFileBytes(folder.File(L"Log\\Velmora_20261217.log"));
    EXPECT_EQ(text.find("debug 1"), std::string::npos);
    // LOG_ALWAYS lines carry the ERROR label.
    EXPECT_NE(text.find("[ERROR]    always shown\r\n"), std::string::npos);
    EXPECT_NE(text.find("[INFO]     [ACK_LOBY_LOGIN] ID:demo, UserIndex:7\r\n"), std::string::npos);
    // The replacement line holds the raw format text, with %s unexpanded, so the faulty call can
    // be found in the log.
    EXPECT_NE(text.find("[ERROR]    AddLog Exception (bad %s here)\r\n"), std::string::npos);
    EXPECT_NE(text.find("still logging"), std::string::npos);
}

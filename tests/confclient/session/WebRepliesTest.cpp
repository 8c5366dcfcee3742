/*
 * These tests check what a client session tells its registered page windows, and how it reacts
 * when they go away. Each test builds its own TestConfDlg, usually fills webWindows directly,
 * calls one session method and reads what the WebPageWindow objects collected. Notices show up
 * only after a Pump call, while text records can be read as soon as the send returns. Log-out
 * requests are looked for in the session window's own message queue. The last test needs no page
 * and compares the formatted conference text with an expectation built from the same values.
 */
#include "SessionFixture.h"
#include "WebPageWindow.h"

#include "classlib/Thread.h"
#include "shell/CopyDataCodes.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

using testsupport::WebPageWindow;

namespace {
constexpr UINT kNotify = WebPageWindow::kWebNotify;

// Each call consumes what it inspects: messages with this id but another wParam are dropped, and
// the search stops at the first match, leaving later ones queued. A false result therefore means
// that none are left, so a later true must come from a newer post.
bool MainQueueHas(const TestConfDlg &session, UINT message, WPARAM wParam) {
    MSG msg;
    while (::PeekMessageW(&msg, session.window.Get(), message, message, PM_REMOVE))
        if (msg.wParam == wParam)
            return true;
    return false;
}
} // namespace

TEST(WebReplies, RegistrationIsAnsweredOnceWithTheMainWindow) {
    TestConfDlg session;
    WebPageWindow page;
    EXPECT_TRUE(session.RegisterWebWindow(page.Handle()));
    // A duplicate and a null handle are both refused, and neither may add a list entry or cause a
    // second notice.
    EXPECT_FALSE(session.RegisterWebWindow(page.Handle()));
    EXPECT_FALSE(session.RegisterWebWindow(nullptr));
    page.Pump(50);
    ASSERT_EQ(session.webWindows.size(), 1u);
    ASSERT_EQ(page.Notices().size(), 1u);
    EXPECT_EQ(page.Notices()[0].message, kNotify);
    EXPECT_EQ(page.Notices()[0].code, 1000u);
    EXPECT_EQ(page.Notices()[0].value, reinterpret_cast<LPARAM>(session.window.Get()));
}

TEST(WebReplies, NoticesWaitForTheFirstConnectionAndStopAfterAFailedOne) {
    TestConfDlg session;
    WebPageWindow first, second;
    // The null entry sits in the middle so that posting has to get past it to reach the second
    // window.
    session.webWindows = {first.Handle(), nullptr, second.Handle()};
    struct Step {
        const char *name;
        uint32_t started, failed;
        size_t expected1005;
    } steps[] = {{"before any connection", 0, 0, 0},
                 {"connection started", 1, 0, 1},
                 {"last attempt failed", 1, 1, 0}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        session.sessionStarted = s.started;
        session.loginFailed = s.failed;
        // Both pages are emptied at each step, so the counts below belong to that step alone.
        first.Clear();
        second.Clear();
        session.PostToWebWindows(kNotify, ToWeb_Status, 7);
        session.PostToWebWindows(kNotify, ToWeb_ClientWindow, 9, first.Handle());
        // Pumping through the first page must deliver the second page's notices too, since the
        // second is never pumped itself.
        first.Pump(30);
        EXPECT_EQ(first.CountNotices(kNotify, ToWeb_Status), s.expected1005);
        EXPECT_EQ(second.CountNotices(kNotify, ToWeb_Status), s.expected1005);
        EXPECT_EQ(first.CountNotices(kNotify, ToWeb_ClientWindow), 1u);  // 1000 always passes
        EXPECT_EQ(second.CountNotices(kNotify, ToWeb_ClientWindow), 0u); // addressed to the first only
    }
}

TEST(WebReplies, RecordsGoToEveryWindowInOrderWithoutTerminator) {
    TestConfDlg session;
    WebPageWindow first, second;
    session.webWindows = {first.Handle(), second.Handle()};
    session.loginFailed = 1; // records are never suppressed
    session.SendCopyDataToWeb(ToWeb_UserIn, L"ann\nAnn Lee\n1");
    // The extra argument narrows the send to one window, which is why the first page ends with two
    // records and the second with three.
    session.SendCopyDataToWeb(ToWeb_ConfClosed, L"3", second.Handle());
    session.SendCopyDataToWeb(ToWeb_ConfClosed, L"");
    ASSERT_EQ(first.Records().size(), 2u);
    EXPECT_EQ(first.Records()[0].code, 100u);
    EXPECT_EQ(first.Records()[0].text, L"ann\nAnn Lee\n1");
    // The text has 3 + 1 + 7 + 1 + 1 = 13 UTF-16 units, so 26 bytes; a terminator would make it
    // 28.
    EXPECT_EQ(first.Records()[0].bytes, 2 * 13u);
    // An empty text still arrives as a record, with zero bytes.
    EXPECT_EQ(first.Records()[1].bytes, 0u);
    ASSERT_EQ(second.Records().size(), 3u);
    EXPECT_EQ(second.Records()[1].text, L"3");
}

TEST(WebReplies, AHungPageWindowDoesNotHoldTheClient) {
    TestConfDlg session;
    session.webSendTimeoutMs = 200;
    // Shared with the helper thread and kept on this test's stack, so the thread has to be
    // released and waited for before the test returns.
    struct Hung {
        HWND window = nullptr;
        classlib::UniqueHandle ready{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        classlib::UniqueHandle release{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    } hung;
    // A page window whose thread never looks at its messages.
    classlib::UniqueHandle thread = classlib::StartThread(
        [](void *p) -> unsigned {
            auto *h = static_cast<Hung *>(p);
            // A window belongs to the thread that creates it, so creation and destruction both
            // happen here. While this thread blocks on the release event, a message sent from the
            // test's thread cannot be handled.
            h->window = ::CreateWindowExW(0, L"STATIC", L"hung", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr);
            ::SetEvent(h->ready.Get());
            ::WaitForSingleObject(h->release.Get(), INFINITE);
            ::DestroyWindow(h->window);
            return 0;
        },
        &hung);
    ASSERT_TRUE(thread);
    // Besides confirming startup, this wait guarantees that the window handle has been written
    // before it is read below.
    ASSERT_EQ(::WaitForSingleObject(hung.ready.Get(), 5000), WAIT_OBJECT_0);
    WebPageWindow live;
    // The hung window comes first, so the live one hears only if sending continues after the
    // timeout.
    session.webWindows = {hung.window, live.Handle()};
    const ULONGLONG start = ::GetTickCount64();
    session.SendCopyDataToWeb(ToWeb_ConfClosed, L"1");
    const ULONGLONG elapsed = ::GetTickCount64() - start;
    EXPECT_LT(elapsed, 4000u);                          // bounded by the send timeout, not by the hung window
    EXPECT_EQ(live.CountRecords(ToWeb_ConfClosed), 1u); // the windows after it still hear
    ::SetEvent(hung.release.Get());
    ::WaitForSingleObject(thread.Get(), 5000);
}

TEST(WebReplies, LastWindowGoneLogsOutOutsideARoomAndWaitsInside) {
    TestConfDlg session;
    WebPageWindow page, other;
    session.webWindows = {page.Handle(), other.Handle()};
    session.UnregisterWebWindow(page.Handle());
    EXPECT_FALSE(MainQueueHas(session, WM_CLIENT_DISCONNECT, 1)); // another window still lives
    ASSERT_EQ(session.webWindows.size(), 1u);
    session.UnregisterWebWindow(other.Handle());
    EXPECT_TRUE(session.webWindows.empty());
    EXPECT_TRUE(MainQueueHas(session, WM_CLIENT_DISCONNECT, 1));

    // In a room the client waits: the 1000 ms watch timer runs instead of a log-out.
    session.inRoom = 1;
    session.webWindows = {page.Handle()};
    session.UnregisterWebWindow(page.Handle());
    EXPECT_FALSE(MainQueueHas(session, WM_CLIENT_DISCONNECT, 1));
    // KillTimer succeeds only if the timer exists, so this both proves it was started and stops
    // it.
    EXPECT_TRUE(::KillTimer(session.window.Get(), TIMER_WEB_CLOSED));

    // A list of windows that have all gone counts as no window.
    session.inRoom = 0;
    HWND gone =
        ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ::DestroyWindow(gone);
    session.webWindows = {gone};
    session.UnregisterWebWindow(nullptr);
    EXPECT_TRUE(MainQueueHas(session, WM_CLIENT_DISCONNECT, 1));
}

namespace {
// Reports a connection while conn may still be null, which lets the test tell the two apart.
class ConnectedSession : public TestConfDlg {
public:
    uint32_t IsConnected() const override { return 1; }
};
} // namespace

TEST(WebReplies, StatusValueIsZeroWithoutAConnection) {
    ConnectedSession session;
    WebPageWindow page;
    session.sessionStarted = 1;
    session.inRoom = 1;
    session.avSettingMode = 1;
    session.SendStatusToWeb(page.Handle());
    page.Pump(30);
    ASSERT_EQ(page.CountNotices(kNotify, ToWeb_Status), 1u);
    EXPECT_EQ(page.Notices()[0].value, 0);
    ASSERT_EQ(page.CountRecords(ToWeb_SystemOptions), 1u);
    EXPECT_EQ(page.Records()[0].text, L"0\n1\n1");

    page.Clear();
    session.conn = reinterpret_cast<CVLInterface *>(&session); // any object: only its presence is read
    session.loggedIn = 1;
    session.localUser.userLevel = 0x100;
    // Sets bit 21 and keeps the other bits of the word at offset 20.
    session.confOption.SetU32(20, session.confOption.U32(20) | (1u << 21));
    session.SendStatusToWeb(page.Handle());
    page.Pump(30);
    ASSERT_EQ(page.CountNotices(kNotify, ToWeb_Status), 1u);
    EXPECT_EQ(page.Notices()[0].value, 0x01010101);
    EXPECT_EQ(page.Records()[0].text, L"1\n0\n1");
    session.conn = nullptr;
}

TEST(WebReplies, ConferenceRecordText) {
    S_CONFINFOEX conf;
    using C = S_CONFINFOEX;
    conf.SetU16(C::kRoomIndex, 12);
    conf.SetText(C::kTitle, C::kTitleUnits, u"Weekly");
    conf.SetText(C::kOpenerId, C::kIdUnits, u"ann");
    conf.SetText(C::kOpenerName, C::kNameUnits, u"Ann Lee");
    conf.SetU16(C::kMaxUsers, 30);
    conf.SetU16(C::kCurUsers, 4);
    conf.SetText(C::kConfCode, C::kCodeUnits, u"C-77");
    // 2026-03-04 05:06:07 UTC.
    const uint32_t start = 1772600767;
    conf.SetU32(C::kStartTime, start);
    FILETIME utc;
    // FILETIME counts 100 ns ticks from 1601: 11644473600 seconds lead up to 1970, and each second
    // holds 10000000 ticks.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(start) + 11644473600ull) * 10000000ull;
    utc.dwLowDateTime = static_cast<DWORD>(ticks);
    utc.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    FILETIME localFile;
    SYSTEMTIME local;
    // Converting at run time keeps the expected date right in whatever time zone the test runs.
    ASSERT_TRUE(::FileTimeToLocalFileTime(&utc, &localFile));
    ASSERT_TRUE(::FileTimeToSystemTime(&localFile, &local));
    wchar_t date[32];
    ::swprintf(date, 32, L"%02d/%02d/%02d %02d:%02d", local.wYear % 100, local.wMonth, local.wDay,
               local.wHour, local.wMinute);

    struct Case {
        const char *name;
        // Bit 8 marks private and bits 9 to 10 hold the reserved kind: 0x306 has bit 8 and kind 1,
        // giving 2, while 0x206 lacks bit 8 and gives 0. Bit 31 drives the final field. The low
        // bits stay 6 throughout, matching the fixed third field.
        uint32_t word14;
        const char16_t *password;
        const wchar_t *tail; // fields 8 and 9, then 12 and 13 follow the date and code
        const wchar_t *flags;
    } cases[] = {
        {"open, type 6", 0x06, u"", L"0\n", L"0\n0"},
        {"private, reserved kind 0", 0x106, u"pw", L"1\npw", L"1\n0"},
        {"reserved kind 1", 0x306, u"", L"0\n", L"2\n0"},
        {"reserved kind 2 gives 0", 0x506, u"", L"0\n", L"0\n0"},
        {"bits 9..10 without bit 8", 0x206, u"", L"0\n", L"0\n0"},
        {"participant screen", 0x80000006, u"", L"0\n", L"0\n1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        conf.SetU32(C::kWord14, c.word14);
        // The record is reused between cases, so even an empty password must be written, or "pw"
        // would carry over. Field 8 follows this text and not bit 8, as 0x306 with no password
        // shows.
        conf.SetText(C::kPrivatePassword, C::kPasswordUnits, c.password);
        const std::wstring expected = std::wstring(L"12\nWeekly\n6\nann\nAnn Lee\n30\n4\n") + c.tail + L"\n" +
                                      date + L"\nC-77\n" + c.flags;
        EXPECT_EQ(IConfDlg::FormatConfRecord(conf), expected);
    }
}

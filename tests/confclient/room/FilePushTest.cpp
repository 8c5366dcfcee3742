// The file push of the room control window: a file sent to the in-process server in paced
// chunks, one in flight; pushed files stored under free names in the save folder; the
// remaining-time estimate with its own clock.
#include "ConnectedRoomFixture.h"

#include "room/FilePush.h"
#include "room/FileSendCal.h"
#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

using roomtest::ConnectedRoomFixture;
using roomtest::RoomFixture;

std::string Pattern(size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

class PushSendTest : public ConnectedRoomFixture {
protected:
    void SetUp() override {
        ConnectedRoomFixture::SetUp();
        CreateRoom();
        Connect(2, 3);
        session->myChannel = 2;
        // The connection's sent-notices reach the window as the main dialog passes them on.
        // The window has recorded (and freed) the notice by the time it calls onMessage.
        notify.onMessage = [this](UINT msg, WPARAM code, LPARAM) {
            if (msg == WM_PACKET_SENT && code == wire::CMD_CONF_FILEPUSH_DATA)
                ctrl->OnPushDataSent(notify.Messages().back().dataBytes);
        };
        ctrl->pushTick = [] { return DWORD{5000}; };
        ctrl->pushSleep = [this](DWORD ms) {
            // The thread sends nothing while it pauses: the server sees every chunk before it.
            const size_t want = sleeps.size() * 96 + 96;
            testsupport::WaitUntil([&] { return server.CountOf(wire::CMD_CONF_FILEPUSH_DATA) >= want; },
                                   5000);
            std::lock_guard<std::mutex> lock(sleepLock);
            sleeps.push_back({server.CountOf(wire::CMD_CONF_FILEPUSH_DATA), ms});
        };
    }
    void TearDown() override {
        notify.onMessage = nullptr;
        ConnectedRoomFixture::TearDown();
    }
    struct Sleep {
        size_t chunksBefore;
        DWORD ms;
        bool operator==(const Sleep &) const = default;
    };
    std::mutex sleepLock;
    std::vector<Sleep> sleeps;
};

// 200,000 bytes go as 145 chunks of 1372 and one of 1060 after the 520 offer, with the pause
// after 131,072 bytes; a file of 0 or of two whole chunks ends with an empty chunk.
TEST_F(PushSendTest, FileGoesAsAnOfferAndPacedChunksOneInFlight) {
    struct Row {
        const char *name;
        size_t size;
        size_t chunks;
        size_t lastChunk;
        std::vector<Sleep> sleeps;
    } rows[] = {
        {"200000 bytes", 200000, 146, 1060, {{96, 1000}}},
        {"empty", 0, 1, 0, {}},
        {"two whole chunks", 2744, 3, 0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        server.ClearReceived();
        sleeps.clear();
        const std::string bytes = Pattern(row.size);
        const std::wstring path = folder->File(L"push.bin");
        ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));
        ASSERT_TRUE(ctrl->StartFilePush(path));
        EXPECT_TRUE(ctrl->pushBusy);
        EXPECT_FALSE(MenuEnabled(ctrl->menu, IDM_RC_PUSHFILE));
        ASSERT_TRUE(PumpUntil([&] { return ctrl->pushEnding != FALSE; }, 10000));

        standin::ServerPacket offer;
        ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_FILEPUSH, 5000, &offer));
        ASSERT_EQ(offer.body.size(), 526u);
        EXPECT_EQ(wire::LoadLE16(offer.body.data()), 2);
        EXPECT_EQ(wire::LoadLE32(offer.body.data() + 2), row.size);
        EXPECT_EQ(standin::TextField(offer.body, 6, 260), u"push.bin");

        ASSERT_TRUE(
            PumpUntil([&] { return server.CountOf(wire::CMD_CONF_FILEPUSH_DATA) >= row.chunks; }, 5000));
        std::string sent;
        std::vector<size_t> sizes;
        for (const standin::ServerPacket &p : server.Received()) {
            if (p.code != wire::CMD_CONF_FILEPUSH_DATA)
                continue;
            ASSERT_GE(p.body.size(), 2u);
            EXPECT_EQ(wire::LoadLE16(p.body.data()), 2);
            sizes.push_back(p.body.size() - 2);
            sent.append(p.body.begin() + 2, p.body.end());
        }
        ASSERT_EQ(sizes.size(), row.chunks);
        for (size_t i = 0; i + 1 < sizes.size(); ++i)
            EXPECT_EQ(sizes[i], 1372u) << "chunk " << i;
        EXPECT_EQ(sizes.back(), row.lastChunk);
        EXPECT_TRUE(sent == bytes);
        EXPECT_EQ(ctrl->pushSent, row.size);
        {
            std::lock_guard<std::mutex> lock(sleepLock);
            EXPECT_EQ(sleeps, row.sleeps);
        }
        // The end timer brings the window back to idle.
        ASSERT_TRUE(PumpUntil([&] { return ctrl->pushBusy == FALSE; }, 5000));
        EXPECT_EQ(ctrl->pushSender, nullptr);
    }
}

// A push while another is busy is refused with a box; a cancel stops the thread, tells the
// server (522) and ends the push; an unreadable file is refused with a box before any offer.
TEST_F(PushSendTest, CancelsAndFailuresTellTheServer) {
    const std::wstring path = folder->File(L"big.bin");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, Pattern(40000)));
    // No confirmation reaches the window: the thread waits with its first chunk in flight.
    notify.onMessage = nullptr;
    ASSERT_TRUE(ctrl->StartFilePush(path));
    ASSERT_TRUE(PumpUntil([&] { return server.CountOf(wire::CMD_CONF_FILEPUSH_DATA) == 1; }, 5000));
    EXPECT_FALSE(ctrl->StartFilePush(path));
    EXPECT_EQ(session->modalTexts.size(), 1u);
    ctrl->CancelFilePush(TRUE);
    standin::ServerPacket cancel;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_FILEPUSH_CANCEL, 5000, &cancel));
    EXPECT_EQ(cancel.body, (std::vector<uint8_t>{2, 0}));
    ASSERT_TRUE(PumpUntil([&] { return ctrl->pushBusy == FALSE; }, 5000));
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_FILEPUSH_DATA), 1u);

    // Unreadable at the start: a box, nothing announced.
    server.ClearReceived();
    EXPECT_FALSE(ctrl->StartFilePush(folder->File(L"missing.bin")));
    EXPECT_EQ(session->modalTexts.size(), 2u);
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_FILEPUSH), 0u);
}

// A lost connection cancels the running push with a chat notice; the thread is joined before
// the connection can go.
TEST_F(PushSendTest, LostConnectionCancelsThePush) {
    const std::wstring path = folder->File(L"big.bin");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, Pattern(40000)));
    notify.onMessage = nullptr;
    ASSERT_TRUE(ctrl->StartFilePush(path));
    ASSERT_TRUE(PumpUntil([&] { return server.CountOf(wire::CMD_CONF_FILEPUSH_DATA) == 1; }, 5000));
    ctrl->OnPushConnectionLost();
    EXPECT_EQ(ctrl->pushSender->Started(), FALSE);
    EXPECT_TRUE(ctrl->pushEnding);
    ASSERT_TRUE(PumpUntil([&] { return ctrl->pushBusy == FALSE; }, 5000));
    EXPECT_NE(LogText().find("the connection was lost while big.bin was sent"), std::string::npos);
}

// A file the send thread cannot open withdraws the offer and ends the push at once.
TEST(FilePushSenderTest, FileGoneWhenTheThreadOpensItEndsThePush) {
    std::atomic<int> withdrawn{0}, sent{0};
    std::atomic<UINT> endMs{0};
    CFilePushSender::Hooks hooks;
    hooks.sendChunk = [&](const BYTE *, UINT) { return ++sent, true; };
    hooks.endPush = [&](UINT ms) { endMs = ms; };
    hooks.openFailed = [&] { ++withdrawn; };
    CFilePushSender sender(std::move(hooks));
    testsupport::TempFolder empty;
    ASSERT_TRUE(sender.Start(empty.File(L"gone.bin")));
    sender.Join();
    EXPECT_EQ(withdrawn, 1);
    EXPECT_EQ(endMs, 100u);
    EXPECT_EQ(sent, 0);
}

class PushReceiveTest : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        CreateRoom();
    }
    // One whole receive of the bytes from channel 5; the end timer's work is done at once.
    bool Receive(const std::wstring &offered, const std::string &bytes) {
        if (!ctrl->BeginReceivePushedFile(offered, static_cast<uint32_t>(bytes.size()), 5))
            return false;
        ctrl->OnPushedFileData(5, reinterpret_cast<const BYTE *>(bytes.data()),
                               static_cast<uint32_t>(bytes.size()));
        const bool ended = ctrl->pushReceive.ended != FALSE;
        ctrl->FinishPush();
        return ended;
    }
};

// Offered names against what the folder holds: the name the file is stored under, with the
// stored files left as they were.
TEST_F(PushReceiveTest, PushedFileTakesAFreeNameInTheSaveFolder) {
    struct Row {
        const char *name;
        std::vector<std::wstring> present;
        std::wstring offered;
        std::wstring stored; // empty: refused
    } rows[] = {
        {"free", {}, L"report.pdf", L"report.pdf"},
        {"taken once", {L"report.pdf"}, L"report.pdf", L"report(1).pdf"},
        {"taken twice", {L"report.pdf", L"report(1).pdf"}, L"report.pdf", L"report(2).pdf"},
        {"numbered name taken", {L"report.pdf", L"report(1).pdf"}, L"report(1).pdf", L"report(2).pdf"},
        {"no dot is all extension", {L"README"}, L"README", L"(1).README"},
        {"letter case", {L"report.pdf"}, L"REPORT.PDF", L"REPORT(1).PDF"},
        {"parent folder cut off", {}, L"..\\x.bat", L"x.bat"},
        {"device name", {}, L"CON", L""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::TempFolder save;
        session->savePath = save.Path();
        for (const std::wstring &name : row.present)
            save.Touch(name);
        const bool stored = Receive(row.offered, "pushed bytes");
        EXPECT_EQ(stored, !row.stored.empty());
        std::vector<std::wstring> expected = row.present;
        if (!row.stored.empty()) {
            expected.push_back(row.stored);
            EXPECT_EQ(testsupport::ReadFileBytes(save.File(row.stored)), "pushed bytes");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(testsupport::FolderEntries(save.Path()), expected);
        for (const std::wstring &name : row.present)
            EXPECT_EQ(testsupport::ReadFileBytes(save.File(name)), "");
    }
    EXPECT_NE(LogText().find("unusable file name \"CON\""), std::string::npos);
}

// Data of another channel is dropped, a second offer while receiving is refused and the running
// receive goes on; through the session, a 525 shorter than its channel is dropped.
TEST_F(PushReceiveTest, ForeignDataAndSecondOffersLeaveTheReceiveAlone) {
    testsupport::TempFolder save;
    session->savePath = save.Path();
    session->inRoom = 1;
    ASSERT_TRUE(ctrl->BeginReceivePushedFile(L"a.txt", 6, 5));
    ctrl->OnPushedFileData(6, reinterpret_cast<const BYTE *>("xxxxxx"), 6);
    EXPECT_FALSE(ctrl->BeginReceivePushedFile(L"b.txt", 3, 7));
    const uint8_t oneByte[1] = {5};
    session->OnFilePushMessage(wire::INFO_CONF_FILEPUSH_DATA, oneByte, 1, 0);
    std::vector<uint8_t> data = {5, 0, 'a', 'b', 'c'};
    session->OnFilePushMessage(wire::INFO_CONF_FILEPUSH_DATA, data.data(), 5, 3);
    data = {5, 0, 'd', 'e', 'f'};
    session->OnFilePushMessage(wire::INFO_CONF_FILEPUSH_DATA, data.data(), 5, 3);
    EXPECT_TRUE(ctrl->pushReceive.ended);
    EXPECT_EQ(testsupport::ReadFileBytes(save.File(L"a.txt")), "abcdef");
    EXPECT_EQ(testsupport::FolderEntries(save.Path()), std::vector<std::wstring>{L"a.txt"});
    const std::string log = LogText();
    EXPECT_NE(log.find("6 bytes from channel 6, not the sender 5; dropped"), std::string::npos);
    EXPECT_NE(log.find("b.txt from channel 7 while a push is in progress: refused"), std::string::npos);
    EXPECT_NE(log.find("1 bytes, below the 2 of a channel"), std::string::npos);
}

// The 100th completed receive takes slot 99 and turns the index back to 0; failed receives
// take no slot.
TEST_F(PushReceiveTest, CompletedReceivesWalkTheHundredSlots) {
    testsupport::TempFolder save;
    session->savePath = save.Path();
    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE(Receive(L"e.txt", ""));
    EXPECT_EQ(ctrl->pushSlotIndex, 99);
    EXPECT_FALSE(ctrl->pushSlotsWrapped);
    ASSERT_TRUE(ctrl->BeginReceivePushedFile(L"f.txt", 1, 5));
    ctrl->OnPushedFileData(5, reinterpret_cast<const BYTE *>("ab"), 2); // beyond the size: fails
    ctrl->FinishPush();
    EXPECT_EQ(ctrl->pushSlotIndex, 99);
    ASSERT_TRUE(Receive(L"e.txt", ""));
    EXPECT_EQ(ctrl->pushSlotIndex, 0);
    EXPECT_TRUE(ctrl->pushSlotsWrapped);
    EXPECT_EQ(testsupport::FolderEntries(save.Path()).size(), 100u);
}

// The estimate: percent and remaining time, posted at the first update, then at most once a
// second and at 100 percent; nothing while nothing is done or no time is left to show.
TEST(FileSendCalTest, PostsPercentAndRemainingTimeAtMostOnceASecond) {
    const HWND target =
        ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(target, nullptr);
    CFileSendCal cal(target);
    cal.hourFormat = L"%d h %d min %d s";
    cal.minuteFormat = L"%d min %d s";
    cal.secondFormat = L"%d s";
    DWORD now = 0;
    cal.tick = [&] { return now; };
    auto take = [&]() -> std::pair<int, std::wstring> {
        MSG msg;
        if (!::PeekMessageW(&msg, target, CFileSendCal::kProgressMessage, CFileSendCal::kProgressMessage,
                            PM_REMOVE))
            return {-1, L""};
        std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring *>(msg.lParam));
        return {static_cast<int>(msg.wParam), *text};
    };
    struct Step {
        const char *name;
        DWORD total; // 0xFFFFFFFF: no new Begin
        DWORD at;
        DWORD done;
        int percent; // -1: nothing posted
        std::wstring text;
    } steps[] = {
        {"nothing done", 10000, 0, 0, -1, L""},
        {"first update", 0xFFFFFFFF, 2000, 1000, 10, L"18 s"},
        {"within the second", 0xFFFFFFFF, 2500, 2000, -1, L""},
        {"a second later", 0xFFFFFFFF, 3100, 3000, 30, L"7 s"},
        {"done", 0xFFFFFFFF, 3200, 10000, 100, L"0 s"},
        {"hours", 3726000, 1000, 1000, 0, L"1 h 2 min 5 s"},
        {"minutes", 200000, 1000, 1000, 0, L"3 min 19 s"},
        {"no time to show yet", 100000, 0, 50000, -1, L""},
        {"empty file counts as one chunk", 0, 0, 1372, 100, L"0 s"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.total != 0xFFFFFFFF) {
            now = 0;
            cal.Begin(step.total, L"f.bin");
        }
        now = step.at;
        cal.Update(step.done);
        const auto [percent, text] = take();
        EXPECT_EQ(percent, step.percent);
        EXPECT_EQ(text, step.text);
    }
    ::DestroyWindow(target);
}

} // namespace

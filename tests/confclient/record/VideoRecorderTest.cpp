// The MP4 recorder through the stand-in recorder library: pacing on an injected clock, the mix
// of the queued voices with bad blocks dropped, a local file that stays, a streamed one that
// reaches the owner as ordered chunks and one finish and is then deleted, and a failing sound
// write that is reported once.
#include "record/MP4File.h"
#include "record/mp4wire/GrowingMp4.h"
#include "shell/WindowMessages.h"

#include "RecordEventCounter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace gm = wire::growingmp4;

namespace {

std::atomic<DWORD> g_now{1000};
DWORD WINAPI FakeTick() {
    return g_now;
}

std::vector<uint8_t> ReadAll(const std::wstring &path) {
    std::vector<uint8_t> bytes;
    const HANDLE h =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    uint8_t block[65536];
    DWORD got = 0;
    while (::ReadFile(h, block, sizeof block, &got, nullptr) && got)
        bytes.insert(bytes.end(), block, block + got);
    ::CloseHandle(h);
    return bytes;
}

gm::Contents ContentsOf(const std::wstring &path) {
    const std::vector<uint8_t> bytes = ReadAll(path);
    return gm::Read(bytes.data(), bytes.size()).value_or(gm::Contents{});
}

// The first sample of every sound box, in file order.
std::vector<int16_t> SoundSamples(const std::vector<uint8_t> &file) {
    std::vector<int16_t> out;
    for (size_t at = gm::kHeadBytes; at + 8 <= file.size();) {
        const uint32_t length =
            static_cast<uint32_t>(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        if (length < 8 || length > file.size() - at)
            break;
        if (std::string(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8) ==
                "soun" &&
            length >= 10)
            out.push_back(static_cast<int16_t>(file[at + 8] | file[at + 9] << 8));
        at += length;
    }
    return out;
}

class FakeOwner final : public IMp4RecordOwner {
public:
    explicit FakeOwner(BOOL server) : server(server) {}
    BOOL IsServerMp4Recording() override { return server; }
    void SendMp4RecordData(const BYTE *data, UINT length) override {
        std::lock_guard<std::mutex> g(lock);
        events.push_back(L"506");
        chunks.push_back(length);
        bytes.insert(bytes.end(), data, data + length);
    }
    void SendServerMp4Finish(DWORD value) override {
        std::lock_guard<std::mutex> g(lock);
        events.push_back(L"503");
        finishValue = value;
    }
    BOOL server;
    std::mutex lock;
    std::vector<std::wstring> events;
    std::vector<UINT> chunks;
    std::vector<uint8_t> bytes;
    DWORD finishValue = 0;
};

class VideoRecorderTest : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        path = std::wstring(temp) + L"velmora-mp4-" + std::to_wstring(::GetCurrentProcessId()) + L".mp4";
        ::DeleteFileW(path.c_str());
        window = ::CreateWindowExW(0, L"STATIC", L"room", WS_POPUP | WS_VISIBLE, 10, 10, 161, 120, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_TRUE(window);
        g_now = 1000;
    }
    void TearDown() override {
        ::DestroyWindow(window);
        ::DeleteFileW(path.c_str());
        ::SetEnvironmentVariableW(L"BLMP4_STANDIN_FAIL_AUDIO_AFTER", nullptr);
    }
    BOOL StartOn(CMP4File &mp4, int quality, int speed, HWND events = nullptr) {
        mp4.SetTickSource(&FakeTick);
        return mp4.Start(path.c_str(), window, events, quality, 161, 120, 0, 0, 0, speed);
    }
    // Moves the clock and waits until the file holds the frames and blocks due by then.
    void AdvanceTo(DWORD now, uint32_t frames, uint32_t blocks) {
        g_now = now;
        gm::Contents c;
        testsupport::PumpUntil(
            [&] {
                c = ContentsOf(path);
                return c.videoFrames >= frames && c.audioBlocks >= blocks;
            },
            3000);
        EXPECT_EQ(c.videoFrames, frames) << "at " << now;
        EXPECT_EQ(c.audioBlocks, blocks) << "at " << now;
    }
    std::wstring path;
    HWND window = nullptr;
};

TEST_F(VideoRecorderTest, FramesAndBlocksArePacedByQualityAndSpeed) {
    {
        CMP4File mp4(nullptr);
        ASSERT_TRUE(StartOn(mp4, 3, 0));
        AdvanceTo(1039, 0, 0);
        AdvanceTo(1066, 1, 1); // 66 ms a frame, 40 ms a block
        AdvanceTo(1080, 1, 2);
        AdvanceTo(1132, 2, 3);
        // A late audio thread catches up block by block; a late frame is not made up.
        AdvanceTo(1400, 3, 10);
    }
    {
        CMP4File mp4(nullptr);
        g_now = 1000;
        ASSERT_TRUE(StartOn(mp4, 3, 1));
        AdvanceTo(1020, 0, 1);
        AdvanceTo(1033, 1, 1); // twice the pace at speed 1
        AdvanceTo(1066, 2, 3);
    }
    // The capture width was made even: 161 is recorded as 160.
    EXPECT_EQ(ContentsOf(path).width, 160);
}

TEST_F(VideoRecorderTest, VoicesAreMixedAndBadBlocksDropped) {
    CMP4File mp4(nullptr);
    ASSERT_TRUE(StartOn(mp4, 0, 0));
    std::vector<uint8_t> a(1280), b(1280), loud(1280);
    for (size_t i = 0; i < 640; ++i) {
        a[2 * i] = 0x30, a[2 * i + 1] = 0x75;       // 30000
        b[2 * i] = 0xFD, b[2 * i + 1] = 0xFF;       // -3
        loud[2 * i] = 0xFF, loud[2 * i + 1] = 0x7F; // 32767
    }
    mp4.QueueAudio(0, a.data(), 1280);
    mp4.QueueAudio(7, a.data(), 1280);
    mp4.QueueAudio(499, b.data(), 1280);    // a channel above 20 is a voice like any other
    mp4.QueueAudio(500, loud.data(), 1280); // past the room's channels
    mp4.QueueAudio(3, loud.data(), 1279);   // short of a block
    mp4.QueueAudio(0xFFFF, loud.data(), 1280);
    AdvanceTo(1040, 0, 1);
    AdvanceTo(1080, 0, 2);
    mp4.Stop();
    EXPECT_EQ(SoundSamples(ReadAll(path)), (std::vector<int16_t>{19999, 0}));
}

TEST_F(VideoRecorderTest, ALocalRecordingSendsNothingAndStays) {
    FakeOwner owner(FALSE);
    {
        CMP4File mp4(&owner);
        ASSERT_TRUE(StartOn(mp4, 0, 0));
        AdvanceTo(1040, 0, 1);
    }
    EXPECT_TRUE(owner.events.empty());
    EXPECT_EQ(ContentsOf(path).audioBlocks, 1u);
}

TEST_F(VideoRecorderTest, AStreamedRecordingArrivesInOrderThenFinishesAndIsDeleted) {
    FakeOwner owner(TRUE);
    {
        CMP4File mp4(&owner);
        ASSERT_TRUE(StartOn(mp4, 0, 0));
        AdvanceTo(1040, 0, 1);
        AdvanceTo(2000, 1, 25);
        // The file grows while it is streamed.
        std::lock_guard<std::mutex> g(owner.lock);
        EXPECT_GT(owner.bytes.size(), gm::kHeadBytes);
        EXPECT_TRUE(std::find(owner.events.begin(), owner.events.end(), L"503") == owner.events.end());
    }
    ASSERT_FALSE(owner.events.empty());
    EXPECT_EQ(owner.events.back(), L"503");
    EXPECT_EQ(std::count(owner.events.begin(), owner.events.end(), L"503"), 1);
    for (UINT n : owner.chunks)
        EXPECT_LE(n, 1372u);
    // The chunks put together are the whole file, in order, and the finish carries its byte 36.
    const auto whole = gm::Read(owner.bytes.data(), owner.bytes.size());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->wholeBytes, owner.bytes.size());
    EXPECT_EQ(whole->audioBlocks, 25u);
    EXPECT_EQ(owner.finishValue, whole->id);
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "the temporary file is gone";
}

TEST_F(VideoRecorderTest, AFailingSoundWriteIsReportedOnceAndStops) {
    ::SetEnvironmentVariableW(L"BLMP4_STANDIN_FAIL_AUDIO_AFTER", L"2");
    const HWND events = recordtest::CountingWindow();
    ASSERT_TRUE(events);
    CMP4File mp4(nullptr);
    ASSERT_TRUE(StartOn(mp4, 0, 0, events));
    AdvanceTo(1080, 0, 2);
    g_now = 1400; // many blocks due: the first failure ends the thread
    testsupport::PumpUntil([&] { return !mp4.IsRecording(); }, 3000);
    EXPECT_FALSE(mp4.IsRecording());
    // Posted, so the stop can wait for the thread; and only once.
    testsupport::PumpUntil([] { return recordtest::failures > 0; }, 3000);
    testsupport::PumpUntil([] { return false; }, 200);
    EXPECT_EQ(recordtest::failures, 1);
    mp4.Stop();
    ::DestroyWindow(events);
}

TEST_F(VideoRecorderTest, AFailedOpenStartsNothing) {
    FakeOwner owner(TRUE);
    CMP4File mp4(&owner);
    mp4.SetTickSource(&FakeTick);
    const std::wstring nowhere = path + L".missing\\x.mp4";
    EXPECT_FALSE(mp4.Start(nowhere.c_str(), window, nullptr, 0, 160, 120, 0, 0, 0, 0));
    EXPECT_FALSE(mp4.IsRecording());
    EXPECT_TRUE(owner.events.empty());
}

} // namespace

// The desktop video sender on a fake screen: a memory picture stands for the desktop, a real
// window for the shared one, and the packets, timers and device contexts it takes are recorded.
// Frames go through the stand-in flipper and encoder of the bin folder.
#include "NetFixture.h"

#include "media/DesktopVideoSender.h"

#include "classlib/Unique.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Unequal channels make a swap of red and blue visible: this colour would read back as (40, 30,
// 200), which matches neither constant.
constexpr COLORREF kWindowColour = RGB(200, 30, 40);
constexpr COLORREF kDesktopColour = RGB(20, 40, 200);

struct Sent {
    UINT size;
    BOOL key;
};

// What the fake screen saw; shared with the test.
struct ScreenLog {
    // Guards what a tick or stop on another thread changes while the test looks on, such as the
    // stopped timers, the sent packets and the gate.
    std::mutex lock;
    int acquired = 0, released = 0;
    std::vector<UINT> periods, resolutions, stopped;
    std::vector<Sent> sent;
    RECT area{0, 0, 640, 480};
    HWND shared = nullptr;
    bool inRoom = true;
    nettest::CallbackGate *gate = nullptr; // holds the first packet's thread when set
};

// A 32-bit picture of 1200 x 900: blue, with a red rectangle where the shared window is.
class FakeScreen final : public DesktopVideoScreen {
public:
    explicit FakeScreen(ScreenLog &log) : log(log) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = 1200;
        info.bmiHeader.biHeight = -900;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void *bits = nullptr;
        picture = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = ::CreateCompatibleDC(nullptr);
        old = ::SelectObject(dc, picture);
        Fill(RECT{0, 0, 1200, 900}, kDesktopColour);
    }
    // A bitmap cannot be deleted while it is selected into a context, so the original object goes
    // back first, then the context goes, then the picture.
    ~FakeScreen() override {
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        ::DeleteObject(picture);
    }
    void Fill(const RECT &r, COLORREF colour) {
        HBRUSH brush = ::CreateSolidBrush(colour);
        ::FillRect(dc, &r, brush);
        ::DeleteObject(brush);
    }
    // The same context is handed out each time. Only the two counts tell whether every acquire was
    // matched by a release.
    HDC AcquireScreenDC() override {
        std::lock_guard<std::mutex> g(log.lock);
        ++log.acquired;
        return dc;
    }
    void ReleaseScreenDC(HDC) override {
        std::lock_guard<std::mutex> g(log.lock);
        ++log.released;
    }
    RECT CaptureArea() override { return log.area; }
    int DisplayIndex() override { return 0; }
    HWND SharedWindow() override { return log.shared; }
    bool InRoom() override { return log.inRoom; }
    void SendPacket(const BYTE *, BOOL key, UINT size) override {
        // The gate is taken out and cleared under the lock but passed outside it. Waiting inside
        // would block StopTimer and the test's own look at the log, and the stop test would never
        // get to open the gate. Clearing it lets later packets through without a wait.
        nettest::CallbackGate *gate = nullptr;
        {
            std::lock_guard<std::mutex> g(log.lock);
            log.sent.push_back({size, key});
            gate = log.gate;
            log.gate = nullptr;
        }
        if (gate)
            gate->Pass();
    }
    // The callback is dropped and no real timer runs, so frames come only from the tests' own
    // calls to Tick. The ids count up from 1, which keeps them apart from 0.
    UINT StartTimer(UINT period, UINT resolution, TimerCallback, DWORD_PTR) override {
        log.periods.push_back(period);
        log.resolutions.push_back(resolution);
        return static_cast<UINT>(log.periods.size());
    }
    void StopTimer(UINT id) override {
        std::lock_guard<std::mutex> g(log.lock);
        log.stopped.push_back(id);
    }

private:
    ScreenLog &log;
    HBITMAP picture = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
};

class DesktopVideo : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = std::make_unique<FakeScreen>(log);
        // The sender owns the screen from the next line on; this plain pointer is for painting and
        // is good only while the sender lives.
        screen = made.get();
        sender = std::make_unique<DesktopVideoSender>(nullptr, std::move(made));
        // The cursor stays off every captured area.
        ::SetCursorPos(0, 0);
    }
    // A visible popup of that size at (400, 300), painted red on the fake screen.
    HWND ShareWindow(int width, int height) {
        window.Reset(::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"shared", WS_POPUP | WS_VISIBLE, 400,
                                       300, width, height, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                                       nullptr));
        // The window gives the sender a real handle, place and visibility, while the pixels come
        // from the fake picture, so the same rectangle has to be painted there.
        screen->Fill(RECT{400, 300, 400 + width, 300 + height}, kWindowColour);
        log.shared = window.Get();
        return window.Get();
    }
    // A pixel of the frame the last tick captured, read as 32-bit rows from the top.
    COLORREF FramePixel(int x, int y) {
        BITMAP b = {};
        // With no frame, or a point past its right or bottom edge, the answer is CLR_INVALID,
        // which equals no colour made by RGB, so a comparison fails instead of reading outside the
        // pixels.
        if (!::GetObjectW(sender->FrameBitmap(), sizeof(b), &b) || x >= b.bmWidth || y >= b.bmHeight)
            return CLR_INVALID;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = b.bmWidth;
        // A negative height asks for rows from the top, so that y counts downwards as in the
        // captured picture.
        info.bmiHeader.biHeight = -b.bmHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        std::vector<uint32_t> pixels(static_cast<size_t>(b.bmWidth) * static_cast<size_t>(b.bmHeight));
        HDC screenDc = ::GetDC(nullptr);
        const int rows = ::GetDIBits(screenDc, sender->FrameBitmap(), 0, static_cast<UINT>(b.bmHeight),
                                     pixels.data(), &info, DIB_RGB_COLORS);
        ::ReleaseDC(nullptr, screenDc);
        if (rows != b.bmHeight)
            return CLR_INVALID;
        // Rows of 32-bit pixels have no padding, so the index is y times width plus x: (10, 230)
        // in a frame 320 wide is 230 * 320 + 10 = 73610.
        const uint32_t p =
            pixels[static_cast<size_t>(y) * static_cast<size_t>(b.bmWidth) + static_cast<size_t>(x)];
        // A DIB pixel holds red in its high colour byte and a COLORREF holds it in the low one.
        // The window's red is read as 0x00C81E28 and becomes RGB(200, 30, 40).
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    // Members are destroyed in reverse order, so the log has to stay above the sender, whose
    // screen keeps a reference to it.
    ScreenLog log;
    FakeScreen *screen = nullptr;
    std::unique_ptr<DesktopVideoSender> sender;
    classlib::UniqueWindow window;
};

TEST_F(DesktopVideo, EachPresetTicksAtItsFrameRateAndASecondStartEndsTheFirst) {
    // Milliseconds between ticks, cut to whole numbers: 200 is five frames a second, and 333 is
    // 1000 / 3.
    const UINT periods[DesktopVideoSender::kPresetCount] = {1000, 200, 1000, 200, 1000, 333};
    for (int preset = 0; preset < DesktopVideoSender::kPresetCount; ++preset) {
        SCOPED_TRACE(preset);
        ASSERT_TRUE(sender->Start(preset));
        EXPECT_EQ(log.periods.back(), periods[preset]);
        EXPECT_EQ(log.resolutions.back(), 20u);
        // The previous start's timer was stopped before this one began.
        EXPECT_EQ(log.stopped.size(), static_cast<size_t>(preset));
        BITMAP b = {};
        ASSERT_TRUE(::GetObjectW(sender->FrameBitmap(), sizeof(b), &b));
        EXPECT_EQ(b.bmWidth, DesktopVideoSender::Preset(preset).width);
        EXPECT_EQ(b.bmHeight, DesktopVideoSender::Preset(preset).height);
    }
    sender->Stop();
    // Five timers were stopped by the starts that followed them and the sixth by Stop.
    EXPECT_EQ(log.stopped.size(), 6u);
    EXPECT_EQ(sender->FrameBitmap(), nullptr);
    EXPECT_EQ(log.acquired, log.released);
}

TEST_F(DesktopVideo, ASmallSharedWindowIsCopiedUnscaledOnBlackAndALargerOneStretched) {
    ASSERT_TRUE(sender->Start(0)); // 320 x 240
    // The window is shared after Start, so the tick has to pick it up without a restart.
    ShareWindow(300, 200);
    sender->Tick();
    EXPECT_EQ(FramePixel(10, 10), kWindowColour);
    // The last pixel of a 300 x 200 window copied one to one from the frame's corner; any scaling
    // or offset would move this edge.
    EXPECT_EQ(FramePixel(299, 199), kWindowColour);
    EXPECT_EQ(FramePixel(305, 10), RGB(0, 0, 0)) << "right of the window";
    EXPECT_EQ(FramePixel(10, 230), RGB(0, 0, 0)) << "below the window";

    // 330 wide is not smaller than 320: the whole frame is the window.
    ShareWindow(330, 200);
    sender->Tick();
    // The points lie near the four corners of the 320 x 240 frame. Those at y = 238 are below the
    // window's own 200 rows and are red only if the picture was stretched.
    for (const POINT p : {POINT{1, 1}, POINT{318, 10}, POINT{10, 238}, POINT{318, 238}})
        EXPECT_EQ(FramePixel(p.x, p.y), kWindowColour) << p.x << "," << p.y;
    EXPECT_EQ(log.acquired, log.released);
}

TEST_F(DesktopVideo, AHiddenSharedWindowGivesNoFrameAndTheScreenIsGivenBack) {
    ASSERT_TRUE(sender->Start(0));
    ::ShowWindow(ShareWindow(300, 200), SW_HIDE);
    // Start may already have used the screen, so the ticks are counted from here. Each of the two
    // must take the context once and give it back, although no frame comes of it.
    const int before = log.acquired;
    sender->Tick();
    sender->Tick();
    EXPECT_EQ(log.acquired, before + 2);
    EXPECT_EQ(log.acquired, log.released);
    EXPECT_TRUE(log.sent.empty());
    EXPECT_NE(FramePixel(10, 10), kWindowColour) << "nothing was captured";
}

TEST_F(DesktopVideo, FramesOfTheSharedDisplayReachTheConnectionAsBoundedPacketsKeyFirst) {
    ASSERT_TRUE(sender->Start(1)); // 640 x 360
    ASSERT_TRUE(sender->NormalOpened());
    sender->Tick();
    ASSERT_FALSE(log.sent.empty());
    EXPECT_TRUE(log.sent[0].key);
    for (size_t i = 0; i < log.sent.size(); ++i) {
        EXPECT_GE(log.sent[i].size, 8u);
        // The largest size that passes is 0x80000 - 11, or 524277 bytes, since the sum with 10
        // must stay below the limit.
        EXPECT_LT(log.sent[i].size + 10u, 0x80000u);
        if (i > 0) {
            EXPECT_FALSE(log.sent[i].key) << i;
        }
    }
    // Out of the room nothing is sent.
    log.sent.clear();
    log.inRoom = false;
    sender->Tick();
    EXPECT_TRUE(log.sent.empty());
    // A key frame asked for marks the next frame's first packet.
    log.inRoom = true;
    sender->Tick();
    ASSERT_FALSE(log.sent.empty());
    // Coming back into the room does not by itself give a key frame; this plain frame also shows
    // that the later key comes from ForceKeyFrame.
    EXPECT_FALSE(log.sent[0].key);
    EXPECT_TRUE(sender->ForceKeyFrame());
    log.sent.clear();
    sender->Tick();
    ASSERT_FALSE(log.sent.empty());
    EXPECT_TRUE(log.sent[0].key);
}

// The rows stand on both edges of the size range. In the first, the 7-byte packet is dropped and
// the key mark moves on to the 8-byte one, so it is not lost with the packet that would have
// carried it.
TEST(DesktopVideoPackets, PacketsOutsideTheBoundsAreSkippedAndTheKeyGoesWithTheFirstSent) {
    const struct {
        const char *name;
        std::vector<uint32_t> sizes;
        std::vector<uint32_t> sent;
    } rows[] = {
        {"7 bytes", {7, 8, 100}, {8, 100}},
        {"0x80000 - 10 bytes", {0x80000 - 10, 0x80000 - 11, 9}, {0x80000 - 11, 9}},
        {"none fit", {0, 7}, {}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        EncodeOutput out = {};
        out.count = static_cast<uint32_t>(r.sizes.size());
        size_t total = 0;
        for (size_t i = 0; i < r.sizes.size(); ++i) {
            out.sizes[i] = r.sizes[i];
            total += r.sizes[i];
        }
        out.keyFrame = TRUE;
        std::vector<BYTE> buffer(total);
        // Packets lie back to back, and each one's first byte is tagged with its position from 1.
        // Sizes 7, 8 and 100 start at 0, 7 and 15 with tags 1, 2 and 3, so the sent packets must
        // begin with 2 and 3. An empty packet has no byte to tag.
        for (size_t i = 0, at = 0; i < r.sizes.size(); at += r.sizes[i], ++i)
            if (r.sizes[i])
                buffer[at] = static_cast<BYTE>(i + 1);
        std::vector<uint32_t> sizes;
        std::vector<BYTE> firstBytes;
        std::vector<BOOL> keys;
        DesktopVideoSender::ForEachSendablePacket(buffer.data(), out,
                                                  [&](const BYTE *data, BOOL key, UINT size) {
                                                      sizes.push_back(size);
                                                      firstBytes.push_back(data[0]);
                                                      keys.push_back(key);
                                                  });
        EXPECT_EQ(sizes, r.sent);
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(keys[i], i == 0 ? TRUE : FALSE);
        // Each packet starts where its own bytes are, skipped ones passed over.
        for (size_t i = 0; i < sizes.size(); ++i) {
            // Looking a packet up by its size works only while the sizes within a row differ; a
            // new row has to keep to that.
            const auto index = std::find(r.sizes.begin(), r.sizes.end(), sizes[i]) - r.sizes.begin();
            EXPECT_EQ(firstBytes[i], static_cast<BYTE>(index + 1));
        }
    }
}

TEST_F(DesktopVideo, StopDuringATickWaitsForItBeforeFreeingTheFrame) {
    ASSERT_TRUE(sender->Start(0));
    nettest::CallbackGate gate;
    // The first packet will hold the tick's thread inside SendPacket, in the middle of its use of
    // the frame.
    log.gate = &gate;
    std::thread tick([&] { sender->Tick(); });
    ASSERT_TRUE(gate.WaitEntered(5000)) << "the tick reached the connection";
    // The handle is kept because the sender no longer gives it out after Stop, and the test still
    // has to ask whether the bitmap is alive.
    const HBITMAP frame = sender->FrameBitmap();
    std::atomic<bool> stopped{false};
    // Stop blocks until the tick is over, so it needs a thread of its own; called here, it would
    // keep this thread from opening the gate.
    std::thread stop([&] {
        sender->Stop();
        stopped = true;
    });
    // The timer goes at once; the frame stays while the tick holds it.
    EXPECT_TRUE(nettest::PumpUntil(
        [&] {
            std::lock_guard<std::mutex> g(log.lock);
            return log.stopped.size() == 1;
        },
        5000));
    // Waiting the full 300 ms without seeing the flag is the expected result: Stop has ended the
    // timer but is still held by the tick.
    EXPECT_FALSE(nettest::PumpUntil([&] { return stopped.load(); }, 300));
    EXPECT_EQ(::GetObjectType(frame), static_cast<DWORD>(OBJ_BITMAP));
    // The gate has to open before the joins, since the tick waits for it and Stop waits for the
    // tick.
    gate.Open();
    tick.join();
    stop.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(::GetObjectType(frame), 0u) << "freed once the tick was done";
    // A tick after the stop does nothing.
    const size_t sent = log.sent.size();
    sender->Tick();
    EXPECT_EQ(log.sent.size(), sent);
    EXPECT_EQ(log.acquired, log.released);
}

} // namespace

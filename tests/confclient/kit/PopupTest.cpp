/*
 * Checks the splash window, the playback slider and the colour popup on real windows, by sending
 * them messages and then reading window rectangles, pixels, public fields and the messages a host
 * window collected. The skin image loader is state shared by the whole process, so a test that
 * replaces it has to put the default back before the next one runs. Slider tests share a fixture
 * that builds a slider over a fake player and feeds mouse messages straight into its
 * PreTranslateMessage. Popup tests pump the host before reading its list, because the popup's
 * result arrives as a posted message.
 */
#include "KitFixture.h"

#include "shell/BLPictureEx.h"
#include "shell/ColourPopup.h"
#include "shell/KitResourceIds.h"
#include "shell/SliderDlg.h"
#include "shell/SplashDlg.h"

#include "TestSupport.h"

#include "classlib/WinApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kittest::Canvas;
using kittest::Host;

namespace {

// Puts the kit's default skin loader back after a test that replaced it.
struct SkinLoaderGuard {
    // Runs on a failed ASSERT too, since that returns from the test body. Declared first in a
    // test, the guard is destroyed last, after the windows that used the replaced loader.
    ~SkinLoaderGuard() { SetSkinImageLoader(nullptr); }
};

SIZE WindowSize(HWND hwnd) {
    RECT rc = {};
    ::GetWindowRect(hwnd, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

} // namespace

TEST(SplashDlg, TakesTheSkinPictureFirstThenTheResource) {
    SkinLoaderGuard restore;
    std::vector<std::wstring> asked;
    // The skin folder holds another picture under the asked name: the splash must show it.
    SetSkinImageLoader([&](const wchar_t *name, CBLPictureEx *picture) -> BOOL {
        asked.push_back(name);
        return picture->LoadFromFile((testsupport::BinFolder() + L"\\skin\\back_PlayerPos_Bar.gif").c_str());
    });
    {
        // The resource id names a different picture from the one the loader supplies, so the width
        // of 300 below shows which source won. The inner scope destroys this splash before the
        // loader is swapped.
        CSplashDlg splash(L"BACKIMAGE", L"back_intro.gif", IDR_BACK_INTRO);
        ASSERT_EQ(asked, std::vector<std::wstring>{L"back_intro.gif"});
        ASSERT_NE(splash.Picture(), nullptr);
        EXPECT_EQ(WindowSize(splash.m_hWnd).cx, 300);
    }

    // A loader that returns 0 reports no skin picture, which sends the splash to its resource.
    SetSkinImageLoader([](const wchar_t *, CBLPictureEx *) -> BOOL { return 0; });
    CSplashDlg splash(L"BACKIMAGE", L"back_intro.gif", IDR_BACK_INTRO);
    ASSERT_NE(splash.Picture(), nullptr);
    ASSERT_NE(splash.m_hWnd, nullptr);
    const SIZE size = WindowSize(splash.m_hWnd);
    EXPECT_EQ(size.cx, splash.Picture()->width);
    EXPECT_EQ(size.cy, splash.Picture()->height);
    EXPECT_TRUE(::GetWindowLongPtrW(splash.m_hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(::IsWindowVisible(splash.m_hWnd));
    RECT desktop = {}, own = {};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    ::GetWindowRect(splash.m_hWnd, &own);
    // One pixel of tolerance covers an odd remainder: a 301 wide splash on a 1920 wide desktop
    // leaves 1619, split as 809 and 810.
    EXPECT_NEAR(own.left - desktop.left, desktop.right - own.right, 1); // centred
    EXPECT_NEAR(own.top - desktop.top, desktop.bottom - own.bottom, 1);

    // It paints its picture.
    Canvas shown(size.cx, size.cy);
    ::SendMessageW(splash.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(shown.Dc()), PRF_CLIENT);
    // Loaded separately from the splash's own picture, so the three sampled points compare the
    // window's painting with a plain draw at the origin.
    CBLPictureEx reference;
    ASSERT_TRUE(reference.LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE", IDR_BACK_INTRO));
    Canvas expected(size.cx, size.cy);
    reference.Draw(expected.Dc(), 0, 0);
    for (POINT p : {POINT{5, 5}, POINT{size.cx / 2, size.cy / 2}, POINT{size.cx - 3, size.cy - 3}})
        EXPECT_EQ(shown.Pixel(p.x, p.y), expected.Pixel(p.x, p.y)) << p.x << "," << p.y;
}

TEST(SplashDlg, WithoutAnyPictureItIsAnEmptyToolWindowOfItsTemplate) {
    SkinLoaderGuard restore;
    SetSkinImageLoader([](const wchar_t *, CBLPictureEx *) -> BOOL { return 0; });
    // Both sources must fail here: the loader refuses, and the test relies on 38997 not being a
    // picture in the resources.
    CSplashDlg splash(L"BACKIMAGE", L"missing.gif", 38997);
    EXPECT_EQ(splash.Picture(), nullptr);
    ASSERT_NE(splash.m_hWnd, nullptr);
    // The size is in dialog units, which MapDialogRect turns into pixels for this dialog's font.
    // Comparing it with the whole window rectangle also relies on the dialog having no frame.
    RECT templateSize = {0, 0, 160, 80};
    ::MapDialogRect(splash.m_hWnd, &templateSize);
    const SIZE size = WindowSize(splash.m_hWnd);
    EXPECT_EQ(size.cx, templateSize.right);
    EXPECT_EQ(size.cy, templateSize.bottom);
    EXPECT_TRUE(::GetWindowLongPtrW(splash.m_hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

namespace {

// With a total of 200 seconds, each percent of the track is worth two seconds, so an expected seek
// is 200 * percent / 100.
class FakePlayer : public ISliderPlayer {
public:
    BOOL IsPlaybackRunning() const override { return playing; }
    int GetTotalSeconds() const override { return 200; }
    void SeekTo(int seconds) override { seeks.push_back(seconds); }
    BOOL playing = TRUE;
    std::vector<int> seeks;
};

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The kit's own loader: the program's skin folder, where the generated bar lies.
        SetSkinImageLoader(nullptr);
        // The slider was given the address of parent when the fixture was constructed; the handle
        // has to be in place before Create uses that parent.
        parent.m_hWnd = host.Hwnd();
        ASSERT_TRUE(slider.Create());
        ASSERT_TRUE(slider.LoadBackground(L"BACKIMAGE", IDR_BACK_PLAYERPOS_BAR));
        slider.SetThumbBitmaps(IDB_PLAYER_THUMB_NORMAL, IDB_PLAYER_THUMB_PRESSED, IDB_PLAYER_THUMB_HOVER);
        slider.SetRange(100);
    }
    void TearDown() override { SetSkinImageLoader(nullptr); }

    // A mouse message as the player's loop hands it on: to the slider or its thumb, with the
    // screen point of a client point of the slider.
    void Mouse(UINT message, int x, int y, bool onThumb = false) {
        MSG msg = {};
        msg.hwnd = onThumb ? slider.thumb.m_hWnd : slider.m_hWnd;
        msg.message = message;
        // The message's lParam stays zero, so the position reaches the slider through pt alone, in
        // screen coordinates even when the thumb is the target.
        msg.pt = POINT{x, y};
        ::ClientToScreen(slider.m_hWnd, &msg.pt);
        slider.PreTranslateMessage(&msg);
    }
    int ThumbX() const { return slider.thumb.GetWindowRectInParent().left; }

    Host host{400, 100};
    classlib::CWnd parent;
    FakePlayer player;
    // Declared after player and parent because it keeps working with both: members are destroyed
    // in reverse order, so the slider goes first.
    CSliderDlg slider{&player, &parent};
};

} // namespace

TEST_F(SliderTest, TrackAndThumbFollowTheBackground) {
    EXPECT_EQ(WindowSize(slider.m_hWnd).cx, 300);
    EXPECT_EQ(slider.track.left, 5);
    EXPECT_EQ(slider.track.top, 8);
    // The track runs from 5 to 286, which gives the width of 281 used in the thumb positions
    // below.
    EXPECT_EQ(slider.track.right, 300 - 14);
    EXPECT_EQ(slider.track.bottom, 13);
    EXPECT_EQ(slider.thumbWidth, 10);
    EXPECT_EQ(slider.thumb.GetWindowRectInParent().top, 5);
    slider.SetPos(50, FALSE);
    // Integer division drops the fraction: 281 * 50 / 100 is 140. The thumb's left edge is this
    // value itself, without the track's left of 5 added.
    EXPECT_EQ(ThumbX(), 281 * 50 / 100);
    slider.SetPos(500, FALSE);
    EXPECT_EQ(ThumbX(), 281); // limited to the range
    // A range of 0 would be the divisor in the position formula, so SetPos has to leave before
    // computing.
    slider.SetRange(0);
    slider.SetPos(10, FALSE);
    EXPECT_EQ(ThumbX(), 281); // no range: left where it is
}

TEST_F(SliderTest, BackgroundFallsBackToTheResource) {
    SkinLoaderGuard restore;
    SetSkinImageLoader([](const wchar_t *, CBLPictureEx *) -> BOOL { return 0; });
    CBLPictureEx reference;
    ASSERT_TRUE(
        reference.LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE", IDR_BACK_PLAYERPOS_BAR));
    // A second slider is needed because the fixture's own already took its background from the
    // skin folder in SetUp.
    CSliderDlg other(&player, &parent);
    ASSERT_TRUE(other.Create());
    ASSERT_TRUE(other.LoadBackground(L"BACKIMAGE", IDR_BACK_PLAYERPOS_BAR));
    EXPECT_EQ(WindowSize(other.m_hWnd).cx, reference.width);
    EXPECT_EQ(WindowSize(other.m_hWnd).cy, reference.height);
    // With the loader refusing and no picture under this id, the failure is reported to the
    // caller.
    EXPECT_FALSE(other.LoadBackground(L"BACKIMAGE", 38996));
}

TEST_F(SliderTest, ClicksOnTheTrackMoveAndSeek) {
    slider.SetPos(50, FALSE);
    Mouse(WM_LBUTTONDOWN, 0, 10); // left of the track's first usable point
    Mouse(WM_LBUTTONUP, 0, 10);
    EXPECT_EQ(ThumbX(), 140);
    EXPECT_FALSE(slider.moved);
    EXPECT_TRUE(player.seeks.empty());

    Mouse(WM_LBUTTONDOWN, 300, 10); // the track's right end, thumb width included
    EXPECT_EQ(ThumbX(), 281);
    EXPECT_TRUE(slider.moved);
    Mouse(WM_LBUTTONUP, 300, 10);
    // The thumb stands at the full 281, yet the seek stops one percent short: 198 of 200 seconds,
    // not the very end.
    EXPECT_EQ(player.seeks, std::vector<int>{200 * 99 / 100}); // range - 1 percent

    // The y of 20 lies past the track's bottom of 13, so the count of seeks stays at one.
    Mouse(WM_LBUTTONDOWN, 100, 20); // below the track
    Mouse(WM_LBUTTONUP, 100, 20);
    EXPECT_EQ(player.seeks.size(), 1u);
}

TEST_F(SliderTest, DraggingIgnoresTheClockAndSeeksOnRelease) {
    slider.SetPos(20, FALSE);
    // Position 20 puts the thumb's left edge at 281 * 20 / 100 = 56, and it is 10 wide, so x = 60
    // falls on it.
    Mouse(WM_LBUTTONDOWN, 60, 10, true);
    EXPECT_TRUE(slider.thumbPressed);
    Mouse(WM_MOUSEMOVE, 150, 10, true);
    // 100 * 150 / 281 is 53, less 4 gives 49. The thumb then stands at 281 * 49 / 100 = 137, and
    // the release seeks to 98 seconds.
    const int p = 100 * 150 / 281 - 4;
    EXPECT_TRUE(slider.dragging);
    EXPECT_EQ(ThumbX(), 281 * p / 100);
    // Without the drag check this would pull the thumb back to 28 under the user's hand; the same
    // call takes effect after the release.
    slider.SetPos(10, FALSE); // the playback clock while the user drags
    EXPECT_EQ(ThumbX(), 281 * p / 100);
    Mouse(WM_LBUTTONUP, 150, 10, true);
    EXPECT_EQ(player.seeks, std::vector<int>{200 * p / 100});
    EXPECT_FALSE(slider.dragging);
    slider.SetPos(10, FALSE);
    EXPECT_EQ(ThumbX(), 28);
}

TEST_F(SliderTest, DoesNothingWhilePlaybackIsStoppedOrBeforeItsThumbIsSet) {
    player.playing = FALSE;
    // SetPos still moves the thumb while playback is stopped; it is the clicks that are ignored.
    slider.SetPos(50, FALSE);
    Mouse(WM_LBUTTONDOWN, 200, 10);
    Mouse(WM_LBUTTONUP, 200, 10);
    EXPECT_EQ(ThumbX(), 140);
    EXPECT_FALSE(slider.moved);
    EXPECT_TRUE(player.seeks.empty());

    // A second slider with no thumb pictures has no track width to divide by.
    player.playing = TRUE;
    // Created without background, thumb pictures or range. Getting past both messages without a
    // division by zero is as much the check as the empty seek list.
    CSliderDlg bare(&player, &parent);
    ASSERT_TRUE(bare.Create());
    MSG msg = {bare.m_hWnd, WM_LBUTTONDOWN, 0, 0, 0, {10, 10}};
    bare.PreTranslateMessage(&msg);
    msg.message = WM_LBUTTONUP;
    bare.PreTranslateMessage(&msg);
    EXPECT_TRUE(player.seeks.empty());
}

namespace {
LPARAM ClientPoint(const RECT &rc) {
    return MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}
HWND FindPopup() {
    return ::FindWindowW(L"VelmoraColourPopup", nullptr);
}
} // namespace

TEST(ColourPopup, PostsTheChosenColourAndClosesItself) {
    Host host;
    // The test does not delete the popup, which destroys itself on closing. The window handle is
    // kept apart so that it can still be checked once the pointer is dead.
    auto *popup = new CColourPopup(50, 60, RGB(0, 0, 0), RGB(1, 2, 3), host.Hwnd(), L"Automatic",
                                   L"More colours...", TRUE, FALSE);
    HWND hwnd = popup->m_hWnd;
    ASSERT_NE(hwnd, nullptr);
    RECT placed = {};
    ::GetWindowRect(hwnd, &placed);
    EXPECT_EQ(placed.left, 50);
    EXPECT_EQ(placed.top, 60);
    // Holding the mouse capture is what lets the popup receive a click made outside its window.
    EXPECT_EQ(::GetCapture(), hwnd);

    // The swatch under the click, in the grid's order.
    const RECT swatch = popup->SwatchRect(18);
    EXPECT_EQ(popup->HitTest(POINT{swatch.left + 2, swatch.top + 2}), 18);
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, ClientPoint(swatch));
    Host::Pump();
    EXPECT_FALSE(::IsWindow(hwnd)); // gone, and the object with it
    ASSERT_EQ(host.userMessages.size(), 1u);
    EXPECT_EQ(host.userMessages[0].first, CColourPopup::kColourChosenMessage);
    // SwatchColour is called on the class, so it works although the popup object is already gone.
    EXPECT_EQ(host.userMessages[0].second, static_cast<WPARAM>(CColourPopup::SwatchColour(18)));

    // The default row gives the default colour.
    popup =
        new CColourPopup(50, 60, RGB(0, 0, 0), RGB(1, 2, 3), host.Hwnd(), L"Automatic", L"", FALSE, FALSE);
    ::SendMessageW(popup->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
    Host::Pump();
    // The host keeps the earlier message, so the second popup's result is at index 1.
    ASSERT_EQ(host.userMessages.size(), 2u);
    EXPECT_EQ(host.userMessages[1].second, static_cast<WPARAM>(RGB(1, 2, 3)));
    EXPECT_EQ(FindPopup(), nullptr);
}

TEST(ColourPopup, EscapeOrAClickOutsideChoosesNothing) {
    Host host;
    auto *popup = new CColourPopup(10, 10, RGB(0, 0, 0), RGB(0, 0, 0), host.Hwnd(), L"", L"", FALSE, FALSE);
    HWND hwnd = popup->m_hWnd;
    ::SendMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    // Checked before any pumping: the window is destroyed while the key message is being handled.
    EXPECT_FALSE(::IsWindow(hwnd));
    popup = new CColourPopup(10, 10, RGB(0, 0, 0), RGB(0, 0, 0), host.Hwnd(), L"", L"", FALSE, FALSE);
    hwnd = popup->m_hWnd;
    ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(-30, 500)); // captured click outside
    // MAKELPARAM keeps the low 16 bits, so -30 travels as 65506 and is negative again only when
    // read as a signed short.
    EXPECT_FALSE(::IsWindow(hwnd));
    Host::Pump();
    // No colour, only the notice that the popup is gone, once for each.
    ASSERT_EQ(host.userMessages.size(), 2u);
    for (const auto &m : host.userMessages)
        EXPECT_EQ(m.first, CColourPopup::kColourCancelledMessage);

    // The two flags choose the side of the rectangle: the first case gives its top right corner
    // (250, 200), the second its bottom left (100, 330).
    const RECT at = {100, 200, 250, 330};
    EXPECT_EQ(CColourPopup::CustomDialogPosition(at, TRUE, FALSE).x, 250);
    EXPECT_EQ(CColourPopup::CustomDialogPosition(at, TRUE, FALSE).y, 200);
    EXPECT_EQ(CColourPopup::CustomDialogPosition(at, FALSE, TRUE).x, 100);
    EXPECT_EQ(CColourPopup::CustomDialogPosition(at, FALSE, TRUE).y, 330);
}

// The room control bar's look: the background painted from its left, middle and right pictures
// with the separators beside the camera and the speaker slider, the fixed places of the menu,
// audio and view-mode rows, the images of the menu buttons and the bold title.
#include "RoomFixture.h"

#include <gtest/gtest.h>

namespace {

using roomtest::PaintSurface;
using roomtest::PictureColour;
using roomtest::RoomFixture;

// Shown in the bar (the bar itself is not on screen in these tests).
bool Shown(HWND bar, UINT id) {
    return (::GetWindowLongPtrW(::GetDlgItem(bar, static_cast<int>(id)), GWL_STYLE) & WS_VISIBLE) != 0;
}

RECT ChildRect(HWND bar, UINT id) {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(bar, static_cast<int>(id)), &r);
    ::MapWindowPoints(nullptr, bar, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

class BarSkinTest : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        if (HasFatalFailure())
            return;
        CreateRoom();
        ASSERT_NE(ctrl->m_hWnd, nullptr);
        ::SetWindowPos(ctrl->m_hWnd, nullptr, 0, 0, 1000, 60, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        bar = ctrl->m_hWnd;
    }
    HWND bar = nullptr;
};

TEST_F(BarSkinTest, TheBackgroundIsPaintedFromThePicturesWithItsSeparators) {
    RECT client{};
    ::GetClientRect(bar, &client);
    PaintSurface surface(client.right, client.bottom);
    ASSERT_NE(::SendMessageW(bar, WM_ERASEBKGND, reinterpret_cast<WPARAM>(surface.Dc()), 0), 0);

    // The left picture stands one pixel left of the edge, the right one one pixel past it; the
    // middle one is stretched over the width between them.
    EXPECT_EQ(surface.At(2, 2), PictureColour(10886, 3, 2));
    EXPECT_EQ(surface.At(client.right - 3, 2), PictureColour(10888, 10 - 4, 2));
    EXPECT_EQ(surface.At(client.right / 2, 2), PictureColour(10887, 1, 2));
    EXPECT_NE(PictureColour(10886, 3, 2), PictureColour(10887, 1, 2)); // the probes tell them apart

    // An 8-pixel separator one right of the camera button and three right of the speaker slider.
    const RECT camera = ChildRect(bar, IDC_RC_CAMERA);
    const RECT speaker = ChildRect(bar, IDC_RC_SPEAKERSLIDER);
    const COLORREF separator = PictureColour(10890, 4, 15);
    const int middle = (camera.top + camera.bottom) / 2;
    EXPECT_EQ(surface.At(camera.right + 1 + 4, middle), separator);
    EXPECT_EQ(surface.At(speaker.right + 3 + 4, middle), separator);
    EXPECT_NE(surface.At(camera.right + 1 + 9, 2), separator);
    // The controls keep their own places: nothing is painted under the camera button.
    EXPECT_EQ(surface.At(camera.left + 2, camera.top + 2), RGB(0, 0, 0));
}

TEST_F(BarSkinTest, TheRowsStandAtTheirFixedPlaces) {
    // Menu row from (5, 5), each button at the right edge of the one before.
    const RECT file = ChildRect(bar, IDC_RC_FILEMENU), view = ChildRect(bar, IDC_RC_VIEWMENU),
               draw = ChildRect(bar, IDC_RC_DRAWMENU), tool = ChildRect(bar, IDC_RC_TOOLMENU);
    EXPECT_EQ(file.left, 5);
    EXPECT_EQ(file.top, 5);
    EXPECT_EQ(view.left, file.right);
    EXPECT_EQ(draw.left, view.right);
    EXPECT_EQ(tool.left, draw.right);
    // The menu buttons carry their pictures: 22 high (their caption may widen them).
    EXPECT_EQ(file.bottom - file.top, 22);
    // Neither an invitation page nor a conference-call room: those two buttons are hidden.
    EXPECT_TRUE(Shown(bar, IDC_RC_FILEMENU));
    EXPECT_FALSE(Shown(bar, IDC_RC_INVITEMENU));
    EXPECT_FALSE(Shown(bar, IDC_RC_CONFCALLMENU));

    // Audio row: camera, mute 9 right of it, speaker slider, talk 10 right of it, microphone.
    const RECT camera = ChildRect(bar, IDC_RC_CAMERA), mute = ChildRect(bar, IDC_RC_SPEAKERMUTE),
               speaker = ChildRect(bar, IDC_RC_SPEAKERSLIDER), talk = ChildRect(bar, IDC_RC_TALK),
               mic = ChildRect(bar, IDC_RC_MICSLIDER);
    EXPECT_EQ(camera.left, 12);
    EXPECT_EQ(camera.top, 31);
    EXPECT_EQ(mute.left, camera.right + 9);
    EXPECT_EQ(speaker.left, mute.right + 3);
    EXPECT_EQ(speaker.top, 40);
    EXPECT_EQ(talk.left, speaker.right + 10);
    EXPECT_EQ(mic.left, talk.right + 3);

    // View-mode row at y 28 from x 212, two pixels apart.
    const RECT video = ChildRect(bar, IDC_RC_VIEW_VIDEO), board = ChildRect(bar, IDC_RC_VIEW_BOARD);
    EXPECT_EQ(video.left, 212);
    EXPECT_EQ(video.top, 28);
    EXPECT_EQ(board.left, video.right + 2);
}

TEST_F(BarSkinTest, ARoomWithoutLayoutButtonStartsTheViewRowWithTheBoard) {
    session->confOption.SetU32(0, session->confOption.U32(0) | (1u << 12));
    session->webPageUrls[1] = L"http://server/invite/invite.asp";
    ctrl->inviteHasItems = TRUE;
    const RECT videoBefore = ChildRect(bar, IDC_RC_VIEW_VIDEO);
    ctrl->LayoutControls(TRUE);
    EXPECT_EQ(ChildRect(bar, IDC_RC_VIEW_BOARD).left, 212);
    EXPECT_EQ(ChildRect(bar, IDC_RC_VIEW_VIDEO).left, videoBefore.left);
    EXPECT_TRUE(Shown(bar, IDC_RC_INVITEMENU));
}

TEST_F(BarSkinTest, TheTitleIsBoldInTheDefaultFace) {
    LOGFONTW font{};
    const HWND title = ::GetDlgItem(bar, IDC_RC_TITLE);
    ASSERT_NE(
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(title, WM_GETFONT, 0, 0)), sizeof font, &font),
        0);
    EXPECT_EQ(font.lfWeight, 600);
    EXPECT_STREQ(font.lfFaceName, session->LoadText(L"IDS_DEFAULT_FONT").c_str());
}

} // namespace

// The room control bar's look: the background painted from its left, middle and right pictures
// with the separators beside the camera and the speaker slider, the fixed places of the menu,
// audio and view-mode rows, the images of the menu buttons and the bold title.
#include "RoomFixture.h"

#include "classlib/Button.h"
#include "classlib/Gdi.h"
#include "classlib/WinApp.h"

#include <gtest/gtest.h>

#include <vector>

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

// A pixel 3 in from the top-left corner of a bitmap of the resource library, and its size.
struct BitmapSample {
    SIZE size;
    COLORREF colour;
};
BitmapSample SampleBitmap(UINT id) {
    classlib::UniqueBitmap bitmap(static_cast<HBITMAP>(::LoadImageW(
        classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    EXPECT_NE(bitmap.Get(), nullptr) << id;
    if (!bitmap)
        return {};
    const SIZE size = classlib::BitmapSize(bitmap.Get());
    PaintSurface surface(size.cx, size.cy);
    classlib::DrawBitmap(surface.Dc(), bitmap.Get(), 0, 0);
    return {size, surface.At(3, 3)};
}

// Each of the bar's buttons takes the size of its pictures and draws one of its own set (which
// one its state picks).
TEST_F(BarSkinTest, TheButtonsDrawTheirOwnPictures) {
    session->confOption.SetU8(46, 3); // media sharing: the film pictures
    ctrl->ApplyControlImages();
    struct Row {
        UINT id;
        std::vector<UINT> pictures;
    } rows[] = {
        {IDC_RC_VIEW_VIDEO, {143, 147, 10033}},
        {IDC_RC_VIEW_BOARD, {146, 144, 10031}},
        {IDC_RC_VIEW_MEDIASHARE, {10239, 10240, 10242}},
        {IDC_RC_VIEW_QUESTION, {139, 142, 149, 150}},
        {IDC_RC_VIEW_SECONDVIDEO, {511, 512, 514, 513}},
        {IDC_RC_SHARE, {10277, 10278, 10279, 10570}},
        {IDC_RC_SHAREFLOATING, {10277, 10278, 10279, 10570}},
        {IDC_RC_BOARDWEB, {176, 171, 10023, 184}},
        {IDC_RC_WEBDRAW, {179, 180, 10022, 181}},
        {IDC_RC_ROOMTYPE, {10795, 10796, 10798, 10797}},
        {IDC_RC_OPEN, {10815, 10816, 10818, 10817}},
        {IDC_RC_RECORD, {10308, 10309, 10311, 10310}},
        {IDC_RC_PRESENTER, {10283, 10284, 10285, 10286}},
        {IDC_RC_SPEAKERMUTE, {209, 210, 211, 212, 213, 214, 215, 216}},
        {IDC_RC_TALK, {217, 218, 219, 220, 221, 222, 223, 224}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        const HWND button = ::GetDlgItem(bar, static_cast<int>(row.id));
        ASSERT_NE(button, nullptr);
        const RECT place = ChildRect(bar, row.id);
        const BitmapSample first = SampleBitmap(row.pictures.front());
        EXPECT_EQ(place.right - place.left, first.size.cx);
        EXPECT_EQ(place.bottom - place.top, first.size.cy);
        PaintSurface surface(place.right - place.left, place.bottom - place.top);
        ::SendMessageW(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.Dc()), PRF_CLIENT);
        const COLORREF drawn = surface.At(3, 3);
        bool own = false;
        for (UINT picture : row.pictures)
            own = own || SampleBitmap(picture).colour == drawn;
        EXPECT_TRUE(own) << std::hex << drawn;
    }
}

// The address box takes whatever font the main dialog has.
TEST_F(BarSkinTest, TheAddressBoxTakesTheMainDialogsFont) {
    classlib::UniqueFont font(
        ::CreateFontW(-17, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
    ASSERT_NE(font.Get(), nullptr);
    ::SendMessageW(session->MainWindow(), WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    ctrl->LayoutControls(TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendDlgItemMessageW(bar, IDC_RC_URLBOX, WM_GETFONT, 0, 0)),
              font.Get());
    // The box lets go of the font before it is deleted.
    ::SendDlgItemMessageW(bar, IDC_RC_URLBOX, WM_SETFONT, 0, FALSE);
    ::SendMessageW(session->MainWindow(), WM_SETFONT, 0, FALSE);
}

} // namespace

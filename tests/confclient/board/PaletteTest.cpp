// The annotation palette from its real template in the stand-in language library, in-process
// with a session object: its place and canvas, the width menu's check, the tools its buttons
// and keys choose, hide and show keeping the tool, the save names, and the BMP and GIF files of
// a bitmap read back by GDI+.
#include "DrawToolFixture.h"
#include "SessionFixture.h"

#include "TestSupport.h"
#include "board/ClipToGif.h"
#include "board/ShareDrawToolDlg.h"

#include <gtest/gtest.h>

namespace {

using drawtest::FakeSystem;
using drawtest::Recorder;

class Palette : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(palette.Create(CShareDrawToolDlg::kTemplate, nullptr)); }
    void TearDown() override {
        if (palette.m_hWnd)
            palette.DestroyWindow();
    }
    bool Checked(UINT id) const {
        return ::SendMessageW(::GetDlgItem(palette.m_hWnd, static_cast<int>(id)), BM_GETCHECK, 0, 0) ==
               BST_CHECKED;
    }
    UINT MenuState(UINT id) const { return ::GetMenuState(palette.WidthMenu(), id, MF_BYCOMMAND); }

    FakeSystem system;
    TestConfDlg session;
    CShareDrawToolDlg palette{nullptr};
};

TEST_F(Palette, StandsAtTheBottomRightOfTheWorkAreaWithItsCanvasOverTheMonitor) {
    ASSERT_NE(palette.Canvas(), nullptr);
    EXPECT_EQ(Recorder().hooksSet, 0); // nothing taken before the session shows it
    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int mw = ::GetSystemMetrics(SM_CXSCREEN), mh = ::GetSystemMetrics(SM_CYSCREEN);
    RECT r = {};
    ::GetWindowRect(palette.m_hWnd, &r);
    EXPECT_EQ(r.right - r.left, 40); // the background picture's width
    EXPECT_EQ(r.bottom - r.top, 215);
    EXPECT_EQ(r.left, std::min<int>(mw, work.right - work.left) - 40 - 10);
    EXPECT_EQ(r.top, std::min<int>(mh, work.bottom - work.top) - 215 - 10);
    EXPECT_TRUE(::GetWindowLongPtrW(palette.m_hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(::IsWindowVisible(palette.m_hWnd)); // the session shows it
    // Its topmost place is not checked: Wine (null driver) leaves WS_EX_TOPMOST unset on it.
    // The buttons at their places, the pen chosen.
    const struct {
        UINT id;
        int x, y;
    } places[] = {{20039, 21, 2},  {20032, 6, 27},  {20033, 6, 57}, {20035, 6, 87},
                  {20036, 6, 117}, {20034, 6, 147}, {20037, 6, 177}};
    for (const auto &p : places) {
        SCOPED_TRACE(p.id);
        RECT b = {};
        ::GetWindowRect(::GetDlgItem(palette.m_hWnd, static_cast<int>(p.id)), &b);
        EXPECT_EQ(b.left - r.left, p.x);
        EXPECT_EQ(b.top - r.top, p.y);
    }
    EXPECT_TRUE(Checked(20032));
    const RECT monitor = palette.MonitorRect();
    EXPECT_EQ(monitor.right - monitor.left, mw);
    EXPECT_EQ(palette.Canvas()->Columns(), (mw + 255) / 256);
    EXPECT_EQ(palette.Canvas()->drawingArea.bottom, work.bottom);
}

TEST_F(Palette, TheWidthMenuChecksThePensWidthOrTheHighlightersWhileItIsChosen) {
    EXPECT_EQ(palette.CheckCurrentWidth(), 3u);
    for (const UINT w : CShareDrawToolDlg::kWidths)
        EXPECT_EQ((MenuState(w) & MF_CHECKED) != 0, w == 3) << w;
    ::SendMessageW(palette.m_hWnd, WM_COMMAND, 20033, 0);
    EXPECT_EQ(palette.CheckCurrentWidth(), 20u);
    EXPECT_TRUE(MenuState(20) & MF_CHECKED);
    EXPECT_FALSE(MenuState(3) & MF_CHECKED);
    palette.Canvas()->SetHighlighterWidth(10);
    ::SendMessageW(palette.m_hWnd, WM_COMMAND, 20032, 0);
    EXPECT_EQ(palette.CheckCurrentWidth(), 3u); // the pen kept its own width
}

TEST_F(Palette, AColourChosenForTheHighlighterKeepsItTranslucent) {
    ::SendMessageW(palette.m_hWnd, WM_COMMAND, 20033, 0);
    palette.pointerOverPalette = 1;
    ::SendMessageW(palette.m_hWnd, CShareDrawToolDlg::kColourChosen, RGB(0, 255, 0), 0);
    EXPECT_EQ(palette.Canvas()->GetColor(), 0x7F00FF00u);
    EXPECT_EQ(palette.pointerOverPalette, 0);
    ::SendMessageW(palette.m_hWnd, WM_COMMAND, 20034, 0);
    EXPECT_EQ(palette.Canvas()->GetColor(), 0x0000FF00u);
}

// The popup opened by a key and closed with Esc gives the canvas its strokes back.
TEST_F(Palette, ACancelledColourPopupClearsThePointerOverThePalette) {
    palette.ShowTool(5, 5);
    palette.OnKeyCommand(1030);
    EXPECT_EQ(palette.pointerOverPalette, 1);
    const HWND popup = ::FindWindowW(L"VelmoraColourPopup", nullptr);
    ASSERT_NE(popup, nullptr);
    ::SendMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return palette.pointerOverPalette == 0; }, 3000));
    EXPECT_EQ(palette.Canvas()->GetColor(), 0xFFFF0000u); // no colour chosen
}

TEST_F(Palette, KeysActOnlyWhileTheCanvasRunsAndHideAndShowKeepTheTool) {
    ScreenDrawCanvas &canvas = *palette.Canvas();
    palette.OnKeyCommand(1028);
    EXPECT_EQ(canvas.GetMode(), ScreenDrawCanvas::kPen); // stopped: nothing
    palette.ShowTool(5, 5);
    EXPECT_TRUE(::IsWindowVisible(palette.m_hWnd));
    EXPECT_EQ(palette.canvasActive, 1);
    EXPECT_EQ(canvas.enabled, 5);
    EXPECT_EQ(Recorder().hooksSet, 2);

    const struct {
        UINT command;
        int mode, radio;
        UINT checked;
    } rows[] = {{1027, 3, 2, 20033}, {1028, 4, 3, 20034}, {1026, 2, 1, 20032}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.command);
        palette.OnKeyCommand(r.command);
        EXPECT_EQ(canvas.GetMode(), r.mode);
        EXPECT_EQ(palette.ToolRadio(), r.radio);
        for (const UINT id : {20032u, 20033u, 20034u})
            EXPECT_EQ(Checked(id), id == r.checked) << id;
    }
    canvas.DrawLine(10, 10, 40, 10);
    palette.OnKeyCommand(1029); // erase all
    EXPECT_EQ(canvas.PixelAt(20, 10), 0u);

    palette.OnKeyCommand(1028);
    palette.ShowTool(0, 5); // hidden, the drawing stays on screen, no stroke taken
    EXPECT_FALSE(::IsWindowVisible(palette.m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(canvas.Tile(0, 0)->m_hWnd));
    EXPECT_EQ(canvas.enabled, 0);
    EXPECT_EQ(canvas.GetMode(), ScreenDrawCanvas::kNoTool);
    palette.ShowTool(0, 0); // and stopped; a second hide keeps the eraser
    EXPECT_FALSE(::IsWindowVisible(canvas.Tile(0, 0)->m_hWnd));
    EXPECT_EQ(palette.canvasActive, 0);
    EXPECT_EQ(Recorder().hooksRemoved, 2);
    palette.ShowTool(5, 5);
    EXPECT_EQ(canvas.GetMode(), ScreenDrawCanvas::kEraser);
    EXPECT_EQ(canvas.CursorState(), 2);
    palette.DestroyWindow();
    EXPECT_EQ(palette.Canvas(), nullptr);
    EXPECT_GE(Recorder().cursorsRestored, 1);
    EXPECT_EQ(Recorder().hooksRemoved, Recorder().hooksSet);
}

TEST(PaletteSave, TheChosenTypesExtensionIsAppendedUnlessThePathEndsInIt) {
    const struct {
        const wchar_t *path;
        DWORD filter;
        const wchar_t *want;
    } rows[] = {{L"C:\\a\\shot.BMP", 2, L"C:\\a\\shot.BMP"},
                {L"C:\\a\\name", 2, L"C:\\a\\name.bmp"},
                {L"C:\\a\\x.gif", 2, L"C:\\a\\x.gif.bmp"},
                {L"C:\\a\\x.Gif", 1, L"C:\\a\\x.Gif"},
                {L"C:\\a\\x", 1, L"C:\\a\\x.gif"},
                {L"gif", 1, L"gif.gif"},
                {L"", 1, L""}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(CShareDrawToolDlg::WithSaveExtension(r.path, r.filter), r.want);
    }
}

// A 3 x 2 picture of known colours, as a DIB section the writers read.
struct SmallPicture {
    SmallPicture() {
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void *bits = nullptr;
        bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        auto *p = static_cast<uint32_t *>(bits);
        for (int i = 0; i < 6; ++i)
            p[i] = kColours[i];
    }
    ~SmallPicture() { ::DeleteObject(bitmap); }
    // Cell centres, so the GIF's quantizer keeps them exactly; top row first.
    static constexpr uint32_t kColours[6] = {0xFF0000, 0x00FC04, 0x0404FC, 0x848484, 0xFCFCFC, 0x2C4C6C};
    HBITMAP bitmap = nullptr;
};

// The file read back by GDI+ is the small picture, pixel for pixel.
void ExpectSmallPicture(const std::wstring &path) {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(drawtest::DecodePicture(path, w, h, &pixels));
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pixels[static_cast<size_t>(i)] & 0xFFFFFFu, SmallPicture::kColours[i]) << i;
}

TEST(PaletteSave, ABmpIsTheImageAnd54BytesWithA40ByteHeader) {
    testsupport::TempFolder folder;
    SmallPicture picture;
    const std::wstring path = folder.File(L"shot.bmp");
    ASSERT_TRUE(WriteBitmapFile(picture.bitmap, path.c_str()));
    const std::string bytes = testsupport::ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 3u * 2u * 4u + 54u);
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) |
                                     static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                     static_cast<uint8_t>(bytes[at + 2]) << 16 |
                                     static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
    };
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), 78u);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 3u);
    EXPECT_EQ(u32(22), 2u);  // bottom-up
    EXPECT_EQ(u32(34), 24u); // the image size GetDIBits filled in
    ExpectSmallPicture(path);

    // A file that cannot be created is refused and leaves nothing.
    const std::wstring nowhere = folder.File(L"missing\\shot.bmp");
    EXPECT_FALSE(WriteBitmapFile(picture.bitmap, nowhere.c_str()));
    EXPECT_EQ(::GetFileAttributesW(nowhere.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(PaletteSave, AGifOfABitmapReadsBackAtItsSizeAndColours) {
    testsupport::TempFolder folder;
    SmallPicture picture;
    const std::wstring path = folder.File(L"shot.gif");
    CClipToGif gif;
    ASSERT_TRUE(gif.WriteGifFile(picture.bitmap, path.c_str()));
    EXPECT_EQ(testsupport::ReadFileBytes(path).substr(0, 6), "GIF87a");
    ExpectSmallPicture(path);
    EXPECT_FALSE(gif.WriteGifFile(nullptr, path.c_str()));
    EXPECT_FALSE(gif.WriteGifFile(picture.bitmap, folder.File(L"missing\\shot.gif").c_str()));
}

} // namespace

namespace {
// Wine's null driver has no screen to read: the picture then holds the drawing over black.
TEST_F(Palette, TheMonitorIsWrittenAtItsSizeAsGifAndBmp) {
    testsupport::TempFolder folder;
    const RECT m = palette.MonitorRect();
    palette.Canvas()->DrawLine(m.left + 10, m.top + 20, m.left + 60, m.top + 20);
    for (const DWORD type : {1u, 2u}) {
        SCOPED_TRACE(type);
        const std::wstring path = folder.File(type == 1 ? L"m.gif" : L"m.bmp");
        ASSERT_TRUE(palette.WriteScreen(path, type));
        int w = 0, h = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(drawtest::DecodePicture(path, w, h, &pixels));
        ASSERT_EQ(w, m.right - m.left);
        ASSERT_EQ(h, m.bottom - m.top);
        EXPECT_EQ(pixels[static_cast<size_t>(20 * w + 30)] & 0xFFFFFFu, 0xFF0000u); // the red stroke
        EXPECT_EQ(pixels[static_cast<size_t>(100 * w + 30)] & 0xFFFFFFu, 0u);
    }
}
} // namespace

// End to end: the real Velmora.exe, logged in to the stand-in server, driven from outside by
// window messages as the share notice bar and the keyboard would: WM_OPEN_DRAW_TOOL shows the
// annotation palette at the bottom right of the work area with layered tiles over the monitor,
// F16 chooses the highlighter, F21's save dialog (filled in from here) writes the monitor as a
// GIF or a BMP file read back by GDI+, and WM_OPEN_DRAW_TOOL (0) hides the palette and keeps the
// drawing on screen. Real pointer input cannot be given under Wine's null driver.
#include "ClientFixture.h"
#include "DrawToolFixture.h"

#include "classlib/Format.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
constexpr DWORD kTimeout = 30000;

struct WindowSearch {
    DWORD processId;
    std::wstring className;
    std::vector<HWND> found;
};
BOOL CALLBACK CollectWindows(HWND hwnd, LPARAM param) {
    auto *s = reinterpret_cast<WindowSearch *>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[64] = {};
    ::GetClassNameW(hwnd, cls, 64);
    if (pid == s->processId && s->className == cls)
        s->found.push_back(hwnd);
    return TRUE;
}
std::vector<HWND> WindowsOfClass(DWORD processId, const wchar_t *className) {
    WindowSearch s{processId, className, {}};
    ::EnumWindows(&CollectWindows, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

class DrawToolClient : public RealClientTest {
protected:
    // Without the board notification library, which would keep the palette hidden (minimised
    // while the local user shares) for the board's own use.
    HWND StartLoggedIn() {
        ::DeleteFileW(program.File(L"WBSignalDll.dll").c_str());
        if (!client.Start(program.Path(), Login()))
            return nullptr;
        if (!page.WaitFor([&] { return server.CountOf(200) >= 1; }, kTimeout))
            return nullptr;
        return client.WaitForWindow(L"Velmora", kTimeout);
    }
    void PressKey(HWND main, WPARAM key) { ::PostMessageW(main, WM_KEYDOWN, key, 0); }
    // The save dialog F21 opens, once it is shown: a visible dialog with the file name box.
    HWND WaitForSaveDialog(HWND palette) {
        HWND found = nullptr;
        testsupport::WaitUntil(
            [&] {
                for (const HWND w : WindowsOfClass(client.Id(), L"#32770"))
                    if (w != palette && ::IsWindowVisible(w) && ::GetDlgItem(w, IDOK) &&
                        (::GetDlgItem(w, 1148) || ::GetDlgItem(w, 1152)))
                        found = w;
                return found != nullptr;
            },
            kTimeout);
        return found;
    }
    // Types the path into the save dialog, picks the type (0 GIF, 1 BMP) and presses Save.
    void Save(HWND dialog, const std::wstring &path, int type) {
        if (const HWND types = ::GetDlgItem(dialog, 1136)) {
            ::SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(type), 0);
            // As a choice in the list ends: Wine's dialog reads the type at CBN_SELENDOK.
            for (const WORD notice : {CBN_SELCHANGE, CBN_SELENDOK})
                ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1136, notice), reinterpret_cast<LPARAM>(types));
        }
        ClientProcess::FillFileDialog(dialog, path);
    }
    // The whole file once it is there: the writer builds it in memory and writes it at once.
    std::string WaitForFile(const std::wstring &path, size_t atLeast) {
        std::string bytes;
        testsupport::WaitUntil(
            [&] {
                bytes = testsupport::ReadFileBytes(path);
                return bytes.size() >= atLeast;
            },
            kTimeout);
        return bytes;
    }
    testsupport::TempFolder pictures;
};

TEST_F(DrawToolClient, OpensOverTheMonitorChoosesByKeysSavesGifAndBmpAndHidesKeepingTheDrawing) {
    const HWND main = StartLoggedIn();
    ASSERT_NE(main, nullptr);
    ::PostMessageW(main, WM_OPEN_DRAW_TOOL, 1, 0);
    const HWND palette = client.WaitForWindow(L"Drawing tools", kTimeout);
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ::IsWindowVisible(palette) != FALSE; }, kTimeout));

    // At the bottom right of the work area, 10 pixels in.
    RECT work = {}, r = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ::GetWindowRect(palette, &r);
    const int mw = ::GetSystemMetrics(SM_CXSCREEN), mh = ::GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(r.right, std::min<int>(mw, work.right - work.left) - 10);
    EXPECT_EQ(r.bottom, std::min<int>(mh, work.bottom - work.top) - 10);
    EXPECT_EQ(r.bottom - r.top, 215);

    // Layered tiles, shown, edge to edge over the whole monitor.
    const std::vector<HWND> tiles = WindowsOfClass(client.Id(), L"VelmoraCanvasTile");
    ASSERT_EQ(tiles.size(), static_cast<size_t>(((mw + 255) / 256) * ((mh + 255) / 256)));
    // The palette is shown first, then the canvas started.
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
            return std::all_of(tiles.begin(), tiles.end(),
                               [](HWND t) { return ::IsWindowVisible(t) != FALSE; });
        },
        kTimeout));
    long long area = 0;
    RECT bounds = {mw, mh, 0, 0};
    for (const HWND t : tiles) {
        RECT tr = {};
        ::GetWindowRect(t, &tr);
        ASSERT_TRUE(::IsWindowVisible(t));
        ASSERT_TRUE(::GetWindowLongPtrW(t, GWL_EXSTYLE) & WS_EX_LAYERED);
        ASSERT_LE(tr.right - tr.left, 256);
        area += static_cast<long long>(tr.right - tr.left) * (tr.bottom - tr.top);
        UnionRect(&bounds, &bounds, &tr);
    }
    EXPECT_EQ(area, static_cast<long long>(mw) * mh);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, mw);
    EXPECT_EQ(bounds.bottom, mh);

    // F16: the highlighter.
    const HWND highlighter = ::GetDlgItem(palette, 20033);
    ASSERT_NE(highlighter, nullptr);
    EXPECT_EQ(::SendMessageW(highlighter, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    PressKey(main, VK_F16);
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] { return ::SendMessageW(highlighter, BM_GETCHECK, 0, 0) == BST_CHECKED; }, kTimeout));
    EXPECT_EQ(::SendMessageW(::GetDlgItem(palette, 20032), BM_GETCHECK, 0, 0), BST_UNCHECKED);

    // F21: the monitor as a GIF at its size...
    PressKey(main, VK_F21);
    HWND dialog = WaitForSaveDialog(palette);
    ASSERT_NE(dialog, nullptr);
    const std::wstring gif = pictures.File(L"shot");
    Save(dialog, gif, 0);
    const std::string gifBytes = WaitForFile(gif + L".gif", 13 + 768 + 10 + 4);
    ASSERT_GE(gifBytes.size(), 13u) << ClientProcess::ReadTodaysLog(program.Path());
    EXPECT_EQ(gifBytes.substr(0, 6), "GIF87a");
    int w = 0, h = 0;
    ASSERT_TRUE(drawtest::DecodePicture(gif + L".gif", w, h, nullptr));
    EXPECT_EQ(w, mw);
    EXPECT_EQ(h, mh);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !::IsWindow(dialog); }, kTimeout));

    // ... and as a BMP of the image and its 54 bytes of headers.
    PressKey(main, VK_F21);
    dialog = WaitForSaveDialog(palette);
    ASSERT_NE(dialog, nullptr);
    const std::wstring bmp = pictures.File(L"shot2");
    Save(dialog, bmp, 1);
    const size_t bmpSize = static_cast<size_t>(mw) * mh * 4 + 54;
    const std::string bmpBytes = WaitForFile(bmp + L".bmp", bmpSize);
    EXPECT_EQ(bmpBytes.size(), bmpSize);
    EXPECT_EQ(bmpBytes.substr(0, 2), "BM");
    ASSERT_TRUE(drawtest::DecodePicture(bmp + L".bmp", w, h, nullptr));
    EXPECT_EQ(w, mw);
    EXPECT_EQ(h, mh);

    // Hidden from the bar: the palette goes, the drawing stays on screen.
    ::PostMessageW(main, WM_OPEN_DRAW_TOOL, 0, 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !::IsWindowVisible(palette); }, kTimeout));
    for (const HWND t : tiles)
        EXPECT_TRUE(::IsWindowVisible(t));
    const std::string log = ClientProcess::ReadTodaysLog(program.Path());
    EXPECT_NE(log.find("the screen was saved to"), std::string::npos);
}

} // namespace

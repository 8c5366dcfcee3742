#include "KitFixture.h"

#include "ResourceIds.h"
#include "shell/BCMenu.h"
#include "shell/BLPictureEx.h"
#include "shell/BLProgress.h"
#include "shell/BLStatic.h"
#include "shell/BLToolTipCtrl.h"
#include "shell/ConfClientApp.h"
#include "shell/KitResourceIds.h"
#include "shell/MenuCH.h"

#include "TestSupport.h"

#include "classlib/SubclassWnd.h"
#include "classlib/WinApp.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

using kittest::Canvas;
using kittest::Host;
using kittest::PrintClient;

TEST(BLStatic, PaintsInItsColoursAndShowsAmpersands) {
    Host host;
    CBLStatic label;
    ASSERT_TRUE(label.SubclassWindow(host.AddChild(L"STATIC", SS_LEFT, 10, 10, 120, 30, 200)));
    const COLORREF blue = RGB(0x10, 0x20, 0xC0);
    const COLORREF yellow = RGB(0xF0, 0xE0, 0x10);
    label.SetColors(yellow, blue, OPAQUE);
    label.SetFont(-14, L"Tahoma", 700);
    label.SetText(L"A&B");
    wchar_t text[16] = {};
    ::GetWindowTextW(label.m_hWnd, text, 16);
    EXPECT_STREQ(text, L"A&&B"); // shows as "A&B", no underlined letter
    Canvas canvas = PrintClient(label.m_hWnd);
    const RECT all = {0, 0, canvas.Width(), canvas.Height()};
    EXPECT_EQ(canvas.Pixel(canvas.Width() - 2, canvas.Height() - 2), blue); // background brush
    EXPECT_GT(canvas.Count(all, yellow), 10);                               // the text colour

    // Transparent: the background stays as it was under the text.
    label.SetBkMode(TRANSPARENT);
    const COLORREF green = RGB(0x20, 0xA0, 0x20);
    canvas = PrintClient(label.m_hWnd, green);
    EXPECT_EQ(canvas.Pixel(canvas.Width() - 2, canvas.Height() - 2), green);
    EXPECT_EQ(canvas.Count(all, blue), 0);
}

TEST(BLStatic, WrapsAtSpacesToTheClientWidth) {
    // Widths as counted characters, so the rule is checked apart from any font.
    auto measure = [](const std::wstring &s) { return static_cast<int>(s.size()); };
    struct Case {
        const char *name;
        const wchar_t *text;
        int width;
        const wchar_t *want;
    } cases[] = {
        {"third word to the next line", L"aaa bbb ccc", 8, L"aaa bbb \nccc "},
        {"everything fits", L"aaa bbb", 20, L"aaa bbb "},
        {"a word wider than the line stands alone", L"a verylongword b", 5, L"a \nverylongword\nb "},
        {"empty", L"", 10, L""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CBLStatic::WrapText(c.text, c.width, measure), c.want);
    }

    // Through the control: W between the widths of two and three words in its own font.
    Host host;
    CBLStatic label;
    const HWND hwnd = host.AddChild(L"STATIC", SS_LEFT, 0, 0, 10, 40, 201);
    ASSERT_TRUE(label.SubclassWindow(hwnd));
    label.SetFont(-12, L"Tahoma", 400);
    classlib::WindowDC dc(hwnd);
    classlib::SelectGuard select(dc, reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    SIZE two = {}, three = {};
    ::GetTextExtentPoint32W(dc, L"alpha beta ", 11, &two);
    ::GetTextExtentPoint32W(dc, L"alpha beta gamma", 16, &three);
    ::SetWindowPos(hwnd, nullptr, 0, 0, (two.cx + three.cx) / 2, 40, SWP_NOMOVE | SWP_NOZORDER);
    label.SetWrappedText(L"alpha beta gamma");
    wchar_t text[64] = {};
    ::GetWindowTextW(hwnd, text, 64);
    EXPECT_STREQ(text, L"alpha beta \ngamma ");
}

TEST(BLProgress, BarLengthFollowsThePositionAndSkipsEqualBounds) {
    Host host;
    CBLProgress meter;
    ASSERT_TRUE(meter.SubclassWindow(host.AddChild(PROGRESS_CLASSW, 0, 0, 0, 200, 10, 202)));
    const COLORREF bar = RGB(125, 242, 125);
    meter.SetBkColor(RGB(0, 0, 0));
    struct Case {
        int pos;
        int length;
    } cases[] = {{50, 100}, {0, 0}, {100, 200}, {25, 50}, {99, 198}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pos);
        meter.SetPos(c.pos);
        EXPECT_EQ(meter.GetBarLength(), c.length);
        const Canvas canvas = PrintClient(meter.m_hWnd);
        EXPECT_EQ(canvas.Count(RECT{0, 5, 200, 6}, bar), c.length);
    }

    // The same pixel length does not repaint (update regions exist only for shown windows).
    ::SetWindowPos(host.Hwnd(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    meter.SetPos(50);
    ::ValidateRect(meter.m_hWnd, nullptr);
    EXPECT_EQ(meter.SetPos(50), 50); // the previous position
    EXPECT_FALSE(::GetUpdateRect(meter.m_hWnd, nullptr, FALSE));
    meter.SetPos(60);
    EXPECT_TRUE(::GetUpdateRect(meter.m_hWnd, nullptr, FALSE));

    // Equal bounds: no division, no bar, nothing painted.
    meter.SetRange(10, 10);
    meter.SetPos(10);
    EXPECT_EQ(meter.GetBarLength(), 0);
    const Canvas empty = PrintClient(meter.m_hWnd);
    EXPECT_EQ(empty.Count(RECT{0, 0, 200, 10}, Canvas::kSentinel), 2000);

    CBLProgress detached;
    EXPECT_EQ(detached.SetPos(5), -1);
}

TEST(BLProgress, BitmapBarAndCaptionKeptByTheControl) {
    Host host;
    CBLProgress meter;
    ASSERT_TRUE(meter.SubclassWindow(host.AddChild(PROGRESS_CLASSW, 0, 0, 0, 200, 12, 203)));
    meter.SetBkColor(RGB(0, 0, 0));
    ASSERT_TRUE(meter.SetBarBitmap(IDB_KIT_METER_BAR));
    meter.SetPos(50);
    Canvas canvas = PrintClient(meter.m_hWnd);
    // The bar's left half shows the bitmap's left half stretched: its first column is red-free.
    EXPECT_NE(canvas.Pixel(1, 6), RGB(125, 242, 125));
    EXPECT_LT(GetRValue(canvas.Pixel(1, 6)), 40);
    EXPECT_EQ(canvas.Pixel(150, 6), RGB(0, 0, 0));

    ::SetWindowTextW(meter.m_hWnd, L"Volume");
    wchar_t text[4] = {};
    EXPECT_EQ(::GetWindowTextW(meter.m_hWnd, text, 4), 3); // cut to the asked length
    EXPECT_STREQ(text, L"Vol");
    meter.SetTextColor(RGB(255, 255, 255));
    ASSERT_TRUE(meter.SetBarBitmap(0));
    canvas = PrintClient(meter.m_hWnd);
    EXPECT_GT(canvas.Count(RECT{0, 0, 60, 12}, RGB(255, 255, 255)), 0); // left-aligned caption
}

namespace {
DRAWITEMSTRUCT DrawOf(const Canvas &canvas, UINT id, const MENUCH_ITEM *item, UINT action, UINT state,
                      HMENU menu) {
    DRAWITEMSTRUCT d = {};
    d.CtlType = ODT_MENU;
    d.itemID = id;
    d.itemAction = action;
    d.itemState = state;
    d.hwndItem = reinterpret_cast<HWND>(menu);
    d.hDC = canvas.Dc();
    d.rcItem = RECT{0, 0, canvas.Width(), canvas.Height()};
    d.itemData = reinterpret_cast<ULONG_PTR>(item);
    return d;
}
} // namespace

TEST(MenuCH, MeasuresItemsAndSeparatorsThroughTheOwner) {
    Host host;
    CMenuCH menu;
    menu.SetItemWidth(40);
    menu.SetItemHeight(22);
    ASSERT_TRUE(menu.AppendItem(0, 10, L"one", 0, 0, 0));
    ASSERT_TRUE(menu.AppendItem(MF_SEPARATOR, 0, L"", 0, 0, 0));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        MEASUREITEMSTRUCT m = {};
        m.CtlType = ODT_MENU;
        m.itemID = i == 0 ? 10 : 0;
        m.itemData = reinterpret_cast<ULONG_PTR>(menu.Items()[i].get());
        // The owner window hands the notice on; the menu is found by the item's data.
        EXPECT_TRUE(::SendMessageW(host.Hwnd(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m)));
        EXPECT_EQ(m.itemWidth, i == 0 ? 36u : 40u);
        EXPECT_EQ(m.itemHeight, i == 0 ? 22u : 6u);
    }
}

TEST(MenuCH, SplitsTheCaptionAtTheTabAndCutsIt) {
    CMenuCH menu;
    ASSERT_TRUE(menu.AppendItem(0, 11, L"Save\tCtrl+S", 0, 0, 0));
    const std::wstring longText(200, L'x');
    ASSERT_TRUE(menu.AppendItem(0, 12, longText.c_str(), 0, 0, 0));
    EXPECT_STREQ(menu.Items()[0]->text, L"Save");
    EXPECT_EQ(menu.Items()[0]->tail, L"Ctrl+S");
    EXPECT_EQ(wcslen(menu.Items()[1]->text), 127u);
    EXPECT_TRUE(menu.Items()[1]->tail.empty());

    // Style 3: the tail is drawn in the entry's right 60 pixels, the caption left of them.
    menu.SetDrawStyle(CMenuCH::kTextWithCheck);
    Canvas canvas(200, 22);
    DRAWITEMSTRUCT d = DrawOf(canvas, 11, menu.Items()[0].get(), ODA_DRAWENTIRE, 0, menu.m_hMenu);
    menu.DrawItem(&d);
    const COLORREF ink = ::GetSysColor(COLOR_MENUTEXT);
    EXPECT_GT(canvas.Count(RECT{140, 0, 200, 22}, ink), 0);
    EXPECT_GT(canvas.Count(RECT{20, 0, 80, 22}, ink), 0);
    EXPECT_EQ(canvas.Count(RECT{90, 0, 138, 22}, ink), 0);
}

TEST(MenuCH, ColourSwatchAndCheckedTextEntry) {
    CMenuCH swatches;
    swatches.SetDrawStyle(CMenuCH::kColourSwatches);
    ASSERT_TRUE(swatches.AppendItem(0, 20, L"255", 0, 0, 0));
    Canvas canvas(25, 32);
    DRAWITEMSTRUCT d = DrawOf(canvas, 20, swatches.Items()[0].get(), ODA_DRAWENTIRE, 0, swatches.m_hMenu);
    swatches.DrawItem(&d);
    EXPECT_EQ(canvas.Pixel(12, 16), RGB(255, 0, 0)); // 255 is pure red
    EXPECT_EQ(canvas.Pixel(0, 0), ::GetSysColor(COLOR_3DFACE));
    EXPECT_EQ(canvas.Pixel(3, 10), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(canvas.Pixel(4, 10), RGB(255, 0, 0));
    // Highlight, as the menu's owner window receives it and hands it on.
    Host host;
    d.itemAction = ODA_SELECT;
    d.itemState = ODS_SELECTED;
    EXPECT_TRUE(::SendMessageW(host.Hwnd(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d)));
    EXPECT_EQ(swatches.GetLastColor(), RGB(255, 0, 0));
    EXPECT_EQ(swatches.GetLastItem(), 20u);

    CMenuCH text;
    text.SetDrawStyle(CMenuCH::kTextWithCheck);
    ASSERT_TRUE(text.AppendItem(MF_CHECKED, 21, L"Mute", IDB_KIT_MENU_SMALL, 0, 0));
    Canvas entry(120, 22);
    DRAWITEMSTRUCT t = DrawOf(entry, 21, text.Items()[0].get(), ODA_DRAWENTIRE, ODS_CHECKED, text.m_hMenu);
    text.DrawItem(&t);
    EXPECT_EQ(entry.Pixel(1, 1), CMenuCH::kFrameColor); // the check square's frame
    EXPECT_EQ(entry.Pixel(10, 8), kittest::BitmapCentreColour(IDB_KIT_MENU_SMALL)); // the item bitmap
    EXPECT_EQ(entry.Pixel(100, 1), RGB(255, 255, 255));                             // the text area
    t.itemAction = ODA_SELECT;
    t.itemState = ODS_SELECTED | ODS_CHECKED;
    text.DrawItem(&t);
    EXPECT_EQ(entry.Pixel(22, 0), CMenuCH::kFrameColor);
    EXPECT_EQ(entry.Pixel(100, 1), CMenuCH::kFillColor);
    EXPECT_EQ(text.GetLastItem(), 21u);
}

TEST(MenuCH, TickStrokes) {
    Canvas canvas(20, 20, RGB(255, 255, 255));
    CMenuCH::DrawTick(canvas.Dc(), 5, 5, RGB(0, 0, 0));
    // Column 2 is rows 4..6, column 6 rows 0..2; the ends are excluded.
    EXPECT_EQ(canvas.Pixel(7, 9), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(7, 12), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(11, 5), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(11, 8), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Count(RECT{0, 0, 20, 20}, RGB(0, 0, 0)), 21);
}

TEST(BLPictureEx, LoadsFromResourceAndFileAndDrawsAtItsSize) {
    CBLPictureEx picture;
    EXPECT_FALSE(picture.Draw(nullptr, 0, 0));
    ASSERT_TRUE(picture.LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE", IDR_BACK_INTRO));
    EXPECT_EQ(picture.width, ::MulDiv(picture.himetricWidth, g_nLogPixelsX, 2540));
    EXPECT_EQ(picture.width, 320); // the generated intro picture at the screen's DPI of the test prefix

    Canvas canvas(330, 170);
    ASSERT_TRUE(picture.Draw(canvas.Dc(), 5, 5));
    const COLORREF top = canvas.Pixel(10, 10);
    const COLORREF bottom = canvas.Pixel(10, 150);
    EXPECT_NE(top, Canvas::kSentinel);
    EXPECT_NE(top, bottom);
    EXPECT_EQ(canvas.Pixel(4, 4), Canvas::kSentinel);
    EXPECT_EQ(canvas.Pixel(326, 10), Canvas::kSentinel);
    Canvas flipped(330, 170);
    ASSERT_TRUE(picture.Draw(flipped.Dc(), 5, 5, -1, -1, TRUE));
    EXPECT_EQ(flipped.Pixel(10, 10), bottom);
    EXPECT_EQ(flipped.Pixel(10, 150), top);
    // A given size is drawn and kept.
    Canvas small(100, 100);
    ASSERT_TRUE(picture.Draw(small.Dc(), 0, 0, 40, 20));
    EXPECT_EQ(picture.width, 40);
    EXPECT_EQ(small.Pixel(45, 10), Canvas::kSentinel);

    // The same picture from the skin folder; 0 DPI counts as 96.
    const int dpiX = g_nLogPixelsX;
    const int dpiY = g_nLogPixelsY;
    g_nLogPixelsX = 0;
    g_nLogPixelsY = 0;
    CBLPictureEx file;
    ASSERT_TRUE(file.LoadFromFile((testsupport::BinFolder() + L"\\skin\\back_intro.gif").c_str()));
    EXPECT_EQ(file.width, ::MulDiv(file.himetricWidth, 96, 2540));
    EXPECT_EQ(g_nLogPixelsX, 96);
    g_nLogPixelsX = dpiX;
    g_nLogPixelsY = dpiY;
}

TEST(BLPictureEx, RejectsMissingAndBrokenPictures) {
    testsupport::TempFolder folder;
    const std::wstring broken = folder.File(L"broken.gif");
    {
        std::ofstream out(std::string(broken.begin(), broken.end()), std::ios::binary);
        out << "GIF89a\x10\x00\x10\x00 this is not a picture";
    }
    CBLPictureEx picture;
    EXPECT_FALSE(picture.LoadFromFile(L""));
    EXPECT_FALSE(picture.LoadFromFile(folder.File(L"missing.gif").c_str()));
    EXPECT_FALSE(picture.LoadFromFile(broken.c_str()));
    EXPECT_FALSE(picture.IsLoaded());
    EXPECT_FALSE(picture.LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE", 38998));
}

namespace {
// Records what reaches the tooltip window.
class RecordingToolTip : public CBLToolTipCtrl {
public:
    std::vector<MSG> relayed;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == TTM_RELAYEVENT)
            relayed.push_back(*reinterpret_cast<const MSG *>(lParam));
        return CBLToolTipCtrl::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST(BLToolTipCtrl, RelaysMouseMessagesInTheClientCoordinatesOfTheWindowUnderThePoint) {
    Host host(300, 200);
    ::SetWindowPos(host.Hwnd(), HWND_TOP, 100, 100, 300, 200, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    const HWND child = host.AddChild(L"STATIC", 0, 50, 40, 100, 50, 300);
    RecordingToolTip tip;
    ASSERT_TRUE(tip.Create(host.Hwnd()));
    MSG msg = {};
    msg.hwnd = host.Hwnd();
    msg.message = WM_MOUSEMOVE;
    msg.pt = POINT{100 + 60, 100 + 45}; // screen point over the child
    tip.RelayEvent(&msg);
    ASSERT_EQ(tip.relayed.size(), 1u);
    // Whichever window the tooltip finds under the point (under Wine's null display that need
    // not be the child), the relayed copy is addressed to it, in its client coordinates.
    const HWND under = reinterpret_cast<HWND>(
        ::SendMessageW(tip.m_hWnd, TTM_WINDOWFROMPOINT, 0, reinterpret_cast<LPARAM>(&tip.relayed[0].pt)));
    POINT expected = {160, 145};
    if (under) {
        EXPECT_EQ(tip.relayed[0].hwnd, under);
        ::ScreenToClient(under, &expected);
    }
    EXPECT_EQ(tip.relayed[0].lParam, MAKELPARAM(expected.x, expected.y));
    EXPECT_EQ(msg.pt.x, expected.x); // converted in place
    (void)child;
    // Other messages keep their parameters.
    MSG key = {host.Hwnd(), WM_KEYDOWN, VK_SPACE, 7, 0, {160, 145}};
    tip.RelayEvent(&key);
    ASSERT_EQ(tip.relayed.size(), 2u);
    EXPECT_EQ(tip.relayed[1].lParam, 7);
}

// The room menu: owner-drawn items, separators and an owned submenu; states by command reach
// the submenu's items, and an icon set by command shows beside its item.
TEST(BCMenu, SubmenuItemsTakeStatesAndIconsByCommand) {
    Host host;
    BCMenu menu;
    ASSERT_TRUE(menu.AppendItem(0, 30, L"Open"));
    ASSERT_TRUE(menu.AppendSeparator());
    BCMenu *zoom = menu.AppendSubMenu(L"Zoom");
    ASSERT_NE(zoom, nullptr);
    ASSERT_TRUE(zoom->AppendItem(0, 31, L"100%"));
    EXPECT_EQ(::GetSubMenu(menu.m_hMenu, 2), zoom->m_hMenu);
    // By command: the submenu's item is found from the parent.
    menu.CheckMenuItem(31, MF_CHECKED);
    menu.EnableMenuItem(31, MF_GRAYED);
    EXPECT_TRUE(menu.GetMenuState(31) & MF_CHECKED);
    EXPECT_TRUE(zoom->GetMenuState(31) & MF_GRAYED);
    EXPECT_EQ(menu.GetMenuState(99), static_cast<UINT>(-1));
    EXPECT_TRUE(menu.SetItemIcon(31, IDI_APP_ICON));
    EXPECT_FALSE(menu.SetItemIcon(99, IDI_APP_ICON)) << "no such item";
    EXPECT_FALSE(menu.SetItemIcon(30, 54321)) << "no such icon";

    // Measured through the owner: a separator is thin, an item as high as its row.
    for (const auto *item : {menu.Items()[0].get(), menu.Items()[1].get()}) {
        MEASUREITEMSTRUCT m = {};
        m.CtlType = ODT_MENU;
        m.itemID = item->id;
        m.itemData = reinterpret_cast<ULONG_PTR>(item);
        EXPECT_TRUE(::SendMessageW(host.Hwnd(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m)));
        EXPECT_EQ(m.itemHeight, item->separator ? static_cast<UINT>(BCMenu::kSeparatorHeight)
                                                : static_cast<UINT>(BCMenu::kItemHeight));
    }
    // The icon is drawn left of the caption, which starts at the text column.
    Canvas canvas(120, 20);
    DRAWITEMSTRUCT d = {};
    d.CtlType = ODT_MENU;
    d.itemID = 31;
    d.itemAction = ODA_DRAWENTIRE;
    d.hDC = canvas.Dc();
    d.rcItem = RECT{0, 0, 120, 20};
    d.itemData = reinterpret_cast<ULONG_PTR>(zoom->Items()[0].get());
    zoom->DrawItem(&d);
    const COLORREF back = ::GetSysColor(COLOR_MENU);
    EXPECT_LT(canvas.Count(RECT{4, 2, 20, 18}, back), 16 * 16) << "the icon";
    EXPECT_GT(canvas.Count(RECT{BCMenu::kTextLeft, 0, 120, 20}, ::GetSysColor(COLOR_MENUTEXT)), 0)
        << "the caption";
}

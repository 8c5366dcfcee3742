// A window with one of each control of the kit, for looking at: `make kit-screenshot` runs it
// under Xvfb and saves what the screen shows of it. Not a test; nothing is checked here.
//     kit_gallery.exe [picture.bmp]   (without a path it stays open until closed)
#include "shell/BLBitmapButton.h"
#include "shell/BLPictureEx.h"
#include "shell/BLProgress.h"
#include "shell/BLStatic.h"
#include "shell/BitmapCheckButton.h"
#include "shell/HBitmapButton.h"
#include "shell/KitResourceIds.h"
#include "shell/MenuCH.h"
#include "shell/SliderDlg.h"
#include "shell/SortListCtrl.h"
#include "shell/StartupHelpers.h"
#include "shell/TransRadio.h"

#include "classlib/Gdi.h"
#include "classlib/SubclassWnd.h"
#include "classlib/Unique.h"
#include "classlib/WinApp.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reports a running playback of 600 seconds and ignores seeks, so the slider has a length to show
// with no media behind it.
class GalleryPlayer : public ISliderPlayer {
public:
    BOOL IsPlaybackRunning() const override { return TRUE; }
    int GetTotalSeconds() const override { return 600; }
    void SeekTo(int) override {}
};

// Keeps the control objects alive as long as their windows are shown. Members are destroyed in
// reverse order, so the slider goes before the player and the self window whose addresses it was
// given; keep it last.
struct Gallery {
    HWND hwnd = nullptr;
    CHBitmapButton push;
    CBitmapCheckButton check;
    CBLBitmapButton caption;
    CBLBitmapButton iconCaption;
    CTransRadio radio;
    CBLStatic text;
    CBLProgress meter;
    CBLProgress solid;
    CSortListCtrl list;
    CMenuCH swatches;
    CMenuCH textMenu;
    CBLPictureEx picture;
    classlib::CWnd self;
    GalleryPlayer player;
    std::unique_ptr<CSliderDlg> slider;
};

// The window procedure's only way to the controls. It is set before the window is created and
// cleared before the gallery is destroyed, so painting has to check it for null.
Gallery *g_gallery = nullptr;

// Creates a visible child in the standard GUI font. For a child window the menu argument of
// CreateWindowExW carries the control id, hence the cast.
HWND Child(HWND parent, const wchar_t *cls, DWORD style, int x, int y, int cx, int cy, UINT id,
           const wchar_t *text = L"") {
    HWND hwnd = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                  ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return hwnd;
}

// Builds by hand the request that an owner-drawn menu would get from the system, so an entry can
// be painted into a window without opening its menu. The index must be that of an existing item,
// as it is not checked.
void DrawMenuEntry(HDC dc, CMenuCH &menu, size_t index, RECT rc, UINT state) {
    DRAWITEMSTRUCT d = {};
    d.CtlType = ODT_MENU;
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = state;
    // For ODT_MENU this field holds the menu's handle, not a window's.
    d.hwndItem = reinterpret_cast<HWND>(menu.m_hMenu);
    d.hDC = dc;
    d.rcItem = rc;
    d.itemData = reinterpret_cast<ULONG_PTR>(menu.Items()[index].get());
    menu.DrawItem(&d);
    // A selected entry is drawn twice with the same state: first in full, then as a change of
    // selection.
    if (state & ODS_SELECTED) {
        d.itemAction = ODA_SELECT;
        menu.DrawItem(&d);
    }
}

void Paint(HDC dc) {
    Gallery &g = *g_gallery;
    // Menu entries as their menus draw them: a row of swatches and two text entries.
    for (size_t i = 0; i < g.swatches.Items().size(); ++i) {
        // A step of 26 for swatches 25 wide leaves a gap of one pixel: the third runs from x 72 to
        // 97, and it is the one shown selected.
        const int x = 20 + static_cast<int>(i) * 26;
        DrawMenuEntry(dc, g.swatches, i, RECT{x, 250, x + 25, 282}, i == 2 ? ODS_SELECTED : 0);
    }
    // Indexes 0 and 1 need the two entries that Build appends. The state passed here is what
    // DrawItem gets in the request, apart from the MF_CHECKED given at AppendItem.
    DrawMenuEntry(dc, g.textMenu, 0, RECT{20, 290, 200, 312}, ODS_CHECKED);
    DrawMenuEntry(dc, g.textMenu, 1, RECT{20, 312, 200, 334}, ODS_SELECTED);
    g.picture.Draw(dc, 230, 250, 160, 80);
}

LRESULT CALLBACK GalleryProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // The children's notices go back to them first; only what they leave reaches the switch.
    if (classlib::ReflectChildMessage(hwnd, message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_PAINT: {
        classlib::PaintDC dc(hwnd);
        if (g_gallery)
            Paint(dc);
        return 0;
    }
    // Reached when the user closes the window and when the main loop destroys it after saving; the
    // WM_QUIT posted here is what ends that loop.
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Each window is created first and then attached to its kit object, and the styling calls follow
// the attachment. The resource module must be set by now, since the bitmaps are named by id.
void Build(Gallery &g) {
    HWND w = g.hwnd;
    g.push.SubclassWindow(Child(w, L"BUTTON", BS_PUSHBUTTON, 20, 20, 10, 10, 1001));
    g.push.SetBitmaps(IDB_KIT_BUTTON_NORMAL, IDB_KIT_BUTTON_PRESSED, IDB_KIT_BUTTON_HOVER,
                      IDB_KIT_BUTTON_DISABLED);
    g.check.SubclassWindow(Child(w, L"BUTTON", BS_PUSHBUTTON, 100, 20, 10, 10, 1002));
    // The second bitmap is the checked look here, where the push button has its pressed one;
    // SetCheck below makes the gallery show it.
    g.check.SetBitmaps(IDB_KIT_BUTTON_NORMAL, IDB_KIT_BUTTON_CHECKED, IDB_KIT_BUTTON_HOVER,
                       IDB_KIT_BUTTON_DISABLED);
    g.check.SetCaptionFont(-12, L"Tahoma", FW_BOLD);
    g.check.SetCaption(L"Mute");
    g.check.SetCheck(1);
    g.caption.SubclassWindow(Child(w, L"BUTTON", BS_PUSHBUTTON, 180, 20, 10, 10, 1003));
    g.caption.SetBitmaps(IDB_KIT_BUTTON_NORMAL, IDB_KIT_BUTTON_PRESSED, IDB_KIT_BUTTON_HOVER,
                         IDB_KIT_BUTTON_DISABLED);
    g.caption.SetFont(-12, L"Tahoma");
    g.caption.SetTextColor(RGB(255, 255, 255));
    g.caption.SetTextMargins(1, 1, 1, 1, TRUE);
    g.caption.SetCaption(L"Share the desktop");
    g.iconCaption.SubclassWindow(Child(w, L"BUTTON", BS_AUTOCHECKBOX, 0, 0, 10, 10, 1004));
    g.iconCaption.SetBitmaps(IDB_KIT_MENU_SMALL, IDB_KIT_MENU_SMALL);
    g.iconCaption.SetFont(-12, L"Tahoma");
    g.iconCaption.SetIconCaption(L"Icon and text", 360, 20, 140, 40);
    g.radio.SubclassWindow(
        Child(w, L"BUTTON", BS_AUTORADIOBUTTON, 20, 56, 140, 20, 1005, L"Transparent radio"));

    g.text.SubclassWindow(Child(w, L"STATIC", SS_LEFT, 180, 56, 150, 48, 1006));
    g.text.SetColors(RGB(0x10, 0x30, 0x80), RGB(0xFF, 0xF4, 0xD0), OPAQUE);
    g.text.SetFont(-12, L"Tahoma", 400);
    // A plain STATIC control takes an ampersand as the mark of a shortcut letter, so the text
    // holds one to let the eye check that it stays visible.
    g.text.SetWrappedText(L"A static text that wraps at its width & shows its ampersand");

    g.meter.SubclassWindow(Child(w, PROGRESS_CLASSW, 0, 20, 112, 150, 12, 1007));
    g.meter.SetBkColor(RGB(0x20, 0x20, 0x20));
    g.meter.SetBarBitmap(IDB_KIT_METER_BAR);
    g.meter.SetPos(60);
    // Shown for contrast with the meter above: no bar bitmap or background colour is set, and the
    // window has a text.
    g.solid.SubclassWindow(Child(w, PROGRESS_CLASSW, 0, 180, 112, 150, 16, 1008));
    g.solid.SetPos(35);
    ::SetWindowTextW(g.solid.m_hWnd, L"Volume 35");

    g.list.SubclassWindow(Child(w, WC_LISTVIEWW, LVS_REPORT | WS_BORDER, 20, 136, 320, 100, 1009));
    const wchar_t *columns[] = {L"Name", L"Number", L"Date"};
    for (int i = 0; i < 3; ++i) {
        LVCOLUMNW c = {};
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.pszText = const_cast<wchar_t *>(columns[i]);
        c.cx = 100;
        ::SendMessageW(g.list.m_hWnd, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&c));
    }
    // The columns went in through raw messages, so the count is set by hand. It has to equal the
    // number of columns inserted above.
    g.list.columnCount = 3;
    g.list.AddItem(0, L"Carol", L"10", L"01/02/2010");
    g.list.AddItem(0, L"Alice", L"9", L"31/01/2010");
    g.list.AddItem(0, L"Bob", L"100", L"15/06/2009");
    // Ascending by the Number column, which compares as numbers, not as text: 9, 10, 100, so
    // Alice, Carol, Bob.
    g.list.SortColumn(1, TRUE);

    g.swatches.SetDrawStyle(CMenuCH::kColourSwatches);
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255), RGB(255, 200, 0),
                                RGB(0, 0, 0)};
    // A swatch entry carries its colour as decimal text: RGB(255, 0, 0) becomes "255" and RGB(0,
    // 160, 0) becomes "40960". The bound of 5 must follow the length of the array.
    for (size_t i = 0; i < 5; ++i)
        g.swatches.AppendItem(0, static_cast<UINT>(100 + i), std::to_wstring(colours[i]).c_str(), 0, 0, 0);
    g.textMenu.SetDrawStyle(CMenuCH::kTextWithCheck);
    g.textMenu.AppendItem(MF_CHECKED, 200, L"Show video\tCtrl+V", IDB_KIT_MENU_SMALL, 0, 0);
    g.textMenu.AppendItem(0, 201, L"Highlighted entry", IDB_KIT_MENU_SMALL, 0, 0);

    g.picture.LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE", IDR_BACK_INTRO);

    // The slider takes its parent as a CWnd, so the bare window handle is put into one before
    // Create needs it.
    g.self.m_hWnd = w;
    g.slider = std::make_unique<CSliderDlg>(&g.player, &g.self);
    // If Create fails, the slider is left without its bitmaps and position, and the rest of the
    // gallery still shows.
    if (g.slider->Create()) {
        g.slider->LoadBackground(L"BACKIMAGE", IDR_BACK_PLAYERPOS_BAR);
        g.slider->SetThumbBitmaps(IDB_PLAYER_THUMB_NORMAL, IDB_PLAYER_THUMB_PRESSED, IDB_PLAYER_THUMB_HOVER);
        ::SetWindowPos(g.slider->m_hWnd, nullptr, 20, 345, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        g.slider->SetPos(40, TRUE);
    }
}

// Writes the whole window, frame included, as an uncompressed 24-bit bitmap file. Returns false
// when the bitmap or the file cannot be created or a write fails.
bool SaveWindow(HWND hwnd, const std::wstring &path) {
    RECT rc = {};
    ::GetWindowRect(hwnd, &rc);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A positive height stores the bottom row first, the usual order in a bitmap file, so the bits
    // can be written out as they are.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    classlib::UniqueBitmap dib(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib)
        return false;
    {
        // The window's own DC reads its drawn surface, children included, whatever the
        // screen's compositor shows.
        HDC window = ::GetWindowDC(hwnd);
        {
            // The inner block ends this DC before the window DC it was made from is released.
            classlib::BitmapDC target(window, dib.Get());
            ::BitBlt(target, 0, 0, width, height, window, 0, 0, SRCCOPY);
        }
        ::ReleaseDC(hwnd, window);
    }
    ::GdiFlush();
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of colour
    // and rows of (15 + 3) & ~3 = 16.
    const DWORD rowBytes = static_cast<DWORD>((width * 3 + 3) & ~3);
    const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly, 14 + 40 = 54 bytes into the file. The three
    // writes below must keep that order.
    file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
    file.bfSize = file.bfOffBits + imageBytes;
    classlib::UniqueHandle out(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out)
        return false;
    DWORD written = 0;
    // The chain stops at the first write that fails.
    return ::WriteFile(out.Get(), &file, sizeof(file), &written, nullptr) &&
           ::WriteFile(out.Get(), &info.bmiHeader, sizeof(info.bmiHeader), &written, nullptr) &&
           ::WriteFile(out.Get(), bits, imageBytes, &written, nullptr);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    // Loaded ahead of Build, which takes its bitmaps from it, and declared before the gallery so
    // that it is freed after it.
    classlib::UniqueModule library(::LoadLibraryW((GetProgramFolderPath() + L"\\Dialex_Eng.dll").c_str()));
    if (!library) {
        fwprintf(stderr, L"kit_gallery: Dialex_Eng.dll not found beside the program\n");
        return 1;
    }
    classlib::AfxSetResourceHandle(library.Get());

    WNDCLASSW wc = {};
    wc.lpfnWndProc = &GalleryProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"VelmoraKitGallery";
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour passed as a class brush is its index plus one, which keeps index 0 distinct
    // from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    ::RegisterClassW(&wc);
    auto gallery = std::make_unique<Gallery>();
    g_gallery = gallery.get();
    // The size wanted for the client area. AdjustWindowRect widens it by the frame and moves left
    // and top below zero, so the window's size is taken as differences.
    RECT frame = {0, 0, 520, 380};
    ::AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    // Created without WS_VISIBLE, so Build is done before the first paint, which already indexes
    // the menu entries.
    gallery->hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"Velmora control kit", WS_OVERLAPPEDWINDOW, 40,
                                      40, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                      nullptr, instance, nullptr);
    Build(*gallery);
    ::ShowWindow(gallery->hwnd, SW_SHOW);
    ::UpdateWindow(gallery->hwnd);

    // The command line given to wWinMain leaves out the program's name, so all of it is the path.
    // Empty means nothing is saved and the window stays open.
    const std::wstring savePath = commandLine ? commandLine : L"";
    const DWORD start = ::GetTickCount();
    MSG msg;
    bool saved = false;
    for (;;) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A break would leave only the inner loop, hence the goto.
            if (msg.message == WM_QUIT)
                goto done;
            // The slider sees each message first, and one that it consumes is not dispatched.
            if (gallery->slider && gallery->slider->PreTranslateMessage(&msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // Gives the window a second and a half to be shown and drawn before the picture is taken.
        // The unsigned difference stays right when the tick count wraps. The wait below times out
        // after 50 ms, so this check runs even when no message comes.
        if (!savePath.empty() && !saved && ::GetTickCount() - start > 1500) {
            saved = SaveWindow(gallery->hwnd, savePath);
            fwprintf(stderr, saved ? L"kit_gallery: saved\n" : L"kit_gallery: could not save the picture\n");
            ::DestroyWindow(gallery->hwnd);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
done:
    // Taken apart in order: the pointer used for painting, the controls, then the resource handle;
    // the library itself is freed last, on return.
    g_gallery = nullptr;
    gallery.reset();
    classlib::AfxSetResourceHandle(nullptr);
    ::CoUninitialize();
    // Closing the window before the picture was taken counts as a failure when a path was given.
    return savePath.empty() || saved ? 0 : 1;
}

/*
 * Runs the tool palette for drawing on a shared screen: button clicks, key commands and popup
 * answers become mode, colour, width and clear calls on a ScreenDrawCanvas, and the annotated
 * screen can be saved as GIF or BMP. OnInitDialog builds menu, buttons and canvas, and ShowTool
 * then starts or stops the canvas. The canvas pointer is null when the background picture failed
 * to load and can become null during a modal loop, so handlers test it, again after such a loop.
 * The key-opened width menu and the save dialog take the hooks out with SuspendCanvas and put them
 * back with ResumeCanvas. pointerOverPalette is raised while the pointer, a menu or the colour
 * popup is on the palette.
 */
#include "ShareDrawToolDlg.h"

#include "ClipToGif.h"
#include "FloatingBoardToolDlg.h"

#include "classlib/Format.h"
#include "classlib/WinApp.h"
#include "room/NoticeDlg.h"
#include "session/DSDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/ColourPopup.h"
#include "shell/WindowMessages.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <vector>

namespace {
constexpr UINT kCmdNoticeDraw = 20012; // the notice bar's draw button
constexpr UINT kIcon = 10232;
constexpr UINT kBackImage = 11175;
// The picture for entry i of kWidths has this id plus i, so the bitmaps must follow the order of
// that table.
constexpr UINT kFirstWidthBitmap = 10910;
constexpr COLORREF kBandColour = RGB(222, 237, 244);
constexpr COLORREF kEdgeColour = RGB(112, 129, 161);
constexpr int kBottomRightMargin = 10;
// Serves both as the command OnKeyCommand receives and as the wParam it posts on to the main
// window.
constexpr UINT kWhiteScreenCommand = 20484;

// Can be null, so callers test the result before using it.
IConfDlg *Session() {
    return g_pConfDlg;
}

std::wstring Text(const wchar_t *key) {
    return Session() ? Session()->LoadText(key) : std::wstring();
}

// Injects real keyboard input, which goes to whatever has the focus and not to this palette in
// particular.
void PressAndRelease(BYTE key, BYTE scan) {
    ::keybd_event(key, scan, 0, 0);
    ::keybd_event(key, scan, KEYEVENTF_KEYUP, 0);
}
} // namespace

CShareDrawToolDlg::CShareDrawToolDlg(classlib::CWnd *parent) : CDialog(kTemplate, parent) {}

CShareDrawToolDlg::~CShareDrawToolDlg() {
    // The canvas goes before the window: its hooks and cursors must not outlive the palette.
    canvas.reset();
}

// Null when there is no session or no bar; CanDraw then refuses every press.
HWND CShareDrawToolDlg::NoticeBarWindow() const {
    IConfDlg *s = Session();
    return s && s->noticeDlg ? s->noticeDlg->m_hWnd : nullptr;
}

int CShareDrawToolDlg::PointerOverNoticeBar() const {
    IConfDlg *s = Session();
    return s && s->noticeDlg && s->noticeDlg->pointerOver ? 1 : 0;
}

void CShareDrawToolDlg::ReadMonitor() {
    // The display table's record of the monitor the desktop share covers: 0 and 1 the two
    // monitors, 2 the whole virtual screen. A record never filled is the primary monitor.
    IConfDlg *s = Session();
    int x = 0, y = 0, cx = 0, cy = 0;
    if (s) {
        const uint32_t area = s->shareArea;
        // The index is unsigned, so this one test covers both entries of the table. Any value
        // above 2 leaves the size at zero and falls through to the primary monitor.
        if (area < 2) {
            x = s->monitors.position[area].x;
            y = s->monitors.position[area].y;
            cx = s->monitors.size[area].cx;
            cy = s->monitors.size[area].cy;
        } else if (area == 2) {
            // The virtual screen's origin is negative when a monitor stands left of or above the
            // primary one.
            x = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
            y = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
            cx = s->monitors.virtualScreen.cx;
            cy = s->monitors.virtualScreen.cy;
        }
    }
    if (cx <= 0 || cy <= 0) {
        x = y = 0;
        cx = ::GetSystemMetrics(SM_CXSCREEN);
        cy = ::GetSystemMetrics(SM_CYSCREEN);
    }
    // Right and bottom are exclusive: position (1920, 0) with size 1280 x 1024 gives {1920, 0,
    // 3200, 1024}.
    monitor = {x, y, x + cx, y + cy};
}

// Works in two parts. Icon, menu, buttons and tips need no picture; placing the buttons, sizing
// the palette and creating the canvas depend on the background and are skipped without it.
BOOL CShareDrawToolDlg::OnInitDialog() {
    const HINSTANCE resources = classlib::AfxGetResourceHandle();
    icon.Reset(static_cast<HICON>(
        ::LoadImageW(resources, MAKEINTRESOURCEW(kIcon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));
    if (icon)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon.Get()));
    // A tool window gets no taskbar button, and WS_EX_APPWINDOW would force one, so the one style
    // is removed as the other is added.
    const LONG_PTR ex = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE,
                        (ex & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW);

    // The width menu: the id of an item is its width in pixels.
    if (widthMenu.CreatePopupMenu()) {
        const std::wstring pixel = Text(L"IDMS_BOARD_PIXEL");
        for (size_t i = 0; i < kWidths.size(); ++i) {
            const std::wstring text = classlib::Format(L"%d %s", static_cast<int>(kWidths[i]), pixel.c_str());
            // Kept in a member because a menu does not own its item bitmaps; they have to live as
            // long as the menu shows them.
            widthBitmaps[i].Reset(::LoadBitmapW(resources, MAKEINTRESOURCEW(kFirstWidthBitmap + i)));
            IConfDlg::AppendMenuItem(widthMenu.GetSafeHmenu(), kWidths[i], text, widthBitmaps[i].Get());
        }
    }

    eraseAllButton.SubclassDlgItem(IDC_DRAWTOOL_ERASE_ALL, m_hWnd);
    eraserButton.SubclassDlgItem(IDC_DRAWTOOL_ERASER, m_hWnd);
    colourButton.SubclassDlgItem(IDC_DRAWTOOL_COLOUR, m_hWnd);
    widthButton.SubclassDlgItem(IDC_DRAWTOOL_WIDTH, m_hWnd);
    highlighterButton.SubclassDlgItem(IDC_DRAWTOOL_HIGHLIGHTER, m_hWnd);
    penButton.SubclassDlgItem(IDC_DRAWTOOL_PEN, m_hWnd);
    hideButton.SubclassDlgItem(IDC_DRAWTOOL_HIDE, m_hWnd);

    if (toolTip.Create(m_hWnd)) {
        widthMenuOpen = 0;
        toolTip.Activate(TRUE);
        if (IConfDlg *s = Session()) {
            const struct {
                HWND button;
                const wchar_t *key;
            } tips[] = {{hideButton.m_hWnd, L"IDMS_DRAWTOOL_HIDE"},
                        {penButton.m_hWnd, L"IDMS_BOARD_DS_DRAW"},
                        {highlighterButton.m_hWnd, L"IDMS_BOARD_DS_FLUORESCENCE"},
                        {widthButton.m_hWnd, L"IDMS_BOARD_PEN_WIDTH"},
                        {colourButton.m_hWnd, L"IDMS_BOARD_PEN_COLOR"},
                        {eraserButton.m_hWnd, L"IDMS_BOARD_ERASER"},
                        {eraseAllButton.m_hWnd, L"IDMS_BOARD_ALLERASER_DS"}};
            for (const auto &t : tips)
                s->AddToolTipText(toolTip.m_hWnd, t.button, t.key);
        }
    }

    // The skin's picture is preferred; the built-in resource is loaded only when there is no
    // session or the skin has none.
    const BOOL fromSkin = Session() ? Session()->LoadSkinImage(L"back_DrawTool.gif", &background) : FALSE;
    if (!fromSkin && !background.LoadFromResource(resources, L"BACKIMAGE", kBackImage)) {
        // Without its picture the palette stays where the template put it and has no canvas.
        AddLog(LOG_ERROR, L"[CShareDrawToolDlg] no background picture: the palette has no canvas");
        return TRUE;
    }

    // Client coordinates on the background picture. Below the hide button the tools stand 30
    // pixels apart, from 27 to 177.
    const struct {
        HWND button;
        int x, y;
    } places[] = {{hideButton.m_hWnd, 21, 2},        {penButton.m_hWnd, 6, 27},
                  {highlighterButton.m_hWnd, 6, 57}, {widthButton.m_hWnd, 6, 87},
                  {colourButton.m_hWnd, 6, 117},     {eraserButton.m_hWnd, 6, 147},
                  {eraseAllButton.m_hWnd, 6, 177}};
    hideButton.SetBitmaps(369, 368, 10025, 0);
    penButton.SetBitmaps(10819, 10820, 10821, 10822);
    highlighterButton.SetBitmaps(10827, 10828, 10829, 10830);
    widthButton.SetBitmaps(10843, 10844, 10845, 10846);
    colourButton.SetBitmaps(10859, 10860, 10861, 10862);
    eraserButton.SetBitmaps(10803, 10804, 10806, 10805);
    eraseAllButton.SetBitmaps(10823, 10824, 10826, 10825);
    for (const auto &p : places)
        if (p.button)
            ::SetWindowPos(p.button, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);

    ::SetWindowTextW(m_hWnd, Text(L"IDMS_DS_DRAWTOOLTITLE").c_str());

    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Must come before the canvas is made and the palette is placed, as both take their rectangle
    // from monitor.
    ReadMonitor();
    const int mx = monitor.left, my = monitor.top, mw = monitor.right - monitor.left,
              mh = monitor.bottom - monitor.top;
    // The canvas starts out hidden and without hooks; ShowTool brings it to life. It keeps a
    // pointer to this dialog as its owner, so it must be destroyed first.
    canvas = std::make_unique<ScreenDrawCanvas>(mx, my, mw, mh, this, nullptr);

    const int pictureWidth = background.width;
    // Puts the palette in the lower right corner. The smaller of monitor and work area is used, so
    // a taskbar is not covered: with a 1920 x 1080 monitor at (0, 0), a 1920 x 1040 work area and
    // a picture 40 wide, x is 1920 - 40 - 10 = 1870, and y is counted up from 1040.
    const int x =
        mx + std::min(mw, static_cast<int>(work.right - work.left)) - pictureWidth - kBottomRightMargin;
    const int y =
        my + std::min(mh, static_cast<int>(work.bottom - work.top)) - paletteHeight - kBottomRightMargin;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, pictureWidth, paletteHeight, SWP_NOACTIVATE);

    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    // Asked after the palette has been moved, so the nearest monitor is the one it now stands on.
    // Using the work area leaves clicks on the taskbar to the taskbar.
    if (::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info))
        canvas->drawingArea = info.rcWork;
    else
        canvas->drawingArea = work;

    // The first ShowTool(5) selects this mode. It matches the mode the canvas was built with and
    // the button checked on the next line.
    savedCanvasMode = ScreenDrawCanvas::kPen;
    SetRadio(1);
    return TRUE;
}

BOOL CShareDrawToolDlg::DestroyWindow() {
    widthMenu.DestroyMenu();
    // Released while the window still exists, since the hook procedures send messages to it.
    canvas.reset();
    return CDialog::DestroyWindow();
}

BOOL CShareDrawToolDlg::LocalUserOwnsShare() const {
    IConfDlg *s = Session();
    if (!s)
        return FALSE;
    const bool sharing = s->dsDlg && s->dsDlg->IsLocalSharer();
    // 0xFFFF means that nobody controls; it is tested first so that it can never match the local
    // user's index.
    const bool controlled = s->remoteController != 0xFFFF && s->remoteController == s->localUser.userIndex;
    return sharing || controlled ? TRUE : FALSE;
}

// show is 0 to hide and 5 to show, as in SW_HIDE and SW_SHOW; canvasMode uses the same two numbers
// for stopping and starting, and other values leave the canvas running or stopped as it was. The
// tool is saved before Stop forgets it: hiding with the highlighter stores 3, and the next show
// sets 3 again before Start.
void CShareDrawToolDlg::ShowTool(int show, int canvasMode) {
    IConfDlg *s = Session();
    if (canvas) {
        if (show == 0) {
            // A second hide must not overwrite the kept tool with "no tool".
            if (canvas->GetMode() != ScreenDrawCanvas::kNoTool)
                savedCanvasMode = canvas->GetMode();
            canvas->SetMode(ScreenDrawCanvas::kNoTool);
            canvas->UpdateCursor(TRUE);
        } else if (show == 5) {
            canvas->SetMode(savedCanvasMode);
            canvas->UpdateCursor(FALSE);
        }
    }
    if (s && s->floatingBoardTool)
        s->floatingBoardTool->ArrangeButtons(show == 5 ? 1 : 0);

    const BOOL owns = LocalUserOwnsShare();
    const bool notifyLibrary = s && s->boardNotifyLib;
    if (m_hWnd) {
        // In this case show does not decide the window's state: the palette is minimised for the
        // user who owns the share and hidden for the others.
        if (notifyLibrary) {
            ::ShowWindow(m_hWnd, owns ? SW_MINIMIZE : SW_HIDE);
        } else {
            ::ShowWindow(m_hWnd, show);
            if (show == 5)
                ::UpdateWindow(m_hWnd);
        }
    }
    if (!canvas)
        return;
    if (notifyLibrary) {
        // Here canvasMode is ignored too: drawing runs when nobody shares or when the share
        // belongs to the local user.
        const bool nobodyShares = s->desktopSharer == 0xFFFF && s->remoteController == 0xFFFF;
        if (nobodyShares || owns)
            canvas->Start();
        else
            canvas->Stop();
    } else if (canvasMode == 5) {
        canvas->Start();
    } else if (canvasMode == 0) {
        canvas->Stop();
    }
    // MouseHookProc and KeyboardHookProc act only while this is nonzero, so hooks that Start has
    // just installed let everything pass until this line.
    canvas->enabled = show;
}

// Only marks the buttons; the caller sets the canvas mode itself. The numbers differ from the
// canvas's: radio 1, 2 and 3 go with modes 2, 3 and 4.
void CShareDrawToolDlg::SetRadio(int radio) {
    toolRadio = radio;
    penButton.SetCheck(radio == 1 ? 1 : 0);
    highlighterButton.SetCheck(radio == 2 ? 1 : 0);
    eraserButton.SetCheck(radio == 3 ? 1 : 0);
}

void CShareDrawToolDlg::ApplyToolCursorWhenChecked(const CBitmapCheckButton &button) {
    if (canvas && button.GetCheck() == 1)
        canvas->UpdateCursor(FALSE);
}

void CShareDrawToolDlg::OnPen() {
    if (!canvas)
        return;
    // Each tool sets its own alpha and leaves red, green and blue alone, so the chosen colour
    // survives a turn with the eraser.
    canvas->SetAlpha(255);
    canvas->SetMode(ScreenDrawCanvas::kPen);
    SetRadio(1);
    ApplyToolCursorWhenChecked(penButton);
}

void CShareDrawToolDlg::OnHighlighter() {
    if (!canvas)
        return;
    // About half opaque. The canvas replaces pixels instead of blending them, so going over the
    // same spot twice does not darken it.
    canvas->SetAlpha(127);
    canvas->SetMode(ScreenDrawCanvas::kHighlighter);
    SetRadio(2);
    ApplyToolCursorWhenChecked(highlighterButton);
}

void CShareDrawToolDlg::OnEraser() {
    if (!canvas)
        return;
    // Drawing with alpha 0 in replace mode writes transparent pixels, which is all that erasing
    // is.
    canvas->SetAlpha(0);
    canvas->SetMode(ScreenDrawCanvas::kEraser);
    SetRadio(3);
    canvas->UpdateCursor(FALSE);
}

void CShareDrawToolDlg::OnEraseAll() {
    if (canvas)
        canvas->ClearAll();
}

void CShareDrawToolDlg::OnHide() {
    IConfDlg *s = Session();
    const HWND bar = NoticeBarWindow();
    const HWND drawButton = bar ? ::GetDlgItem(bar, kCmdNoticeDraw) : nullptr;
    // BM_SETCHECK changes the button without notifying its parent, so the WM_COMMAND that a click
    // would cause is sent by hand after it.
    if (drawButton) {
        ::SendMessageW(drawButton, BM_SETCHECK, BST_UNCHECKED, 0);
        ::SendMessageW(bar, WM_COMMAND, kCmdNoticeDraw, 0);
    } else if (s && s->MainWindow()) {
        // No bar with a draw button to do it: ask the session to hide the palette directly,
        // as the bar's button would.
        ::PostMessageW(s->MainWindow(), WM_OPEN_DRAW_TOOL, 0, 0);
    }
}

// Moves the check mark to the current width and returns it, or 0 without a canvas. Every item is
// set or cleared, so the old mark goes away; a width that is not in kWidths leaves none checked.
// With the eraser chosen, the pen's width is marked.
UINT CShareDrawToolDlg::CheckCurrentWidth() {
    if (!canvas)
        return 0;
    const float current = canvas->GetMode() == ScreenDrawCanvas::kHighlighter ? canvas->GetHighlighterWidth()
                                                                              : canvas->GetPenWidth();
    const UINT id = static_cast<UINT>(current);
    for (const UINT w : kWidths)
        ::CheckMenuItem(widthMenu.GetSafeHmenu(), w, MF_BYCOMMAND | (w == id ? MF_CHECKED : MF_UNCHECKED));
    return id;
}

// Clears toolActive directly instead of calling SetMode, so mode, width and colour stay as they
// are for ResumeCanvas. With the hooks gone, a menu or dialog gets its clicks and keys normally.
// The canvas must not be null.
void CShareDrawToolDlg::SuspendCanvas(BYTE &savedToolActive) {
    savedToolActive = canvas->toolActive;
    canvas->toolActive = 0;
    canvas->RemoveHooks();
    canvas->UpdateCursor(TRUE);
}

void CShareDrawToolDlg::ResumeCanvas(BYTE savedToolActive) {
    canvas->InstallHooks();
    canvas->toolActive = savedToolActive;
    // The canvas mode was never changed, so this brings back the right tool cursor by itself.
    canvas->UpdateCursor(FALSE);
}

// From a click, the hooks stay in and pointerOverPalette alone keeps presses on the menu from
// starting strokes. From a key, the pointer may be anywhere, so the canvas is suspended and the
// menu opens near the right edge.
void CShareDrawToolDlg::ShowWidthMenu(BOOL fromKey) {
    if (!canvas)
        return;
    widthMenuOpen = 1;
    pointerOverPalette = 1;
    CheckCurrentWidth();
    BYTE savedToolActive = 0;
    POINT at = {};
    if (fromKey) {
        SuspendCanvas(savedToolActive);
        // On a monitor of {0, 0, 1920, 1080} this is (1810, 490).
        at = {monitor.right - 110, monitor.top + (monitor.bottom - monitor.top) / 2 - 50};
    } else {
        RECT r = {};
        ::GetWindowRect(widthButton.m_hWnd, &r);
        at = {r.left, r.bottom};
    }
    // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND. The id is
    // the width itself, and 0 means the menu was dismissed.
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
        widthMenu.GetSafeHmenu(), TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, m_hWnd, nullptr));
    // The menu's loop may have ended the palette's canvas (the share ended meanwhile).
    if (canvas && chosen != 0) {
        // With the eraser chosen this goes to the pen's width, which SetPenWidth stores until the
        // eraser is put down.
        if (canvas->GetMode() == ScreenDrawCanvas::kHighlighter)
            canvas->SetHighlighterWidth(static_cast<float>(chosen));
        else
            canvas->SetPenWidth(static_cast<float>(chosen));
    }
    pointerOverPalette = 0;
    if (fromKey && canvas)
        ResumeCanvas(savedToolActive);
    // Stays set throughout the menu's loop, because OnKeyCommand can run inside that loop and
    // reads it.
    widthMenuOpen = 0;
}

void CShareDrawToolDlg::ShowColourPopup(BOOL fromKey) {
    if (!canvas)
        return;
    int x = 0, y = 0;
    BOOL besideRight = FALSE;
    if (fromKey) {
        x = monitor.right - 155;
        y = monitor.top + (monitor.bottom - monitor.top) / 2 - 50;
        besideRight = TRUE;
    } else {
        RECT palette = {}, desktop = {};
        ::GetWindowRect(m_hWnd, &palette);
        ::GetWindowRect(::GetDesktopWindow(), &desktop);
        y = palette.bottom - 150;
        const int half = (desktop.right - desktop.left) / 2;
        // Opens on the side with more room. With a desktop 1920 wide, a palette spanning 300 to
        // 340 gets the popup at 340, and one starting at 1800 gets it at 1800 - 148 = 1652. A
        // negative left edge means a monitor left of the primary, where distance from zero grows
        // leftwards, so the sides swap: -100 gives -248.
        if (half > std::abs(static_cast<int>(palette.left))) {
            besideRight = TRUE;
            x = palette.left < 0 ? palette.left - 148 : palette.right;
        } else {
            x = palette.left < 0 ? palette.right : palette.left - 148;
        }
    }
    const uint32_t argb = canvas->GetColor();
    // The canvas keeps 0xAARRGGBB while a COLORREF has red in its low byte, so the parts are
    // repacked: 0x7FFF0000 becomes 0x000000FF. The alpha is dropped here, and SetRgb keeps it when
    // the answer comes back.
    const COLORREF current = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    // Lowered again by kColourChosen or kColourCancelled in OnMessage, not here.
    pointerOverPalette = 1;
    // The popup deletes itself when it closes.
    new CColourPopup(x, y, current, RGB(255, 0, 0), m_hWnd, Text(L"IDMS_BOARD_COLOR_DEFAULT").c_str(),
                     Text(L"IDMS_BOARD_COLOR_DIFF").c_str(), besideRight, FALSE);
}

// Adds the extension of the chosen filter unless the name already ends in it, in any case: "shot"
// with filter 1 becomes "shot.gif", "a.GIF" stays, and "a.gif" with filter 2 becomes "a.gif.bmp".
// An empty path stays empty, which SaveScreen takes as nothing to save.
std::wstring CShareDrawToolDlg::WithSaveExtension(const std::wstring &path, DWORD filterIndex) {
    if (path.empty())
        return path;
    const std::wstring extension = filterIndex == 1 ? L".gif" : L".bmp";
    // Without this test a name shorter than the extension would wrap the unsigned subtraction
    // below.
    if (path.size() >= extension.size()) {
        const std::wstring tail = path.substr(path.size() - extension.size());
        if (std::equal(tail.begin(), tail.end(), extension.begin(),
                       [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); }))
            return path;
    }
    return path + extension;
}

BOOL CShareDrawToolDlg::WriteScreen(const std::wstring &path, DWORD filterIndex) const {
    const int mw = monitor.right - monitor.left, mh = monitor.bottom - monitor.top;
    // A null window gives the DC of the whole screen, so the monitor's left and top serve directly
    // as source coordinates, negative ones included.
    classlib::WindowDC screen(nullptr);
    classlib::UniqueDC memory(::CreateCompatibleDC(screen.Get()));
    classlib::UniqueBitmap picture(::CreateCompatibleBitmap(screen.Get(), mw, mh));
    if (!memory || !picture)
        return FALSE;
    {
        // The layered tiles are part of the picture only with CAPTUREBLT.
        classlib::SelectGuard select(memory.Get(), picture.Get());
        if (!::BitBlt(memory.Get(), 0, 0, mw, mh, screen.Get(), monitor.left, monitor.top,
                      SRCCOPY | CAPTUREBLT)) {
            // No screen to read (a locked or virtual desktop): the drawing alone, over black,
            // is still worth the user's save.
            AddLog(LOG_ERROR,
                   L"[CShareDrawToolDlg] the screen could not be read (%lu): the drawing alone is saved",
                   ::GetLastError());
            ::PatBlt(memory.Get(), 0, 0, mw, mh, BLACKNESS);
            // The drawing lands at (0, 0) and fits, because the canvas was created from this same
            // monitor rectangle.
            if (!canvas || !canvas->CopyDrawingTo(memory.Get()))
                return FALSE;
        }
    }
    // Deselected now: the writers read the bitmap with GetDIBits.
    if (filterIndex == 1) {
        CClipToGif gif;
        return gif.WriteGifFile(picture.Get(), path.c_str());
    }
    return WriteBitmapFile(picture.Get(), path.c_str());
}

// The canvas is suspended but its tiles stay on screen, so the drawing is still there when
// WriteScreen copies the monitor.
void CShareDrawToolDlg::SaveScreen(BOOL fromKey) {
    if (!canvas)
        return;
    BYTE savedToolActive = 0;
    SuspendCanvas(savedToolActive);
    IConfDlg *s = Session();
    // Room for the longest path Windows accepts, on the heap because it is too large for a
    // comfortable stack buffer. The leading zero means no suggested name.
    std::vector<wchar_t> file(32768, L'\0');
    const std::wstring folder = s ? s->savePath : std::wstring();
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = fromKey ? ::GetDesktopWindow() : m_hWnd;
    // Pairs of label and pattern, ended by an extra null. Their order is relied on: index 1 is GIF
    // in both WithSaveExtension and WriteScreen, anything else BMP.
    ofn.lpstrFilter = L"Compuserve GIF(*.gif)\0*.gif\0Windows Bitmap(*.bmp)\0*.bmp\0\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    // The dialog runs its own message loop, in which the palette may have been destroyed, so the
    // window is tested again. The repaint comes before the capture, so the picture does not show a
    // damaged palette.
    if (::GetSaveFileNameW(&ofn) && m_hWnd) {
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        const std::wstring path = WithSaveExtension(file.data(), ofn.nFilterIndex);
        if (!path.empty()) {
            if (WriteScreen(path, ofn.nFilterIndex))
                AddLog(LOG_INFO, L"[CShareDrawToolDlg] the screen was saved to %s", path.c_str());
            else
                AddLog(LOG_ERROR, L"[CShareDrawToolDlg] the screen could not be saved to %s (%lu)",
                       path.c_str(), ::GetLastError());
        }
    }
    pointerOverPalette = 0;
    if (canvas)
        ResumeCanvas(savedToolActive);
}

void CShareDrawToolDlg::OnKeyCommand(UINT command) {
    // Recorded even when the canvas is not active and the command is otherwise ignored.
    lastCommand = command;
    if (!canvasActive)
        return;
    if (widthMenuOpen && command != 1031) {
        // Closes the width menu's modal loop before the command acts.
        PressAndRelease(VK_ESCAPE, 1);
    }
    switch (command) {
    case 1026:
        OnPen();
        break;
    case 1027:
        OnHighlighter();
        break;
    case 1028:
        OnEraser();
        break;
    case 1029:
        OnEraseAll();
        break;
    case 1030:
        ShowColourPopup(TRUE);
        break;
    case 1031:
        ShowWidthMenu(TRUE);
        break;
    case 1032:
        SaveScreen(TRUE);
        break;
    case 1040:
        // Page Up, and Page Down below, go to the focused program, so the user can turn its pages
        // while the palette is up.
        PressAndRelease(VK_PRIOR, 0);
        break;
    case 1041:
        PressAndRelease(VK_NEXT, 0);
        break;
    case kWhiteScreenCommand:
        if (IConfDlg *s = Session(); s && s->MainWindow()) {
            // The registered number stays the same for the whole Windows session, so asking once
            // is enough. The lParam asks for the opposite of the present state: 0 when the white
            // board is on, 1 when it is off.
            static const UINT agent = ::RegisterWindowMessageW(kControlAgentMessage);
            ::PostMessageW(s->MainWindow(), agent, kWhiteScreenCommand, s->panelWhiteBoard ? 0 : 1);
        }
        break;
    default:
        break;
    }
}

BOOL CShareDrawToolDlg::PreTranslateMessage(MSG *msg) {
    if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST && toolTip.m_hWnd) {
        MSG copy = *msg; // the relay rewrites the point
        toolTip.RelayEvent(&copy);
    }
    // These keys would otherwise press the focused button or end the dialog, so they are dropped
    // before dialog handling sees them.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
        (msg->wParam == VK_CANCEL || msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN ||
         msg->wParam == VK_SPACE))
        return TRUE;
    // A leave request is used up once it fires, so it is made anew with each move. It names the
    // window that got the move, since the buttons are windows of their own; going from the body to
    // a button clears the flag and the button's first move sets it again.
    if (msg->message == WM_MOUSEMOVE) {
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = msg->hwnd;
        track.dwHoverTime = 1;
        ::TrackMouseEvent(&track);
        pointerOverPalette = 1;
    } else if (msg->message == WM_MOUSELEAVE) {
        pointerOverPalette = 0;
    }
    return CDialog::PreTranslateMessage(msg);
}

BOOL CShareDrawToolDlg::OnEraseBkgnd(HDC dc) {
    const HWND buttons[] = {hideButton.m_hWnd,    penButton.m_hWnd,    highlighterButton.m_hWnd,
                            widthButton.m_hWnd,   colourButton.m_hWnd, eraserButton.m_hWnd,
                            eraseAllButton.m_hWnd};
    // Visible buttons are cut out of the clip region so that the background is not painted over
    // them first, which would flicker. Hidden ones are skipped, so the picture fills their place.
    for (const HWND b : buttons) {
        if (!b || !::IsWindowVisible(b))
            continue;
        RECT r = {};
        ::GetWindowRect(b, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&r), 2);
        ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    const int w = background.width, h = background.height;
    background.Draw(dc, 0, 0);
    // The strip from the foot of the picture down to the palette's full height.
    const RECT band = {0, h, w, paletteHeight};
    classlib::UniqueBrush fill(::CreateSolidBrush(kBandColour));
    ::FillRect(dc, &band, fill.Get());
    classlib::UniquePen edge(::CreatePen(PS_SOLID, 1, kEdgeColour));
    // Declared after the pen, so it is destroyed first and the pen is out of the DC before being
    // deleted. The lines then run down the left side, along the bottom and up the right side of
    // the strip.
    classlib::SelectGuard select(dc, edge.Get());
    ::MoveToEx(dc, 0, h - 1, nullptr);
    ::LineTo(dc, 0, paletteHeight - 1);
    ::LineTo(dc, w - 1, paletteHeight - 1);
    ::LineTo(dc, w - 1, h - 1);
    // Tells Windows the background is done, so it does not erase again.
    return TRUE;
}

// Returns true when the message is finished and result holds the answer; whatever falls out of the
// switch goes to the base class.
bool CShareDrawToolDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_ERASEBKGND:
        result = OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
        return true;
    case WM_LBUTTONDOWN:
        // The body drags the palette as a caption would.
        ::PostMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
        result = 0;
        return true;
    case kColourChosen:
        // The popup can answer after the canvas has gone; the pointer flag is lowered either way.
        if (canvas) {
            const COLORREF c = static_cast<COLORREF>(wParam);
            canvas->SetRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        }
        pointerOverPalette = 0;
        result = 0;
        return true;
    case kColourCancelled:
        pointerOverPalette = 0;
        result = 0;
        return true;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_DRAWTOOL_HIDE:
            OnHide();
            return true;
        case IDC_DRAWTOOL_PEN:
            OnPen();
            return true;
        case IDC_DRAWTOOL_HIGHLIGHTER:
            OnHighlighter();
            return true;
        case IDC_DRAWTOOL_WIDTH:
            ShowWidthMenu(FALSE);
            return true;
        case IDC_DRAWTOOL_COLOUR:
            ShowColourPopup(FALSE);
            return true;
        case IDC_DRAWTOOL_ERASER:
            OnEraser();
            return true;
        case IDC_DRAWTOOL_ERASE_ALL:
            OnEraseAll();
            return true;
        case IDOK:
        case IDCANCEL:
            return true; // the palette is closed by the session only
        default:
            break;
        }
        break;
    default:
        break;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

// Writes a 14-byte file header, a 40-byte info header and the rows as 32-bit pixels, bottom row
// first, as a positive height means. GetDIBits requires that the bitmap not be selected into a DC,
// so callers must deselect it first.
BOOL WriteBitmapFile(HBITMAP bitmap, LPCWSTR path) {
    BITMAP description = {};
    if (!bitmap || !path || ::GetObjectW(bitmap, sizeof(description), &description) == 0)
        return FALSE;
    BITMAPINFO info = {};
    BITMAPINFOHEADER &h = info.bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = description.bmWidth;
    h.biHeight = description.bmHeight;
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    classlib::WindowDC desktop(::GetDesktopWindow());
    // With no buffer, GetDIBits only fills in the header, including the image size used next.
    if (!::GetDIBits(desktop.Get(), bitmap, 0, static_cast<UINT>(h.biHeight), nullptr, &info, DIB_RGB_COLORS))
        return FALSE;
    // The fallback needs no row padding, because 32-bit rows always end on a 4-byte boundary. 1920
    // x 1080 takes 8294400 bytes, which makes a file of 8294454.
    const size_t imageSize =
        h.biSizeImage ? h.biSizeImage : static_cast<size_t>(h.biWidth) * 4 * static_cast<size_t>(h.biHeight);
    h.biSizeImage = static_cast<DWORD>(imageSize);
    std::vector<uint8_t> file(14 + 40 + imageSize);
    // Puts the rows straight behind the 54 header bytes. A count below the full height is treated
    // as a failure, so a partly filled picture is never written.
    if (::GetDIBits(desktop.Get(), bitmap, 0, static_cast<UINT>(h.biHeight), file.data() + 54, &info,
                    DIB_RGB_COLORS) != h.biHeight)
        return FALSE;
    const uint32_t fileSize = static_cast<uint32_t>(imageSize + 54);
    // The size is laid down low byte first: 8294454 is 0x7E9036, stored as 36 90 7E 00. The 54 is
    // the offset at which the pixels begin.
    const uint8_t head[14] = {'B',
                              'M',
                              static_cast<uint8_t>(fileSize),
                              static_cast<uint8_t>(fileSize >> 8),
                              static_cast<uint8_t>(fileSize >> 16),
                              static_cast<uint8_t>(fileSize >> 24),
                              0,
                              0,
                              0,
                              0,
                              54,
                              0,
                              0,
                              0};
    std::copy(head, head + 14, file.begin());
    // The header as the file holds it: 40 little-endian bytes, whatever GetDIBits filled in
    // beyond the fields we set is cleared.
    BITMAPINFOHEADER out = {};
    out.biSize = 40;
    out.biWidth = h.biWidth;
    out.biHeight = h.biHeight;
    out.biPlanes = 1;
    out.biBitCount = 32;
    out.biCompression = BI_RGB;
    out.biSizeImage = h.biSizeImage;
    static_assert(sizeof(out) == 40, "the BMP info header is 40 bytes");
    std::memcpy(file.data() + 14, &out, sizeof(out));
    return WriteWholeFile(path, file.data(), file.size());
}

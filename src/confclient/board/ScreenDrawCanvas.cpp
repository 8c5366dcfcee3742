/*
 * Turns mouse presses and moves caught by system-wide hooks into GDI+ line segments in a 32-bit
 * DIB, and shows the touched parts again through a grid of tile windows. The constructor builds
 * pen, surface, GDI+ view and tiles. Start shows the tiles and installs the hooks, and Stop
 * reverses that but keeps the pixels. A stroke runs from MouseHookProc through LineTo and DrawLine
 * to RefreshTiles. Mode, colour and width share a single GDI+ pen, so each setter pushes its value
 * into it. The hook procedures are static and find their canvas through activeCanvas, which must
 * be cleared before that canvas dies.
 */
#include "ScreenDrawCanvas.h"

#include "classlib/WinApp.h"
#include "shell/ClientLog.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <atomic>

namespace gp = Gdiplus::DllExports;

namespace {
// The canvas whose hooks are installed; the hook procedures reach it only through this.
ScreenDrawCanvas *activeCanvas = nullptr;
// Set while a canvas has replaced the system's arrow cursor, for the crash handler.
std::atomic<bool> cursorsReplaced{false};
// The filter that was in place before ours; the crash handler passes the exception on to it, so
// earlier crash handling still runs.
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

LONG WINAPI RestoreCursorsOnCrash(EXCEPTION_POINTERS *info) {
    ScreenDrawCanvas::RestoreSystemCursors();
    return previousFilter ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

// Once per process, the first time the cursors are replaced: a crash must not leave the user
// with the pen cursor over every program.
void InstallCrashRestore() {
    // The static's initialiser runs a single time. A second SetUnhandledExceptionFilter would hand
    // back our own handler as the previous one, and RestoreCursorsOnCrash would then call itself
    // without end.
    static const bool installed = [] {
        previousFilter = ::SetUnhandledExceptionFilter(&RestoreCursorsOnCrash);
        return true;
    }();
    (void)installed;
}

// The class holds its GDI+ handles as void pointers, so its header needs no GDI+ include; these
// three casts give the types back.
Gdiplus::GpBitmap *AsBitmap(void *p) {
    return static_cast<Gdiplus::GpBitmap *>(p);
}
Gdiplus::GpGraphics *AsGraphics(void *p) {
    return static_cast<Gdiplus::GpGraphics *>(p);
}
Gdiplus::GpPen *AsPen(void *p) {
    return static_cast<Gdiplus::GpPen *>(p);
}

// LoadCursorW returns a shared cursor that must not be destroyed, which is why UpdateCursor works
// on a copy of it. Null when neither module has the id.
HCURSOR LoadToolCursor(UINT id) {
    // The language library first, then the program's own resources.
    HCURSOR c = ::LoadCursorW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    if (!c)
        c = ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    return c;
}
} // namespace

ScreenDrawSystem &ScreenDrawCanvas::System() {
    static ScreenDrawSystem system;
    return system;
}

void ScreenDrawCanvas::RestoreSystemCursors() {
    // The exchange reads and clears the flag in one step, so the crash handler and an ordinary
    // restore can both come here and the system cursors are reloaded once per replacement.
    if (cursorsReplaced.exchange(false))
        System().systemParametersInfo(SPI_SETCURSORS, 0, nullptr, 0);
}

ScreenDrawCanvas::ScreenDrawCanvas(int x, int y, int width, int height, IScreenDrawOwner *owner, HDC dc)
    : destinationDC(dc), owner(owner), originX(x), originY(y), width(width), height(height) {
    Gdiplus::GdiplusStartupInput input;
    // Zero means GDI+ runs. The member starts at -1, so Drawable and the destructor's shutdown
    // both depend on this call having succeeded.
    gdiplusStatus = static_cast<int>(Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr));
    if (gdiplusStatus == 0) {
        Gdiplus::GpPen *p = nullptr;
        if (gp::GdipCreatePen1(0, 1.0f, Gdiplus::UnitWorld, &p) == Gdiplus::Ok) {
            // A stroke is a chain of separate segments; round caps at both ends close the notches
            // that would show where two of them meet at an angle.
            gp::GdipSetPenStartCap(p, Gdiplus::LineCapRound);
            gp::GdipSetPenEndCap(p, Gdiplus::LineCapRound);
            pen = p;
        }
    } else {
        AddLog(LOG_ERROR, L"[ScreenDrawCanvas] GDI+ did not start (%d): nothing will be drawn",
               gdiplusStatus);
    }

    BITMAPINFOHEADER &h = bitmapInfo.bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height; // bottom-up
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    // The section owns the memory that pixels points to; it lives until surface is deleted, so
    // whatever views it has to go first.
    surface = ::CreateDIBSection(nullptr, &bitmapInfo, DIB_RGB_COLORS, &pixels, nullptr, 0);
    memoryDC = ::CreateCompatibleDC(destinationDC);
    if (!surface || !memoryDC)
        AddLog(LOG_ERROR, L"[ScreenDrawCanvas] no %dx%d surface (%lu)", width, height, ::GetLastError());
    if (surface && pixels && pen) {
        // GDI+ draws straight into the DIB's bits as premultiplied ARGB; the DIB is bottom-up,
        // so the view starts at its last row and steps back a row at a time. SourceCopy
        // replaces pixels, so a highlighter keeps its alpha where it crosses itself and the
        // eraser leaves transparent pixels.
        const INT stride = width * 4;
        // For a 100 x 50 surface the stride is 400 and the view starts at byte 49 * 400 = 19600;
        // the next row down the screen is at 19200.
        BYTE *top =
            static_cast<BYTE *>(pixels) + static_cast<size_t>(height - 1) * static_cast<size_t>(stride);
        Gdiplus::GpBitmap *b = nullptr;
        if (gp::GdipCreateBitmapFromScan0(width, height, -stride, PixelFormat32bppPARGB, top, &b) ==
            Gdiplus::Ok) {
            // The bitmap is kept even if no graphics can be made for it, so Drawable alone does
            // not promise a graphics object and DrawLine tests for both.
            bitmap = b;
            Gdiplus::GpGraphics *g = nullptr;
            if (gp::GdipGetImageGraphicsContext(b, &g) == Gdiplus::Ok) {
                gp::GdipSetCompositingMode(g, Gdiplus::CompositingModeSourceCopy);
                graphics = g;
            }
        }
    }

    // Rounds up so that a partial tile covers the remainder. With a tile size of 256, a width of
    // 1920 would give 2175 / 256 = 8 columns, the last one 128 wide.
    columns = (width + CCanvasTileWindow::kTileSize - 1) / CCanvasTileWindow::kTileSize;
    rows = (height + CCanvasTileWindow::kTileSize - 1) / CCanvasTileWindow::kTileSize;
    // A negative count converted to size_t would ask resize for a huge vector.
    if (columns < 0 || rows < 0)
        columns = rows = 0;
    // The surface is in the DC only while it is needed and the DC's former bitmap then goes back:
    // a bitmap can be selected into one DC at a time and cannot be deleted while selected.
    const HGDIOBJ previous = memoryDC && surface ? ::SelectObject(memoryDC, surface) : nullptr;
    tiles.resize(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int tx = originX + CCanvasTileWindow::kTileSize * c,
                      ty = originY + CCanvasTileWindow::kTileSize * r;
            const int cx = std::min(CCanvasTileWindow::kTileSize, width - CCanvasTileWindow::kTileSize * c);
            const int cy = std::min(CCanvasTileWindow::kTileSize, height - CCanvasTileWindow::kTileSize * r);
            auto tile =
                std::make_unique<CCanvasTileWindow>(tx, ty, cx, cy, memoryDC, &blend, originX, originY);
            (void)tile->CreateTile(destinationDC);
            // The tile is stored whatever CreateTile returned, so tiles[row][column] is valid for
            // each cell; Start and Stop skip a tile that has no window.
            tiles[static_cast<size_t>(r)].push_back(std::move(tile));
        }
    }
    if (previous)
        ::SelectObject(memoryDC, previous);

    // Opaque red, argb 0xFFFF0000. The highlighter width is assigned directly because its setter
    // would also change the pen; SetMode at the end applies the pen's width of 3.
    SetColor(255, 0, 0, 255);
    SetPenWidth(3.0f);
    highlighterWidth = 20.0f;
    SetMode(kPen);
}

// The order matters: hooks first so no event arrives during teardown, the graphics before its
// bitmap, the bitmap before the surface whose bits it uses, the tiles before the DC they were
// given, and the GDI+ pen before GDI+ shuts down.
ScreenDrawCanvas::~ScreenDrawCanvas() {
    RemoveHooks();
    UpdateCursor(TRUE);
    if (graphics)
        gp::GdipDeleteGraphics(AsGraphics(graphics));
    if (bitmap)
        gp::GdipDisposeImage(AsBitmap(bitmap));
    tiles.clear();
    if (memoryDC)
        ::DeleteDC(memoryDC);
    if (surface)
        ::DeleteObject(surface);
    if (pen)
        gp::GdipDeletePen(AsPen(pen));
    if (gdiplusStatus == 0)
        Gdiplus::GdiplusShutdown(gdiplusToken);
}

// Shows a block of tiles again from the surface. The end indices are exclusive and nothing is
// clamped here, so callers must stay within rows and columns; an empty range shows nothing.
void ScreenDrawCanvas::RefreshTiles(int firstRow, int endRow, int firstColumn, int endColumn) {
    if (!memoryDC || !surface)
        return;
    ::GdiFlush();
    const HGDIOBJ previous = ::SelectObject(memoryDC, surface);
    for (int r = firstRow; r < endRow; ++r)
        for (int c = firstColumn; c < endColumn; ++c)
            tiles[static_cast<size_t>(r)][static_cast<size_t>(c)]->Refresh();
    ::SelectObject(memoryDC, previous);
}

// The tiles come up without activation, so the user's program keeps the focus, and the hooks go in
// last, when there is something to draw on. The tool is not touched: after a Stop the caller has
// to call SetMode again or no stroke will begin.
void ScreenDrawCanvas::Start() {
    if (owner)
        owner->SetCanvasActive(1);
    for (auto &row : tiles)
        for (auto &tile : row)
            if (tile->m_hWnd)
                ::SetWindowPos(tile->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    RefreshTiles(0, rows, 0, columns);
    strokeInProgress = 0;
    InstallHooks();
}

void ScreenDrawCanvas::Stop() {
    if (owner)
        owner->SetCanvasActive(0);
    for (auto &row : tiles)
        for (auto &tile : row)
            if (tile->m_hWnd)
                ::ShowWindow(tile->m_hWnd, SW_HIDE);
    // Forgets the tool, so a caller that wants it back must read GetMode before calling Stop.
    SetMode(kNoTool);
    UpdateCursor(TRUE);
    RemoveHooks();
}

void ScreenDrawCanvas::ApplyWidth(float w) {
    appliedWidth = w;
    if (pen)
        gp::GdipSetPenWidth(AsPen(pen), w);
}

// Keeps toolActive in step with the mode and loads the width that belongs to it. The alpha is left
// alone: whoever selects the eraser must also set alpha 0.
void ScreenDrawCanvas::SetMode(int newMode) {
    mode = newMode;
    toolActive = newMode != kNoTool ? 1 : 0;
    ApplyWidth(newMode == kEraser ? kEraserWidth : (newMode == kHighlighter ? highlighterWidth : penWidth));
}

void ScreenDrawCanvas::ApplyColour() {
    if (pen)
        gp::GdipSetPenColor(AsPen(pen), argb);
}

void ScreenDrawCanvas::SetColor(BYTE r, BYTE g, BYTE b, BYTE a) {
    // Packs 0xAARRGGBB: (255, 0, 0, 127) gives 0x7FFF0000. The casts come before the shifts
    // because a byte of 128 or more shifted by 24 does not fit a signed int.
    argb =
        static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    ApplyColour();
}

void ScreenDrawCanvas::SetRgb(BYTE r, BYTE g, BYTE b) {
    // Keeps the alpha, so picking a colour leaves the highlighter translucent and the eraser
    // erasing.
    SetColor(r, g, b, static_cast<BYTE>(argb >> 24));
}

void ScreenDrawCanvas::SetAlpha(BYTE a) {
    argb = (argb & 0x00FFFFFFu) | static_cast<uint32_t>(a) << 24;
    ApplyColour();
}

void ScreenDrawCanvas::SetPenWidth(float w) {
    penWidth = w;
    // The eraser's width is fixed. A width chosen while erasing is only stored, and SetMode
    // applies it when the tool changes.
    if (mode != kEraser)
        ApplyWidth(w);
}

void ScreenDrawCanvas::SetHighlighterWidth(float w) {
    highlighterWidth = w;
    if (mode != kEraser)
        ApplyWidth(w);
}

void ScreenDrawCanvas::DrawLine(int x1, int y1, int x2, int y2) {
    // The pen needs no test of its own: the constructor makes the bitmap only when there is a pen.
    if (!Drawable() || !graphics)
        return;
    // Screen to surface coordinates. On a monitor left of the primary the origin is negative: with
    // originX -1920, x = -1900 becomes 20.
    const int sx1 = x1 - originX, sy1 = y1 - originY, sx2 = x2 - originX, sy2 = y2 - originY;
    gp::GdipDrawLineI(AsGraphics(graphics), AsPen(pen), sx1, sy1, sx2, sy2);
    // GDI+ may still hold the line back; it has to be in the bits before the tiles read them.
    gp::GdipFlush(AsGraphics(graphics), Gdiplus::FlushIntentionSync);
    // Only the tiles the segment's box, widened by the pen, touches are shown again.
    const int w = static_cast<int>(appliedWidth);
    const int tile = CCanvasTileWindow::kTileSize;
    // With a tile size of 256 and a pen of 3, a segment from x = 250 to 260 gives first column 247
    // / 256 = 0 and end column 263 / 256 + 1 = 2, so columns 0 and 1. The clamps cover points off
    // the canvas.
    const int firstColumn = std::max(0, (std::min(sx1, sx2) - w) / tile);
    const int endColumn = std::min(columns, (std::max(sx1, sx2) + w) / tile + 1);
    const int firstRow = std::max(0, (std::min(sy1, sy2) - w) / tile);
    const int endRow = std::min(rows, (std::max(sy1, sy2) + w) / tile + 1);
    RefreshTiles(firstRow, endRow, firstColumn, endColumn);
}

void ScreenDrawCanvas::LineTo(int x, int y) {
    DrawLine(lastPoint.x, lastPoint.y, x, y);
    lastPoint = {x, y};
}

void ScreenDrawCanvas::ClearAll() {
    // Colour 0 is fully transparent, so the screen below shows through again.
    if (graphics)
        gp::GdipGraphicsClear(AsGraphics(graphics), 0);
    RefreshTiles(0, rows, 0, columns);
}

BOOL ScreenDrawCanvas::CopyDrawingTo(HDC dc) const {
    if (!memoryDC || !surface)
        return FALSE;
    ::GdiFlush();
    const HGDIOBJ previous = ::SelectObject(memoryDC, surface);
    const BOOL copied = ::BitBlt(dc, 0, 0, width, height, memoryDC, 0, 0, SRCCOPY);
    ::SelectObject(memoryDC, previous);
    return copied;
}

void ScreenDrawCanvas::InstallHooks() {
    // A second pair would overwrite the first handles, which could then never be unhooked.
    if (hooksInstalled)
        return;
    hooksInstalled = 1;
    activeCanvas = this;
    const HINSTANCE module = ::GetModuleHandleW(nullptr);
    // Thread id 0 hooks the whole desktop. Windows calls low-level hooks through the installing
    // thread's message loop, so that thread must keep pumping and the procedures must return
    // quickly.
    keyboardHook = System().setWindowsHookEx(WH_KEYBOARD_LL, &ScreenDrawCanvas::KeyboardHookProc, module, 0);
    mouseHook = System().setWindowsHookEx(WH_MOUSE_LL, &ScreenDrawCanvas::MouseHookProc, module, 0);
    if (!keyboardHook || !mouseHook)
        AddLog(LOG_ERROR, L"[ScreenDrawCanvas] hooks not installed (%lu)", ::GetLastError());
}

void ScreenDrawCanvas::RemoveHooks() {
    if (hooksInstalled) {
        if (keyboardHook)
            System().unhookWindowsHookEx(keyboardHook);
        if (mouseHook)
            System().unhookWindowsHookEx(mouseHook);
        keyboardHook = mouseHook = nullptr;
        hooksInstalled = 0;
    }
    // No hook procedure may reach a canvas that is gone.
    if (activeCanvas == this)
        activeCanvas = nullptr;
}

// cursorState is 0 for the system arrow, 1 for the pen cursor, which the highlighter shares, and 2
// for the eraser. Mouse moves call this constantly, so both directions return early when nothing
// changes.
void ScreenDrawCanvas::UpdateCursor(BOOL restore) {
    if (restore) {
        if (cursorState != 0) {
            cursorState = 0;
            RestoreSystemCursors();
        }
        return;
    }
    int wanted = 0;
    UINT id = 0;
    if (mode == kPen || mode == kHighlighter) {
        wanted = 1;
        id = kPenCursor;
    } else if (mode == kEraser) {
        wanted = 2;
        id = kEraserCursor;
    }
    if (wanted == 0 || cursorState == wanted)
        return;
    const HCURSOR source = LoadToolCursor(id);
    const HCURSOR copy = source ? static_cast<HCURSOR>(::CopyIcon(source)) : nullptr;
    if (!copy) {
        AddLog(LOG_ERROR, L"[ScreenDrawCanvas] cursor %u not found: the arrow stays", id);
        return;
    }
    InstallCrashRestore();
    // Set before the replacement, so a crash right after it still restores the arrow.
    cursorsReplaced = true;
    // SetSystemCursor takes the copy over (and destroys it) when it succeeds.
    if (!System().setSystemCursor(copy, 32512 /* OCR_NORMAL */)) {
        ::DestroyCursor(copy);
        // cursorState stays as it was, so the next mouse move tries again.
        return;
    }
    cursorState = wanted;
}

// Decides from the owner's flags alone and ignores the point. Without a notice bar window no
// stroke can start.
BOOL ScreenDrawCanvas::CanDraw(POINT) const {
    if (!owner || !toolActive || owner->PointerOverPalette() != 0)
        return FALSE;
    // A press while the pointer is over the notice bar is the bar's (its buttons' too).
    if (!owner->NoticeBarWindow() || owner->PointerOverNoticeBar() != 0)
        return FALSE;
    return TRUE;
}

uint32_t ScreenDrawCanvas::PixelAt(int x, int y) const {
    const int sx = x - originX, sy = y - originY;
    if (!pixels || sx < 0 || sy < 0 || sx >= width || sy >= height)
        return 0;
    ::GdiFlush();
    const auto *p = static_cast<const uint32_t *>(pixels);
    // The rows are stored bottom-up: in a surface 50 high, screen row 0 is stored row 49.
    return p[static_cast<size_t>(height - 1 - sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)];
}

LRESULT CALLBACK ScreenDrawCanvas::KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
    ScreenDrawCanvas *c = activeCanvas;
    // The keys are the palette's only while it is shown with a tool chosen.
    if (code >= 0 && c && c->hooksInstalled && c->owner && c->enabled && c->toolActive && lParam) {
        const auto *k = reinterpret_cast<const KBDLLHOOKSTRUCT *>(lParam);
        // A negative SHORT from GetAsyncKeyState means the key is down. Returning 1 keeps the key
        // press from the focused program.
        if (wParam == WM_KEYDOWN && (k->vkCode == '1' || k->vkCode == '2') &&
            System().getAsyncKeyState(VK_CONTROL) < 0) {
            ::SendMessageW(c->owner->OwnerWindow(), WM_COMMAND, k->vkCode == '1' ? kCmdPen : kCmdHighlighter,
                           0);
            return 1;
        }
        // With Alt held, F4 arrives as a system key; it is swallowed so that it cannot close the
        // program being annotated.
        if (wParam == WM_SYSKEYDOWN && k->vkCode == VK_F4 && System().getAsyncKeyState(VK_MENU) < 0)
            return 1;
    }
    return System().callNextHookEx(c ? c->keyboardHook : nullptr, code, wParam, lParam);
}

LRESULT CALLBACK ScreenDrawCanvas::MouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
    ScreenDrawCanvas *c = activeCanvas;
    const HHOOK next = c ? c->mouseHook : nullptr;
    if (code < 0 || !c || !c->hooksInstalled || !c->owner || !lParam)
        return System().callNextHookEx(next, code, wParam, lParam);
    const POINT pt = reinterpret_cast<const MSLLHOOKSTRUCT *>(lParam)->pt;
    RECT area = c->drawingArea;
    area.top -= 2;
    if (!::PtInRect(&area, pt)) {
        // Leaving the area ends the stroke, so coming back with the button still held draws
        // nothing until a new press.
        if (wParam == WM_LBUTTONDOWN || wParam == WM_MOUSEMOVE || wParam == WM_LBUTTONUP) {
            c->strokeInProgress = 0;
            c->UpdateCursor(TRUE);
        }
        return System().callNextHookEx(next, code, wParam, lParam);
    }
    if (c->enabled == 0)
        return System().callNextHookEx(next, code, wParam, lParam);
    switch (wParam) {
    case WM_MOUSEMOVE:
        if (c->strokeInProgress) {
            c->LineTo(pt.x, pt.y);
            // Zero lets the pointer move on as usual; a nonzero value would freeze it during the
            // stroke.
            return 0;
        }
        c->UpdateCursor(FALSE);
        break;
    case WM_LBUTTONDOWN:
        if (c->CanDraw(pt)) {
            c->lastPoint = pt;
            c->strokeInProgress = 1;
            return 1;
        }
        break;
    case WM_LBUTTONUP:
        if (c->strokeInProgress) {
            // The press was withheld from the program below, so its release is withheld too.
            c->strokeInProgress = 0;
            ::BringWindowToTop(c->owner->OwnerWindow());
            return 1;
        }
        break;
    default:
        break;
    }
    return System().callNextHookEx(next, code, wParam, lParam);
}

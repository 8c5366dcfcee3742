// The screen annotation canvas: one 32-bit surface with per-pixel alpha as large as the shared
// monitor, shown through a grid of layered tiles laid over it, drawn with GDI+ from system-wide
// low-level mouse and keyboard hooks, so the programs under the drawing keep their input and
// only the presses that start a stroke are taken. Created, owned and driven by the annotation
// palette; at most one canvas has its hooks installed. User-interface thread only: the hook
// procedures run on it, through its message loop.
#pragma once

#include "CanvasTileWindow.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

// What the canvas needs of the palette that owns it.
class IScreenDrawOwner {
public:
    virtual HWND OwnerWindow() const = 0;
    // 1 while the canvas is started.
    virtual void SetCanvasActive(int active) = 0;
    // 1 while the pointer is over the palette or its width menu or colour popup is open.
    virtual int PointerOverPalette() const = 0;
    // The share notice bar's window, null when there is none.
    virtual HWND NoticeBarWindow() const = 0;
    // 1 while the pointer is over the notice bar or one of its buttons (the bar's own flag).
    virtual int PointerOverNoticeBar() const = 0;

protected:
    ~IScreenDrawOwner() = default;
};

// The system calls of the hooks and the cursors, one table for the process; tests replace them
// to count hooks and cursor changes and to say which modifier keys are down.
struct ScreenDrawSystem {
    HHOOK(WINAPI *setWindowsHookEx)(int, HOOKPROC, HINSTANCE, DWORD) = ::SetWindowsHookExW;
    BOOL(WINAPI *unhookWindowsHookEx)(HHOOK) = ::UnhookWindowsHookEx;
    BOOL(WINAPI *setSystemCursor)(HCURSOR, DWORD) = ::SetSystemCursor;
    BOOL(WINAPI *systemParametersInfo)(UINT, UINT, PVOID, UINT) = ::SystemParametersInfoW;
    SHORT(WINAPI *getAsyncKeyState)(int) = ::GetAsyncKeyState;
    LRESULT(WINAPI *callNextHookEx)(HHOOK, int, WPARAM, LPARAM) = ::CallNextHookEx;
};

class ScreenDrawCanvas {
public:
    enum Mode { kNoTool = 0, kPen = 2, kHighlighter = 3, kEraser = 4 };
    static constexpr float kEraserWidth = 30.0f;
    static constexpr UINT kPenCursor = 11368;
    static constexpr UINT kEraserCursor = 11369;
    static constexpr UINT kCmdPen = 20032;
    static constexpr UINT kCmdHighlighter = 20033;

    // Builds the canvas over that screen rectangle, hidden and with no hooks. dc null: the screen.
    ScreenDrawCanvas(int x, int y, int width, int height, IScreenDrawOwner *owner, HDC dc);
    ~ScreenDrawCanvas();
    ScreenDrawCanvas(const ScreenDrawCanvas &) = delete;
    ScreenDrawCanvas &operator=(const ScreenDrawCanvas &) = delete;

    void Start();
    void Stop();
    void SetMode(int mode);
    int GetMode() const { return mode; }
    void SetColor(BYTE r, BYTE g, BYTE b, BYTE a);
    void SetRgb(BYTE r, BYTE g, BYTE b);
    void SetAlpha(BYTE a);
    uint32_t GetColor() const { return argb; }
    void SetPenWidth(float w);
    void SetHighlighterWidth(float w);
    float GetPenWidth() const { return penWidth; }
    float GetHighlighterWidth() const { return highlighterWidth; }
    // The width the pen draws with now.
    float GetAppliedWidth() const { return appliedWidth; }
    void DrawLine(int x1, int y1, int x2, int y2);
    void LineTo(int x, int y);
    void ClearAll();
    // Copies the drawing (premultiplied, so as it looks over black) to (0, 0) of the DC.
    BOOL CopyDrawingTo(HDC dc) const;
    void InstallHooks();
    void RemoveHooks();
    void UpdateCursor(BOOL restore);
    // Whether a press at the point starts a stroke: a tool chosen, the pointer over neither the
    // palette nor the notice bar.
    BOOL CanDraw(POINT at) const;
    void ResetStroke() { strokeInProgress = 0; }

    static LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam);
    // Puts the system's own cursors back when a canvas replaced them; for every way out of the
    // process, the crash handler among them.
    static void RestoreSystemCursors();
    static ScreenDrawSystem &System();

    RECT drawingArea = {};
    int enabled = 0;
    BYTE toolActive = 0;

    // State read by the palette and the tests.
    int CursorState() const { return cursorState; }
    BOOL HooksInstalled() const { return hooksInstalled; }
    BOOL StrokeInProgress() const { return strokeInProgress; }
    POINT LastPoint() const { return lastPoint; }
    int Columns() const { return columns; }
    int Rows() const { return rows; }
    CCanvasTileWindow *Tile(int row, int column) const { return tiles[row][column].get(); }
    // The premultiplied BGRA pixel under a screen point, 0 outside the canvas.
    uint32_t PixelAt(int x, int y) const;
    BOOL Drawable() const { return gdiplusStatus == 0 && bitmap != nullptr; }

private:
    void ApplyWidth(float w);
    void ApplyColour();
    void RefreshTiles(int firstRow, int endRow, int firstColumn, int endColumn);

    int cursorState = 0;
    ULONG_PTR gdiplusToken = 0;
    int gdiplusStatus = -1;
    HDC destinationDC;
    HDC memoryDC = nullptr;
    BITMAPINFO bitmapInfo = {};
    void *pixels = nullptr;
    HBITMAP surface = nullptr;
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    void *bitmap = nullptr;   // GDI+ bitmap over the surface's bits (premultiplied, top-down view)
    void *graphics = nullptr; // GDI+ graphics on it, SourceCopy
    IScreenDrawOwner *owner;
    int originX, originY, width, height;
    float penWidth = 3.0f, highlighterWidth = 20.0f, appliedWidth = 1.0f;
    uint32_t argb = 0;
    void *pen = nullptr; // GDI+ pen
    int mode = kNoTool;
    std::vector<std::vector<std::unique_ptr<CCanvasTileWindow>>> tiles;
    int columns = 0, rows = 0;
    HHOOK keyboardHook = nullptr, mouseHook = nullptr;
    BYTE hooksInstalled = 0;
    BYTE strokeInProgress = 0;
    POINT lastPoint = {};
};

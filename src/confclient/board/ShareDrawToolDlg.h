// The screen annotation palette (template 500): a small topmost tool window at the bottom
// right of the shared monitor that owns the annotation canvas over that monitor and gives its
// tools (pen, highlighter, width, colour, eraser, erase all, hide), takes the session's
// function-key commands and saves the annotated monitor as GIF or BMP. Created once by the
// session with the desktop as parent, shown and hidden by it; the session destroys and deletes
// it when the share ends. User-interface thread.
#pragma once

#include "BoardResourceIds.h"
#include "ScreenDrawCanvas.h"

#include "classlib/Dialog.h"
#include "classlib/Gdi.h"
#include "classlib/Menu.h"
#include "shell/BLBitmapButton.h"
#include "shell/BLPictureEx.h"
#include "shell/BLToolTipCtrl.h"
#include "shell/BitmapCheckButton.h"

#include <windows.h>

#include <array>
#include <memory>
#include <string>

class CShareDrawToolDlg : public classlib::CDialog, public IScreenDrawOwner {
public:
    static constexpr UINT kTemplate = IDD_SHARE_DRAW_TOOL;
    static constexpr int kPaletteHeight = 215;
    static constexpr UINT kColourChosen = WM_USER + 1004;    // 2028, from the colour popup
    static constexpr UINT kColourCancelled = WM_USER + 1005; // 2029
    static constexpr std::array<UINT, 6> kWidths = {1, 3, 5, 10, 20, 30};

    explicit CShareDrawToolDlg(classlib::CWnd *parent);
    ~CShareDrawToolDlg() override;

    // show: 0 hide, 5 show. canvasMode: 0 stops the canvas, 5 starts it, others leave it.
    void ShowTool(int show, int canvasMode);
    // The session's key commands 1026 to 1041 and 20484; nothing while the canvas is stopped.
    void OnKeyCommand(UINT command);

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG *msg) override;

    // The tools, as their buttons and keys choose them.
    void OnPen();
    void OnHighlighter();
    void OnEraser();
    void OnEraseAll();
    void OnHide();
    void ShowWidthMenu(BOOL fromKey);
    void ShowColourPopup(BOOL fromKey);
    void SaveScreen(BOOL fromKey);
    // Checks the width menu's item of the width now in use and unchecks the others; its id.
    UINT CheckCurrentWidth();
    // The chosen path with the chosen type's extension (filter 1 ".gif", others ".bmp") appended
    // unless it already ends in it, compared without regard to case; empty stays empty.
    static std::wstring WithSaveExtension(const std::wstring &path, DWORD filterIndex);
    // Writes the picture of the shared monitor to path as GIF (filter 1) or BMP.
    BOOL WriteScreen(const std::wstring &path, DWORD filterIndex) const;

    // IScreenDrawOwner
    HWND OwnerWindow() const override { return m_hWnd; }
    void SetCanvasActive(int active) override { canvasActive = active; }
    int PointerOverPalette() const override { return pointerOverPalette; }
    HWND NoticeBarWindow() const override;
    int PointerOverNoticeBar() const override;

    ScreenDrawCanvas *Canvas() const { return canvas.get(); }
    RECT MonitorRect() const { return monitor; }
    HMENU WidthMenu() const { return widthMenu.GetSafeHmenu(); }
    int ToolRadio() const { return toolRadio; }
    int SavedCanvasMode() const { return savedCanvasMode; }

    UINT lastCommand = 0; // the last key command handed in, acted on or not
    int canvasActive = 0;
    int widthMenuOpen = 0;
    int pointerOverPalette = 0;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void SetRadio(int radio);
    void ApplyToolCursorWhenChecked(const CBitmapCheckButton &button);
    BOOL OnEraseBkgnd(HDC dc);
    // TRUE when the local user owns the shared screen: sharing, or remote-controlled.
    BOOL LocalUserOwnsShare() const;
    // Takes the canvas's keys and cursor away while a modal menu or dialog runs, and gives them back.
    void SuspendCanvas(BYTE &savedToolActive);
    void ResumeCanvas(BYTE savedToolActive);
    void ReadMonitor();

    CBLBitmapButton eraseAllButton;
    CBitmapCheckButton eraserButton;
    CBLBitmapButton colourButton;
    CBLBitmapButton widthButton;
    CBitmapCheckButton highlighterButton;
    CBitmapCheckButton penButton;
    CBLBitmapButton hideButton;
    CBLPictureEx background;
    std::unique_ptr<ScreenDrawCanvas> canvas;
    CBLToolTipCtrl toolTip;
    int toolRadio = 1;
    int paletteHeight = kPaletteHeight;
    int savedCanvasMode = ScreenDrawCanvas::kPen;
    classlib::UniqueIcon icon;
    classlib::CMenu widthMenu;
    std::array<classlib::UniqueBitmap, 6> widthBitmaps;
    RECT monitor = {};
};

// Writes the bitmap as a 32-bit bottom-up BMP. FALSE when it cannot be read or the file cannot
// be written in full; a partly written file is deleted.
BOOL WriteBitmapFile(HBITMAP bitmap, LPCWSTR path);

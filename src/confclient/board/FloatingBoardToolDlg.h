// The floating board tool palette (template 477): the column of whiteboard tools beside the
// room's board (page back and forward, scroll, check, pointer, pen, highlighter, line and
// figure pickers, text, font, eraser, erase all, zoom, width, four pen colours and the colour
// popup), or browser buttons while the board shows a web page. Docked it is a child of the room
// frame at the board's right edge; floating it is a popup. Every tool choice goes to the room
// control window (through CBoardToolTarget), page changes to the room board.
// Owner: the session controller, which creates it with the room windows and destroys it when
// the room is left; the pickers belong to it. User-interface thread.
#pragma once

#include "BoardResourceIds.h"

#include "classlib/Gdi.h"
#include "shell/BLBitmapButton.h"
#include "shell/BLPictureEx.h"
#include "shell/BLToolTipCtrl.h"
#include "shell/HBitmapButton.h"
#include "shell/VLConfDialog.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class CDrawFigure;

// Where the palette's choices go: the room control window. Tests put a recorder in its place.
class CBoardToolTarget {
public:
    virtual ~CBoardToolTarget() = default;
    // The room control window; the palette does nothing without one.
    virtual HWND Window() const;
    virtual void OnBoardToolCommand(UINT id);
    virtual void OnDrawToolCommand(UINT id);
    virtual void OnZoomCommand(UINT id);
    // Message 2028 with the COLORREF as the chosen pen colour.
    virtual void SetPenColour(COLORREF colour);
    virtual HMENU ZoomMenu() const;
    virtual HMENU WidthMenu() const;
    // TRACKPOPUPMENU with TPM_RETURNCMD: the chosen id, 0 for none.
    virtual UINT TrackMenu(HMENU menu, int x, int y, HWND owner);
};

class CFloatingBoardToolDlg : public CVLConfDialog {
public:
    static constexpr UINT kTemplate = IDD_FLOATING_BOARD_TOOL;
    static constexpr int kHeightFigures = 579;
    static constexpr int kHeightPlain = 517;
    static constexpr int kHeightWeb = 156;
    // Picker kinds of SelectPickerButton: both, the shapes only, the lines only.
    static constexpr int kBothPickers = 0;
    static constexpr int kShapePicker = 1;
    static constexpr int kLinePicker = 2;

    explicit CFloatingBoardToolDlg(classlib::CWnd *roomFrame);
    ~CFloatingBoardToolDlg() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG *msg) override;

    // The one entry of every tool: its button, the room frame and the pickers call it.
    void OnToolCommand(int id, COLORREF colour);
    void SelectToolButton(int id);
    // Clears the pickers' marks (kind 0 both, 1 shapes, 2 lines) except id.
    void SelectPickerButton(int id, int kind);
    // Shows, hides, docks or floats the palette; (x, y) the room frame's place for it (0, 0: its
    // own, at the room control window's right edge).
    void Reposition(int x, int y, UINT swpFlags);
    void UpdateBoardArea();
    void ArrangeButtons(BOOL collapsed);
    void RefreshState();
    void SetCollapsed(short newBoardMode, short oldBoardMode);
    void UpdatePageButtons();
    // The session's name for UpdatePageButtons.
    void UpdatePageButton() { UpdatePageButtons(); }
    void OnBrowserCommandState(int command, BOOL enable);
    // Board event 27: a click the board reports on one of the palette's or pickers' buttons.
    void OnButtonHandle(HWND window);
    BOOL CanEraseAll() const;
    void UpdateEraseAllButton();
    // TRUE when page moving is free or the local user is the presenter.
    BOOL CanMovePages() const;
    void OnPreviousPage();
    void OnNextPage();
    void OnDockButton();

    // The palette's height: web mode, else with or without the figure tools.
    static int PaletteHeight(bool figureTools, bool webMode);
    // The page buttons' states (back, forward) for the page count and the selected page.
    struct PageButtons {
        BOOL back, forward;
    };
    static PageButtons PageButtonStates(bool webMode, int pageCount, int selectedPage);

    // Null: the room control window of the session.
    void SetToolTarget(CBoardToolTarget *target) { toolTarget = target; }
    CDrawFigure *ShapePicker() const { return shapePicker.get(); }
    CDrawFigure *LinePicker() const { return linePicker.get(); }
    int SelectedToolId() const { return selectedToolId; }
    HWND SelectedToolWindow() const { return selectedToolWindow; }
    // The click a picker replays when a palette button takes its activation carries this mark
    // as its extra information; only the recorded button takes a marked press or release.
    static constexpr ULONG_PTR kReplayMark = 0x56524550;
    void ExpectReplayedClick(HWND button) { replayButton = button; }
    // TRUE when the message is a marked press or release that the palette drops: the pointer
    // has left the recorded button since the picker replayed its click.
    BOOL DropsReplayedClick(const MSG &msg);
    bool FigureTools() const;
    bool WebMode() const;

    int width = 40;
    int height = kHeightPlain;
    RECT floatingRect = {-1, -1, -1, -1};
    int slideShow = 0;
    int dockingPass = 0;
    uint32_t floating = 0;     // 1 floating, 0 docked into the room frame
    uint32_t cursorHidden = 0; // written by the session while the cursor is hidden
    BOOL collapsed = FALSE;
    BOOL pageButtonEnabled = FALSE; // CanMovePages as last updated

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    CBoardToolTarget &Target() const;
    HWND Button(int id) const { return m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr; }
    CBLBitmapButton *ToolButton(int id);
    RECT ButtonRect(int id) const;
    bool MayShow() const;
    bool SlideShowNow() const;
    void OpenPicker(int kind);
    void TrackToolMenu(int buttonId);
    void PaintBackground(HDC dc);
    void CreateToolTips();
    void OnBrowserButton(int id);

    std::array<CHBitmapButton, 6> handButtons;
    std::array<CBLBitmapButton, 19> toolButtons;
    CBLPictureEx background;
    CBLPictureEx disabledBackground;
    CBLToolTipCtrl toolTip;
    classlib::UniqueIcon icon;
    std::unique_ptr<CDrawFigure> shapePicker;
    std::unique_ptr<CDrawFigure> linePicker;
    HWND selectedToolWindow = nullptr;
    HWND replayButton = nullptr;
    int selectedToolId = 0;
    bool placedByFrame = false; // the room frame has given the docked palette its place
    CBoardToolTarget *toolTarget = nullptr;
};

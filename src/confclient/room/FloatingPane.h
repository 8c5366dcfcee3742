// What the room's side panes (the participant list and the chat) share when they leave the side
// pane host: the first floating rectangle at the session's anchor, the flip between a child of
// the host and a bordered popup, the collapsed height, and the mouse handling of the floating
// window (title-strip drag, 4-pixel edge resizing with the sizing cursors, maximising to the
// work area, the opacity slider). One CFloatingPane lives in each pane; user-interface thread.
#pragma once

#include "shell/BLToolTipCtrl.h"
#include "shell/BitmapSlider.h"
#include "shell/HBitmapButton.h"

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

class IConfDlg;

namespace floatingpane {

constexpr int kMinWidth = 208;
constexpr int kMinHeight = 150;
constexpr int kCollapsedHeight = 19;
// Pressing within this band of the client top (1 <= y < 32) drags the window.
constexpr int kTitleStripBottom = 32;
constexpr int kOpaque = 255;
constexpr int kMostTransparent = 70;

// The rectangle of a first float: 225 to 17 pixels left of the anchor, `below` pixels under
// it, 150 high.
RECT FirstFloatRect(POINT anchor, int below);
// The rectangle a floating pane is shown at: its own, or 19 pixels high while collapsed.
RECT ShownRect(const RECT &floatRect, bool expanded);
// The dragged edge or edges of the window moved to the cursor, the size held between the
// minimum and the work area's size by moving the dragged edge back.
RECT DragRect(const RECT &window, int edge, POINT cursor, const RECT &workArea, SIZE minimum);
// Whether a press on the edge (10..17) starts a resize: a collapsed pane only widens.
bool EdgeResizes(int edge, bool expanded);
// The system sizing cursor of the edge; null where none shows (the corners and the top and
// bottom of a collapsed pane).
const wchar_t *EdgeCursor(int edge, bool expanded);
// The work area of the window's monitor.
RECT WorkAreaOf(HWND window);
// A pane's control moved and sized (client coordinates) and shown or hidden.
void PlaceControl(HWND control, int x, int y, int cx, int cy, bool show);
// The side pane host a pane docks into: the session's, else the window it was created in.
HWND DockHost(const IConfDlg *s, HWND createdIn);
// A resize by an edge ends: FALSE when none was going on.
bool EndEdgeDrag(int &resizeEdge);
// After the float button: the side pane is laid out again when the floated pane left it with
// no open pane while it shows, or the docked pane is its only open one while it is hidden.
void RearrangeAfterFloatButton(IConfDlg *s, BOOL nowFloating);

class CFloatingPane {
public:
    // Floats the window (a popup without parent) at its kept rectangle, or docks it into the
    // side pane host (createdIn without one). `below` is how far under the anchor a first float
    // goes. firstFloat tells the pane to build its tooltips again; once the pane has told the
    // session its new state, ArrangeIfChanged lays the room out again when the state changed.
    void SetFloating(IConfDlg *s, HWND window, HWND createdIn, BOOL floating, BOOL keepPosition,
                     bool expanded, int below, BOOL &firstFloat);
    // The collapse button: flips the pane's expanded state. Docked, the room is laid out again
    // (FALSE); floating, expanding restores the kept height below the current top and
    // collapsing keeps the current rectangle, restoring a maximised window first (TRUE: the
    // pane floats again in place).
    BOOL FlipExpanded(IConfDlg *s, HWND window, uint32_t &expandedState);
    // The mouse, cursor, system-command and size-limit messages of a floating window. TRUE when
    // handled (result set). dockRequested is set by the close command of the system menu;
    // expandRequested by a double click on a collapsed pane.
    bool OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool expanded, LRESULT &result,
                   bool &dockRequested, bool &expandRequested);
    void KeepRectForToggle(HWND window, bool nowExpanded);
    void ArrangeIfChanged(IConfDlg *s);
    // Commands 1061 and 1063.
    void Maximize(HWND window);
    void Restore(HWND window);
    // The opacity slider (range 70..255) over its static of the template.
    void InitSlider(HWND dialog, UINT id);
    // The collapse button's images and tip ("IDMS_POPUP_HIDE" expanded, "IDMS_POPUP_SHOW"
    // collapsed), redrawn.
    void UpdatePopupButton(CHBitmapButton &button, bool expanded);
    // The tooltip control built anew, active, with these tools and the texts of their keys.
    void InitToolTips(HWND owner, std::initializer_list<std::pair<HWND, const wchar_t *>> tools);
    // Mouse messages of the pane's children go to the tooltip control.
    void RelayToolTip(const MSG *msg) const;

    BOOL floating = FALSE;
    // The pane's own flag the session reads while laying the room out; it follows `floating`
    // before the window moves, since a move can lay the room out again at once.
    BOOL *floatingMirror = nullptr;
    BOOL maximized = FALSE;
    RECT floatRect{}; // screen coordinates; unset while left == right
    int resizeEdge = 0;
    WORD alpha = kOpaque;
    BOOL tipsPending = TRUE;
    bool arrangePending = false;
    CBitmapSlider slider;
    std::unique_ptr<CBLToolTipCtrl> toolTip;
};

} // namespace floatingpane

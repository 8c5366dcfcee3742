// The board page preview (template 454): a resizable window of its own, with a page list (a
// combo box whose drop-down is a folder tree), backward and forward buttons and its own title
// bar, below which the whiteboard control draws the chosen page as its sub-view of kind 0. The
// page list mirrors the agenda panel: copied when the preview opens, then following the board's
// agenda events. Owner: the room control window, which creates it from View item 1142, shows and
// hides it, saves its place ("Board_PreviewPos") and deletes it when it goes. UI thread.
#pragma once

#include "BoardResourceIds.h"
#include "TreeCtrlFolder.h"

#include "classlib/Dialog.h"
#include "classlib/Gdi.h"
#include "shell/BLPictureEx.h"
#include "shell/BLStatic.h"
#include "shell/BLToolTipCtrl.h"
#include "shell/HBitmapButton.h"

#include <windows.h>

#include <array>

class CBLBoard2;

class CPreviewDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = IDD_PAGE_PREVIEW;
    static constexpr int kMinWidth = 500;
    static constexpr int kMinHeight = 200;
    static constexpr UINT kViewItem = 1142;

    CPreviewDlg();
    ~CPreviewDlg() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG *msg) override;
    // Enter and Esc have their own meaning here (see the keys); the window never ends by them.
    void OnOK() override {}
    void OnCancel() override {}

    // Reads the stored place, checks it against the work area and the room frame, keeps it as
    // the normal rectangle and has the board make its sub-view here. FALSE without the board.
    BOOL PlaceBoardPreview();
    // The stored place's four values checked one by one: a value outside its range takes the
    // default of the reference rectangle (the room frame's, its top moved down by 54 pixels).
    static RECT CheckedPlace(const int values[4], SIZE work, const RECT &reference);
    // The rectangle while an edge (HTLEFT ... HTBOTTOMRIGHT) follows the cursor: at least
    // 500 x 200, at most the work area.
    static RECT Resized(const RECT &start, int edge, POINT cursor, SIZE work);

    // Board event 10, after the agenda panel; a null item (a record naming no page) only opens
    // (mode 1) or closes (mode 2) a rebuild.
    void OnAgendaChanged(short mode, const AgendaItemRecord *item);
    void UpdateNavButtons();
    void OnBackward();
    void OnForward();
    void Maximize();
    void Restore();
    void Hide();
    CComboBoxFolder &PageList() { return pageList; }
    RECT NormalRect() const { return normalRect; }

    // The room board; tests put their own in its place.
    void SetBoard(CBLBoard2 *board) { boardOverride = board; }

    // The room control window's View item 1142: creates the preview on first use, shows or
    // hides it; checked is the item's new state.
    static void Toggle(CPreviewDlg *&preview, BOOL checked);
    // When the room control window goes: the place is written and the preview deleted.
    static void SaveAndDestroy(CPreviewDlg *&preview);

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    CBLBoard2 *Board() const;
    void Layout(int cx, int cy);
    void Paint();
    void FillWorkArea();
    void SelectPage(int index);
    int TitleHeight() const { return titleLeft.height > 0 ? titleLeft.height : 32; }

    RECT normalRect = {0, 0, 0, 0};
    classlib::UniqueIcon icon;
    CBLPictureEx titleLeft, titleMiddle, titleRight;
    int resizeEdge = 0;
    RECT resizeStart = {0, 0, 0, 0};
    CBLToolTipCtrl toolTip;
    BOOL whiteboardSeen = FALSE;
    int savedSelection = 0;
    CHBitmapButton forwardButton, backwardButton, restoreButton, minimizeButton, maximizeButton, closeButton;
    CComboBoxFolder pageList;
    CBLStatic titleLabel;
    classlib::UniqueFont listFont;
    CBLBoard2 *boardOverride = nullptr;
};

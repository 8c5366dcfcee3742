// The whiteboard's tool windows as the session uses them: the lobby's upload-state window, the
// printed-document window, the floating board palette, the screen annotation palette, the
// agenda list with its folder tree, the e-book navigator and the blank full-screen board. Each
// is a modeless dialog from its template in the language library, created and destroyed by the
// session or the room frame on the user-interface thread. They keep the state the session reads
// and writes; drawing and the board's own work belong to the whiteboard subsystem.
#pragma once

#include "classlib/Dialog.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

// Window-edge hit test of the floating windows: within 4 pixels of an edge 10 (left), 11 (right),
// 12 (top), 13 (top-left), 14 (top-right), 15 (bottom), 16 (bottom-left), 17 (bottom-right),
// else the caption code 2. The point and rectangle are in screen coordinates.
LRESULT HitTestResizeBorderAt(const RECT &window, POINT point);
LRESULT HitTestResizeBorder(classlib::CWnd *window);

// The lobby's file-upload progress window (template 453).
class CFileUploadStateDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 453;
    CFileUploadStateDlg(int ownerKind, BOOL download, classlib::CWnd *owner);

    void Begin(long totalBytes);
    void SetFileCount(long index, long count);
    void ShowPrinterConvert(long done, long total);
    // Shows "IDS_BOARD_LOBBY_UPLOAD" as the label.
    void ShowLobbyUpload();
    // Message 2032: bytes done.
    void OnProgress(WPARAM bytesDone);
    // The label the window shows now.
    std::wstring Label() const { return label; }

    int ownerKind;
    BOOL download;
    long total = 0;
    long done = 0;
    long fileIndex = 0;
    long fileCount = 0;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void ShowLabel();
    std::wstring label;
};

// The printed-document window (template 11051).
class CVirtualPrinterDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 11051;
    explicit CVirtualPrinterDlg(classlib::CWnd *owner);

    // Reads "BoardOpen_PreviewPos" ("%d,%d,%d,%d": left, top, right, bottom) of the application
    // key and keeps it inside the work area. FALSE, rect unchanged, when there is none.
    BOOL LoadWindowRect(RECT *rect);
    static void ClampToWorkArea(RECT &rect, const RECT &workArea);
    void SetPageScroll(BOOL range, long value);
    void UpdateDocPageLabel(long page, long pages, long document, long documents, BOOL converting,
                            short rotationLock);

    BOOL hide = FALSE;
    BOOL scrollRange = FALSE;
    long scrollValue = 0;
    long page = 0, pages = 0, document = 0, documents = 0;
    std::wstring appKey; // "Software\\BrenloSoft\\<application>"
};

// The floating board tool palette (template 477, child of the room frame).
class CFloatingBoardToolDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 477;
    explicit CFloatingBoardToolDlg(classlib::CWnd *roomFrame);

    void ArrangeButtons(BOOL collapsed);
    // TRUE when page moving is free or the local user is the presenter.
    BOOL CanMovePages() const;
    // Shows, docks or floats the palette from the board rights, the presenter and the board mode.
    void Reposition(int, int, int);
    void UpdatePageButton();

    uint32_t floating = 0;     // 1 floating, 0 docked into the room frame
    uint32_t cursorHidden = 0; // written by the session while the cursor is hidden
    BOOL shown = FALSE;
    BOOL collapsed = FALSE;
    BOOL pageButtonEnabled = FALSE;
};

// The screen annotation palette (template 500), created with the desktop as parent.
class CShareDrawToolDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 500;
    explicit CShareDrawToolDlg(classlib::CWnd *parent);

    // A key command 1026 to 1041 or 20484; the last one is kept for the palette's action.
    void OnKeyCommand(UINT command);
    // show: 0 hide, 5 show; canvas 5 restarts the screen canvas with the kept pen mode, 0 stops it.
    void ShowTool(int show, int canvas);

    UINT lastCommand = 0;
    BOOL canvasRunning = FALSE;
    int penMode = 0;
};

// The agenda's folder tree: top-level items are folders (item data -1), their children pages
// (item data = page id).
class CTreeCtrlFolder {
public:
    HWND m_hWnd = nullptr;
    // The number of tree items less the top-level folders.
    int GetPageCount() const;
    // The page id of the selected item; -1 for a folder or no selection.
    int GetSelectedItemId() const;
};

// The agenda list pane (template 449, child of the side column).
class CRoomAgendaListDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 449;
    explicit CRoomAgendaListDlg(classlib::CWnd *sideColumn);

    // Clears the tree's pending flag, deletes all its items, then the selection list.
    void DeleteAllItems();
    // WM_AGENDA_GOTOPAGE: TRUE when the board should turn to the page.
    struct PageRequest {
        BOOL controlRight, drawRight, playerMode, observer, boardShowsWebPage;
        long page, currentPage;
        LPARAM sender; // 1: turn even to the current page
    };
    static BOOL ShouldGoToPage(const PageRequest &request);

    CTreeCtrlFolder tree;
    BOOL treePending = FALSE;
    BOOL poppedOut = FALSE;
    BOOL documentControlEnabled = FALSE;
};

// The e-book navigator (template 473, child of the side column).
class CEBookDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 473;
    explicit CEBookDlg(classlib::CWnd *sideColumn);
    void ResetLayout();

    BOOL poppedOut = FALSE;
    int layoutResets = 0;
};

// A blank white full-screen dialog (template 101) the panel's WHITEBOARD request shows.
class CWhiteBoardDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 101;
    explicit CWhiteBoardDlg(classlib::CWnd *roomFrame);

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
};

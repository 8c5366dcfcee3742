// The agenda panel: the room's list of whiteboard pages grouped by document (template 449). It
// mirrors the board: the room frame hands it the board's page events, and every change the user
// asks for (turn to a page, delete, rename, open a dropped file) goes back to the board, whose
// answering events change the list for every participant alike. It sits docked in the side
// pane or floats as a small captionless window of its own.
// Owner: the session, which creates it when the room opens and destroys and deletes it when the
// room closes (DestroyOwned); UI thread.
#pragma once

#include "BoardResourceIds.h"
#include "TreeCtrlFolder.h"

#include "shell/BLPictureEx.h"
#include "shell/BLStatic.h"
#include "shell/BLToolTipCtrl.h"
#include "shell/BitmapSlider.h"
#include "shell/HBitmapButton.h"
#include "shell/VLConfDialog.h"

#include "classlib/Gdi.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

class CBLBoard2;

class CRoomAgendaListDlg : public CVLConfDialog {
public:
    static constexpr UINT kTemplate = IDD_AGENDA_LIST;
    // The first floating rectangle hangs 17 pixels left of the pane anchor, 208 x 150; the
    // collapsed panel is its title strip.
    static constexpr int kFloatWidth = 208;
    static constexpr int kFloatHeight = 150;
    static constexpr int kStripHeight = 19;

    explicit CRoomAgendaListDlg(classlib::CWnd *sideColumn);
    ~CRoomAgendaListDlg() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG *msg) override;

    // Board events as the room frame forwards them: 10 (mode 0 a page, 1 a rebuild begins, 2 it
    // ends; a null item, a record naming no page, only frames the rebuild), 11 with index 0, 12.
    void AddAgendaItems(short mode, const AgendaItemRecord *item);
    void FlushPendingNames();
    void SetCurrentPage(int page);

    void DeleteAllItems();
    // TRUE when the page with that index (negative: the current page) is a slide-show page.
    BOOL IsSlideShowItem(int index) const;
    void UpdatePopupButton();

    // WM_FOLDERTREE_SELECT: turns the board to the page when the rules allow.
    void SelectPage(int index, LPARAM sender);
    // The rule of SelectPage as data: whether the board is asked to turn.
    struct PageRequest {
        BOOL controlRight, drawRight, playerMode, observer, boardShowsWebPage;
        long page, currentPage;
        LPARAM sender; // 1: turn even to the current page
    };
    static BOOL SelectPageSends(const PageRequest &request);
    // The delete button, the Delete key and WM_FOLDERTREE_DELETE.
    void DeleteSelected();
    // A dropped file opens on the board; a folder is refused.
    void OnDropFiles(HDROP drop);

    // Docking and floating.
    void SetFloating(BOOL floating, BOOL keepPosition);
    void TogglePopup();
    void ToggleFloating();

    CTreeCtrlFolder tree;
    // Floating (a popup of its own) rather than docked in the side pane.
    BOOL poppedOut = FALSE;
    // The session lets the local user work the board's documents.
    BOOL documentControlEnabled = FALSE;
    int currentPage = 0;
    RECT floatRect = {};
    BOOL maximized = FALSE;
    // File names queued for the board's deletion, in selection order.
    std::vector<std::wstring> pendingNames;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    CBLBoard2 *Board() const;
    BOOL HasEditRights() const;
    BOOL MaySelect() const;
    int BoardMode() const;
    void RefreshPageButtons() const;
    void OnEndLabelEdit(const NMTVDISPINFOW &info, LRESULT &result);
    void Layout();
    void PaintBackground(HDC dc);
    LRESULT HitTest(POINT screen) const;
    bool OnFloatingMouse(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);
    void ResizeTo(POINT screen);
    void OnPanelSysCommand(UINT command, LPARAM parameter);
    void FillWorkArea();
    BOOL AgendaShown() const;
    void SetAgendaShown(BOOL shown);
    int DeleteKeyOrEdit(const MSG *msg);
    void OpenDroppedPath(const std::wstring &path);

    WORD savedAlpha = 255;
    classlib::UniqueFont titleFont;
    CBLPictureEx headerLeft, headerMiddle, headerRight;
    CBLToolTipCtrl toolTip;
    std::vector<std::wstring> savedFolders;
    BOOL whiteboardSeen = FALSE;
    LRESULT resizeEdge = 0;
    BOOL firstFloat = TRUE;
    int expandedHeight = kFloatHeight;
    CHBitmapButton floatButton, deleteButton, popupButton;
    CBLStatic titleLabel;
    CBitmapSlider slider;
};

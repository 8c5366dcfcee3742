// The e-book navigator (template 473): a side pane with the four lists of an e-book's position
// (title, level, step, page) and its page buttons, so that a presenter can jump anywhere in the
// book. The board fills the lists and reports its position (events 16 and 17, forwarded by the
// room frame); the pane sends the user's choices back (board methods 38, 39 and 40). Docked in
// the side pane host, or floating as a small popup with a transparency slider; collapsible to
// its header. Owner: the session controller; user-interface thread.
#pragma once

#include "BoardResourceIds.h"

#include "classlib/Gdi.h"
#include "shell/BLPictureEx.h"
#include "shell/BLToolTipCtrl.h"
#include "shell/BitmapSlider.h"
#include "shell/HBitmapButton.h"
#include "shell/VLConfDialog.h"

#include <windows.h>

#include <cstdint>
#include <string>

class CBLBoard2;

class CEBookDlg : public CVLConfDialog {
public:
    static constexpr UINT kTemplate = IDD_EBOOK;
    static constexpr int kHeaderHeight = 19;

    explicit CEBookDlg(classlib::CWnd *sideColumn);
    ~CEBookDlg() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG *msg) override;

    // Resets the board's e-book state and lays the controls out.
    void ResetLayout();
    void UpdatePopupButton();
    // The selection handler of a list (1444 to 1447), as a selection in it runs it.
    void OnComboSelected(int id);
    void SetFloating(BOOL floating, BOOL keepPosition);
    void OnFloatButton();
    void OnPopupButton();
    void OnPreviousPage();
    void OnNextPage();
    void OnFirstPage();
    void OnGoToTypedPage();

    // Board events 16 (list contents) and 17 (position), forwarded by the room frame.
    void OnBoardListItem(short list, short add, const std::wstring &text);
    void OnBoardPosition(const std::wstring &title, long level, long step, long page, CBLBoard2 &board);

    // The number of a page entry (index -1: the page list's edit text): its leading characters
    // of "page " and then of "p " removed, the rest read as a number (0 when none).
    int GetPageNumber(int index) const;
    static int PageNumberOf(const std::wstring &text);

    // The room board; tests put their own in its place.
    void SetBoard(CBLBoard2 *board) { boardOverride = board; }

    BOOL poppedOut = FALSE; // TRUE while floating as a popup
    RECT floatingRect = {0, 0, 0, 0};
    int firstFloat = 1;
    WORD alpha = 255;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    CBLBoard2 *Board() const;
    HWND Item(int id) const { return m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr; }
    BOOL Expanded() const;
    void SetExpanded(BOOL expanded);
    void FocusNextCombo(int id, BOOL dropDown);
    void CreateToolTips();
    void LayoutHeader(int cx);
    void MovePage(int step);

    CBLPictureEx headerLeft, headerMiddle, headerRight;
    classlib::UniqueFont captionFont;
    CBLToolTipCtrl toolTip;
    CHBitmapButton floatButton, firstButton, goButton, nextButton, previousButton, popupButton;
    CBitmapSlider slider;
    CBLBoard2 *boardOverride = nullptr;
    // Set while a list's own selection notice is handled: only then does a choice move on.
    bool inSelectionNotice = false;
    BOOL expandedFallback = TRUE; // the popup state without a session
};

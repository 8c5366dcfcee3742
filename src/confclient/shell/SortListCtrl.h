// A report-style list whose rows keep their own copies of the column texts, sorted by any
// column when its header is clicked (numbers as numbers, DD/MM/YYYY dates as dates, anything
// else as text), with the sort arrow in the header and a tooltip text per cell. The dial pad's
// phone book uses it. The parent passes WM_NOTIFY to classlib::ReflectChildMessage (column
// clicks). Owned by its dialog; UI thread.
#pragma once

#include "CellToolTips.h"
#include "SortHeaderCtrl.h"

#include "classlib/SubclassWnd.h"

#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

class CSortListCtrl : public classlib::CSubclassWnd {
public:
    // What a row's item data points at: one copy of each column's text.
    struct RowData {
        std::vector<std::wstring> texts;
    };

    CSortListCtrl() = default;
    ~CSortListCtrl() override;

    // Appends a row with the image and one text per column (up to the column count); the row
    // keeps copies of the texts. The new row's index, -1 on failure.
    template <typename... Texts> int AddItem(int image, const wchar_t *first, Texts... rest) {
        return AddItemTexts(image, {first, rest...});
    }
    int AddItemTexts(int image, std::vector<const wchar_t *> texts);
    BOOL DeleteItem(int row);
    virtual BOOL DeleteAllItems();
    // Sorts the rows by the column with the list view's own sort, and shows the arrow.
    void SortColumn(int column, BOOL ascending);
    virtual BOOL SetCellToolTip(int row, int column, const wchar_t *text);
    virtual void ClearCellToolTips();
    // The tool tip text of a cell, null when it has none.
    const std::wstring *CellToolTip(int row, int column) const { return cellTips.Find(row, column); }
    // The row and column of the cell under the client point; -1 when no cell is hit.
    int HitTestEx(POINT point, int *column) const;
    // Restores the column widths saved under the profile section "ListCtrls", entry = the
    // list's control id. The profile key is the application's registry key.
    void LoadColumnState();
    void LoadColumnState(HKEY root, const std::wstring &profileKey);

    // The tool under a client point: its id (row x 100 + column) or -1 for none.
    int OnToolHitTest(POINT point) const;
    // Answers a tooltip's text request (TTN_NEEDTEXTW or TTN_NEEDTEXTA) for the cell under the
    // current message's point, cut to the notice's 80-character buffer. Always 0.
    virtual LRESULT OnToolNeedText(NMHDR *header);

    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    HWND GetToolTipWindow() const { return cellTips.Window(); }

    // The rows' compare rule over two texts of the sort column; only a decides the rule.
    // Not a strict ordering for mixed columns: it is only used through the list view's sort.
    static int CompareTexts(const std::wstring &a, const std::wstring &b);

    int columnCount = 0;
    // Hit-test flags for which cell tooltips are offered; the item flags by default.
    UINT toolTipHitMask = LVHT_ONITEM;
    CSortHeaderCtrl header;
    int sortColumn = -1;
    BOOL sortAscending = TRUE;

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM self);
    RowData *RowOf(int row) const;
    void FreeAllRows();

    CCellToolTips cellTips;
};

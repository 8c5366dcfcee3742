// The report-view list of the participant list window (control 1000): a cell whose text ends in
// "_" is an image key and is painted with the bitmap stored under that key (or "Blank_"), every
// cell may carry its own tooltip text, and the dividers of columns 0 to 3 cannot be dragged.
// The parent dialog passes WM_NOTIFY and WM_DRAWITEM to classlib::ReflectChildMessage so that
// the custom-draw and owner-draw notices reach this object. Owned by its dialog; user-interface
// thread. The bitmaps are owned here and deleted with the object.
#pragma once

#include "shell/CellToolTips.h"

#include "classlib/Gdi.h"
#include "classlib/SubclassWnd.h"

#include <commctrl.h>

#include <map>
#include <string>

class CImageListCtrl : public classlib::CSubclassWnd {
public:
    CImageListCtrl() = default;
    ~CImageListCtrl() override;

    // Loads the bitmap resource of the resource library under the key: 1 stored, -1 when the key
    // is already present (nothing loaded, the first bitmap kept), 0 when it cannot be loaded.
    int AddBitmap(const std::wstring &key, UINT resourceId);
    HBITMAP GetBitmap(const std::wstring &key) const;
    // Paints the key's bitmap (else "Blank_", else nothing) unscaled from its top-left corner,
    // clipped to the rectangle.
    void DrawCellImage(int row, int column, const std::wstring &key, HDC dc, const RECT &rect) const;
    // A text is an image key when its last character is "_" ("_" alone counts).
    static bool IsImageKey(const std::wstring &text);

    virtual BOOL SetCellToolTip(int row, int column, const std::wstring &text);
    virtual void ClearToolTips();
    // Removes every row and, when that succeeds, every tooltip text.
    virtual BOOL DeleteAllItems();
    // Removes one row; the tooltip texts stay under their cell keys.
    virtual BOOL DeleteItem(int row);
    const std::wstring *GetCellToolTip(int row, int column) const { return tips.Find(row, column); }
    HWND GetToolTipWindow() const { return tips.Window(); }

    // Header items whose divider cannot be dragged: 0 to 3.
    static bool IsFixedColumn(int column) { return column >= 0 && column <= 3; }
    // The hit-test flags under which a cell shows its tooltip (on the item's label).
    UINT toolTipHitMask = LVHT_ONITEMLABEL;

    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT OnCustomDraw(NMLVCUSTOMDRAW *draw);
    virtual void DrawItem(const DRAWITEMSTRUCT *item);

private:
    std::wstring CellText(int row, int column) const;
    RECT CellRect(int row, int column) const;

    std::map<std::wstring, classlib::UniqueBitmap> bitmaps;
    CCellToolTips tips;
    int lastCheckedRow = -1;
};

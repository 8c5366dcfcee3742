// The header of the sortable list: draws the sorted column's item with a sort arrow and keeps
// the column widths in a small record (count, then each width, 32-bit little-endian). The list
// subclasses it onto its own header and passes the header's WM_DRAWITEM to it. UI thread.
#pragma once

#include "classlib/SubclassWnd.h"

#include <cstdint>
#include <vector>

class CSortHeaderCtrl : public classlib::CSubclassWnd {
public:
    CSortHeaderCtrl() = default;
    ~CSortHeaderCtrl() override = default;

    // Stores the sort state, makes that item owner-drawn and repaints.
    void SetSortArrow(int column, BOOL ascending);
    int GetSortColumn() const { return sortColumn; }
    BOOL IsAscending() const { return sortAscending; }
    int GetItemCount() const;

    // The width record: writing gives the item count and each width; reading sets the widths
    // only when the record is whole and its count equals the current item count.
    std::vector<uint8_t> SaveWidths() const;
    bool LoadWidths(const uint8_t *bytes, size_t size);

    void DrawItem(DRAWITEMSTRUCT *item);
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    int sortColumn = -1;
    BOOL sortAscending = TRUE;
};

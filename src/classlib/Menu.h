// A popup menu object that owns its HMENU and draws its owner-drawn items: the owner window
// passes WM_MEASUREITEM and WM_DRAWITEM to ReflectChildMessage, which finds the menu by its
// handle or by the item's data. UI thread only; the object destroys the menu with itself.
#pragma once

#include <windows.h>

namespace classlib {

class CMenu {
public:
    CMenu();
    virtual ~CMenu();
    CMenu(const CMenu &) = delete;
    CMenu &operator=(const CMenu &) = delete;

    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    BOOL AppendMenu(UINT flags, UINT_PTR id, const wchar_t *text);
    // An owner-drawn item: the data is handed back in the measure and draw notices.
    BOOL AppendOwnerDrawn(UINT flags, UINT_PTR id, ULONG_PTR itemData);
    BOOL TrackPopupMenu(UINT flags, int x, int y, HWND owner) const;
    HMENU GetSafeHmenu() const { return m_hMenu; }

    virtual void MeasureItem(MEASUREITEMSTRUCT *) {}
    virtual void DrawItem(DRAWITEMSTRUCT *) {}

    // The live object that owns the menu handle, or whose item carries this item data.
    static CMenu *FromHandle(HMENU menu);
    static CMenu *FromItemData(ULONG_PTR itemData);

    HMENU m_hMenu = nullptr;
};

} // namespace classlib

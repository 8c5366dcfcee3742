#pragma once

#include <windows.h>

#include <cstdint>
#include <commctrl.h>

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

#include "TreeCtrlFolder.h"

int CTreeCtrlFolder::GetPageCount() const {
    if (!m_hWnd)
        return 0;
    int folders = 0;
    for (HTREEITEM item = TreeView_GetRoot(m_hWnd); item; item = TreeView_GetNextSibling(m_hWnd, item))
        ++folders;
    return static_cast<int>(TreeView_GetCount(m_hWnd)) - folders;
}

int CTreeCtrlFolder::GetSelectedItemId() const {
    if (!m_hWnd)
        return -1;
    const HTREEITEM selected = TreeView_GetSelection(m_hWnd);
    if (!selected || !TreeView_GetParent(m_hWnd, selected))
        return -1;
    TVITEMW item = {};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = selected;
    if (!TreeView_GetItem(m_hWnd, &item))
        return -1;
    return static_cast<int>(item.lParam);
}

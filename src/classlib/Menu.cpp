/*
 * Wraps popup menus and keeps a list of the live menu objects, which the two lookups search by
 * handle or by item data. An object joins the list on construction, before it has a handle, and
 * leaves it on destruction. The list has no lock, so all use must stay on one thread.
 */
#include "Menu.h"

#include <algorithm>
#include <vector>

namespace classlib {

namespace {
// Live menu objects of the UI thread, for finding the one an owner-draw notice is about.
std::vector<CMenu *> &LiveMenus() {
    // Built on first use, so a CMenu constructed during static initialization finds the list
    // ready.
    static std::vector<CMenu *> menus;
    return menus;
}
} // namespace

CMenu::CMenu() {
    LiveMenus().push_back(this);
}

CMenu::~CMenu() {
    DestroyMenu();
    auto &menus = LiveMenus();
    menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
}

BOOL CMenu::CreatePopupMenu() {
    if (m_hMenu)
        return FALSE;
    m_hMenu = ::CreatePopupMenu();
    return m_hMenu != nullptr;
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu)
        return FALSE;
    const BOOL ok = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    return ok;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const wchar_t *text) {
    return ::AppendMenuW(m_hMenu, flags, id, text);
}

BOOL CMenu::AppendOwnerDrawn(UINT flags, UINT_PTR id, ULONG_PTR itemData) {
    // With MF_OWNERDRAW, AppendMenuW stores this argument as the item's data and does not read it
    // as text.
    return ::AppendMenuW(m_hMenu, flags | MF_OWNERDRAW, id, reinterpret_cast<const wchar_t *>(itemData));
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, HWND owner) const {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner, nullptr);
}

CMenu *CMenu::FromHandle(HMENU menu) {
    if (!menu)
        return nullptr;
    for (CMenu *m : LiveMenus())
        if (m->m_hMenu == menu)
            return m;
    return nullptr;
}

CMenu *CMenu::FromItemData(ULONG_PTR itemData) {
    // Items appended without data report zero, so a search for it could match an unrelated menu.
    if (!itemData)
        return nullptr;
    for (CMenu *m : LiveMenus()) {
        if (!m->m_hMenu)
            continue;
        const int count = ::GetMenuItemCount(m->m_hMenu);
        for (int i = 0; i < count; ++i) {
            MENUITEMINFOW info = {};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_DATA;
            if (::GetMenuItemInfoW(m->m_hMenu, static_cast<UINT>(i), TRUE, &info) &&
                info.dwItemData == itemData)
                return m;
        }
    }
    return nullptr;
}

} // namespace classlib

/*
 * Builds a popup menu whose entries the program draws itself. Each entry lives in a heap object
 * whose address is handed to the system as item data, and measuring and drawing cast that address
 * back, so an entry must outlive its place in the system menu. Submenus are held twice, as objects
 * by their parent and as handles inside the parent's system menu, and teardown lets the system
 * free the handles once. Icons belong to the entry objects, while check and enable states are kept
 * by the system and looked up by command id.
 */
#include "BCMenu.h"

#include "classlib/WinApp.h"

BCMenu::~BCMenu() {
    // The system destroys the submenus with this menu's handle.
    if (m_hMenu)
        ::DestroyMenu(m_hMenu);
    // Runs before the subMenus vector is destroyed: each submenu's destructor then finds a null
    // handle and does not destroy a menu that has already gone with its parent.
    m_hMenu = nullptr;
    for (const auto &sub : subMenus)
        sub->ForgetHandles();
}

// Recurses because destroying the top menu takes nested submenus at every depth.
void BCMenu::ForgetHandles() {
    m_hMenu = nullptr;
    for (const auto &sub : subMenus)
        sub->ForgetHandles();
}

BOOL BCMenu::AppendItem(UINT flags, UINT id, const wchar_t *text, int icon) {
    if (!m_hMenu && !CreatePopupMenu())
        return FALSE;
    auto item = std::make_unique<Item>();
    item->text = text ? text : L"";
    item->id = id;
    item->separator = (flags & MF_SEPARATOR) != 0;
    (void)icon; // icons are set by command id (SetItemIcon)
    // The address passed here stays valid when the vector grows, since only the unique_ptr moves.
    // The item is stored after the system accepts it; on refusal it is freed and no menu entry
    // refers to it.
    if (!AppendOwnerDrawn(flags, id, reinterpret_cast<ULONG_PTR>(item.get())))
        return FALSE;
    items.push_back(std::move(item));
    return TRUE;
}

BOOL BCMenu::AppendSeparator() {
    return AppendItem(MF_SEPARATOR, 0, L"");
}

BCMenu *BCMenu::AppendSubMenu(const wchar_t *text) {
    auto sub = std::make_unique<BCMenu>();
    // If a later step fails, the submenu is not yet attached to a parent, so its own destructor
    // has to destroy its handle.
    if (!sub->CreatePopupMenu() || (!m_hMenu && !CreatePopupMenu()))
        return nullptr;
    auto item = std::make_unique<Item>();
    item->text = text ? text : L"";
    item->subMenu = sub.get();
    if (!AppendOwnerDrawn(MF_POPUP, reinterpret_cast<UINT_PTR>(sub->m_hMenu),
                          reinterpret_cast<ULONG_PTR>(item.get())))
        return nullptr;
    items.push_back(std::move(item));
    subMenus.push_back(std::move(sub));
    return subMenus.back().get();
}

// Searches this level before the submenus, so with duplicate ids the nearest item wins. Separators
// and submenu captions are skipped because they carry no command and would otherwise match id 0.
BCMenu::Item *BCMenu::FindItem(UINT id) {
    for (const auto &item : items)
        if (!item->separator && !item->subMenu && item->id == id)
            return item.get();
    for (const auto &sub : subMenus)
        if (Item *found = sub->FindItem(id))
            return found;
    return nullptr;
}

BOOL BCMenu::SetItemIcon(UINT id, UINT iconResource) {
    Item *item = FindItem(id);
    if (!item)
        return FALSE;
    // Loaded without LR_SHARED, so the icon is a private copy owned by the item. A failed load
    // leaves the earlier icon in place.
    HICON icon =
        static_cast<HICON>(::LoadImageW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(iconResource),
                                        IMAGE_ICON, kIconSize, kIconSize, 0));
    if (!icon)
        return FALSE;
    item->icon.Reset(icon);
    return TRUE;
}

// Returns the previous state, or -1 as a UINT (0xFFFFFFFF) when no item has the id; EnableMenuItem
// and GetMenuState report a missing item the same way.
UINT BCMenu::CheckMenuItem(UINT id, UINT check) const {
    return ::CheckMenuItem(m_hMenu, id, MF_BYCOMMAND | check);
}

UINT BCMenu::EnableMenuItem(UINT id, UINT enable) const {
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, id, MF_BYCOMMAND | enable));
}

UINT BCMenu::GetMenuState(UINT id) const {
    return ::GetMenuState(m_hMenu, id, MF_BYCOMMAND);
}

void BCMenu::MeasureItem(MEASUREITEMSTRUCT *measure) {
    const auto *item = reinterpret_cast<const Item *>(measure->itemData);
    if (!item)
        return;
    if (item->separator) {
        measure->itemWidth = kTextLeft;
        measure->itemHeight = kSeparatorHeight;
        return;
    }
    // The caption's width in the menu font, with room for the icon and the submenu arrow.
    NONCLIENTMETRICSW metrics = {};
    // The size must be set before the call, which rejects the structure otherwise. A screen DC
    // starts with the system font, so the menu font is selected for the measurement.
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    classlib::UniqueFont font(::CreateFontIndirectW(&metrics.lfMenuFont));
    const HDC screen = ::GetDC(nullptr);
    SIZE size = {};
    if (screen) {
        classlib::SelectGuard select(screen, font.Get());
        ::GetTextExtentPoint32W(screen, item->text.c_str(), static_cast<int>(item->text.size()), &size);
        ::ReleaseDC(nullptr, screen);
    }
    measure->itemWidth = static_cast<UINT>(kTextLeft + size.cx + 16);
    // Text 15 high gives 21, while text 13 high would give 19 and is raised to 20 so a 16-pixel
    // icon fits. Without a screen DC the size stays 0 and the item becomes 40 by 20.
    measure->itemHeight = static_cast<UINT>(size.cy + 6 > kItemHeight ? size.cy + 6 : kItemHeight);
}

void BCMenu::DrawItem(DRAWITEMSTRUCT *draw) {
    const auto *item = reinterpret_cast<const Item *>(draw->itemData);
    if (!item)
        return;
    const HDC dc = draw->hDC;
    RECT rc = draw->rcItem;
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    const bool greyed = (draw->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    ::FillRect(dc, &rc, ::GetSysColorBrush(selected && !item->separator ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (item->separator) {
        // Centres the etched line: in a row from 0 to 8 its top edge is at 4 - 1 = 3, inset by 2
        // pixels on both sides.
        RECT line = {rc.left + 2, (rc.top + rc.bottom) / 2 - 1, rc.right - 2, (rc.top + rc.bottom) / 2 + 1};
        ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    const int iconTop = rc.top + (rc.bottom - rc.top - kIconSize) / 2;
    // The icon and the check mark share one slot and the icon wins, so a checked item with an icon
    // shows no mark.
    if (item->icon) {
        ::DrawIconEx(dc, rc.left + 4, iconTop, item->icon.Get(), kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
    } else if (draw->itemState & ODS_CHECKED) {
        RECT mark = {rc.left + 4, iconTop, rc.left + 4 + kIconSize, iconTop + kIconSize};
        ::DrawFrameControl(dc, &mark, DFC_MENU, DFCS_MENUCHECK);
    }
    // The slot ends at 4 + 16 = 20, leaving 4 pixels before the text at 24. The text is drawn
    // without prefix handling, so an ampersand appears as typed, just as it was measured.
    RECT text = {rc.left + kTextLeft, rc.top, rc.right - 4, rc.bottom};
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(greyed     ? COLOR_GRAYTEXT
                                     : selected ? COLOR_HIGHLIGHTTEXT
                                                : COLOR_MENUTEXT));
    ::DrawTextW(dc, item->text.c_str(), static_cast<int>(item->text.size()), &text,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

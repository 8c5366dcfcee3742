// The owner-drawn popup menu of the room windows: text items with an optional icon, separators
// and submenus owned by their parent menu; states are set by command id and reach items inside
// submenus (the system searches them for MF_BYCOMMAND). The owner window passes WM_MEASUREITEM
// and WM_DRAWITEM to classlib::ReflectChildMessage. Owned by the window that builds it; UI
// thread. Destroying a menu destroys its submenus.
#pragma once

#include "classlib/Gdi.h"
#include "classlib/Menu.h"

#include <memory>
#include <string>
#include <vector>

class BCMenu : public classlib::CMenu {
public:
    static constexpr int kIconSize = 16;
    static constexpr int kItemHeight = 20;
    static constexpr int kSeparatorHeight = 8;
    static constexpr int kTextLeft = 24;

    // One entry; its address is the entry's item data.
    struct Item {
        std::wstring text;
        UINT id = 0;
        BOOL separator = FALSE;
        classlib::UniqueIcon icon;
        BCMenu *subMenu = nullptr;
    };

    BCMenu() = default;
    ~BCMenu() override;

    // An owner-drawn item (flags as AppendMenu's; icon -1 for none). Creates the popup first when
    // the menu has none. FALSE when the system refuses it.
    BOOL AppendItem(UINT flags, UINT id, const wchar_t *text, int icon = -1);
    BOOL AppendSeparator();
    // A submenu with that caption, owned by this menu; null when it cannot be made.
    BCMenu *AppendSubMenu(const wchar_t *text);
    // The icon (a resource of the resource module) shown beside the item of that command, in
    // this menu or a submenu; FALSE when the item or the icon is not found.
    BOOL SetItemIcon(UINT id, UINT iconResource);
    UINT CheckMenuItem(UINT id, UINT check) const;
    UINT EnableMenuItem(UINT id, UINT enable) const;
    UINT GetMenuState(UINT id) const;
    const std::vector<std::unique_ptr<Item>> &Items() const { return items; }

    void MeasureItem(MEASUREITEMSTRUCT *item) override;
    void DrawItem(DRAWITEMSTRUCT *item) override;

private:
    Item *FindItem(UINT id);
    // The handles die with the parent menu's; the objects only forget them.
    void ForgetHandles();

    std::vector<std::unique_ptr<Item>> items;
    std::vector<std::unique_ptr<BCMenu>> subMenus;
};

/*
 * Attaches objects to existing windows through a comctl32 subclass and routes parent notifications
 * back to the child's object. SubclassWindow records the object in the subclass reference data, in
 * a window property and in CWnd's own property; UnsubclassWindow and WM_NCDESTROY undo this.
 * Messages enter at SubclassProc, which saves them in current so that Default can replay them from
 * inside WindowProc. ReflectChildMessage runs on the parent's side and finds its target through
 * the property or, for menu items, through CMenu.
 */
#include "SubclassWnd.h"

#include "Menu.h"

#include <commctrl.h>

#include <exception>

namespace classlib {

namespace {
// One subclass id for every object of this layer; the object is the reference data.
constexpr UINT_PTR kSubclassId = 0x564C4B53;
// The object is also kept as a window property: comctl32 exports GetWindowSubclass by ordinal
// only, so lookups from a window go through the property.
constexpr wchar_t kObjectProperty[] = L"classlib.CSubclassWnd";
} // namespace

CSubclassWnd::~CSubclassWnd() {
    // WM_NCDESTROY clears m_hWnd, so an object that outlives its window does nothing here.
    if (m_hWnd)
        UnsubclassWindow();
}

BOOL CSubclassWnd::SubclassWindow(HWND hwnd) {
    // One object per window: the procedure and id are shared, so a second SetWindowSubclass would
    // only replace the first object's reference data.
    if (!hwnd || m_hWnd || FromHandle(hwnd))
        return FALSE;
    // Set before PreSubclassWindow so that an override can already use the window. Both failure
    // paths below clear it, which leaves the object free for another attempt.
    m_hWnd = hwnd;
    PreSubclassWindow();
    if (!::SetPropW(hwnd, kObjectProperty, this)) {
        m_hWnd = nullptr;
        return FALSE;
    }
    if (!::SetWindowSubclass(hwnd, &CSubclassWnd::SubclassProc, kSubclassId,
                             reinterpret_cast<DWORD_PTR>(this))) {
        ::RemovePropW(hwnd, kObjectProperty);
        m_hWnd = nullptr;
        return FALSE;
    }
    // When another CWnd is already registered for the window, AttachHandle leaves that one in
    // place and the subclass works without the entry.
    AttachHandle(hwnd);
    return TRUE;
}

BOOL CSubclassWnd::SubclassDlgItem(UINT id, HWND parent) {
    return SubclassWindow(::GetDlgItem(parent, static_cast<int>(id)));
}

HWND CSubclassWnd::UnsubclassWindow() {
    const HWND hwnd = m_hWnd;
    if (hwnd) {
        ::RemoveWindowSubclass(hwnd, &CSubclassWnd::SubclassProc, kSubclassId);
        ::RemovePropW(hwnd, kObjectProperty);
        DetachHandle(hwnd);
    }
    m_hWnd = nullptr;
    return hwnd;
}

CSubclassWnd *CSubclassWnd::FromHandle(HWND hwnd) {
    return hwnd ? static_cast<CSubclassWnd *>(::GetPropW(hwnd, kObjectProperty)) : nullptr;
}

bool CSubclassWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT &) {
    return false;
}

RECT CSubclassWnd::GetClientRect() const {
    RECT rc = {};
    ::GetClientRect(m_hWnd, &rc);
    return rc;
}

// The screen rectangle is mapped as two points, hence the count of 2, into the parent's client
// coordinates.
RECT CSubclassWnd::GetWindowRectInParent() const {
    RECT rc = {};
    ::GetWindowRect(m_hWnd, &rc);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(m_hWnd), reinterpret_cast<POINT *>(&rc), 2);
    return rc;
}

LRESULT CSubclassWnd::WindowProc(UINT, WPARAM, LPARAM) {
    return Default();
}

LRESULT CSubclassWnd::Default() {
    // Replays the message as it arrived. A handler that wants to change a parameter must call
    // DefWindowProc with the new values.
    return ::DefSubclassProc(m_hWnd, current.message, current.wParam, current.lParam);
}

LRESULT CSubclassWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefSubclassProc(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CSubclassWnd::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR refData) {
    try {
        auto *self = reinterpret_cast<CSubclassWnd *>(refData);
        if (message == WM_NCDESTROY) {
            // Detach before the control's own WM_NCDESTROY, so nothing reaches the object after.
            ::RemoveWindowSubclass(hwnd, &CSubclassWnd::SubclassProc, kSubclassId);
            ::RemovePropW(hwnd, kObjectProperty);
            if (self) {
                self->DetachHandle(hwnd);
                self->m_hWnd = nullptr;
            }
            // Uses the hwnd parameter because the object's own handle has just been cleared.
            return ::DefSubclassProc(hwnd, message, wParam, lParam);
        }
        if (!self || self->m_hWnd != hwnd)
            return ::DefSubclassProc(hwnd, message, wParam, lParam);
        // Messages nest (a handler may send another); keep the outer one for its Default().
        const CurrentMessage outer = self->current;
        self->current = {message, wParam, lParam};
        const LRESULT result = self->WindowProc(message, wParam, lParam);
        // Written after the handler returns, so a handler must not delete its own object.
        self->current = outer;
        return result;
    } catch (...) {
        // Nothing may unwind through user32.
        std::terminate();
    }
}

bool ReflectChildMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    HWND child = nullptr;
    switch (message) {
    case WM_DRAWITEM: {
        const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
        // For a menu item hwndItem holds the HMENU, not a window. The item data is the fallback
        // when no live object owns that handle.
        if (item->CtlType == ODT_MENU) {
            CMenu *menu = CMenu::FromHandle(reinterpret_cast<HMENU>(item->hwndItem));
            if (!menu)
                menu = CMenu::FromItemData(item->itemData);
            if (!menu)
                return false;
            menu->DrawItem(const_cast<DRAWITEMSTRUCT *>(item));
            result = TRUE;
            return true;
        }
        child = item->hwndItem;
        break;
    }
    case WM_MEASUREITEM: {
        auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
        if (item->CtlType == ODT_MENU) {
            // The measure notice names no menu; the item data is unique to one menu's item.
            CMenu *menu = CMenu::FromItemData(item->itemData);
            if (!menu)
                return false;
            menu->MeasureItem(item);
            result = TRUE;
            return true;
        }
        // This notice carries only the control's id, so the window has to be looked up in the
        // parent.
        child = ::GetDlgItem(parent, static_cast<int>(item->CtlID));
        break;
    }
    case WM_COMPAREITEM:
        child = reinterpret_cast<const COMPAREITEMSTRUCT *>(lParam)->hwndItem;
        break;
    case WM_DELETEITEM:
        child = reinterpret_cast<const DELETEITEMSTRUCT *>(lParam)->hwndItem;
        break;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
        child = reinterpret_cast<HWND>(lParam);
        break;
    case WM_NOTIFY:
        child = reinterpret_cast<const NMHDR *>(lParam)->hwndFrom;
        break;
    case WM_COMMAND:
        // Zero for menu and accelerator commands. FromHandle then returns null and the parent
        // handles the command itself.
        child = reinterpret_cast<HWND>(lParam);
        break;
    default:
        return false;
    }
    CSubclassWnd *object = CSubclassWnd::FromHandle(child);
    if (!object)
        return false;
    return object->OnChildNotify(message, wParam, lParam, result);
}

} // namespace classlib

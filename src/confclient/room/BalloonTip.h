// The room control window's balloon tooltip: one tracking tool of a "tooltips_class32" window
// without parent, placed by the caller (the room-type menu's highlighted item, the talk
// button). Embedded in CRoomCtrlDlg; UI thread. The tooltip window goes with the object.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <string>

class CBalloonTip {
public:
    CBalloonTip() = default;
    ~CBalloonTip();
    CBalloonTip(const CBalloonTip &) = delete;
    CBalloonTip &operator=(const CBalloonTip &) = delete;

    // style: the tooltip styles besides WS_POPUP (0x42: no prefix, balloon); the title, when not
    // empty, shows with the information icon. FALSE, logged, when the window cannot be made.
    BOOL Create(HWND toolWindow, const std::wstring &text, HINSTANCE instance, int shift, DWORD style,
                const std::wstring &title);
    void SetText(const std::wstring &text, HINSTANCE instance);
    void ShowAt(const std::wstring &text, int x, int y);
    void Hide() const;
    // The room-type item highlighted in a menu: flags with MF_POPUP (the menu-closed
    // notification 0xFFFF among them) end the tracking; any other item places the balloon at
    // it, a room-type item also names its type, and the tracking starts.
    void OnMenuSelect(UINT id, UINT flags, HMENU menu);
    // The tracking position: the item's right edge plus the shift and its bottom edge, or
    // (shift, 0) when the item is not found; the balloon is made topmost in place.
    void PlaceAtMenuItem(HMENU menu, UINT id);
    // The room-type name shown for a room-type item; null for another id.
    const std::wstring *RoomTypeName(UINT id) const;
    BOOL Tracking() const { return tracking; }
    POINT TrackPosition() const { return trackAt; }
    HWND Window() const { return tip; }
    const wchar_t *Text() const { return text.data(); }

    int shift = 0;
    // Places the balloon at the cursor instead of the menu item; nothing in the room sets it.
    BOOL placeAtCursor = FALSE;
    // The room types' names in the order of kRoomTypeItems.
    std::array<std::wstring, 27> roomTypeNames;
    // The room-type menu items whose names the balloon shows, in the order of roomTypeNames.
    static const std::array<UINT, 27> kRoomTypeItems;

private:
    void FillTool(TOOLINFOW &tool) const;

    HWND tip = nullptr;
    HWND toolWindow = nullptr;
    std::array<wchar_t, 260> text{};
    HINSTANCE instance = nullptr;
    BOOL tracking = FALSE;
    POINT trackAt{};
};

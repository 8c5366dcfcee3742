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
    HWND Window() const { return tip; }
    const wchar_t *Text() const { return text.data(); }

    int shift = 0;
    BOOL placeAtCursor = FALSE;
    // The room types' names in the order of the room-type menu.
    std::array<std::wstring, 27> roomTypeNames;

private:
    void FillTool(TOOLINFOW &tool) const;

    HWND tip = nullptr;
    HWND toolWindow = nullptr;
    std::array<wchar_t, 260> text{};
    HINSTANCE instance = nullptr;
};

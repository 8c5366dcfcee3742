/*
 * Drives a single tracking tooltip whose tool record is rebuilt from the members by FillTool
 * before a message that needs it. Create makes the window and registers the tool. After that the
 * balloon is shown either by ShowAt, at a point the caller gives, or by OnMenuSelect, which
 * follows the highlighted menu item. Without a tooltip window the other calls still store their
 * text and position but send nothing.
 */
#include "BalloonTip.h"

#include "shell/ClientLog.h"

#include <commctrl.h>

#include <algorithm>

CBalloonTip::~CBalloonTip() {
    if (tip)
        ::DestroyWindow(tip);
}

// The control finds a tool by the pair hwnd and uId, so each message has to carry the same pair
// that TTM_ADDTOOLW registered. TTF_TRACK leaves showing and hiding to TTM_TRACKACTIVATE, and
// TTF_ABSOLUTE puts the balloon exactly at the tracked point.
void CBalloonTip::FillTool(TOOLINFOW &tool) const {
    tool = {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT; // 0x1A1
    tool.hwnd = toolWindow;
    tool.uId = reinterpret_cast<UINT_PTR>(toolWindow);
    tool.hinst = instance;
    tool.lpszText = const_cast<wchar_t *>(text.data());
}

BOOL CBalloonTip::Create(HWND tool, const std::wstring &initial, HINSTANCE module, int horizontalShift,
                         DWORD style, const std::wstring &title) {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    toolWindow = tool;
    instance = module;
    shift = horizontalShift;
    // A repeated Create replaces the window. If the new one fails, tip is null and the previous
    // text stays.
    if (tip)
        ::DestroyWindow(tip);
    tip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, module, nullptr);
    if (!tip) {
        AddLog(LOG_ERROR, L"[CBalloonTip] the balloon could not be made (%lu)", ::GetLastError());
        return FALSE;
    }
    text.fill(0);
    // At most 259 characters are copied; the zero fill before it supplies the terminator, so
    // longer text is cut.
    std::copy_n(initial.begin(), std::min(initial.size(), text.size() - 1), text.begin());
    TOOLINFOW info;
    FillTool(info);
    ::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    ::SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 300);
    if (!title.empty())
        ::SendMessageW(tip, TTM_SETTITLEW, TTI_INFO, reinterpret_cast<LPARAM>(title.c_str()));
    return TRUE;
}

void CBalloonTip::SetText(const std::wstring &newText, HINSTANCE module) {
    instance = module;
    text.fill(0);
    std::copy_n(newText.begin(), std::min(newText.size(), text.size() - 1), text.begin());
    if (!tip)
        return;
    TOOLINFOW info;
    FillTool(info);
    ::SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

// The position goes out before the activation, so the balloon does not appear at its former place
// first. The tracking flag is left alone here and in Hide; it follows the menu only.
void CBalloonTip::ShowAt(const std::wstring &newText, int x, int y) {
    SetText(newText, instance);
    if (!tip)
        return;
    TOOLINFOW info;
    FillTool(info);
    ::SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
    ::SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
}

// Position is the link to the names: 32834 at index 1 shows roomTypeNames[1], so a change of order
// here has to be made there too.
const std::array<UINT, 27> CBalloonTip::kRoomTypeItems = {
    32826, 32834, 32844, 32827, 32857, 32837, 32858, 32829, 32838, 32839, 32831, 32855, 32856, 32840,
    32841, 33011, 32842, 32832, 33012, 33013, 32833, 32836, 32843, 32845, 32846, 32847, 32848,
};

const std::wstring *CBalloonTip::RoomTypeName(UINT id) const {
    for (size_t i = 0; i < kRoomTypeItems.size(); ++i)
        if (kRoomTypeItems[i] == id)
            return &roomTypeNames[i];
    return nullptr;
}

void CBalloonTip::OnMenuSelect(UINT id, UINT flags, HMENU menu) {
    TOOLINFOW info;
    FillTool(info);
    if (flags & MF_POPUP) {
        tracking = FALSE;
        if (tip)
            ::SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
        return;
    }
    PlaceAtMenuItem(menu, id);
    // An item outside the table keeps the text set before.
    if (const std::wstring *name = RoomTypeName(id))
        SetText(*name, instance);
    tracking = TRUE;
    if (tip) {
        FillTool(info);
        ::SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
    }
}

void CBalloonTip::PlaceAtMenuItem(HMENU menu, UINT id) {
    RECT item{};
    bool found = false;
    const int count = menu ? ::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count && !found; ++i)
        if (::GetMenuItemID(menu, i) == id)
            found = ::GetMenuItemRect(toolWindow, menu, static_cast<UINT>(i), &item) != FALSE;
    // With a shift of 10, an item whose right edge is 300 and bottom edge 80 puts the balloon at
    // (310, 80).
    trackAt = found ? POINT{item.right + shift, item.bottom} : POINT{shift, 0};
    if (!tip)
        return;
    ::SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(trackAt.x, trackAt.y));
    ::SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CBalloonTip::Hide() const {
    if (!tip)
        return;
    TOOLINFOW info;
    FillTool(info);
    ::SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
}

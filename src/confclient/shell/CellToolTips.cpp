/*
 * Shows a separate tooltip for each list cell through one tooltip window that holds at most one
 * tool at a time. Track, called with the pointer's position, swaps the tool when the cell changes
 * and relays the movement; the control then asks for the text, and AnswerNeedText looks it up
 * among those stored by Set. Cells are numbered row * 100 + column throughout, so Create must come
 * before Track, and columns must stay below 100.
 */
#include "CellToolTips.h"

#include "classlib/Format.h"

namespace {
std::wstring CellKey(int row, int column) {
    // Row 3, column 2 gives "302". Column 100 of row 1 would share "200" with column 0 of row 2.
    return classlib::Format(L"%d", row * 100 + column);
}
} // namespace

CCellToolTips::~CCellToolTips() {
    Destroy();
}

void CCellToolTips::Create(HWND listWindow) {
    list = listWindow;
    if (toolTip)
        return;
    toolTip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, listWindow, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
}

void CCellToolTips::Destroy() {
    if (toolTip)
        ::DestroyWindow(toolTip);
    toolTip = nullptr;
    // A tooltip created later starts without tools, so Track must not believe that one is still
    // registered.
    currentTool = -1;
}

void CCellToolTips::Set(int row, int column, const std::wstring &text) {
    texts[CellKey(row, column)] = text;
}

void CCellToolTips::Clear() {
    texts.clear();
}

const std::wstring *CCellToolTips::Find(int row, int column) const {
    const auto found = texts.find(CellKey(row, column));
    return found == texts.end() ? nullptr : &found->second;
}

int CCellToolTips::HitTool(HWND listWindow, POINT point, UINT hitMask) {
    LVHITTESTINFO hit = {};
    hit.pt = point;
    ::SendMessageW(listWindow, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // The caller's mask decides which parts of a cell count, for instance its text or its icon;
    // anything else is a miss.
    if (hit.iItem < 0 || !(hit.flags & hitMask))
        return -1;
    return hit.iItem * 100 + hit.iSubItem;
}

void CCellToolTips::Track(POINT point, UINT hitMask) {
    if (!toolTip || !list)
        return;
    const int tool = HitTool(list, point, hitMask);
    // Replacing the tool makes the control treat the new cell as a new target and ask for its text
    // again.
    if (tool != currentTool) {
        TTTOOLINFOW info = {};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.hwnd = list;
        if (currentTool >= 0) {
            info.uId = static_cast<UINT_PTR>(currentTool);
            ::SendMessageW(toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        }
        if (tool >= 0) {
            // The tool covers the whole client area, since the cell has already been found by
            // HitTool and only its number has to differ.
            info.uId = static_cast<UINT_PTR>(tool);
            ::GetClientRect(list, &info.rect);
            // The text is not given here; the control requests it with a TTN_NEEDTEXT notice when
            // it is about to show.
            info.lpszText = LPSTR_TEXTCALLBACKW;
            ::SendMessageW(toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        }
        currentTool = tool;
    }
    const DWORD pos = ::GetMessagePos();
    // Relayed on every call, even within one cell, because the control times its display by the
    // mouse messages it sees. The signed casts keep screen points left of or above the primary
    // monitor negative.
    MSG msg = {list,
               WM_MOUSEMOVE,
               0,
               MAKELPARAM(point.x, point.y),
               static_cast<DWORD>(::GetMessageTime()),
               {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))}};
    ::SendMessageW(toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

LRESULT CCellToolTips::AnswerNeedText(NMHDR *nm, UINT hitMask) const {
    // Both notice forms start with the header and share the flags' place after their buffers.
    const bool wide = nm->code == TTN_NEEDTEXTW;
    const UINT flags =
        wide ? reinterpret_cast<NMTTDISPINFOW *>(nm)->uFlags : reinterpret_cast<NMTTDISPINFOA *>(nm)->uFlags;
    // Such a notice is for a tool that is a window, not for one of the cells, which Track adds
    // without this flag.
    if (flags & TTF_IDISHWND)
        return 0;
    const DWORD pos = ::GetMessagePos();
    POINT point = {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
    ::ScreenToClient(list, &point);
    const int tool = HitTool(list, point, hitMask);
    if (tool < 0)
        return 0;
    // Splits the number again: 302 is row 3, column 2.
    const std::wstring *found = Find(tool / 100, tool % 100);
    if (!found)
        return 0;
    const std::wstring &text = *found;
    if (wide) {
        auto *info = reinterpret_cast<NMTTDISPINFOW *>(nm);
        constexpr size_t units = sizeof(info->szText) / sizeof(info->szText[0]);
        // Longer text is cut to the buffer. copy writes no terminator, so one unit is kept free
        // for it.
        const size_t n = text.copy(info->szText, units - 1);
        info->szText[n] = L'\0';
        info->lpszText = info->szText;
    } else {
        auto *info = reinterpret_cast<NMTTDISPINFOA *>(nm);
        constexpr int bytes = static_cast<int>(sizeof(info->szText));
        // Given an explicit length, the conversion adds no terminator, and it returns 0 when the
        // result does not fit.
        int n = ::WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), static_cast<int>(text.size()),
                                      info->szText, bytes - 1, nullptr, nullptr);
        if (n == 0 && !text.empty()) {
            // Longer than the buffer: convert what fits, one character less at a time.
            for (int len = static_cast<int>(text.size()) - 1; len > 0 && n == 0; --len)
                n = ::WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), len, info->szText, bytes - 1,
                                          nullptr, nullptr);
        }
        info->szText[n] = '\0';
        info->lpszText = info->szText;
    }
    return 0;
}

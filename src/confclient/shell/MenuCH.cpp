/*
 * Builds a popup menu whose entries are measured and painted here instead of by Windows.
 * AppendItem makes a heap entry and hands its address to Windows as item data; MeasureItem and
 * DrawItem get that address back with each request. DrawItem chooses one of four painters by
 * drawStyle, and each painter treats three cases apart: the whole entry, the highlight arriving
 * and the highlight leaving. The painters record lastItem when the highlight arrives, so it
 * follows the highlight rather than a click.
 */
#include "MenuCH.h"

#include "classlib/Button.h"

#include <cwchar>

namespace {

constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr int kSquare = 20;    // the check-box column of the text style
constexpr int kTailWidth = 60; // the right part that shows the text after the tab

void Fill(HDC dc, const RECT &rc, COLORREF color) {
    classlib::UniqueBrush brush(::CreateSolidBrush(color));
    ::FillRect(dc, &rc, brush.Get());
}

void Frame(HDC dc, const RECT &rc, COLORREF color) {
    classlib::UniqueBrush brush(::CreateSolidBrush(color));
    ::FrameRect(dc, &rc, brush.Get());
}

RECT Inset(const RECT &rc, int by) {
    return RECT{rc.left + by, rc.top + by, rc.right - by, rc.bottom - by};
}

} // namespace

CMenuCH::~CMenuCH() {
    // The menu goes before the items it points at.
    DestroyMenu();
}

BOOL CMenuCH::AppendItem(UINT flags, UINT id, const wchar_t *text, UINT bitmapId, UINT highlightedId,
                         DWORD_PTR data) {
    if (!m_hMenu && !CreatePopupMenu())
        return FALSE;
    auto entry = std::make_unique<MENUCH_ITEM>();
    entry->bitmap.Reset(classlib::LoadResourceBitmap(bitmapId));
    entry->highlightedBitmap.Reset(classlib::LoadResourceBitmap(highlightedId));
    entry->data = data;
    entry->width = itemWidth;
    entry->height = itemHeight;
    const std::wstring caption = text ? text : L"";
    const size_t tab = caption.find(L'\t');
    // Without a tab, tab is npos and substr takes the whole caption; "Open\tCtrl+O" gives the head
    // "Open" and the tail "Ctrl+O".
    const std::wstring head = caption.substr(0, tab);
    // wcsncpy writes no terminator when the head has 127 units or more, so the last element is set
    // by hand.
    wcsncpy(entry->text, head.c_str(), 127);
    entry->text[127] = L'\0';
    if (tab != std::wstring::npos)
        entry->tail = caption.substr(tab + 1);
    // The address is taken before the move empties the pointer. It stays valid when the vector
    // grows, because only the pointers move, not the entries.
    const ULONG_PTR itemData = reinterpret_cast<ULONG_PTR>(entry.get());
    items.push_back(std::move(entry));
    return AppendOwnerDrawn(flags, id, itemData);
}

// Measure and draw requests do not say whether an entry is a separator or opens a submenu, so the
// menu is searched by position for the entry with this data. When none matches, type and subMenu
// keep the caller's values, so callers set them first.
bool CMenuCH::ItemType(ULONG_PTR itemData, UINT &type, HMENU &subMenu) const {
    const int count = ::GetMenuItemCount(m_hMenu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA | MIIM_FTYPE | MIIM_SUBMENU;
        if (::GetMenuItemInfoW(m_hMenu, static_cast<UINT>(i), TRUE, &info) && info.dwItemData == itemData) {
            type = info.fType;
            subMenu = info.hSubMenu;
            return true;
        }
    }
    return false;
}

void CMenuCH::MeasureItem(MEASUREITEMSTRUCT *item) {
    UINT type = 0;
    HMENU subMenu = nullptr;
    if (ItemType(item->itemData, type, subMenu) && (type & MFT_SEPARATOR)) {
        item->itemWidth = static_cast<UINT>(itemWidth);
        item->itemHeight = 6;
        return;
    }
    // With the default width of 25 this asks for 21; a separator asks for the full 25.
    item->itemWidth = static_cast<UINT>(itemWidth - 4);
    item->itemHeight = static_cast<UINT>(itemHeight);
}

void CMenuCH::DrawItem(DRAWITEMSTRUCT *item) {
    const auto *entry = reinterpret_cast<const MENUCH_ITEM *>(item->itemData);
    if (!entry)
        return;
    switch (drawStyle) {
    case kColourSwatches:
        DrawSwatch(*item, *entry);
        break;
    case kIcons:
        DrawIconItem(*item, *entry);
        break;
    case kPictures:
        DrawPicture(*item, *entry);
        break;
    case kTextWithCheck:
        DrawTextItem(*item, *entry);
        break;
    default:
        break;
    }
}

namespace {
bool WholeEntry(const DRAWITEMSTRUCT &item) {
    return (item.itemAction & ODA_DRAWENTIRE) != 0;
}
// ODA_SELECT says that the highlight changed and ODS_SELECTED which way. A draw that is only
// ODA_DRAWENTIRE satisfies neither this nor LosesHighlight, even for a selected entry.
bool GainsHighlight(const DRAWITEMSTRUCT &item) {
    return (item.itemAction & ODA_SELECT) && (item.itemState & ODS_SELECTED);
}
bool LosesHighlight(const DRAWITEMSTRUCT &item) {
    return (item.itemAction & ODA_SELECT) && !(item.itemState & ODS_SELECTED);
}
} // namespace

void CMenuCH::DrawSwatch(const DRAWITEMSTRUCT &item, const MENUCH_ITEM &entry) {
    HDC dc = item.hDC;
    RECT rc = item.rcItem;
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    if (WholeEntry(item)) {
        Frame(dc, rc, face);
        // The grey frame starts 3 pixels in, so the two-pixel highlight edge outside it can be
        // drawn and wiped without repainting the swatch.
        const RECT grey = Inset(rc, 3);
        Frame(dc, grey, kGrey);
        // The caption is the colour as a decimal COLORREF: "255" is pure red, since red is the low
        // byte. Text that is no number gives 0, black.
        Fill(dc, Inset(grey, 1), static_cast<COLORREF>(wcstoul(entry.text, nullptr, 10)));
    }
    if (GainsHighlight(item)) {
        ::DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT);
        lastColor = static_cast<COLORREF>(wcstoul(entry.text, nullptr, 10));
        lastItem = item.itemID;
    } else if (LosesHighlight(item)) {
        Frame(dc, rc, face);
        Frame(dc, Inset(rc, 1), face);
    }
}

void CMenuCH::DrawIconItem(const DRAWITEMSTRUCT &item, const MENUCH_ITEM &entry) {
    HDC dc = item.hDC;
    const RECT &rc = item.rcItem;
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    if (WholeEntry(item)) {
        UINT type = 0;
        HMENU subMenu = nullptr;
        if (ItemType(item.itemData, type, subMenu) && (type & MFT_SEPARATOR)) {
            // Each pixel column once filled the whole entry in turn, so only the last fill's
            // colour showed; that one fill is drawn.
            const int last = rc.right - rc.left - 1;
            if (last >= 0) {
                // An entry 100 pixels wide has last = 99 and level 117. From a width of 218 the
                // value goes below zero and wraps: last = 217 gives 255.
                const BYTE level = static_cast<BYTE>((216 - last) & 0xFF);
                Fill(dc, rc, RGB(level, level, 235));
            }
        } else if (entry.data) {
            ::DrawIcon(dc, rc.left + 2, rc.top, reinterpret_cast<HICON>(entry.data));
        }
    }
    if (GainsHighlight(item)) {
        Frame(dc, rc, kFrameColor);
        Frame(dc, Inset(rc, 1), kFrameColor);
        lastItem = item.itemID;
    } else if (LosesHighlight(item)) {
        Frame(dc, rc, face);
        const RECT inner = {rc.left + 1, rc.top + 1, rc.right - 2, rc.bottom - 2};
        Frame(dc, inner, face);
    }
}

void CMenuCH::DrawPicture(const DRAWITEMSTRUCT &item, const MENUCH_ITEM &entry) {
    HDC dc = item.hDC;
    const RECT &rc = item.rcItem;
    auto copy = [&](HBITMAP bitmap) {
        classlib::BitmapDC source(dc, bitmap);
        if (source.Get())
            ::BitBlt(dc, rc.left, rc.top, itemWidth + 12, itemHeight, source, 0, 0, SRCCOPY);
    };
    if (WholeEntry(item)) {
        Fill(dc, rc, kWhite);
        if (entry.bitmap)
            copy(entry.bitmap.Get());
    }
    if (GainsHighlight(item)) {
        if (selectBitmap && entry.highlightedBitmap)
            copy(entry.highlightedBitmap.Get());
        lastItem = item.itemID;
    } else if (LosesHighlight(item)) {
        if (selectBitmap && entry.bitmap)
            copy(entry.bitmap.Get());
    }
}

void CMenuCH::DrawTick(HDC dc, int x, int y, COLORREF color) {
    // Start and end row of each column's stroke. LineTo leaves out its end point, so {2, 5} sets
    // rows 2, 3 and 4; the strokes go down for three columns and then up for four.
    static constexpr int kRows[7][2] = {{2, 5}, {3, 6}, {4, 7}, {3, 6}, {2, 5}, {1, 4}, {0, 3}};
    classlib::UniquePen pen(::CreatePen(PS_SOLID, 1, color));
    classlib::SelectGuard select(dc, pen.Get());
    for (int i = 0; i < 7; ++i) {
        ::MoveToEx(dc, x + i, y + kRows[i][0], nullptr);
        ::LineTo(dc, x + i, y + kRows[i][1]);
    }
}

// Text is drawn with a transparent background, so callers fill the text area first; otherwise the
// new text would lie over the old highlight.
void CMenuCH::DrawCaption(const DRAWITEMSTRUCT &item, const MENUCH_ITEM &entry, bool opensSubMenu) const {
    HDC dc = item.hDC;
    const RECT &rc = item.rcItem;
    const bool greyed = (item.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, greyed ? ::GetSysColor(COLOR_3DFACE) : ::GetSysColor(COLOR_MENUTEXT));
    RECT text = {rc.left + kSquare + 2, rc.top + 2, rc.right - 2 - (opensSubMenu ? 2 : 0), rc.bottom - 2};
    ::OffsetRect(&text, 6, 2);
    ::DrawTextW(dc, entry.text, -1, &text, DT_LEFT | DT_SINGLELINE);
    if (!entry.tail.empty()) {
        // Tails start at a fixed 60 pixels from the right edge, so those of different entries line
        // up.
        RECT tail = {rc.right - kTailWidth, rc.top, rc.right, rc.bottom};
        ::DrawTextW(dc, entry.tail.c_str(), static_cast<int>(entry.tail.size()), &tail,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
}

void CMenuCH::DrawTextItem(const DRAWITEMSTRUCT &item, const MENUCH_ITEM &entry) {
    HDC dc = item.hDC;
    const RECT &rc = item.rcItem;
    const COLORREF face = ::GetSysColor(COLOR_3DFACE);
    const RECT square = {rc.left, rc.top, rc.left + kSquare, rc.top + kSquare};
    const RECT textArea = {rc.left + kSquare, rc.top, rc.right, rc.bottom};
    const bool checked = (item.itemState & ODS_CHECKED) != 0;
    const bool greyed = (item.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    UINT type = 0;
    HMENU subMenu = nullptr;
    ItemType(item.itemData, type, subMenu);
    const bool opensSubMenu = subMenu != nullptr;
    auto drawBitmap = [&] {
        if (!entry.bitmap)
            return;
        classlib::BitmapDC source(dc, entry.bitmap.Get());
        if (source.Get())
            ::BitBlt(dc, rc.left + 2, rc.top + 2, 16, 16, source, 0, 0, SRCCOPY);
    };

    if (WholeEntry(item)) {
        Fill(dc, rc, kWhite);
        Fill(dc, square, face);
        if ((type & MFT_SEPARATOR) && item.itemID == 0) {
            RECT line = textArea;
            ::OffsetRect(&line, 5, 3);
            ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        }
        if (checked) {
            const RECT frame = Inset(square, 1);
            Frame(dc, frame, kFrameColor);
            Fill(dc, Inset(frame, 1), kFillColor);
            DrawTick(dc, rc.left + 5, rc.top + 5, kFrameColor);
        }
        // The 16-pixel bitmap covers the filled inside of the check box, from 2 to 18, tick
        // included; a checked entry with a bitmap shows only the frame around it.
        drawBitmap();
        DrawCaption(item, entry, opensSubMenu);
    }
    // A greyed entry shows no highlight and leaves lastItem on the entry highlighted before it.
    if (GainsHighlight(item) && !greyed) {
        if (!checked && entry.bitmap) {
            RECT edge = square;
            ::DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
        }
        const RECT frame = {square.right + 2, rc.top, rc.right, rc.bottom};
        Frame(dc, frame, kFrameColor);
        Fill(dc, Inset(frame, 1), kFillColor);
        DrawCaption(item, entry, opensSubMenu);
        lastItem = item.itemID;
    } else if (LosesHighlight(item)) {
        // Only an entry with a bitmap can have had a raised edge on its square. Without one the
        // square is left alone, so a tick stays visible.
        if (entry.bitmap) {
            Fill(dc, square, face);
            drawBitmap();
        }
        Fill(dc, textArea, kWhite);
        DrawCaption(item, entry, opensSubMenu);
    }
}

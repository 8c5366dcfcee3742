// The client's own owner-drawn popup menu, for menus that show more than text: colour swatches
// (pen colours), pictures (one bitmap per item with a highlighted one), icons, and text with a
// check-box column and a small bitmap. One menu has one drawing style for all its items and owns
// its items. The owner window passes WM_MEASUREITEM and WM_DRAWITEM to
// classlib::ReflectChildMessage and reads the last item (and colour) after tracking. UI thread.
#pragma once

#include "classlib/Gdi.h"
#include "classlib/Menu.h"

#include <memory>
#include <string>
#include <vector>

// One entry; its address is the entry's item data.
struct MENUCH_ITEM {
    wchar_t text[128] = {};        // the caption up to the first tab, cut to 127 units
    std::wstring tail;             // the part after the first tab, shown right-aligned; empty for none
    classlib::UniqueBitmap bitmap; // normal bitmap
    classlib::UniqueBitmap highlightedBitmap;
    DWORD_PTR data = 0; // the caller's value: the icon handle in the icon style
    int width = 0;      // the menu's item size when the item was added
    int height = 0;
};

class CMenuCH : public classlib::CMenu {
public:
    enum DrawStyle { kIcons = 1, kColourSwatches = 2, kTextWithCheck = 3, kPictures = 4 };
    static constexpr COLORREF kFrameColor = RGB(0x40, 0x40, 0x80);
    static constexpr COLORREF kFillColor = RGB(0xD8, 0xD8, 0xEB);

    CMenuCH() = default;
    ~CMenuCH() override;

    // These apply to items added afterwards.
    void SetDrawStyle(int style) { drawStyle = style; }
    void SetItemWidth(int width) { itemWidth = width; }
    void SetItemHeight(int height) { itemHeight = height; }
    void EnableSelectBitmap(BOOL on) { selectBitmap = on; }

    // Appends an owner-drawn entry (flags | MF_OWNERDRAW); bitmaps whose ids are not 0 are
    // loaded from the resource module. The append's result.
    BOOL AppendItem(UINT flags, UINT id, const wchar_t *text, UINT bitmapId, UINT highlightedId,
                    DWORD_PTR data);

    void MeasureItem(MEASUREITEMSTRUCT *item) override;
    void DrawItem(DRAWITEMSTRUCT *item) override;

    COLORREF GetLastColor() const { return lastColor; }
    UINT GetLastItem() const { return lastItem; }
    const std::vector<std::unique_ptr<MENUCH_ITEM>> &Items() const { return items; }

    // The check mark of the text style: seven one-pixel strokes from (x, y).
    static void DrawTick(HDC dc, int x, int y, COLORREF color);

private:
    bool ItemType(ULONG_PTR itemData, UINT &type, HMENU &subMenu) const;
    void DrawSwatch(const DRAWITEMSTRUCT &item, const MENUCH_ITEM &entry);
    void DrawIconItem(const DRAWITEMSTRUCT &item, const MENUCH_ITEM &entry);
    void DrawPicture(const DRAWITEMSTRUCT &item, const MENUCH_ITEM &entry);
    void DrawTextItem(const DRAWITEMSTRUCT &item, const MENUCH_ITEM &entry);
    void DrawCaption(const DRAWITEMSTRUCT &item, const MENUCH_ITEM &entry, bool opensSubMenu) const;

    BOOL selectBitmap = TRUE;
    int drawStyle = kIcons;
    int itemWidth = 25;
    int itemHeight = 32;
    std::vector<std::unique_ptr<MENUCH_ITEM>> items;
    COLORREF lastColor = 0;
    UINT lastItem = 0;
};

// The tables of the room's board drawing tools: width items, the palette buttons that show a
// chosen item, and where the colour picker opens beside the floating palette.
#pragma once

#include <windows.h>

#include <optional>

namespace drawtools {

// The pixels of a width item (32933 to 32938); none for any other id.
std::optional<short> WidthPixels(UINT item);

// The palette's tool button of an item and, for a line or shape, its picker's button; 0 for none.
struct PaletteSelection {
    UINT tool = 0;
    UINT picker = 0;
    bool operator==(const PaletteSelection &) const = default;
};
PaletteSelection PaletteButtonsOf(UINT id);

// The colour picker opened from the palette: beside the palette on the side away from the
// desktop's nearer edge, its bottom 150 pixels above the palette's bottom.
struct ColourPickerPlace {
    POINT at{};
    BOOL customBesideRight = TRUE;
    BOOL customBelow = TRUE;
};
ColourPickerPlace ColourPickerPosition(const RECT &desktop, const RECT &palette);

} // namespace drawtools

// The room types: each code's text key, its pane count and, for the codes the room-type picker
// offers, its group, button, menu command and button pictures. Codes 5 and 9 and the codes above
// 34 other than 50 do not exist.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

enum class RoomTypeGroup : uint8_t { NotPlaced, Grid, Vga, Wide };

struct RoomTypeRow {
    uint16_t code;
    const wchar_t *textKey;
    uint16_t panes;
    RoomTypeGroup group;
    uint16_t button;      // control of the picker's template 483
    uint16_t menuCommand; // what the button sends the room control window
    std::array<uint16_t, 3> bitmaps;
};

// The row of a room type, null for a code that does not exist.
const RoomTypeRow *FindRoomType(uint16_t code);
// The pane count of a room type; 65535 for a code that does not exist.
uint16_t VideoPaneCount(uint16_t code);
// Every row, in code order.
const RoomTypeRow *RoomTypeRows(size_t &count);

// The picker's groups, each in the picker's order.
inline constexpr std::array<uint16_t, 13> kGridRoomTypes = {4, 6, 28, 29, 17, 18, 32, 19, 7, 33, 34, 1, 8};
inline constexpr std::array<uint16_t, 10> kVgaRoomTypes = {13, 10, 11, 2, 30, 14, 31, 15, 16, 50};
inline constexpr std::array<uint16_t, 4> kWideRoomTypes = {22, 20, 21, 23};
// The room type a menu command selects; 0 for none.
uint16_t RoomTypeOfCommand(uint16_t menuCommand);

// Where the picker puts its buttons: each group that has an allowed type is a band of two rows
// of 80 x 65 cells, the first row holding the larger half; a type not allowed stays hidden and
// takes no place.
struct PickerButton {
    uint16_t type = 0;
    uint16_t button = 0;
    bool shown = false;
    int x = 0, y = 0;
};
struct PickerLayout {
    std::vector<PickerButton> buttons; // every grouped type, in the picker's order
    int rightEdge = 0;                 // of the rightmost placed button
    int height = 0;                    // of the placed groups
};
inline constexpr int kPickerCellWidth = 80, kPickerCellHeight = 65;
PickerLayout LayoutRoomTypePicker(const std::function<bool(uint16_t)> &allowed);

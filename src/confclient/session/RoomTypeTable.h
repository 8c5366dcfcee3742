// The room types: each code's text key, its pane count and, for the codes the room-type picker
// offers, its group, button, menu command and button pictures. Codes 5 and 9 and the codes above
// 34 other than 50 do not exist.
#pragma once

#include <array>
#include <cstdint>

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

/*
 * Keeps one constant table of room types and answers lookups on it by code or by menu command. The
 * picker layout builds on the same table: it goes through the grid, VGA and wide groups in turn,
 * places the allowed types of each in two rows and moves down one band for each group that placed
 * something. Lookups are linear and return pointers into the table, so callers share the rows and
 * never own them.
 */
#include "RoomTypeTable.h"

#include <algorithm>
#include <iterator>

namespace {
using G = RoomTypeGroup;
// The columns follow RoomTypeRow: code, text key, panes, group, button, menu command, pictures.
// Several NotPlaced rows share their pictures with the VGA row of equal pane count, as 3 does with
// 2, but every row has its own button and menu command. Menu commands must stay unique, since
// RoomTypeOfCommand returns the first match.
constexpr RoomTypeRow kRoomTypes[] = {
    {1, L"IDS_ROOMTYPE_SEMINAR", 2, G::Grid, 1476, 32826, {10370, 11332, 10371}},
    {2, L"IDS_ROOMTYPE_4VIDEO_VGA", 4, G::Vga, 1483, 32827, {10360, 11322, 10361}},
    {3, L"IDS_ROOMTYPE_4VIDEO", 4, G::NotPlaced, 1466, 32851, {10360, 11322, 10361}},
    {4, L"IDS_ROOMTYPE_9VIDEO", 9, G::Grid, 1468, 32829, {10362, 11324, 10363}},
    {6, L"IDS_ROOMTYPE_16VIDEO", 16, G::Grid, 1471, 32831, {10364, 11327, 10365}},
    {7, L"IDS_ROOMTYPE_43VIDEO", 43, G::Grid, 1475, 32832, {10366, 11331, 10367}},
    {8, L"IDS_ROOMTYPE_DOCUMENT", 0, G::Grid, 1477, 32833, {10368, 11333, 10369}},
    {10, L"IDS_ROOMTYPE_2VIDEO_VGA", 2, G::Vga, 1481, 32834, {10587, 11321, 10588}},
    {11, L"IDS_ROOMTYPE_3VIDEO", 3, G::Vga, 1482, 32844, {11174, 11413, 11173}},
    {12, L"IDS_ROOMTYPE_1VIDEO", 1, G::NotPlaced, 1464, 32849, {10589, 11320, 10590}},
    {13, L"IDS_ROOMTYPE_1VIDEO_VGA", 1, G::Vga, 1480, 32836, {10589, 11320, 10590}},
    {14, L"IDS_ROOMTYPE_6VIDEO_VGA", 6, G::Vga, 1484, 32837, {10973, 11323, 10974}},
    {15, L"IDS_ROOMTYPE_10VIDEO_VGA", 10, G::Vga, 1485, 32838, {10975, 11325, 10976}},
    {16, L"IDS_ROOMTYPE_13VIDEO_VGA", 13, G::Vga, 1486, 32839, {10977, 11326, 10978}},
    {17, L"IDS_ROOMTYPE_25VIDEO", 25, G::Grid, 1472, 32840, {10979, 11328, 10980}},
    {18, L"IDS_ROOMTYPE_30VIDEO", 30, G::Grid, 1473, 32841, {10981, 11329, 10982}},
    {19, L"IDS_ROOMTYPE_36VIDEO", 36, G::Grid, 1474, 32842, {10983, 11330, 10984}},
    {20, L"IDS_ROOMTYPE_2VIDEO_16TO9", 2, G::Wide, 1491, 32845, {11280, 11336, 11281}},
    {21, L"IDS_ROOMTYPE_10VIDEO_16TO9", 10, G::Wide, 1492, 32846, {11282, 11337, 11279}},
    {22, L"IDS_ROOMTYPE_1VIDEO_16TO9", 1, G::Wide, 1490, 32847, {11284, 11335, 11283}},
    {23, L"IDS_ROOMTYPE_10VIDEO_2_16TO9", 10, G::Wide, 1493, 32848, {11286, 11338, 11285}},
    {24, L"IDS_ROOMTYPE_2VIDEO", 2, G::NotPlaced, 1465, 32850, {10587, 11321, 10588}},
    {25, L"IDS_ROOMTYPE_6VIDEO", 6, G::NotPlaced, 1467, 32852, {10973, 11323, 10974}},
    {26, L"IDS_ROOMTYPE_10VIDEO", 10, G::NotPlaced, 1469, 32853, {10975, 11325, 10976}},
    {27, L"IDS_ROOMTYPE_13VIDEO", 13, G::NotPlaced, 1470, 32854, {10977, 11326, 10978}},
    {28, L"IDS_ROOMTYPE_19VIDEO", 19, G::Grid, 1478, 32855, {11347, 11351, 11348}},
    {29, L"IDS_ROOMTYPE_22VIDEO", 22, G::Grid, 1479, 32856, {11349, 11352, 11350}},
    {30, L"IDS_ROOMTYPE_5VIDEO", 5, G::Vga, 1488, 32857, {10487, 10488, 10489}},
    {31, L"IDS_ROOMTYPE_7VIDEO", 7, G::Vga, 1489, 32858, {10490, 10491, 10492}},
    {32, L"IDS_ROOMTYPE_33VIDEO", 33, G::Grid, 1545, 33011, {11542, 11544, 11543}},
    {33, L"IDS_ROOMTYPE_46VIDEO", 46, G::Grid, 1547, 33012, {11545, 11547, 11546}},
    {34, L"IDS_ROOMTYPE_49VIDEO", 49, G::Grid, 1548, 33013, {11548, 11550, 11549}},
    {50, L"IDS_ROOMTYPE_PIP", 2, G::Vga, 1487, 32843, {10732, 11334, 10733}},
};
} // namespace

const RoomTypeRow *FindRoomType(uint16_t code) {
    for (const RoomTypeRow &row : kRoomTypes)
        if (row.code == code)
            return &row;
    return nullptr;
}

uint16_t VideoPaneCount(uint16_t code) {
    const RoomTypeRow *row = FindRoomType(code);
    // The value for an unknown code cannot be 0, because the document room, type 8, really has 0
    // panes.
    return row ? row->panes : 65535;
}

const RoomTypeRow *RoomTypeRows(size_t &count) {
    count = std::size(kRoomTypes);
    return kRoomTypes;
}

// Returning 0 for no match is unambiguous because no row uses code 0.
uint16_t RoomTypeOfCommand(uint16_t menuCommand) {
    for (const RoomTypeRow &row : kRoomTypes)
        if (row.menuCommand == menuCommand)
            return row.code;
    return 0;
}

namespace {
// Places one group starting at y and returns how many of its types are allowed. y is a copy, so
// the step to the second row stays inside this call and the caller moves on to the next band
// itself.
template <size_t N>
int PlaceGroup(const std::array<uint16_t, N> &types, int y, const std::function<bool(uint16_t)> &allowed,
               PickerLayout &layout) {
    int n = 0;
    // The allowed types are counted ahead of placing, because the row break depends on the total.
    // The callback is thus asked twice for each type and must give the same answer both times.
    for (uint16_t type : types)
        n += allowed(type) ? 1 : 0;
    // The first row ends after this column: ceil(n / 2) buttons.
    const int lastOfFirstRow = n % 2 == 0 ? n / 2 - 1 : n / 2;
    // With 5 allowed types the first row ends after column 2, giving rows of 3 and 2; with 4 it
    // ends after column 1, giving 2 and 2.
    int column = 0;
    for (uint16_t type : types) {
        const RoomTypeRow *row = FindRoomType(type);
        PickerButton b;
        b.type = type;
        b.button = row ? row->button : 0;
        b.shown = allowed(type);
        if (b.shown) {
            b.x = kPickerCellWidth * column + 20;
            b.y = y;
            // With an even count the last button of the second row meets this test as well; the
            // extra step of y then affects nothing, as no button follows.
            if (column == lastOfFirstRow) {
                column = 0;
                y += kPickerCellHeight;
            } else {
                ++column;
            }
            // The edge is that of the cell: column 0 starts at x 20 and reaches 100, column 2
            // starts at 180 and reaches 260. The maximum is kept across all groups.
            layout.rightEdge = std::max(layout.rightEdge, b.x + kPickerCellWidth);
        }
        // Hidden types are added too, with shown false and position 0, 0, so the caller learns
        // about every grouped button.
        layout.buttons.push_back(b);
    }
    return n;
}
} // namespace

PickerLayout LayoutRoomTypePicker(const std::function<bool(uint16_t)> &allowed) {
    // Two rows of 65 and a gap of 5 make a band of 135, even if the group fills only one row. Two
    // groups in use give a height of 5 + 2 * 135 = 275.
    constexpr int kBand = 2 * kPickerCellHeight + 5;
    PickerLayout layout;
    int y = 5;
    layout.height = 5;
    for (int group = 0; group < 3; ++group) {
        const int n = group == 0   ? PlaceGroup(kGridRoomTypes, y, allowed, layout)
                      : group == 1 ? PlaceGroup(kVgaRoomTypes, y, allowed, layout)
                                   : PlaceGroup(kWideRoomTypes, y, allowed, layout);
        // A group without allowed types takes no band, so the next one moves up into its place.
        if (n > 0) {
            y += kBand;
            layout.height += kBand;
        }
    }
    return layout;
}

/*
 * Finds the text key for a room type's name by walking a constant table of code and key pairs
 * until the code matches. It holds no state, and a code without an entry gives null, which callers
 * must check before loading the text.
 */
#include "RoomTypeKeys.h"

#include <array>
#include <utility>

namespace {
// The array size is written out, so a new entry needs the count raised too. The keys are string
// literals, so a returned pointer stays valid for the whole run and must not be freed.
constexpr std::array<std::pair<WORD, const wchar_t *>, 33> kRoomTypeKeys{{
    {1, L"IDS_ROOMTYPE_SEMINAR"},
    {2, L"IDS_ROOMTYPE_4VIDEO_VGA"},
    {3, L"IDS_ROOMTYPE_4VIDEO"},
    {4, L"IDS_ROOMTYPE_9VIDEO"},
    {6, L"IDS_ROOMTYPE_16VIDEO"},
    {7, L"IDS_ROOMTYPE_43VIDEO"},
    {8, L"IDS_ROOMTYPE_DOCUMENT"},
    {10, L"IDS_ROOMTYPE_2VIDEO_VGA"},
    {11, L"IDS_ROOMTYPE_3VIDEO"},
    {12, L"IDS_ROOMTYPE_1VIDEO"},
    {13, L"IDS_ROOMTYPE_1VIDEO_VGA"},
    {14, L"IDS_ROOMTYPE_6VIDEO_VGA"},
    {15, L"IDS_ROOMTYPE_10VIDEO_VGA"},
    {16, L"IDS_ROOMTYPE_13VIDEO_VGA"},
    {17, L"IDS_ROOMTYPE_25VIDEO"},
    {18, L"IDS_ROOMTYPE_30VIDEO"},
    {19, L"IDS_ROOMTYPE_36VIDEO"},
    {20, L"IDS_ROOMTYPE_2VIDEO_16TO9"},
    {21, L"IDS_ROOMTYPE_10VIDEO_16TO9"},
    {22, L"IDS_ROOMTYPE_1VIDEO_16TO9"},
    {23, L"IDS_ROOMTYPE_10VIDEO_2_16TO9"},
    {24, L"IDS_ROOMTYPE_2VIDEO"},
    {25, L"IDS_ROOMTYPE_6VIDEO"},
    {26, L"IDS_ROOMTYPE_10VIDEO"},
    {27, L"IDS_ROOMTYPE_13VIDEO"},
    {28, L"IDS_ROOMTYPE_19VIDEO"},
    {29, L"IDS_ROOMTYPE_22VIDEO"},
    {30, L"IDS_ROOMTYPE_5VIDEO"},
    {31, L"IDS_ROOMTYPE_7VIDEO"},
    {32, L"IDS_ROOMTYPE_33VIDEO"},
    {33, L"IDS_ROOMTYPE_46VIDEO"},
    {34, L"IDS_ROOMTYPE_49VIDEO"},
    {50, L"IDS_ROOMTYPE_PIP"},
}};
} // namespace

const wchar_t *RoomTypeTextKey(WORD roomType) {
    for (const auto &[type, key] : kRoomTypeKeys)
        if (type == roomType)
            return key;
    return nullptr;
}

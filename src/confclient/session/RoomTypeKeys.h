// The text key of a room type's name ("IDS_ROOMTYPE_..."), the name the room control window and
// the room-type picker show.
#pragma once

#include <windows.h>

// Null for a code that names no room type (0, 5, 9, 35 to 49, above 50).
const wchar_t *RoomTypeTextKey(WORD roomType);

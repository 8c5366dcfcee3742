// Resource numbers the client loads from the language resource library. Shared with the
// stand-in library's .rc, so keep it to macros windres can read.
#pragma once

#define IDD_CONFCLIENT_DIALOG 102
#define IDI_APP_ICON 128
#define IDR_ROOM_LAYOUT 10505
#define IDR_TEXT_TABLE 10506

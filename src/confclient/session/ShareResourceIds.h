// Templates and controls of the desktop-share window and the room-type picker. Shared with the
// stand-in library's .rc, so keep it to macros windres can read.
#pragma once

#define IDD_DESKTOPSHARE 398
#define IDI_DESKTOPSHARE 10572
#define IDD_CONFTYPESELECT 483
// Picker buttons: 1464 to 1493 and 1545, 1547, 1548, one per room type (RoomTypeTable).
#define IDC_CONFTYPE_FIRST 1464
#define IDC_CONFTYPE_LAST 1493
#define IDC_CONFTYPE_33 1545
#define IDC_CONFTYPE_46 1547
#define IDC_CONFTYPE_49 1548

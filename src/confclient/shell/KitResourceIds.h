// Resource numbers of the control kit in the language resource library. Shared with the
// stand-in library's kit.rc2, so keep it to macros windres can read.
#pragma once

#define IDD_SPLASH 141
#define IDD_SLIDER 389
#define IDC_SLIDER_THUMB 1220

// The player's position bar: thumb images and the bar's picture.
#define IDB_PLAYER_THUMB_NORMAL 10417
#define IDB_PLAYER_THUMB_PRESSED 10428
#define IDB_PLAYER_THUMB_HOVER 10429
#define IDR_BACK_PLAYERPOS_BAR 10452
#define IDR_BACK_INTRO 10453

// Cursors: the bitmap buttons' hand and the video-pane drag.
#define IDC_KIT_HAND 10930
#define IDC_KIT_DRAG 10353

// Kit button images in every state, a level-meter bar and menu pictures, used by the kit's own
// windows and its tests.
#define IDB_KIT_BUTTON_NORMAL 39001
#define IDB_KIT_BUTTON_PRESSED 39002
#define IDB_KIT_BUTTON_HOVER 39003
#define IDB_KIT_BUTTON_DISABLED 39004
#define IDB_KIT_BUTTON_CHECKED 39005
#define IDB_KIT_METER_BAR 39006
#define IDB_KIT_MENU_PICTURE 39007
#define IDB_KIT_MENU_PICTURE_HI 39008
#define IDB_KIT_MENU_SMALL 39009

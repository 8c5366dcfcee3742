// Templates and control ids of the video windows in the language resource library. Shared with
// the stand-in library's neighbours.rc2, so keep it to macros windres can read.
#pragma once

#define IDD_SVIDEO 134
#define IDD_RVIDEO 135
#define IDD_ROOM_VIDEOVIEW 138
#define IDD_SETTING 387
#define IDD_PLAYER 388
#define IDD_AVSETTING 390
#define IDD_CAMCONTROL 452
#define IDD_VIDEOVIEW_TOP 471

// The record player: open, play, pause, stop, convert, the three speeds, the state indicators,
// the total length (hours, minutes, seconds) and the title.
#define IDC_PLAYER_OPEN 1201
#define IDC_PLAYER_PLAY 1202
#define IDC_PLAYER_STOP 1203
#define IDC_PLAYER_PAUSE 1204
#define IDC_PLAYER_HOURS 1205
#define IDC_PLAYER_SECONDS 1206
#define IDC_PLAYER_MINUTES 1207
#define IDC_PLAYER_TITLE 1214
#define IDC_PLAYER_STOPPED 1215
#define IDC_PLAYER_PLAYING 1216
#define IDC_PLAYER_PAUSED 1217
#define IDC_PLAYER_CONVERT 20040
#define IDC_PLAYER_SPEED1 20041
#define IDC_PLAYER_SPEED2 20042
#define IDC_PLAYER_SPEED4 20043
// The player's button pictures: normal, pressed, hover.
#define IDB_PLAYER_OPEN 10399
#define IDB_PLAYER_PAUSE 10402
#define IDB_PLAYER_PLAY 10405
#define IDB_PLAYER_STOP 10408
#define IDB_PLAYER_CONVERT_NORMAL 11431
#define IDB_PLAYER_CONVERT_PRESSED 11432
#define IDB_PLAYER_CONVERT_HOVER 11418
#define IDB_PLAYER_SPEED1 11419
#define IDB_PLAYER_SPEED2 11423
#define IDB_PLAYER_SPEED4 11427

// The own video window: the place of the video send control.
#define IDC_SVIDEO_CONTROL 1011

// The title strip: its title and its presentation, minimise, maximise, restore and close buttons.
#define IDC_TOP_TITLE 1357
#define IDC_TOP_PRESENTATION 1414
#define IDC_TOP_MINIMIZE 1006
#define IDC_TOP_MAXIMIZE 1410
#define IDC_TOP_RESTORE 1411
#define IDC_TOP_CLOSE 1003

// A received-video pane: the place of the video receive control.
#define IDC_RVIDEO_CONTROL 1012

// The video grid: close (kept hidden), pop out, minimise, visible video count, collapse, title,
// opacity.
#define IDC_GRID_CLOSE 1062
#define IDC_GRID_POPOUT 1389
#define IDC_GRID_MINIMIZE 1006
#define IDC_GRID_COUNT 1427
#define IDC_GRID_COLLAPSE 1388
#define IDC_GRID_TITLE 1357
#define IDC_GRID_OPACITY 1433

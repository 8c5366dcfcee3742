// Templates and control ids of the participant windows in the language resource library. Shared
// with the stand-in library's neighbours.rc2, so keep it to macros windres can read.
#pragma once

#define IDD_ROOM_TXTCHAT 132
#define IDD_ROOM_USERLIST 133
#define IDD_MESSENGER 383

// The participant list: the list, the title with the count, the find box, the expand, float and
// options buttons, find next, close the find box, the transparency slider.
#define IDC_USERLIST_LIST 1000
#define IDC_USERLIST_TITLE 1153
#define IDC_USERLIST_FIND 1157
#define IDC_USERLIST_EXPAND 1387
#define IDC_USERLIST_FLOAT 1007
#define IDC_USERLIST_OPTIONS 1409
#define IDC_USERLIST_FINDNEXT 20045
#define IDC_USERLIST_FINDCLOSE 33003
#define IDC_USERLIST_ALPHA 1435

// The room chat: the output, the input line, the title, the expand, colour, save, float and
// chat on/off buttons, the transparency slider.
#define IDC_CHAT_OUTPUT 1017
#define IDC_CHAT_INPUT 1019
#define IDC_CHAT_TITLE 1383
#define IDC_CHAT_POPUP 1386
#define IDC_CHAT_COLOR 1043
#define IDC_CHAT_SAVE 1044
#define IDC_CHAT_FLOAT 1007
#define IDC_CHAT_ONOFF 1439
#define IDC_CHAT_ALPHA 1434

// The one-to-one messenger: the hidden title strip, the peer's name, the history, the input,
// save, send a file, invite, minimise, maximise, restore and close; the transfer bar's template,
// its file name and its bar.
#define IDC_MSG_TITLE 1069
#define IDC_MSG_PEERNAME 1033
#define IDC_MSG_HISTORY 1017
#define IDC_MSG_INPUT 1064
#define IDC_MSG_SAVE 1065
#define IDC_MSG_FILESEND 1041
#define IDC_MSG_INVITE 1040
#define IDC_MSG_MINIMIZE 1006
#define IDC_MSG_MAXIMIZE 1061
#define IDC_MSG_RESTORE 1063
#define IDC_MSG_CLOSE 1062
#define IDD_FILESPROGRESS 382
#define IDC_FILESPROGRESS_NAME 1075
#define IDC_FILESPROGRESS_BAR 382

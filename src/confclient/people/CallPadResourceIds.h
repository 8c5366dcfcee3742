// Template and control ids of the dial pad in the language resource library. Shared with the
// stand-in library's callpad.rc2, so keep it to macros windres can read.
#pragma once

#define IDD_CALLPAD 11050

#define IDC_CALLPAD_TITLE 1033
#define IDC_CALLPAD_DISPLAY 10075
#define IDC_CALLPAD_BACKSPACE 10090
// Digit keys '0'..'9', then '*' (or '.'), then '#'.
#define IDC_CALLPAD_KEY0 10056
#define IDC_CALLPAD_KEYSTAR 10066
#define IDC_CALLPAD_KEYHASH 10067
#define IDC_CALLPAD_VOICE 10070
#define IDC_CALLPAD_VIDEO 10069
#define IDC_CALLPAD_HANGUP 11158
#define IDC_CALLPAD_CLOSE 20004
#define IDC_CALLPAD_TAB_KEYS 10080
#define IDC_CALLPAD_TAB_BOOK 10079
#define IDC_CALLPAD_TAB_WEB 10094
#define IDC_CALLPAD_ADDNUMBER 1455
#define IDC_CALLPAD_BOOK 1454
#define IDC_CALLPAD_WEB 1020

// The add-number panel under the phone book (template 479).
#define IDD_PHONEADD 479
#define IDC_PHONEADD_NAMELABEL 1010
#define IDC_PHONEADD_NAME 1120
#define IDC_PHONEADD_CLOSE 1122
#define IDC_PHONEADD_KIND 1457
#define IDC_PHONEADD_NUMBER 1459
#define IDC_PHONEADD_KINDLABEL 1460
#define IDC_PHONEADD_NUMBERLABEL 1462
// The phone book's context menu.
#define IDM_PHONEBOOK_ADD 32978
#define IDM_PHONEBOOK_DELETE 32980

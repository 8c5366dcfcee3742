// Templates and control ids of the whiteboard's tool windows in the language resource library.
// Shared with the stand-in library's templates, so keep it to macros windres can read.
#pragma once

#define IDD_WHITEBOARD 101
#define IDD_AGENDA_LIST 449
#define IDD_UPLOAD_STATE 453
#define IDD_EBOOK 473
#define IDD_FLOATING_BOARD_TOOL 477
#define IDD_SHARE_DRAW_TOOL 500
#define IDD_VIRTUAL_PRINTER 11051

// The screen annotation palette's buttons.
#define IDC_DRAWTOOL_PEN 20032
#define IDC_DRAWTOOL_HIGHLIGHTER 20033
#define IDC_DRAWTOOL_ERASER 20034
#define IDC_DRAWTOOL_WIDTH 20035
#define IDC_DRAWTOOL_COLOUR 20036
#define IDC_DRAWTOOL_ERASE_ALL 20037
#define IDC_DRAWTOOL_HIDE 20039

// The agenda list's controls: float, delete and show/hide buttons, title, folder tree and
// transparency slider; the tree's image strip.
#define IDC_AGENDA_FLOAT 1007
#define IDC_AGENDA_DELETE 1422
#define IDC_AGENDA_TITLE 1382
#define IDC_AGENDA_POPUP 1385
#define IDC_AGENDA_TREE 1384
#define IDC_AGENDA_SLIDER 1432
#define IDB_AGENDA_IMAGES 10926

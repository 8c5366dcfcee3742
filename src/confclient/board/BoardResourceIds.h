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

// The board's side windows: the floating tool palette, the figure picker, the e-book navigator
// and the page preview.
#define IDD_PAGE_PREVIEW 454
#define IDD_DRAW_FIGURE 504

// The floating palette: dock, page and browser buttons, the tools, the zoom and width menus and
// the pen colours.
#define IDC_BOARDTOOL_DOCK 1528
#define IDC_BOARDTOOL_BACK 1407
#define IDC_BOARDTOOL_FORWARD 1408
#define IDC_BOARDTOOL_HOME 1543
#define IDC_BOARDTOOL_STOP 1542
#define IDC_BOARDTOOL_REFRESH 1544
#define IDC_BOARDTOOL_SCROLL 1389
#define IDC_BOARDTOOL_CHECK 1390
#define IDC_BOARDTOOL_POINTER 1391
#define IDC_BOARDTOOL_PEN 1392
#define IDC_BOARDTOOL_HIGHLIGHTER 1393
#define IDC_BOARDTOOL_TEXT 1394
#define IDC_BOARDTOOL_ERASER 1395
#define IDC_BOARDTOOL_LINE 1396
#define IDC_BOARDTOOL_FIGURE 1397
#define IDC_BOARDTOOL_ERASE_ALL 1398
#define IDC_BOARDTOOL_FONT 1399
#define IDC_BOARDTOOL_ZOOM 1400
#define IDC_BOARDTOOL_WIDTH 1401
#define IDC_BOARDTOOL_GREEN 1402
#define IDC_BOARDTOOL_BLUE 1403
#define IDC_BOARDTOOL_RED 1404
#define IDC_BOARDTOOL_BLACK 1405
#define IDC_BOARDTOOL_COLOUR 1406
#define IDC_BOARDTOOL_WHITE 1541

// The figure picker: six shapes and two lines.
#define IDC_FIGURE_RECTANGLE 1522
#define IDC_FIGURE_CIRCLE 1523
#define IDC_FIGURE_TRIANGLE 1524
#define IDC_FIGURE_FILL_RECTANGLE 1525
#define IDC_FIGURE_FILL_CIRCLE 1526
#define IDC_FIGURE_FILL_TRIANGLE 1527
#define IDC_FIGURE_LINE 1530
#define IDC_FIGURE_HORIZ 1531

// The e-book navigator.
#define IDC_EBOOK_FLOAT 1008
#define IDC_EBOOK_CAPTION 1033
#define IDC_EBOOK_NEXT 1038
#define IDC_EBOOK_PREVIOUS 1039
#define IDC_EBOOK_SLIDER 1436
#define IDC_EBOOK_TITLE 1444
#define IDC_EBOOK_LEVEL 1445
#define IDC_EBOOK_STEP 1446
#define IDC_EBOOK_PAGE 1447
#define IDC_EBOOK_GO 1448
#define IDC_EBOOK_FIRST 1449
#define IDC_EBOOK_POPUP 10055

// The page preview.
#define IDC_PREVIEW_TITLE 1033
#define IDC_PREVIEW_FORWARD 1038
#define IDC_PREVIEW_BACKWARD 1039
#define IDC_PREVIEW_MINIMIZE 1421
#define IDC_PREVIEW_MAXIMIZE 1422
#define IDC_PREVIEW_RESTORE 1423
#define IDC_PREVIEW_CLOSE 1424
#define IDC_PREVIEW_PAGES 1425

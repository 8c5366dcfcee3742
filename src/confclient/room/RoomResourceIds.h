// Template numbers, control ids and menu command ids of the room windows. Shared with the
// stand-in library's room.rc2, so keep it to macros windres can read.
#pragma once

// Templates.
#define IDD_ROOMCTRL 129
#define IDD_ROOMMAINVIEW 130
#define IDD_PROPERTY 243
#define IDD_MANAGETOOL 456
#define IDD_QUESTION 510
#define IDD_MEMO 385
#define IDD_MEDIASHARETOOL 11340
#define IDD_NOTICE 11026
#define IDD_MEDIASHAREVIEW 11339
#define IDD_SECONDVIDEO 1554

// The room frame: the browser, the whiteboard and the edit box that holds the focus and is
// not a typing target.
#define IDC_ROOM_BROWSER 1020
#define IDC_ROOM_BOARD 1023
#define IDC_ROOM_PAGEEDIT 1024

// The room control window's controls: the six menu buttons, camera, talk, mute and the two
// volume sliders, the five view-mode buttons, share and share-floating, board web, web draw and
// the address box, open, presenter, record and layout, the window buttons, the network lamp and
// the title-and-clock text.
#define IDC_RC_FILEMENU 1376
#define IDC_RC_VIEWMENU 1379
#define IDC_RC_DRAWMENU 1378
#define IDC_RC_TOOLMENU 1377
#define IDC_RC_INVITEMENU 1380
#define IDC_RC_CONFCALLMENU 1429
#define IDC_RC_CAMERA 1025
#define IDC_RC_TALK 1029
#define IDC_RC_SPEAKERMUTE 1031
#define IDC_RC_SPEAKERSLIDER 1030
#define IDC_RC_MICSLIDER 1032
#define IDC_RC_VIEW_BOARD 1138
#define IDC_RC_VIEW_VIDEO 1137
#define IDC_RC_VIEW_MEDIASHARE 1136
#define IDC_RC_VIEW_QUESTION 1144
#define IDC_RC_VIEW_SECONDVIDEO 1145
#define IDC_RC_SHARE 1139
#define IDC_RC_SHAREFLOATING 1321
#define IDC_RC_BOARDWEB 1368
#define IDC_RC_WEBDRAW 1369
#define IDC_RC_URLBOX 1413
#define IDC_RC_OPEN 1365
#define IDC_RC_PRESENTER 1362
#define IDC_RC_RECORD 1149
#define IDC_RC_ROOMTYPE 1364
#define IDC_RC_RESTORE 1411
#define IDC_RC_MAXIMIZE 1410
// The close button and the File menu's last item: both leave the room.
#define IDC_RC_CLOSE 1003
#define IDC_RC_MINIMIZE 1006
#define IDC_RC_PRESENTATION 1414
#define IDC_RC_NETLAMP 1416
#define IDC_RC_TITLE 1033

// The camera button's images (normal, checked, hover, disabled): on, off, and no camera.
#define IDB_RC_CAMERA_OFF 201
#define IDB_RC_CAMERA_OFF_CHECKED 202
#define IDB_RC_CAMERA_OFF_HOVER 203
#define IDB_RC_CAMERA_DISABLED 204
#define IDB_RC_CAMERA_ON 205
#define IDB_RC_CAMERA_ON_CHECKED 206
#define IDB_RC_CAMERA_ON_HOVER 207
#define IDB_RC_CAMERA_NONE 208
// The network lamp: normal, bad, worst.
#define IDB_RC_LAMP_NORMAL 10917
#define IDB_RC_LAMP_BAD 10918
#define IDB_RC_LAMP_WORST 10919

// Menu commands of the room control window. The view items, the record item and the
// presentation item share their buttons' ids.
#define IDM_RC_SETTINGS 1148
#define IDM_RC_RECORD 1149
#define IDM_RC_PRESENTATION 1414
#define IDM_RC_PROPERTY 32822
#define IDM_RC_SERVERRECORD 32901
#define IDM_RC_FLOATINGVIDEO 32971
#define IDM_RC_PUSHFILE 32786
#define IDM_RC_OPENFILE 32916
#define IDM_RC_SHARE 32906
#define IDM_RC_PRESENTER 32907
#define IDM_RC_LECTURE_START 32908
#define IDM_RC_LECTURE_END 32909
#define IDM_RC_VIEW_VIDEO 1137
#define IDM_RC_VIEW_BOARD 1138
#define IDM_RC_VIEW_MEDIASHARE 1136
#define IDM_RC_VIEW_QUESTION 1144
#define IDM_RC_VIEW_SECONDVIDEO 1145
#define IDM_RC_BOARDWEB 1368
#define IDM_RC_WEBDRAW 1369
#define IDM_RC_PREVIOUSPAGE 1039
#define IDM_RC_NEXTPAGE 1038
#define IDM_RC_CAPTURE 32927
#define IDM_RC_SAVE 32917
#define IDM_RC_PRINT 32963
// Items of this client without a fixed number of their own, kept clear of the numbered ones.
#define IDM_RC_SHAREWINDOW 33100
#define IDM_RC_WINDOWSTATE 33101
#define IDM_RC_ZOOM_25 32941
#define IDM_RC_ZOOM_FITWIDTH 32949
#define IDM_RC_ZOOM_FITPAGE 32950
#define IDM_RC_ROOMTYPE 32968
#define IDM_RC_ZOOM_CUSTOM 32987
#define IDM_RC_MEDIA_OPEN 20013
#define IDM_RC_MEDIA_PLAY 20014
#define IDM_RC_MEDIA_PAUSE 20015
#define IDM_RC_MEDIA_STOP 20016
#define IDM_RC_MEDIA_PREVIOUS 20017
#define IDM_RC_MEDIA_NEXT 20018
#define IDM_RC_MEDIA_MUTE 20019

// Share targets of the share-target popup: 1234 the whole desktop, 1234 + n the others.
#define IDM_RC_SHARETARGET 1234

// The side column's show/hide button.
#define IDC_MT_SHOWHIDE 1426
// The question pane's web browser.
#define IDC_QUESTION_BROWSER 1020
// The sink popup of the side column's button: everyone's side pane, or only the own.
#define IDM_SINKMENU_SINK 32972
#define IDM_SINKMENU_PERSONAL 32973
// The room properties' controls: room/PropertyIds.h.

// The media-share tool bar.
#define IDC_MS_PLAY 20014
#define IDC_MS_PAUSE 20015
#define IDC_MS_STOP 20016
#define IDC_MS_OPEN 20013
#define IDC_MS_MUTE 20019
#define IDC_MS_TIME 20022
#define IDC_MS_TITLE 20023
#define IDC_MS_SEEK 20024
#define IDC_MS_VOLUME 20025

// The memo: its rich text, the menu, minimise and close buttons.
#define IDC_MEMO_EDIT 1140
#define IDC_MEMO_MENU 1141
#define IDC_MEMO_MINIMIZE 1006
#define IDC_MEMO_CLOSE 1040

// The desktop-share bar: the draw-tool check button, the stop button, the label.
#define IDC_NOTICE_DRAWTOOL 20012
#define IDC_NOTICE_STOP 1530
#define IDC_NOTICE_LABEL 1533

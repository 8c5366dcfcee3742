// Template numbers, control ids and menu command ids of the room windows. Shared with the
// stand-in library's room.rc2, so keep it to macros windres can read.
#pragma once

// Templates.
#define IDD_ROOMCTRL 129
#define IDD_ROOMMAINVIEW 130
#define IDD_PROPERTY 243
#define IDD_MANAGETOOL 456
#define IDD_QUESTION 510
#define IDD_MEMO 512
#define IDD_MEDIASHARETOOL 11340
#define IDD_NOTICE 11026
#define IDD_MEDIASHAREVIEW 11339
#define IDD_SECONDVIDEO 1554

// The room frame: the whiteboard placeholder and the edit box that is not a typing target.
#define IDC_ROOM_BOARD 1023
#define IDC_ROOM_PAGEEDIT 1024

// The room control window's controls.
#define IDC_RC_TALK 1029
#define IDC_RC_SPEAKERMUTE 1031
#define IDC_RC_FILEMENU 1376
#define IDC_RC_TOOLMENU 1377
#define IDC_RC_DRAWMENU 1378
#define IDC_RC_VIEWMENU 1379
#define IDC_RC_CAMERA 2101
#define IDC_RC_RECORD 2102
#define IDC_RC_SHARE 2103
#define IDC_RC_SHAREWINDOW 2104
#define IDC_RC_PRESENTER 2105
#define IDC_RC_OPEN 2106
#define IDC_RC_ROOMTYPE 2107
#define IDC_RC_MICSLIDER 2108
#define IDC_RC_SPEAKERSLIDER 2109
#define IDC_RC_NETLAMP 2110
#define IDC_RC_CLOCK 2111
#define IDC_RC_CONFNAME 2112
#define IDC_RC_MAXIMIZE 2113
#define IDC_RC_RESTORE 2114
#define IDC_RC_VIEW_VIDEO 2115
#define IDC_RC_VIEW_BOARD 2116
#define IDC_RC_VIEW_MEDIASHARE 2117
#define IDC_RC_VIEW_QUESTION 2118
#define IDC_RC_VIEW_SECONDVIDEO 2119
#define IDC_RC_SHAREFLOATING 2120
#define IDC_RC_RECORD2 2121
#define IDC_RC_HELPMENU 2122
#define IDC_RC_WINDOWMENU 2123

// Menu commands of the room control window.
#define IDM_RC_SETTINGS 1148
#define IDM_RC_RECORD 1149
#define IDM_RC_PRESENTATION 1414
#define IDM_RC_PROPERTY 32822
#define IDM_RC_SERVERRECORD 32901
#define IDM_RC_FLOATINGVIDEO 32902
#define IDM_RC_PUSHFILE 32903
#define IDM_RC_OPENFILE 32904
// The close button and the File menu's last item: both leave the room.
#define IDC_RC_CLOSE 1003
#define IDM_RC_SHARE 32906
#define IDM_RC_PRESENTER 32907
#define IDM_RC_LECTURE_START 32908
#define IDM_RC_LECTURE_END 32909
#define IDM_RC_SHAREWINDOW 32910
#define IDM_RC_SHAREFLOATING 32911
#define IDM_RC_VIEW_VIDEO 32912
#define IDM_RC_VIEW_BOARD 32913
#define IDM_RC_VIEW_MEDIASHARE 32914
#define IDM_RC_VIEW_QUESTION 32915
#define IDM_RC_VIEW_SECONDVIDEO 32916
#define IDM_RC_ZOOM_25 32941
#define IDM_RC_ZOOM_FITWIDTH 32949
#define IDM_RC_ZOOM_FITPAGE 32950
#define IDM_RC_ROOMTYPE 32968
#define IDM_RC_WINDOWSTATE 32971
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
// The printed-document window's command to hide itself.
#define IDM_PRINTVIEW_HIDE 1410

// The room properties' four option checks and frame-rate controls.
#define IDC_PR_OPTION1 1242
#define IDC_PR_OPTION2 1243
#define IDC_PR_OPTION3 1495
#define IDC_PR_OPTION4 1496
#define IDC_PR_FRAMERATE 2205
#define IDC_PR_FRAMERATETEXT 2206
#define IDC_PR_VIDEOSETTING 2207

// The media-share tool bar.
#define IDC_MS_PLAY 20014
#define IDC_MS_PAUSE 20015
#define IDC_MS_STOP 20016
#define IDC_MS_OPEN 20013
#define IDC_MS_POSITION 2301
#define IDC_MS_VOLUME 2302
#define IDC_MS_TITLE 2303
#define IDC_MS_TIME 2304

// The memo.
#define IDC_MEMO_EDIT 2401

// The notice bar's text.
#define IDC_NOTICE_TEXT 2501

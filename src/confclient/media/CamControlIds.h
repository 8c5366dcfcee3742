// Control ids and pictures of the camera control pad (template 452). Shared with the stand-in
// library's campad.rc2, so keep it to macros windres can read.
#pragma once

#define IDC_CAM_UP 1363
#define IDC_CAM_LEFT 1364
#define IDC_CAM_RIGHT 1365
#define IDC_CAM_DOWN 1366
#define IDC_CAM_ZOOMIN 1367
#define IDC_CAM_ZOOMOUT 1368
#define IDC_CAM_PRESET1 1369
#define IDC_CAM_PRESET2 1370
#define IDC_CAM_PRESET3 1371
#define IDC_CAM_PRESET4 1372
#define IDC_CAM_PRESET5 1373
#define IDC_CAM_PRESET6 1374
#define IDC_CAM_PRESETMENU 1375

#define IDR_CAM_BACK 10734

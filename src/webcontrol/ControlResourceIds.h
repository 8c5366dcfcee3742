// Resource ids of the web control library, shared by BLWebManager.rc and the code.
#pragma once

#define IDS_CONTROL_TYPE 1
#define IDS_PROPPAGE_TYPE 2
#define IDS_PROPPAGE_CAPTION 200

#define IDB_TOOLBOX 1
#define IDI_CONTROL 1

#define IDD_ABOUTBOX 1
#define IDC_ABOUT_TEXT 101
#define IDD_PROPPAGE 200
#define IDC_PROPPAGE_TEXT 201

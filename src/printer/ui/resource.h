// Resources of the printer interface library (VLVIPui.rc).
#pragma once

#define IDD_DOCUMENT_PAGE 107
#define IDD_DEVICE_PAGE 108

#define IDC_PAGE_TEXT 1001

#define IDS_PROGRAM_NOT_FOUND 1
#define IDS_SEND_FAILED 2
#define IDS_PRINT_ERROR 3

// Template 400, the remote audio dialog, and its control ids.
#pragma once

// Numbers that the code passes to GetDlgItem to reach the dialog's controls; each has to agree
// with the id the dialog template gives that control.
#define IDD_SETTINGDLG_QUICK 400
#define IDC_RA_CAPTION 1010
#define IDC_RA_CLOSE 1437
#define IDC_RA_AUDIOHEADER 1192
#define IDC_RA_MUTE 1031
#define IDC_RA_SPEAKER 1343
#define IDC_RA_TALK 1029
#define IDC_RA_MIC 1342
#define IDC_RA_BOOST 1196
#define IDC_RA_VIDEOHEADER 1193
#define IDC_RA_RATELABEL 1168
#define IDC_RA_RATEMIN 1228
#define IDC_RA_RATEMAX 1229
#define IDC_RA_RATE 1174
#define IDC_RA_RATEVALUE 1199
#define IDC_RA_VIDEOSTOP 1438

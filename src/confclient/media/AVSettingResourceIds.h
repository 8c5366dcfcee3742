// Templates, control ids and pictures of the audio and video setup wizard and its five pages in
// the language resource library. Shared with the stand-in library's avsetting.rc2, so keep it to
// macros windres can read.
#pragma once

// The wizard frame (IDD_AVSETTING 390 in MediaResourceIds.h) and its pages, step 1 to 5.
#define IDD_AVSTEP_01 391
#define IDD_AVSTEP_02 393
#define IDD_AVSTEP_03 394
#define IDD_AVSTEP_04 395
#define IDD_AVSTEP_05 396

// The frame's buttons (Cancel is IDCANCEL, Finish is IDOK).
#define IDC_AVSETTING_PREV 1256
#define IDC_AVSETTING_NEXT 1257

// Step 1: introduction.
#define IDC_STEP01_TEXT 1258
#define IDC_STEP01_NEXT_HINT 1262

// Step 2: speaker test.
#define IDC_STEP02_SLIDER 392
#define IDC_STEP02_TEXT 1264
#define IDC_STEP02_SLIDER_CAPTION 1300
#define IDC_STEP02_NEXT_HINT 10044
#define IDC_STEP02_DEVICES 1297
#define IDC_STEP02_LISTEN 1303

// Step 3: microphone test.
#define IDC_STEP03_SLIDER 1276
#define IDC_STEP03_TEXT 1272
#define IDC_STEP03_SLIDER_CAPTION 1302
#define IDC_STEP03_NEXT_HINT 1279
#define IDC_STEP03_LISTEN 1304
#define IDC_STEP03_AUTOSELECT 1180
#define IDC_STEP03_BOOST 1551
#define IDC_STEP03_METER 1277
#define IDC_STEP03_DEVICES 1298

// Step 4: camera test. The preview is the send-video control in place of 1011.
#define IDC_STEP04_PREVIEW 1011
#define IDC_STEP04_LOADING 1284
#define IDC_STEP04_NEXT_HINT 1285
#define IDC_STEP04_SIZE_CAPTION 20029
#define IDC_STEP04_CROSSBAR_CAPTION 20030
#define IDC_STEP04_CAMERAS 1281
#define IDC_STEP04_CROSSBAR 20007
#define IDC_STEP04_SIZES 20026
#define IDC_STEP04_SETTINGS 1299

// Step 5: summary.
#define IDC_STEP05_TITLE 1286
#define IDC_STEP05_CAPTIONS 1287
#define IDC_STEP05_RESULTS 1288
#define IDC_STEP05_END 1296

// Pictures: background, icon, frame buttons (normal, selected, hover, disabled), page controls.
#define IDR_AVSETTING_BACK 10515
#define IDI_AVSETTING 380
#define IDB_AVNEXT_NORMAL 10528
#define IDB_AVNEXT_SELECTED 10529
#define IDB_AVNEXT_HOVER 10531
#define IDB_AVNEXT_DISABLED 10530
#define IDB_AVPREV_NORMAL 10521
#define IDB_AVPREV_SELECTED 10522
#define IDB_AVPREV_HOVER 10524
#define IDB_AVPREV_DISABLED 10523
#define IDB_AVCANCEL_NORMAL 10005
#define IDB_AVCANCEL_SELECTED 10001
#define IDB_AVCANCEL_HOVER 10002
#define IDB_AVFINISH_NORMAL 10525
#define IDB_AVFINISH_SELECTED 10526
#define IDB_AVFINISH_HOVER 10527
#define IDB_AVSLIDER_CHANNEL 10541
#define IDB_AVSLIDER_THUMB 10519
#define IDB_AVMETER_BAR 10518
#define IDB_AVCHECK_NORMAL 11404
#define IDB_AVCHECK_PRESSED 11405
#define IDB_AVCHECK_DISABLED 11406
#define IDB_AVCAMSET_NORMAL 10536
#define IDB_AVCAMSET_SELECTED 10537
#define IDB_AVCAMSET_HOVER 10539
#define IDB_AVCAMSET_DISABLED 10538
#define IDR_AVNOCAM 11188

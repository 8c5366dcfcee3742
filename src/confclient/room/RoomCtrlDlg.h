// The room control window: menus, toggles, recording and presenter requests. Created by the
// session on room entry (template 129, no parent), destroyed on leave. User-interface thread.
#pragma once

#include "classlib/Dialog.h"

class CMemoDlg;

class CRoomCtrlDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 129;
    static constexpr UINT kServerRecordItem = 32901;
    static constexpr UINT kRecordItem = 1149;
    explicit CRoomCtrlDlg(classlib::CWnd *mainDialog);

    // The end of a local conference record file: 4033 failed, 4034 ended.
    void OnRecordEnd(WORD result);
    void CloseZoomInputDlg();

    CMemoDlg *memoDlg = nullptr;
    BOOL pushSending = FALSE;
    BOOL pushCancel = FALSE;
    BOOL talkWish = FALSE;
    HMENU menu = nullptr;
    UINT networkState = 1;
    UINT roomTypeSwitch = 0;
    UINT shareBusy = 0;
    UINT shareStop = 0;
    int controlBarHeight = 0;
    BOOL recording = FALSE;
};

// The room property dialog (template 243): the current conference's options as four checks,
// its frame-rate slider and the video-setting button. Modeless, owned by the room control
// window, which keeps the one pointer to it; the object deletes itself once its window is gone
// and tells the room control window so. User-interface thread.
#pragma once

#include "room/RoomResourceIds.h"
#include "session/wire/ConfRecords.h"

#include "classlib/Dialog.h"

#include <cstdint>

class CRoomCtrlDlg;

class CPropertyDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = IDD_PROPERTY;
    // The four checks and the bits behind them: bits 20 and 21 of the head's word at 14, bits 0
    // and 2 of its word at 22.
    struct OptionCheck {
        UINT control;
        size_t word;
        uint32_t bit;
    };
    static constexpr OptionCheck kOptionChecks[4] = {{IDC_PR_OPTION1, S_CONFINFOEX::kWord14, 1u << 20},
                                                     {IDC_PR_OPTION2, S_CONFINFOEX::kWord14, 1u << 21},
                                                     {IDC_PR_OPTION3, S_CONFINFOEX::kWord22, 1u << 0},
                                                     {IDC_PR_OPTION4, S_CONFINFOEX::kWord22, 1u << 2}};
    static constexpr UINT kDefaultFrameRate = 5;

    // conference: the record the dialog shows; roomCtrl: told when the window is gone (may be null).
    CPropertyDlg(const S_CONFINFOEX &conference, CRoomCtrlDlg *roomCtrl, classlib::CWnd *owner);

    BOOL Create();
    BOOL OnInitDialog() override;

    // Its four option checks from the current conference's record in the lobby list (the record
    // it was opened for when the list has none).
    void UpdateConfOptionChecks();
    // 0 or a document room: frame-rate controls hidden and 0 shown; else the slider at the
    // session's frame rate (5 when none is set).
    void UpdateFrameRateControls(UINT value);
    // Enabled unless the room is a document room.
    void UpdateVideoSettingButton();

    S_CONFINFOEX conference;
    CRoomCtrlDlg *roomCtrl;
    uint32_t optionChecks = 0;
    BOOL frameRateShown = FALSE;
    UINT frameRateShownValue = 0;
    BOOL videoSettingEnabled = FALSE;

protected:
    void PostNcDestroy() override;
};

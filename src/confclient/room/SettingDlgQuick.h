// The remote audio dialog (template 400): the chief sees and changes one participant's speaker
// and microphone volume, talk and mute switches, microphone boost, video stop and frame rate.
// It only shows and edits: every change goes out at once as a set record (kind 2) of the 13-byte
// remote-setting record through the relay the owner gives (the participant list's), and replies
// (kind 1) come in through SetAudioStatus. Modeless, owned by the participant list, which keeps
// at most one; the object deletes itself once its window is gone. User-interface thread.
#pragma once

#include "room/SettingDlgQuickIds.h"
#include "shell/BLPictureEx.h"
#include "shell/BLStatic.h"
#include "shell/BLToolTipCtrl.h"
#include "shell/BitmapCheckButton.h"
#include "shell/BitmapSlider.h"
#include "shell/HBitmapButton.h"

#include "classlib/Dialog.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CSettingDlg_Quck : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = IDD_SETTINGDLG_QUICK;
    using Record = std::array<uint8_t, 13>;

    CSettingDlg_Quck(const std::wstring &name, classlib::CWnd *parent);
    ~CSettingDlg_Quck() override;

    BOOL Create();
    BOOL OnInitDialog() override;
    void OnOK() override;

    // Fills the dialog from a reply; not valid: every control disabled until the first reply.
    void SetAudioStatus(BOOL valid, const Record &record);
    // A reply of the server: taken only when its target (bytes 4..5) is this dialog's.
    BOOL OnReply(const Record &record);
    void EnableVideoControls(BOOL enable);
    // The current values as a set record (kind 2), handed to the relay.
    void SendSetting();

    void OnTalkButton();
    void OnMuteButton();
    void OnBoostCheck();
    void OnVideoStopCheck();
    void OnSliderMoved(UINT id);

    std::wstring name;
    uint16_t target = 0xFFFF;
    Record values{};
    int lastMic = -1, lastSpeaker = -1, lastRate = -1; // last sent from each slider
    int shownRate = 0;
    BOOL muteClickChecked = FALSE;
    std::wstring rateUnit;
    // Where set records go (the participant list's relay); and who hears that the dialog is gone.
    std::function<void(const Record &)> relay;
    std::function<void()> onGone;

    CBitmapCheckButton talkSwitch, muteSwitch, boostCheck, videoStopCheck;
    CBitmapSlider speakerSlider, micSlider, rateSlider;
    CHBitmapButton okButton, closeButton;
    CBLStatic captionText, audioHeader, videoHeader, rateLabel, rateMin, rateMax, rateValue;
    CBLToolTipCtrl toolTip;
    CBLPictureEx titleLeft, titleMiddle, titleRight;
    RECT audioHeaderRect{0, 0, 90, 0}, videoHeaderRect{0, 0, 90, 0}; // the headers' measured text

    // A check button's width: its caption's text width with room for the check image (38 with
    // the western libraries, 28 with the others), at most the limit.
    static int CheckCaptionWidth(int textWidth, bool western, int limit);

    // Title bar, background, border and section frames (SettingDlgQuickLook.cpp).
    void Paint(HDC dc);

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    void PostNcDestroy() override;

private:
    void SetTalkImages(uint8_t talk);
    void SetMuteImages(uint8_t mute);
    bool VideoSectionHidden() const;
    // Places, fonts, tooltips and title pictures; FALSE when a title picture is missing.
    BOOL InitLook();
    void UpdateToolTips();
};

// The room's settings dialog (template 387): a captionless skinned modeless window with the
// speaker and microphone, the microphone switches, both cameras with size, crossbar input, frame
// rate and serial port, the video switches, the save folder and the desktop-share area and
// quality. The room control window creates it from its Tool item and keeps one pointer to it;
// the object deletes itself once its window is gone, unchecking that item and clearing the
// pointer. OK applies and saves only what changed (SettingsApply.h). User-interface thread; the
// serial probe alone runs on a worker thread of its own and posts its answer back.
#pragma once

#include "SettingLayout.h"
#include "SettingsApply.h"
#include "media/MediaResourceIds.h"
#include "shell/BLBitmapButton.h"
#include "shell/BLPictureEx.h"
#include "shell/BLStatic.h"
#include "shell/BitmapSlider.h"
#include "shell/HBitmapButton.h"
#include "shell/VLConfDialog.h"

#include "classlib/Gdi.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

class CRoomCtrlDlg;
class CCaptureSizeManager;

class CSettingDlg : public CVLConfDialog {
public:
    static constexpr UINT kTemplate = IDD_SETTING;
    static constexpr UINT kSettingsItem = 32918;
    // The serial probe's answer: wParam the 1-based port, lParam TRUE when the camera answered.
    static constexpr UINT kMsgSerialAnswer = WM_APP + 387;

    explicit CSettingDlg(CRoomCtrlDlg *parent);
    ~CSettingDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG *msg) override;

    // Called by the session controller while the dialog is open.
    void EnableFrameRateControls(BOOL enable);
    void ShowFrameRate(WORD fps);
    void ShowSecondFrameRate(WORD fps);
    void UpdateShareAreaEnable();

    // What the dialog shows now, as OK reads it.
    SettingChoices ReadChoices() const;

    CRoomCtrlDlg *parent;
    // Set by the creator once the window exists: from then on the object goes with its window.
    BOOL ownsItself = FALSE;
    int camera = -1;
    int secondCamera = 1;
    uint16_t frameRate = 5, secondFrameRate = 5;
    uint16_t serialPort = 0;
    uint16_t cameraTypeAtOpen = 0;
    BOOL serialAnswered = FALSE;
    BOOL micBoostAtOpen = FALSE, micBoostSupported = FALSE;
    std::wstring folderAtOpen;
    std::wstring frameRateUnit;
    uint32_t qualityAtOpen = 0;
    SettingLayout layout;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    void PostNcDestroy() override;

private:
    void InitSettingControls();
    void PlaceControls();
    void FillLists();
    void FillCameraList(UINT list, int deviceCount, const std::function<std::wstring(int)> &name, int inUse,
                        int &choice);
    void FillCaptureSizes();
    void FillSecondCaptureSizes();
    void FillCrossbarInputs(UINT label, UINT list, CCaptureSizeManager &sizes, bool enable);
    void SelectCamera(BOOL force);
    void SelectSecondCamera(BOOL force);
    void OnCameraChange(bool second);
    void OnComPortChange(UINT list);
    void OnSerialAnswer(uint16_t port, BOOL answered);
    void OnSliderMoving(UINT id, int position);
    void OnBrowseFolder();
    void OnPaint();
    void SetLabelColour(UINT id, COLORREF colour);
    int TextWidth(UINT id) const;

    std::map<UINT, std::unique_ptr<CBLStatic>> labels;
    std::map<UINT, std::unique_ptr<CBLBitmapButton>> checks;
    std::array<CHBitmapButton, 4> buttons; // close, picker, OK, Cancel
    CBitmapSlider slider, secondSlider;
    CBLPictureEx titleLeft, titleMiddle, titleRight;
    classlib::UniqueFont titleFont, groupFont, checkFont, smallFont;
    BOOL picturesLoaded = FALSE;
    int previousCamera = -1, previousSecondCamera = 1;
    std::thread probe;
    std::atomic<bool> probing{false};
};

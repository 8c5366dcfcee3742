// The five pages of the audio and video setup wizard: introduction, speaker test, microphone
// test, camera test and summary. The wizard creates a page (new, modeless, as its child) when its
// step is entered and destroys it when the step is left; the page deletes its own object when its
// window is gone. UI thread.
#pragma once

#include "media/AVSettingRules.h"
#include "media/BLVideo_Send.h"

#include "classlib/Dialog.h"
#include "shell/BLBitmapButton.h"
#include "shell/BLProgress.h"
#include "shell/BLStatic.h"
#include "shell/BitmapSlider.h"
#include "shell/HBitmapButton.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class CAVSettingDlg;

// What every page shares: the wizard's key filter, the focus given back to the wizard on a
// mouse press, the wizard's background brush, Enter doing nothing, and self-deletion.
class CBLStepPage : public classlib::CDialog {
public:
    CBLStepPage(UINT templateId, CAVSettingDlg *wizard);
    // Creates the window as the wizard's child; FALSE (logged) when it cannot be made, and the
    // caller still owns the object.
    BOOL CreatePage();
    BOOL PreTranslateMessage(MSG *msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    // The step was refused after the page's test had been stopped: the page takes it up again.
    virtual void ResumeTest() {}

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    // A page deletes itself once it was made; one that failed on the way is deleted by its maker.
    void PostNcDestroy() override {
        if (made)
            delete this;
    }
    void FillList(HWND combo, bool enabled, size_t selected, const std::function<std::wstring(size_t)> &text,
                  size_t count) const;
    // The item selected in a list of the page, CB_ERR for none.
    int Selected(UINT id) const;
    // Subclasses a label and gives it the main window's default font and a transparent back.
    void InitLabel(CBLStatic &label, UINT id, const std::wstring &text, int x, int y, int cx, int cy);
    // The text of a key.
    std::wstring Text(const wchar_t *key) const;
    HFONT DefaultFont() const;
    // A check-behaving picture button with its caption right of the picture, where the template
    // put it.
    void InitCheckButton(CBLBitmapButton &button, UINT id, const wchar_t *captionKey, BOOL checked);
    // A volume slider from 0 to 100 at the mixer line's volume, 50 when the mixer does not tell.
    void InitVolumeSlider(CBitmapSlider &slider, UINT id, int mixerLine);
    // Fills the page's device list in the wizard's font; a list without devices is disabled.
    template <typename Item> void FillDeviceList(UINT id, const DeviceList<Item> &list) {
        const HWND combo = ::GetDlgItem(m_hWnd, id);
        FillList(
            combo, list.hasDevices, list.selected, [&](size_t i) { return list.items[i].text; },
            list.items.size());
    }

    CAVSettingDlg *const wizard;

private:
    bool made = false;
};

// Step 1: what the wizard does.
class CBLStep_01 final : public CBLStepPage {
public:
    explicit CBLStep_01(CAVSettingDlg *wizard);
    BOOL OnInitDialog() override;

private:
    CBLStatic text;
    CBLStatic nextHint;
};

// What the speaker and microphone pages share: a device list, a volume slider in its frame and
// a listen button that starts and stops the wizard's test; a new device restarts the test on it.
class CBLStepTestPage : public CBLStepPage {
public:
    CBLStepTestPage(UINT templateId, CAVSettingDlg *wizard, UINT listId, UINT listenId, UINT sliderId);
    void ResumeTest() override { OnListenButton(); }
    // Hands the selected device to the wizard (the unknown-device text without devices).
    virtual void ApplySelection() = 0;
    virtual void OnSliderMoving(int position) = 0;
    void OnSelChange();
    void OnListenButton();

    CBitmapSlider slider;
    CBLBitmapButton listenButton;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    // A click on another button of the page; true when handled.
    virtual bool OnButton(UINT) { return false; }
    // The item the list shows as chosen (item 0 when none).
    size_t SelectedItem() const;

    bool hasDevices = false;
    const UINT listId;
    const UINT listenId;
    const UINT sliderId;
};

// Step 2: the playback device, its volume and a looping test sound.
class CBLStep_02 final : public CBLStepTestPage {
public:
    explicit CBLStep_02(CAVSettingDlg *wizard);
    BOOL OnInitDialog() override;
    void ApplySelection() override;
    void OnSliderMoving(int position) override;
    const DeviceList<SpeakerListItem> &Devices() const { return devices; }

private:
    CBLStatic text;
    CBLStatic sliderCaption;
    CBLStatic nextHint;
    DeviceList<SpeakerListItem> devices;
};

// Step 3: the recording device, its volume, the own voice heard back with a level meter.
class CBLStep_03 final : public CBLStepTestPage {
public:
    explicit CBLStep_03(CAVSettingDlg *wizard);
    BOOL OnInitDialog() override;
    void ApplySelection() override;
    void OnSliderMoving(int position) override;
    void OnAutoSelectClicked();
    void OnBoostClicked();
    // One level of the test engine, on the UI thread; only the low byte counts.
    void OnVoiceLevel(WORD channel, int level);
    const DeviceList<MicListItem> &Devices() const { return devices; }
    CBLBitmapButton autoSelectBox;
    CBLBitmapButton boostBox;
    CBLProgress meter;

protected:
    bool OnButton(UINT id) override;

private:
    CBLStatic text;
    CBLStatic sliderCaption;
    CBLStatic nextHint;
    DeviceList<MicListItem> devices;
};

// Step 4: the camera with a live preview in the send-video control, its capture sizes and its
// crossbar's video inputs, and the camera's own settings dialog.
class CBLStep_04 final : public CBLStepPage, private CBLVideo_SendEvents {
public:
    static constexpr int kPreviewWidth = 200;
    static constexpr int kPreviewHeight = 156;

    explicit CBLStep_04(CAVSettingDlg *wizard);
    BOOL OnInitDialog() override;

    void OpenCamera(int index, int frameRateLimit);
    void OnCameraSelChange();
    void OnSizeSelChange();
    void OnCrossbarSelChange();
    void OnSettingsButton();
    BOOL IsBusy() const { return busy; }
    BOOL IsCameraOpen() const { return cameraOpen; }
    CBLVideo_Send &Preview() { return preview; }
    // For tests of the wizard's busy rule: the settings dialog is open.
    void SetBusy(BOOL on) { busy = on; }

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void FillCameraList();
    void ShowNoCameraPicture();

    CBLStatic loading;
    CBLStatic nextHint;
    CBLStatic sizeCaption;
    CBLStatic crossbarCaption;
    CHBitmapButton settingsButton;
    CBLVideo_Send preview;
    BOOL busy = FALSE;
    BOOL cameraOpen = FALSE;
};

// Step 5: each device's name and whether it works.
class CBLStep_05 final : public CBLStepPage {
public:
    explicit CBLStep_05(CAVSettingDlg *wizard);
    BOOL OnInitDialog() override;

private:
    CBLStatic title;
    CBLStatic captions;
    CBLStatic results;
    CBLStatic endText;
};

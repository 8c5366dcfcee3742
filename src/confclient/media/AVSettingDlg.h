// The audio and video setup wizard: five pages in which the user picks and tests the speaker,
// the microphone and the camera; Finish stores the choice for the room's voice engine, mixer and
// camera. Opened modeless by the session (template 390), closed through it, which deletes the
// object. Owner: the session; thread: the user-interface thread, except OnMicTestLevel, which
// the test voice engine calls on its own thread and which only posts.
#pragma once

#include "media/Player.h"

#include "classlib/Dialog.h"
#include "classlib/Gdi.h"
#include "shell/BLPictureEx.h"
#include "shell/HBitmapButton.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CBLStepPage;

// What the camera page asks of the capture size manager: the devices, the probed device's sizes
// and its crossbar's video inputs. The session's manager answers in the program.
class ICameraSizeSource {
public:
    virtual ~ICameraSizeSource() = default;
    virtual int GetDeviceCount() = 0;
    // Empty when the device has no name or does not exist.
    virtual std::wstring GetDeviceName(int index) = 0;
    virtual BOOL ProbeCaptureSizes(int index) = 0;
    virtual BOOL IsSizeSupported(int sizeIndex) = 0;
    virtual int GetLargestSize() = 0;
    // 0 when the probed device has no crossbar.
    virtual int GetCrossbarInputCount() = 0;
    virtual std::wstring GetCrossbarInputName(int i) = 0;
    virtual int GetCrossbarInputType(int i) = 0;
};

class CAVSettingDlg : public classlib::CDialog, public IVoiceTestOwner {
public:
    static constexpr UINT kTemplate = 390;
    static constexpr int kLastStep = 5;
    // A level of the test engine, handed to the user-interface thread: wParam channel, lParam level.
    static constexpr UINT kMsgVoiceLevel = WM_APP + 0x37;
    static constexpr COLORREF kBackColor = RGB(246, 246, 246);
    static constexpr RECT kPageRect = {140, 41, 390, 216}; // x, y, width, height
    static constexpr int kWidth = 544;
    static constexpr int kHeight = 314;

    explicit CAVSettingDlg(classlib::CWnd *parent);
    ~CAVSettingDlg() override;

    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG *msg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Swallows key down and up of VK_CANCEL, VK_ESCAPE, VK_RETURN and VK_SPACE: the wizard and
    // its pages close and step only by their buttons.
    static BOOL WizardKeyFilter(const MSG *msg);

    // Navigation; FALSE when the step did not change.
    BOOL NextStep();
    BOOL PrevStep();
    int Step() const { return step; }
    CBLStepPage *CurrentPage() const { return currentPage; }
    CBLStepPage *PreviousPage() const { return previousPage; }
    CPlayer *TestPlayer() const { return testPlayer.get(); }

    // Called by the pages.
    void SetSpeakerDevice(const GUID *device, UINT waveOutId);
    void OnSpeakerDeviceSelected(const wchar_t *name);
    void SetMicDevice(UINT engineWaveInId, UINT mixerWaveInId);
    void OnMicDeviceSelected(const wchar_t *name);
    void OnCameraDeviceSelected(const wchar_t *name, int index, int crossbarInput, int captureSize);
    void SetAutoSelectMic(BOOL on);
    void ApplyMicBoost(BOOL on);
    void CreateTestPlayer();
    void StartTest();
    void StopTest();
    // The camera page's settings dialog: navigation off while it is open.
    void EnableNavigation(BOOL enable);
    HBRUSH BackgroundBrush() const { return backBrush.Get(); }
    HFONT Font() const { return font.Get(); }
    ICameraSizeSource &CameraSizes();
    // Tests put a fake size source behind the camera page; null returns to the session's.
    void SetCameraSizeSource(ICameraSizeSource *source) { cameraSizeSource = source; }

    // IVoiceTestOwner (HasMicTestPage and OnMicTestLevel: any thread).
    int CurrentStep() const override { return step; }
    BOOL HasMicTestPage() const override { return micPageShown.load(); }
    void OnMicTestLevel(WORD channel, int level) override;

    // The choice and the per-device results, read by the pages.
    long cameraError = 0;
    BOOL speakerOk = FALSE;
    BOOL micOk = FALSE;
    BOOL cameraOk = FALSE;
    BOOL autoSelectMic = TRUE;
    BOOL micBoost = FALSE;
    std::wstring speakerName;
    std::wstring micName;
    std::wstring cameraName;
    int cameraIndex = 0;
    int crossbarInput = -1;
    int captureSize = 1;
    uint16_t frameRateLimit = 30;
    UINT engineWaveInId = WAVE_MAPPER;
    UINT mixerWaveOutId = 0;
    UINT mixerWaveInId = 0;
    // The chosen speaker's DirectSound device; hasSpeakerGuid FALSE is the default device.
    BOOL hasSpeakerGuid = FALSE;
    GUID speakerGuid{};

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void ApplyMixerDevices();
    void LoadDeviceSettings();
    void SaveDeviceSettings();
    void UpdateNavButtons();
    // Moves to the step; a page that cannot be made leaves the wizard on its step.
    BOOL ChangeStep(int to);
    BOOL ShowStep();
    CBLStepPage *GetStepPage(int forStep);
    void DestroyPage(CBLStepPage *&page);
    void OnPaint();
    GUID *SpeakerDevice() { return hasSpeakerGuid ? &speakerGuid : nullptr; }

    std::wstring appKey;
    classlib::UniqueBrush backBrush;
    classlib::UniqueFont font;
    classlib::UniqueIcon icon;
    std::unique_ptr<CBLPictureEx> background;
    std::unique_ptr<CPlayer> testPlayer;
    CBLStepPage *currentPage = nullptr;
    CBLStepPage *previousPage = nullptr;
    int step = 0;
    int previousStep = 0;
    std::atomic<bool> micPageShown{false};
    std::atomic<HWND> levelSink{nullptr};
    ICameraSizeSource *cameraSizeSource = nullptr;
    std::unique_ptr<ICameraSizeSource> sessionSizes;
    CHBitmapButton nextButton;
    CHBitmapButton prevButton;
    CHBitmapButton cancelButton;
    CHBitmapButton finishButton;
};

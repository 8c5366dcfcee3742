/*
 * Runs the frame window of a step-by-step device wizard. OnInitDialog loads the stored choice and
 * enters step 1; from then on NextStep and PrevStep go through ChangeStep and ShowStep, which
 * build the new page before the old one is given up. Pages report the user's picks back to the
 * frame, which updates the mixer and keeps the values until OnOK writes them to the registry. The
 * test player belongs to the frame, and its start and stop calls choose the kind of test from the
 * current step, so a test has to be stopped before the step changes. Closing stops the level
 * messages first, then drops pages and player, and finally asks the session to delete the object.
 */
#include "AVSettingDlg.h"

#include "AVSettingResourceIds.h"
#include "AudioMixer.h"
#include "BLStepPages.h"

#include "classlib/WinApp.h"
#include "net/RegistryHelpers.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

namespace {

constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";

// The session's capture size manager as the camera page asks it; the devices are enumerated
// once when the wizard first asks for them.
class SessionCameraSizes final : public ICameraSizeSource {
public:
    explicit SessionCameraSizes(CCaptureSizeManager &manager) : manager(manager) {}
    int GetDeviceCount() override {
        // The flag is set before the count is checked, so a machine without cameras is enumerated
        // once and not again at every call.
        if (!enumerated) {
            enumerated = true;
            if (manager.GetDeviceCount() == 0)
                manager.EnumVideoDevices();
        }
        return manager.GetDeviceCount();
    }
    std::wstring GetDeviceName(int index) override {
        const wchar_t *name = manager.GetDeviceName(index);
        // A std::wstring must not be built from a null pointer, so a missing name becomes an empty
        // string.
        return name ? name : L"";
    }
    BOOL ProbeCaptureSizes(int index) override { return manager.ProbeCaptureSizes(index); }
    BOOL IsSizeSupported(int sizeIndex) override { return manager.IsSizeSupported(sizeIndex); }
    int GetLargestSize() override { return manager.GetLargestSize(); }
    int GetCrossbarInputCount() override { return manager.GetCrossbarInputCount(); }
    std::wstring GetCrossbarInputName(int i) override {
        const wchar_t *name = manager.GetCrossbarInputName(i);
        return name ? name : L"";
    }
    int GetCrossbarInputType(int i) override { return manager.GetCrossbarInputType(i); }

private:
    CCaptureSizeManager &manager;
    bool enumerated = false;
};

// Without a session the wizard has no devices to probe.
class NoCameraSizes final : public ICameraSizeSource {
public:
    int GetDeviceCount() override { return 0; }
    std::wstring GetDeviceName(int) override { return {}; }
    BOOL ProbeCaptureSizes(int) override { return FALSE; }
    BOOL IsSizeSupported(int) override { return FALSE; }
    // Matches the default of 1 that LoadDeviceSettings uses for CaptureSize.
    int GetLargestSize() override { return 1; }
    int GetCrossbarInputCount() override { return 0; }
    std::wstring GetCrossbarInputName(int) override { return {}; }
    int GetCrossbarInputType(int) override { return 0; }
};

// Gives every page class a creator with the same signature, so that GetStepPage can keep them in
// one table indexed by step.
template <typename Page> CBLStepPage *MakePage(CAVSettingDlg *wizard) {
    return new Page(wizard);
}

// Without a session the text is empty. The device callbacks then compare names with an empty
// string and take any non-empty name as a usable device.
std::wstring TextOf(const wchar_t *key) {
    return g_pConfDlg ? g_pConfDlg->LoadText(key) : std::wstring();
}

} // namespace

CAVSettingDlg::CAVSettingDlg(classlib::CWnd *parent) : CDialog(kTemplate, parent) {
    // Chosen once here and used for every value below the application key, so loading and saving
    // stay on the same key for the object's life.
    appKey = g_pConfDlg ? g_pConfDlg->AppRegistryKey() : std::wstring(L"Software\\BrenloSoft\\Velmora");
    // "Auto_SelectMic" lives under the application key with default 1, not under Common: the
    // room reads it there and the settings dialog writes it there, so the choice made here
    // reaches the room.
    autoSelectMic = ReadRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"Auto_SelectMic", 1) != 0;
    micBoost = ReadRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"MicBoost", 0) != 0;
    backBrush.Reset(::CreateSolidBrush(kBackColor));
    // Has to follow the read of autoSelectMic, which decides whether the recording microphone is
    // unmuted.
    ApplyMixerDevices();
}

CAVSettingDlg::~CAVSettingDlg() {
    // The override must be called from here: once this destructor has finished, a virtual call no
    // longer reaches it and the pages would not be taken down.
    if (m_hWnd)
        DestroyWindow();
}

ICameraSizeSource &CAVSettingDlg::CameraSizes() {
    // An injected source wins at every call. Otherwise the first call decides between the
    // session's manager and the empty source, and that decision is kept even if a session appears
    // later.
    if (cameraSizeSource)
        return *cameraSizeSource;
    if (!sessionSizes) {
        if (g_pConfDlg)
            sessionSizes = std::make_unique<SessionCameraSizes>(g_pConfDlg->captureSizes);
        else
            sessionSizes = std::make_unique<NoCameraSizes>();
    }
    return *sessionSizes;
}

// Binding comes first so that the mute calls act on the devices just chosen. With autoSelectMic
// off, the microphone's recording mute is left as the user has it.
void CAVSettingDlg::ApplyMixerDevices() {
    BindMixerDevices(mixerWaveOutId, mixerWaveInId);
    SetMixerMute(kMixerMaster, FALSE);
    SetMixerMute(kMixerWaveOut, FALSE);
    SetMixerMute(kMixerRecordWaveOut, TRUE);
    if (autoSelectMic)
        SetMixerMute(kMixerRecordMic, FALSE);
}

// Device names and the camera index come from the Common key, while size, crossbar input and frame
// rate come from the application key. SaveDeviceSettings has to use the same split.
void CAVSettingDlg::LoadDeviceSettings() {
    speakerName = TrimBlanks(ReadRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceSpkName", L""));
    micName = TrimBlanks(ReadRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceMicName", L""));
    cameraName = TrimBlanks(ReadRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamName", L""));
    cameraIndex = static_cast<int>(ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", 0));
    captureSize = static_cast<int>(ReadRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"CaptureSize", 1));
    // The default 0xFFFFFFFF becomes -1 as an int, the same value the member starts with. Saving
    // casts it back, so -1 survives the round trip.
    crossbarInput =
        static_cast<int>(ReadRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"CrossBarInputPin", 0xFFFFFFFF));
    frameRateLimit =
        static_cast<uint16_t>(ReadRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"FramerateLimit", 30));
}

// The frame rate limit is read by LoadDeviceSettings but not written here, because nothing in the
// wizard changes it.
void CAVSettingDlg::SaveDeviceSettings() {
    WriteRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceSpkName", TrimBlanks(speakerName).c_str());
    WriteRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceMicName", TrimBlanks(micName).c_str());
    WriteRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamName", TrimBlanks(cameraName).c_str());
    WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", static_cast<DWORD>(cameraIndex));
    WriteRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"CaptureSize", static_cast<DWORD>(captureSize));
    WriteRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"CrossBarInputPin", static_cast<DWORD>(crossbarInput));
}

BOOL CAVSettingDlg::OnInitDialog() {
    // Set before any page or test player exists, so that levels have a window to go to from the
    // first one on.
    levelSink = m_hWnd;
    // The two style bits are added to what the template gave, whereas the extended style is
    // replaced outright by WS_EX_APPWINDOW, which gives the window its own taskbar button.
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | WS_MINIMIZEBOX | WS_SYSMENU);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, WS_EX_APPWINDOW);
    const HINSTANCE library = classlib::AfxGetResourceHandle();
    icon.Reset(static_cast<HICON>(
        ::LoadImageW(library, MAKEINTRESOURCEW(IDI_AVSETTING), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));
    if (icon)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon.Get()));

    background = std::make_unique<CBLPictureEx>();
    const BOOL fromSkin = g_pConfDlg && g_pConfDlg->LoadSkinImage(L"back_AVSetting.gif", background.get());
    // The skin's picture is preferred; the resource picture is loaded only when there is no
    // session or the skin image fails.
    if (!fromSkin && !background->LoadFromResource(library, L"BACKIMAGE", IDR_AVSETTING_BACK)) {
        AddLog(LOG_ERROR, L"[CAVSettingDlg] no background picture (back_AVSetting.gif, BACKIMAGE %u)",
               IDR_AVSETTING_BACK);
        // The initialisation stops here: no buttons and no pages.
        for (const int id : {IDC_AVSETTING_NEXT, IDC_AVSETTING_PREV, IDCANCEL, IDOK})
            ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
        return TRUE;
    }
    if (g_pConfDlg) {
        std::wstring face, height;
        g_pConfDlg->GetText(L"IDS_DEFAULT_FONT", face);
        g_pConfDlg->GetText(L"IDS_DEFAULT_FONTSIZE", height);
        // _wtoi gives 0 for text that is not a number, and CreateFontW takes a height of 0 as a
        // request for its default height.
        font.Reset(::CreateFontW(_wtoi(height.c_str()), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH, face.c_str()));
    }
    // Cancel and Finish share the position 387, 273 because UpdateNavButtons shows just one of
    // them at a time. They have no disabled picture and pass 0 for it.
    struct Button {
        CHBitmapButton &button;
        UINT id;
        UINT normal, selected, hover, disabled;
        int x, y;
    } buttons[] = {
        {nextButton, IDC_AVSETTING_NEXT, IDB_AVNEXT_NORMAL, IDB_AVNEXT_SELECTED, IDB_AVNEXT_HOVER,
         IDB_AVNEXT_DISABLED, 275, 273},
        {prevButton, IDC_AVSETTING_PREV, IDB_AVPREV_NORMAL, IDB_AVPREV_SELECTED, IDB_AVPREV_HOVER,
         IDB_AVPREV_DISABLED, 198, 273},
        {cancelButton, IDCANCEL, IDB_AVCANCEL_NORMAL, IDB_AVCANCEL_SELECTED, IDB_AVCANCEL_HOVER, 0, 387, 273},
        {finishButton, IDOK, IDB_AVFINISH_NORMAL, IDB_AVFINISH_SELECTED, IDB_AVFINISH_HOVER, 0, 387, 273},
    };
    for (Button &b : buttons) {
        if (!b.button.SubclassDlgItem(b.id, m_hWnd))
            continue;
        b.button.SetBitmaps(b.normal, b.selected, b.hover, b.disabled);
        ::SetWindowPos(b.button.m_hWnd, nullptr, b.x, b.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::ShowWindow(finishButton.m_hWnd, SW_HIDE);
    LoadDeviceSettings();
    // The step starts at 0, so this enters step 1. The settings must be loaded by now, since the
    // pages read the stored choice from this object.
    NextStep();
    ::SetWindowTextW(m_hWnd, TextOf(L"IDS_AVSETTING_TITLE").c_str());
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    int screenWidth = ::GetSystemMetrics(SM_CXSCREEN), screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    // The metrics are only the fallback for a failed mode query. On a 1920 by 1080 mode the window
    // lands at (1920 - 544) / 2 = 688 and (1080 - 314) / 2 = 383.
    if (::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
        screenWidth = static_cast<int>(mode.dmPelsWidth);
        screenHeight = static_cast<int>(mode.dmPelsHeight);
    }
    ::SetWindowPos(m_hWnd, nullptr, (screenWidth - kWidth) / 2, (screenHeight - kHeight) / 2, kWidth, kHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

// Derives the button states from step alone, so it must run after every change of step, including
// the way back in ChangeStep.
void CAVSettingDlg::UpdateNavButtons() {
    ::EnableWindow(prevButton.m_hWnd, step != 1);
    ::EnableWindow(nextButton.m_hWnd, step != kLastStep);
    ::ShowWindow(cancelButton.m_hWnd, step == kLastStep ? SW_HIDE : SW_SHOW);
    ::ShowWindow(finishButton.m_hWnd, step == kLastStep ? SW_SHOW : SW_HIDE);
    ::UpdateWindow(m_hWnd);
}

// Repeats the step conditions so that switching navigation on again does not enable Previous on
// the first page or Next on the last.
void CAVSettingDlg::EnableNavigation(BOOL enable) {
    ::EnableWindow(nextButton.m_hWnd, enable && step != kLastStep);
    ::EnableWindow(prevButton.m_hWnd, enable && step != 1);
    ::EnableWindow(cancelButton.m_hWnd, enable);
}

BOOL CAVSettingDlg::NextStep() {
    if (step == kLastStep)
        return FALSE;
    // A busy camera page blocks only the way forward. PrevStep may leave it, and ShowStep then
    // keeps the page alive in previousPage.
    if (step == 4)
        if (auto *camera = dynamic_cast<CBLStep_04 *>(currentPage); camera && camera->IsBusy())
            return FALSE;
    if (step == 2 || step == 3) {
        // StopTest looks at step to know which test is running, so it must come before ChangeStep.
        // Dropping the player also frees the audio device for the next page's own player.
        StopTest();
        testPlayer.reset();
    }
    return ChangeStep(step + 1);
}

BOOL CAVSettingDlg::PrevStep() {
    // Also covers step 0, when no page has been shown yet.
    if (step <= 1)
        return FALSE;
    if (step == 2 || step == 3) {
        StopTest();
        testPlayer.reset();
    }
    return ChangeStep(step - 1);
}

BOOL CAVSettingDlg::ChangeStep(int to) {
    const int from = step;
    const int fromPrevious = previousStep;
    previousStep = step;
    // The step is changed before the page is built because ShowStep, CreateTestPlayer and
    // StartTest all read it. If the page fails, step and previousStep are put back from the saved
    // values.
    step = to;
    UpdateNavButtons();
    if (ShowStep())
        return TRUE;
    AddLog(LOG_ERROR, L"[CAVSettingDlg] step %d refused: its page could not be created", to);
    step = from;
    previousStep = fromPrevious;
    UpdateNavButtons();
    // The page of the step kept has lost its test on the way out; it takes it up again.
    if (step == 3 && micOk) {
        // The player was destroyed by NextStep or PrevStep, so it has to be built again before the
        // test can start.
        CreateTestPlayer();
        StartTest();
    } else if (currentPage) {
        currentPage->ResumeTest();
    }
    return FALSE;
}

CBLStepPage *CAVSettingDlg::GetStepPage(int forStep) {
    using Factory = CBLStepPage *(*)(CAVSettingDlg *);
    static constexpr Factory kPages[] = {&MakePage<CBLStep_01>, &MakePage<CBLStep_02>, &MakePage<CBLStep_03>,
                                         &MakePage<CBLStep_04>, &MakePage<CBLStep_05>};
    if (forStep < 1 || forStep > kLastStep)
        return nullptr;
    CBLStepPage *page = kPages[forStep - 1](this);
    // A page normally deletes itself when its window is destroyed. One whose creation failed is
    // deleted by hand, and the caller gets null.
    if (!page->CreatePage()) {
        delete page;
        return nullptr;
    }
    return page;
}

void CAVSettingDlg::DestroyPage(CBLStepPage *&page) {
    // The caller's pointer is cleared before the window goes, so messages handled during the
    // destruction find no page. It also makes a second call harmless.
    CBLStepPage *gone = page;
    page = nullptr;
    if (gone && gone->m_hWnd) {
        ::ShowWindow(gone->m_hWnd, SW_HIDE);
        ::SetWindowPos(gone->m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        gone->DestroyWindow(); // the page deletes itself
    }
}

BOOL CAVSettingDlg::ShowStep() {
    // A busy camera page kept from an earlier change goes at this one.
    if (previousPage) {
        auto *camera = dynamic_cast<CBLStep_04 *>(previousPage);
        if (!camera || !camera->IsBusy())
            DestroyPage(previousPage);
    }
    // Cleared before the pages are swapped, because other threads may ask HasMicTestPage
    // meanwhile.
    micPageShown = false;
    CBLStepPage *leaving = currentPage;
    // Built while the old page is still visible, so a failure leaves that page in place and
    // ChangeStep can return to it.
    CBLStepPage *page = GetStepPage(step);
    if (!page)
        return FALSE;
    if (leaving) {
        ::ShowWindow(leaving->m_hWnd, SW_HIDE);
        ::SetWindowPos(leaving->m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    currentPage = page;
    ::SetWindowPos(page->m_hWnd, nullptr, kPageRect.left, kPageRect.top, kPageRect.right, kPageRect.bottom,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(page->m_hWnd, SW_SHOW);
    ::UpdateWindow(page->m_hWnd);
    if (leaving) {
        // A busy camera page is only hidden and parked, to be destroyed by a later step change or
        // with the wizard. There is one slot: if another busy page still holds it, the leaving
        // page is destroyed at once.
        auto *camera = dynamic_cast<CBLStep_04 *>(leaving);
        if (camera && camera->IsBusy() && !previousPage)
            previousPage = leaving;
        else
            DestroyPage(leaving);
    }
    if (step == 3) {
        // Set before the engine starts, so that its thread already finds the page reported as
        // shown.
        micPageShown = true;
        // Without a microphone there is nothing to hear back.
        if (micOk) {
            CreateTestPlayer();
            StartTest();
        }
    } else if (step == 4) {
        // The cast needs no check because GetStepPage builds a CBLStep_04 for step 4. The camera
        // is opened only after the old page has been dealt with.
        static_cast<CBLStep_04 *>(page)->OpenCamera(cameraIndex, frameRateLimit);
    }
    return TRUE;
}

void CAVSettingDlg::CreateTestPlayer() {
    // Released first on purpose: assigning alone would construct the new player while the old one
    // still holds its device.
    testPlayer.reset();
    testPlayer = std::make_unique<CPlayer>(this, CPlayer::kSetupTestMode);
    if (step == 2) {
        testPlayer->InitRingTone(SpeakerDevice());
    } else if (step == 3) {
        // A failed start is only logged; the player stays, and the wizard remains usable.
        if (!testPlayer->InitVoice(1, engineWaveInId, SpeakerDevice(), 100, 30))
            AddLog(LOG_ERROR, L"[CAVSettingDlg] the test voice engine did not start (%lu)", ::GetLastError());
        // Hands the stored boost to the engine just created, which knows nothing of the earlier
        // choice.
        ApplyMicBoost(micBoost);
    }
}

void CAVSettingDlg::StartTest() {
    // Step changes drop the player, so it is created on demand here and callers need not check for
    // it.
    if (!testPlayer)
        CreateTestPlayer();
    if (step == 2)
        testPlayer->PlayRingTone();
    else if (step == 3)
        testPlayer->TalkStart();
}

// Ends the sound but keeps the player, so a following StartTest on the same step can reuse it
// without a new initialisation.
void CAVSettingDlg::StopTest() {
    if (!testPlayer)
        return;
    if (step == 2)
        testPlayer->StopRingTone();
    else if (step == 3)
        testPlayer->TalkStop();
}

// Only stores the choice, copying the GUID so that the caller's pointer may go. The mixer follows
// in OnSpeakerDeviceSelected, and a player already running keeps its old device until
// CreateTestPlayer runs again.
void CAVSettingDlg::SetSpeakerDevice(const GUID *device, UINT waveOutId) {
    hasSpeakerGuid = device != nullptr;
    speakerGuid = device ? *device : GUID{};
    mixerWaveOutId = waveOutId;
}

// The voice engine and the mixer number the microphone separately, so both ids are kept and must
// be set together.
void CAVSettingDlg::SetMicDevice(UINT engineId, UINT mixerId) {
    engineWaveInId = engineId;
    mixerWaveInId = mixerId;
}

void CAVSettingDlg::OnSpeakerDeviceSelected(const wchar_t *name) {
    // The name must not be null. Any name other than the text for an unknown device counts as
    // usable.
    speakerOk = TextOf(L"IDS_DEVICE_UNKNOWN") != name;
    // ShowStep sets currentPage only after a page is created, so a call made during the creation
    // changes the stored state but no controls.
    if (auto *page = dynamic_cast<CBLStep_02 *>(currentPage)) {
        ::EnableWindow(page->slider.m_hWnd, speakerOk);
        page->listenButton.Enable(speakerOk);
        page->listenButton.SetCheck(FALSE);
    }
    speakerName = name;
    ApplyMixerDevices();
}

void CAVSettingDlg::OnMicDeviceSelected(const wchar_t *name) {
    micOk = TextOf(L"IDS_DEVICE_UNKNOWN") != name;
    if (auto *page = dynamic_cast<CBLStep_03 *>(currentPage)) {
        ::EnableWindow(page->slider.m_hWnd, micOk);
        page->listenButton.Enable(micOk);
        // Checked along with the device's state because ShowStep starts the microphone test by
        // itself; the speaker test starts unchecked and waits for the user.
        page->listenButton.SetCheck(micOk);
        page->autoSelectBox.Enable(micOk);
        ::EnableWindow(page->meter.m_hWnd, micOk);
    }
    micName = name;
    ApplyMixerDevices();
}

void CAVSettingDlg::OnCameraDeviceSelected(const wchar_t *name, int index, int crossbar, int size) {
    cameraOk = TextOf(L"IDS_DEVICE_UNKNOWN") != name;
    if (currentPage && currentPage->m_hWnd) {
        ::EnableWindow(::GetDlgItem(currentPage->m_hWnd, IDC_STEP04_SIZES), cameraOk);
        ::EnableWindow(::GetDlgItem(currentPage->m_hWnd, IDC_STEP04_SETTINGS), cameraOk);
        // The crossbar list is only switched off here. A usable camera does not necessarily have a
        // crossbar, so its list is not switched on.
        if (!cameraOk)
            ::EnableWindow(::GetDlgItem(currentPage->m_hWnd, IDC_STEP04_CROSSBAR), FALSE);
    }
    cameraName = name;
    cameraIndex = index;
    crossbarInput = crossbar;
    captureSize = size;
}

// Written at once, unlike the device names, so Cancel does not undo it. The mixer takes it up at
// the next ApplyMixerDevices.
void CAVSettingDlg::SetAutoSelectMic(BOOL on) {
    autoSelectMic = on;
    WriteRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"Auto_SelectMic", on ? 1 : 0);
}

// Also stored at once. Without a player the value is just kept, and CreateTestPlayer applies it on
// step 3.
void CAVSettingDlg::ApplyMicBoost(BOOL on) {
    micBoost = on;
    if (testPlayer)
        testPlayer->SetMicBoost(on ? 1 : 0);
    WriteRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"MicBoost", on ? 1 : 0);
}

// The handle is loaded once into a local, so it cannot become null between the test and the post.
// Posting returns at once, so the engine never waits for the window.
void CAVSettingDlg::OnMicTestLevel(WORD channel, int level) {
    // The engine's thread: the page is touched only on the UI thread.
    if (const HWND sink = levelSink.load())
        ::PostMessageW(sink, kMsgVoiceLevel, channel, level);
}

void CAVSettingDlg::OnOK() {
    // A wizard that never opened showed no choice to store.
    if (m_hWnd)
        SaveDeviceSettings();
    // The window goes before the session is called, because that call ends the object's life. No
    // member may be used after it.
    DestroyWindow();
    if (g_pConfDlg)
        g_pConfDlg->CloseAVSetting(); // deletes this object
}

// Drops the device choice without saving; only the microphone options already written remain.
void CAVSettingDlg::OnCancel() {
    DestroyWindow();
    if (g_pConfDlg)
        g_pConfDlg->CloseAVSetting(); // deletes this object
}

BOOL CAVSettingDlg::DestroyWindow() {
    // Cleared first so that the engine posts nothing more while the pages go. Pages and player are
    // gone before the base class destroys the frame, and a repeated call finds only null pointers.
    levelSink = nullptr;
    micPageShown = false;
    background.reset();
    DestroyPage(currentPage);
    DestroyPage(previousPage);
    testPlayer.reset();
    return CDialog::DestroyWindow();
}

BOOL CAVSettingDlg::WizardKeyFilter(const MSG *msg) {
    if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP)
        return FALSE;
    // Standard dialog handling turns Return into IDOK and Escape into IDCANCEL, and Space clicks
    // the focused button. IDOK is Finish here, so Return would otherwise save and close from any
    // step.
    switch (msg->wParam) {
    case VK_CANCEL:
    case VK_ESCAPE:
    case VK_RETURN:
    case VK_SPACE:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CAVSettingDlg::PreTranslateMessage(MSG *msg) {
    if (WizardKeyFilter(msg))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CAVSettingDlg::OnPaint() {
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    if (::IsIconic(m_hWnd)) {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        // Centres the icon, rounding up: a client width of 36 and an icon width of 32 give (36 -
        // 32 + 1) / 2 = 2.
        const int x = (client.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
        if (icon)
            ::DrawIcon(dc, x, y, icon.Get());
    } else if (background) {
        // The visible page's rectangle is cut out of the clip region, so the background is not
        // painted over the page and does not make it flicker.
        if (currentPage && currentPage->m_hWnd && ::IsWindowVisible(currentPage->m_hWnd)) {
            RECT page;
            ::GetWindowRect(currentPage->m_hWnd, &page);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&page), 2);
            ::ExcludeClipRect(dc, page.left, page.top, page.right, page.bottom);
        }
        background->Draw(dc, 0, 0);
    }
    ::EndPaint(m_hWnd, &paint);
}

bool CAVSettingDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    switch (message) {
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    case WM_ERASEBKGND:
        // Reports the background as erased, because OnPaint covers it with the picture and a
        // separate erase would flicker.
        result = 1;
        return true;
    case WM_LBUTTONDOWN: {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        // The casts to short keep the sign of coordinates left of or above the window: 0xFFFF
        // becomes -1, not 65535.
        const int x = static_cast<short>(LOWORD(lParam));
        const int y = static_cast<short>(HIWORD(lParam));
        if (x > 0 && x < client.right && y >= 1 && y < 32) {
            // The top strip moves the window as a caption would.
            POINT at = {x, y};
            ::ClientToScreen(m_hWnd, &at);
            ::PostMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
        }
        return false;
    }
    case WM_DESTROY:
        // Destroyed with its owner: the pages go with the window and delete themselves.
        levelSink = nullptr;
        micPageShown = false;
        // The pointers are only dropped, without DestroyPage, because Windows destroys the child
        // windows itself. After DestroyWindow they are already null.
        currentPage = nullptr;
        previousPage = nullptr;
        testPlayer.reset();
        return false;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_AVSETTING_NEXT) {
            NextStep();
            result = 0;
            return true;
        }
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_AVSETTING_PREV) {
            PrevStep();
            result = 0;
            return true;
        }
        break;
    case kMsgVoiceLevel:
        // A level can still be in the queue after the microphone page has been left; the page and
        // step checks discard it.
        if (auto *page = dynamic_cast<CBLStep_03 *>(currentPage); page && step == 3)
            page->OnVoiceLevel(static_cast<WORD>(wParam), static_cast<int>(lParam));
        result = 0;
        return true;
    default:
        break;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

// The setup wizard in-process with its real templates from the stand-in library: navigation and
// page lifetimes, the device pages over fake enumerators and a fake mixer, the camera page with
// the stand-in send control and a fake size source, the summary, Cancel and the keys it ignores.
#include "FakeMixer.h"
#include "NeighbourFixture.h"
#include "NetFixture.h"
#include "TestSupport.h"

#include "media/AVSettingDlg.h"
#include "media/AVSettingResourceIds.h"
#include "media/AudioDevices.h"
#include "media/BLStepPages.h"

#include "classlib/WinApp.h"
#include "net/RegistryHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

using testsupport::RegistryValueGuard;

// Holds the device names and the camera index. The capture, boost and auto-select values live
// under the session's own key instead, see appKey.
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
constexpr DISPID kJournalText = 0x6000;
constexpr DISPID kClearJournal = 0x6001;

// Globals, because the captureless lambdas below can't hold state. They are read at each call, so
// a test may change them after SetUp as long as it does so before the page that lists them opens.
std::vector<std::wstring> g_waveIn;
std::vector<SpeakerDevice> g_speakers;
std::vector<std::wstring> g_waveOut;
// Static lifetime matters: SetAudioDeviceApi receives the address of this table, and TearDown
// takes it out again.
const AudioDeviceApi kFakeDevices = {[] { return g_waveIn; }, [] { return g_speakers; },
                                     [] { return g_waveOut; }};

// The capture size manager as the camera page sees it.
struct FakeSizes final : ICameraSizeSource {
    std::vector<std::wstring> names{L"Desk Cam"};
    // Size numbers as the registry stores them: 2 is 320x240 and 3 is 640x480, while 1 stands for
    // automatic and so is not listed here.
    std::vector<int> supported{2, 3};
    int largest = 3;
    std::vector<std::pair<std::wstring, int>> crossbar;
    // Counts the probes, so a test can tell how often the page asked the camera for its sizes.
    int probes = 0;
    int GetDeviceCount() override { return static_cast<int>(names.size()); }
    std::wstring GetDeviceName(int i) override {
        // An index outside the list gives an empty name, so a stored camera index beyond the
        // present devices is harmless to ask for.
        return i >= 0 && i < GetDeviceCount() ? names[static_cast<size_t>(i)] : L"";
    }
    BOOL ProbeCaptureSizes(int) override {
        ++probes;
        return TRUE;
    }
    BOOL IsSizeSupported(int s) override {
        return std::find(supported.begin(), supported.end(), s) != supported.end();
    }
    int GetLargestSize() override { return largest; }
    int GetCrossbarInputCount() override { return static_cast<int>(crossbar.size()); }
    // Unlike GetDeviceName this has no range check: callers must stay below GetCrossbarInputCount.
    std::wstring GetCrossbarInputName(int i) override { return crossbar[static_cast<size_t>(i)].first; }
    int GetCrossbarInputType(int i) override { return crossbar[static_cast<size_t>(i)].second; }
};

// Makes distinct device ids that differ in Data1 only, so a test can name the chosen speaker by
// one number.
GUID GuidOf(unsigned long n) {
    GUID g{};
    g.Data1 = n;
    return g;
}

// Calls the library's own registration entry in this process. The camera page needs the control
// registered before it can host it.
bool RegisterVideoControl() {
    return SUCCEEDED(
        testsupport::CallLibraryEntry(testsupport::BinFolder() + L"\\BLVideoU.ocx", "DllRegisterServer"));
}

// CB_GETLBTEXTLEN returns a negative value for an item that does not exist, and this turns it into
// a text that shows up in the failure message. The buffer has one extra place for the terminator
// that CB_GETLBTEXT writes, which is cut off afterwards.
std::wstring ComboText(HWND combo, int i) {
    const LRESULT n = ::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (n < 0)
        return L"(none)";
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
}

class Wizard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegisterVideoControl());
        ::SetEnvironmentVariableW(L"VOBRENLO_JOURNAL", journalPath.c_str());
        g_waveIn = {L"Array Mic", L"USB Mic"};
        // The order differs from the wave-out list on purpose: USB Audio is entry 2 here but
        // wave-out device 0. Code that mixed up the two numberings would fail.
        g_speakers = {
            {false, GUID{}, L"Primary"}, {true, GuidOf(1), L"Speakers"}, {true, GuidOf(2), L"USB Audio"}};
        g_waveOut = {L"USB Audio", L"Speakers"};
        SetAudioDeviceApi(&kFakeDevices);
        // The guards are made before the writes below, which overwrite real values of the current
        // user.
        for (const wchar_t *name : {L"DeviceSpkName", L"DeviceMicName", L"DeviceCamName", L"DeviceCamIndex"})
            guards.push_back(std::make_unique<RegistryValueGuard>(HKEY_CURRENT_USER, kCommonKey, name));
        for (const wchar_t *name :
             {L"CaptureSize", L"CrossBarInputPin", L"FramerateLimit", L"MicBoost", L"Auto_SelectMic"})
            guards.push_back(std::make_unique<RegistryValueGuard>(HKEY_CURRENT_USER, appKey.c_str(), name));
        WriteRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceSpkName", L"USB Audio");
        WriteRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceMicName", L"USB Mic");
        WriteRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamName", L"Desk Cam");
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", 0);
        WriteRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"CaptureSize", 1);
        // Read back as -1, meaning no crossbar input is chosen. It appears as "i4 -1" in the
        // control's journal when the camera opens.
        WriteRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"CrossBarInputPin", 0xFFFFFFFF);
        WriteRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"FramerateLimit", 30);
        WriteRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"MicBoost", 0);
        WriteRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"Auto_SelectMic", 1);
        // The session closes the wizard without ending a program.
        session.webLaunched = 1;
    }
    void TearDown() override {
        // Null when the test has already closed the wizard. An open one must go first, while its
        // pages can still reach the fake devices that the next line takes away.
        if (session.avSettingDlg)
            session.CloseAVSetting();
        SetAudioDeviceApi(nullptr);
        ::SetEnvironmentVariableW(L"VOBRENLO_JOURNAL", nullptr);
    }
    // Returns null when the window can't be created. The size source is set before Create, so the
    // camera page finds the fake and not a real camera. The session gets the pointer before Create
    // as well, so TearDown sees the dialog even after a failure.
    CAVSettingDlg *Open() {
        auto *w = new CAVSettingDlg(&session.host);
        w->SetCameraSizeSource(&sizes);
        session.avSettingDlg = w;
        if (!w->Create(CAVSettingDlg::kTemplate, &session.host))
            return nullptr;
        ::ShowWindow(w->m_hWnd, SW_SHOWNOACTIVATE);
        return w;
    }
    HWND Item(UINT id) const { return ::GetDlgItem(session.avSettingDlg->m_hWnd, static_cast<int>(id)); }
    // Looks the control up anew on each call, because a change of step replaces the page and its
    // windows. Null when there is no current page or the page lacks the control.
    HWND PageItem(UINT id) const {
        CBLStepPage *page = session.avSettingDlg->CurrentPage();
        return page ? ::GetDlgItem(page->m_hWnd, static_cast<int>(id)) : nullptr;
    }
    // The text written to the file that VOBRENLO_JOURNAL names. It grows over the whole test, so
    // counts include earlier visits to a page.
    std::string Journal() const { return testsupport::ReadFileBytes(journalPath); }
    size_t Count(const std::string &text, const std::string &what) const {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand, as a
    // user's choice would cause it.
    void Select(UINT id, int item) const {
        const HWND combo = PageItem(id);
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        ::SendMessageW(::GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo));
    }
    // Sends only the notification and does not toggle the button. For a check box the caller must
    // set the new state first.
    void Click(HWND parent, UINT id) const {
        ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(parent, static_cast<int>(id))));
    }
    // Moves forward only, and does nothing when the step is already reached. The assertion also
    // ends the loop when a step is refused.
    void GoTo(int step) {
        while (session.avSettingDlg->Step() < step)
            ASSERT_TRUE(session.avSettingDlg->NextStep());
    }

    neighbourtest::NeighbourSession session;
    // Built from session, just as journalPath is built from folder, so those members must stay
    // declared before the ones that use them.
    std::wstring appKey = session.AppRegistryKey();
    std::vector<std::unique_ptr<RegistryValueGuard>> guards;
    testsupport::TempFolder folder;
    std::wstring journalPath = folder.File(L"voice.journal");
    fakemixer::Installed mixer{fakemixer::SoundCard()};
    FakeSizes sizes;
};

TEST_F(Wizard, StepsShowTheirPageAndButtonsAndDestroyThePageLeft) {
    CAVSettingDlg *w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(neighbourtest::WindowText(w->m_hWnd), L"Audio and Video Setup");
    RECT frame;
    ::GetWindowRect(w->m_hWnd, &frame);
    EXPECT_EQ(frame.right - frame.left, 544);
    EXPECT_EQ(frame.bottom - frame.top, 314);
    struct Row {
        int step;
        UINT pageControl;
        // Prev and next are compared with the enabled state, cancel and finish with visibility. On
        // the last step Finish takes the place of Cancel.
        bool prev, next, cancel, finish;
    } rows[] = {
        {1, IDC_STEP01_TEXT, false, true, true, false},    {2, IDC_STEP02_DEVICES, true, true, true, false},
        {3, IDC_STEP03_DEVICES, true, true, true, false},  {4, IDC_STEP04_CAMERAS, true, true, true, false},
        {5, IDC_STEP05_RESULTS, true, false, false, true},
    };
    auto check = [&](const Row &r) {
        SCOPED_TRACE(r.step);
        EXPECT_EQ(w->Step(), r.step);
        ASSERT_NE(w->CurrentPage(), nullptr);
        EXPECT_TRUE(::IsWindowVisible(w->CurrentPage()->m_hWnd));
        EXPECT_NE(PageItem(r.pageControl), nullptr);
        EXPECT_EQ(::IsWindowEnabled(Item(IDC_AVSETTING_PREV)) != FALSE, r.prev);
        EXPECT_EQ(::IsWindowEnabled(Item(IDC_AVSETTING_NEXT)) != FALSE, r.next);
        EXPECT_EQ(::IsWindowVisible(Item(IDCANCEL)) != FALSE, r.cancel);
        EXPECT_EQ(::IsWindowVisible(Item(IDOK)) != FALSE, r.finish);
        RECT page;
        ::GetWindowRect(w->CurrentPage()->m_hWnd, &page);
        ::MapWindowPoints(nullptr, w->m_hWnd, reinterpret_cast<POINT *>(&page), 2);
        // The window rectangle was mapped from screen to dialog coordinates as two points, so
        // these numbers don't depend on where the dialog stands.
        EXPECT_EQ(page.left, 140);
        EXPECT_EQ(page.top, 41);
        EXPECT_EQ(page.right - page.left, 390);
        // Only the step's own page lives.
        int pages = 0;
        // Walks the dialog's direct children. Buttons and other windows that are not step pages
        // fail the lookup or the cast and count as 0.
        for (HWND c = ::GetWindow(w->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            pages += classlib::CWnd::FromHandlePermanent(c) &&
                             dynamic_cast<CBLStepPage *>(classlib::CWnd::FromHandlePermanent(c))
                         ? 1
                         : 0;
        EXPECT_EQ(pages, 1);
    };
    check(rows[0]);
    EXPECT_FALSE(w->PrevStep());
    for (int i = 1; i < 5; ++i) {
        Click(w->m_hWnd, IDC_AVSETTING_NEXT);
        check(rows[i]);
    }
    EXPECT_FALSE(w->NextStep());
    // The way back runs through the same rows, so a page built a second time must leave the
    // buttons in the same state as the first.
    for (int i = 3; i >= 0; --i) {
        Click(w->m_hWnd, IDC_AVSETTING_PREV);
        check(rows[i]);
    }
}

TEST_F(Wizard, EveryEntryIntoTheMicrophoneStepMakesANewPageAndEngine) {
    CAVSettingDlg *w = Open();
    ASSERT_NE(w, nullptr);
    GoTo(2);
    // Filled in the order microphone, speaker, microphone, speaker page. Entry 0 is therefore the
    // first microphone page, long destroyed, and entry 3 the speaker page still showing.
    std::vector<HWND> seen;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(w->NextStep());
        ASSERT_EQ(w->Step(), 3);
        ASSERT_NE(w->TestPlayer(), nullptr);
        seen.push_back(w->CurrentPage()->m_hWnd);
        ASSERT_TRUE(w->PrevStep());
        EXPECT_EQ(w->TestPlayer(), nullptr);
        EXPECT_FALSE(::IsWindow(seen.back()));
        seen.push_back(w->CurrentPage()->m_hWnd);
    }
    const std::string journal = Journal();
    // The stored microphone (wave-in 1) is captured, talk starts at once and stops on leaving.
    EXPECT_EQ(Count(journal, "InitVoice user=1 mic=1 "), 2u) << journal;
    // One start for each of the two rounds. Stops may be more frequent than starts, but the last
    // stop must come before the engine's last destroy.
    EXPECT_EQ(Count(journal, "TalkStart"), 2u);
    EXPECT_GE(Count(journal, "TalkStop"), Count(journal, "TalkStart"));
    EXPECT_EQ(Count(journal, "destroy"), 2u);
    EXPECT_LT(journal.rfind("TalkStop"), journal.rfind("destroy"));
    EXPECT_FALSE(::IsWindow(seen[0]));
    EXPECT_TRUE(::IsWindow(seen[3]));
}

TEST_F(Wizard, ABusyCameraPageRefusesNextAndOutlivesItsStep) {
    CAVSettingDlg *w = Open();
    ASSERT_NE(w, nullptr);
    GoTo(4);
    auto *camera = dynamic_cast<CBLStep_04 *>(w->CurrentPage());
    ASSERT_NE(camera, nullptr);
    camera->SetBusy(TRUE);
    EXPECT_FALSE(w->NextStep());
    EXPECT_EQ(w->Step(), 4);
    // Leaving backwards keeps the busy page alive, hidden, until the next change.
    ASSERT_TRUE(w->PrevStep());
    // The dialog is now on step 3 and holds the camera page apart from the current one. The page
    // is released only by the next change, to step 2, once it is no longer busy.
    EXPECT_EQ(w->PreviousPage(), camera);
    EXPECT_TRUE(::IsWindow(camera->m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(camera->m_hWnd));
    const HWND kept = camera->m_hWnd;
    camera->SetBusy(FALSE);
    ASSERT_TRUE(w->PrevStep());
    EXPECT_EQ(w->PreviousPage(), nullptr);
    EXPECT_FALSE(::IsWindow(kept));
}

TEST_F(Wizard, APageThatCannotBeMadeRefusesItsStep) {
    nettest::LogCapture log;
    CAVSettingDlg *w = Open();
    ASSERT_NE(w, nullptr);
    GoTo(2);
    const HWND speakerPage = w->CurrentPage()->m_hWnd;
    // The library's handle is saved because pages load their templates through it. It is put back
    // right after the refused step, before the checks, so a failed check can't leave it changed.
    const HINSTANCE library = classlib::AfxGetResourceHandle();
    classlib::AfxSetResourceHandle(::GetModuleHandleW(nullptr)); // no page templates here
    EXPECT_FALSE(w->NextStep());
    classlib::AfxSetResourceHandle(library);
    // A refusal must leave everything as it was: same step, same page window, still visible, and
    // Prev usable.
    EXPECT_EQ(w->Step(), 2);
    EXPECT_EQ(w->CurrentPage()->m_hWnd, speakerPage);
    EXPECT_TRUE(::IsWindowVisible(speakerPage));
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_AVSETTING_PREV)));
    EXPECT_TRUE(log.WaitFor("step 3 refused: its page could not be created", 2000));
    // With the templates back the step is taken.
    EXPECT_TRUE(w->NextStep());
    EXPECT_EQ(w->Step(), 3);
}

TEST_F(Wizard, WithoutDevicesTheListsShowTheUnknownItemAndTheSummarySaysNo) {
    g_waveIn.clear();
    // The primary entry has no device id of its own, and alone it does not count as a speaker.
    g_speakers = {{false, GUID{}, L"Primary"}};
    sizes.names.clear();
    CAVSettingDlg *w = Open();
    ASSERT_NE(w, nullptr);
    for (int step : {2, 3, 4}) {
        SCOPED_TRACE(step);
        GoTo(step);
        const UINT list = step == 2   ? IDC_STEP02_DEVICES
                          : step == 3 ? IDC_STEP03_DEVICES
                                      : IDC_STEP04_CAMERAS;
        const HWND combo = PageItem(list);
        EXPECT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 1);
        EXPECT_EQ(ComboText(combo, 0), L"No device");
        EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
        // The camera list stays out of this check; only the speaker and microphone lists are
        // required to be disabled when empty.
        if (step != 4) {
            EXPECT_FALSE(::IsWindowEnabled(combo));
        }
    }
    EXPECT_EQ(Count(Journal(), "TalkStart"), 0u); // no microphone test without a microphone
    GoTo(5);
    // The flags are joined by "or", so a single true one fails the check.
    EXPECT_FALSE(w->speakerOk || w->micOk || w->cameraOk);
    EXPECT_EQ(neighbourtest::ItemText(w->CurrentPage()->m_hWnd, IDC_STEP05_RESULTS),
              L"No device\nDoes not work\n\nNo device\nDoes not work\n\nNo device\n" +
                  session.LoadText(L"IDCT_CHECK_CAMERR") + L"\n");
}

TEST_F(Wizard, DevicePagesPreselectTheStoredNamesWithTheirRealDevices) {
    CAVSettingDlg *w = Open();
    ASSERT_NE(w, nullptr);
    GoTo(2);
    // "USB Audio" is the second DirectSound device and the first wave-out device.
    EXPECT_EQ(::SendMessageW(PageItem(IDC_STEP02_DEVICES), CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(w->speakerName, L"USB Audio");
    // Matched by name: list entry 2 is wave-out device 0, and the mixer needs the wave-out number.
    EXPECT_EQ(w->mixerWaveOutId, 0u);
    EXPECT_TRUE(w->hasSpeakerGuid);
    EXPECT_EQ(w->speakerGuid.Data1, 2u);
    EXPECT_TRUE(w->speakerOk);
    Select(IDC_STEP02_DEVICES, 0);
    // The primary entry stands for the system's default device, so there is no id and the mixer
    // goes through the wave mapper.
    EXPECT_EQ(w->mixerWaveOutId, WAVE_MAPPER);
    EXPECT_FALSE(w->hasSpeakerGuid);
    GoTo(3);
    // Entry 0 is not a real microphone, so the list position is the wave-in number plus one: USB
    // Mic is device 1 at position 2. Selecting position 1 below therefore gives device 0.
    EXPECT_EQ(::SendMessageW(PageItem(IDC_STEP03_DEVICES), CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(w->engineWaveInId, 1u);
    EXPECT_EQ(w->mixerWaveInId, 1u);
    // A new microphone restarts the engine on it and keeps listening.
    Select(IDC_STEP03_DEVICES, 1);
    EXPECT_EQ(w->engineWaveInId, 0u);
    auto *page = dynamic_cast<CBLStep_03 *>(w->CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->listenButton.GetCheck());
    const std::string journal = Journal();
    EXPECT_EQ(Count(journal, "InitVoice user=1 mic=0 "), 1u) << journal;
    // One start on entering the page and one after the change of device.
    EXPECT_EQ(Count(journal, "TalkStart"), 2u);
}

// Levels above 90 take 2 percent off the selected input's volume. With level 91 and volume 50 the
// slider and the mixer both end at 48; level 90 leaves 50. Each row opens its own wizard on a
// fresh mixer table.
TEST_F(Wizard, LoudLevelsFromTheEngineThreadLowerTheRecordingVolume) {
    struct Case {
        const char *name;
        bool lineIn; // the microphone deselected, line-in selected
        int level;
        DWORD volume; // percent before
        DWORD expected;
    } cases[] = {
        {"90 changes nothing", false, 90, 50, 50},
        {"91 lowers by 2", false, 91, 50, 48},
        {"only the low byte counts", false, 0x100 + 91, 50, 48},
        {"a volume of 2 stays", false, 95, 2, 2},
        {"line-in takes the lowering", true, 91, 40, 38},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"Auto_SelectMic", c.lineIn ? 0 : 1);
        mixer.table = fakemixer::SoundCard();
        const DWORD controlId = c.lineIn ? 23 : 22;
        // A card that records a mix of inputs: the wizard's own deselection of wave-out leaves
        // line-in selected (a one-input card would be left with none).
        if (c.lineIn) {
            mixer.table.Find(20)->type = MIXERCONTROL_CONTROLTYPE_MIXER;
            mixer.table.Find(20)->values = {0, 1, 0};
        }
        // The mixer holds raw units, so the percentage is multiplied by the step here and divided
        // by it again when compared.
        mixer.table.Find(controlId)->values = {c.volume * kMixerPercentStep};
        CAVSettingDlg *w = Open();
        ASSERT_NE(w, nullptr);
        GoTo(3);
        auto *page = dynamic_cast<CBLStep_03 *>(w->CurrentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->slider.GetPos(), static_cast<int>(c.volume));
        // The engine's own levels stop with the test; ours is the last one.
        w->StopTest();
        // Called from a second thread, as the engine would do. The join comes before any message
        // is pumped, so OnMicTestLevel must return without waiting for the window's thread.
        std::thread engine([&] { w->OnMicTestLevel(1, c.level); });
        engine.join();
        // The meter shows the low byte only: 0x100 + 91 appears as 91. Waiting for it also means
        // the volume has been handled before it is compared.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return page->meter.GetPos() == (c.level & 0xFF); }, 2000));
        EXPECT_EQ(mixer.table.Find(controlId)->values[0] / kMixerPercentStep, c.expected);
        EXPECT_EQ(page->slider.GetPos(), static_cast<int>(c.expected));
        const DWORD other = c.lineIn ? 22 : 23;
        // The input that is not selected must stay at 0, so the lowering can't have gone to the
        // wrong line.
        EXPECT_EQ(mixer.table.Find(other)->values[0], 0u);
        session.CloseAVSetting();
    }
}

TEST_F(Wizard, TheCameraPageOpensASupportedSizeAndReopensOnlyForASizeChange) {
    WriteRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"CaptureSize", 5); // 1280 x 720: not offered
    sizes.crossbar = {{L"Tuner", 1}, {L"Composite", 0}};
    CAVSettingDlg *w = Open();
    ASSERT_NE(w, nullptr);
    GoTo(4);
    auto *camera = dynamic_cast<CBLStep_04 *>(w->CurrentPage());
    ASSERT_NE(camera, nullptr);
    const HWND preview = PageItem(IDC_STEP04_PREVIEW);
    ASSERT_NE(preview, nullptr);
    RECT r;
    ::GetWindowRect(preview, &r);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 156);
    std::wstring journal = camera->Preview().CallString(kJournalText);
    // The stored size 5 is not among the supported ones, so the camera opens at the largest,
    // number 3, which is 640x480. The i4 value is the stored crossbar input, still -1.
    EXPECT_NE(journal.find(L"1: i2 0, i2 640, i2 480, i4 -1, bool 0, i2 0\n"), std::wstring::npos) << journal;
    EXPECT_TRUE(camera->IsCameraOpen());
    EXPECT_EQ(w->captureSize, 1); // reset to automatic after the open
    const HWND sizeList = PageItem(IDC_STEP04_SIZES);
    EXPECT_EQ(::SendMessageW(sizeList, CB_GETCOUNT, 0, 0), 3); // automatic, 320x240, 640x480
    EXPECT_EQ(::SendMessageW(sizeList, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(ComboText(sizeList, 1), L"320x240");
    EXPECT_TRUE(::IsWindowEnabled(PageItem(IDC_STEP04_CROSSBAR)));
    EXPECT_TRUE(w->cameraOk);
    EXPECT_EQ(w->cameraName, L"Desk Cam");

    camera->Preview().CallString(kClearJournal);
    Select(IDC_STEP04_CROSSBAR, 1);
    journal = camera->Preview().CallString(kJournalText);
    // Compared as a whole, not searched: a change of input makes this one call on the running
    // control and does not open the camera again.
    EXPECT_EQ(journal, L"13: i4 0\n");
    EXPECT_EQ(w->crossbarInput, 0);

    camera->Preview().CallString(kClearJournal);
    Select(IDC_STEP04_SIZES, 1);
    journal = camera->Preview().CallString(kJournalText);
    // The new size does open the camera again, now with input 0 from the choice above instead of
    // -1.
    EXPECT_NE(journal.find(L"1: i2 0, i2 320, i2 240, i4 0, bool 0, i2 0\n"), std::wstring::npos) << journal;
    EXPECT_EQ(w->captureSize, 2);
    // Two probes for two opens; changing the crossbar input added none.
    EXPECT_EQ(sizes.probes, 2);
}

TEST_F(Wizard, ACameraThatFailsIsReportedByItsErrorInTheSummary) {
    struct Case {
        const char *name;
        int storedIndex;
        const wchar_t *result;
    } cases[] = {
        {"no camera at the stored index", 1, L"No camera was found."},
        {"the camera index does not exist", 7, L"The camera could not be started."},
    };
    sizes.names = {L"Desk Cam", L"Second Cam"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", static_cast<DWORD>(c.storedIndex));
        CAVSettingDlg *w = Open();
        ASSERT_NE(w, nullptr);
        GoTo(4);
        const HWND cameras = PageItem(IDC_STEP04_CAMERAS);
        EXPECT_EQ(::SendMessageW(cameras, CB_GETCOUNT, 0, 0), 3);
        // Position 2 follows the two cameras at 0 and 1. After a failed open the page moves to
        // this entry, and cameraIndex takes the same number, one past the last camera.
        EXPECT_EQ(::SendMessageW(cameras, CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(ComboText(cameras, 2), L"No device");
        EXPECT_FALSE(::IsWindowEnabled(PageItem(IDC_STEP04_SETTINGS)));
        EXPECT_EQ(w->cameraIndex, 2);
        GoTo(5);
        const std::wstring text = neighbourtest::ItemText(w->CurrentPage()->m_hWnd, IDC_STEP05_RESULTS);
        EXPECT_NE(text.find(std::wstring(L"No device\n") + c.result + L"\n"), std::wstring::npos) << text;
        // Must be found at position 0: the speaker and microphone results come first and are not
        // affected by the camera's failure.
        EXPECT_EQ(text.find(L"USB Audio\nWorks\n\nUSB Mic\nWorks\n\n"), 0u) << text;
        session.CloseAVSetting();
    }
}

TEST_F(Wizard, CancelKeepsTheCheckBoxesWrittenAtOnceAndNoNames) {
    // A name that is not in the fake list, so any write of the wizard's own selection would be
    // noticed.
    WriteRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceSpkName", L"Old speaker");
    CAVSettingDlg *w = Open();
    ASSERT_NE(w, nullptr);
    GoTo(3);
    auto *page = dynamic_cast<CBLStep_03 *>(w->CurrentPage());
    ASSERT_NE(page, nullptr);
    // The box is set first because Click only sends the notification, and the handler then reads
    // the new state.
    page->boostBox.SetCheck(TRUE);
    Click(page->m_hWnd, IDC_STEP03_BOOST);
    page->autoSelectBox.SetCheck(FALSE);
    Click(page->m_hWnd, IDC_STEP03_AUTOSELECT);
    EXPECT_NE(Journal().find("SetMicBoost 1"), std::string::npos);
    Select(IDC_STEP03_DEVICES, 1); // a choice that is not stored
    Click(w->m_hWnd, IDCANCEL);
    // Cancel has closed the wizard and cleared the session's pointer, so w and page must not be
    // used from here on. The rest is read from the registry.
    EXPECT_EQ(session.avSettingDlg, nullptr);
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"MicBoost", 0), 1u);
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, appKey.c_str(), L"Auto_SelectMic", 1), 0u);
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceSpkName", L""), L"Old speaker");
    // Position 1 was Array Mic, so the old name shows that the choice was dropped, while the two
    // check boxes above kept their new values.
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceMicName", L""), L"USB Mic");
}

// The keys are posted, not sent, because they have to pass through the message routing, where
// dialog keys would otherwise press a button or close the window.
TEST_F(Wizard, EnterEscapeAndSpaceDoNothingThroughTheProgramsLoop) {
    CAVSettingDlg *w = Open();
    ASSERT_NE(w, nullptr);
    ::ShowWindow(w->m_hWnd, SW_SHOW);
    GoTo(2);
    // Collected once at step 2, which holds only as long as no key changes the step. The checks in
    // the loop make sure of that.
    const HWND targets[] = {Item(IDC_AVSETTING_NEXT), Item(IDCANCEL), PageItem(IDC_STEP02_DEVICES),
                            w->m_hWnd};
    for (HWND target : targets) {
        for (WPARAM key : {VK_RETURN, VK_ESCAPE, VK_SPACE, VK_CANCEL}) {
            SCOPED_TRACE(key);
            ::PostMessageW(target, WM_KEYDOWN, key, 1);
            ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
            // The condition is never true, so each key gets the full 50 ms to take effect before
            // the wizard is checked.
            testsupport::PumpRoutedUntil([] { return false; }, 50);
            ASSERT_NE(session.avSettingDlg, nullptr);
            EXPECT_EQ(w->Step(), 2);
        }
    }
}

} // namespace

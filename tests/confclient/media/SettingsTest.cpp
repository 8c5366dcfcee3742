// The settings dialog's layout as a pure function of the room's option bits, and what OK applies
// in which order, on a fake of the session, the room control window, the voice engine and the
// video senders that records every call.
#include "media/SettingLayout.h"
#include "media/SettingResourceIds.h"
#include "media/SettingsApply.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// ----------------------------------------------------------------------------------- layout

constexpr uint32_t kBit12 = 1u << 12, kSerial = 1u << 5, kArea = 1u << 17, kQuality = 1u << 19;

// Passes the four option words and the second-video flag into a layout input. western and
// textWidth are not set here, so a layout built from this alone has none of the western
// adjustments; the second layout test sets both itself.
SettingLayoutInput Options(uint32_t w0, uint32_t w20, uint32_t w32, uint32_t w58, bool second) {
    SettingLayoutInput in;
    in.option0 = w0;
    in.option20 = w20;
    in.option32 = w32;
    in.option58 = w58;
    in.secondVideoOn = second;
    return in;
}

// Heights are checked by subtraction from the full dialog. Bit 12 takes out 460, of which the
// second video group is 220, so the main group accounts for 240. With only audio and other left,
// the dialog is 871 - 460 - 66 = 345 high.
TEST(SettingLayout, EachRowOrGroupNotOfferedTakesItsHeightFromTheDialog) {
    struct Case {
        const char *name;
        SettingLayoutInput in;
        // Sum of the heights of the missing parts. A row is 22, so a missing serial camera costs
        // 44 while both video groups show, and 220 + 22 once the second group is gone, because its
        // own serial row leaves with it.
        int shorter; // than the full 871
        // Expected visibility. serial is combined with the flag of the group the row sits in, and
        // area also stands for the scale check.
        bool video, second, serial, area, quality;
    } cases[] = {
        {"everything offered", Options(0, kSerial, kArea, kQuality, true), 0, true, true, true, true, true},
        {"bit 12 hides both video groups", Options(kBit12, kSerial, kArea, kQuality, true), 460, false, false,
         false, true, true},
        {"no serial camera: a row in each shown group", Options(0, 0, kArea, kQuality, true), 44, true, true,
         false, true, true},
        {"no serial camera, no second video", Options(0, 0, kArea, kQuality, false), 220 + 22, true, false,
         false, true, true},
        {"second video off", Options(0, kSerial, kArea, kQuality, false), 220, true, false, true, true, true},
        {"no share area: area, quality and scale rows", Options(0, kSerial, 0, kQuality, true), 66, true,
         true, true, false, false},
        {"no quality row", Options(0, kSerial, kArea, 0, true), 22, true, true, true, true, false},
        {"only audio and other", Options(kBit12, 0, 0, 0, true), 460 + 66, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SettingLayout l = ComputeSettingLayout(c.in);
        EXPECT_EQ(l.height, SettingLayout::kFullHeight - c.shorter);
        EXPECT_EQ(l.Shown(IDC_SET_FRAME_SLIDER), c.video);
        EXPECT_EQ(l.Shown(IDC_SET2_FRAME_SLIDER), c.second);
        // The port list exists once per video group and needs its group as well as the option. The
        // row "second video off" separates the two conditions: serial is true there, yet just the
        // main group's list may show.
        EXPECT_EQ(l.Shown(IDC_SET_COMPORT), c.video && c.serial);
        EXPECT_EQ(l.Shown(IDC_SET2_COMPORT), c.second && c.serial);
        EXPECT_EQ(l.Shown(IDC_SET_AREA), c.area);
        EXPECT_EQ(l.Shown(IDC_SET_SCALEBIG), c.area);
        // Quality needs a flag of its own: the row without kQuality keeps area and scale and loses
        // this control alone, while the row without kArea loses it although kQuality is set.
        EXPECT_EQ(l.Shown(IDC_SET_QUALITY), c.quality);
        // The buttons sit 38 pixels above the bottom whatever is hidden; the frames end at 382.
        EXPECT_EQ(l.Find(IDOK)->y, l.height - 38);
        EXPECT_EQ(l.Find(IDCANCEL)->y, l.height - 38);
        // The last frame ends 8 pixels above the buttons. In the full dialog that is 871 - 46 =
        // 825, with the buttons at 833.
        EXPECT_EQ(l.frames[3].bottom, l.height - 46);
        for (const RECT &f : l.frames)
            EXPECT_EQ(f.right, 382);
    }
}

TEST(SettingLayout, RowsBelowAHiddenOneMoveUpAndAWesternLibraryLiftsLabels) {
    const SettingLayout full = ComputeSettingLayout(Options(0, kSerial, kArea, kQuality, true));
    const SettingLayout noSerial = ComputeSettingLayout(Options(0, 0, kArea, kQuality, true));
    EXPECT_EQ(full.Find(IDC_SET_REVERSE)->y, 372);
    // One 22-pixel row is missing above this control: 372 - 22 = 350.
    EXPECT_EQ(noSerial.Find(IDC_SET_REVERSE)->y, 350);
    // The second camera lies below the main group's port row but above its own, so one missing row
    // moves it, not two.
    EXPECT_EQ(noSerial.Find(IDC_SET2_CAMERA)->y, 518 - 22);
    // The folder control lies below both video groups and so moves by both missing port rows, 44
    // pixels.
    EXPECT_EQ(noSerial.Find(IDC_SET_FOLDER)->y, 730 - 44);
    // Without the quality row the scale check takes its place.
    EXPECT_EQ(full.Find(IDC_SET_SCALEBIG)->y, 800);
    // The check moves by 24, from 800 to 776, although the dialog gets just 22 shorter. Code that
    // shifted it by the row height would miss this value by two pixels.
    EXPECT_EQ(ComputeSettingLayout(Options(0, kSerial, kArea, 0, true)).Find(IDC_SET_SCALEBIG)->y, 776);

    SettingLayoutInput western = Options(0, kSerial, kArea, kQuality, true);
    western.western = true;
    // Measured widths are faked so the result does not depend on installed fonts. The crossbar
    // label gets a width of its own, 100, and other ids get 200, well above the limit of 80 for
    // labels.
    western.textWidth = [](UINT id) { return id == IDC_SET_CROSSBAR_LABEL ? 100 : 200; };
    const SettingLayout w = ComputeSettingLayout(western);
    EXPECT_EQ(w.Find(IDC_SET_CAMERA_LABEL)->y, 274);
    EXPECT_EQ(w.Find(IDC_SET_CAMERA_LABEL)->cx, 80) << "a label is at most 80 wide";
    // The title comes out 20 wider than its measured 200, where the camera label with the same
    // measured width was cut to 80.
    EXPECT_EQ(w.Find(IDC_SET_AUDIO_TITLE)->cx, 220) << "a group title has no limit";
    // The list starts 26 pixels further right than the 172 expected below for the layout that is
    // not western.
    EXPECT_EQ(w.Find(IDC_SET_COMPORT)->x, 198) << "the port list keeps clear of a long crossbar caption";
    EXPECT_EQ(full.Find(IDC_SET_COMPORT)->x, 172);
}

// ------------------------------------------------------------------------------------ OnOK

// The session as the dialog found it; each call the steps make is written to the journal.
class FakeHost : public ISettingsHost {
public:
    // Compared as a whole by the tests, so a missing call, an extra one and a wrong order all
    // fail. State setters that do not log are invisible here and show only through later calls.
    std::vector<std::string> journal;
    // A switch that is not in the map reads as FALSE, so a fresh fake has all switches off.
    std::map<SettingSwitch, BOOL> switches;
    BOOL autoLevel = FALSE;
    std::wstring mic = L"Mic A", speaker = L"Speaker A";
    // The three second-video flags start out false. A row that wants the second camera's steps to
    // run has to set them itself.
    bool ownVideo = true, secondOn = false, secondView = false, secondSender = false, documentRoom = false;
    // With freeFrameRate true a changed rate is not held back by the missing control right. The
    // rows about that right clear this flag and leave controlRight false.
    bool freeFrameRate = true, controlRight = false, sharingWindow = false;
    int ownDevice = 0, secondDevice = 1;
    uint8_t ownType = 1, secondType = 1;
    uint16_t fps = 5, secondFps = 5;
    int16_t crossbar = 4;
    uint32_t captureSize = 3, serialPort = 0, secondSize = 3, secondBitrate = 2, area = 0;
    // Both options start out offered: the serial camera in the word at offset 20 and the share
    // area in the word at offset 32.
    uint32_t word20 = kSerial, word32 = kArea;

    void Log(const std::string &s) { journal.push_back(s); }
    // Narrows character by character, which keeps the text intact just for ASCII. The names and
    // values used in these tests are ASCII.
    static std::string N(const wchar_t *w) { return std::string(w, w + wcslen(w)); }

    void WriteDword(SettingKey key, const wchar_t *name, DWORD value) override {
        Log((key == SettingKey::App ? "app " : "common ") + N(name) + "=" + std::to_string(value));
    }
    void WriteString(SettingKey key, const wchar_t *name, const std::wstring &value) override {
        Log((key == SettingKey::App ? "app " : "common ") + N(name) + "=" + N(value.c_str()));
    }
    // Uses find rather than the index operator, because the method is const and a lookup must not
    // add an entry.
    BOOL GetSwitch(SettingSwitch which) const override {
        auto it = switches.find(which);
        return it == switches.end() ? FALSE : it->second;
    }
    // Changes the stored state without a journal line. What the journal shows of a switch is the
    // registry value and the ApplySwitch call.
    void SetSwitch(SettingSwitch which, BOOL on) override { switches[which] = on; }
    // Logs the enumerator's number, so expected texts such as "apply switch 3=1" depend on the
    // order of SettingSwitch.
    void ApplySwitch(SettingSwitch which, BOOL on) override {
        Log("apply switch " + std::to_string(static_cast<int>(which)) + "=" + std::to_string(on));
    }
    void SetMicBoost(BOOL on) override { Log("SetMicBoost " + std::to_string(on)); }
    BOOL GetAutoMicLevel() const override { return autoLevel; }
    void SetAutoMicLevel(BOOL on) override { Log("SetAutoMicLevel " + std::to_string(on)); }
    std::wstring MicInUse() const override { return mic; }
    std::wstring SpeakerInUse() const override { return speaker; }
    void ReinitAudio() override { Log("ReinitAudio"); }
    bool OwnVideoExists() const override { return ownVideo; }
    int OwnVideoDevice() const override { return ownDevice; }
    uint8_t OwnCameraType() const override { return ownType; }
    // Stores the type before logging, so that a SendCamInfo that follows reports the new type. The
    // serial camera rows rely on this to prove that the type is set before it is announced.
    void SetOwnCameraType(uint8_t type) override {
        ownType = type;
        Log("camera type " + std::to_string(type));
    }
    void ApplyVideoSettings() override { Log("ApplyVideoSettings"); }
    void CloseMyVideo() override { Log("CloseMyVideo"); }
    bool IsDocumentRoom() const override { return documentRoom; }
    bool FreeFrameRate() const override { return freeFrameRate; }
    bool HasControlRight() const override { return controlRight; }
    uint16_t Framerate() const override { return fps; }
    // Logs the call but leaves fps as it was, so Framerate goes on answering the rate the dialog
    // was opened with.
    void SetFramerate(uint16_t f) override { Log("SetFramerate " + std::to_string(f)); }
    int16_t CrossbarInput() const override { return crossbar; }
    // Not logged. A crossbar change is seen through the registry value and the SetCaptureSize call
    // that follows it.
    void SetCrossbarInput(int16_t input) override { crossbar = input; }
    uint32_t CaptureSize() const override { return captureSize; }
    void SetCaptureSize(int index) override { Log("SetCaptureSize " + std::to_string(index)); }
    uint32_t SerialPort() const override { return serialPort; }
    void SetSerialPort(uint32_t port) override { serialPort = port; }
    void SendCamInfo() override { Log("470 type " + std::to_string(ownType)); }
    bool SecondVideoOn() const override { return secondOn; }
    bool SecondViewExists() const override { return secondView; }
    bool SecondSenderExists() const override { return secondSender; }
    int SecondSenderDevice() const override { return secondDevice; }
    void RecreateSecondSender() override { Log("RecreateSecondSender"); }
    void ApplySecondVideoSettings() override { Log("ApplySecondVideoSettings"); }
    uint8_t SecondCameraType() const override { return secondType; }
    uint16_t SecondFramerate() const override { return secondFps; }
    uint32_t SecondCaptureSize() const override { return secondSize; }
    void SetSecondVideoCaptureSize(int index) override {
        Log("SetSecondVideoCaptureSize " + std::to_string(index));
    }
    uint32_t SecondBitrateIndex() const override { return secondBitrate; }
    void SetSecondVideoFormat(int w, int h, int f, WORD index) override {
        Log("SetSecondVideoFormat " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(f) +
            " " + std::to_string(index));
    }
    // Offset 20 answers word20 and any other offset answers word32. A step that read a third
    // option word would get the share area's word here.
    uint32_t OptionWord(size_t offset) const override { return offset == 20 ? word20 : word32; }
    // The new value is stored but the journal names just the offset. The bits themselves are
    // checked in QualityGoesIntoItsBitsAlone.
    void SetOptionWord(size_t offset, uint32_t value) override {
        (offset == 20 ? word20 : word32) = value;
        Log("options " + std::to_string(offset));
    }
    void ShowMessage(const wchar_t *key) override { Log("message " + N(key)); }
    void SetSavePath(const std::wstring &) override { Log("SetSavePath"); }
    uint32_t ShareArea() const override { return area; }
    void SetShareArea(uint32_t a) override { area = a; }
    bool SharingWindowExists() const override { return sharingWindow; }
    void SendSharerCommand(UINT command, WORD a, WORD) override {
        Log("sharer " + std::to_string(command) + " " + std::to_string(a));
    }
    void SendCopyDataToViewer(WORD code, const std::wstring &text) override {
        Log("viewer " + std::to_string(code) + " " + N(text.c_str()));
    }
};

// The dialog showing exactly what the fake session has in use, in an existing folder.
class ApplySettings : public ::testing::Test {
protected:
    // Copies the fake's state into the choices, so a test starts with nothing changed. The table
    // tests call it again for each row, after replacing host; in the other order the choices would
    // still mirror the previous row.
    void SetUp() override {
        c = SettingChoices{};
        // The choice is the inverse of the stored value: the switch reads FALSE in a fresh fake,
        // which means automatic microphone on.
        c.autoMicOn = TRUE; // "No_AutoMicOn" 0
        c.micName = host.mic;
        c.speakerName = host.speaker;
        c.camera = host.ownDevice;
        c.secondCamera = host.secondDevice;
        // Two devices make 0 and 1 the valid indexes. Index 2 is then the extra entry that one row
        // below selects as "Unknown".
        c.deviceCount = c.secondDeviceCount = 2;
        c.cameraText = L"Camera 0";
        c.frameRate = host.fps;
        c.secondFrameRate = host.secondFps;
        c.crossbar = host.crossbar;
        c.captureSize = static_cast<int>(host.captureSize);
        c.secondCaptureSize = static_cast<int>(host.secondSize);
        c.secondBitrate = static_cast<int>(host.secondBitrate);
        c.folder = c.folderAtOpen = folder.Path();
        c.shareArea = 0;
        // Equal to the quality bits of word32, which holds nothing but kArea at the start. Another
        // value here would count as a change.
        c.quality = 0;
    }
    BOOL Run() { return ApplySettingChoices(c, host); }

    testsupport::TempFolder folder;
    FakeHost host;
    SettingChoices c;
};

TEST_F(ApplySettings, NothingChangedWritesAndAppliesNothing) {
    // Turns the second video on as well, so that its comparisons run too and have to find nothing
    // different.
    host.secondOn = host.secondView = host.secondSender = true;
    EXPECT_TRUE(Run());
    EXPECT_EQ(host.journal, std::vector<std::string>{});
}

TEST_F(ApplySettings, TheStepsRunInTheirOrder) {
    struct Case {
        const char *name;
        // A plain function pointer, so the lambdas in the table cannot capture. They get the fake
        // and the choices as arguments, which lets one table serve hosts that are rebuilt for each
        // row.
        void (*change)(FakeHost &, SettingChoices &);
        std::vector<std::string> want;
    } cases[] = {
        {"the main camera takes the second sender's device: the sender first",
         [](FakeHost &h, SettingChoices &c) {
             // The row is a swap: the main camera goes from 0 to 1 while the second sender still
             // holds 1, and the second goes from 1 to 0. Hence RecreateSecondSender has to come
             // before the main camera's settings are applied.
             h.secondOn = h.secondView = h.secondSender = true;
             h.secondDevice = 1;
             c.camera = 1;
             c.secondCamera = 0;
             c.cameraText = L"Camera 1";
         },
         {"RecreateSecondSender", "common DeviceCamName=Camera 1", "common DeviceCamIndex=1",
          "ApplyVideoSettings", "CloseMyVideo", "common DeviceSecondCamIndex=0", "ApplySecondVideoSettings"}},
        {"the unknown entry is no camera",
         [](FakeHost &, SettingChoices &c) {
             // Index 2 equals the device count, one past the last camera. It is stored as 65535
             // instead of 2, while the name is written as displayed.
             c.camera = 2;
             c.cameraText = L"Unknown";
         },
         {"common DeviceCamName=Unknown", "common DeviceCamIndex=65535", "ApplyVideoSettings"}},
        {"a crossbar-only change restarts the camera through the capture size",
         [](FakeHost &, SettingChoices &c) { c.crossbar = 2; },
         {"app CrossBarInputPin=2", "SetCaptureSize 3"}},
        {"a silent serial port saves nothing, type 3 becomes 1",
         [](FakeHost &h, SettingChoices &c) {
             // Port 4 is chosen but serialAnswered is not set. The want list therefore has no
             // SonyCameraComPort value, and the type falls back from 3 to 1 and is announced.
             c.cameraTypeAtOpen = 3;
             h.ownType = 3;
             c.serialPort = 4;
         },
         {"camera type 1", "470 type 1"}},
        {"a serial camera that answered is saved and announced",
         [](FakeHost &, SettingChoices &c) {
             c.serialPort = 17;
             c.serialAnswered = TRUE;
         },
         {"app SonyCameraComPort=17", "camera type 3", "470 type 3"}},
        {"audio: switches, then the devices with a restart",
         [](FakeHost &, SettingChoices &c) {
             // Written inverted, as No_AutoMicOn=1. The three switches come before the devices.
             c.autoMicOn = FALSE;
             c.masterVolume = TRUE;
             c.autoMicLevel = TRUE;
             // Just the microphone changes, yet both device names are written, and one ReinitAudio
             // follows them so that it finds both values stored.
             c.micName = L"Mic B";
         },
         {"app No_AutoMicOn=1", "app Master_Volume_Ctrl=1", "SetAutoMicLevel 1",
          "common DeviceSpkName=Speaker A", "common DeviceMicName=Mic B", "ReinitAudio"}},
        {"mic boost only where supported",
         [](FakeHost &, SettingChoices &c) {
             // The engine is told first and the value stored after it, unlike the crossbar row,
             // where the registry comes first.
             c.micBoost = TRUE;
             c.micBoostSupported = TRUE;
         },
         {"SetMicBoost 1", "app MicBoost=1"}},
        {"a frame rate without the free option needs the control right",
         [](FakeHost &h, SettingChoices &c) {
             // controlRight is false in the fake, so the change from 5 to 10 is dropped without a
             // message, and Run still returns TRUE.
             h.freeFrameRate = false;
             c.frameRate = 10;
         },
         {}},
        {"the second frame rate needs the same right",
         [](FakeHost &h, SettingChoices &c) {
             // The second video is fully on, so an empty journal can come from the missing right
             // alone.
             h.secondOn = h.secondView = h.secondSender = true;
             h.freeFrameRate = false;
             c.secondFrameRate = 10;
         },
         {}},
        {"second video: size then format with the new size and bit rate",
         [](FakeHost &h, SettingChoices &c) {
             h.secondOn = h.secondView = h.secondSender = true;
             // Three values change but one SetSecondVideoFormat carries them. It needs the size
             // step before it: index 5 has to show up there as 1280x720, not as the size of the
             // old index 3.
             c.secondCaptureSize = 5;
             c.secondFrameRate = 15;
             c.secondBitrate = 3;
         },
         {"SetSecondVideoCaptureSize 5", "SetSecondVideoFormat 1280x720 15 3"}},
        {"switches: own video, then scale to the viewer",
         [](FakeHost &h, SettingChoices &c) {
             // The switch has to be on at the start, otherwise FALSE in the choices would be no
             // change and the viewer would get nothing.
             h.switches[SettingSwitch::ScaleBig] = TRUE;
             c.reverse = TRUE;
             c.scaleBig = FALSE;
         },
         {"app MyVideo_Reverse_Horiz=1", "apply switch 3=1", "app Scale_Big=0", "viewer 5130 0"}},
        {"share area and quality",
         [](FakeHost &h, SettingChoices &c) {
             // The sharer command is expected here with a sharing window present. Quality produces
             // no command, just the change to the option word at offset 32.
             h.sharingWindow = true;
             c.shareArea = 1;
             c.quality = 4;
         },
         {"app DS_Share_Area=1", "sharer 2006 1", "options 32"}},
        {"an area not offered is neither compared nor written",
         [](FakeHost &h, SettingChoices &c) {
             // Clears kArea. The choice 1 still differs from the session's 0, so a comparison made
             // without looking at the option bit would write DS_Share_Area.
             h.word32 = 0;
             c.shareArea = 1;
         },
         {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Run changes the fake as well as reading it, so a row must not inherit the state of the
        // one before.
        host = FakeHost{};
        SetUp();
        k.change(host, c);
        EXPECT_TRUE(Run());
        EXPECT_EQ(host.journal, k.want);
    }
}

TEST_F(ApplySettings, QualityGoesIntoItsBitsAlone) {
    // Quality 5 sits in the bits from 28 up, with the area bit and some low bits beside it. The
    // word 0x50021388 must become 0x20021388: the old 5 has to be cleared first, since OR alone
    // would leave 7.
    host.word32 = kArea | (5u << 28) | 0x1388u;
    c.quality = 2;
    EXPECT_TRUE(Run());
    EXPECT_EQ(host.word32, kArea | (2u << 28) | 0x1388u);
}

TEST_F(ApplySettings, SaveFolder) {
    // A path below an existing plain file cannot become a folder, which gives a refusal that does
    // not depend on access rights.
    const std::wstring file = folder.Path() + L"\\plain.txt";
    ASSERT_TRUE(testsupport::WriteFileBytes(file, "x"));
    struct Case {
        const char *name;
        std::wstring typed;
        // The return value of ApplySettingChoices: FALSE keeps the dialog open.
        BOOL closes;
        std::vector<std::string> want;
    } cases[] = {
        {"differing only in case", folder.Path(), TRUE, {}},
        {"a new deep folder is made and stored", folder.Path() + L"\\a\\b\\c", TRUE, {"SetSavePath"}},
        {"under a file: refused, share steps skipped",
         file + L"\\sub",
         FALSE,
         {"message IDS_SETTING_SAVEPATHCONFIRM"}},
        {"empty: refused", L"", FALSE, {"message IDS_SETTING_SAVEPATHCONFIRM"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        host = FakeHost{};
        SetUp();
        c.folderAtOpen = folder.Path();
        // Upper-cases the string in its own buffer. The first row then types the same path in its
        // original case, which must not count as a new folder, so no SetSavePath is expected.
        CharUpperW(c.folderAtOpen.data());
        c.folder = k.typed;
        c.scaleBig = TRUE; // a change step 12 would make
        EXPECT_EQ(Run(), k.closes);
        // Appending the scale steps at the end also checks their place: they come after
        // SetSavePath, and a refused folder ends the run before them.
        std::vector<std::string> want = k.want;
        if (k.closes)
            want.insert(want.end(), {"app Scale_Big=1", "viewer 5130 1"});
        EXPECT_EQ(host.journal, want);
    }
    EXPECT_EQ(::GetFileAttributesW((folder.Path() + L"\\a\\b\\c").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    // No probe folder is left behind, and an old "Temp-" folder does not refuse the folder.
    ASSERT_TRUE(::CreateDirectoryW((folder.Path() + L"\\a\\Temp-V-1").c_str(), nullptr));
    EXPECT_TRUE(CanWriteFolder(folder.Path() + L"\\a"));
    // The entry b comes from the deep-folder row of the loop above, so this check needs that loop
    // to have run.
    EXPECT_EQ(testsupport::FolderEntries(folder.Path() + L"\\a"),
              (std::vector<std::wstring>{L"Temp-V-1", L"b"}));
}

} // namespace

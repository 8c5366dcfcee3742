/*
 * Turns the dialog's choices into calls on ISettingsHost, which is asked for the value in use
 * shortly before most comparisons, so that an earlier step can change what a later one sees. The
 * two camera flags are the exception and are computed ahead of the first camera change. Plain
 * switches go through two small helpers, while devices, capture formats and option bits are
 * compared in ApplySettingChoices itself. The save folder is tested on disk by making folders.
 * Nothing is rolled back: when the folder is refused, the steps before it stay in effect.
 */
#include "SettingsApply.h"

#include "classlib/Format.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include <random>

namespace {

// Tested in option dword +20, while the share-area bit and the quality field below belong to dword
// +32.
constexpr uint32_t kSerialCamera = 1u << 5;
constexpr uint32_t kShareArea = 1u << 17;
// The quality takes bits 28 to 30 and so ranges from 0 to 7; bit 31 lies outside the mask and is
// left as it was.
constexpr uint32_t kQualityShift = 28;
constexpr uint32_t kQualityMask = 7u << kQualityShift;

// A switch compared, kept, written and applied, each only when it changed.
void ApplySwitchIfChanged(ISettingsHost &host, SettingSwitch which, const wchar_t *name, BOOL value) {
    // Any nonzero choice becomes TRUE, so that the plain comparison with the host's TRUE or FALSE
    // does not see a change between, say, 1 and 2.
    const BOOL on = value ? TRUE : FALSE;
    if (host.GetSwitch(which) == on)
        return;
    // The live value and the registry are both updated before the change is applied. The host
    // keeps the caption switches in the registry alone, so for them the write is what stores the
    // new value.
    host.SetSwitch(which, on);
    host.WriteDword(SettingKey::App, name, on);
    host.ApplySwitch(which, on);
}

// A room-control value: kept and written when it changed; nothing else applies it.
void KeepIfChanged(ISettingsHost &host, SettingSwitch which, const wchar_t *name, BOOL value) {
    const BOOL on = value ? TRUE : FALSE;
    if (host.GetSwitch(which) == on)
        return;
    host.WriteDword(SettingKey::App, name, on);
    host.SetSwitch(which, on);
}

// Step 10: the save folder; FALSE when it was refused and the message shown.
BOOL ApplySaveFolder(const SettingChoices &c, ISettingsHost &host) {
    // An unchanged folder passes without touching the disk. The comparison ignores case, so D:\Rec
    // against d:\rec counts as unchanged and the earlier spelling stays in use. An empty folder
    // never passes here and ends in the refusal below.
    if (!c.folder.empty() &&
        ::CompareStringOrdinal(c.folder.c_str(), -1, c.folderAtOpen.c_str(), -1, TRUE) == CSTR_EQUAL)
        return TRUE;
    // The order matters: the probe can only be made inside a folder that exists, so the levels are
    // created first. Levels created here remain even if the probe then fails.
    if (!c.folder.empty() && MakePathFolders(c.folder) && CanWriteFolder(c.folder)) {
        host.SetSavePath(c.folder);
        return TRUE;
    }
    AddLog(LOG_ERROR, L"[CSettingDlg::OnOK] the save folder \"%s\" cannot be written", c.folder.c_str());
    host.ShowMessage(L"IDS_SETTING_SAVEPATHCONFIRM");
    return FALSE;
}

} // namespace

// Results of the single CreateDirectoryW calls are ignored because a level that already exists
// makes the call fail too. Only the attributes read at the end decide the answer.
BOOL MakePathFolders(const std::wstring &path) {
    if (path.empty())
        return FALSE;
    // The search starts at index 3 to step over a drive part such as C:\. For C:\a\b the loop
    // creates C:\a, and the call after it creates the full path.
    for (size_t at = path.find_first_of(L"\\/", 3); at != std::wstring::npos;
         at = path.find_first_of(L"\\/", at + 1))
        ::CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    ::CreateDirectoryW(path.c_str(), nullptr);
    // A plain file of the same name has valid attributes but no directory bit, and therefore gives
    // FALSE.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
}

BOOL CanWriteFolder(const std::wstring &folder) {
    // A random name that does not exist yet: a leftover probe never refuses a good folder.
    static std::mt19937 random{std::random_device{}()};
    // At most eight names are tried; if all of them are taken, the folder counts as not writable.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::wstring probe =
            classlib::Format(L"%s\\Temp-%08x", folder.c_str(), static_cast<unsigned>(random()));
        // Creating a name that is taken would fail even in a writable folder, so another name is
        // drawn instead.
        if (::GetFileAttributesW(probe.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        if (!::CreateDirectoryW(probe.c_str(), nullptr))
            return FALSE;
        ::RemoveDirectoryW(probe.c_str());
        return TRUE;
    }
    return FALSE;
}

// FALSE comes only from step 10. The switches are compared as the host stores them, which is why
// the automatic microphone choice is inverted for No_AutoMicOn.
BOOL ApplySettingChoices(const SettingChoices &c, ISettingsHost &host) {
    // 1. Microphone switches.
    KeepIfChanged(host, SettingSwitch::NoAutoMicOn, L"No_AutoMicOn", !c.autoMicOn);
    KeepIfChanged(host, SettingSwitch::AutoSelectMic, L"Auto_SelectMic", c.autoSelectMic);
    // The host offers no reading of the boost, so the choice is compared with the state remembered
    // when the dialog opened.
    if (c.micBoostSupported && (c.micBoost ? TRUE : FALSE) != (c.micBoostAtOpen ? TRUE : FALSE)) {
        host.SetMicBoost(c.micBoost ? TRUE : FALSE);
        host.WriteDword(SettingKey::App, L"MicBoost", c.micBoost ? 1 : 0);
    }
    KeepIfChanged(host, SettingSwitch::MasterVolume, L"Master_Volume_Ctrl", c.masterVolume);
    if ((c.autoMicLevel ? TRUE : FALSE) != host.GetAutoMicLevel())
        host.SetAutoMicLevel(c.autoMicLevel ? TRUE : FALSE);

    // 2. Audio devices.
    if (c.micName != host.MicInUse() || c.speakerName != host.SpeakerInUse()) {
        // One changed name is enough to write both, and the audio is reinitialised once for the
        // pair.
        host.WriteString(SettingKey::Common, L"DeviceSpkName", c.speakerName);
        host.WriteString(SettingKey::Common, L"DeviceMicName", c.micName);
        host.ReinitAudio();
    }

    // 3. Cameras: the "no camera" entry saves as 65535; both flags taken before anything changes.
    const int camera = c.camera >= 0 && c.camera == c.deviceCount ? kNoCameraDevice : c.camera;
    // With two devices listed, the entries 0 and 1 pass unchanged and 2 becomes 65535. A choice of
    // -1 also passes unchanged.
    const int secondCamera =
        c.secondCamera >= 0 && c.secondCamera == c.secondDeviceCount ? kNoCameraDevice : c.secondCamera;
    const bool cameraChanged = host.OwnVideoExists() && camera != -1 && camera != host.OwnVideoDevice();
    // Used only in step 9, but taken here because step 3 may rebuild the second sender in between.
    const bool secondChanged =
        host.SecondVideoOn() && host.SecondSenderExists() && host.SecondSenderDevice() != secondCamera;
    if (cameraChanged) {
        // When the second sender holds the device now chosen for the own video, it is rebuilt
        // before ApplyVideoSettings runs.
        if (host.SecondSenderExists() && host.SecondSenderDevice() == camera)
            host.RecreateSecondSender();
        host.WriteString(SettingKey::Common, L"DeviceCamName", c.cameraText);
        host.WriteDword(SettingKey::Common, L"DeviceCamIndex", static_cast<DWORD>(camera));
        host.ApplyVideoSettings();
    }

    // 4. Frame rate: without the free frame-rate option only the controller may change it.
    if (!host.IsDocumentRoom() && host.OwnVideoExists() && host.OwnCameraType() != 0 &&
        host.Framerate() != c.frameRate && (host.FreeFrameRate() || host.HasControlRight()))
        host.SetFramerate(c.frameRate);

    // 5. Crossbar, and 6. capture size (which also restarts the camera for a new input).
    bool crossbarChanged = false;
    // Compared as signed 16-bit values, so the -1 of an empty list equals a stored 0xFFFF and
    // causes no change.
    if (static_cast<int16_t>(c.crossbar) != host.CrossbarInput()) {
        host.SetCrossbarInput(static_cast<int16_t>(c.crossbar));
        host.WriteDword(SettingKey::App, L"CrossBarInputPin", static_cast<DWORD>(c.crossbar));
        crossbarChanged = true;
    }
    // The capture size is set at most once: to the new size, or to the current one when only the
    // crossbar input changed. The test for -1 precedes the cast, which would turn it into a huge
    // index.
    if (c.captureSize >= 0 && (static_cast<uint32_t>(c.captureSize) != host.CaptureSize() || crossbarChanged))
        host.SetCaptureSize(c.captureSize);
    else if (crossbarChanged)
        host.SetCaptureSize(static_cast<int>(host.CaptureSize()));

    // 7. Serial camera: a port is saved only when the camera answered on it.
    if ((host.OptionWord(20) & kSerialCamera) && c.serialPort != host.SerialPort()) {
        if (c.serialAnswered) {
            host.WriteDword(SettingKey::App, L"SonyCameraComPort", c.serialPort);
            host.SetSerialPort(c.serialPort);
        }
        // Without an answer the type drops to 1 only if the dialog opened with type 3; other types
        // stay and nothing is sent.
        if (c.serialAnswered || c.cameraTypeAtOpen == 3) {
            host.SetOwnCameraType(c.serialAnswered ? 3 : 1);
            host.SendCamInfo();
        }
    }

    // 8. Own video switches.
    ApplySwitchIfChanged(host, SettingSwitch::Reverse, L"MyVideo_Reverse_Horiz", c.reverse);
    ApplySwitchIfChanged(host, SettingSwitch::Deinterlace, L"VideoDeinterlacing", c.deinterlace);
    // CSessionSettingsHost has no action for this switch, so it is only kept and written.
    ApplySwitchIfChanged(host, SettingSwitch::DualMonitor, L"DuerMoniterFullScreen", c.dualMonitor);
    ApplySwitchIfChanged(host, SettingSwitch::NameVisible, L"BLRendererNameVisible", c.nameVisible);

    // 9. Second video.
    if (host.SecondVideoOn()) {
        if (secondChanged) {
            // The own device is read afresh and so reflects step 3. If it is the camera the second
            // video wants, the own video is closed first.
            if (host.OwnVideoExists() && host.OwnVideoDevice() == secondCamera)
                host.CloseMyVideo();
            host.WriteDword(SettingKey::Common, L"DeviceSecondCamIndex", static_cast<DWORD>(secondCamera));
            host.ApplySecondVideoSettings();
        }
        // The own video's rights test holds for the second video too.
        uint16_t fps = host.SecondFramerate();
        // Collects frame-rate and size changes, so that one SetSecondVideoFormat call carries them
        // together with the bitrate.
        bool formatChanged = false;
        if (!host.IsDocumentRoom() && host.SecondViewExists() && host.SecondCameraType() != 0 &&
            host.SecondFramerate() != c.secondFrameRate && (host.FreeFrameRate() || host.HasControlRight())) {
            fps = c.secondFrameRate;
            formatChanged = true;
        }
        // Starts from the size in use, because the format call needs width and height even when
        // only the frame rate or bitrate changed.
        SIZE size{0, 0};
        IConfDlg::CaptureSizeIndexToSize(&size, static_cast<int>(host.SecondCaptureSize()));
        if (c.secondCaptureSize >= 0 &&
            static_cast<uint32_t>(c.secondCaptureSize) != host.SecondCaptureSize()) {
            host.SetSecondVideoCaptureSize(c.secondCaptureSize);
            IConfDlg::CaptureSizeIndexToSize(&size, c.secondCaptureSize);
            formatChanged = true;
        }
        const bool bitrateChanged =
            c.secondBitrate >= 0 && static_cast<uint32_t>(c.secondBitrate) != host.SecondBitrateIndex();
        if (bitrateChanged || formatChanged)
            host.SetSecondVideoFormat(
                size.cx, size.cy, fps,
                static_cast<WORD>(bitrateChanged ? c.secondBitrate : host.SecondBitrateIndex()));
        ApplySwitchIfChanged(host, SettingSwitch::ReverseSecond, L"MyVideo_Reverse_HorizSV", c.reverseSecond);
        ApplySwitchIfChanged(host, SettingSwitch::DeinterlaceSecond, L"VideoDeinterlacingSV",
                             c.deinterlaceSecond);
        ApplySwitchIfChanged(host, SettingSwitch::NameVisibleSecond, L"BLRendererNameVisibleSV",
                             c.nameVisibleSecond);
    }

    // 10. Save folder: a refusal keeps the dialog open and the share settings untouched.
    if (!ApplySaveFolder(c, host))
        return FALSE;

    // 11. Desktop-share area.
    if ((host.OptionWord(32) & kShareArea) && c.shareArea >= 0 &&
        static_cast<uint32_t>(c.shareArea) != host.ShareArea()) {
        host.SetShareArea(static_cast<uint32_t>(c.shareArea));
        host.WriteDword(SettingKey::App, L"DS_Share_Area", static_cast<DWORD>(c.shareArea));
        // A running share is told of the new area; otherwise the stored value is all that changes.
        if (host.SharingWindowExists())
            host.SendSharerCommand(2006, static_cast<WORD>(c.shareArea), 0xFFFF);
    }

    // 12. Scale_Big goes to the viewer program as text.
    const BOOL scaleBig = c.scaleBig ? TRUE : FALSE;
    if (host.GetSwitch(SettingSwitch::ScaleBig) != scaleBig) {
        host.SetSwitch(SettingSwitch::ScaleBig, scaleBig);
        host.WriteDword(SettingKey::App, L"Scale_Big", scaleBig);
        host.SendCopyDataToViewer(5130, classlib::Format(L"%d", scaleBig));
    }

    // 13. Desktop-share quality, kept in the options only.
    const uint32_t word32 = host.OptionWord(32);
    // Only the three quality bits are replaced. Quality 2 in 0x10020000 clears the field to
    // 0x00020000 and gives 0x20020000, with the share-area bit intact.
    if (c.quality >= 0 && static_cast<uint32_t>(c.quality) != ((word32 & kQualityMask) >> kQualityShift))
        host.SetOptionWord(32, (word32 & ~kQualityMask) |
                                   ((static_cast<uint32_t>(c.quality) << kQualityShift) & kQualityMask));
    return TRUE;
}

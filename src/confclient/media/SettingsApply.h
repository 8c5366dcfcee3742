// What OK of the settings dialog does: every choice compared with the value in use and, where
// it changed, the live value updated, the registry value written and the change applied at once.
// The steps run in a fixed order; the save-folder step may stop the sequence and keep the
// dialog open. The session, the room control window, the voice engine and the video senders
// are reached through one seam, ISettingsHost, so the order can be watched on a fake.
// User-interface thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// The on/off values the settings touch, each kept by the session or the room control window.
enum class SettingSwitch {
    NoAutoMicOn,
    AutoSelectMic,
    MasterVolume,
    Reverse,
    Deinterlace,
    DualMonitor,
    NameVisible,
    ReverseSecond,
    DeinterlaceSecond,
    NameVisibleSecond,
    ScaleBig,
};

enum class SettingKey { App, Common };

class ISettingsHost {
public:
    virtual ~ISettingsHost() = default;

    // Registry: the client's application key or the family's Common key.
    virtual void WriteDword(SettingKey key, const wchar_t *name, DWORD value) = 0;
    virtual void WriteString(SettingKey key, const wchar_t *name, const std::wstring &value) = 0;

    // Switches: the live value, and the object that applies a changed one (nothing for those
    // only kept).
    virtual BOOL GetSwitch(SettingSwitch which) const = 0;
    virtual void SetSwitch(SettingSwitch which, BOOL on) = 0;
    virtual void ApplySwitch(SettingSwitch which, BOOL on) = 0;

    // Audio.
    virtual void SetMicBoost(BOOL on) = 0;
    virtual BOOL GetAutoMicLevel() const = 0;
    virtual void SetAutoMicLevel(BOOL on) = 0;
    virtual std::wstring MicInUse() const = 0;
    virtual std::wstring SpeakerInUse() const = 0;
    virtual void ReinitAudio() = 0;

    // The own camera.
    virtual bool OwnVideoExists() const = 0;
    virtual int OwnVideoDevice() const = 0;
    virtual uint8_t OwnCameraType() const = 0;
    virtual void SetOwnCameraType(uint8_t type) = 0;
    virtual void ApplyVideoSettings() = 0;
    virtual void CloseMyVideo() = 0;
    virtual bool IsDocumentRoom() const = 0;
    virtual bool FreeFrameRate() const = 0;
    virtual bool HasControlRight() const = 0;
    virtual uint16_t Framerate() const = 0;
    virtual void SetFramerate(uint16_t fps) = 0;
    virtual int16_t CrossbarInput() const = 0;
    virtual void SetCrossbarInput(int16_t input) = 0;
    virtual uint32_t CaptureSize() const = 0;
    virtual void SetCaptureSize(int index) = 0;
    virtual uint32_t SerialPort() const = 0;
    virtual void SetSerialPort(uint32_t port) = 0;
    virtual void SendCamInfo() = 0;

    // The second video.
    virtual bool SecondVideoOn() const = 0;
    virtual bool SecondViewExists() const = 0;
    virtual bool SecondSenderExists() const = 0;
    virtual int SecondSenderDevice() const = 0;
    virtual void RecreateSecondSender() = 0;
    virtual void ApplySecondVideoSettings() = 0;
    virtual uint8_t SecondCameraType() const = 0;
    virtual uint16_t SecondFramerate() const = 0;
    virtual uint32_t SecondCaptureSize() const = 0;
    virtual void SetSecondVideoCaptureSize(int index) = 0;
    virtual uint32_t SecondBitrateIndex() const = 0;
    virtual void SetSecondVideoFormat(int width, int height, int fps, WORD bitrateIndex) = 0;

    // Options of the room (S_CONFOPTION dwords +20 and +32).
    virtual uint32_t OptionWord(size_t offset) const = 0;
    virtual void SetOptionWord(size_t offset, uint32_t value) = 0;

    // The save folder: a user-visible refusal, and the session's store.
    virtual void ShowMessage(const wchar_t *key) = 0;
    virtual void SetSavePath(const std::wstring &path) = 0;

    // Desktop sharing.
    virtual uint32_t ShareArea() const = 0;
    virtual void SetShareArea(uint32_t area) = 0;
    virtual bool SharingWindowExists() const = 0;
    virtual void SendSharerCommand(UINT command, WORD a, WORD b) = 0;
    virtual void SendCopyDataToViewer(WORD code, const std::wstring &text) = 0;
};

// What the dialog shows when OK is pressed, and what it remembered at open.
struct SettingChoices {
    BOOL autoMicOn = FALSE, autoSelectMic = FALSE, masterVolume = FALSE, autoMicLevel = FALSE;
    BOOL micBoostSupported = FALSE, micBoost = FALSE, micBoostAtOpen = FALSE;
    std::wstring micName, speakerName;
    // Device numbers chosen (-1 none matched at open); equal to the device count: "no camera".
    int camera = -1, secondCamera = 1;
    int deviceCount = 0, secondDeviceCount = 0;
    std::wstring cameraText;
    uint16_t frameRate = 5, secondFrameRate = 5;
    int crossbar = -1;    // the chosen input's connector type, -1 when the list is empty
    int captureSize = -1; // item data of the capture-size selection; -1 when nothing is selected
    uint16_t serialPort = 0;
    BOOL serialAnswered = FALSE;
    uint16_t cameraTypeAtOpen = 0;
    BOOL reverse = FALSE, deinterlace = FALSE, dualMonitor = FALSE, nameVisible = FALSE;
    int secondCaptureSize = -1;
    int secondBitrate = -1;
    BOOL reverseSecond = FALSE, deinterlaceSecond = FALSE, nameVisibleSecond = FALSE;
    std::wstring folder, folderAtOpen;
    int shareArea = -1;
    BOOL scaleBig = FALSE;
    int quality = -1;
};

// The device number "no camera" is saved as.
constexpr int kNoCameraDevice = 65535;

// Runs OK's steps. FALSE when the save folder was refused: the dialog stays open and the share
// settings are not applied; TRUE when the dialog may close.
BOOL ApplySettingChoices(const SettingChoices &c, ISettingsHost &host);

// Makes every folder level of path (each prefix that ends before a '\\' or '/', after the drive
// part) and the folder itself; TRUE when the folder exists afterwards.
BOOL MakePathFolders(const std::wstring &path);

// Whether files can be made in the folder: a probe folder of a fixed prefix and a random unused
// suffix is made and removed again.
BOOL CanWriteFolder(const std::wstring &folder);

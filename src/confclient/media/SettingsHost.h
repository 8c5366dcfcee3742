// The settings dialog's OK against the live objects: the session controller, the room control
// window with its voice engine, the own video window, the second-video view, the video grid and
// the sharing programs. User-interface thread; lives for one press of OK.
#pragma once

#include "SettingsApply.h"

class IConfDlg;
class CRoomCtrlDlg;

// Reaches the live objects through two forward-declared classes, so including this header does not
// pull in their definitions; the method bodies need the full headers.
class CSessionSettingsHost final : public ISettingsHost {
public:
    // Binds both references for the host's whole life. They cannot be null or pointed elsewhere,
    // so the session and the room control window must outlive this object.
    CSessionSettingsHost(IConfDlg &session, CRoomCtrlDlg &roomCtrl) : s(session), ctrl(roomCtrl) {}

    void WriteDword(SettingKey key, const wchar_t *name, DWORD value) override;
    void WriteString(SettingKey key, const wchar_t *name, const std::wstring &value) override;
    BOOL GetSwitch(SettingSwitch which) const override;
    void SetSwitch(SettingSwitch which, BOOL on) override;
    void ApplySwitch(SettingSwitch which, BOOL on) override;
    void SetMicBoost(BOOL on) override;
    BOOL GetAutoMicLevel() const override;
    void SetAutoMicLevel(BOOL on) override;
    std::wstring MicInUse() const override;
    std::wstring SpeakerInUse() const override;
    void ReinitAudio() override;
    bool OwnVideoExists() const override;
    int OwnVideoDevice() const override;
    uint8_t OwnCameraType() const override;
    void SetOwnCameraType(uint8_t type) override;
    void ApplyVideoSettings() override;
    void CloseMyVideo() override;
    bool IsDocumentRoom() const override;
    bool FreeFrameRate() const override;
    bool HasControlRight() const override;
    uint16_t Framerate() const override;
    void SetFramerate(uint16_t fps) override;
    int16_t CrossbarInput() const override;
    // The input is signed 16-bit in both getter and setter, so a negative value survives a read
    // and write back.
    void SetCrossbarInput(int16_t input) override;
    uint32_t CaptureSize() const override;
    // Takes a signed index while the getter returns an unsigned 32-bit value; passing one to the
    // other relies on an implicit conversion.
    void SetCaptureSize(int index) override;
    uint32_t SerialPort() const override;
    void SetSerialPort(uint32_t port) override;
    void SendCamInfo() override;
    bool SecondVideoOn() const override;
    bool SecondViewExists() const override;
    bool SecondSenderExists() const override;
    int SecondSenderDevice() const override;
    void RecreateSecondSender() override;
    void ApplySecondVideoSettings() override;
    uint8_t SecondCameraType() const override;
    uint16_t SecondFramerate() const override;
    uint32_t SecondCaptureSize() const override;
    void SetSecondVideoCaptureSize(int index) override;
    uint32_t SecondBitrateIndex() const override;
    // The bitrate index is 16 bits wide here but 32 bits in SecondBitrateIndex, so a value handed
    // on from there loses its upper half.
    void SetSecondVideoFormat(int width, int height, int fps, WORD bitrateIndex) override;
    uint32_t OptionWord(size_t offset) const override;
    // The word is addressed by offset, not by name, so a reader and a writer meet only if they
    // pass the same offset.
    void SetOptionWord(size_t offset, uint32_t value) override;
    void ShowMessage(const wchar_t *key) override;
    void SetSavePath(const std::wstring &path) override;
    uint32_t ShareArea() const override;
    void SetShareArea(uint32_t area) override;
    bool SharingWindowExists() const override;
    // Both arguments are 16-bit: 65536 would arrive as 0.
    void SendSharerCommand(UINT command, WORD a, WORD b) override;
    void SendCopyDataToViewer(WORD code, const std::wstring &text) override;

private:
    // Neither object is owned, and destroying the host leaves both alone. A const method can still
    // change them, because constness does not pass through a reference member.
    IConfDlg &s;
    CRoomCtrlDlg &ctrl;
};

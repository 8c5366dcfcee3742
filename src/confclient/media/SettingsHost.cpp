/*
 * Carries out the ISettingsHost calls on the live session and the room control window. Plain
 * values are read from and stored in their fields, while changes that need work are passed on to
 * methods of the session, the control window or the video senders. Storing, writing to the
 * registry and applying are separate calls, and ApplySettingChoices puts them in order. The two
 * caption switches have no field here, so the registry is their only store. The video windows and
 * the voice object can be absent, and their pointers are tested before use.
 */
#include "SettingsHost.h"

#include "BLVideo_Send.h"
#include "Player.h"
#include "RoomVideoViewDlg.h"
#include "SVideoDlg.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomSecondVideoDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/InfoDlg2.h"

namespace {
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";

// Common values share one fixed path, while application values use the path the session reports,
// asked for on every call.
std::wstring KeyOf(const IConfDlg &s, SettingKey key) {
    return key == SettingKey::Common ? std::wstring(kCommonKey) : s.AppRegistryKey();
}
} // namespace

// The live value changes whether or not the write succeeds; a failed write is only logged.
void CSessionSettingsHost::WriteDword(SettingKey key, const wchar_t *name, DWORD value) {
    if (!WriteRegDword(HKEY_CURRENT_USER, KeyOf(s, key).c_str(), name, value))
        AddLog(LOG_ERROR, L"[CSettingDlg::OnOK] \"%s\" could not be written (%lu)", name, ::GetLastError());
}

// As with WriteDword, the caller gets no result, so a failed write does not stop the remaining
// steps of OK.
void CSessionSettingsHost::WriteString(SettingKey key, const wchar_t *name, const std::wstring &value) {
    if (!WriteRegString(HKEY_CURRENT_USER, KeyOf(s, key).c_str(), name, value.c_str()))
        AddLog(LOG_ERROR, L"[CSettingDlg::OnOK] \"%s\" could not be written (%lu)", name, ::GetLastError());
}

// Each field is reduced to exactly TRUE or FALSE, because the helpers in SettingsApply.cpp compare
// the result with ==. A field holding 2 would otherwise look changed on every OK.
BOOL CSessionSettingsHost::GetSwitch(SettingSwitch which) const {
    // Needed only by the two caption cases, which read the same value names that
    // ApplySettingChoices writes.
    const std::wstring app = s.AppRegistryKey();
    switch (which) {
    case SettingSwitch::NoAutoMicOn:
        return ctrl.noAutoMicOn ? TRUE : FALSE;
    case SettingSwitch::AutoSelectMic:
        return ctrl.autoSelectMic ? TRUE : FALSE;
    case SettingSwitch::MasterVolume:
        return ctrl.masterVolumeCtrl ? TRUE : FALSE;
    case SettingSwitch::Reverse:
        return s.myVideoReverseHoriz ? TRUE : FALSE;
    case SettingSwitch::Deinterlace:
        return s.videoDeinterlacing ? TRUE : FALSE;
    case SettingSwitch::DualMonitor:
        return s.dualMonitorFullScreen ? TRUE : FALSE;
    // The caption switches are read where they are used, from the registry.
    case SettingSwitch::NameVisible:
        // The fallback is 1 here and 0 for the second video, so with nothing stored the own
        // caption counts as on and the second one as off.
        return ReadRegDword(HKEY_CURRENT_USER, app.c_str(), L"BLRendererNameVisible", 1) ? TRUE : FALSE;
    case SettingSwitch::ReverseSecond:
        return s.myVideoReverseHorizSV ? TRUE : FALSE;
    case SettingSwitch::DeinterlaceSecond:
        return s.videoDeinterlacingSV ? TRUE : FALSE;
    case SettingSwitch::NameVisibleSecond:
        return ReadRegDword(HKEY_CURRENT_USER, app.c_str(), L"BLRendererNameVisibleSV", 0) ? TRUE : FALSE;
    case SettingSwitch::ScaleBig:
        return s.scaleBig ? TRUE : FALSE;
    }
    // Every enumerator has a case above, so this is reached only by a value outside the
    // enumeration. A new switch needs a case here as well as in SetSwitch.
    return FALSE;
}

// Changes the value in memory only; the registry write and the visible effect come from WriteDword
// and ApplySwitch.
void CSessionSettingsHost::SetSwitch(SettingSwitch which, BOOL on) {
    // The session's fields take this 0 or 1, while the control window's fields take the BOOL
    // itself.
    const uint32_t v = on ? 1 : 0;
    switch (which) {
    case SettingSwitch::NoAutoMicOn:
        ctrl.noAutoMicOn = on;
        break;
    case SettingSwitch::AutoSelectMic:
        ctrl.autoSelectMic = on;
        break;
    case SettingSwitch::MasterVolume:
        ctrl.masterVolumeCtrl = on;
        break;
    case SettingSwitch::Reverse:
        s.myVideoReverseHoriz = v;
        break;
    case SettingSwitch::Deinterlace:
        s.videoDeinterlacing = v;
        break;
    case SettingSwitch::DualMonitor:
        s.dualMonitorFullScreen = v;
        break;
    case SettingSwitch::ReverseSecond:
        s.myVideoReverseHorizSV = v;
        break;
    case SettingSwitch::DeinterlaceSecond:
        s.videoDeinterlacingSV = v;
        break;
    case SettingSwitch::ScaleBig:
        s.scaleBig = static_cast<uint16_t>(v);
        break;
    // The caller's WriteDword has to accompany this call for the caption switches; without it
    // GetSwitch would go on returning the old value.
    case SettingSwitch::NameVisible:
    case SettingSwitch::NameVisibleSecond:
        break; // kept in the registry alone
    }
}

// A window that does not exist is skipped without an error, and the switch remains stored all the
// same.
void CSessionSettingsHost::ApplySwitch(SettingSwitch which, BOOL on) {
    CSVideoDlg *own = s.myVideo;
    // The second view can exist without a sender, so both pointers are tested before the sender is
    // used.
    CSVideoDlg *second = s.secondVideo ? s.secondVideo->sender : nullptr;
    switch (which) {
    case SettingSwitch::Reverse:
        if (own)
            own->SetFlip(on);
        break;
    case SettingSwitch::Deinterlace:
        if (own)
            own->SendControl().SetDeinterlace(on);
        break;
    case SettingSwitch::NameVisible:
        if (own) {
            own->ShowCaption(on);
            own->SendControl().ShowOverlay(on);
        }
        // Tested apart from the own video, so the panes follow the switch even when no own video
        // is open.
        if (s.videoView) {
            s.videoView->ShowPaneCaptions(on);
            s.videoView->ShowPaneOverlays(on);
        }
        break;
    case SettingSwitch::ReverseSecond:
        if (second)
            second->SetFlip(on);
        break;
    case SettingSwitch::DeinterlaceSecond:
        if (second)
            second->SendControl().SetDeinterlace(on);
        break;
    // Unlike the own caption switch, this one touches neither an overlay nor the panes of the
    // video view.
    case SettingSwitch::NameVisibleSecond:
        if (second)
            second->ShowCaption(on);
        break;
    // The microphone, master volume, dual monitor and Scale_Big switches end here: they have
    // nothing to apply in this method.
    default:
        break;
    }
}

// Without a voice object the call does nothing, while the caller still writes the choice to the
// registry.
void CSessionSettingsHost::SetMicBoost(BOOL on) {
    if (ctrl.voice)
        ctrl.voice->SetMicBoost(on ? 1 : 0);
}

BOOL CSessionSettingsHost::GetAutoMicLevel() const {
    return ctrl.autoLevel ? TRUE : FALSE;
}

// Goes through the control window's method instead of setting the autoLevel field that
// GetAutoMicLevel reads.
void CSessionSettingsHost::SetAutoMicLevel(BOOL on) {
    ctrl.SetAutoMicLevel(on);
}

// This is the saved name, not a question to the audio device. Step 2 compares it exactly, so a
// difference in case alone counts as a change.
std::wstring CSessionSettingsHost::MicInUse() const {
    return ctrl.savedMicName;
}

std::wstring CSessionSettingsHost::SpeakerInUse() const {
    return ctrl.savedSpeakerName;
}

void CSessionSettingsHost::ReinitAudio() {
    ctrl.ReinitAudio();
}

bool CSessionSettingsHost::OwnVideoExists() const {
    return s.myVideo != nullptr;
}

// Gives -1 without an own video, which is also the choice for no match; ApplySettingChoices
// therefore asks OwnVideoExists first.
int CSessionSettingsHost::OwnVideoDevice() const {
    return s.myVideo ? s.myVideo->device : -1;
}

uint8_t CSessionSettingsHost::OwnCameraType() const {
    return s.camState.ownType;
}

// Only the stored type changes. SendCamInfo has to follow for the new state to be sent, as it does
// in step 7.
void CSessionSettingsHost::SetOwnCameraType(uint8_t type) {
    s.camState.ownType = type;
}

void CSessionSettingsHost::ApplyVideoSettings() {
    s.ApplyVideoSettings();
}

void CSessionSettingsHost::CloseMyVideo() {
    s.CloseMyVideo();
}

bool CSessionSettingsHost::IsDocumentRoom() const {
    return s.IsDocumentRoom() != FALSE;
}

bool CSessionSettingsHost::FreeFrameRate() const {
    return s.framerateChangeAllowed != 0;
}

bool CSessionSettingsHost::HasControlRight() const {
    return s.HasControlRight(0xFFFF) != FALSE;
}

uint16_t CSessionSettingsHost::Framerate() const {
    return s.framerate;
}

void CSessionSettingsHost::SetFramerate(uint16_t fps) {
    s.SetFramerate(FALSE, fps, 0);
}

// Only the low 16 bits count and they are read as signed, so a stored 0xFFFF comes back as -1.
int16_t CSessionSettingsHost::CrossbarInput() const {
    return static_cast<int16_t>(s.crossBarInputPin & 0xFFFFu);
}

// The cast to unsigned 16 bits keeps the sign from spreading into a wider field: -1 is stored as
// 65535, which CrossbarInput turns back into -1.
void CSessionSettingsHost::SetCrossbarInput(int16_t input) {
    s.crossBarInputPin = static_cast<uint16_t>(input);
}

uint32_t CSessionSettingsHost::CaptureSize() const {
    return s.captureSize;
}

void CSessionSettingsHost::SetCaptureSize(int index) {
    s.SetCaptureSize(index, FALSE);
}

uint32_t CSessionSettingsHost::SerialPort() const {
    return s.sonyCameraComPort;
}

// Records the port number only; nothing is opened here.
void CSessionSettingsHost::SetSerialPort(uint32_t port) {
    s.sonyCameraComPort = port;
}

void CSessionSettingsHost::SendCamInfo() {
    s.SendOwnCameraState();
}

// Tells whether the second video is available, not whether its window is there. SecondViewExists
// and SecondSenderExists answer that separately.
bool CSessionSettingsHost::SecondVideoOn() const {
    return s.secondVideoAvailable != 0;
}

bool CSessionSettingsHost::SecondViewExists() const {
    return s.secondVideo != nullptr;
}

bool CSessionSettingsHost::SecondSenderExists() const {
    return s.secondVideo && s.secondVideo->sender;
}

// The number comes from the view and not from the sender, so it can be other than -1 while no
// sender exists. Callers test SecondSenderExists first.
int CSessionSettingsHost::SecondSenderDevice() const {
    return s.secondVideo ? static_cast<int>(s.secondVideo->secondCamera) : -1;
}

// The old sender is destroyed before the new one is created, so the two never exist side by side.
void CSessionSettingsHost::RecreateSecondSender() {
    if (!s.secondVideo)
        return;
    s.secondVideo->DestroySender();
    s.secondVideo->CreateSender(TRUE);
}

void CSessionSettingsHost::ApplySecondVideoSettings() {
    s.ApplySecondVideoSettings(FALSE);
}

uint8_t CSessionSettingsHost::SecondCameraType() const {
    return s.camState2.ownType;
}

uint16_t CSessionSettingsHost::SecondFramerate() const {
    return s.framerateSecond;
}

uint32_t CSessionSettingsHost::SecondCaptureSize() const {
    return s.captureSizeSecond;
}

void CSessionSettingsHost::SetSecondVideoCaptureSize(int index) {
    s.SetSecondVideoCaptureSize(index);
}

uint32_t CSessionSettingsHost::SecondBitrateIndex() const {
    return s.secondBitrateIndex;
}

void CSessionSettingsHost::SetSecondVideoFormat(int width, int height, int fps, WORD bitrateIndex) {
    s.SetSecondVideoFormat(FALSE, width, height, fps, bitrateIndex);
}

uint32_t CSessionSettingsHost::OptionWord(size_t offset) const {
    return s.confOption.U32(offset);
}

// Replaces the whole dword, so the caller must merge the bits it wants to keep, as step 13 does
// for the quality.
void CSessionSettingsHost::SetOptionWord(size_t offset, uint32_t value) {
    s.confOption.SetU32(offset, value);
}

// The key names a text that LoadText looks up; it is not the message itself. The box is modal, so
// ApplySaveFolder returns its refusal only after the user has closed it.
void CSessionSettingsHost::ShowMessage(const wchar_t *key) {
    // A modal box: the modeless modes would have the box delete itself, which a box on the stack
    // must not.
    s.ShowMessageModal(s.LoadText(key), 1, 0, CInfoDlg2::kModal);
}

void CSessionSettingsHost::SetSavePath(const std::wstring &path) {
    s.SetSavePath(TRUE, path);
}

uint32_t CSessionSettingsHost::ShareArea() const {
    return s.shareArea;
}

// Sets the field only; a share already running learns of the area through SendSharerCommand.
void CSessionSettingsHost::SetShareArea(uint32_t area) {
    s.shareArea = area;
}

bool CSessionSettingsHost::SharingWindowExists() const {
    return s.dsDlg != nullptr;
}

void CSessionSettingsHost::SendSharerCommand(UINT command, WORD a, WORD b) {
    s.SendSharerCommand(command, a, b);
}

// The pointer passed on is valid only as long as the caller's string, which in step 12 is a
// temporary that ends with the call.
void CSessionSettingsHost::SendCopyDataToViewer(WORD code, const std::wstring &text) {
    s.SendCopyDataToViewer(code, text.c_str());
}

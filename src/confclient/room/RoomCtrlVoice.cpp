// The voice side of the room control window: the engine's start on the saved devices, talking
// and muting, the volumes through the mixer, the automatic microphone level, the relays of the
// engine's callbacks and the chief's remote audio.
#include "RoomCtrlDlg.h"

#include "classlib/Format.h"
#include "media/AudioDevices.h"
#include "media/AudioMixer.h"
#include "media/MediaWindows.h"
#include "media/Player.h"
#include "media/RoomVideoViewDlg.h"
#include "media/SVideoDlg.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "people/PeopleWindows.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/BitmapCheckButton.h"
#include "shell/ClientLog.h"

#include <commctrl.h>

#include <new>
#include <utility>

namespace {

// The device names are stored under this key, while switches such as the automatic level and the
// boost go under the key Session() supplies through AppKey().
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
constexpr int kTalkButton = IDC_RC_TALK;
constexpr int kMuteButton = IDC_RC_SPEAKERMUTE;
constexpr int kSpeakerSlider = IDC_RC_SPEAKERSLIDER;
constexpr int kMicSlider = IDC_RC_MICSLIDER;
// AdjustMicLevel must collect ten quiet reports in less than this time before it raises the
// microphone.
constexpr uint16_t kOwnLevelWindowMs = 3000;
// Means that a user has no channel. RecordChannelOf returns it for a map miss and ShowVoiceLevel
// uses it when there is no user table, so it must never be stored in recordChannels.
constexpr WORD kUnknownChannel = 0xFFFF;

// Can be null, so every use below tests it first.
IConfDlg *Session() {
    return g_pConfDlg;
}

bool InPlayerMode() {
    return Session() && Session()->playerMode;
}

// The low byte's last decimal digit decides: a level of 0x10E has the low byte 14, and 14 % 10 is
// 4, so that user is an observer. Higher bits of the level do not matter.
bool LocalObserver() {
    return Session() && (Session()->localUser.userLevel & 0xFF) % 10 == 4;
}

WORD LocalUserIndex() {
    return Session() ? Session()->localUser.userIndex : 0;
}

std::wstring AppKey() {
    return Session() ? Session()->AppRegistryKey() : std::wstring();
}

// Without a session there is no key to read, and the fallback is returned just as it is for a
// missing value.
DWORD AppValue(const wchar_t *name, DWORD fallback) {
    const std::wstring key = AppKey();
    return key.empty() ? fallback : ReadRegDword(HKEY_CURRENT_USER, key.c_str(), name, fallback);
}

// Clamps to 0..100 before the narrowing cast: -3 becomes 0 and 130 becomes 100. Without the clamp
// a negative value would turn into a huge WORD.
WORD Percent(int value) {
    return static_cast<WORD>(value < 0 ? 0 : value > 100 ? 100 : value);
}

// kNoMicrophone2 stands for both sides failing, so it satisfies this test and SpeakerFailed alike.
bool MicrophoneFailed(uint32_t code) {
    return code == CRoomCtrlDlg::kNoMicrophone || code == CRoomCtrlDlg::kNoMicrophone2;
}

bool SpeakerFailed(uint32_t code) {
    return code == CRoomCtrlDlg::kNoSpeaker || code == CRoomCtrlDlg::kNoMicrophone2;
}

// Controls of the bar, each only while the window exists.
BOOL Checked(HWND dialog, int id) {
    return dialog && ::IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

// CheckDlgButton sends no BN_CLICKED, so setting the mark from code does not run the click
// handlers again.
void Check(HWND dialog, int id, BOOL on) {
    if (dialog)
        ::CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void Enable(HWND dialog, int id, BOOL on) {
    if (dialog)
        ::EnableWindow(::GetDlgItem(dialog, id), on);
}

// SetTalkAllowed reads the talk button's enabled state as its memory of the last permission. A
// missing window or control counts as disabled.
BOOL Enabled(HWND dialog, int id) {
    const HWND control = dialog ? ::GetDlgItem(dialog, id) : nullptr;
    return control && ::IsWindowEnabled(control);
}

void MoveSlider(HWND dialog, int id, WORD position) {
    if (dialog)
        ::SendDlgItemMessageW(dialog, id, TBM_SETPOS, TRUE, position);
}

// The image set of a bar button, given to its bitmap button object when it has one.
void GiveImages(HWND dialog, int id, const std::array<UINT, 4> &images) {
    const HWND control = dialog ? ::GetDlgItem(dialog, id) : nullptr;
    if (!control)
        return;
    // The cast gives null for a control with no bound object or one of another kind; such a
    // control is just repainted.
    if (auto *button = dynamic_cast<CBitmapCheckButton *>(classlib::CWnd::FromHandlePermanent(control))) {
        button->SetPushMode(TRUE);
        button->SetBitmaps(images[0], images[1], images[2], images[3]);
    }
    ::InvalidateRect(control, nullptr, TRUE);
}

// The own talking state to the server and the list's own voice icon.
void NotifyMicState() {
    IConfDlg *s = Session();
    if (!s)
        return;
    // The word is passed by address, so the list receives whatever SendMicState leaves in it, or 0
    // if it is left untouched.
    DWORD state = 0;
    s->SendMicState(&state, TRUE);
    if (s->userList) {
        const uint32_t word = state;
        s->userList->OnVoiceStateChanged(&word);
    }
}

void ClearGridLevels() {
    if (IConfDlg *s = Session(); s && s->videoView)
        s->videoView->ClearVoiceLevels();
}

} // namespace

// ---------------------------------------------------------------------- audio set-up

void CRoomCtrlDlg::ReadVoiceSettings() {
    // A missing value leaves master volume control off, automatic microphone start permitted and
    // automatic microphone selection on. UpdateAutoMicOn may overrule noAutoMicOn later, so this
    // read has to come first.
    masterVolumeCtrl = AppValue(L"Master_Volume_Ctrl", 0) != 0;
    noAutoMicOn = AppValue(L"No_AutoMicOn", 0) != 0;
    autoSelectMic = AppValue(L"Auto_SelectMic", 1) != 0;
}

void CRoomCtrlDlg::RegisterVoiceReceiver(BOOL on) {
    IConfDlg *s = Session();
    if (!s)
        return;
    // Signing off must not remove another object that has taken the slot since, so the current
    // holder is compared first. The inner scope releases mediaLock before SetMediaReceiver is
    // called.
    bool mine = false;
    {
        classlib::ScopedLock lock(s->mediaLock);
        mine = s->mediaReceivers[static_cast<size_t>(MediaTarget::Voice)] == this;
    }
    // Leaving waits for a forwarder still inside this window.
    if (on || mine)
        s->SetMediaReceiver(MediaTarget::Voice, on ? this : nullptr);
}

// voiceInitResult is -1 before an attempt, 0 after a failed start and 1 after a good one. A
// repeated call therefore returns at once unless ReinitAudio has set reinitializing. FALSE means
// that no engine object could be made; a failed device start still returns TRUE and is told
// through voiceInitResult and audioDeviceCode.
BOOL CRoomCtrlDlg::InitAudioDevices(WORD userIndex) {
    if (reinitializing) {
        voiceInitResult = -1;
        audioDeviceCode = 0;
    }
    if (voiceInitResult != -1)
        return TRUE;
    savedMicName = TrimBlanks(ReadRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceMicName", L""));
    savedSpeakerName = TrimBlanks(ReadRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceSpkName", L""));
    autoLevel = AppValue(L"bUseAutoMicLevelControl", 0) != 0;

    // The engine is built outside the lock and only its finished pointer is stored under it, so
    // OnRecvVoice sees either no engine or a complete one and is not held up by the construction.
    if (!voice) {
        CPlayer *made = new (std::nothrow) CPlayer(this, CPlayer::kRoomMode);
        if (!made) {
            AddLog(LOG_ERROR, L"[CRoomCtrlDlg::InitAudioDevices] the voice engine could not be made");
            SetTalkButtonImages(FALSE, FALSE);
            return FALSE;
        }
        classlib::ScopedLock lock(voiceLock);
        voice = made;
    }

    const AudioDeviceChoice choice =
        ChooseAudioDevices(savedMicName, savedSpeakerName, EnumerateWaveInNames(), EnumerateSpeakers());
    // An observer gets -2 instead of a device. Because that differs from -1, the block below does
    // not overwrite the saved microphone name for somebody who will not talk.
    micIndex = LocalObserver() ? -2 : choice.micIndex;
    speakerList = choice.speakerList;
    speakerPosition = choice.speakerPosition;
    speakerGuidValue = choice.speakerGuid;
    // Points into this object's own member, not into the local choice, so it stays valid after
    // this method returns. Null means that the saved speaker was not found.
    speakerGuid = choice.speakerFound ? &speakerGuidValue : nullptr;
    // The first devices found become the saved ones for the next start.
    if (!choice.micNames.empty() && micIndex == -1) {
        savedMicName = choice.micNames.front();
        WriteRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceMicName", savedMicName.c_str());
    }
    if (!speakerList.empty() && !speakerGuid)
        WriteRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceSpkName", speakerList.front().c_str());

    const int started = voice->InitVoice(userIndex, static_cast<UINT>(micIndex), speakerGuid, 100, 30);
    // Must directly follow InitVoice: any later system call, including one made by logging or a
    // registry read, could replace the error that tells which side failed.
    const DWORD error = ::GetLastError();
    voiceInitResult = started ? 1 : 0;
    voice->SetMicBoost(AppValue(L"MicBoost", 0) ? 1 : 0);
    if (!started) {
        // Stored before the button calls below, because both image setters read audioDeviceCode
        // themselves as well as their arguments.
        audioDeviceCode = error;
        // Which side failed decides the controls; the chat says so.
        const uint32_t code = audioDeviceCode;
        // Another error code has no chat text: key stays null, no notice is added and only the log
        // records the code.
        const wchar_t *key = code == kNoMicrophone    ? L"IDS_CANT_VOICEINIT_MIC"
                             : code == kNoSpeaker     ? L"IDS_CANT_VOICEINIT_SPEAKER"
                             : code == kNoMicrophone2 ? L"IDS_CANT_VOICEINIT_BOTH"
                                                      : nullptr;
        SetTalkButtonImages(code != kNoMicrophone && code != kNoMicrophone2, MicrophoneFailed(code));
        if (SpeakerFailed(code))
            SetMuteButtonImages(FALSE, TRUE);
        Enable(m_hWnd, kMicSlider, !MicrophoneFailed(code));
        Enable(m_hWnd, kSpeakerSlider, !SpeakerFailed(code));
        Enable(m_hWnd, kMuteButton, !SpeakerFailed(code));
        const std::wstring text = key && Session() ? Session()->LoadText(key) : std::wstring();
        if (!text.empty() && Session())
            Session()->AddChatNotice(1, text);
        AddLog(LOG_ERROR, L"[Audio init Failed] %s (%d)", text.c_str(), static_cast<int>(code));
    }

    // With one side working the mixer is still bound and the sliders are set; it is skipped only
    // when both sides failed. A microphone index of -1 is bound as device 0 here.
    if (audioDeviceCode != kNoMicrophone2) {
        BindMixerDevices(speakerPosition, micIndex == -1 ? 0 : static_cast<UINT>(micIndex));
        SetMixerMute(kMixerWaveOut, FALSE);
        // The microphone line is unmuted only if automatic selection is on; otherwise its mute
        // state stays as the user left it. The other two lines are set in either case.
        if (autoSelectMic)
            SetMixerMute(kMixerRecordMic, FALSE);
        SetMixerMute(kMixerRecordWaveOut, TRUE);
        // A mixer that cannot be read leaves the sliders where they are.
        int volume = 0;
        if (GetMixerVolume(kMixerWaveOut, &volume)) {
            speakerVolume = Percent(volume);
            MoveSlider(m_hWnd, kSpeakerSlider, speakerVolume);
        }
        if (GetMixerVolume(RecordingSource(), &volume)) {
            micVolume = Percent(volume);
            MoveSlider(m_hWnd, kMicSlider, micVolume);
        }
    }
    AddLog(LOG_INFO, L"[CRoomCtrlDlg::InitAudioDevices] microphone %d \"%s\", speaker %u \"%s\", result %d",
           micIndex, savedMicName.c_str(), speakerPosition, savedSpeakerName.c_str(), voiceInitResult);
    return TRUE;
}

// Order matters. Talking stops before reinitializing is set, because SetTalk does nothing while
// that flag is on, and for the same reason it resumes only after the flag is cleared. In between,
// the flag lets InitAudioDevices pass its early return and makes OnRecvVoice drop packets.
BOOL CRoomCtrlDlg::ReinitAudio() {
    const BOOL wasTalking = talking;
    if (wasTalking) {
        SetTalk(FALSE, TRUE);
        if (IConfDlg *s = Session(); s && s->myVideo && s->myVideo->m_hWnd)
            s->myVideo->SendControl().SetVoiceLevel(0);
    }
    ReleaseVoice();
    reinitializing = TRUE;
    InitAudioDevices(LocalUserIndex());
    reinitializing = FALSE;
    // The new engine hands no decoded voice on until told: a running video recording keeps
    // every voice across the device change.
    if (IConfDlg *s = Session(); s && s->conn && s->conn->IsVideoRecording())
        SetVoiceRecordFlag(TRUE);
    // This can still be refused, for instance when the new microphone failed to open; the user is
    // then left not talking.
    if (wasTalking)
        SetTalk(TRUE, TRUE);
    return TRUE;
}

// Detaches the engine first and destroys it afterwards. OnRecvVoice holds voiceLock for its whole
// call into the engine, so once the exchange is done the object can be stopped without the lock. A
// second call finds null and returns.
void CRoomCtrlDlg::ReleaseVoice() {
    CPlayer *engine = nullptr;
    {
        // The receive thread finds no engine from here on, and none is inside it any more.
        classlib::ScopedLock lock(voiceLock);
        engine = std::exchange(voice, nullptr);
    }
    if (!engine)
        return;
    // Talking ends and the local user is signed out while the engine still exists; the delete must
    // stay last.
    engine->TalkStop();
    engine->OnUserOut(LocalUserIndex());
    delete engine;
}

void CRoomCtrlDlg::SetAutoMicLevel(BOOL on) {
    // Takes effect with the next level report. The stored value is the one InitAudioDevices reads
    // at the next set-up.
    autoLevel = on;
    if (const std::wstring key = AppKey(); !key.empty())
        WriteRegDword(HKEY_CURRENT_USER, key.c_str(), L"bUseAutoMicLevelControl", on ? 1 : 0);
}

// ---------------------------------------------------------------------- talking and muting

BOOL CRoomCtrlDlg::SetTalk(BOOL talk, BOOL notify) {
    // During a device change the request is swallowed and TRUE returned, with neither button nor
    // state touched.
    if (reinitializing)
        return TRUE;
    const uint32_t code = audioDeviceCode;
    // The first matching reason wins and is only used for the log. Refusals apply to switching off
    // as well, but those are not logged.
    const wchar_t *refusal = InPlayerMode()           ? L"player mode"
                             : voiceInitResult == -1  ? L"no voice engine"
                             : MicrophoneFailed(code) ? L"microphone failed"
                             : LocalObserver()        ? L"observer"
                                                      : nullptr;
    if (refusal) {
        if (talk)
            AddLog(LOG_INFO, L"[CRoomCtrlDlg::SetTalk] refused: %s", refusal);
        // A click may have checked the button already: it shows the state again.
        Check(m_hWnd, kTalkButton, talking);
        return FALSE;
    }
    SetTalkButtonImages(talk, FALSE);
    if (talk) {
        // Talking already counts as a failed request here: the button is put right, FALSE is
        // returned and the server is not told again.
        if (!talkAllowed || talking) {
            Check(m_hWnd, kTalkButton, talking);
            return FALSE;
        }
        if (voice)
            voice->TalkStart();
        Check(m_hWnd, kTalkButton, TRUE);
        talking = TRUE;
    } else {
        // The engine is stopped only if it was running, but the queue is purged on every
        // switch-off, so voice packets still waiting do not go out after the microphone is off.
        if (talking && voice)
            voice->TalkStop();
        Check(m_hWnd, kTalkButton, FALSE);
        talking = FALSE;
        if (IConfDlg *s = Session(); s && s->conn)
            s->conn->PurgeVoiceQueue();
    }
    if (notify && (MicrophoneFailed(code) || (Session() && Session()->roomUsers)))
        NotifyMicState();
    AddLog(LOG_INFO, L"[CRoomCtrlDlg::SetTalk] %d", talk);
    return TRUE;
}

void CRoomCtrlDlg::OnTalkButton() {
    if (reinitializing)
        return;
    // The click has already changed the mark, and SetTalk may set it back on refusal. Reading it
    // first keeps the user's real choice, so talkWish remembers a refused click and SetTalkAllowed
    // can honour it later.
    const BOOL checked = Checked(m_hWnd, kTalkButton);
    SetTalk(checked, TRUE);
    talkWish = checked;
}

// The talk button's enabled state tells whether this call changes anything. Example: the user
// talks and permission is withdrawn, so talkWish becomes TRUE and talking stops; when permission
// returns, the disabled button shows the change and SetTalk(TRUE) runs. A second grant finds the
// button enabled and leaves the user's current state alone unless force is set.
void CRoomCtrlDlg::SetTalkAllowed(BOOL allowed, BOOL force, BOOL notify) {
    // Set before any SetTalk call below, since SetTalk refuses to start while talkAllowed is
    // FALSE.
    talkAllowed = allowed;
    const uint32_t code = audioDeviceCode;
    // A failed microphone, a missing engine, an observer or player mode overrules the permission
    // given. Only the microphone failure is also reported to the server.
    if (MicrophoneFailed(code) || voiceInitResult == -1 || LocalObserver() || InPlayerMode()) {
        talkAllowed = FALSE;
        Enable(m_hWnd, kTalkButton, FALSE);
        if (MicrophoneFailed(code))
            NotifyMicState();
    } else if (allowed) {
        if (force || !Enabled(m_hWnd, kTalkButton))
            SetTalk(talkWish, notify);
        Enable(m_hWnd, kTalkButton, TRUE);
    } else {
        // The user's choice is kept for the time permission comes back.
        if (!force && Enabled(m_hWnd, kTalkButton))
            talkWish = talking;
        // Comes after the wish is saved, because it clears talking. On a repeated withdrawal the
        // button is already disabled, so the saved wish is not overwritten with FALSE.
        SetTalk(FALSE, notify);
        Check(m_hWnd, kTalkButton, FALSE);
        Enable(m_hWnd, kTalkButton, FALSE);
    }
    // Any outcome other than actually talking ends with the off images; SetTalkButtonImages itself
    // puts in the failure image if the microphone is not usable.
    if (!(talkAllowed && talking))
        SetTalkButtonImages(FALSE, FALSE);
}

// forceOn wins over the room's mode. In mode 1, or without a session, the value from
// ReadVoiceSettings stands, so a user who switched the automatic start off keeps it off. Only the
// two low bits count: a word of 5 gives 5 & 3 = 1. talkWish is replaced in every case.
void CRoomCtrlDlg::UpdateAutoMicOn(BOOL forceOn) {
    IConfDlg *s = Session();
    if (forceOn)
        noAutoMicOn = FALSE;
    else if (s && (s->confOption.U32(12) & 3u) != 1)
        noAutoMicOn = TRUE; // only mode 1 turns the microphone on for everybody
    talkWish = !noAutoMicOn;
}

void CRoomCtrlDlg::OnMuteButton() {
    // Muting does not touch the engine or the mixer: OnRecvVoice drops incoming packets while the
    // flag is set.
    speakerMuted = Checked(m_hWnd, kMuteButton);
    SetMuteButtonImages(speakerMuted, FALSE);
    // ShowVoiceLevel stops passing on other users' levels while muted, so the last ones shown
    // would otherwise stay frozen in the grid.
    if (speakerMuted)
        ClearGridLevels();
    AddLog(LOG_INFO, L"[CRoomCtrlDlg] speaker %s", speakerMuted ? L"muted" : L"on");
}

void CRoomCtrlDlg::SetSpeakerOn(BOOL on) {
    const HWND button = m_hWnd ? ::GetDlgItem(m_hWnd, kMuteButton) : nullptr;
    if (!button) {
        // Without the button only the flag is kept, which is enough to silence OnRecvVoice.
        speakerMuted = on ? FALSE : TRUE;
        return;
    }
    // Setting the mark sends no click, so the command is sent as well; SendMessage returns after
    // it has been handled.
    Check(m_hWnd, kMuteButton, !on);
    ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(kMuteButton, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void CRoomCtrlDlg::SetMicVolume(WORD volume) {
    // The clamped value goes to the field, the slider and the mixer, so the three agree: a request
    // for 250 sets 100 everywhere.
    micVolume = Percent(volume);
    MoveSlider(m_hWnd, kMicSlider, micVolume);
    SetMixerVolume(RecordingSource(), micVolume);
}

void CRoomCtrlDlg::SetSpeakerVolume(WORD volume) {
    speakerVolume = Percent(volume);
    MoveSlider(m_hWnd, kSpeakerSlider, speakerVolume);
    SetMixerVolume(kMixerWaveOut, speakerVolume);
    if (masterVolumeCtrl)
        SetMixerVolume(kMixerMaster, speakerVolume);
}

// The slider is the source here and already stands at the position, so unlike the setters above
// this does not move it again. Other control ids are ignored.
LRESULT CRoomCtrlDlg::OnSliderMoving(WPARAM controlId, LPARAM position) {
    if (controlId == static_cast<WPARAM>(kSpeakerSlider)) {
        speakerVolume = Percent(static_cast<int>(position));
        SetMixerVolume(kMixerWaveOut, speakerVolume);
        if (masterVolumeCtrl)
            SetMixerVolume(kMixerMaster, speakerVolume);
    } else if (controlId == static_cast<WPARAM>(kMicSlider)) {
        micVolume = Percent(static_cast<int>(position));
        SetMixerVolume(RecordingSource(), micVolume);
    }
    return 0;
}

void CRoomCtrlDlg::SetTalkButtonImages(BOOL talkingNow, BOOL failed) {
    if (!m_hWnd || !::GetDlgItem(m_hWnd, kTalkButton))
        return;
    // Failure beats talking, and the stored device code counts even if the caller passes FALSE for
    // failed. The order is normal, pressed, hover, disabled; the on and off sets share the
    // disabled image 220.
    talkImages = failed || MicrophoneFailed(audioDeviceCode) ? std::array<UINT, 4>{224, 224, 224, 224}
                 : talkingNow                                ? std::array<UINT, 4>{217, 218, 219, 220}
                                                             : std::array<UINT, 4>{221, 222, 223, 220};
    GiveImages(m_hWnd, kTalkButton, talkImages);
}

void CRoomCtrlDlg::SetMuteButtonImages(BOOL muted, BOOL unavailable) {
    if (!m_hWnd || !::GetDlgItem(m_hWnd, kMuteButton))
        return;
    // Chosen the same way as the talk images: an unusable speaker comes first, then muted, then
    // on, with 212 as the disabled image of both working sets.
    muteImages = unavailable || SpeakerFailed(audioDeviceCode) ? std::array<UINT, 4>{216, 216, 216, 216}
                 : muted                                       ? std::array<UINT, 4>{213, 214, 215, 212}
                                                               : std::array<UINT, 4>{209, 210, 211, 212};
    GiveImages(m_hWnd, kMuteButton, muteImages);
}

void CRoomCtrlDlg::ShowTalkBalloon(BOOL show) {
    if (!m_hWnd)
        return;
    const HWND talkButton = ::GetDlgItem(m_hWnd, kTalkButton);
    // The tooltip finds a tool by hwnd and uId together, so showing and hiding must fill both with
    // the same values. TTF_TRACK makes it appear and vanish only on request, and TTF_ABSOLUTE puts
    // it exactly at the given position.
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(talkButton);
    if (!show) {
        ::KillTimer(m_hWnd, kBalloonTimer);
        if (balloon)
            ::SendMessageW(balloon, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    if (!balloon) {
        // Created on first use and reused afterwards. The bar is its owner, so Windows destroys it
        // together with the bar.
        balloon =
            ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_BALLOON | TTS_NOPREFIX,
                              0, 0, 0, 0, m_hWnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (!balloon) {
            AddLog(LOG_ERROR, L"[CRoomCtrlDlg::ShowTalkBalloon] no tooltip (%lu)", ::GetLastError());
            return;
        }
    }
    // Not const because lpszText needs a writable pointer. The string must outlive the messages
    // below, which SendMessage completes before returning.
    std::wstring text = Session() ? Session()->LoadText(L"IDCT_CHECK_TALKON") : std::wstring();
    tool.lpszText = text.data();
    ::SendMessageW(balloon, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(balloon, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    // Screen coordinates, as TTM_TRACKPOSITION expects. The tip points 5 pixels inside the
    // button's lower right corner: a corner at 300, 200 gives 295, 195.
    RECT rect{};
    if (talkButton)
        ::GetWindowRect(talkButton, &rect);
    ::SendMessageW(balloon, TTM_TRACKPOSITION, 0, MAKELPARAM(rect.right - 5, rect.bottom - 5));
    ::SetWindowPos(balloon, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::SendMessageW(balloon, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    AddLog(LOG_INFO, L"%s", text.c_str());
    ::SetTimer(m_hWnd, kBalloonTimer, kBalloonMs, nullptr);
}

// ---------------------------------------------------------------------- engine callbacks

void CRoomCtrlDlg::OnVoiceLevel(WORD user, BYTE level) {
    // An engine thread: the window takes the report on its own thread.
    if (const HWND window = m_hWnd)
        ::PostMessageW(window, kMsgVoiceLevel, user, level);
}

// Learns the user's channel first, before the tests on room and window, so that OnRecordAudio can
// find it even while nothing is displayed. After that it adjusts the own microphone and passes the
// level to the user list and the video grid.
void CRoomCtrlDlg::ShowVoiceLevel(WORD user, BYTE level) {
    IConfDlg *s = Session();
    if (!s || user == kVoiceAllUsers)
        return;
    const WORD channel = s->roomUsers ? s->roomUsers->GetChannel(user) : kUnknownChannel;
    if (channel != kUnknownChannel) {
        classlib::ScopedLock lock(recordChannelLock);
        recordChannels[user] = channel;
    }
    if (!s->inRoom || !s->videoView || !s->videoView->m_hWnd || s->roomType == 8)
        return;
    if (s->roomFrame && s->roomFrame->m_hWnd && ::IsIconic(s->roomFrame->m_hWnd))
        return;
    // The test for a negative myChannel comes before the cast: -1 as a WORD is 0xFFFF and would
    // match an unknown channel.
    const bool own = s->myChannel >= 0 && channel == static_cast<WORD>(s->myChannel);
    if (own)
        AdjustMicLevel(channel, level);
    // The own level is still shown while the speaker is muted, since muting only concerns the
    // voices of others.
    if ((speakerMuted && !own) || channel == kUnknownChannel || s->roomTypeChanging)
        return;
    if (s->userList)
        s->userList->SetSpeakingIcon(channel, level);
    s->videoView->SetVoiceLevel(channel, level);
}

// Keeps the own level in a middle band. A report above 90 lowers the volume by 2 at once; ten
// reports of 5 to 40 within the time window raise it by 2. Levels above 40 restart the count,
// while those below 5 are treated as silence and neither count nor clear it.
void CRoomCtrlDlg::AdjustMicLevel(WORD channel, WORD level) {
    IConfDlg *s = Session();
    if (InPlayerMode() || !s || s->myChannel < 0 || channel != static_cast<WORD>(s->myChannel) || !autoLevel)
        return;
    if (level > 40)
        lowLevelCount = 0;
    const DWORD now = voiceTick();
    // The start moves along with every report until the first quiet one is counted. Example: that
    // one comes at 1000 ms and the tenth at 3900 ms; 2900 is below 3000, so the volume goes up.
    // The unsigned difference stays right when the tick counter wraps.
    if (lowLevelCount == 0)
        lowLevelStart = now;
    if (now - lowLevelStart >= kOwnLevelWindowMs)
        lowLevelCount = 0;
    const int source = RecordingSource();
    int volume = 0;
    if (level > 90) {
        GetMixerVolume(source, &volume);
        // The lowering stops around the middle: 52 goes to 50 and stays there, 51 goes to 49, and
        // a volume already at 30 is not changed.
        if (volume > 50)
            volume -= 2;
        micVolume = Percent(volume);
        SetMixerVolume(source, micVolume);
        MoveSlider(m_hWnd, kMicSlider, micVolume);
    } else if (level >= 5 && level <= 40) {
        ++lowLevelCount;
    }
    if (lowLevelCount >= 10) {
        GetMixerVolume(source, &volume);
        // The raise stops at the top of the scale.
        micVolume = Percent(volume + 2);
        SetMixerVolume(source, micVolume);
        MoveSlider(m_hWnd, kMicSlider, micVolume);
        // The next raise needs ten new quiet reports, so the volume climbs in small steps.
        lowLevelCount = 0;
    }
}

void CRoomCtrlDlg::OnVoiceEncoded(BYTE *data, int length) {
    // An engine thread: the connection's send queue takes the packet under its own lock. Talking
    // stops (and with it this callback) before the room or the connection goes.
    IConfDlg *s = Session();
    CVLInterface *connection = s ? s->conn : nullptr;
    // SendVoice takes the length as a WORD; a longer block is dropped, not cut, because the cast
    // would silently shorten it.
    if (!connection || !data || length <= 0 || length > 0xFFFF)
        return;
    // With voiceSend on, packets go out with 1 as the last argument. With it off they go out with
    // 2, and only while the record state is 1; otherwise the packet is dropped.
    if (voiceSend)
        connection->SendVoice(data, static_cast<WORD>(length), 1);
    else if (connection->GetRecordState() == 1)
        connection->SendVoice(data, static_cast<WORD>(length), 2);
}

void CRoomCtrlDlg::OnRecordAudio(WORD user, void *pcm, UINT length) {
    // An engine thread: the record keeper hands the block to its video recorder under its lock,
    // in the queue of the speaker's channel.
    IConfDlg *s = Session();
    CVLInterface *connection = s ? s->conn : nullptr;
    if (!connection)
        return;
    // The lookup uses the locked recordChannels map and not the room's user table, which this
    // engine thread leaves alone.
    const WORD channel = RecordChannelOf(user);
    if (channel == kUnknownChannel) {
        AddLog(LOG_DEBUG, L"[CRoomCtrlDlg::OnRecordAudio] user %u has no channel yet: block dropped", user);
        return;
    }
    connection->QueueRecordAudio(channel, pcm, length);
}

WORD CRoomCtrlDlg::RecordChannelOf(WORD user) {
    classlib::ScopedLock lock(recordChannelLock);
    const auto found = recordChannels.find(user);
    return found == recordChannels.end() ? kUnknownChannel : found->second;
}

// Replaces the whole map, so users who are no longer in the table disappear from it. Without a
// session or user table the map ends up empty.
void CRoomCtrlDlg::RefreshRecordChannels() {
    IConfDlg *s = Session();
    std::unordered_map<uint16_t, uint16_t> fresh;
    if (s && s->roomUsers)
        for (uint16_t channel = 0; channel < CRoomUserInfo::kChannelSlots; ++channel)
            if (const uint16_t user = s->roomUsers->GetUserIndex(channel); user != 0xFFFF)
                fresh[user] = channel;
    // Locked only after the new map is complete: the engine thread waits for a move at most, and
    // the user table is never called with this lock held.
    classlib::ScopedLock lock(recordChannelLock);
    recordChannels = std::move(fresh);
}

void CRoomCtrlDlg::OnRecvVoice(const BYTE *data, WORD length) {
    // The receive thread, for every packet: nothing is logged here.
    if (closing || reinitializing || speakerMuted || !data || length == 0)
        return;
    // A failed microphone alone does not stop playback; the speaker side still works then.
    const uint32_t code = audioDeviceCode;
    if (code == kNoSpeaker || code == kNoMicrophone2 || code == 65535)
        return;
    IConfDlg *s = Session();
    if (!s || !s->inRoom || !s->roomReady)
        return;
    // Held across the engine call, not just the pointer test, because ReleaseVoice relies on it
    // before deleting the engine.
    classlib::ScopedLock lock(voiceLock);
    if (voice)
        voice->OnRecvVoice(const_cast<BYTE *>(data), length);
}

BOOL CRoomCtrlDlg::OnMediaFrame(WORD code, WORD, const BYTE *data, UINT length) {
    // The length is capped before the cast: 70000 becomes 65535, whereas a plain cast would give
    // 4464. The result is FALSE for every frame, handled or not.
    if (code == 1000 || code == 2202)
        OnRecvVoice(data, static_cast<WORD>(length > 0xFFFF ? 0xFFFF : length));
    return FALSE;
}

void CRoomCtrlDlg::OnUserLeft(const S_CHANNELSTATE *leaver) {
    if (!leaver)
        return;
    // The record carries two numbers that must not be mixed up: the channel at 12, which the file
    // push uses as its sender, and the user index at 14, by which the engine and recordChannels
    // know the user.
    const uint16_t channel = leaver->U16(12);
    {
        classlib::ScopedLock lock(recordChannelLock);
        recordChannels.erase(leaver->U16(14));
    }
    if (voice)
        voice->OnUserOut(leaver->U16(14));
    // A transfer that has already ended is left alone; only one still running is cancelled,
    // because its sender can deliver nothing more.
    if (pushReceive.active && !pushReceive.ended && pushReceive.sender == channel) {
        AddLog(LOG_INFO, L"[CRoomCtrlDlg::OnUserLeft] the pusher %u left; the receive ends", channel);
        OnFilePushCanceledBySender(channel);
    }
}

void CRoomCtrlDlg::VoiceAllUsersOut() {
    // The same method that signs out one user takes this special index for everybody;
    // ShowVoiceLevel ignores reports carrying it.
    if (voice)
        voice->OnUserOut(kVoiceAllUsers);
}

void CRoomCtrlDlg::StopAllVoiceChannels() {
    if (voice)
        voice->StopAllChannel();
}

void CRoomCtrlDlg::AddVoiceLogRtt(uint32_t roundTripMs) {
    if (voice)
        voice->AddLogRtt(roundTripMs);
}

void CRoomCtrlDlg::ShowVoiceLogDialog() {
    if (voice)
        voice->ShowLogDialog();
}

// The channels are refreshed before the flag goes up, so the first recorded blocks already find
// theirs. The flag lives in the engine and is lost with it, which is why ReinitAudio sets it
// again.
void CRoomCtrlDlg::SetVoiceRecordFlag(BOOL on) {
    if (on)
        RefreshRecordChannels();
    if (voice)
        ::InterlockedExchange(&voice->m_bRecordAudio, on ? 1 : 0);
}

void CRoomCtrlDlg::SetVoiceSend(BOOL on) {
    // A room the server records keeps the voice of a lone user for the recording.
    IConfDlg *s = Session();
    // Worked out at the time of the call: with server recording and one user, FALSE still leaves
    // sending on, and with two users it turns it off. A change in the user count has no effect
    // until this is called again.
    voiceSend = on || (s && s->serverRecording && s->roomUserCount < 2);
}

// ---------------------------------------------------------------------- remote audio

void CRoomCtrlDlg::GetAudioStatus(uint8_t *record) const {
    // Fills bytes 6 to 11, so the buffer needs at least 12. Byte 6 is the microphone volume, 7 the
    // speaker volume, 8 the boost, 9 talking and 10 the speaker; in the last three 2 and 3 are the
    // two states and 0 means not available.
    if (!record)
        return;
    for (int i = 6; i <= 11; ++i)
        record[i] = 0;
    if (voiceInitResult == -1)
        return;
    const uint32_t code = audioDeviceCode;
    // A mixer that cannot be read reports the slider's position.
    int volume = 0;
    // The microphone half is valid if the engine started or only the speaker failed; the speaker
    // half below mirrors this. A side that failed keeps its zeros.
    if (code == kNoSpeaker || voiceInitResult == 1) {
        record[6] =
            static_cast<uint8_t>(GetMixerVolume(RecordingSource(), &volume) ? Percent(volume) : micVolume);
        record[8] = voiceInitResult == 0 ? 0 : AppValue(L"MicBoost", 0) ? 2 : 3;
        // 1 says that talking is not permitted, which ApplyRemoteAudioSetting does not accept as a
        // command; 2 is talking and 3 is silent.
        record[9] = !talkAllowed ? 1 : talking ? 2 : 3;
    }
    if (code == kNoMicrophone || voiceInitResult == 1) {
        record[7] =
            static_cast<uint8_t>(GetMixerVolume(kMixerWaveOut, &volume) ? Percent(volume) : speakerVolume);
        record[10] = speakerMuted ? 2 : 3;
    }
}

// Uses the byte layout of GetAudioStatus. Each field is checked on its own, so one bad value does
// not block the others: with 120 in byte 7 and 40 in byte 6 the speaker stays and the microphone
// goes to 40. A 0 in bytes 8 to 10 changes nothing and is not logged as an error.
void CRoomCtrlDlg::ApplyRemoteAudioSetting(std::array<uint8_t, 13> record) {
    // Values outside what the chief's dialog sends are logged and left alone.
    const auto onOff = [](uint8_t v) { return v == 2 || v == 3; };
    if (record[7] > 100 || record[6] > 100 || (record[8] && !onOff(record[8])) ||
        (record[9] && !onOff(record[9])) || (record[10] && !onOff(record[10])))
        AddLog(LOG_ERROR,
               L"[INFO_CONF_REMOTESETTING] values out of range (%u %u %u %u %u): those are ignored",
               record[6], record[7], record[8], record[9], record[10]);
    if (record[7] <= 100) {
        if (record[7] != speakerVolume)
            AddLog(LOG_INFO, L"[INFO_CONF_REMOTESETTING] Speaker VolumeOld:%d, New:%d", speakerVolume,
                   record[7]);
        speakerVolume = record[7];
        MoveSlider(m_hWnd, kSpeakerSlider, speakerVolume);
        SetMixerVolume(kMixerWaveOut, speakerVolume);
    }
    if (record[6] <= 100) {
        if (record[6] != micVolume)
            AddLog(LOG_INFO, L"[INFO_CONF_REMOTESETTING] Mic Volume Old:%d, New:%d", micVolume, record[6]);
        micVolume = record[6];
        MoveSlider(m_hWnd, kMicSlider, micVolume);
        SetMixerVolume(RecordingSource(), micVolume);
    }
    if (talkAllowed && onOff(record[9])) {
        const BOOL talk = record[9] == 2;
        // Only a real change is passed on, since SetTalk treats a start while talking as a
        // refusal.
        if (talk != talking) {
            AddLog(LOG_INFO, L"[INFO_CONF_REMOTESETTING] Mic On/Off Old:%d, New:%d",
                   static_cast<BOOL>(talking), talk);
            Check(m_hWnd, kTalkButton, talk);
            SetTalk(talk, TRUE);
        }
    }
    // Skipped after a failed start, matching the 0 that GetAudioStatus reports for the boost then.
    // The value is saved so that InitAudioDevices applies it to the next engine.
    if (voiceInitResult != 0 && onOff(record[8])) {
        const BOOL boost = record[8] == 2;
        if (voice)
            voice->SetMicBoost(boost);
        AddLog(LOG_INFO, L"[INFO_CONF_REMOTESETTING] Mic Boost %d", boost);
        if (const std::wstring key = AppKey(); !key.empty())
            WriteRegDword(HKEY_CURRENT_USER, key.c_str(), L"MicBoost", boost ? 1 : 0);
    }
    if (onOff(record[10])) {
        const BOOL mute = record[10] == 2;
        if (mute != speakerMuted) {
            AddLog(LOG_INFO, L"[INFO_CONF_REMOTESETTING] Mute On/Off Old:%d, New:%d",
                   static_cast<BOOL>(speakerMuted), mute);
            // Takes the same steps as OnMuteButton, but directly and without a simulated click;
            // the mark has to be set here because nobody pressed the button.
            speakerMuted = mute;
            Check(m_hWnd, kMuteButton, mute);
            if (mute)
                ClearGridLevels();
            SetMuteButtonImages(mute, FALSE);
        }
    }
}

// The media-share commands of the media-share sender window (kind 1): the tool bar's codes drive
// the send control's media calls, every change of the room's media-share state word goes to the
// server (566, 564 for an opened file), and the control's sound packets go out as 2202 and to the
// own voice path so that the sharer hears the file too.
#include "media/SVideoDlg.h"

#include "net/NetMessages.h"
#include "net/VLInterface.h"
#include "net/RegistryHelpers.h"
#include "people/RoomUserInfo.h"
#include "room/RoomCtrlDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include <algorithm>

namespace {

// Fields of the state word: bit 1 mute, bits 2 and 3 play, bits 4 to 19 the position in seconds,
// bits 20 to 26 the volume. A file playing at 65 seconds gives (2 << 2) | (65 << 4) = 1048.
constexpr uint32_t kPlayBits = 3u << 2;
constexpr uint32_t kPositionBits = 0xFFFFu << 4;
constexpr uint32_t kVolumeBits = 0x7Fu << 20;
constexpr uint32_t kStopped = 0, kPaused = 1, kPlaying = 2;

uint32_t WithPlay(uint32_t word, uint32_t play) {
    return (word & ~kPlayBits) | (play << 2);
}
uint32_t WithPosition(uint32_t word, long seconds) {
    // The clamp keeps a relative step from the start of a file, or a very long file, from spilling
    // into the neighbouring fields: -6 is stored as 0 and 70000 as 65535.
    const uint32_t s = static_cast<uint32_t>(std::clamp<long>(seconds, 0, 0xFFFF));
    return (word & ~kPositionBits) | (s << 4);
}
uint32_t PositionOf(uint32_t word) {
    return (word & kPositionBits) >> 4;
}

// The relative step of seek codes 4 and 11: 1 back ten seconds, 2 forward ten seconds.
long SeekDelta(LPARAM lParam) {
    const WORD low = LOWORD(lParam);
    // Only the low word is tested for 1 and 2; any other value is taken whole as a signed number
    // of seconds, so 30 means thirty seconds forward.
    return low == 1 ? -10 : low == 2 ? 10 : static_cast<long>(lParam);
}

} // namespace

void CSVideoDlg::SendShareState(uint32_t word) {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    // Bit 0 goes out with this one message but is not kept, so later messages built from the
    // record do not repeat it. The record is updated even without a connection.
    s->mediaShare.SetU32(0, word & ~1u);
    if (s->conn) {
        const DWORD sent = word;
        s->conn->SendMediaShareState(&sent);
    }
}

// Copies the control's real state into the play bits without telling the server;
// OnMediaShareCommand runs it after most commands so that the record matches what the control
// ended up doing.
int CSVideoDlg::GetMediaPlayState() {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return 0;
    const uint32_t word = s->mediaShare.U32(0);
    switch (sendControl.GetMediaState()) {
    case 3:
        s->mediaShare.SetU32(0, WithPlay(word, kPlaying));
        break;
    case 4:
        s->mediaShare.SetU32(0, WithPlay(word, kPaused));
        break;
    case 0:
    case 2:
    case 5:
        s->mediaShare.SetU32(0, WithPlay(word, kStopped));
        break;
    // Any other control state leaves the play bits as the last command set them.
    default:
        break;
    }
    return static_cast<int>((s->mediaShare.U32(0) & kPlayBits) >> 2);
}

LRESULT CSVideoDlg::OnMediaShareCommand(WPARAM code, LPARAM lParam) {
    IConfDlg *s = g_pConfDlg;
    if (!s || !s->roomUsers)
        return 1;
    if (!sendControl.GetDispatch())
        return 0;
    (void)sendControl.GetMediaState();
    // Taken before the command changes anything. A failed stop or pause puts oldPlay back into the
    // current word, so other bits changed in the meantime survive.
    const uint32_t word = s->mediaShare.U32(0);
    const uint32_t oldPlay = word & kPlayBits;
    LRESULT result = 0;
    WPARAM echo = 8;
    switch (code) {
    case 0: // stop
        if (s->roomCtrl)
            s->roomCtrl->VoiceAllUsersOut();
        // Set before the control is called: OnMediaPosition tests these bits and drops sound
        // packets that still arrive while the control stops.
        s->mediaShare.SetU32(0, WithPlay(word, kStopped));
        result = sendControl.StopMedia();
        if (result) {
            // A successful stop also clears the position, so viewers see the file at second 0.
            SendShareState(word & ~(kPlayBits | kPositionBits));
            sendControl.ShowWindow(SW_HIDE);
        } else {
            s->mediaShare.SetU32(0, (s->mediaShare.U32(0) & ~kPlayBits) | oldPlay);
        }
        break;
    case 1: // pause
        s->mediaShare.SetU32(0, WithPlay(word, kPaused));
        result = sendControl.PauseMedia();
        if (s->roomCtrl)
            s->roomCtrl->VoiceAllUsersOut();
        if (result)
            SendShareState(s->mediaShare.U32(0));
        else
            s->mediaShare.SetU32(0, (s->mediaShare.U32(0) & ~kPlayBits) | oldPlay);
        break;
    case 2: { // play
        // The playing state goes out before the control starts, because OnMediaPosition discards
        // packets until the record says playing. If the control does not reach state 3, the
        // stopped state is sent below.
        SendShareState(WithPlay(word, kPlaying));
        sendControl.SetSourceMode(0);
        (void)TakeElapsedSeconds();
        result = sendControl.PlayMedia();
        const bool hasVideo = (s->mediaShare.U32(528) & 1u) != 0;
        if (sendControl.GetMediaState() == 3) {
            ::ShowWindow(m_hWnd, SW_SHOWNA);
            if (hasVideo) {
                sendControl.ShowWindow(SW_SHOWNA);
                // Viewers need a key frame to begin decoding; a file without video has no frames
                // and skips this.
                ForceKeyFrame();
            }
        } else {
            SendShareState(WithPlay(s->mediaShare.U32(0), kStopped));
        }
        break;
    }
    case 3: { // open
        const wchar_t *path = reinterpret_cast<const wchar_t *>(lParam);
        // A null path becomes an empty name, which counts as a failed open.
        const std::wstring file = path ? path : L"";
        const BOOL opened = !file.empty() && sendControl.OpenMediaFile(file);
        // The picture stays hidden until play, and then only a file with video shows it.
        sendControl.ShowWindow(SW_HIDE);
        if (!opened) {
            AddLog(LOG_ERROR, L"[MediaShare] %s cannot be opened", file.c_str());
            if (mediaToolBar)
                ::PostMessageW(mediaToolBar, kMediaShareCmd, 3, 0);
            return 0;
        }
        mediaStopped = FALSE;
        const uint32_t *info = sendControl.GetMediaInfo();
        // Refused are a zero info[0], a value of 2 to 4 in info[1] or info[2], and both of these
        // non-zero at once. So 1 and 0 pass, while 1 and 5 do not.
        const bool refused = !info || info[0] == 0 || (info[1] >= 2 && info[1] <= 4) ||
                             (info[2] >= 2 && info[2] <= 4) || (info[1] != 0 && info[2] != 0);
        if (refused) {
            AddLog(LOG_ERROR, L"[MediaShare] %s is not a file that can be shared", file.c_str());
            // The tool bar tells the outcomes of code 3 apart by lParam: 0 when the file did not
            // open, the open result alone when it was refused, and the same with 0x10000 added
            // when it was accepted.
            if (mediaToolBar)
                ::PostMessageW(mediaToolBar, kMediaShareCmd, 3, static_cast<LPARAM>(opened));
            return opened;
        }
        std::copy(info, info + 7, mediaInfo.begin());
        // Volume and mute outlive a change of file; everything else in the record belongs to the
        // previous one.
        const uint32_t keep = s->mediaShare.U32(0) & (kVolumeBits | 2u);
        s->mediaShare.Reset();
        s->mediaShare.SetU32(0, keep);
        const size_t slash = file.find_last_of(L"\\/");
        // The name is written from offset 8 in 16-bit units: 259 of them end at byte 526, short of
        // the video flag at 528.
        const std::wstring name =
            (slash == std::wstring::npos ? file : file.substr(slash + 1)).substr(0, 259);
        for (size_t i = 0; i < name.size(); ++i)
            s->mediaShare.SetU16(8 + 2 * i, static_cast<uint16_t>(name[i]));
        // A limit of 0 means no limit. With a limit of 30, a file of 60 fps is sent at 30 and one
        // of 25 stays at 25.
        mediaFps = static_cast<uint16_t>(mediaMaxFps && info[5] > mediaMaxFps ? mediaMaxFps : info[5]);
        s->mediaShare.SetU32(528, info[6] == 0 ? 1u : 0u);
        OpenEncoders(static_cast<int>(info[3]), static_cast<int>(info[4]), FALSE);
        ApplySendProfile(0, static_cast<int>(info[3]), static_cast<int>(info[4]), mediaFps, 0xFFFF, 0);
        s->mediaShare.SetU16(6, static_cast<uint16_t>(info[0] & 0xFFFFu));
        s->mediaShare.SetU16(4, s->localUser.userIndex);
        // The record goes out stopped at second 0; playing needs its own command.
        s->mediaShare.SetU32(0, WithPlay(s->mediaShare.U32(0) & ~kPositionBits, kStopped));
        if (s->conn)
            s->conn->SendMediaShareOpen(s->mediaShare.bytes.data());
        AddLog(LOG_INFO, L"[MediaShare] %s opened, %u x %u, %u fps", name.c_str(), info[3], info[4], info[5]);
        if (mediaToolBar) {
            ::PostMessageW(mediaToolBar, kMediaShareCmd, 9, 0);
            ::PostMessageW(mediaToolBar, kMediaShareCmd, 3, static_cast<LPARAM>(opened) | 0x10000);
        }
        result = opened;
        break;
    }
    case 4:
    case 11: { // seek, relative seek
        long target = 0;
        if (code == 4) {
            const WORD low = LOWORD(lParam);
            // Low word 0 puts the target second in the high word: 0x5A0000 seeks to 90. Low word 1
            // or 2 steps from the recorded position, so 65 becomes 55 or 75. Anything else is the
            // target itself.
            target = low == 0               ? static_cast<long>(HIWORD(lParam))
                     : low == 1 || low == 2 ? static_cast<long>(PositionOf(word)) + SeekDelta(lParam)
                                            : static_cast<long>(lParam);
            s->mediaShare.SetU32(0, WithPosition(word, target));
            result = sendControl.SeekMedia(std::max<long>(target, 0));
        } else {
            const long delta = SeekDelta(lParam);
            // The relative seek starts from the control's own position, as the recorded one may
            // lag behind it.
            s->mediaShare.SetU32(0, WithPosition(word, sendControl.GetMediaPosition() + delta));
            result = sendControl.SeekMediaBy(delta);
        }
        // Bit 0 marks this message as a seek; SendShareState keeps it out of the record.
        SendShareState(s->mediaShare.U32(0) | 1u);
        if (result && sendControl.GetMediaState() == 3 && (s->mediaShare.U32(528) & 1u))
            ForceKeyFrame();
        if (s->roomCtrl)
            s->roomCtrl->VoiceAllUsersOut();
        echo = code;
        break;
    }
    case 5: // mute
        // Muting does not touch the control: OnMediaPosition reads bit 1 and stops passing the
        // sound on.
        SendShareState(lParam ? (word | 2u) : (word & ~2u));
        break;
    case 6: { // volume
        // The field has seven bits, so 200 becomes 127.
        uint32_t volume = std::min<uint32_t>(LOWORD(lParam), 127u);
        if (volume == 0 && !(s->mediaShare.U32(528) & 1u))
            volume = 1; // a file without video stays audible
        s->mediaShare.SetU32(0, (word & ~kVolumeBits) | (volume << 20));
        result = sendControl.SetMediaVolume(static_cast<short>(volume));
        if (result)
            SendShareState(s->mediaShare.U32(0));
        break;
    }
    case 7: // bitrate
        currentKbps = static_cast<uint16_t>(lParam);
        // Size and frame rate stay those taken when the file was opened; only the kbps change.
        ApplySendProfile(0, static_cast<int>(mediaInfo[3]), static_cast<int>(mediaInfo[4]), mediaFps,
                         kComputed, currentKbps);
        break;
    default: // 8 to 10 are the tool bar's notices
        break;
    }
    GetMediaPlayState();
    if (mediaToolBar)
        ::PostMessageW(mediaToolBar, kMediaShareCmd, echo, 0);
    return result;
}

void CSVideoDlg::OnMediaPosition(const void *data, long length, long position) {
    IConfDlg *s = g_pConfDlg;
    // The length is sent as a WORD: 65536 would be cut to 0.
    if (!s || !data || length <= 0 || length > 0xFFFF)
        return;
    const uint32_t word = s->mediaShare.U32(0);
    if (((word & kPlayBits) >> 2) != kPlaying)
        return;
    if (!(word & 2u)) {
        if (s->conn) {
            // Alone in the room, the packet is sent only while GetRecordState is non-zero, and
            // then with 2 instead of 1.
            if (s->roomUserCount > 1 || s->alwaysSendVideo)
                s->conn->SendMediaSharePosition(static_cast<const BYTE *>(data), static_cast<WORD>(length),
                                                1);
            else if (s->conn->GetRecordState() != 0)
                s->conn->SendMediaSharePosition(static_cast<const BYTE *>(data), static_cast<WORD>(length),
                                                2);
        }
        // The sharer hears the file through the own voice path.
        MediaPacketView view{static_cast<uint32_t>(length), static_cast<BYTE *>(const_cast<void *>(data)),
                             0xFFFE};
        s->OnVoiceData(2202, &view);
    }
    if (s->mediaShare.U32(528) & 1u)
        return; // a file with video carries its position in its frames
    s->mediaShare.SetU32(0, WithPosition(s->mediaShare.U32(0), position));
    // Packets without a full elapsed second since the last count do not trouble the tool bar.
    if (TakeElapsedSeconds() >= 1 && mediaToolBar)
        ::PostMessageW(mediaToolBar, kMediaShareCmd, 8, 0);
}

void CSVideoDlg::OnMediaEnd() {
    if (!mediaStopped && mediaToolBar)
        ::PostMessageW(mediaToolBar, kMediaShareCmd, 10, 0);
}

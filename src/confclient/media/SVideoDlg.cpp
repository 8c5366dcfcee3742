/*
 * Runs one video window of the room: the own camera (kind 0), the shared media file (kind 1) or
 * the second camera (kind 2). StartCamera opens the device and the encoders; frames then come to
 * OnFrame, which encodes them and passes the packets through SendPackets and SendPacket to the
 * connection. SetVideoSourceMode decides between live and still picture, and ApplySendProfile sets
 * frame rate, bitrate and size on control and encoders. These methods read the session in
 * g_pConfDlg, which may be null. One camera's movement control must be released before the next is
 * taken.
 */
#include "SVideoDlg.h"

#include "CamControlDlg.h"
#include "CaptureSizeManager.h"
#include "RoomVideoViewDlg.h"
#include "classlib/WinApp.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "room/RoomCtrlDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include <windowsx.h>

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
constexpr wchar_t kOrbitCamera[] = L"QuickCam Orbit/Sphere AF";
constexpr UINT kRoomCameraItem = 32819;
constexpr WORD kDocumentRoom = 8;
constexpr WORD kPipRoom = 50;
constexpr long kNoCameraError = static_cast<long>(0xA0020003);
constexpr DWORD kFrameColour = 0xD6B9A4;
// The media-share record's flags word; bit 0: the shared file has video.
constexpr size_t kShareFlagsOffset = 528;

// Types 20 to 23, both ends included. They use the second set of placeholder pictures, fixed send
// sizes in ApplySendProfile and, for the higher channels, a fixed width in SendBitrateRule.
bool IsWideRoom(uint16_t type) {
    return type >= 20 && type <= 23;
}

DWORD ReadAppDword(const IConfDlg *s, const wchar_t *name, DWORD fallback) {
    return s ? ReadRegDword(HKEY_CURRENT_USER, s->AppRegistryKey().c_str(), name, fallback) : fallback;
}

// Truncates instead of rounding: 64 times 0.7 is 44.8 and gives 44.
int Multiply(int base, double factor) {
    return static_cast<int>(base * factor);
}

// The send rule's step 5: the width's factor.
double WidthFactor(int w) {
    // Widths listed one by one come first, then ranges. A width in neither, such as 240 or
    // anything above 1920, falls through to 1.0; 320 has its own case because the first range
    // starts at 321.
    switch (w) {
    case 100:
    case 104:
    case 128:
        return 0.3;
    case 126:
        return 0.4;
    case 156:
    case 159:
        return 0.6;
    case 200:
    case 204:
    case 209:
        return 0.7;
    case 253:
    case 267:
        return 0.9;
    case 312:
    case 320:
        return 1.0;
    default:
        break;
    }
    if (w >= 321 && w <= 500)
        return 1.4;
    if (w >= 501 && w <= 640)
        return 1.8;
    if (w >= 641 && w <= 720)
        return 2.1;
    if (w >= 721 && w <= 1280)
        return 2.7;
    // As the rule has it: ten times the 1280 step's neighbour, not 1.07.
    if (w >= 1281 && w <= 1920)
        return 10.7;
    return 1.0;
}

// The buffer holds `length` zero bytes; false when memory is short.
bool ZeroedBuffer(std::vector<BYTE> &buffer, long length) {
    try {
        // The vector keeps its memory, so it allocates just when a frame is larger than those
        // before. The length must be positive: a negative one would turn into a huge size and
        // throw std::length_error, which is not caught here.
        buffer.assign(static_cast<size_t>(length), 0);
    } catch (const std::bad_alloc &) {
        AddLog(LOG_ERROR, L"[SVideo] no memory for a frame of %ld bytes; dropped", length);
        return false;
    }
    return true;
}

SendRuleRoom RuleRoomOf(const IConfDlg *s) {
    SendRuleRoom room;
    if (!s)
        return room;
    // Two bits, 25 and 26, hold the quality: a word of 0x04000000 gives 2. Without a session the
    // rule runs on SendRuleRoom's defaults.
    room.quality = static_cast<int>((s->CurrentConfRecord().U32(S_CONFINFOEX::kWord14) >> 25) & 3u);
    room.roomType = s->roomType;
    room.ownChannel = s->myChannel;
    room.userCount = s->roomUserCount;
    room.captureSize = s->captureSize;
    return room;
}
} // namespace

int BitrateForLevel(int n) {
    struct Step {
        int from, to;
        double base, slope;
        int origin;
    };
    // The gaps at 1, 5, 10, 15, 20, 25 and 30 are the rates SendBitrateRule answers itself; asked
    // for directly, they give 64 like other levels outside the table. Level 7 gives 64 + 12.5 * (7
    // - 5) = 89, level 12 gives 128 + 6.5 * (12 - 10) = 141.
    static constexpr Step kSteps[] = {
        {2, 4, 20, 11.5, 1},     {6, 9, 64, 12.5, 5},     {11, 14, 128, 6.5, 10},  {16, 19, 160, 6.5, 15},
        {21, 24, 192, 12.5, 20}, {26, 29, 256, 25.5, 25}, {31, 35, 384, 25.5, 30}, {36, 40, 512, 12.5, 35},
        {41, 45, 576, 12.5, 40}, {46, 50, 640, 12.5, 45}, {51, 55, 704, 5.5, 50},  {56, 60, 730, 7.5, 55},
    };
    for (const Step &s : kSteps)
        if (n >= s.from && n <= s.to)
            return static_cast<int>(s.base + s.slope * (n - s.origin));
    return 64;
}

// Takes the base from the frame rate, applies the quality, then either doubles or applies the
// width's factor. At 15 frames, width 640 and quality 2 in an ordinary room, 160 becomes 240 and
// then 240 * 1.8 = 432; quality 1 leaves the base alone and ends at 160 * 1.8 = 288.
int SendBitrateRule(int fps, int width, uint32_t pane, const SendRuleRoom &room) {
    int base;
    switch (fps) {
    case 1:
        base = 20;
        break;
    case 5:
        base = 64;
        break;
    case 10:
        base = 128;
        break;
    case 15:
        base = 160;
        break;
    case 20:
        base = 192;
        break;
    case 25:
        base = 256;
        break;
    case 30:
        base = 384;
        break;
    default:
        base = BitrateForLevel(fps);
        break;
    }
    if (room.quality == 0)
        base = Multiply(base, 0.7);
    else if (room.quality == 2)
        base = Multiply(base, 1.5);
    // Types 20 and 21 let channels 0 and 1 keep their width, types 22 and 23 just channel 0; the
    // channels above count as 200 wide and so get the factor 0.7.
    if (IsWideRoom(room.roomType)) {
        const int from = room.roomType <= 21 ? 1 : 0;
        if (room.ownChannel > from)
            width = 200;
    }
    // The doubling takes the place of the width's factor and is not added to it. In the type 50
    // room it needs pane 0, a capture size up to 3, and either channel 0 or at most two users.
    const bool pipDouble = room.roomType == kPipRoom && pane == 0 &&
                           (room.userCount <= 2 || room.ownChannel == 0) && room.captureSize <= 3;
    if (pipDouble || (room.roomType == 13 && width == 640))
        return base * 2;
    return Multiply(base, WidthFactor(width));
}

CSVideoDlg::CSVideoDlg(int k, classlib::CWnd *parent) : CVideoClass(kTemplate, parent), kind(k) {}

CSVideoDlg::~CSVideoDlg() {
    sendControl.DestroyControl();
    if (contextMenu)
        ::DestroyMenu(contextMenu);
    // If DestroyWindow ran before, it has released the camera and set ptzCamera to -1, so the
    // library is not asked to give it up twice.
    if (delCam && ptzCamera >= 0)
        delCam();
}

BOOL CSVideoDlg::CreateInParent(classlib::CWnd *parent) {
    if (m_hWnd)
        return TRUE;
    // The template is a child window: without a parent window it cannot be created.
    if (!parent || !parent->m_hWnd)
        return FALSE;
    return Create(kTemplate, parent);
}

BOOL CSVideoDlg::OnInitDialog() {
    CVideoClass::OnInitDialog();
    ::SetWindowTextW(m_hWnd, L"SVideo");
    // A failure is logged by the control's wrapper; the window then sends nothing.
    sendControl.CreateInPlaceOf(m_hWnd, kControlId, this);
    BuildContextMenu();
    // Mode 1 is a request: SetVideoSourceMode turns it into 2 when the user's video is stopped, or
    // into 0 when the session is set to send at all times and nobody else is there.
    SetVideoSourceMode(1);
    return TRUE;
}

BOOL CSVideoDlg::DestroyWindow() {
    ReleaseCameraControl();
    return CVideoClass::DestroyWindow();
}

bool CSVideoDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_DESTROY:
        // The control goes while the window and its children still exist.
        sendControl.DestroyControl();
        break;
    case WM_NCDESTROY:
        if (kind == 0 && g_pConfDlg && g_pConfDlg->myVideo == this)
            g_pConfDlg->myVideoClosed = 1;
        break;
    case WM_SIZE:
        OnSize(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_ERASEBKGND:
        OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
        result = TRUE;
        return true;
    case WM_TIMER:
        if (wParam == kPtzTimer) {
            RunDueCameraMoves();
            return true;
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCmdVideoStop) {
            SaveVideoStop();
            return true;
        }
        if (LOWORD(wParam) == kCmdCameraControl) {
            OnCameraControl();
            return true;
        }
        break;
    case kMediaShareCmd:
        if (kind == 1) {
            result = OnMediaShareCommand(wParam, lParam);
            return true;
        }
        break;
    default:
        break;
    }
    return CVideoClass::OnMessage(message, wParam, lParam, result);
}

std::wstring CSVideoDlg::ProgramPath(const wchar_t *file) const {
    // By full path from the program's own folder, never by the search order.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // GetModuleFileNameW answers the buffer's length when the path was cut, so n below the
        // size means a whole path; otherwise the buffer doubles, 260 to 520 to 1040, and the call
        // is repeated.
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return file;
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\') + 1) + file;
}

CameraStateBlock *CSVideoDlg::OwnCameraState() const {
    if (!g_pConfDlg || kind == 1)
        return nullptr;
    return kind == 0 ? &g_pConfDlg->camState : &g_pConfDlg->camState2;
}

// ------------------------------------------------------------------ camera

BOOL CSVideoDlg::StartCamera(int which, BOOL stopFlag) {
    // Opens device number which, its encoders and its movement control, then publishes the outcome
    // in the camera state, the menu and the caption. A failure still runs to the end, so that the
    // state says there is no camera. stopFlag lets the call also set or clear the stopped mark.
    IConfDlg *s = g_pConfDlg;
    if (kind == 1)
        return FALSE;
    const DWORD fpsLimit = ReadAppDword(s, L"FramerateLimit", 30);
    CCaptureSizeManager *list = s ? (kind == 0 ? &s->captureSizes : &s->captureSizesSecond) : nullptr;
    // list is null without a session, so the branch that opens a camera may use s without testing
    // it, and opened implies s as well.
    const bool noDevices = !list || list->GetDeviceCount() == 0;
    bool opened = false;
    int index = 1;
    if (noDevices) {
        // Asked once all the same; what it answers makes no camera.
        sendControl.OpenCamera(0, 320, 240, 0, FALSE, 0);
    } else {
        // An index past the end of the list, as after a camera was unplugged, becomes 0, except
        // for 0xFFFF, which is passed on. The second camera's index is not corrected.
        if (kind == 0 && which >= list->GetDeviceCount() && which != 0xFFFF)
            which = 0;
        if (list->ProbeCaptureSizes(which)) {
            const uint32_t setting = kind == 0 ? s->captureSize : s->captureSizeSecond;
            // For the first camera, size 1 leaves the choice to GetPreferredSize: a setting of 5
            // that the device lacks becomes 1 and then the preferred size. The second camera
            // starts from its raw setting and relies on the loop below to correct it.
            uint32_t effective = setting;
            if (!list->IsSizeSupported(static_cast<int>(effective)))
                effective = 1;
            s->captureSizeEffective = effective;
            if (kind == 0)
                index = effective == 1 ? list->GetPreferredSize(s->IsVgaOrWideRoomType(0))
                                       : static_cast<int>(effective);
            else
                index = static_cast<int>(setting);
        }
        // "VideoDeinterlacing" and "VideoDeinterlacingSV" as the session read and keeps them.
        const BOOL deinterlace = (kind == 2 ? s->videoDeinterlacingSV : s->videoDeinterlacing) ? TRUE : FALSE;
        device = which;
        const int firstIndex = index;
        // Each unsupported size or failed opening uses up one attempt and switches to the smallest
        // size. The last attempt tries that size even if the list does not report it as supported.
        for (int attempt = 1; attempt <= kCaptureSizeTries; ++attempt) {
            if (!list->IsSizeSupported(index)) {
                index = list->GetSmallestSize();
                if (attempt < kCaptureSizeTries)
                    continue;
            }
            const SIZE size = CaptureSizeFromIndex(index);
            sendControl.SetFrameRateLimit(static_cast<short>(fpsLimit));
            // Cleared before the encoders are opened, because OpenEncoders returns at once while
            // its flag is set and the encoder would keep the previous size.
            normalOpened = FALSE;
            subOpened = FALSE;
            if (!sendControl.OpenCamera(static_cast<short>(which), static_cast<short>(size.cx),
                                        static_cast<short>(size.cy), static_cast<long>(s->crossBarInputPin),
                                        deinterlace, 0)) {
                index = list->GetSmallestSize();
                continue;
            }
            captureWidth = static_cast<uint16_t>(size.cx);
            captureHeight = static_cast<uint16_t>(size.cy);
            captureSizeIndex = index;
            captureSizeKnown = TRUE;
            highDefinition = index == 5 || index == 6 ? TRUE : FALSE;
            OpenEncoders(size.cx, size.cy, FALSE);
            // Channel 0 also serves other terminal types. Opening the compatible variant replaces
            // the normal one just opened, since both use mainEncoder.
            if (s->inRoom && s->myChannel == 0 && s->roomUsers) {
                if (s->roomUsers->HasTerminalType3to5())
                    OpenEncoders(size.cx, size.cy, TRUE);
                if (s->roomUsers->HasTerminalType1or2())
                    EnableSubStream(TRUE, FALSE);
            }
            if (kind == 0 ? s->myVideoReverseHoriz : s->myVideoReverseHorizSV)
                SetFlip(TRUE);
            opened = true;
            break;
        }
        // Only a 16:9 room that had to fall back from its large sizes says so.
        if (opened && kind == 0 && s->captureSize == 1 && s->IsWideRoomType(0xFFFF) &&
            (firstIndex == 5 || firstIndex == 6) && index != firstIndex) {
            const std::wstring text = s->LoadText(L"IDS_FAIL_VGAMODE");
            s->AddChatNotice(1, text);
            AddLog(LOG_ERROR, L"%s", text.c_str());
        }
    }
    if (opened) {
        s->captureSizeEffective = static_cast<uint32_t>(index);
        BOOL controlled = FALSE;
        // An earlier camera control goes before the library is asked again: releasing it
        // forgets the entry points, which must be the ones of the camera now held.
        ReleaseCameraControl();
        if (LoadPtzLibrary() && getCam(which) == 1) {
            ptzCamera = which;
            controlled = TRUE;
        } else {
            const wchar_t *name = list->GetDeviceName(which);
            if (name && std::wstring(name) == kOrbitCamera) {
                const HRESULT hr = ptz.Open(which);
                if (hr == S_OK) {
                    directShowControl = TRUE;
                    controlled = TRUE;
                } else {
                    AddLog(LOG_ERROR, L"[CSVideoDlg] the camera control of %s did not open (0x%08lX)", name,
                           static_cast<unsigned long>(hr));
                }
            }
        }
        cameraControlSet = controlled;
        sizeChangePending = TRUE;
    } else if (s) {
        const bool emptyList = list && list->GetDeviceCount() == 0;
        const wchar_t *key = emptyList                                      ? L"IDCT_CHECK_CAMERR"
                             : sendControl.GetErrorCode() == kNoCameraError ? L"IDS_RET_CAMNO"
                                                                            : L"IDMS_SVIDEO_INIT_ERROR";
        const std::wstring text = s->LoadText(key);
        s->AddChatNotice(1, text);
        AddLog(LOG_ERROR, L"%s [%s]", text.c_str(), sendControl.GetErrorText().c_str());
    }
    if (CameraStateBlock *state = OwnCameraState()) {
        if (opened) {
            // GetCameraControlKind looks at ptzCamera and directShowControl, so the type can be
            // written only after the movement control was settled above.
            state->ownType = static_cast<uint8_t>(GetCameraControlKind());
            if (stopFlag)
                state->ownVideoStop = 0;
        } else {
            state->ownType = 0;
            if (stopFlag)
                state->ownVideoStop = 1;
            sourceMode = 1;
        }
    }
    if (s && s->roomCtrl) {
        if (s->roomCtrl->menu)
            ::EnableMenuItem(s->roomCtrl->menu, kRoomCameraItem,
                             MF_BYCOMMAND | (opened ? MF_ENABLED : MF_GRAYED));
        s->roomCtrl->SetCameraButton(FALSE, opened ? FALSE : TRUE);
    }
    cameraStarted = TRUE;
    if (s) {
        const BOOL large = ReadAppDword(s, L"BLRendererNameBigger", 0) ? TRUE : FALSE;
        const short position = static_cast<short>(ReadAppDword(s, L"BLRendererNamePosition", 0));
        SetCaption(s->localUser.name);
        if (kind == 0) {
            const BOOL visible = ReadAppDword(s, L"BLRendererNameVisible", 1) ? TRUE : FALSE;
            ShowCaption(visible);
            sendControl.ShowOverlay(visible);
        } else {
            ShowCaption(ReadAppDword(s, L"BLRendererNameVisibleSV", 1) ? TRUE : FALSE);
            sendControl.ShowOverlay(FALSE);
        }
        sendControl.SetCaptionLarge(large);
        sendControl.SetCaptionPosition(position);
    }
    return opened ? TRUE : FALSE;
}

void CSVideoDlg::ChangeCameraIndex() {
    IConfDlg *s = g_pConfDlg;
    // OnFrame drops camera frames while this is set, so nothing is encoded while device and
    // encoders are exchanged.
    cameraChanging = TRUE;
    const int previous = sourceMode;
    const CameraStateBlock *state = OwnCameraState();
    if (state && state->ownType != 0 && !state->ownVideoStop && sourceMode != 2)
        SetVideoSourceMode(2);
    const int which = static_cast<int>(ReadRegDword(
        HKEY_CURRENT_USER, kCommonKey, kind == 0 ? L"DeviceCamIndex" : L"DeviceSecondCamIndex", 0));
    // TRUE settles the stopped mark before the mode is put back: a camera that opened clears it,
    // so previous can take effect; a failure sets it, and SetVideoSourceMode then turns previous
    // into 2.
    StartCamera(which, TRUE);
    if (kind == 0 && s && s->conn)
        s->conn->SendCamInfo(s->camState.ownType, static_cast<int>(s->camState.ownVideoStop),
                             s->camState2.ownType, static_cast<int>(s->camState2.ownVideoStop),
                             static_cast<WORD>(s->myChannel));
    SetVideoSourceMode(previous);
    ForceKeyFrame();
    cameraChanging = FALSE;
}

// The mode asked for is corrected before it is used. 0 sends the live picture; a stopped own video
// forces 2 and a pause for sharing forces 1, both even against the always-send rule, as they are
// tested after it.
void CSVideoDlg::SetVideoSourceMode(int mode) {
    IConfDlg *s = g_pConfDlg;
    const BOOL alwaysSend = s && s->alwaysSendVideo;
    const BOOL override = s && s->ownVideoOverride;
    if (alwaysSend && s->roomUserCount <= 1)
        mode = 0;
    if (kind != 1 && s) {
        const CameraStateBlock *state = OwnCameraState();
        if (state && state->ownVideoStop)
            mode = 2;
        else if (s->IsVideoPausedForShare())
            mode = 1;
    }
    if (!alwaysSend) {
        // A repeated mode is ignored, except under ownVideoOverride or always-send, where it is
        // applied again in full.
        if (!override && mode == sourceMode)
            return;
        // Alone, nothing recorded: nobody would see the camera.
        if (mode == 0 && s && s->roomUserCount == 1 && !s->playerMode &&
            !(s->conn && s->conn->GetRecordState() != 0))
            mode = 1;
    }
    const int previous = sourceMode;
    sourceMode = mode;
    // Packets still queued belong to the stream that just ended and are thrown away, so that they
    // do not go out after the switch. The queues are separate for each kind; the media file has
    // two.
    if (mode != 0 && s && s->conn) {
        if (kind == 1) {
            s->conn->PurgeMediaShareQueue();
            s->conn->PurgeMediaPositionQueue();
        } else if (kind == 0) {
            s->conn->PurgeVideoQueue();
        } else {
            s->conn->PurgeSecondVideoQueue();
        }
    }
    sendControl.SetSourceMode(static_cast<short>(mode));
    // A decoder can begin only at a key frame, so one is asked for when live sending starts.
    if (mode == 0 && (previous != 0 || override || alwaysSend))
        ForceKeyFrame();
    if (kind == 1)
        return;
    const CameraStateBlock *state = OwnCameraState();
    if (mode == 2 || (state && state->ownType == 0))
        ShowNoVideoPicture();
}

int CSVideoDlg::GetNoVideoImage() const {
    const IConfDlg *s = g_pConfDlg;
    if (!s || kind == 1)
        return -1;
    const CameraStateBlock *state = OwnCameraState();
    const bool camera = state && state->ownType != 0;
    // Rooms of types 20 to 23 use the same order shifted by 9: the first camera without a device
    // gives 3, or 12 there; a stopped second camera gives 7, or 16.
    const int wide = IsWideRoom(s->roomType) ? 9 : 0;
    // 640 pictures 0 to 8, the 806 ones 9 to 17 in the same order; the paused picture is the
    // video one, its black variant while the grid presents.
    if (kind == 2)
        return wide + (!camera ? 6 : sourceMode == 2 ? 7 : 8);
    return wide + (!camera ? 3 : sourceMode == 2 ? 2 : BlackPlaceholders() ? 0 : 1);
}

void CSVideoDlg::ShowNoVideoPicture() {
    if (const auto picture = GetPlaceholder(GetNoVideoImage()))
        sendControl.SetStillImage(picture->bits, picture->bytes, picture->width, picture->height);
}

BOOL CSVideoDlg::LoadPtzLibrary() {
    // This forgets delCam without calling it, so a held camera must have gone through
    // ReleaseCameraControl before.
    FreePtzLibrary();
    // One load for the whole run: the library is never unloaded while the client runs, so every
    // window and every camera start shares the same module handle.
    static const HMODULE module = ::LoadLibraryW(ProgramPath(kPtzLibrary).c_str());
    // The static is set on the first call for the whole process, so a load that failed is
    // remembered and not tried again until the next run.
    ptzLibrary = module;
    if (!ptzLibrary)
        return FALSE;
    getCam =
        reinterpret_cast<GetCamFn>(reinterpret_cast<void *>(::GetProcAddress(ptzLibrary, "GETQUOLTCAM")));
    delCam =
        reinterpret_cast<DelCamFn>(reinterpret_cast<void *>(::GetProcAddress(ptzLibrary, "DELQUOLTCAM")));
    moveToScreen =
        reinterpret_cast<MoveFn>(reinterpret_cast<void *>(::GetProcAddress(ptzLibrary, "MOVETOSCREEN")));
    // All three entry points or none: with one missing, the others are dropped and the camera
    // counts as not controllable by the library.
    if (getCam && delCam && moveToScreen)
        return TRUE;
    if (delCam)
        delCam();
    getCam = nullptr;
    delCam = nullptr;
    moveToScreen = nullptr;
    return FALSE;
}

void CSVideoDlg::FreePtzLibrary() {
    // The library stays loaded (its one handle is kept by LoadPtzLibrary); only this window's
    // entry points are forgotten.
    ptzLibrary = nullptr;
    getCam = nullptr;
    delCam = nullptr;
    moveToScreen = nullptr;
}

void CSVideoDlg::ReleaseCameraControl() {
    // The camera is given back while delCam is still known; the pointers are cleared after it.
    // ptzCamera at -1 keeps a second call, or the destructor, from giving it back again.
    if (ptzCamera >= 0 && delCam)
        delCam();
    ptzCamera = -1;
    getCam = nullptr;
    delCam = nullptr;
    moveToScreen = nullptr;
    directShowControl = FALSE;
    ptz.Close();
    if (m_hWnd)
        ::KillTimer(m_hWnd, kPtzTimer);
}

int CSVideoDlg::GetCameraControlKind() {
    IConfDlg *s = g_pConfDlg;
    // The answer becomes the camera type announced to the others: 2 for the helper library, 4 for
    // DirectShow, 3 for a serial camera the session accepts, 1 for a camera without movement
    // control, 0 otherwise.
    if (ptzCamera >= 0)
        return 2;
    if (directShowControl)
        return 4;
    const CameraStateBlock *state = OwnCameraState();
    // As the session has it: any camera type other than 1 answers 0.
    if (!state || state->ownType != 1)
        return 0;
    // "SonyCameraComPort" is -1 when no serial camera was ever found.
    if (!s || static_cast<int32_t>(s->sonyCameraComPort) <= 0 || s->myChannel < 0)
        return 1;
    // Not a pure query: the call also asks the session to make the own camera its control target.
    return s->SetCamControlTarget(static_cast<WORD>(s->myChannel), s->SerialCameraPortArg()) ? 3 : 1;
}

void CSVideoDlg::MoveCameraToPoint(int x, int y) {
    const IConfDlg *s = g_pConfDlg;
    if (!moveToScreen || ptzCamera < 0 || !s || s->ownSendWidth == 0 || s->ownSendHeight == 0)
        return;
    // Scales from the sent picture to the 320 by 240 grid the library is given: in a 640 by 480
    // picture the point 320, 120 becomes 160, 60. Zero sizes were refused above because they would
    // divide by zero.
    moveToScreen(static_cast<short>(ptzCamera), static_cast<int>(x * 320 / static_cast<int>(s->ownSendWidth)),
                 static_cast<int>(y * 240 / static_cast<int>(s->ownSendHeight)), 320, 240);
}

void CSVideoDlg::DriveCamera(int, int code) {
    if (code == -1 && g_pConfDlg)
        code = g_pConfDlg->camRepeat.action;
    if (!directShowControl || !ptz.IsOpen())
        return;
    const long step = kCameraStep;
    switch (code) {
    case kMoveStop:
        // The held move ended: what still waits for the motor is not sent.
        ptz.ClearWaiting();
        if (m_hWnd)
            ::KillTimer(m_hWnd, kPtzTimer);
        return;
    case kMoveUp:
        ptz.Tilt(step);
        break;
    case kMoveDown:
        ptz.Tilt(-step);
        break;
    case kMoveLeft:
        ptz.Pan(-step);
        break;
    case kMoveRight:
        ptz.Pan(step);
        break;
    case kZoomIn:
        ptz.Zoom(step);
        break;
    case kZoomOut:
        ptz.Zoom(-2 * step);
        break;
    default:
        return;
    }
    // Moves asked while the motor still runs go out when it is free.
    if (ptz.HasWaiting() && m_hWnd)
        ::SetTimer(m_hWnd, kPtzTimer, ptz.RunDue() + 1, nullptr);
}

void CSVideoDlg::RunDueCameraMoves() {
    // RunDue answers the wait until the next move, and 0 when none is left, which ends the timer.
    // Otherwise the timer is set anew with the new wait.
    const DWORD next = ptz.RunDue();
    if (!m_hWnd)
        return;
    if (next == 0)
        ::KillTimer(m_hWnd, kPtzTimer);
    else
        ::SetTimer(m_hWnd, kPtzTimer, next, nullptr);
}

void CSVideoDlg::OnCameraControl() {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    s->ShowCamControl();
    s->SetCamControlTarget(static_cast<WORD>(s->myChannel), s->SerialCameraPortArg());
    if (s->camControlPad)
        s->camControlPad->ShowPad(SW_SHOW);
}

void CSVideoDlg::OnCameraMouse(const MSG &message) {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    // Types 2, 3 and 4 can be moved. Over such a running camera the mouse steers it; the cursor is
    // passed in the control's own coordinates, the picture rectangle in screen ones.
    const int type = s->camState.ownType;
    HWND control = sendControl.m_hWnd;
    if ((type == 2 || type == 3 || type == 4) && !s->camState.ownVideoStop && control) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        ::ScreenToClient(control, &cursor);
        RECT picture{};
        ::GetWindowRect(control, &picture);
        CVideoClass::OnCameraMouse(message, static_cast<WORD>(s->myChannel), picture, cursor, TRUE);
        return;
    }
    if (s->IsPipRoom(0) && s->roomUserCount < 3)
        return;
    if (s->HasControlRight(0xFFFF) && ::IsWindowEnabled(m_hWnd)) {
        if (HCURSOR cursor = ::LoadCursorW(classlib::AfxGetResourceHandle(),
                                           MAKEINTRESOURCEW(s->dragging ? kCursorDragging : kCursorControl)))
            ::SetCursor(cursor);
    }
}

// ------------------------------------------------------------------ menu and mouse

void CSVideoDlg::BuildContextMenu() {
    if (contextMenu)
        ::DestroyMenu(contextMenu);
    contextMenu = ::CreatePopupMenu();
    if (contextMenu && g_pConfDlg)
        g_pConfDlg->BuildUserControlMenu(contextMenu, FALSE, TRUE);
}

void CSVideoDlg::ShowContextMenu() {
    // The menu is built ahead, so its items are brought up to date on each showing. Camera control
    // is offered just for a serial camera, type 3. A choice comes back as WM_COMMAND to OnMessage.
    const CameraStateBlock *state = OwnCameraState();
    if (!contextMenu || !state)
        return;
    ::EnableMenuItem(contextMenu, kCmdCameraControl,
                     MF_BYCOMMAND | (state->ownType == 3 ? MF_ENABLED : MF_GRAYED));
    if (state->ownType == 0) {
        ::EnableMenuItem(contextMenu, kCmdVideoStop, MF_BYCOMMAND | MF_GRAYED);
    } else {
        ::EnableMenuItem(contextMenu, kCmdVideoStop, MF_BYCOMMAND | MF_ENABLED);
        ::CheckMenuItem(contextMenu, kCmdVideoStop,
                        MF_BYCOMMAND | (state->ownVideoStop ? MF_CHECKED : MF_UNCHECKED));
    }
    POINT at{};
    ::GetCursorPos(&at);
    ::TrackPopupMenu(contextMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y - 2, 0, m_hWnd, nullptr);
}

void CSVideoDlg::SaveVideoStop() {
    IConfDlg *s = g_pConfDlg;
    if (!s || kind == 1)
        return;
    if (kind == 0)
        s->ToggleMyVideoStop();
    else
        s->ToggleMySecondVideoStop();
    // Read after the toggle, so the registry gets the new value.
    const CameraStateBlock *state = OwnCameraState();
    WriteRegDword(HKEY_CURRENT_USER, s->AppRegistryKey().c_str(),
                  kind == 0 ? L"VideoStop" : L"VideoStopSecondVideo", state ? state->ownVideoStop : 0);
}

BOOL CSVideoDlg::PreTranslateMessage(MSG *msg) {
    IConfDlg *s = g_pConfDlg;
    if (kind == 1) {
        const bool keyOrMove =
            (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) || msg->message == WM_MOUSEMOVE;
        return keyOrMove ? CVideoClass::PreTranslateMessage(msg)
                         : classlib::CDialog::PreTranslateMessage(msg);
    }
    if (msg->message == WM_RBUTTONDOWN) {
        ShowContextMenu();
        return TRUE;
    }
    if (msg->message == WM_KEYDOWN && s && s->videoView) {
        const CRoomVideoViewDlg *grid = s->videoView;
        // Escape counts just while the grid is full screen; F5 counts in either state. The key
        // becomes a command to the floating grid's title strip.
        const bool key = msg->wParam == VK_F5 || (msg->wParam == VK_ESCAPE && grid->fullScreen);
        if (key && grid->floating && grid->topBar && grid->topBar->m_hWnd) {
            ::SendMessageW(grid->topBar->m_hWnd, WM_COMMAND, kCmdGridTitle, 0);
            return TRUE;
        }
    }
    const bool mouse = msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST;
    if (kind == 0 && s && !s->playerMode && mouse) {
        // The observer test below looks at the last decimal digit of the class's low byte, so 4,
        // 14 and 0x0104 count alike, and for them these three messages are swallowed.
        const bool leftOrMove =
            msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP || msg->message == WM_MOUSEMOVE;
        // Observers neither drag nor steer.
        if (leftOrMove && s->roomUsers && s->myChannel >= 0 &&
            (s->roomUsers->GetUserClass(static_cast<uint16_t>(s->myChannel)) & 0xFF) % 10 == 4)
            return TRUE;
        const WORD own = static_cast<WORD>(s->myChannel);
        if (msg->message == WM_LBUTTONDOWN && s->HasControlRight(0xFFFF) &&
            !(s->IsPipRoom(0) && s->roomUserCount < 3)) {
            // The own channel becomes the source of a swap. A press on the picture itself is also
            // offered to the camera and ends here, so the OnCameraMouse call further down does not
            // get it twice.
            s->SetChannelDragging(TRUE);
            s->SetSwapChannelFrom(own);
            if (msg->hwnd == sendControl.m_hWnd) {
                OnCameraMouse(*msg);
                return TRUE;
            }
        } else if (msg->message == WM_LBUTTONUP && s->dragging) {
            s->SetChannelDragging(FALSE);
            // A drag with no source began on the participant list: its selected row is the source.
            if (s->swapFrom < 0 && s->userList)
                s->userList->StoreSelectedChannel();
            s->SetSwapChannelTo(own);
            s->SwapSelectedChannels();
        }
    }
    if (kind == 2 && msg->message == WM_MOUSEMOVE && s && s->dragging) {
        if (HCURSOR cursor = ::LoadCursorW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(10353)))
            ::SetCursor(cursor);
    }
    if (kind == 0 && mouse)
        OnCameraMouse(*msg);
    return CVideoClass::PreTranslateMessage(msg);
}

void CSVideoDlg::OnSize(int cx, int cy) {
    IConfDlg *s = g_pConfDlg;
    HWND control = sendControl.m_hWnd;
    if (!control)
        return;
    if (kind == 1) {
        ::MoveWindow(control, 0, 0, cx, cy, TRUE);
        // The control shows only a file with video that plays or is paused; otherwise the
        // background picture shows through.
        const uint32_t state = s ? s->mediaShare.U32(0) : 0;
        // Bits 2 and 3 hold the play state: a word of 0x8 gives 2, playing, as in OnFrame; 0x4
        // gives 1.
        const uint32_t play = (state >> 2) & 3u;
        const bool show = s && (s->mediaShare.U32(kShareFlagsOffset) & 1u) != 0 && (play == 1 || play == 2);
        ::ShowWindow(control, show ? SW_SHOWNA : SW_HIDE);
        if (!show && ::IsWindowVisible(m_hWnd))
            ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return;
    }
    // A side-cropped pane makes the control 60 pixels wider on each side, and the parent clips the
    // rest: at cx 320 it starts at -59 and is 438 wide. Otherwise it starts at 1 and is 318 wide,
    // leaving room for the one-pixel frame of OnEraseBkgnd.
    const int m = s && s->myChannel >= 0 && s->IsSideCroppedPane(static_cast<WORD>(s->myChannel)) ? 60 : 0;
    ::MoveWindow(control, 1 - m, 1, cx + 2 * m - 2, cy - 2, TRUE);
    const CameraStateBlock *state = OwnCameraState();
    if ((state && state->ownType == 0) || sourceMode == 2)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CSVideoDlg::OnEraseBkgnd(HDC dc) {
    const IConfDlg *s = g_pConfDlg;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (kind == 1)
        DrawMediaShareBackground(dc, client);
    if (kind == 2 || !s || !s->videoView)
        return;
    const CRoomVideoViewDlg *grid = s->videoView;
    const bool dark = grid->fullScreen && (s->viewMode == 0 || grid->floating);
    HBRUSH frame = ::CreateSolidBrush(dark ? RGB(0, 0, 0) : kFrameColour);
    if (frame) {
        ::FrameRect(dc, &client, frame);
        ::DeleteObject(frame);
    }
}

// ------------------------------------------------------------------ control wrappers

void CSVideoDlg::SetCaption(const std::wstring &text) {
    if (sendControl.m_hWnd)
        sendControl.SetCaption(text);
}

void CSVideoDlg::ShowCaption(BOOL show) {
    sendControl.ShowCaption(show);
}

void CSVideoDlg::SetFlip(BOOL horizontal) {
    sendControl.SetFlip(FALSE, horizontal);
}

void CSVideoDlg::SetMediaShareSource() {
    sendControl.SetSourceChannel(0, 65534);
}

void CSVideoDlg::StopMedia() {
    mediaStopped = TRUE;
    sendControl.StopMedia();
}

// ------------------------------------------------------------------ send pipeline

void CSVideoDlg::OpenEncoders(int width, int height, BOOL compatible) {
    // A negative size asks for the size the camera was opened with; ApplySendProfile uses this for
    // reopening.
    if (width < 0 || height < 0) {
        width = captureWidth;
        height = captureHeight;
    }
    // A reference, so the variant's own flag is written below. While it is set nothing happens,
    // whatever size is asked for: callers clear the flag to get a new size.
    BOOL &opened = compatible ? compatOpened : normalOpened;
    if (opened)
        return;
    const wchar_t *options = compatible ? kCompatOptions : kNormalOptions;
    opened =
        mainEncoder.Open(ProgramPath(kMainLibrary).c_str(), kCodecH264RtpEncoder, options, width, height);
    // One encoder object serves both variants: opening one replaces the other.
    if (compatible)
        normalOpened = FALSE;
    else
        compatOpened = FALSE;
    if (g_pConfDlg)
        g_pConfDlg->h264Option = options;
    if (!opened)
        AddLog(LOG_ERROR, L"[SVideo] H.264 encoder not opened (%s): 0x%08x", options,
               static_cast<unsigned>(mainEncoder.GetLastErrorCode()));
}

void CSVideoDlg::OpenSubStreamEncoder() {
    if (subOpened)
        return;
    // The second stream has one fixed size and its own library. After a failure subOpened stays
    // FALSE while subStream may be TRUE, so OnFrame tests both before encoding.
    subOpened = subEncoder.Open(ProgramPath(kSubLibrary).c_str(), kCodecH263RtpEncoder, nullptr, kSubWidth,
                                kSubHeight);
    if (!subOpened)
        AddLog(LOG_ERROR, L"[SVideo] H.263 encoder not opened: 0x%08x",
               static_cast<unsigned>(subEncoder.GetLastErrorCode()));
}

void CSVideoDlg::EnableSubStream(BOOL on, BOOL force) {
    // Brought to TRUE or FALSE first, or another non-zero value would differ from subStream.
    // Switching off leaves the encoder open for the next time.
    on = on ? TRUE : FALSE;
    if (!force && on == subStream)
        return;
    if (on)
        OpenSubStreamEncoder();
    subStream = on;
}

BOOL CSVideoDlg::ForceKeyFrame() {
    // An encoder that is not open records "not initialized" itself.
    BOOL ok = normalOpened || compatOpened ? TRUE : FALSE;
    mainEncoder.RequestKeyFrame();
    AddLog(LOG_DEBUG, L"264.MakeKeyFrame()");
    if (subStream) {
        if (!subOpened)
            ok = FALSE;
        subEncoder.RequestKeyFrame();
        AddLog(LOG_DEBUG, L"263.MakeKeyFrame()");
    }
    return ok;
}

void CSVideoDlg::EnableSending(BOOL on) {
    const IConfDlg *s = g_pConfDlg;
    const BOOL was = sending;
    if (s && s->alwaysSendVideo && s->roomUserCount < 2)
        sending = TRUE;
    else
        sending = on ? TRUE : FALSE;
    if (kind == 1 && sending && !was && mediaInfo[2] == 0)
        ForceKeyFrame();
}

int CSVideoDlg::ComputeSendBitrate(int fps, int width, UINT pane) const {
    return SendBitrateRule(fps, width, pane, RuleRoomOf(g_pConfDlg));
}

void CSVideoDlg::ApplySendProfile(int how, int width, int height, WORD fps, UINT pane, WORD kbps) {
    // For kind 0, how decides what the session keeps: 0 stores size and frame rate, 2 the size
    // alone, and another value stores neither and computes with the size already stored. A frame
    // rate or bitrate of 0 asks for the session's rate or the computed bitrate. Kinds 1 and 2
    // ignore how.
    IConfDlg *s = g_pConfDlg;
    int w = width, h = height;
    int rate = fps;
    int bitrate = kbps;
    if (kind == 0) {
        if (pane == kComputed)
            pane = s ? s->viewMode : 0;
        if (s && s->IsPipRoom(0) && pane == 0 && (s->roomUserCount < 3 || s->myChannel == 0)) {
            w = 640;
            h = 480;
        }
        if (s && IsWideRoom(s->roomType)) {
            // These rooms send a size fixed by the capture setting, over the one asked for: 2
            // gives 320 by 240, 1 and 3 give 640 by 480, 4 gives 720 by 480; other settings keep
            // the size at hand.
            switch (s->captureSize) {
            case 1:
            case 3:
                w = 640;
                h = 480;
                break;
            case 2:
                w = 320;
                h = 240;
                break;
            case 4:
                w = 720;
                h = 480;
                break;
            default:
                break;
            }
        }
        if (how == 0 || how == 2) {
            if (rate == 0)
                rate = s ? s->framerate : 5;
            if (bitrate == 0)
                bitrate = ComputeSendBitrate(rate, w, pane);
            if (s) {
                s->ownSendWidth = static_cast<uint32_t>(w);
                s->ownSendHeight = static_cast<uint32_t>(h);
                if (how == 0)
                    s->framerate = static_cast<uint16_t>(rate);
            }
        } else {
            if (rate == 0)
                rate = s ? s->framerate : 5;
            if (bitrate == 0)
                bitrate = ComputeSendBitrate(rate, s ? static_cast<int>(s->ownSendWidth) : w, pane);
        }
        AddLog(LOG_INFO, L"[SVideo] Bitrate:%d, SendFrame:%d, SendSize.cx:%d, SendSize.cy:%d", bitrate, rate,
               s ? static_cast<int>(s->ownSendWidth) : w, s ? static_cast<int>(s->ownSendHeight) : h);
    } else if (kind == 1) {
        bitrate = currentKbps ? currentKbps : 512;
        const int mediaRate = mediaFps ? mediaFps : 15;
        rate = rate ? rate : mediaRate;
        if (mediaMaxFps && rate > mediaMaxFps)
            rate = mediaMaxFps;
        const int fileHeight = static_cast<int>(mediaInfo[4]);
        h = fileHeight;
        // The width shrinks with the height to keep the proportions: width 1280 with a file height
        // of 720 under a limit of 480 is sent as 853 by 480, from 1280 * 480 / 720 rounded. A file
        // height of 0 is left out, since it would divide by zero.
        if (mediaMaxHeight && fileHeight > 0 && mediaMaxHeight <= fileHeight) {
            w = static_cast<int>(std::lround(static_cast<double>(w) * mediaMaxHeight / fileHeight));
            h = mediaMaxHeight;
        }
        AddLog(LOG_INFO, L"[MediaShare] Bitrate:%d, SendFrame:%d, SendSize.cx:%d, SendSize.cy:%d", bitrate,
               rate, w, h);
    } else {
        // A camera's description has no size: the encoder keeps its capture size.
        w = static_cast<int>(mediaInfo[3]);
        h = static_cast<int>(mediaInfo[4]);
        AddLog(LOG_INFO, L"[SecondVideo] Bitrate:%d, SendFrame:%d, SendSize.cx:%d, SendSize.cy:%d", bitrate,
               rate, w, h);
    }
    sendControl.SetFrameRate(static_cast<short>(rate));
    currentKbps = static_cast<uint16_t>(bitrate);
    // With no encoder open the frame rate and bitrate set above are all that changes, and the
    // statistics run on.
    const BOOL mainOpen = normalOpened || compatOpened;
    if (!mainOpen && !subOpened)
        return;
    const auto reconfigure = [&](CBLEncoder &encoder, int16_t width, int16_t height) {
        return encoder.Reconfigure(static_cast<int16_t>(bitrate), static_cast<int16_t>(rate), width, height);
    };
    // A failed reconfiguration leaves the encoder without a codec: it is marked closed and
    // opened afresh with its defaults (its first frame is then a key frame).
    if (mainOpen && !reconfigure(mainEncoder, static_cast<int16_t>(w), static_cast<int16_t>(h))) {
        // Read before both flags are cleared: OpenEncoders must reopen the same variant, and it
        // returns early if that flag is still set.
        const BOOL compatible = compatOpened;
        AddLog(LOG_ERROR, L"[SVideo] H.264 encoder not reconfigured: 0x%08x; opened again",
               static_cast<unsigned>(mainEncoder.GetLastErrorCode()));
        normalOpened = compatOpened = FALSE;
        // A size with a zero in it becomes -1, so a second camera, whose description has no size,
        // reopens at its capture size.
        OpenEncoders(w > 0 && h > 0 ? w : -1, w > 0 && h > 0 ? h : -1, compatible);
    }
    if (subOpened && !reconfigure(subEncoder, kSubWidth, kSubHeight)) {
        AddLog(LOG_ERROR, L"[SVideo] H.263 encoder not reconfigured: 0x%08x; opened again",
               static_cast<unsigned>(subEncoder.GetLastErrorCode()));
        subOpened = FALSE;
        OpenSubStreamEncoder();
    }
    ResetStats();
}

void CSVideoDlg::SendPacket(const BYTE *data, uint32_t size, BOOL key, int mode, bool primary) {
    CVLInterface *conn = g_pConfDlg ? g_pConfDlg->conn : nullptr;
    if (!conn)
        return;
    // What is neither the media file nor the second camera's main stream goes out as ordinary
    // video; the last argument is TRUE just for the first camera's main stream.
    if (kind == 1)
        conn->SendMediaShareFrame(data, key, size, mode);
    else if (kind == 2 && primary)
        conn->SendSecondVideoFrame(data, key, size, mode);
    else
        conn->SendVideoFrame(data, key, size, mode, primary && kind == 0 ? TRUE : FALSE);
}

// Each encoder output is one block of packets laid end to end, with their sizes in a list. Packet
// i of the main stream goes before packet i of the second one. FALSE means the frame was abandoned
// while recording. mainBytes grows by the main stream's sizes, including packets too small or too
// large to send.
BOOL CSVideoDlg::SendPackets(const BYTE *main, const EncodeOutput *mainOut, const BYTE *sub,
                             const EncodeOutput *subOut, uint32_t &mainBytes) {
    const IConfDlg *s = g_pConfDlg;
    const uint32_t mainCount = mainOut ? mainOut->count : 0;
    const uint32_t subCount = subOut ? subOut->count : 0;
    const uint32_t count = mainCount > subCount ? mainCount : subCount;
    const bool recording = s && s->conn && s->conn->GetRecordState() == 1;
    const bool beyondSlots = s && s->myChannel >= s->GetVideoSlotCount(0) && !s->ownVideoOverride;
    size_t mainAt = 0, subAt = 0;
    for (uint32_t i = 0; i < count; ++i) {
        for (int stream = 0; stream < 2; ++stream) {
            const bool primary = stream == 0;
            const EncodeOutput *out = primary ? mainOut : subOut;
            if (!out || i >= out->count)
                continue;
            const uint32_t size = out->sizes[i];
            size_t &at = primary ? mainAt : subAt;
            const BYTE *packet = (primary ? main : sub) + at;
            // Moves on before a packet can be skipped, so the next one is still found: sizes 100,
            // 900 and 200 start at 0, 100 and 1000.
            at += size;
            if (primary)
                mainBytes += size;
            if (size < kMinPacket || size + 10 >= kPacketLimit)
                continue;
            const BOOL key = i == 0 && out->keyFrame ? TRUE : FALSE;
            // Mode 1 marks live sending, mode 2 recording without it; with neither, the packet is
            // dropped.
            if (sending) {
                SendPacket(packet, size, key, 1, primary);
                continue;
            }
            if (!recording)
                continue;
            // Beyond the room's video slots nothing of the own camera is recorded either.
            if ((kind == 0 || !primary) && beyondSlots)
                return FALSE;
            SendPacket(packet, size, key, 2, primary);
        }
    }
    return TRUE;
}

void CSVideoDlg::OnFrame(const void *data, long length, const std::wstring &format, long width, long height,
                         long position) {
    IConfDlg *s = g_pConfDlg;
    if (!s || !s->inRoom || !data || length <= 0)
        return;
    if (kind != 1 && (s->roomType == kDocumentRoom || cameraChanging))
        return;
    const uint32_t shareFlags = s->mediaShare.U32(kShareFlagsOffset);
    const uint32_t state = s->mediaShare.U32(0);
    const bool mediaHasVideo = (shareFlags & 1u) != 0;
    const bool playing = ((state >> 2) & 3u) == 2;
    // A file with video is sent while it plays; one without video is let through in any state.
    if (kind == 1 && mediaHasVideo && !playing)
        return;
    // Zeroed buffers of the frame's length, kept between frames: a fresh block of a frame's size
    // each time costs the system's page faults, many times the frame's own copy.
    if (!ZeroedBuffer(mainBuffer, length))
        return;
    const EncodeOutput *mainOut = nullptr;
    if (mainEncoder.Encode(width, height, format.c_str(), length, data, mainBuffer.data()))
        mainOut = &mainEncoder.LastOutput();
    // Just the participant on the lowest video channel adds this stream, so the room has one
    // sender of it. It does not depend on the main encoder having succeeded.
    const EncodeOutput *subOut = nullptr;
    if (subStream && subOpened && s->roomUsers && s->myChannel >= 0 &&
        static_cast<uint16_t>(s->myChannel) == s->roomUsers->GetLowestVideoChannel() &&
        ZeroedBuffer(subBuffer, length) &&
        subEncoder.Encode(width, height, format.c_str(), length, data, subBuffer.data()))
        subOut = &subEncoder.LastOutput();
    uint32_t mainBytes = 0;
    // After an abandoned frame neither the statistics nor the media position are updated.
    if (!SendPackets(mainBuffer.data(), mainOut, subOut ? subBuffer.data() : nullptr, subOut, mainBytes))
        return;
    if (mainBytes != 0)
        CountPacket(mainBytes);
    if (kind == 1 && mediaToolBar && mediaHasVideo && playing) {
        // The position's low 16 bits go into bits 4 to 19 and leave the play state alone: 75
        // seconds on a word of 0x8 give 0x4B8.
        const uint32_t seconds = static_cast<uint32_t>(position) & 0xFFFFu;
        s->mediaShare.SetU32(0, (state & ~(0xFFFFu << 4)) | (seconds << 4));
        // Posted, not sent, so the frame does not wait for the toolbar, and held back until a
        // second has passed.
        if (TakeElapsedSeconds() >= 1)
            ::PostMessageW(mediaToolBar, 0xFD6, 8, 0);
    }
}

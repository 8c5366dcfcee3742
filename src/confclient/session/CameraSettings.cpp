// The local camera's capture size, frame rates and the second camera's format: kept in the
// session, saved under the program's key, and handed to the video windows when they exist.
#include "IConfDlg.h"

#include "RoomInfo.h"
#include "media/RoomVideoViewDlg.h"
#include "media/SVideoDlg.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "room/RoomSecondVideoDlg.h"
#include "shell/ClientLog.h"

#include <memory>

namespace {
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
constexpr int kNoDevice = CSVideoDlg::kNoDevice;

// Lays the window out again at its present size.
void Relayout(classlib::CWnd *window) {
    RECT client;
    if (!window || !window->m_hWnd || !::GetClientRect(window->m_hWnd, &client))
        return;
    ::SendMessageW(window->m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}
} // namespace

void IConfDlg::CaptureSizeIndexToSize(SIZE *size, int index) {
    if (!size)
        return;
    switch (index) {
    case 2:
        *size = SIZE{320, 240};
        break;
    case 3:
        *size = SIZE{640, 480};
        break;
    case 4:
        *size = SIZE{720, 480};
        break;
    case 5:
        *size = SIZE{1280, 720};
        break;
    case 6:
        *size = SIZE{1920, 1080};
        break;
    default:
        break; // any other index leaves the size as it was
    }
}

// In player mode the index is neither stored nor used, though the video view may still be laid out
// again. With noSave the new index is not written to the registry.
void IConfDlg::SetCaptureSize(int index, BOOL noSave) {
    AddLog(LOG_INFO, L"[SetCaptureSize] %d", index);
    if (!playerMode) {
        captureSize = static_cast<uint32_t>(index);
        if (!noSave)
            WriteRegDword(HKEY_CURRENT_USER, AppRegistryKey().c_str(), L"CaptureSize", captureSize);
        // A camera type other than 0 means a camera was started: it is closed and opened again to
        // take the new size. Without one, the saved device gets another try.
        if (camState.ownType != 0)
            ReopenMyCamera();
        else
            StartMyCameraAgain();
    }
    if (IsPipRoom(0))
        Relayout(videoView);
}

void IConfDlg::ReopenMyCamera() {
    // The window must go first: while myVideo exists, OpenMyCamera only changes the send size and
    // returns. keepSize is TRUE so that option word 12 does not replace the capture size just
    // chosen.
    CloseMyVideo();
    OpenMyCamera(0, 0, TRUE, FALSE);
    if (camState.ownType == 0) {
        camState.ownVideoStop = 1;
        SendOwnCameraState();
    }
    if (!myVideo)
        return;
    if (videoView && (viewMode == 0 || myChannel < GetVisibleVideoCount()))
        videoView->AttachOwnVideo(static_cast<uint16_t>(myChannel));
    UpdateVideoSendSize(0xFFFF);
    if (roomUsers && roomUsers->HasTerminal() && !camState.ownVideoStop &&
        roomUsers->GetLowestVideoChannel() == static_cast<uint16_t>(myChannel))
        myVideo->EnableSubStream(TRUE, FALSE);
    ChooseOwnSourceMode();
}

// The state is sent on both outcomes, so the server also learns that no camera started. A missing
// own window counts as a failed start.
void IConfDlg::StartMyCameraAgain() {
    const int device = static_cast<int>(ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", 0));
    if (myVideo && myVideo->StartCamera(device, FALSE)) {
        camState.ownVideoStop = 0; // the window stored the camera's type
        UpdateVideoSendSize(0xFFFF);
        ChooseOwnSourceMode();
    } else {
        camState.ownType = 0;
    }
    SendOwnCameraState();
}

// The tests run in order of priority: a channel outside the room's videos gets mode 1 whatever
// else holds, two or more participants get mode 0, and a recording matters just for someone alone.
void IConfDlg::ChooseOwnSourceMode() {
    if (!myVideo)
        return;
    // A lone participant sends the picture, unless a conference record file is being written:
    // then every video runs, so that the recording holds the camera.
    if (myChannel < 0 || myChannel >= GetVideoCount(0))
        myVideo->SetVideoSourceMode(1);
    else if (roomUserCount >= 2)
        myVideo->SetVideoSourceMode(0);
    else if (conn && conn->GetRecordState() == 1)
        SetAllVideoRunning(TRUE);
    else
        myVideo->SetVideoSourceMode(1);
}

void IConfDlg::SendOwnCameraState() {
    if (conn)
        conn->SendCamInfo(camState.ownType, static_cast<int>(camState.ownVideoStop), camState2.ownType,
                          static_cast<int>(camState2.ownVideoStop), static_cast<WORD>(myChannel));
}

void IConfDlg::SetFramerate(BOOL noSave, WORD fps, int bitrate) {
    if (IsDocumentRoom())
        return;
    // A frame-rate change: the size stays, the bit rate comes with it.
    if (myVideo)
        myVideo->ApplySendProfile(1, 0, 0, fps, viewMode, static_cast<WORD>(bitrate));
    // framerate is the rate in use, frameRateSetting the one that is also saved. With noSave only
    // the first of the two changes.
    framerate = fps;
    if (!noSave) {
        frameRateSetting = fps;
        WriteRegDword(HKEY_CURRENT_USER, AppRegistryKey().c_str(), L"Framerate", fps);
    }
}

void IConfDlg::SetSecondVideoFormat(BOOL noSave, int width, int height, int fps, WORD bitrateIndex) {
    if (IsDocumentRoom())
        return;
    // Zero (or 0xFFFF for the index) keeps the stored value; an index above 3 keeps it too.
    if (width != 0)
        secondWidth = static_cast<uint32_t>(width);
    if (height != 0)
        secondHeight = static_cast<uint32_t>(height);
    if (fps != 0)
        framerateSecond = static_cast<uint16_t>(fps);
    if (bitrateIndex != 0xFFFF && bitrateIndex <= 3)
        secondBitrateIndex = bitrateIndex;
    if (secondVideo)
        secondVideo->ApplySendProfile(static_cast<int>(secondWidth), static_cast<int>(secondHeight),
                                      framerateSecond, secondvideo::BitrateOfIndex(secondBitrateIndex));
    if (!noSave) {
        const std::wstring key = AppRegistryKey();
        WriteRegDword(HKEY_CURRENT_USER, key.c_str(), L"FramerateSecondVideo", framerateSecond);
        WriteRegDword(HKEY_CURRENT_USER, key.c_str(), L"BitrateIndex_SecondVideo", secondBitrateIndex);
    }
}

// FALSE means that there is no video view or that the own window could not be created. Someone who
// may not send a camera gets TRUE, and so does a camera that fails to start; its window then shows
// the picture for no video.
BOOL IConfDlg::OpenMyCamera(int width, int height, BOOL keepSize, BOOL noCamera) {
    const bool ownCameraForbidden = (confOption.U32(0) >> 12) & 1u;
    // The last decimal digit of the low byte decides, so 4, 14 and 24 all count as observer.
    const bool observer = (localUser.userLevel & 0xFF) % 10 == 4;
    if (playerMode || ownCameraForbidden || observer)
        return TRUE;
    if (myVideo) {
        SetOwnSendSize(width, height, viewMode);
        return TRUE;
    }
    if (!videoView)
        return FALSE;
    auto own = std::make_unique<CSVideoDlg>(0, nullptr);
    if (!own->CreateInParent(videoView)) {
        AddLog(LOG_ERROR, L"[OpenMyCamera] the own video window could not be created");
        return FALSE;
    }
    // From here the session holds the window by a plain pointer, and CloseMyVideo takes ownership
    // back to delete it. On the earlier returns the object is deleted through own.
    myVideo = own.release();
    myVideoClosed = 0;
    if (!keepSize) {
        // Bits 12 and 13 of option word 12 hold a size index from 1 to 3; 0x2000 gives 2. Zero
        // keeps the present capture size.
        const uint32_t code = (confOption.U32(12) >> 12) & 3u;
        if (code != 0)
            captureSize = code;
    }
    int device = static_cast<int>(ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", 0));
    const int second = static_cast<int>(
        ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceSecondCamIndex", static_cast<DWORD>(-1)));
    // With both devices saved as 0 the main camera moves to 1; with both as 2 it moves to 0. A
    // missing second device reads as -1. The choice is saved, so the next opening finds the two
    // apart.
    if (device == second || (device == kNoDevice && captureSizes.GetDeviceCount() >= 2)) {
        // The main camera must not take the second camera's device.
        device = second == 0 ? 1 : 0;
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceCamIndex", static_cast<DWORD>(device));
    }
    // Set after the saving above, so opening without a camera leaves the saved device alone.
    if (noCamera)
        device = kNoDevice;
    // A started camera has stored its type already: asking the window again would find the
    // serial camera's 3 and answer 0.
    if (!myVideo->StartCamera(device, FALSE)) {
        camState.ownType = 0;
        myVideo->ShowNoVideoPicture();
    }
    AddLog(LOG_INFO, L"[OpenMyCamera] device %d, camera type %d", device, camState.ownType);
    if (noCamera)
        Relayout(videoView);
    return TRUE;
}

void IConfDlg::SetOwnSendSize(int width, int height, uint32_t mode) {
    if (myVideo)
        myVideo->ApplySendProfile(2, width, height, 0, mode, 0);
}

// Answers 0 only when the wanted size is already the current one and no resend is pending. 0xFFFF
// asks for the present view mode.
int IConfDlg::UpdateVideoSendSize(WORD mode) {
    if (!myVideo || playerMode || IsDocumentRoom())
        return 1;
    uint32_t use = mode == 0xFFFF ? viewMode : mode;
    if (windowStateFlags[0] && viewMode != 0)
        use = 0;
    // roomType counts from 1, the table from 0: type 2 reads entry 1. A type outside the table, or
    // an empty entry, gives 0 x 0 for both sizes.
    const CRoomInfo *info = roomType >= 1 && roomType <= roomInfo.size() ? roomInfo[roomType - 1u] : nullptr;
    const SIZE normal = info ? SIZE{info->normalSendWidth, info->normalSendHeight} : SIZE{0, 0};
    const SIZE big = info ? SIZE{info->bigSendWidth, info->bigSendHeight} : SIZE{0, 0};
    const int visible = GetVisibleVideoCount();
    SIZE size;
    // Outside mode 0, three visible pictures give channel 0 the first layout size and channels 1
    // and 2 the second. With four, channel 0 gets the second as well, unless bit 0x04 of the
    // options' first byte is set. One or two pictures get the first.
    if (use == 0 || myChannel < 0 || myChannel >= visible) {
        size = IsBigPane(static_cast<WORD>(myChannel)) ? big : normal;
    } else if (visible <= 2 || (myChannel == 0 && ((visible & 1) != 0 || (confOption.U8(0) & 0x04) != 0))) {
        size = SIZE{layoutValues[0], layoutValues[1]};
    } else {
        size = SIZE{layoutValues[2], layoutValues[3]};
    }
    if (static_cast<uint32_t>(size.cx) == ownSendWidth && static_cast<uint32_t>(size.cy) == ownSendHeight &&
        !myVideo->sizeChangePending)
        return 0;
    myVideo->sizeChangePending = FALSE;
    SetOwnSendSize(size.cx, size.cy, use);
    return 1;
}

void IConfDlg::CloseMyVideo() {
    if (videoView)
        videoView->DetachOwnVideo();
    if (myVideo) {
        myVideo->EnableSubStream(FALSE, FALSE);
        std::unique_ptr<CSVideoDlg> own(myVideo);
        // The pointer is cleared before DestroyWindow, so code that runs during the destruction
        // finds no own video any more.
        myVideo = nullptr;
        own->DestroyWindow();
    }
    myVideoClosed = 1;
}

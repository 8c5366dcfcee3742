// The session's side of the settings dialog's OK: the own and the second camera restarted from
// their saved devices with the stored format, and the second camera's capture size.
#include "IConfDlg.h"

#include "media/SVideoDlg.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "room/RoomSecondVideoDlg.h"
#include "shell/ClientLog.h"

namespace {
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";

// WM_SIZE is sent with the client size the window already has, so its layout code runs although
// nothing was resized.
void Relayout(classlib::CWnd *window) {
    RECT client;
    if (window && window->m_hWnd && ::GetClientRect(window->m_hWnd, &client))
        ::SendMessageW(window->m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}
} // namespace

// Answers 1 with or without an own video window, so the result says nothing about the camera.
int IConfDlg::ApplyVideoSettings() {
    if (!myVideo)
        return 1;
    // Reads "DeviceCamIndex", restarts the camera and tells the server its state.
    myVideo->ChangeCameraIndex();
    if (!IsDocumentRoom()) {
        // UpdateVideoSendSize returns early when the wanted size equals the current one. The flag
        // makes it send the size again, so the restarted camera gets it even though the layout has
        // not changed.
        myVideo->sizeChangePending = TRUE;
        UpdateVideoSendSize(0xFFFF);
        SetFramerate(TRUE, framerate, 0);
        ChooseOwnSourceMode();
    }
    return 1;
}

// Acts only in view mode 4 and with the right to send a second video. Two or more participants
// give mode 0. Someone alone gets mode 1, unless a recording runs, here or on the server; then all
// videos are started.
void IConfDlg::ChooseSecondSourceMode() {
    if (!secondVideo || viewMode != 4 || !CanSendSecondVideo())
        return;
    if (roomUserCount >= 2)
        secondVideo->SetSourceMode(0);
    else if ((conn && conn->GetRecordState() == 1) || serverRecording)
        SetAllVideoRunning(TRUE);
    else
        secondVideo->SetSourceMode(1);
}

int IConfDlg::ApplySecondVideoSettings(BOOL reapply) {
    if (!secondVideo || !secondVideo->sender)
        return 1;
    secondVideo->secondCamera = ReadRegDword(HKEY_CURRENT_USER, kCommonKey, L"DeviceSecondCamIndex", 65535);
    if (secondVideo->sender->m_hWnd)
        secondVideo->sender->ChangeCameraIndex();
    else
        AddLog(LOG_ERROR,
               L"[ApplySecondVideoSettings] the second sender has no window: device %u not started",
               secondVideo->secondCamera);
    if (!IsDocumentRoom()) {
        // Zeros and 0xFFFF mean "keep": the stored size, rate and bit rate index are sent again,
        // and TRUE keeps the registry untouched.
        if (reapply)
            SetSecondVideoFormat(TRUE, 0, 0, 0, 0xFFFF);
        ChooseSecondSourceMode();
    }
    return 1;
}

void IConfDlg::SetSecondVideoCaptureSize(int index) {
    if (!playerMode) {
        captureSizeSecond = static_cast<uint32_t>(index);
        if (!WriteRegDword(HKEY_CURRENT_USER, AppRegistryKey().c_str(), L"CaptureSizeSecondVideo",
                           captureSizeSecond))
            AddLog(LOG_ERROR, L"[SetSecondVideoCaptureSize] \"CaptureSizeSecondVideo\" could not be written");
        // The size starts from the present values because CaptureSizeIndexToSize leaves it alone
        // for an index outside 2 to 6; index 5 turns it into 1280 x 720.
        SIZE size{static_cast<LONG>(secondWidth), static_cast<LONG>(secondHeight)};
        CaptureSizeIndexToSize(&size, index);
        secondWidth = static_cast<uint32_t>(size.cx);
        secondHeight = static_cast<uint32_t>(size.cy);
        if (secondVideo) {
            secondVideo->DestroySender();
            secondVideo->CreateSender(FALSE);
        }
        if (camState2.ownType == 0 && secondVideoAvailable) {
            camState2.ownVideoStop = 1;
            if (conn)
                conn->SendCamInfo(0, static_cast<int>(camState.ownVideoStop), 0, 1,
                                  static_cast<WORD>(myChannel));
        }
        ChooseSecondSourceMode();
    }
    Relayout(secondVideo);
}

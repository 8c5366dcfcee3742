// The second-video view (template 1554, child of the room frame): the own second-camera sender
// or the receiver bound to the presenter (else the chief). Created by the session when the room
// offers second video and destroyed on leave. User-interface thread; received packets arrive
// through OnMediaFrame on the connection's dispatch thread and touch no window.
#pragma once

#include "room/RoomResourceIds.h"
#include "session/IConfDlg.h"
#include "shell/VLConfDialog.h"

#include <cstdint>

class CSVideoDlg;

namespace secondvideo {
// The second camera's device index from the stored choice (0xFFFFFFFF unset, 65535 none), the
// main camera's index and the number of capture devices.
uint32_t ChooseCamera(uint32_t stored, uint32_t mainCamera, size_t devices);
// The largest 4:3 (16:9 when wide) picture in a pane of cx by cy, centred; a centring offset of
// 0 across becomes -1.
RECT FitPicture(int cx, int cy, bool wide);
} // namespace secondvideo

class CRoomSecondVideoDlg : public CVLConfDialog, public IMediaReceiver {
public:
    static constexpr UINT kTemplate = IDD_SECONDVIDEO;
    explicit CRoomSecondVideoDlg(classlib::CWnd *roomFrame);
    ~CRoomSecondVideoDlg() override;

    BOOL Create();

    // Keeps the send profile for the second camera's sender, which cannot take it yet: it says so.
    void ApplySendProfile(int width, int height, int fps, int kbps);
    // Nothing for an observer or in player mode.
    void CreateSender(BOOL);
    void DestroySender();
    void EnableSend(BOOL on);
    // The sender's answer to a key-frame request; FALSE without a sender.
    BOOL MakeKeyFrame();
    void MovePane(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    int OnReceiverFrameSize(WORD channel, const BYTE *data, UINT length);
    void SetReceiverState(uint16_t user, BOOL stopped);
    // 0 the second camera, 1 a picture.
    void SetSourceMode(int mode);
    // Fills the room frame in view mode 4, hidden while another user's shared desktop covers it.
    void ShowForViewMode(int viewMode, int);
    void ShowSenderOrReceiver(BOOL sender);
    // Outside player mode, while the own user holds the second video, the sender sends only
    // with two or more participants and view mode 4.
    void UpdateSendState(BOOL, uint16_t);
    BOOL OnMediaFrame(WORD code, WORD channel, const BYTE *data, UINT length) override;

    CSVideoDlg *sender = nullptr; // owned
    BOOL sending = FALSE;
    int sourceMode = 0;
    BOOL visible = FALSE;
    BOOL senderShown = FALSE;
    uint16_t receiverChannel = 0xFFFF;
    uint16_t stoppedUser = 0xFFFF;
    int sendWidth = 0, sendHeight = 0, sendFps = 0, sendKbps = 0;
    volatile LONG receivedFrames = 0;
    // The device index of the second camera as last chosen (65535: none).
    uint32_t secondCamera = 65535;
};

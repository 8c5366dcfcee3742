// The second-video view (template 1554, child of the room frame): the own second-camera sender
// or the receiver bound to the presenter (else the chief), one of them shown at the largest 4:3
// (16:9 in wide rooms) picture that fits. Created by the session when the room offers second
// video and destroyed on leave. User-interface thread; received packets arrive through
// OnMediaFrame on the connection's dispatch thread, which only queues them for one posted drain.
#pragma once

#include "media/MediaHandOver.h"
#include "room/RoomResourceIds.h"
#include "session/IConfDlg.h"
#include "shell/VLConfDialog.h"

#include <cstdint>

class CSVideoDlg;
class CRVideoDlg;

namespace secondvideo {
// The second camera's device index from the stored choice (0xFFFFFFFF unset, 65535 none), the
// main camera's index and the number of capture devices.
uint32_t ChooseCamera(uint32_t stored, uint32_t mainCamera, size_t devices);
// The largest 4:3 (16:9 when wide) picture in a pane of cx by cy, centred; a centring offset of
// 0 across becomes -1.
RECT FitPicture(int cx, int cy, bool wide);
// The kbps of a second-video bit-rate index (0 to 3); 0 for any other index.
int BitrateOfIndex(uint16_t index);
} // namespace secondvideo

class CRoomSecondVideoDlg : public CVLConfDialog, public IMediaReceiver {
public:
    static constexpr UINT kTemplate = IDD_SECONDVIDEO;
    // Posted to itself: received packets wait in the hand-over.
    static constexpr UINT kMsgDrain = WM_APP + 1554;
    static constexpr COLORREF kFrameColour = RGB(164, 185, 214);
    explicit CRoomSecondVideoDlg(classlib::CWnd *roomFrame);
    ~CRoomSecondVideoDlg() override;

    BOOL Create();
    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG *msg) override;

    // The second camera's send size, frame rate and bit rate, for the current view mode.
    void ApplySendProfile(int width, int height, int fps, int kbps);
    // Nothing for an observer, in player mode, in a room without video or when a sender exists.
    // Size only: the sender is made and fitted, no camera is started.
    void CreateSender(BOOL sizeOnly);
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
    // Outside player mode, while the own user may send the second video, the sender sends only
    // with two or more participants and view mode 4.
    void UpdateSendState(BOOL, uint16_t);
    BOOL OnMediaFrame(WORD code, WORD channel, const BYTE *data, UINT length) override;

    CSVideoDlg *sender = nullptr;   // owned
    CRVideoDlg *receiver = nullptr; // owned
    // The view mode at the last placement, and the client size at the last fitting.
    int lastViewMode = 0;
    int cxPane = 0, cyPane = 0;
    CMediaHandOver handOver;
    BOOL sending = FALSE;
    int sourceMode = 0;
    // The channel the receiver was last bound to (0xFFFF none).
    uint16_t receiverChannel = 0xFFFF;
    volatile LONG receivedFrames = 0; // second-video packets offered (any thread)
    // The device index of the second camera as last chosen (65535: none).
    uint32_t secondCamera = 65535;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    BOOL CreateReceiver();
    void Fit(int cx, int cy);
    void PlaceChildren(int w, int h);
    void EraseBackground(HDC dc);
    void Drain();
};

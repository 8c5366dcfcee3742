// The media-share view (template 11339, child of the room frame): the tool bar, the own
// media-share sender and the receiver of another user's share. Created by the session on room
// entry and destroyed on leave. User-interface thread; the session's media forwarder hands it
// received packets on the connection's dispatch thread through OnMediaFrame, which touches no
// window.
#pragma once

#include "room/MediaShareToolDlg.h"
#include "room/RoomResourceIds.h"
#include "session/IConfDlg.h"
#include "shell/VLConfDialog.h"

#include <cstdint>
#include <memory>

class CSVideoDlg;
class CRVideoDlg;

class CRoomMediaShareViewDlg : public CVLConfDialog, public IMediaReceiver {
public:
    static constexpr UINT kTemplate = IDD_MEDIASHAREVIEW;
    static constexpr DWORD kRefreshPeriodMs = 1000;
    // The media player's previous/next request: message 4054, wParam 11, lParam 1 or 2.
    static constexpr WPARAM kPlayerSkip = 11;
    explicit CRoomMediaShareViewDlg(classlib::CWnd *roomFrame);
    ~CRoomMediaShareViewDlg() override;

    BOOL Create();
    BOOL OnInitDialog() override;

    // Its tool bar, its sender (not in player mode) and its receiver.
    void CreateChildren();
    void EnableSend(BOOL on);
    int GetToolBarHeight() const;
    BOOL IsToolBarVisible() const;
    // The sender's answer to a key-frame request; FALSE without a sender.
    BOOL MakeKeyFrame();
    void MovePane(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    // 20019 mute; 20017/20018 first ask the player for the previous/next item; 20014, 20015,
    // 20017 and 20018 then go to the tool bar as that command. Nothing without a tool bar window.
    void OnMediaCommand(UINT id);
    int OnReceiverFrameSize(WORD channel, const BYTE *data, UINT length);
    void OnShareStateChanged(BOOL started, uint16_t userIndex);
    // At most one refresh a second, unless bit 0 of the media-share flags is set.
    void RefreshThrottled();
    void SetSourceMode(int mode);
    // Visible only in view mode 2, hidden while another user's shared desktop is shown.
    void ShowForViewMode(int viewMode, int);
    void ShowToolBar(BOOL show);
    void UpdateReceiverView(BOOL show);
    BOOL OnMediaFrame(WORD code, WORD channel, const BYTE *data, UINT length) override;
    void OnMediaPosition() override { RefreshThrottled(); }

    CMediaShareToolDlg *toolBar = nullptr; // owned
    CSVideoDlg *sender = nullptr;          // owned
    BOOL sending = FALSE;
    int sourceMode = 0;
    BOOL visible = FALSE;
    BOOL receiverShown = FALSE;
    DWORD lastRefreshTick = 0;
    int refreshes = 0;
    volatile LONG receivedFrames = 0;
    int keyFrames = 0;
    // The clock of RefreshThrottled (GetTickCount by default).
    DWORD (*tickSource)() = nullptr;
};

// The media-share pane (template 11339, child of the room frame): the own media-share sender
// (kind 1, not in player mode), the receiver of another user's share (kind -2) and the tool bar
// along its bottom. Created by the session on room entry and destroyed on leave. User-interface
// thread; the session's media forwarder hands it received media-share packets (2201) on the
// connection's dispatch thread through OnMediaFrame, which only queues them for one posted drain,
// and sound positions (2202) through OnMediaPosition, which only posts a refresh.
#pragma once

#include "media/MediaHandOver.h"
#include "room/MediaShareToolDlg.h"
#include "room/RoomResourceIds.h"
#include "session/IConfDlg.h"
#include "shell/VLConfDialog.h"

#include <cstdint>
#include <functional>
#include <vector>

class CSVideoDlg;
class CRVideoDlg;

class CRoomMediaShareViewDlg : public CVLConfDialog, public IMediaReceiver {
public:
    static constexpr UINT kTemplate = IDD_MEDIASHAREVIEW;
    static constexpr DWORD kRefreshPeriodMs = 1000;
    // Posted to itself: received packets wait in the hand-over; a sound position arrived.
    static constexpr UINT kMsgDrain = WM_APP + 1339;
    static constexpr UINT kMsgRefresh = WM_APP + 1340;
    explicit CRoomMediaShareViewDlg(classlib::CWnd *roomFrame);
    ~CRoomMediaShareViewDlg() override;

    BOOL Create();
    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;

    // The tool bar, the sender (not in player mode) and the receiver; FALSE when one is missing.
    BOOL CreateChildren();
    void EnableSend(BOOL on);
    int GetToolBarHeight() const;
    BOOL IsToolBarVisible() const;
    BOOL MakeKeyFrame();
    void MovePane(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    // 20017/20018 become relative seeks, 20019 toggles mute; every id also reaches the tool bar.
    void OnMediaCommand(UINT id);
    int OnReceiverFrameSize(WORD channel, const BYTE *data, UINT length);
    void OnShareStateChanged(BOOL joined, uint16_t userIndex);
    void RefreshThrottled();
    void RefitViews();
    void RefitReceiver(BOOL show);
    void SetSourceMode(int mode);
    void SetBitrateAt(uint16_t index, uint16_t kbps);
    // The bitrate menu's entries in menu order and the one current: the table the tool bar sends from.
    void TakeBitrates(const std::vector<uint16_t> &kbps, uint16_t current);
    uint16_t GetBitrateIndex() const;
    uint16_t GetBitrate() const;
    void SelectBitrate(uint16_t index);
    // The sender's frame-rate and send-height limits (0 none), applied to its send profile at
    // once; the getters answer 0 without a sender.
    void SetFrameRateLimit(uint16_t fps);
    void SetSendSizeLimit(uint16_t height);
    uint16_t GetFrameRateLimit() const;
    uint16_t GetSendSizeLimit() const;
    void ShowForViewMode(int viewMode, int);
    void ShowToolBar(BOOL show);
    void UpdateReceiverView(BOOL checkSharer);
    BOOL OnMediaFrame(WORD code, WORD channel, const BYTE *data, UINT length) override;
    void OnMediaPosition() override;

    CMediaShareToolDlg *toolBar = nullptr; // owned
    CSVideoDlg *sender = nullptr;          // owned
    CRVideoDlg *receiver = nullptr;        // owned
    BOOL sending = FALSE;
    int sourceMode = 0;
    BOOL visible = FALSE;
    DWORD lastRefreshTick = 0;
    int refreshes = 0;
    int keyFrames = 0;
    volatile LONG receivedFrames = 0; // media-share packets offered (any thread)
    CMediaHandOver handOver;
    // The clock of the throttled refresh (GetTickCount by default).
    DWORD (*tickSource)() = nullptr;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void Layout(int cx, int cy);
    void Drain();
    DWORD Now() const;
};

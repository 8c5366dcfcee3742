// CRoomVideoViewDlg: the room's video grid (template 138): one received-video pane (CRVideoDlg,
// kind 0) per channel 0 to 48, the own video window laid over the own channel's pane, and the
// routing of received video, voice levels, captions and statistics to the panes. Created by the
// session with the room and destroyed with it; the session deletes it. User-interface thread,
// except OnMediaFrame: the connection's dispatch thread offers each video packet there, which
// answers at once from a routing table and queues the packet for the user-interface thread,
// where the grid drains the queue into the panes. Every method is safe while the window does
// not exist.
#pragma once

#include "MediaHandOver.h"
#include "RVideoDlg.h"
#include "RoomVideoViewTopDlg.h"
#include "classlib/Lock.h"
#include "session/IConfDlg.h"
#include "shell/VLConfDialog.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct S_USERPOSITION;

class CRoomVideoViewDlg : public CVLConfDialog, public IMediaReceiver {
public:
    static constexpr UINT kTemplate = 138;
    static constexpr uint16_t kMinimumPanes = 10;
    static constexpr uint16_t kSlots = CRVideoDlg::kPaneSlots;
    static constexpr uint16_t kNoPane = 0xFFFF;
    // Controls of the template.
    static constexpr UINT kCloseButton = 1062, kPopOutButton = 1389, kMinimizeButton = 1006,
                          kCountButton = 1427, kCollapseButton = 1388, kTitle = 1357, kOpacitySlider = 1433;
    // The count menu's automatic item; the numbers are items 1 to 10.
    static constexpr UINT kAutomaticCount = 0xFFFF;
    // Posted to itself by the hand-over when packets wait.
    static constexpr UINT kDrainMessage = WM_APP + 0x2A;
    // Runs a popup menu under a button and answers the command chosen (0 none); tests answer in
    // place of the user.
    using PopupRunner = std::function<UINT(HMENU menu, HWND owner, POINT at)>;

    explicit CRoomVideoViewDlg(classlib::CWnd *roomFrame);
    ~CRoomVideoViewDlg() override;

    // Panes and video.
    void CreatePanes(uint16_t count);
    CRVideoDlg *GetVideoWindow(uint16_t channel) const;
    uint16_t PaneCount() const { return paneCount; }
    // The packet router on the user-interface thread: the pane's result, 0 when no pane took it.
    int OnVideoData(uint16_t channel, UINT length, const BYTE *data);
    // The connection's dispatch thread: 1 when an assigned pane will take the packet (it is queued
    // for the user-interface thread), else 0.
    BOOL OnMediaFrame(WORD code, WORD channel, const BYTE *data, UINT length) override;
    // Hands every queued packet to its pane (the drain message does it).
    void DrainPackets();
    void ShowUserVideo(uint16_t channel, const std::wstring &name, uint32_t viewMode);
    void ResetPane(BOOL clearUser, uint16_t channel);
    void SetPaneNoVideo(uint16_t channel, BOOL noVideo);
    void SetPaneLabel(const S_USERPOSITION *position);
    // The voice level shown for a channel; ClearVoiceLevels sets every pane's to 0.
    void SetVoiceLevel(uint16_t channel, short level);
    void ClearVoiceLevels();
    short VoiceLevel(uint16_t channel) const;
    void ShowPaneCaptions(BOOL show);
    void ShowPaneOverlays(BOOL show);

    // The own camera over its pane.
    void AttachOwnVideo(uint16_t channel);
    void DetachOwnVideo();
    void ReleaseOwnVideo(uint16_t channel);

    // Statistics: restart every pane's counters; one chat line per showing pane.
    void ResetVideoStats();
    void FormatVideoStats();

    // The visible video count: the count button's menu, its pictures, and the change itself.
    void OnCountButton();
    void UpdateVideoCountButton();
    void SetVisibleVideoCount(uint16_t count);

    // Window states and placement (their full behaviour belongs to the layout of the grid).
    void LoadFloatingVideoPos();
    void MoveView(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    void PlaceTitleControls(int cx, int cy);
    void SetFloating(BOOL on);
    void SetFullScreen(BOOL on);
    void SetPipMainPane(uint16_t pane);
    void SetPopup(BOOL on);
    void SetWindowPosTop(classlib::CWnd *insertAfter, int x, int y, int cx, int cy, UINT flags);
    void ShowTitleControls(BOOL show, int);
    void UpdateTitleControls();
    void SaveFloatingVideoPos();

    BOOL PreTranslateMessage(MSG *msg) override;
    BOOL DestroyWindow() override;
    void SetPopupRunner(PopupRunner runner) { popupRunner = std::move(runner); }

    BOOL floating = FALSE;
    BOOL poppedOut = FALSE;
    BOOL fullScreen = FALSE; // presentation: the grid covers a whole monitor
    int layoutState = 0;     // 2 in full screen
    BYTE transparency = 255;
    CRoomVideoViewTopDlg *topBar = nullptr;
    RECT floatingRect = {};
    // The popped-out window's size as the room arrangement last fitted it.
    int savedFloatingWidth = 0;
    int savedFloatingHeight = 0;
    uint16_t ownPane = kNoPane; // the pane the own video window covers
    uint16_t pipMainPane = 0;   // the large pane of the picture-in-picture room
    uint16_t ownChannel = 0xFFFF;
    BOOL titleControlsShown = TRUE;
    BOOL videoCountButtonShown = FALSE;
    // The side margin of cropped panes: 60 in room types 30 and 31.
    int sideMargin = 0;
    // The count button's pictures (normal, pressed, hover) as last chosen.
    std::array<UINT, 3> countButtonBitmaps{};

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    // Where a channel's packets go: a slot, or kNoPane; with the pane's H.263 permission.
    struct Route {
        uint16_t slot = kNoPane;
        bool h263 = false;
    };
    uint16_t TargetSlot(uint16_t channel) const;
    void PlacePanes(int cx, int cy);
    void RefreshRoutes();
    void ApplyDisplayOptions(CRVideoDlg &pane);
    // Leaves the session's video route and drops what waits in the hand-over.
    void StopReceiving();

    classlib::CWnd *roomFrame;
    uint16_t paneCount = 0;
    std::array<std::unique_ptr<CRVideoDlg>, kSlots> panes;
    std::map<uint16_t, short> voiceLevels;
    HMENU countMenu = nullptr;
    PopupRunner popupRunner;
    CMediaHandOver handOver;
    // The routing table the dispatch thread reads; written on the user-interface thread.
    classlib::CriticalSection routeLock;
    std::array<Route, kSlots> routes{};
    bool receiving = false;
};

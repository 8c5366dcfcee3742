// CRoomVideoViewDlg: the room's video grid (template 138): one received-video pane (CRVideoDlg,
// kind 0) per channel 0 to 48, the own video window laid over the own channel's pane, and the
// routing of received video, voice levels, captions and statistics to the panes. Created by the
// session with the room and destroyed with it; the session deletes it. User-interface thread,
// except OnMediaFrame: the connection's dispatch thread offers each video packet there, which
// answers at once from a routing table and queues the packet for the user-interface thread,
// where the grid drains the queue into the panes. Every method is safe while the window does
// not exist.
#pragma once

#include "GridLayout.h"
#include "MediaHandOver.h"
#include "RVideoDlg.h"
#include "RoomVideoViewTopDlg.h"
#include "classlib/Lock.h"
#include "session/IConfDlg.h"
#include "shell/BLPictureEx.h"
#include "shell/BLStatic.h"
#include "shell/BLToolTipCtrl.h"
#include "shell/BitmapSlider.h"
#include "shell/HBitmapButton.h"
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

    // Geometry: the panes and the own window by room type or in the board column, the
    // picture-in-picture inset, the docked strip's title controls and the background.
    void OnSize(UINT type, int cx, int cy);
    // What the layout needs of the grid and the session, for the given view size.
    gridlayout::Input LayoutInput(int cx, int cy) const;
    void LayoutRoomType(int cx, int cy);
    void LayoutBoardStrip(int cx, int cy);
    void PlacePipPane(uint16_t pane);
    void SetPipMainPane(uint16_t pane);
    void PlaceTitleControls(int cx, int cy);
    BOOL OnEraseBkgnd(HDC dc);

    // Window states: floating with the title strip, popped out with its opacity, presentation,
    // maximised, collapsed; the edge drag and the saved "Floating_Video" place.
    void SetFloating(BOOL on);
    void SetTopLevel(BOOL on);
    void SetPopup(BOOL on);
    void OnPopOutButton();
    void OnOpacityChanged();
    void OnCollapseButton();
    void UpdatePopupButton();
    // The tooltip text a control of the grid shows, empty when it has none.
    std::wstring ToolTipText(UINT id) const;
    void SaveFloatingVideoPos();
    void LoadFloatingVideoPos();
    void UpdateTitleControls();
    void ShowTitleControls(BOOL show);
    void SetWindowPosTop(classlib::CWnd *insertAfter, int x, int y, int cx, int cy, UINT flags);
    void MoveView(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    void SetFullScreen(BOOL on);
    // The floating window at exactly the rectangle (MoveView's docking offsets would walk a
    // saved place a pixel on at every float).
    void PlaceFloatingRect(const RECT &r, UINT flags);
    // The edge drag to the screen point: the dragged edges follow it, the size kept between the
    // minimum and the work area.
    void DragEdgeTo(POINT screen);

    BOOL PreTranslateMessage(MSG *msg) override;
    BOOL DestroyWindow() override;
    void SetPopupRunner(PopupRunner runner) { popupRunner = std::move(runner); }

    static constexpr int kMinWidth = 420, kMinHeight = 415;
    static constexpr int kCollapsedHeight = 19;
    static constexpr UINT kSliderMoving = WM_USER + 9425;

    BOOL floating = FALSE;
    BOOL poppedOut = FALSE;
    BOOL fullScreen = FALSE; // presentation: the grid covers a whole monitor
    int layoutState = 0;     // the window state to save: 0 normal, 1 maximised, 2 presentation
    BYTE transparency = 255; // the opacity last applied from the slider
    CRoomVideoViewTopDlg *topBar = nullptr;
    // The popped-out window's rectangle, kept by the session's arrangement and the collapse button.
    RECT floatingRect = {};
    // The floating top-level window's rectangle in its normal state ("Floating_Video").
    RECT savedFloatRect = {};
    BOOL firstFloat = TRUE;
    BOOL maximizedByDoubleClick = FALSE;
    int resizeEdge = 0; // the edge being dragged (10 to 17), 0 when none
    uint32_t lastViewMode = 0;
    int viewWidth = 0, viewHeight = 0;
    RECT pipRect = {};
    int headerHeight = 0, leftHeaderWidth = 0, rightHeaderSize = 0;
    // The popped-out window's size as the room arrangement last fitted it.
    int savedFloatingWidth = 0;
    int savedFloatingHeight = 0;
    uint16_t ownPane = kNoPane; // the pane the own video window covers
    uint16_t pipMainPane = 0;   // the large pane of the picture-in-picture room
    uint16_t ownChannel = 0xFFFF;
    BOOL titleControlsShown = TRUE;
    // The popup button's pictures (normal, pressed, hover) and tooltip key as last chosen.
    std::array<UINT, 3> popupButtonBitmaps{};
    std::wstring popupButtonTip;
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
    void ApplyLayout(const gridlayout::Result &layout);
    void RenewPlaceholdersOnViewChange();
    bool OnStateMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);
    bool StartEdgeDrag(POINT screen);
    bool AnotherUsersShareDocked() const;
    int ToolWidth() const;
    void RefreshRoutes();
    void ApplyDisplayOptions(CRVideoDlg &pane);
    // Leaves the session's video route and drops what waits in the hand-over.
    void StopReceiving();
    // The skin of the grid's own controls: button and slider pictures, the title's font and the
    // tooltips.
    void LoadControlSkin();

    classlib::CWnd *roomFrame;
    uint16_t paneCount = 0;
    std::array<std::unique_ptr<CRVideoDlg>, kSlots> panes;
    std::map<uint16_t, short> voiceLevels;
    HMENU countMenu = nullptr;
    PopupRunner popupRunner;
    CMediaHandOver handOver;
    std::array<CBLPictureEx, 3> header; // left, middle, right
    CHBitmapButton closeButton, popOutButton, minimizeButton, collapseButton, countButton;
    CBitmapSlider opacitySlider;
    CBLStatic titleStatic;
    CBLToolTipCtrl toolTip;
    // The routing table the dispatch thread reads; written on the user-interface thread.
    classlib::CriticalSection routeLock;
    std::array<Route, kSlots> routes{};
    bool receiving = false;
};

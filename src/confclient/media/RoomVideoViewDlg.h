// The video grid of the room (template 138, adopted by the room frame): one receive window per
// pane, the own video window laid over its pane, the title controls and the floating, popped-out
// and full-screen states. User-interface thread, except OnVideoData (the connection's dispatch
// thread, through the session's forwarder). Every method is safe while the window does not exist.
#pragma once

#include "RVideoDlg.h"
#include "RoomVideoViewTopDlg.h"
#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct S_USERPOSITION;

class CRoomVideoViewDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 138;
    static constexpr uint16_t kMinimumPanes = 10;
    static constexpr uint16_t kNoPane = 0xFFFF;
    explicit CRoomVideoViewDlg(classlib::CWnd *roomFrame);

    // Puts the own video window over its pane, takes it away, or gives the pane back to its
    // receive window.
    void AttachOwnVideo(uint16_t pane);
    void DetachOwnVideo();
    void ReleaseOwnVideo(uint16_t pane);
    // Makes at least 10 panes (except in the document room) and resets those beyond the count.
    void CreatePanes(uint16_t count);
    // The pane's receive window; null beyond the pane count.
    CRVideoDlg *GetVideoWindow(uint16_t pane) const;
    uint16_t PaneCount() const { return static_cast<uint16_t>(panes.size()); }
    void LoadFloatingVideoPos();
    // Moves the view with its frame adjustment.
    void MoveView(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    // Feeds a received video packet to the pane's receive window; its result.
    BOOL OnVideoData(uint16_t pane, const BYTE *data, UINT length);
    void PlaceTitleControls(int cx, int cy);
    void ResetPane(BOOL forgetUser, uint16_t pane);
    void SetFloating(BOOL on);
    void SetFullScreen(BOOL on);
    // Sets the caption of the pane the record names.
    void SetPaneLabel(const S_USERPOSITION *position);
    void SetPaneNoVideo(uint16_t pane, BOOL noVideo);
    // In the picture-in-picture room the chosen pane takes the large rectangle.
    void SetPipMainPane(uint16_t pane);
    void SetPopup(BOOL on);
    // Stores the visible count in the room options (bits 3..6 of their first byte).
    void SetVisibleVideoCount(uint16_t count);
    // The voice level shown for a channel; ClearVoiceLevels sets every one to 0.
    void SetVoiceLevel(uint16_t channel, short level);
    void ClearVoiceLevels();
    short VoiceLevel(uint16_t channel) const;
    // Places the view, topmost while it floats or is popped out.
    void SetWindowPosTop(classlib::CWnd *insertAfter, int x, int y, int cx, int cy, UINT flags);
    void ShowTitleControls(BOOL show, int);
    void ShowUserVideo(uint16_t channel, const std::wstring &name, uint32_t mode);
    void UpdateTitleControls();
    void UpdateVideoCountButton();

    BOOL floating = FALSE;
    BOOL poppedOut = FALSE;
    BOOL fullScreen = FALSE;
    int layoutState = 0; // 2 in full screen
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
    uint16_t visibleCount = 0;

private:
    std::vector<std::unique_ptr<CRVideoDlg>> panes;
    std::map<uint16_t, short> voiceLevels;
};

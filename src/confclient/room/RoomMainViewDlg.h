// The room frame: a top-level window owned by the main dialog (template 130, no parent) that
// hosts the room's whiteboard control (item 1023) and lays out the room's panes: the video
// view, the media-share view, the question pane and the second-video view, which the session
// creates and hands over. Created by the session on room entry, destroyed on leave.
// User-interface thread. Every method is safe before the window exists and after it is gone.
#pragma once

#include "board/BLBoard2.h"
#include "room/RoomResourceIds.h"
#include "shell/VLConfDialog.h"

#include <cstdint>
#include <string>

class CCallToHTerminal;
class CVirtualPrinterDlg;
class CRoomVideoViewDlg;
class CRoomMediaShareViewDlg;
class CQuestionDlg;
class CRoomSecondVideoDlg;

class CRoomMainViewDlg : public CVLConfDialog, public CBLBoard2Events {
public:
    static constexpr UINT kTemplate = IDD_ROOMMAINVIEW;
    static constexpr UINT kBoardItem = IDC_ROOM_BOARD;
    static constexpr UINT kPageEditItem = IDC_ROOM_PAGEEDIT;
    // The board's save kind and view modes as the frame uses them.
    static constexpr short kBoardSaveKind = 5;
    static constexpr int kViewVideo = 0;
    static constexpr int kViewBoard = 1;
    static constexpr int kViewMediaShare = 2;
    static constexpr int kViewQuestion = 3;
    static constexpr int kViewSecondVideo = 4;

    explicit CRoomMainViewDlg(classlib::CWnd *mainDialog);
    ~CRoomMainViewDlg() override;

    // Creates the modeless window from template 130 without a parent.
    BOOL Create();
    BOOL OnInitDialog() override;

    void AttachPanes();
    void DetachVideoView();
    void EnableCallToTerminal(BOOL enable);
    // A board packet the client has just sent (command 3000), for the board control.
    void FeedBoardData(const BYTE *boardPacket);
    // TRUE for an "Edit" window (any case) that is not the frame's item 1024.
    BOOL IsEditWindow(HWND window) const;
    void OnBoardSaveKey();
    void PlaceVirtualPrinterDlg();
    void RequestViewMode(int mode, int fullScreenOn);
    void SetFullScreen(BOOL full, BOOL, BOOL);
    void SetPresentationMode(BOOL on, BOOL broadcast, BOOL localOnly);
    void SetTitle(const std::wstring &title);
    void SetViewMode(int mode);
    void ShowBoard(int viewMode);
    void ShowVirtualPrinterDlg();
    void UpdateBoardDrawRight(BOOL canDraw);

    // Board events the frame handles.
    void OnBoardTransferStart(BOOL download) override;
    void OnBoardTransferEnd() override;
    void OnBoardZoomChanged(BOOL flag, short zoom, short value) override;

    // ------------------------------------------------------------------ state
    CBLBoard2 board;
    CVirtualPrinterDlg *printView = nullptr;
    CCallToHTerminal *callDlg = nullptr;
    uint32_t viewState = 0;
    BOOL presentationMode = FALSE;
    BOOL maximizedBeforePresentation = FALSE;
    BOOL callToTerminalEnabled = FALSE;
    BOOL boardReadOnly = TRUE;
    BOOL boardShown = FALSE;
    BOOL inviteOpen = FALSE;
    BOOL confCallOpen = FALSE;
    BOOL fullScreenShown = FALSE;
    RECT printViewRect{};
    BOOL printViewHidden = FALSE;
    std::wstring title;
    // The panes as last handed over by the session; not owned.
    CRoomVideoViewDlg *videoView = nullptr;
    CRoomMediaShareViewDlg *mediaShareView = nullptr;
    CQuestionDlg *questionPane = nullptr;
    CRoomSecondVideoDlg *secondVideoView = nullptr;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void LayoutPanes();
    void OnCallDialogMessage(WPARAM wParam);
};

// The room frame: a borderless top-level window (template 130, no parent) that hosts the web
// browser (item 1020) and the room's whiteboard control (item 1023), resizes by its own 4-pixel
// border, and lays out the room's panes: the control bar on top, the video view, the
// media-share view, the question pane and the second-video view, which the session creates and
// hands over. Created by the session on room entry, destroyed on leave.
// User-interface thread. Every method is safe before the window exists and after it is gone.
#pragma once

#include "board/BLBoard2.h"
#include "classlib/ControlHost.h"
#include "classlib/Gdi.h"
#include "room/RoomResourceIds.h"
#include "shell/VLConfDialog.h"

#include <cstdint>
#include <string>

class CCallToHTerminal;
class CBrowserDlg;
class CVirtualPrinterDlg;
class CFileUploadStateDlg;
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
    static constexpr UINT kBrowserItem = IDC_ROOM_BROWSER;
    // Width of the side pane's strip when it is shown.
    static constexpr int kSidePaneWidth = 207;
    // The unpinned side pane shown by the board in presentation: a strip at the left edge.
    static constexpr int kAutoHideStripWidth = 5;
    // The smallest size a border drag leaves the frame.
    static constexpr int kMinWidth = 800;
    static constexpr int kMinHeight = 600;
    static constexpr COLORREF kBackground = RGB(240, 249, 255);

    explicit CRoomMainViewDlg(classlib::CWnd *mainDialog);
    ~CRoomMainViewDlg() override;

    // Creates the modeless window from template 130 without a parent.
    BOOL Create();
    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    // Board set-up: FALSE when the session has no layout record for the room type.
    BOOL InitBoard();
    // Places the board area (and the docked palette at its right edge); an unchanged placement
    // is skipped.
    void MoveBoard(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    // Lays the panes out for a client area of cx by cy.
    void LayoutPanes(int cx, int cy);
    // The window rectangle a border drag on edge (10..17) gives for the cursor at `cursor`,
    // kept between the minimum size and the work area's.
    static RECT DragRect(const RECT &window, int edge, POINT cursor, const RECT &workArea);

    void AttachPanes();
    void DetachVideoView();
    void EnableCallToTerminal(BOOL enable);
    // Enables the dial-pad item 32974 of menu when calls are allowed, greys it otherwise.
    void ApplyCallRight(HMENU menu) const;
    // Destroys the dial pad (which saves its phone book first) and forgets it.
    void CloseCallDialog();
    // 0xFD4, 0xFCF and 0xFDB: wParam 1 closes the page, anything else opens it or brings it forward.
    void OnPageMessage(UINT message, WPARAM wParam);
    // Shows (and navigates) or hides the student-management page; Tool item 32910 follows.
    void ShowStudentManagement(BOOL show);
    void ClosePages();
    CBrowserDlg *&PageSlot(UINT message);
    std::wstring PageAddress(UINT message) const;
    CBrowserDlg *inviteDlg = nullptr;   // owned
    CBrowserDlg *confInfoDlg = nullptr; // owned
    CBrowserDlg *confCallDlg = nullptr; // owned
    CBrowserDlg *studentDlg = nullptr;  // owned
    // A board packet the client has just sent (command 3000), for the board control.
    void FeedBoardData(const BYTE *boardPacket);
    // TRUE for an "Edit" window (any case) that is not the frame's item 1024.
    BOOL IsEditWindow(HWND window) const;
    void OnBoardSaveKey();
    void PlaceVirtualPrinterDlg();
    void RequestViewMode(int mode, int fullScreenOn);
    // ============================== presentation and full screen (RoomPresentation.cpp)
    // The system-menu item of the about box.
    static constexpr UINT kAboutCommand = 16;
    void SetFullScreen(BOOL full, BOOL resize, BOOL placeBoard);
    void SetPresentationMode(BOOL on, BOOL broadcast, BOOL localOnly);
    void ApplyPresentation(BOOL on, BOOL broadcast, BOOL localOnly);
    void MoveToSecondMonitor();
    // TRUE when the command was handled here and the default handling must not run.
    bool OnSysCommand(UINT command, LPARAM parameter);
    void ShowAboutBox();
    static BOOL AboutBoxOpen();
    BOOL presentationWeb = FALSE;
    // ================================================================ end of presentation
    void SetTitle(const std::wstring &title);
    void SetViewMode(int mode);
    // Shows the board, the media-share and second-video views and the question pane for the view
    // mode again and sets the board's active state; SetViewMode ends with it, a desktop share too.
    void ShowViewsForMode(int mode);
    void ShowBoard(int viewMode);
    void ShowVirtualPrinterDlg();
    void UpdateBoardDrawRight(BOOL canDraw);

    // ============================================ board and browser events (RoomBoardEvents.cpp)
    void OnBoardSendData(long length, const void *data) override;
    void OnBoardUploadComplete() override;
    void OnBoardError(short code) override;
    void OnBoardTransferStart(BOOL download) override;
    void OnBoardTransferEnd() override;
    void OnBoardTransferSize(long total) override;
    void OnBoardTransferFile(long index, long count) override;
    void OnBoardTransferProgress(long done) override;
    void OnBoardAgendaItems(short mode, const void *item) override;
    void OnBoardAgendaItemDeleted(long index) override;
    void OnBoardPageChanged(long page) override;
    void OnBoardItemRenamed(const void *record) override;
    void OnBoardModeChanged(const std::wstring &text, short mode) override;
    void OnBoardGetText(const std::wstring &key, const classlib::EventTextBuffer &text) override;
    void OnBoardGetEbookPageText(long index, const classlib::EventTextBuffer &text) override;
    void OnBoardPrintScroll(BOOL range, long value) override;
    void OnBoardPrintViewOpen(short status) override;
    void OnBoardPrintState(BOOL converting, long page, long pages, long document, long documents, BOOL flag,
                           short rotationLock) override;
    void OnBoardZoomChanged(BOOL flag, short zoom, short value) override;
    void OnBoardToolChanged(short tool) override;
    void OnBoardEbookListItem(short list, short add, const std::wstring &text) override;
    void OnBoardEbookPosition(const std::wstring &title, long level, long step, long page) override;
    void OnBoardKeyDown(long key) override;
    void OnBoardToolButtonClick(HWND button) override;
    // In presentation the board shows and hides the bar and the unpinned side pane (RoomPresentation.cpp).
    void OnBoardShowControls(BOOL showCtrl, BOOL showSide) override;
    // The text key of a board error code; empty for codes without one.
    static const wchar_t *BoardErrorKey(short code);
    // Only web addresses and blank pages may be shown: a peer's board steers this browser.
    static bool NavigationAllowed(const std::wstring &address);
    // The browser's events: 250 BeforeNavigate2, 252 NavigateComplete2, 259 DocumentComplete,
    // 105 CommandStateChange.
    void OnBrowserEvent(DISPID id, const classlib::ControlEventArgs &args);
    void OnNavigateComplete(IDispatch *browserObject, const std::wstring &location);
    void CloseVirtualPrinterDlg();
    void PlaceUploadStateBar(BOOL full);
    bool OnBoardMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);
    CFileUploadStateDlg *uploadStateDlg = nullptr;
    BOOL download = FALSE;
    BOOL webDrawPending = FALSE;
    std::wstring webUrl = L"about:blank";
    // ======================================================================= end of events

    // ------------------------------------------------------------------ state
    CBLBoard2 board;
    // The web browser the board shows web pages in; without one (Wine has no browser engine
    // unless one is installed) the board works without web pages.
    classlib::CControlHost browser;
    RECT boardRect{};
    UINT boardFlags = 0;
    int boardMode = 0;
    int resizeEdge = 0;
    BOOL active = FALSE;
    BOOL destroying = FALSE;
    BOOL updateLocked = FALSE;
    BOOL laidOutOnce = FALSE;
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
    bool OnBorderMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);
    void EraseBackground(HDC dc);
    void ApplyWindowSettings();
    // A file of the skin folder ("%s/skin/%s" from the program folder).
    std::wstring SkinFile(const wchar_t *name) const;
    void OnCallDialogMessage(WPARAM wParam);

    classlib::UniqueIcon ownedIcon; // the player's icon from its skin file
};

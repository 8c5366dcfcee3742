// Into a room and back out: the room windows built in their order, the room frame placed where
// the user left it, the own video opened and the connection tied to the room's channel; the
// single leave that tells the server, stores the position, destroys every room window and puts
// the session back to the lobby state.
#include "IConfDlg.h"

#include "DestroyOwned.h"
#include "RoomInfo.h"
#include "RoomTypeTable.h"
#include "board/BoardWindows.h"
#include "board/EBookDlg.h"
#include "board/FileUploadStateDlg.h"
#include "board/FloatingBoardToolDlg.h"
#include "board/RoomAgendaListDlg.h"
#include "classlib/Format.h"
#include "media/MediaWindows.h"
#include "media/PlayerDlg.h"
#include "media/RoomVideoViewDlg.h"
#include "media/SVideoDlg.h"
#include "net/RegistryHelpers.h"
#include "net/VLControl.h"
#include "net/VLInterface.h"
#include "people/MessangeDlg.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "room/ManageToolDlg.h"
#include "room/MemoDlg.h"
#include "room/QuestionDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "room/RoomSecondVideoDlg.h"
#include "shell/ClientLog.h"
#include "classlib/WinApp.h"
#include "shell/ConfClientApp.h"
#include "shell/CopyDataCodes.h"
#include "shell/LoginText.h"
#include "shell/SplashDlg.h"
#include "shell/StartupHelpers.h"
#include "shell/WindowMessages.h"
#include "SessionTimers.h"

#include <new>

namespace {
// Per-user key next to the application's own one; LeaveRoom sets Logout_State here to 1 while it
// tears the windows down and back to 0 afterwards.
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
// Option word 20, bit 1: the room offers the e-book.
constexpr uint32_t kEbookOffered = 1u << 1;

// The placeholder pictures of the video panes, in buffer order: resource id and skin file.
struct Placeholder {
    UINT id;
    const wchar_t *file;
};
// A row's position is the buffer index handed to LoadPlaceholder, so rows cannot be reordered or
// inserted freely. kLoadOrder holds the same indexes counted from zero: its first entry, 1, picks
// picture 11183, which the comment there calls buffer 2.
constexpr Placeholder kPlaceholders[18] = {
    {11184, L"video640_video_black.gif"},     {11183, L"video640_video.gif"},
    {11192, L"stopcam640_black.gif"},         {11188, L"nocam640_black.gif"},
    {11204, L"phone_certified_black640.gif"}, {11196, L"hwcodec_certified_black640.gif"},
    {11555, L"nocam640_secondvideo.gif"},     {11557, L"stopcam640_secondvideo.gif"},
    {11559, L"secondvideo640_video.gif"},     {11186, L"video806_video_black.gif"},
    {11185, L"video806_video.gif"},           {11194, L"stopcam806_black.gif"},
    {11190, L"nocam806_black.gif"},           {11208, L"phone_certified_black.GIF"},
    {11200, L"hwcodec_loading_black.gif"},    {11556, L"nocam806_secondvideo.gif"},
    {11558, L"stopcam806_secondvideo.gif"},   {11560, L"secondvideo806_video.gif"},
};
// The order the pictures are loaded in: buffer 2 first, then 1, 3 to 9, 11, 10, 12 to 18.
constexpr int kLoadOrder[18] = {1, 0, 2, 3, 4, 5, 6, 7, 8, 10, 9, 11, 12, 13, 14, 15, 16, 17};

// Tolerates a null pointer and a window without a handle. The condition is evaluated by the caller
// before this check runs, so one that reads a member of the window must test the pointer itself,
// as LeaveRoom does for videoView.
void HideIf(classlib::CWnd *window, bool condition) {
    if (window && window->m_hWnd && condition)
        ::ShowWindow(window->m_hWnd, SW_HIDE);
}
} // namespace

// A type outside 1 to 50 means the current room's type; type 0 is the usual way to ask for that.
// The table starts at type 1, so type 8 is read from slot 7. After LeaveRoom has set roomType to
// 0, a call with 0 gives nullptr, so callers must test the result.
CRoomInfo *IConfDlg::GetRoomInfo(WORD type) const {
    if (type == 0 || type > 50)
        type = roomType;
    if (type < 1 || type > 50)
        return nullptr;
    return roomInfo[static_cast<size_t>(type - 1)];
}

// The result speaks for the media-share background alone; the outcome of the eighteen pane
// pictures is not looked at here.
BOOL IConfDlg::LoadPlaceholderPictures() {
    for (const int i : kLoadOrder)
        LoadPlaceholder(static_cast<size_t>(i), kPlaceholders[i].id, kPlaceholders[i].file);
    mediaShareBackground.Release();
    // The skin's file comes first; the built-in resource is tried only when that fails, and one of
    // the two is enough.
    if (LoadSkinImage(L"multimediaShare_Back.gif", &mediaShareBackground) ||
        mediaShareBackground.LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE", 10602))
        return TRUE;
    AddLog(LOG_ERROR, L"[EnterRoomUI] no media-share picture: neither multimediaShare_Back.gif nor BACKIMAGE 10602");
    return FALSE;
}

// Every window is made only while its pointer is null, so a repeated call fills in what is
// lacking. Parents come before children: the frame first, then the panes on it, then manageTool
// before the chat, agenda, e-book and participant list that sit on it. On failure the windows made
// so far stay in their members, and EnterRoomUI clears them through LeaveRoom. Only a complete set
// raises the process to high priority, which LeaveRoom takes back.
BOOL IConfDlg::CreateRoomWindows() {
    classlib::CWnd *const main = mainDlg;
    const bool documentRoom = roomType == 8;
    // The same bit lets EnterRoomUI skip its colour depth check. With it set, or in a room of type
    // 8, videoView stays null.
    const bool noVideo = (confOption.U32(0) >> 12) & 1u;
    if (!roomFrame) {
        roomFrame = new (std::nothrow) CRoomMainViewDlg(main);
        if (!roomFrame || !roomFrame->Create()) {
            AddLog(LOG_ERROR, L"[CreateRoomWindows] the room frame could not be made");
            return FALSE;
        }
    }
    if (!documentRoom && !noVideo && !videoView) {
        videoView = new (std::nothrow) CRoomVideoViewDlg(roomFrame);
        if (!videoView || !videoView->Create(CRoomVideoViewDlg::kTemplate, nullptr))
            return FALSE;
        videoView->CreatePanes(static_cast<uint16_t>(GetVideoCount(0)));
        videoView->LoadFloatingVideoPos();
    }
    // The player gets this pane, the question window and the second video whatever the options and
    // availability flags say; a live room gets each one only when it is enabled.
    if (((confOption.U8(46) & 3u) != 0 || playerMode) && !mediaShareView) {
        mediaShareView = new (std::nothrow) CRoomMediaShareViewDlg(roomFrame);
        if (!mediaShareView || !mediaShareView->Create())
            return FALSE;
        mediaShareView->CreateChildren();
    }
    if ((questionAvailable || playerMode) && !questionDlg) {
        questionDlg = new (std::nothrow) CQuestionDlg(roomFrame);
        if (!questionDlg || !questionDlg->Create())
            return FALSE;
    }
    if ((secondVideoAvailable || playerMode) && !secondVideo) {
        secondVideo = new (std::nothrow) CRoomSecondVideoDlg(roomFrame);
        if (!secondVideo || !secondVideo->Create())
            return FALSE;
    }
    // Runs after the optional panes have been made or ruled out, since each of them may still be
    // null at this point.
    roomFrame->AttachPanes();
    if (!manageTool) {
        manageTool = new (std::nothrow) CManageToolDlg(roomFrame, main);
        if (!manageTool || !manageTool->Create())
            return FALSE;
    }
    if (!txtChat) {
        txtChat = new (std::nothrow) CRoomTxtChatDlg(manageTool);
        if (!txtChat || !txtChat->Create(CRoomTxtChatDlg::kTemplate, manageTool))
            return FALSE;
    }
    if (!agendaList) {
        agendaList = new (std::nothrow) CRoomAgendaListDlg(manageTool);
        if (!agendaList || !agendaList->Create(CRoomAgendaListDlg::kTemplate, manageTool))
            return FALSE;
    }
    if ((confOption.U32(20) & 2u) && !playerMode && !ebook) {
        ebook = new (std::nothrow) CEBookDlg(manageTool);
        if (!ebook || !ebook->Create(CEBookDlg::kTemplate, manageTool))
            return FALSE;
    }
    if (!userList) {
        userList = new (std::nothrow) CRoomUserListDlg(manageTool);
        if (!userList || !userList->Create(CRoomUserListDlg::kTemplate, manageTool))
            return FALSE;
    }
    if (!playerMode && !floatingBoardTool) {
        floatingBoardTool = new (std::nothrow) CFloatingBoardToolDlg(roomFrame);
        if (!floatingBoardTool || !floatingBoardTool->Create(CFloatingBoardToolDlg::kTemplate, roomFrame))
            return FALSE;
    }
    if (!roomCtrl) {
        roomCtrl = new (std::nothrow) CRoomCtrlDlg(main);
        if (!roomCtrl || !roomCtrl->Create())
            return FALSE;
    }
    if (playerMode && !playerDlg) {
        playerDlg = new (std::nothrow) CPlayerDlg(roomFrame);
        if (!playerDlg || !playerDlg->Create(CPlayerDlg::kTemplate, roomFrame))
            return FALSE;
    }
    ::SetPriorityClass(::GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    return TRUE;
}

// Takes the windows down from the inside out: the four on manageTool go before it, and the room
// frame goes last. The video view, the media-share view and the floating board tool also have the
// frame as parent but are not handled here; LeaveRoom destroys them before it calls this.
void IConfDlg::DestroyRoomWindows() {
    DestroyOwned(roomCtrl);
    DestroyOwned(questionDlg);
    DestroyOwned(secondVideo);
    DestroyOwned(txtChat);
    DestroyOwned(agendaList);
    DestroyOwned(ebook);
    DestroyOwned(userList);
    DestroyOwned(manageTool);
    DestroyOwned(playerDlg);
    // The white screen is the room frame's child; it never outlives the room.
    DestroyOwned(panelWhiteBoard);
    DestroyOwned(roomFrame);
}

// Reads the text LeaveRoom writes: maximised flag, left, top, width, height. "0,100,50,1024,738"
// becomes the rectangle 100, 50, 1124, 788. A missing field counts as 0, so without a stored text,
// or with readRegistry FALSE, the rectangle is empty, PlaceRoomRect falls back to the default
// place and roomMaximized becomes 0.
void IConfDlg::LoadRoomPosition(RECT *rect, BOOL readRegistry) {
    const std::wstring text =
        readRegistry ? ReadRegString(HKEY_CURRENT_USER, AppRegistryKey().c_str(), L"Room_Position", L"")
                     : std::wstring();
    const std::vector<std::wstring> fields = SplitFields(text, L',');
    auto field = [&](size_t i) { return i < fields.size() ? _wtoi(fields[i].c_str()) : 0; };
    roomMaximized = field(0) == 1 ? 1 : 0;
    *rect = RECT{field(1), field(2), field(1) + field(3), field(2) + field(4)};

    // The virtual screen spans all monitors and its origin can be negative, when a monitor stands
    // left of or above the primary one. The work area read below is the primary monitor's alone.
    const int vx = ::GetSystemMetrics(SM_XVIRTUALSCREEN), vy = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int vw = ::GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    PlaceRoomRect(rect, vx, vy, vw, vh, work.right - work.left, work.bottom - work.top);
}

// Works on its arguments only and asks the system nothing. The stored rectangle is kept when it
// lies wholly on the virtual screen and has a positive size; a left or top of exactly 0 counts as
// not stored.
void IConfDlg::PlaceRoomRect(RECT *rect, int vx, int vy, int vw, int vh, int workW, int workH) {
    const bool valid = rect->left >= vx && rect->right <= vx + vw && rect->left != 0 &&
                       rect->right - rect->left > 0 && rect->top >= vy && rect->bottom <= vy + vh &&
                       rect->top != 0 && rect->bottom - rect->top > 0;
    // The default is 1024 by 738, centred: a work area of 1920 by 1040 gives 448, 151, 1472, 889.
    // On 800 by 600 the left edge would be -112 and the top -69; both are raised to 0 while right
    // and bottom stay at 912 and 669, which the size check below then turns into the full work
    // area.
    if (!valid) {
        *rect = RECT{workW / 2 - 512, workH / 2 - 369, workW / 2 + 512, workH / 2 + 369};
        if (rect->left < 0)
            rect->left = 0;
        if (rect->top < 0)
            rect->top = 0;
    }
    // Holds for a valid stored rectangle too: one stretched over two monitors, wider than the
    // primary work area, shrinks to that area.
    if (rect->right - rect->left > workW || rect->bottom - rect->top > workH)
        *rect = RECT{0, 0, workW, workH};
}

// With enter TRUE this completes the entry that EnterRoomUI prepared: it resets the per-room
// state, places the frame and marks the session as in the room. With enter FALSE it only puts the
// frame back at the default place and shows it.
BOOL IConfDlg::ShowRoomWindow(BOOL enter) {
    LoadRoomPosition(&roomRect, enter);
    const std::wstring key = AppRegistryKey();
    if (enter) {
        presenter = 0xFFFF;
        camRepeat = CameraRepeat{};
        presenterRequestPending = 0;
        ResetViewModeMemories(TRUE);
        videoViewFullRect = 1;
        // In the order of the pane slots: agenda, e-book, participant list, chat.
        const wchar_t *names[4] = {L"AgendaListState", L"EbookWndState", L"UserListState", L"ChatWndState"};
        // The index ties each name to its pane slot, so the order of the names matters. A pane
        // without a stored value gets 1.
        for (size_t i = 0; i < 4; ++i)
            paneStates[i] = ReadRegDword(HKEY_CURRENT_USER, key.c_str(), names[i], 1);
        sidePaneShown = 1;
    }
    if (roomFrame && roomFrame->m_hWnd) {
        // The player's panes are all shown: the side column's show/hide button says so.
        if (playerMode && manageTool)
            manageTool->UpdateShowHideButton();
        // On entry a live room's frame is placed but kept hidden. The player's frame is shown at
        // once, unless it was left maximised; then the maximise call below shows it.
        const bool show = !enter || (playerMode && !roomMaximized);
        ::SetWindowPos(roomFrame->m_hWnd, HWND_TOP, roomRect.left, roomRect.top,
                       roomRect.right - roomRect.left, roomRect.bottom - roomRect.top,
                       show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
        // A player whose room was left maximised opens maximised (and so shown).
        if (playerMode && enter && roomMaximized && roomCtrl)
            roomCtrl->MaximizeMainView();
        if (playerMode && playerDlg && playerDlg->m_hWnd) {
            if (!enter)
                return TRUE;
            // The player's control window keeps its size and goes 20 pixels inside the lower right
            // corner of the frame: with a right edge of 1472 and a width of 300 its left is 1152.
            RECT own{};
            ::GetWindowRect(playerDlg->m_hWnd, &own);
            ::SetWindowPos(playerDlg->m_hWnd, nullptr, roomRect.right - (own.right - own.left) - 20,
                           roomRect.bottom - (own.bottom - own.top) - 20, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
            ::RedrawWindow(roomFrame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
            ::SetForegroundWindow(roomFrame->m_hWnd);
        }
    }
    if (!enter)
        return TRUE;
    // From here on a second EnterRoomUI takes its short way, and LeaveRoom tells the server and
    // the web pages that the room was left.
    inRoom = 1;
    closePending = 0;
    if (!playerMode) {
        // A menu of an earlier entry is destroyed first, or its handle would be lost when the
        // member is overwritten.
        if (roomMenus[1])
            ::DestroyMenu(roomMenus[1]);
        roomMenus[1] = ::CreatePopupMenu();
        AppendMenuText(roomMenus[1], 32972, L"IDMS_SINKMENU_SINK");
        AppendMenuText(roomMenus[1], 32973, L"IDMS_SINKMENU_PERSONAL");
        if ((confOption.U32(20) & kEbookOffered) && ebook) {
            ebook->ResetLayout();
            // The page asked for a position in the book (copy-data 420 with a level).
            if (roomFrame && roomFrame->board.m_hWnd && ebookLevel != 0)
                roomFrame->board.OpenEbook(ebookTitle, ebookLevel, ebookStep, ebookPage);
        }
    }
    // Made once per stay; LeaveRoom deletes it. The allocation can yield null, so users of the
    // table test it.
    if (!roomUsers)
        roomUsers = new (std::nothrow) CRoomUserInfo();
    TellMessengersRoom();
    return TRUE;
}

void IConfDlg::ShowIntroImage() {
    // An intro picture that already exists also keeps the 30 second timer from being started over.
    if (introImage || playerMode)
        return;
    introImage = new (std::nothrow) CSplashDlg(L"BACKIMAGE", L"back_intro.gif", 10453);
    if (const HWND main = MainWindow())
        ::SetTimer(main, TIMER_SERVER_TIMEOUT, 30000, &IConfDlg::TimerProc);
}

// Prepares a room but does not mark it as entered: inRoom stays 0 until ShowRoomWindow(TRUE). The
// order is display check, pictures, windows, own camera, connection.
BOOL IConfDlg::EnterRoomUI(WORD type, BOOL skipDepthCheck) {
    if (IsVistaOrLater() && !skipDepthCheck && !((confOption.U32(0) >> 12) & 1u)) {
        const HDC screen = ::GetDC(nullptr);
        // Bits per pixel times planes: 32 times 1 passes, 16 times 1 is refused. Without a screen
        // context the depth counts as 0 and is refused as well.
        const int depth = screen ? ::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES) : 0;
        if (screen)
            ::ReleaseDC(nullptr, screen);
        if (depth < 32) {
            AddLog(LOG_ERROR, L"[EnterRoomUI] the display has %d bits per pixel", depth);
            return FALSE;
        }
    }
    // Already in a room: nothing is rebuilt, the web windows are notified, and the player reloads
    // its placeholder pictures.
    if (inRoom) {
        PostToWebWindows(WM_WEB_NOTIFY, 300, 0);
        if (playerMode)
            ReloadPlayerPlaceholders();
        return TRUE;
    }
    // Must be set before the windows are made: CreateRoomWindows tests it for type 8, and
    // GetRoomInfo(0) below falls back to it.
    roomType = type;
    if (!playerMode) {
        if (uploadState) {
            DestroyOwned(uploadState);
        }
        ShowIntroImage();
    }
    if (!LoadPlaceholderPictures()) {
        AddLog(LOG_ERROR, L"[EnterRoomUI] the media-share background picture is missing");
        return FALSE;
    }
    if (!CreateRoomWindows()) {
        // Clears the windows made so far. As inRoom is still 0, no quit goes to the server and no
        // 330 event to the web pages; the reason 210 only reaches the log.
        LeaveRoom(210);
        return FALSE;
    }
    if (type != 8 && !playerMode) {
        const CRoomInfo *info = GetRoomInfo(0);
        if (!info) {
            AddLog(LOG_ERROR, L"[EnterRoomUI] no layout for room type %u", type);
            return FALSE;
        }
        if (!OpenMyCamera(info->normalSendWidth, info->normalSendHeight, FALSE, FALSE))
            return FALSE;
    }
    if (conn && !playerMode)
        conn->SetRoomChannel(static_cast<WORD>(myChannel), static_cast<WORD>(roomIndex));
    roomTypeChanging = 0;
    return TRUE;
}

// TRUE means the caller may leave now. FALSE covers a close already in progress, a memo not
// settled, a refusal by the user, and a server recording whose upload must finish first.
BOOL IConfDlg::ConfirmCloseRoom() {
    if (closePending)
        return FALSE;
    if (roomCtrl && roomCtrl->memoDlg && !roomCtrl->memoDlg->ConfirmSave())
        return FALSE;
    // The modal question lets messages through, so a second close request can arrive while it is
    // open; the flag turns that one away.
    closePending = 1;
    const wchar_t *key = playerMode                          ? L"IDS_PLAYER_CLOSE"
                         : roomCtrl && roomCtrl->pushSending ? L"IDS_MSG_PUSHSENDING_ROOMCLOSE"
                                                             : L"IDS_CONF_CLOSE";
    const int answer = ShowMessageModal(LoadText(key), 2, 0, 0);
    closePending = 0;
    if (answer != 1)
        return FALSE;
    // Only the low four bits count, so 0x12 is kind 2. Kinds 2 and 3 wait for the upload while an
    // MP4 recording runs.
    const uint32_t recordKind = confOption.U32(24) & 0xFu;
    if ((recordKind == 2 || recordKind == 3) && mp4Recording) {
        if (roomCtrl && roomCtrl->menu) {
            ::CheckMenuItem(roomCtrl->menu, CRoomCtrlDlg::kServerRecordItem, MF_BYCOMMAND | MF_UNCHECKED);
            ::EnableMenuItem(roomCtrl->menu, CRoomCtrlDlg::kServerRecordItem, MF_BYCOMMAND | MF_GRAYED);
        }
        if (conn && !IsRecordUploadDone()) {
            ::SetTimer(MainWindow(), TIMER_WAIT_RECORD, 1000, nullptr);
            ShowMessageModeless(1, LoadText(L"IDS_MSG_WAIT_FOR_SERVERRECORD_COMPLETE"), 0, MainWindow(), 0,
                                0xFFFF);
            // The user has agreed, but the close is put off. The flag stays set, so further
            // requests are turned away while the one second timer runs.
            closePending = 1;
            return FALSE;
        }
    }
    return TRUE;
}

// Serves a normal leave and a failed entry alike, so each window and the connection may be
// missing. The order matters: what needs the old state, such as the quit command and the stored
// position, comes before the resets, and what other parts are told comes after them.
void IConfDlg::LeaveRoom(UINT reason) {
    if (const CConfClientApp *app = GetConfClientApp(); app && app->hasStartupError)
        return;
    if (conn) {
        conn->PurgeInboundMedia();
        conn->ResetRoomState();
    }
    if (mouseHook) {
        ::UnhookWindowsHookEx(mouseHook);
        mouseHook = nullptr;
    }
    if (const HWND main = MainWindow()) {
        ::KillTimer(main, TIMER_CURSOR_HIDE);
        ::KillTimer(main, TIMER_CAM_REPEAT);
    }
    SetCursorVisible(TRUE);
    openChat = 1;
    layoutBusy = 0;
    agendaRequester = nullptr;
    frameRateMax = 30;
    voiceLogOpen = boardDataFlag = mp4Recording = autoRecordDone = autoMp4Done = 0;

    for (HMENU &menu : roomMenus)
        if (menu) {
            ::DestroyMenu(menu);
            menu = nullptr;
        }
    currentConf.Reset();
    desktopShareForAll = serverRecording = serverRecordRequested = mp4Recording = mp4RecordRequested = 0;
    mp4Writing = 0;
    ownSendWidth = ownSendHeight = 0;
    userPositionsReceived = 0;
    userPositions.clear();
    fullScreen = recordCaptureFull = roomReady = viewMode = confCreatedByMe = 0;
    ResetViewModeMemories(FALSE);
    CloseSplash();
    studentIds.clear();
    roomUserCount = 0;

    // Needs inRoom and roomIndex as they were, so it stands before both are reset. A live session
    // that never got into the room does neither branch.
    if (conn && !playerMode && inRoom) {
        AddLog(LOG_INFO, L"[CMD_CONF_QUIT] RoomIndex:%d", roomIndex);
        conn->SendConfQuit();
    } else if (playerMode) {
        DeleteDirectoryTree((programFolder + L"/skinplay").c_str());
    }
    for (CameraStateBlock *block : {&camState, &camState2}) {
        block->channelType.fill(0xFFFF);
        block->channelVideoStop.fill(0);
    }

    // Must run while the frame still exists, as must the maximised check below.
    if (!quitPending)
        SaveRoomWindowRect(TRUE);
    quitPending = 0;
    if (roomFrame && roomFrame->m_hWnd)
        roomMaximized = ::IsZoomed(roomFrame->m_hWnd) ? 1 : 0;
    // Width and height are stored, not right and bottom; the field order must match
    // LoadRoomPosition.
    WriteRegString(HKEY_CURRENT_USER, AppRegistryKey().c_str(), L"Room_Position",
                   classlib::Format(L"%d,%d,%d,%d,%d", roomMaximized, roomRect.left, roomRect.top,
                                    roomRect.right - roomRect.left, roomRect.bottom - roomRect.top)
                       .c_str());

    // inRoom is cleared before the windows go, yet the web event after the teardown still depends
    // on it, hence the copy.
    const bool wasInRoom = inRoom != 0;
    inRoom = 0;
    desktopSharer = 0xFFFF;
    viewerStartedFor = 0xFFFF;
    pendingConfCode.clear();

    if (roomFrame) {
        HideIf(videoView, videoView && videoView->floating);
        HideIf(floatingBoardTool, true);
        HideIf(roomFrame, true);
    }
    HideIf(myVideo, true);

    WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"Logout_State", 1);
    DestroyDSDlg();
    // These windows have the room frame as parent, so they go before DestroyRoomWindows destroys
    // it.
    DestroyOwned(videoView);
    CloseMyVideo();
    DestroyOwned(floatingBoardTool);
    DestroyOwned(mediaShareView);
    mediaShare.Reset();
    // CreateRoomWindows reads both flags; left set, they would give the next room panes it does
    // not offer.
    questionAvailable = secondVideoAvailable = 0;
    DestroyRoomWindows();
    WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"Logout_State", 0);

    if (wasInRoom)
        PostToWebWindows(WM_WEB_EVENT, 330, reason);
    AddLog(LOG_INFO, L"[LeaveRoom] reason %u", reason);
    // Cleared only now, because the quit and the clean-up of the player's folder above still
    // depend on it.
    playerMode = 0;
    if (g_pClientLog)
        g_pClientLog->SetQuiet(false);
    myChannel = chiefChannel = roomIndex = swapFrom = swapTo = -1;
    roomType = 0;
    roomMaxUsers = 0;
    dragging = agendaUploading = reservedConfFlag = 0;
    // Deleted after the room windows are gone; the null makes ShowRoomWindow build a fresh table
    // for the next room.
    delete roomUsers;
    roomUsers = nullptr;
    camControlUser = 0xFFFF;
    camControlPort = 0;
    camControlIsOwn = 1;
    windowStateFlags = {0, 0, 1, 0};
    ::SetPriorityClass(::GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    confState = 0;
    congestedAliveMs = 0;
    if (panelServer) {
        panelServer->ClearNewConfRoomType();
        panelServer->SendAckByte(0, "QUIT");
    }
    optionKeyCounts.fill(0);
    mediaShareBitrate = {};
    mediaShareMaxFps = {};
    mediaShareMaxSize = {};
    // The room's own options give way to the saved ones before ApplySystemOptions runs, so the
    // lobby does not keep the settings of the room just left.
    confOption = confOptionSaved;
    ApplySystemOptions();
    // Comes after inRoom is cleared, just as ShowRoomWindow makes the same call after setting it.
    TellMessengersRoom();
}

// What the room control window does with the choices of its File, View, Tool, Invite and
// Conference-call popups and with the buttons and posted commands that share their ids.
#include "RoomCtrlDlg.h"
#include "RoomCtrlMenus.h"

#include "board/EBookDlg.h"
#include "board/FileDialogs.h"
#include "board/PreviewDlg.h"
#include "board/RoomAgendaListDlg.h"
#include "media/MediaWindows.h"
#include "net/VLInterface.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "room/ManageToolDlg.h"
#include "room/MediaShareToolDlg.h"
#include "room/MemoDlg.h"
#include "room/RoomMainViewDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"
#include "classlib/WinApp.h"

#include <cderr.h>
#include <commdlg.h>

namespace {
IConfDlg *Session() {
    return g_pConfDlg;
}

bool HasControlRight() {
    const IConfDlg *s = Session();
    return s && s->HasControlRight(0xFFFF);
}

bool HasDrawRight() {
    const IConfDlg *s = Session();
    // The -1 test must come first: cast to WORD, -1 would ask about channel 65535.
    return s && s->roomUsers && s->myChannel != -1 &&
           s->roomUsers->GetDrawRight(static_cast<WORD>(s->myChannel));
}

// The media-share choices (bitrate, frame rate, send size) are the local sharer's: a share that
// another user plays or holds paused is not changed from here, nor anything in player mode.
bool MediaShareChoiceAllowed() {
    const IConfDlg *s = Session();
    if (!s || s->playerMode || s->myChannel == -1 || !s->HasMediaShareRight(static_cast<WORD>(s->myChannel)))
        return false;
    // Bits 2 and 3 both clear means no share is in progress, so the choice is open. If either is
    // set, the sharer's index at offset 4 must be the local user's.
    return (s->mediaShare.U32(0) & 0xCu) == 0 || s->mediaShare.U16(4) == s->localUser.userIndex;
}

bool MenuItemChecked(HMENU menu, UINT id) {
    // GetMenuState reports a missing item as all bits set, which would look checked, so that value
    // is ruled out before MF_CHECKED is tested.
    const UINT state = menu ? ::GetMenuState(menu, id, MF_BYCOMMAND) : static_cast<UINT>(-1);
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED);
}

void CheckItem(HMENU menu, UINT id, bool check) {
    if (menu)
        ::CheckMenuItem(menu, id, MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
}

void EnableItem(HMENU menu, UINT id, bool enable) {
    if (menu)
        ::EnableMenuItem(menu, id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

// A non-null result means the session, the frame and the board window all exist, so callers go on
// to use s->roomFrame directly. Fetch it again after anything that pumps messages, as
// OpenBoardDocument does after its dialog.
CBLBoard2 *RoomBoard() {
    IConfDlg *s = Session();
    return s && s->roomFrame && s->roomFrame->board.m_hWnd ? &s->roomFrame->board : nullptr;
}

// Posting lets the current menu command finish before the frame acts. Without a frame window the
// request is dropped.
void PostToFrame(UINT message, WPARAM wParam) {
    IConfDlg *s = Session();
    if (s && s->roomFrame && s->roomFrame->m_hWnd)
        ::PostMessageW(s->roomFrame->m_hWnd, message, wParam, 0);
}

// The German library prints with Ctrl+D; every other with Ctrl+P.
bool GermanLibrary() {
    // The language is judged by the path of the loaded resource library. The buffer is one
    // character longer than the size passed, so the text stays terminated even if the path is cut
    // off.
    wchar_t path[MAX_PATH + 1] = {};
    const HMODULE library = classlib::AfxGetResourceHandle();
    return library && ::GetModuleFileNameW(library, path, MAX_PATH) != 0 &&
           IConfDlg::ContainsText(path, L"Dialex_Ger");
}

std::wstring Trimmed(const std::wstring &text) {
    // Only spaces are cut, not tabs. Two spaces, "a b" and one more space give first = 2 and last
    // = 4, so three characters are kept. Text of spaces alone returns early, as the arithmetic
    // below needs a found position.
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

std::wstring ControlText(HWND window) {
    // The extra character leaves room for the terminator that GetWindowTextW writes. The second
    // resize cuts the string to the number of characters really copied, which also covers text
    // that shrank in between.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}
} // namespace

// Popup buttons refresh their items, track the menu, run the choice and then break to the common
// release of the button at the end. Direct commands return TRUE at once, and FALSE tells the
// caller that the id belongs to neither group.
BOOL CRoomCtrlDlg::OnMenuCommand(UINT id) {
    using roommenus::Popup;
    UINT chosen = 0;
    switch (id) {
    case IDC_RC_FILEMENU: {
        const IConfDlg *s = Session();
        const bool player = s && s->playerMode;
        // The last decimal digit of the level's low byte marks an observer, so levels 4, 14 and 24
        // all count.
        const bool observer = s && (s->localUser.userLevel & 0xFFu) % 10 == 4;
        const bool saveRight = (s && s->drawRightGranted) || HasControlRight();
        // Rights and transfers can change between two openings, so the items are set just before
        // the menu appears. Opening needs the draw right, while saving and printing need either
        // drawRightGranted or the control right.
        EnableItem(menu, IDM_RC_OPENFILE, transferIdle && !player && !observer && HasDrawRight());
        EnableItem(menu, IDM_RC_SAVE, saveRight);
        EnableItem(menu, IDM_RC_PRINT, saveRight);
        if ((chosen = TrackMenuButton(Popup::kFile, id)) != 0)
            OnFileMenuCommand(chosen);
        break;
    }
    case IDC_RC_VIEWMENU: {
        const IConfDlg *s = Session();
        // Panes can also float or dock through their own buttons, so the ticks are copied from the
        // panes each time instead of being kept by the menu.
        if (s && s->txtChat)
            CheckItem(menu, 32966, s->txtChat->poppedOut);
        if (s && s->userList)
            CheckItem(menu, 32967, s->userList->poppedOut);
        if (videoView)
            CheckItem(menu, 1389, videoView->floating);
        if (s && s->agendaList)
            CheckItem(menu, 1007, s->agendaList->poppedOut);
        if (s && s->ebook)
            CheckItem(menu, 1008, s->ebook->poppedOut);
        if ((chosen = TrackMenuButton(Popup::kView, id)) != 0)
            OnViewMenuCommand(chosen);
        break;
    }
    case IDC_RC_TOOLMENU: {
        const IConfDlg *s = Session();
        // The media-share lists are refreshed just when one of the two low option bits is set and
        // the view exists.
        if (s && s->mediaShareView && (s->confOption.U8(46) & 3u) != 0) {
            // Asked once and handed to all three lists, so they agree on whether the local user
            // may change the share.
            const BOOL m = MediaShareChoiceAllowed() ? TRUE : FALSE;
            UpdateMediaShareMenu();
            UpdateMediaShareBitrateChecks(s->mediaShareView->GetBitrateIndex(), m);
            UpdateMediaShareFpsChecks(roommenus::FpsToMenuId(s->mediaShareView->GetFrameRateLimit()), m);
            UpdateMediaShareSizeChecks(roommenus::SendSizeToMenuId(s->mediaShareView->GetSendSizeLimit()), m);
        }
        if ((chosen = TrackMenuButton(Popup::kTool, id)) != 0)
            OnToolMenuCommand(chosen);
        break;
    }
    case IDC_RC_INVITEMENU:
        chosen = TrackMenuButton(Popup::kInvite, id);
        // These two popups hand their choices to the frame as posted messages instead of to a
        // command method of this class.
        if (chosen == 32970)
            PostToFrame(WM_ROOM_SHOWINVITE, 0);
        else if (chosen == 32974)
            PostToFrame(WM_ROOM_CALLDLG, 0);
        break;
    case IDC_RC_CONFCALLMENU:
        if (TrackMenuButton(Popup::kConfCall, id) == 32979)
            PostToFrame(WM_ROOM_SHOWCONFCALL, 0);
        break;
    case IDC_RC_OPEN:
        OnOpenButton();
        return TRUE;
    case 1366:
        if (CBLBoard2 *board = RoomBoard())
            (void)board->Save(); // the board reports its own failures
        return TRUE;
    case 1367:
        if (CBLBoard2 *board = RoomBoard())
            (void)board->Print();
        return TRUE;
    case IDC_RC_BOARDWEB:
        OnBoardWebCommand();
        return TRUE;
    case IDC_RC_WEBDRAW:
        OnBoardWebDrawCommand();
        return TRUE;
    case IDM_RC_PREVIOUSPAGE:
        OnBackwardCommand();
        return TRUE;
    case IDM_RC_NEXTPAGE:
        OnForwardCommand();
        return TRUE;
    default:
        return FALSE;
    }
    // Reached by the popup branches alone, after the chosen command has run or the menu was
    // cancelled. Without it the button would stay held.
    HoldMenuButton(FALSE, 0);
    return TRUE;
}

// Open, save and print go through OnRoomHotKey, so the menu and the keyboard share one path.
void CRoomCtrlDlg::OnFileMenuCommand(UINT id) {
    IConfDlg *s = Session();
    switch (id) {
    case IDM_RC_OPENFILE:
        if (s)
            s->OnRoomHotKey('O');
        return;
    case IDM_RC_SAVE:
        if (s)
            s->OnRoomHotKey('S');
        return;
    case IDM_RC_PRINT:
        if (s)
            s->OnRoomHotKey(GermanLibrary() ? 'D' : 'P');
        return;
    case 32904: // memo
        // The window is created on first use. If that fails the object is deleted and the pointer
        // cleared, so choosing the item again makes a new attempt instead of using a window that
        // does not exist.
        if (!memoDlg) {
            memoDlg = new CMemoDlg(this);
            if (!memoDlg->Create()) {
                AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the memo window could not be created (%lu)",
                       ::GetLastError());
                delete memoDlg;
                memoDlg = nullptr;
                return;
            }
            CheckItem(menu, 32904, true);
            return;
        }
        // The menu tick serves as the visible state: ticked means hide, unticked means show.
        // ShowMemoWindow updates the tick to match.
        ShowMemoWindow(MenuItemChecked(menu, 32904) ? FALSE : TRUE);
        return;
    case IDM_RC_SERVERRECORD: {
        // A running MP4 recording keeps the item usable for a user without the control right.
        if (!s || !s->conn || !(HasControlRight() || s->mp4Recording))
            return;
        // The low four bits choose what is toggled: 1 the server recording, 2 the MP4 recording, 3
        // both. For example 0x13 & 15 is 3, so both run; other values do nothing.
        const uint32_t mode = s->confOption.U32(24) & 15u;
        if (mode == 1 || mode == 3)
            s->ToggleServerRecord();
        if (mode == 2 || mode == 3)
            s->ToggleMp4Record();
        return;
    }
    case IDM_RC_RECORD:
        OnRecordButton();
        return;
    case IDM_RC_PUSHFILE:
        OnPushFileCommand();
        return;
    case IDC_RC_CLOSE:
        OnCloseButton();
        return;
    default:
        return;
    }
}

void CRoomCtrlDlg::ShowMemoWindow(BOOL show) {
    if (memoDlg && memoDlg->m_hWnd) {
        ::ShowWindow(memoDlg->m_hWnd, show ? SW_SHOW : SW_HIDE);
        // SW_SHOW leaves a minimised window minimised, so a restore follows.
        if (show)
            ::ShowWindow(memoDlg->m_hWnd, SW_RESTORE);
    }
    CheckItem(menu, 32904, show != FALSE);
}

void CRoomCtrlDlg::OnOpenButton() {
    IConfDlg *s = Session();
    // One button serves two purposes, depending on the view: a media file here, board documents in
    // the others.
    if (s && s->viewMode == CRoomMainViewDlg::kViewMediaShare) {
        // The media-share view opens a media file, as its tool bar's own Open does.
        if (s->mediaShareView && s->mediaShareView->toolBar)
            s->mediaShareView->toolBar->OpenMediaFile(L"");
        else
            AddLog(LOG_ERROR, L"[CRoomCtrlDlg::OnOpenButton] no media-share tool bar to open a file with");
        return;
    }
    OpenBoardDocument();
}

void CRoomCtrlDlg::OpenBoardDocument() {
    IConfDlg *s = Session();
    CFileOpenDialog dialog(m_hWnd, L"", L"", filedialogs::FilterWithNuls(s ? s->boardDocumentFilter : L""));
    // The folder of the last opened document wins, then the session's save path, then an empty one
    // when there is no session.
    dialog.initialFolder = !lastDocumentFolder.empty() ? lastDocumentFolder
                           : s                         ? s->savePath
                                                       : std::wstring();
    if (dialog.DoModal() != IDOK) {
        // A plain cancel gives error 0 and stays silent. FNERR_BUFFERTOOSMALL means the selected
        // names did not fit the dialog's buffer, and the user is told so. The message box is
        // skipped without a session.
        if (::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL && s)
            s->ShowMessageModeless(1, s->LoadText(L"IDS_BOARD_OPENFILE"), 1, m_hWnd, 3, 0xFFFF);
        return;
    }
    // The dialog pumped messages: the room may be gone.
    s = Session();
    if (!s || !s->roomFrame)
        return;
    s->roomFrame->CloseVirtualPrinterDlg();
    s->roomFrame->ShowVirtualPrinterDlg();
    const std::vector<std::wstring> paths = dialog.GetPathNames();
    if (paths.empty())
        return;
    std::wstring folder = paths.front().substr(0, paths.front().find_last_of(L'\\') + 1);
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    if (folder != lastDocumentFolder)
        lastDocumentFolder = folder;
    // Looked up here rather than at the top, because the dialog and the printer windows ran in
    // between.
    CBLBoard2 *board = RoomBoard();
    if (!board)
        return;
    for (size_t i = 0; i < paths.size(); ++i) {
        // A batch is not opened as slide shows.
        if (i == 0 && paths.size() > 1)
            board->SetPptSlideShow(FALSE);
        // The last argument numbers the files of a batch from 1. Board documents are opened with
        // kind 3, web addresses elsewhere in this class with kind 1.
        board->OpenSource(Trimmed(paths[i]), 3, static_cast<short>(i + 1));
    }
}

void CRoomCtrlDlg::OnViewMenuCommand(UINT id) {
    IConfDlg *s = Session();
    switch (id) {
    case 1142:
        // The order matters: OnPreviewCommand reads this tick back as the wanted state, so it must
        // be flipped before the call.
        CheckItem(menu, 1142, !MenuItemChecked(menu, 1142));
        OnPreviewCommand();
        return;
    case 1426:
        if (s && s->manageTool)
            s->manageTool->RearrangeRoom(HasControlRight());
        return;
    case 32971:
        // The video pane does not change between floating and docked in player mode or in a
        // document room.
        if (s && !s->playerMode && videoView && !s->IsDocumentRoom())
            videoView->SetFloating(!videoView->floating);
        return;
    case IDC_RC_SHAREFLOATING:
        OnShareFloatingButton();
        return;
    case 1389:
        if (videoView && videoView->m_hWnd) {
            // BM_SETCHECK changes the mark without telling the parent, so the WM_COMMAND that a
            // real click would cause is sent afterwards.
            const HWND button = ::GetDlgItem(videoView->m_hWnd, CRoomVideoViewDlg::kPopOutButton);
            ::SendMessageW(
                button, BM_SETCHECK,
                ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
            ::SendMessageW(videoView->m_hWnd, WM_COMMAND, CRoomVideoViewDlg::kPopOutButton, 0);
        }
        return;
    case 1007:
    case 1008:
    case 32966:
    case 32967: {
        // Each pane floats or docks itself on its own button 1007 (the e-book navigator on 1008).
        classlib::CWnd *pane = !s            ? nullptr
                               : id == 1007  ? static_cast<classlib::CWnd *>(s->agendaList)
                               : id == 1008  ? static_cast<classlib::CWnd *>(s->ebook)
                               : id == 32966 ? static_cast<classlib::CWnd *>(s->txtChat)
                                             : static_cast<classlib::CWnd *>(s->userList);
        if (pane && pane->m_hWnd)
            ::SendMessageW(pane->m_hWnd, WM_COMMAND, id == 1008 ? 1008 : 1007, 0);
        return;
    }
    case 32965:
        if (presentation)
            return;
        // The main view is restored before the room window is switched. The bar then gets a
        // WM_SIZE with its own current size, which reruns its layout without resizing it.
        RestoreMainView();
        if (s)
            s->ShowRoomWindow(FALSE);
        if (m_hWnd) {
            RECT rect{};
            ::GetWindowRect(m_hWnd, &rect);
            ::SendMessageW(m_hWnd, WM_SIZE, 0, MAKELPARAM(rect.right - rect.left, rect.bottom - rect.top));
        }
        return;
    case IDM_RC_VIEW_VIDEO:
    case IDM_RC_VIEW_BOARD:
    case IDM_RC_VIEW_MEDIASHARE:
    case IDM_RC_VIEW_QUESTION:
    case IDM_RC_VIEW_SECONDVIDEO:
        OnViewModeButton(id);
        return;
    case IDM_RC_PRESENTATION:
        // A holder of the control right or the draw right passes TRUE, FALSE; other users pass
        // FALSE, TRUE. Unlike the bar's button, this entry counts the draw right and does not look
        // at player mode.
        if (HasControlRight())
            TogglePresentationMode(TRUE, FALSE);
        else
            TogglePresentationMode(HasDrawRight(), !HasDrawRight());
        return;
    case IDM_RC_ROOMTYPE: {
        // The View button is released before the next popup opens at the cursor, since
        // OnMenuCommand would otherwise release it after that popup has closed.
        HoldMenuButton(FALSE, 0);
        POINT at{};
        ::GetCursorPos(&at);
        ShowRoomTypePopup(at.x, at.y, FALSE);
        return;
    }
    case IDM_RC_PREVIOUSPAGE:
        OnBackwardCommand();
        return;
    case IDM_RC_NEXTPAGE:
        OnForwardCommand();
        return;
    default:
        LogNotAvailable(L"CRoomCtrlDlg", classlib::Format(L"View item %u: its pane is not built yet", id));
        return;
    }
}

void CRoomCtrlDlg::OnPreviewCommand() {
    // Hands over the preview pointer together with the tick, which the caller has already set to
    // the wanted state.
    CPreviewDlg::Toggle(preview, MenuItemChecked(menu, 1142));
}

// The id ranges are tested first and each returns on its own, so an id in a range that is refused
// does not fall through to the switch and its log entry.
void CRoomCtrlDlg::OnToolMenuCommand(UINT id) {
    IConfDlg *s = Session();
    if (id >= 20013 && id <= 20019) {
        // These commands need just the media-share right. Unlike the three choices below, they are
        // not held back because another user is sharing.
        if (s && s->mediaShareView && s->myChannel != -1 &&
            s->HasMediaShareRight(static_cast<WORD>(s->myChannel)))
            s->mediaShareView->OnMediaCommand(id);
        return;
    }
    if (id >= roommenus::kFirstBitrateId && id < roommenus::kFirstBitrateId + roommenus::kMaxBitrates) {
        // The id range covers kMaxBitrates entries, but the list may hold fewer: with three
        // bitrates, index 3 lies in the range and is refused here.
        if (s && s->mediaShareView && id - roommenus::kFirstBitrateId < mediaShareBitrates.size() &&
            MediaShareChoiceAllowed()) {
            // The index is remembered, then applied to the view, then ticked, so the menu matches
            // the view right after the choice.
            mediaShareBitrateIndex = id - roommenus::kFirstBitrateId;
            s->mediaShareView->SelectBitrate(static_cast<uint16_t>(mediaShareBitrateIndex));
            UpdateMediaShareBitrateChecks(static_cast<WORD>(mediaShareBitrateIndex), TRUE);
        }
        return;
    }
    if (id >= 32995 && id <= 32998) {
        if (s && s->mediaShareView && MediaShareChoiceAllowed()) {
            // MenuIdToFps turns the item into a limit. OnMenuCommand converts the other way with
            // FpsToMenuId when it ticks the menu on opening.
            s->mediaShareView->SetFrameRateLimit(roommenus::MenuIdToFps(id));
            UpdateMediaShareFpsChecks(id, TRUE);
        }
        return;
    }
    if (id >= 32999 && id <= 33001) {
        if (s && s->mediaShareView && MediaShareChoiceAllowed()) {
            s->mediaShareView->SetSendSizeLimit(roommenus::MenuIdToSendSize(id));
            UpdateMediaShareSizeChecks(id, TRUE);
        }
        return;
    }
    switch (id) {
    case 32918:
        ToggleSettingDlg();
        return;
    case 1139:
        // As with the room-type popup, the held button is let go before another menu is tracked.
        HoldMenuButton(FALSE, 0);
        ShowShareTargetMenu(TRUE, TRUE);
        return;
    case IDM_RC_CAPTURE:
        BeginWindowCapture(TRUE);
        return;
    case 32975:
        PostToFrame(WM_ROOM_SHOWCONFINFO, 0);
        return;
    case IDC_RC_BOARDWEB:
        OnBoardWebCommand();
        return;
    case IDC_RC_WEBDRAW:
        OnBoardWebDrawCommand();
        return;
    case IDM_RC_PROPERTY:
        ToggleRoomPropertyDlg();
        return;
    case 32819:
        // The camera's own settings page is modal; the flag lets a room shut from outside close it.
        cameraPageOpen = TRUE;
        if (s && s->myVideo && s->myVideo->m_hWnd)
            s->myVideo->SendControl().ShowPropertyPage();
        cameraPageOpen = FALSE;
        return;
    case 32910: // student management
        // The tick says whether the pane is shown now, so its opposite is requested. The tick
        // itself is not changed here.
        if (s && s->roomFrame)
            s->roomFrame->ShowStudentManagement(MenuItemChecked(menu, 32910) ? FALSE : TRUE);
        return;
    case IDM_RC_LECTURE_START:
    case IDM_RC_LECTURE_END: {
        CheckItem(menu, id, true);
        // The time limit, low byte first, is sent back unchanged beside the new state: bytes 90
        // and 0 give 90 minutes. State 1 starts the lecture and 100 ends it, the same values the
        // room clock reads from the record.
        const uint16_t value =
            s ? static_cast<uint16_t>(s->confStateRecord[2] | s->confStateRecord[3] << 8) : 0;
        if (s && s->conn)
            s->conn->SendConfState(id == IDM_RC_LECTURE_START ? 1 : 100, value);
        return;
    }
    default:
        LogNotAvailable(L"CRoomCtrlDlg", classlib::Format(L"Tool item %u: its window is not built yet", id));
        return;
    }
}

// Works as a toggle: on a web page it returns to the selected agenda page, otherwise it opens the
// address in the box. A non-null board also guarantees s->roomFrame.
void CRoomCtrlDlg::OnBoardWebCommand() {
    IConfDlg *s = Session();
    CBLBoard2 *board = RoomBoard();
    if (!s || !board)
        return;
    // The frame and the board each keep a mode, and either one saying web page is enough to go
    // back.
    if (s->roomFrame->boardMode == 1 || board->GetMode() == 1) {
        if (s->agendaList && s->agendaList->m_hWnd) {
            // With nothing selected the tree gives a negative id, and page 0 is taken instead. The
            // bar's handle goes along as the sender.
            const int selected = s->agendaList->tree.GetSelectedItemId();
            ::SendMessageW(s->agendaList->m_hWnd, WM_FOLDERTREE_SELECT,
                           static_cast<WPARAM>(selected < 0 ? 0 : selected),
                           reinterpret_cast<LPARAM>(m_hWnd));
        }
        return;
    }
    const HWND box = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_RC_URLBOX) : nullptr;
    std::wstring address = box ? ControlText(box) : std::wstring();
    // Must be set before the blank page replaces an empty address, because it records whether the
    // user really entered one.
    forceNotify = address.empty() ? FALSE : TRUE;
    if (address.empty())
        address = L"about:blank";
    board->OpenSource(address, 1, 1);
    if (box)
        ::SetFocus(box);
    // Sends the bar its own current size so that its controls are laid out again after the switch.
    RECT rect{};
    if (m_hWnd && ::GetWindowRect(m_hWnd, &rect))
        ::SendMessageW(m_hWnd, WM_SIZE, 0, MAKELPARAM(rect.right - rect.left, rect.bottom - rect.top));
}

void CRoomCtrlDlg::OnBoardWebDrawCommand() {
    IConfDlg *s = Session();
    CBLBoard2 *board = RoomBoard();
    const HWND box = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_RC_URLBOX) : nullptr;
    const std::wstring address = box ? ControlText(box) : std::wstring();
    // Drawing needs a real page, so an empty box and the blank page in any letter case are
    // refused. A non-empty address also proves that the box and the bar window exist, which the
    // calls below rely on.
    if (!s || !board || address.empty() || ::lstrcmpiW(address.c_str(), L"about:blank") == 0)
        return;
    ::ShowWindow(box, SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_WEBDRAW), SW_HIDE);
    SetButtonCheck(IDC_RC_BOARDWEB, FALSE);
    CheckItem(menu, IDC_RC_BOARDWEB, false);
    // Raised before OpenSource, so whatever that call sets off already finds the flag set.
    s->roomFrame->webDrawPending = TRUE;
    board->OpenSource(L"", 2, 1);
}

void CRoomCtrlDlg::OnBackwardCommand() {
    IConfDlg *s = Session();
    // Paging needs the control or draw right, the board view and a live agenda window.
    // OnForwardCommand applies the same conditions, so change both together.
    if (!s || !(HasControlRight() || HasDrawRight()) || s->viewMode != CRoomMainViewDlg::kViewBoard ||
        !s->agendaList || !s->agendaList->m_hWnd)
        return;
    const int page = s->agendaList->tree.GetSelectedItemId() - 1;
    // On page 0, or with nothing selected, the result is negative and nothing is posted. The tree
    // selection is not changed here; the agenda window is asked to do it.
    if (page >= 0)
        ::PostMessageW(s->agendaList->m_hWnd, WM_FOLDERTREE_SELECT, static_cast<WPARAM>(page),
                       reinterpret_cast<LPARAM>(m_hWnd));
}

void CRoomCtrlDlg::OnForwardCommand() {
    IConfDlg *s = Session();
    if (!s || !(HasControlRight() || HasDrawRight()) || s->viewMode != CRoomMainViewDlg::kViewBoard ||
        !s->agendaList || !s->agendaList->m_hWnd)
        return;
    const int page = s->agendaList->tree.GetSelectedItemId() + 1;
    // With five pages, going on from page 3 requests page 4, while from page 4 the result 5 is
    // refused. With nothing selected (-1) it requests page 0.
    if (page < s->agendaList->tree.GetPageCount())
        ::PostMessageW(s->agendaList->m_hWnd, WM_FOLDERTREE_SELECT, static_cast<WPARAM>(page),
                       reinterpret_cast<LPARAM>(m_hWnd));
}

void CRoomCtrlDlg::AddUrlToHistory(const std::wstring &url) {
    const HWND box = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_RC_URLBOX) : nullptr;
    if (!box)
        return;
    // Starting at -1 searches the whole list. The match covers the full text but ignores case, so
    // an address differing only in capitals counts as known. A known address is selected where it
    // stands; a new one goes to the top.
    const LRESULT found = ::SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(url.c_str()));
    if (found != CB_ERR) {
        ::SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    } else {
        ::SendMessageW(box, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(url.c_str()));
        ::SendMessageW(box, CB_SETCURSEL, 0, 0);
    }
    // Each call adds at most one entry, so removing the bottom one is enough to stay within
    // kUrlHistoryMax.
    const LRESULT count = ::SendMessageW(box, CB_GETCOUNT, 0, 0);
    if (count > static_cast<LRESULT>(kUrlHistoryMax))
        ::SendMessageW(box, CB_DELETESTRING, static_cast<WPARAM>(count - 1), 0);
    const IConfDlg *s = Session();
    // Moves the focus out of the address box, so that following keys reach the frame instead of
    // the typing field.
    if (s && s->roomFrame && s->roomFrame->m_hWnd)
        ::SetFocus(s->roomFrame->m_hWnd);
}

void CRoomCtrlDlg::OnUrlSelected() {
    IConfDlg *s = Session();
    CBLBoard2 *board = RoomBoard();
    const HWND box = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_RC_URLBOX) : nullptr;
    // A selection made while no typing field has the focus opens nothing.
    if (!s || !board || !box || !s->roomFrame->IsEditWindow(::GetFocus()))
        return;
    // The entry is read from the list by its index, because the edit part of a combo box can still
    // hold the old text while the selection changes.
    const LRESULT sel = ::SendMessageW(box, CB_GETCURSEL, 0, 0);
    std::wstring text;
    if (sel != CB_ERR) {
        const LRESULT length = ::SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
        if (length > 0) {
            // CB_GETLBTEXTLEN does not count the terminator that CB_GETLBTEXT writes, so one more
            // character is reserved and then cut off.
            text.assign(static_cast<size_t>(length) + 1, L'\0');
            ::SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(sel),
                           reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<size_t>(length));
        }
    }
    // An empty entry, or no selection at all, opens the blank page.
    board->OpenSource(text.empty() ? L"about:blank" : text, 1, 1);
}

// Returns TRUE when the key is used up here; FilterBarMessage then reports it as eaten.
BOOL CRoomCtrlDlg::FilterBarKey(const MSG &msg) {
    IConfDlg *s = Session();
    const WPARAM key = msg.wParam;
    // A key goes to the window with the focus: the message's window is the typing field.
    const bool typing = s && s->roomFrame && s->roomFrame->IsEditWindow(msg.hwnd);
    // Outside a typing field the space bar is swallowed, because a focused button would take it as
    // a click.
    if (key == VK_SPACE)
        return typing ? FALSE : TRUE;
    if (key != VK_RETURN || !typing)
        return FALSE;
    const HWND box = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_RC_URLBOX) : nullptr;
    const std::wstring address = box ? ControlText(box) : std::wstring();
    if (CBLBoard2 *board = RoomBoard())
        board->OpenSource(address.empty() ? L"about:blank" : address, 1, 1);
    // Enter is used up even when there is no board to open the page on, so the dialog does not
    // treat it as a press of its default button.
    return TRUE;
}

// The room frame's handling of the whiteboard control's events and of the web browser the board
// shows pages in: board data to the server, the transfer-state bar, errors, zoom and tool
// feedback, keys, and the browser's navigation. User-interface thread (the control's sink).
#include "RoomMainViewDlg.h"

#include "board/EBookDlg.h"
#include "board/RoomAgendaListDlg.h"
#include "board/FileUploadStateDlg.h"
#include "board/FloatingBoardToolDlg.h"
#include "board/PreviewDlg.h"
#include "board/VirtualPrinterDlg.h"
#include "media/MediaWindows.h"
#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "room/RoomCtrlDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"

#include <cstring>
#include <cwctype>

namespace {
IConfDlg *Session() {
    return g_pConfDlg;
}

bool HasControlRight() {
    const IConfDlg *s = Session();
    return s && s->HasControlRight(0xFFFF);
}

bool OwnDrawRight() {
    const IConfDlg *s = Session();
    // -1 has to be ruled out before the cast: as a WORD it would become 65535 and ask for that
    // channel's right.
    return s && s->roomUsers && s->myChannel != -1 &&
           s->roomUsers->GetDrawRight(static_cast<WORD>(s->myChannel));
}

// Works on its own copy, so the caller's address keeps its case; NavigationAllowed uses the result
// for comparing only.
std::wstring Lower(std::wstring text) {
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(::towlower(c));
    return text;
}
} // namespace

// ---------------------------------------------------------------------- messages

bool CRoomMainViewDlg::OnBoardMessage(UINT message, WPARAM wParam, LPARAM, LRESULT &result) {
    // True means the message was handled here, with 0 as its result; false leaves it to the
    // caller.
    switch (message) {
    case WM_ROOM_BOARDPROGRESS:
        if (uploadStateDlg && uploadStateDlg->m_hWnd)
            ::SendMessageW(uploadStateDlg->m_hWnd, WM_TRANSFER_PROGRESS, wParam, 0);
        result = 0;
        return true;
    case WM_ROOM_CLOSEUPLOADSTATE:
        if (uploadStateDlg) {
            // The member is cleared before the window goes, so a board event that arrives during
            // DestroyWindow finds no bar. The bar is deleted here, unlike the print view, which
            // deletes itself.
            CFileUploadStateDlg *bar = uploadStateDlg;
            uploadStateDlg = nullptr;
            bar->DestroyWindow();
            delete bar;
        }
        if (m_hWnd)
            ::SetFocus(m_hWnd);
        result = 0;
        return true;
    default:
        return false;
    }
}

void CRoomMainViewDlg::CloseVirtualPrinterDlg() {
    if (!printView)
        return;
    // The window clears both pointers and deletes itself as it goes.
    CVirtualPrinterDlg *view = printView;
    // Both pointers are dropped before DestroyWindow, so code that runs during it cannot reach the
    // dying view through them. The session's pointer is cleared only if it still names this view.
    printView = nullptr;
    if (IConfDlg *s = Session(); s && s->printView == view)
        s->printView = nullptr;
    view->DestroyWindow();
}

// Lays the 26-pixel bar along the bottom, to the right of the side pane. In a client area of 1000
// by 700 without a side pane, the normal layout puts it at x 7, y 669, 987 wide, which leaves 6
// pixels on the right and 5 below. The full layout puts it at x 6, y 674, flush with the bottom,
// and takes its width from the screen instead of the client area.
void CRoomMainViewDlg::PlaceUploadStateBar(BOOL full) {
    const IConfDlg *s = Session();
    if (!uploadStateDlg || !uploadStateDlg->m_hWnd || !m_hWnd || (s && s->playerMode))
        return;
    const int side = s && s->sidePaneShown ? kSidePaneWidth : 0;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Placing the bar also decides whether it is seen: outside the board view, or without a
    // session, the same call hides it.
    const UINT show = s && s->viewMode == kViewBoard ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    if (full)
        ::SetWindowPos(uploadStateDlg->m_hWnd, HWND_TOP, side + 6, client.bottom - 26,
                       ::GetSystemMetrics(SM_CXSCREEN) - side - 6, 26, show | SWP_NOACTIVATE);
    else
        ::SetWindowPos(uploadStateDlg->m_hWnd, HWND_TOP, side + 7, client.bottom - 31,
                       client.right - side - 13, 26, show | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------------- board events

void CRoomMainViewDlg::OnBoardSendData(long length, const void *data) {
    IConfDlg *s = Session();
    // Checked before the cast to UINT below, where a negative length would turn into a huge one.
    if (length <= 0 || !data) {
        AddLog(LOG_ERROR, L"[Conference Board] board data of %ld bytes without data; dropped", length);
        return;
    }
    if (s && s->conn)
        s->conn->SendBoardData(static_cast<const BYTE *>(data), static_cast<UINT>(length), 1);
}

void CRoomMainViewDlg::OnBoardUploadComplete() {
    OnBoardTransferEnd();
}

// Reverses what OnBoardTransferStart set up: the board counts as ready again and the bar goes. The
// message is sent, not posted, so the bar is deleted by the time this returns.
void CRoomMainViewDlg::OnBoardTransferEnd() {
    if (IConfDlg *s = Session(); s && s->roomCtrl)
        s->roomCtrl->SetBoardReady(TRUE);
    if (m_hWnd)
        ::SendMessageW(m_hWnd, WM_ROOM_CLOSEUPLOADSTATE, 0, 0);
}

// Maps the control's error code to a text key. Code 6 and codes outside 0 to 8 give an empty key,
// for which OnBoardError looks up no text.
const wchar_t *CRoomMainViewDlg::BoardErrorKey(short code) {
    switch (code) {
    case 0:
        return L"IDS_PLAY_FILEREADFAIL";
    case 1:
        return L"IDMS_BOARD_UNSUPPORT";
    case 2:
        return L"IDMS_BOARD_UPLOCK";
    case 3:
        return L"IDMS_BOARD_COPYFAIL";
    case 4:
        return L"IDMS_BOARD_OVERFLOWPAGE";
    case 5:
        return L"IDMS_BOARD_OPENFAIL_ACCESS_DENIED";
    case 7:
        return L"IDMS_BOARD_CHANGEORDERFAIL";
    case 8:
        return L"IDMS_BOARD_RENAMEFAIL";
    default:
        return L"";
    }
}

void CRoomMainViewDlg::OnBoardError(short code) {
    IConfDlg *s = Session();
    CloseVirtualPrinterDlg();
    // A transfer that already counted keeps its bar.
    if (uploadStateDlg && uploadStateDlg->total == 0 && m_hWnd)
        ::SendMessageW(m_hWnd, WM_ROOM_CLOSEUPLOADSTATE, 0, 0);
    // The code is logged even when there is no session or no key, then with an empty text; only
    // the message window needs the session.
    const wchar_t *key = BoardErrorKey(code);
    const std::wstring text = s && *key ? s->LoadText(key) : std::wstring();
    AddLog(LOG_ERROR, L"[Conference Board] %s (%d)", text.c_str(), static_cast<int>(code));
    if (s)
        s->ShowMessageModeless(1, text, 1, m_hWnd, 3, 0xFFFF);
}

void CRoomMainViewDlg::OnBoardTransferStart(BOOL isDownload) {
    IConfDlg *s = Session();
    // Remembered for OnBoardTransferSize, which is not told the direction and closes the print
    // view for uploads only.
    download = isDownload;
    // The old bar has to go before the pointer is overwritten below. SendMessage returns only
    // after OnBoardMessage has deleted it and cleared the pointer.
    if (uploadStateDlg && m_hWnd)
        ::SendMessageW(m_hWnd, WM_ROOM_CLOSEUPLOADSTATE, 0, 0);
    // An upload only hides the print view at this point; it is closed when the size arrives.
    if (!isDownload && printView && printView->m_hWnd)
        ::ShowWindow(printView->m_hWnd, SW_HIDE);
    if (s)
        board.SetPptSlideShow(s->pptSlideShow ? TRUE : FALSE);
    if (s && s->roomCtrl)
        s->roomCtrl->SetBoardReady(FALSE);
    uploadStateDlg = new CFileUploadStateDlg(0, isDownload, this);
    if (!uploadStateDlg->Create()) {
        AddLog(LOG_ERROR, L"[CRoomMainViewDlg] the transfer-state bar could not be created (%lu)",
               ::GetLastError());
        // With the pointer back at null, the size, file and progress handlers simply skip the bar.
        delete uploadStateDlg;
        uploadStateDlg = nullptr;
        return;
    }
    PlaceUploadStateBar(presentationMode);
}

void CRoomMainViewDlg::OnBoardTransferSize(long total) {
    if (!download)
        CloseVirtualPrinterDlg();
    if (uploadStateDlg)
        uploadStateDlg->Begin(total);
}

void CRoomMainViewDlg::OnBoardTransferFile(long index, long count) {
    if (uploadStateDlg)
        uploadStateDlg->SetFileCount(index, count);
}

// Takes the way through the frame's own message, where OnBoardMessage passes the count on if the
// bar has a window.
void CRoomMainViewDlg::OnBoardTransferProgress(long done) {
    if (m_hWnd)
        ::SendMessageW(m_hWnd, WM_ROOM_BOARDPROGRESS, static_cast<WPARAM>(done), 0);
}

void CRoomMainViewDlg::OnBoardAgendaItems(short mode, const void *item) {
    AddLog(LOG_DEBUG, L"[Conference Board] agenda items, mode %d", static_cast<int>(mode));
    // One rule for both page lists: a record that names no file (the bare start or end of a
    // rebuild) is no item of either; modes 1 and 2 still open and close the rebuild.
    AgendaItemRecord record;
    // Copies a fixed number of bytes, so a non-null item must point to a whole record. The copy is
    // local: the pointer handed on below is good only until this method returns.
    if (item)
        std::memcpy(record.bytes, item, sizeof(record.bytes));
    const AgendaItemRecord *named = item && !record.FileName().empty() ? &record : nullptr;
    if (IConfDlg *s = Session(); s && s->agendaList)
        s->agendaList->AddAgendaItems(mode, named);
    if (IConfDlg *s = Session(); s && s->roomCtrl && s->roomCtrl->preview)
        s->roomCtrl->preview->OnAgendaChanged(mode, named);
    // OnBoardModeChanged leaves out its refresh while this flag is set; it is made up for here,
    // once, after both lists have had the item. The flag is cleared first, so a mode change set
    // off by the refresh is treated normally.
    if (webDrawPending) {
        webDrawPending = FALSE;
        IConfDlg *s = Session();
        if (s && s->roomCtrl) {
            s->roomCtrl->UpdateControlStates();
            IConfDlg::SendOwnSize(s->roomCtrl);
        }
        if (s && s->floatingBoardTool)
            s->floatingBoardTool->RefreshState();
    }
}

void CRoomMainViewDlg::OnBoardAgendaItemDeleted(long index) {
    AddLog(LOG_DEBUG, L"[Conference Board] agenda item %ld deleted", index);
    IConfDlg *s = Session();
    // Without the agenda list the preview's page list is left alone too, as the method ends here.
    if (!s || !s->agendaList)
        return;
    // Index 0 asks for the names queued by the delete; any other is a page gone.
    if (index == 0)
        s->agendaList->FlushPendingNames();
    else
        s->agendaList->tree.DeleteItemByIndex(static_cast<int>(index), FALSE);
    if (index != 0 && s->roomCtrl && s->roomCtrl->preview)
        s->roomCtrl->preview->PageList().DeleteItemByIndex(static_cast<int>(index), FALSE);
}

void CRoomMainViewDlg::OnBoardItemRenamed(const void *record) {
    if (IConfDlg *s = Session(); s && s->agendaList && record)
        s->agendaList->tree.RenameItem(record);
    if (IConfDlg *s = Session(); s && s->roomCtrl && s->roomCtrl->preview && record)
        s->roomCtrl->preview->PageList().DropDown().RenameItem(record);
}

void CRoomMainViewDlg::OnBoardPageChanged(long page) {
    AddLog(LOG_DEBUG, L"[Conference Board] page %ld shown", page);
    IConfDlg *s = Session();
    if (s && s->agendaList)
        s->agendaList->SetCurrentPage(static_cast<int>(page));
    // The page matters to the room control window's states only in board mode 6, the mode
    // OnBoardKeyDown also requires.
    if (s && s->roomCtrl && board.GetMode() == 6)
        s->roomCtrl->UpdateControlStates();
}

// Brings the room control window and the tool palette in line with the board's new mode, where
// mode 1 is the web page. The old mode comes from boardMode, so it must be read before that is
// overwritten. Going from 6 to 1 checks the web button and enables the address box, from 1 to 6
// unchecks the button, and 6 to 6 changes neither.
void CRoomMainViewDlg::OnBoardModeChanged(const std::wstring &, short mode) {
    IConfDlg *s = Session();
    const int old = boardMode;
    CRoomCtrlDlg *ctrl = s ? s->roomCtrl : nullptr;
    CFloatingBoardToolDlg *palette = s ? s->floatingBoardTool : nullptr;
    if (ctrl && ctrl->m_hWnd) {
        // Either right is enough to keep the web controls usable.
        const bool rights = HasControlRight() || OwnDrawRight();
        if (old == 1 && mode != 1) {
            ::CheckDlgButton(ctrl->m_hWnd, IDC_RC_BOARDWEB, BST_UNCHECKED);
            if (ctrl->menu)
                ::CheckMenuItem(ctrl->menu, IDC_RC_BOARDWEB, MF_BYCOMMAND | MF_UNCHECKED);
            if (palette)
                palette->SetCollapsed(mode, static_cast<short>(old));
        } else if (mode == 1 && old != 1) {
            ::CheckDlgButton(ctrl->m_hWnd, IDC_RC_BOARDWEB, BST_CHECKED);
            if (ctrl->menu) {
                ::CheckMenuItem(ctrl->menu, IDC_RC_BOARDWEB, MF_BYCOMMAND | MF_CHECKED);
                ::EnableMenuItem(ctrl->menu, IDC_RC_WEBDRAW, MF_BYCOMMAND | MF_ENABLED);
            }
            ::EnableWindow(::GetDlgItem(ctrl->m_hWnd, IDC_RC_URLBOX), TRUE);
            if (palette)
                palette->SetCollapsed(1, static_cast<short>(old));
        }
        // Has to follow the branches above: entering mode 1 enables the web drawing item and the
        // address box, and for a user without rights this grays the one and hides the other again.
        if (!rights) {
            if (ctrl->menu)
                ::EnableMenuItem(ctrl->menu, IDC_RC_WEBDRAW, MF_BYCOMMAND | MF_GRAYED);
            ::EnableWindow(::GetDlgItem(ctrl->m_hWnd, IDC_RC_BOARDWEB), FALSE);
            ::ShowWindow(::GetDlgItem(ctrl->m_hWnd, IDC_RC_URLBOX), SW_HIDE);
        }
    }
    // Stored even without a room control window, and before UpdateControlStates, so that whatever
    // reads boardMode during the refresh sees the new mode.
    boardMode = mode;
    // While web drawing is pending, the refresh is left to OnBoardAgendaItems, which also clears
    // the flag.
    if (!webDrawPending) {
        if (ctrl) {
            ctrl->UpdateControlStates();
            // The address box and the web buttons live only in the web page's bar.
            if (mode == 1 || old == 1)
                IConfDlg::SendOwnSize(ctrl);
        }
        if (palette)
            palette->RefreshState();
    }
    if (m_hWnd)
        ::UpdateWindow(m_hWnd);
}

void CRoomMainViewDlg::OnBoardGetText(const std::wstring &key, const classlib::EventTextBuffer &text) {
    IConfDlg *s = Session();
    if (key.empty() || !s)
        return;
    // The control sized the buffer; Fill never writes past it.
    if (!text.Fill(s->LoadText(key.c_str())))
        AddLog(LOG_ERROR, L"[Conference Board] text %s asked for without a buffer", key.c_str());
}

// Answers the control's question for a page entry of the e-book window's combo box. Without that
// window or the box, the buffer is left untouched.
void CRoomMainViewDlg::OnBoardGetEbookPageText(long index, const classlib::EventTextBuffer &text) {
    IConfDlg *s = Session();
    if (!s || !s->ebook || !s->ebook->m_hWnd)
        return;
    const HWND list = ::GetDlgItem(s->ebook->m_hWnd, 1447);
    if (!list)
        return;
    std::wstring entry;
    // Index -1 asks for the text the box shows now; other values are zero-based list entries.
    if (index == -1) {
        entry.assign(static_cast<size_t>(::GetWindowTextLengthW(list)) + 1, L'\0');
        // The extra unit makes room for the terminator. GetWindowTextLengthW may report more than
        // is really there, so the number of units copied sets the final length.
        entry.resize(
            static_cast<size_t>(::GetWindowTextW(list, entry.data(), static_cast<int>(entry.size()))));
    } else {
        const LRESULT length = ::SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
        // The box gives CB_ERR for an index it does not have; nothing is filled in then.
        if (length == CB_ERR)
            return;
        entry.assign(static_cast<size_t>(length) + 1, L'\0');
        ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(entry.data()));
        entry.resize(static_cast<size_t>(length));
    }
    // Drops the leading run of the characters p, a, g, e and space, so "page 12" becomes "12". If
    // the entry holds nothing else, the search gives npos and erase empties it.
    entry.erase(0, entry.find_first_not_of(L"page "));
    text.Fill(entry.size() == std::wstring::npos ? std::wstring() : entry);
}

void CRoomMainViewDlg::OnBoardPrintScroll(BOOL range, long value) {
    if (printView)
        printView->SetPageScroll(range, value);
}

void CRoomMainViewDlg::OnBoardPrintState(BOOL converting, long page, long pages, long document,
                                         long documents, BOOL flag, short rotationLock) {
    // The same event serves two windows: during conversion the page count goes to the transfer
    // bar, otherwise the position goes to the print view's label.
    if (converting) {
        if (uploadStateDlg)
            uploadStateDlg->ShowPrinterConvert(page, pages);
    } else if (printView) {
        printView->UpdateDocPageLabel(page, pages, document, documents, flag, rotationLock);
    }
}

void CRoomMainViewDlg::OnBoardPrintViewOpen(short status) {
    if (status == 0)
        ShowVirtualPrinterDlg();
}

void CRoomMainViewDlg::OnBoardZoomChanged(BOOL flag, short zoom, short value) {
    IConfDlg *s = Session();
    CRoomCtrlDlg *ctrl = s ? s->roomCtrl : nullptr;
    // Besides 10 to 300, only the special values 4096 and 8192 are taken, each of which has its
    // own menu item below. A zoom of 5 or 500 is ignored altogether, value included.
    if (!ctrl || !(zoom == 4096 || zoom == 8192 || (zoom >= 10 && zoom <= 300)))
        return;
    if (value > 0)
        ctrl->OnBoardZoomChanged(static_cast<uint16_t>(value));
    // With the flag set, only value has been passed on; the menu's check mark stays where it was.
    if (flag)
        return;
    struct Item {
        short zoom;
        UINT id;
    };
    static const Item kItems[] = {{25, 32941},  {50, 32942},  {75, 32943},  {100, 32944},  {125, 32945},
                                  {150, 32946}, {200, 32947}, {300, 32948}, {4096, 32949}, {8192, 32950}};
    // Stays the custom item unless the table has the exact zoom: 100 gives 32944, while 110 finds
    // no entry and is checked as custom.
    UINT item = IDM_RC_ZOOM_CUSTOM;
    for (const Item &i : kItems)
        if (i.zoom == zoom)
            item = i.id;
    // The first call, with zeros and TRUE, goes before the second, which checks the chosen item;
    // swapped, it would run over the new mark.
    ctrl->SetZoomCheck(0, 0, 0, TRUE);
    ctrl->SetZoomCheck(item, zoom, MF_CHECKED, FALSE);
}

// Moves the palette's selection to the tool now active on the board. Tools other than 0, 2 and 6
// leave button at 0, and the selection stays as it was.
void CRoomMainViewDlg::OnBoardToolChanged(short tool) {
    IConfDlg *s = Session();
    if (!s || !s->floatingBoardTool)
        return;
    AddLog(LOG_DEBUG, L"[Conference Board] tool %d chosen on the board", static_cast<int>(tool));
    CRoomCtrlDlg *ctrl = s->roomCtrl;
    int button = 0;
    // The board also confirms a tool the client gave it; that echo runs no command back, or the
    // pen command would set the tool again without end.
    static bool echo = false;
    if (tool == 0) {
        // The board reports tool 0 for pen and highlighter alike, so the room control window's
        // flag decides which button and which command are meant.
        const bool highlighter = ctrl && ctrl->highlighterOn;
        button = highlighter ? 1393 : 1392;
        if (ctrl && !echo) {
            // Set only around the command. If the board answers during it, the nested call still
            // selects the button but skips this block, so it ends there.
            echo = true;
            ctrl->OnDrawToolCommand(FALSE, highlighter ? 32930 : 32928);
            echo = false;
        }
    } else if (tool == 2) {
        button = 1395;
    } else if (tool == 6) {
        button = 1389;
    }
    if (button)
        s->floatingBoardTool->SelectToolButton(button);
}

void CRoomMainViewDlg::OnBoardEbookListItem(short list, short add, const std::wstring &text) {
    if (IConfDlg *s = Session(); s && s->ebook)
        s->ebook->OnBoardListItem(list, add, text);
}

void CRoomMainViewDlg::OnBoardEbookPosition(const std::wstring &title, long level, long step, long page) {
    if (IConfDlg *s = Session(); s && s->ebook)
        s->ebook->OnBoardPosition(title, level, step, page, board);
}

void CRoomMainViewDlg::OnBoardKeyDown(long key) {
    IConfDlg *s = Session();
    if (!s || !s->roomCtrl || board.GetMode() != 6)
        return;
    // F5 works in both directions, Escape only while the presentation is on, so Escape never
    // starts one.
    if (key == VK_F5 || (key == VK_ESCAPE && presentationMode)) {
        // Both branches toggle the presentation; the control right only decides which of the two
        // arguments is TRUE.
        if (HasControlRight())
            s->roomCtrl->TogglePresentationMode(TRUE, FALSE);
        else
            s->roomCtrl->TogglePresentationMode(FALSE, TRUE);
    }
}

void CRoomMainViewDlg::OnBoardToolButtonClick(HWND button) {
    if (IConfDlg *s = Session(); s && s->floatingBoardTool)
        s->floatingBoardTool->OnButtonHandle(button);
}

// ---------------------------------------------------------------------- browser events

bool CRoomMainViewDlg::NavigationAllowed(const std::wstring &address) {
    const std::wstring lower = Lower(address);
    return lower.rfind(L"http://", 0) == 0 || lower.rfind(L"https://", 0) == 0 ||
           lower.rfind(L"about:", 0) == 0;
}

void CRoomMainViewDlg::OnBrowserEvent(DISPID id, const classlib::ControlEventArgs &args) {
    switch (id) {
    case 250: { // BeforeNavigate2 (dispatch, address, flags, frame, post data, headers, cancel)
        // A missing or non-text address becomes an empty one, which NavigationAllowed refuses, so
        // the navigation is cancelled.
        const std::wstring address = args.At(1).AsString().value_or(L"");
        if (!NavigationAllowed(address)) {
            // Argument 6 is passed by reference; setting it to TRUE is how the browser learns that
            // it must not go on.
            args.SetBoolRef(6, TRUE);
            AddLog(LOG_ERROR, L"[CRoomMainViewDlg] navigation to %s cancelled: only web pages are shown",
                   address.c_str());
        }
        return;
    }
    case 252: { // NavigateComplete2 (dispatch, address)
        // The object arrives as an optional address; if there is none, the handler gets null and
        // still learns the location.
        const auto object = args.At(0).AsAddress();
        OnNavigateComplete(object ? reinterpret_cast<IDispatch *>(*object) : nullptr,
                           args.At(1).AsString().value_or(L""));
        return;
    }
    case 105: // CommandStateChange (command, enable)
        if (IConfDlg *s = Session(); s && s->floatingBoardTool)
            s->floatingBoardTool->OnBrowserCommandState(static_cast<int>(args.At(0).AsLong().value_or(0)),
                                                        args.At(1).AsBool().value_or(FALSE));
        return;
    case 259: { // DocumentComplete (dispatch, address)
        const auto object = args.At(0).AsAddress();
        board.OnBrowserDocumentComplete(object ? reinterpret_cast<IDispatch *>(*object) : nullptr,
                                        args.At(1).AsString().value_or(L""));
        return;
    }
    default:
        return;
    }
}

// Tells the board about a new page once, then remembers it in the address history. The same
// location again is dropped, unless the room control window has asked for a notice through
// forceNotify.
void CRoomMainViewDlg::OnNavigateComplete(IDispatch *browserObject, const std::wstring &location) {
    IConfDlg *s = Session();
    CRoomCtrlDlg *ctrl = s ? s->roomCtrl : nullptr;
    // A browser that has not been anywhere counts as standing on the blank page, so a first
    // arrival at about:blank is not reported as a change.
    if (webUrl.empty())
        webUrl = L"about:blank";
    const bool forced = ctrl && ctrl->forceNotify;
    if (location == webUrl && !forced)
        return;
    webUrl = location;
    // The request holds for one notice only; left set, it would let every repeated location
    // through.
    if (ctrl)
        ctrl->forceNotify = FALSE;
    board.OnBrowserNavigateComplete(browserObject, location);
    // Only a user with the draw right gets the address added to the history; the board has been
    // told either way.
    if (ctrl && OwnDrawRight())
        ctrl->AddUrlToHistory(location);
}

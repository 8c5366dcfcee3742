/*
 * Implements the whiteboard's tool windows and the border hit test they can share. Much of the
 * code turns incoming state into member fields and then updates the window, if one exists, so the
 * setters can run before the window is created. Rights and presenter state are read from
 * g_pConfDlg at the moment of the call, so cached results such as pageButtonEnabled stay as they
 * were until their update method runs again. Tree queries and page decisions are answered on
 * demand, without storing anything.
 */
#include "BoardWindows.h"

#include "classlib/Format.h"
#include "net/RegistryHelpers.h"
#include "session/IConfDlg.h"
#include "shell/LoginText.h"
#include "shell/WindowMessages.h"

// Corners are tested before edges because a corner point also satisfies both edge tests. The right
// and bottom of a RECT are exclusive, so each band is exactly four pixels wide inside the window.
// With a window of {0, 0, 100, 100}, the point (2, 98) is left (2 < 4) and bottom (98 >= 96),
// giving HTBOTTOMLEFT; (50, 50) falls through to HTCAPTION, which lets a window returning it from
// WM_NCHITTEST be dragged by its body.
LRESULT HitTestResizeBorderAt(const RECT &window, POINT point) {
    constexpr LONG kBorder = 4;
    const bool left = point.x < window.left + kBorder;
    const bool right = point.x >= window.right - kBorder;
    const bool top = point.y < window.top + kBorder;
    const bool bottom = point.y >= window.bottom - kBorder;
    if (top && left)
        return HTTOPLEFT;
    if (top && right)
        return HTTOPRIGHT;
    if (bottom && left)
        return HTBOTTOMLEFT;
    if (bottom && right)
        return HTBOTTOMRIGHT;
    if (left)
        return HTLEFT;
    if (right)
        return HTRIGHT;
    if (top)
        return HTTOP;
    if (bottom)
        return HTBOTTOM;
    return HTCAPTION;
}

LRESULT HitTestResizeBorder(classlib::CWnd *window) {
    RECT rect;
    POINT point;
    if (!window || !window->m_hWnd || !::GetWindowRect(window->m_hWnd, &rect) || !::GetCursorPos(&point))
        return HTCAPTION;
    return HitTestResizeBorderAt(rect, point);
}

// ---------------------------------------------------------------- CFileUploadStateDlg

CFileUploadStateDlg::CFileUploadStateDlg(int kind, BOOL isDownload, classlib::CWnd *owner)
    : CDialog(kTemplate, owner), ownerKind(kind), download(isDownload) {}

// Call this before progress arrives: OnProgress prints the total stored here.
void CFileUploadStateDlg::Begin(long totalBytes) {
    total = totalBytes;
    done = 0;
    label = classlib::Format(L"0 / %ld", total);
    ShowLabel();
}

void CFileUploadStateDlg::SetFileCount(long index, long count) {
    fileIndex = index;
    fileCount = count;
    label = classlib::Format(L"%ld / %ld", index, count);
    ShowLabel();
}

// Changes only the label; the byte and file counters keep their values.
void CFileUploadStateDlg::ShowPrinterConvert(long convertDone, long convertTotal) {
    label = classlib::Format(L"%ld / %ld", convertDone, convertTotal);
    ShowLabel();
}

void CFileUploadStateDlg::ShowLobbyUpload() {
    label = g_pConfDlg ? g_pConfDlg->LoadText(L"IDS_BOARD_LOBBY_UPLOAD") : std::wstring();
    ShowLabel();
}

void CFileUploadStateDlg::OnProgress(WPARAM bytesDone) {
    // The message carries the bytes done so far, not an increment, so the value replaces the old
    // one.
    done = static_cast<long>(bytesDone);
    label = classlib::Format(L"%ld / %ld", done, total);
    ShowLabel();
}

void CFileUploadStateDlg::ShowLabel() {
    if (m_hWnd)
        ::SetWindowTextW(m_hWnd, label.c_str());
}

bool CFileUploadStateDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (message == WM_UPLOAD_PROGRESS) {
        OnProgress(wParam);
        result = 0;
        return true;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

// ---------------------------------------------------------------- CVirtualPrinterDlg

CVirtualPrinterDlg::CVirtualPrinterDlg(classlib::CWnd *owner) : CDialog(kTemplate, owner) {
    if (g_pConfDlg)
        appKey = classlib::Format(L"Software\\BrenloSoft\\%s", g_pConfDlg->appName.c_str());
}

// Shrinks the size first, so that pulling the right or bottom edge back can't push left or top out
// of the work area again. With a work area of {0, 0, 1920, 1040}, {1800, 100, 2200, 500} keeps its
// width of 400 and becomes {1520, 100, 1920, 500}.
void CVirtualPrinterDlg::ClampToWorkArea(RECT &rect, const RECT &work) {
    const LONG width =
        rect.right - rect.left < work.right - work.left ? rect.right - rect.left : work.right - work.left;
    const LONG height =
        rect.bottom - rect.top < work.bottom - work.top ? rect.bottom - rect.top : work.bottom - work.top;
    LONG left = rect.left < work.left ? work.left : rect.left;
    LONG top = rect.top < work.top ? work.top : rect.top;
    if (left + width > work.right)
        left = work.right - width;
    if (top + height > work.bottom)
        top = work.bottom - height;
    rect = {left, top, left + width, top + height};
}

// Writes *rect only on success; on FALSE the caller's rectangle is untouched.
BOOL CVirtualPrinterDlg::LoadWindowRect(RECT *rect) {
    if (!rect)
        return FALSE;
    const std::wstring text = ReadRegString(HKEY_CURRENT_USER, appKey.c_str(), L"BoardOpen_PreviewPos", L"");
    const std::vector<std::wstring> f = SplitFields(text, L',');
    if (f.size() != 4)
        return FALSE;
    RECT stored = {_wtoi(f[0].c_str()), _wtoi(f[1].c_str()), _wtoi(f[2].c_str()), _wtoi(f[3].c_str())};
    // _wtoi yields 0 for text that is not a number, so four garbage fields become an empty
    // rectangle and are refused here.
    if (stored.right <= stored.left || stored.bottom <= stored.top)
        return FALSE;
    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The screen may have changed since the position was stored. SPI_GETWORKAREA describes the
    // primary monitor, so a position on another monitor is moved onto the primary one.
    ClampToWorkArea(stored, work);
    *rect = stored;
    return TRUE;
}

void CVirtualPrinterDlg::SetPageScroll(BOOL range, long value) {
    scrollRange = range;
    scrollValue = value;
}

void CVirtualPrinterDlg::UpdateDocPageLabel(long p, long ps, long d, long ds, BOOL, short) {
    page = p;
    pages = ps;
    document = d;
    documents = ds;
    // The title shows only the page numbers; the document numbers are just stored.
    if (m_hWnd)
        ::SetWindowTextW(m_hWnd, classlib::Format(L"%ld / %ld", p, ps).c_str());
}

// ---------------------------------------------------------------- CFloatingBoardToolDlg

CFloatingBoardToolDlg::CFloatingBoardToolDlg(classlib::CWnd *roomFrame) : CDialog(kTemplate, roomFrame) {}

void CFloatingBoardToolDlg::ArrangeButtons(BOOL isCollapsed) {
    collapsed = isCollapsed;
}

BOOL CFloatingBoardToolDlg::CanMovePages() const {
    if (!g_pConfDlg)
        return FALSE;
    // 0xFFFF counts as no presenter; without this test a local index of 0xFFFF would match it and
    // grant the right.
    const bool presenter =
        g_pConfDlg->presenter != 0xFFFF && g_pConfDlg->presenter == g_pConfDlg->localUser.userIndex;
    return g_pConfDlg->pageMoveAllowed || presenter;
}

void CFloatingBoardToolDlg::Reposition(int, int, int) {
    shown = g_pConfDlg && g_pConfDlg->drawRightGranted && !cursorHidden;
    // SW_SHOWNA shows the palette without taking activation from the window being used.
    if (m_hWnd)
        ::ShowWindow(m_hWnd, shown ? SW_SHOWNA : SW_HIDE);
}

void CFloatingBoardToolDlg::UpdatePageButton() {
    pageButtonEnabled = CanMovePages();
}

// ---------------------------------------------------------------- CShareDrawToolDlg

CShareDrawToolDlg::CShareDrawToolDlg(classlib::CWnd *parent) : CDialog(kTemplate, parent) {}

// Commands outside the accepted values leave lastCommand as it was.
void CShareDrawToolDlg::OnKeyCommand(UINT command) {
    if ((command >= 1026 && command <= 1041) || command == 20484)
        lastCommand = command;
}

// The two arguments act independently: ShowTool(0, 5) hides the palette yet marks the canvas as
// running. A canvas value other than 5 or 0 leaves canvasRunning unchanged.
void CShareDrawToolDlg::ShowTool(int show, int canvas) {
    if (m_hWnd)
        ::ShowWindow(m_hWnd, show == 5 ? SW_SHOWNA : SW_HIDE);
    if (canvas == 5)
        canvasRunning = TRUE;
    else if (canvas == 0)
        canvasRunning = FALSE; // the pen mode is kept for the next start
}

// ---------------------------------------------------------------- CTreeCtrlFolder

int CTreeCtrlFolder::GetPageCount() const {
    if (!m_hWnd)
        return 0;
    int folders = 0;
    for (HTREEITEM item = TreeView_GetRoot(m_hWnd); item; item = TreeView_GetNextSibling(m_hWnd, item))
        ++folders;
    // TreeView_GetCount counts items at every level, so the root items, which are the folders, are
    // subtracted. Two folders holding 3 and 4 pages give 9 - 2 = 7.
    return static_cast<int>(TreeView_GetCount(m_hWnd)) - folders;
}

int CTreeCtrlFolder::GetSelectedItemId() const {
    if (!m_hWnd)
        return -1;
    const HTREEITEM selected = TreeView_GetSelection(m_hWnd);
    // A root item has no parent and is a folder, so it answers -1 just like an empty selection.
    if (!selected || !TreeView_GetParent(m_hWnd, selected))
        return -1;
    TVITEMW item = {};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = selected;
    if (!TreeView_GetItem(m_hWnd, &item))
        return -1;
    return static_cast<int>(item.lParam);
}

// ---------------------------------------------------------------- CRoomAgendaListDlg

CRoomAgendaListDlg::CRoomAgendaListDlg(classlib::CWnd *sideColumn) : CDialog(kTemplate, sideColumn) {}

void CRoomAgendaListDlg::DeleteAllItems() {
    treePending = FALSE;
    if (tree.m_hWnd)
        TreeView_DeleteAllItems(tree.m_hWnd);
}

// Needs control or draw right, and refuses in player mode or for an observer. A request for the
// current page is dropped as redundant unless the board shows a web page or the sender is 1: with
// page and currentPage both 3, sender 2 gets FALSE and sender 1 gets TRUE.
BOOL CRoomAgendaListDlg::ShouldGoToPage(const PageRequest &r) {
    if ((!r.controlRight && !r.drawRight) || r.playerMode || r.observer)
        return FALSE;
    if (!r.boardShowsWebPage && r.sender != 1 && r.page == r.currentPage)
        return FALSE;
    return TRUE;
}

// ---------------------------------------------------------------- CEBookDlg

CEBookDlg::CEBookDlg(classlib::CWnd *sideColumn) : CDialog(kTemplate, sideColumn) {}

void CEBookDlg::ResetLayout() {
    ++layoutResets;
}

// ---------------------------------------------------------------- CWhiteBoardDlg

CWhiteBoardDlg::CWhiteBoardDlg(classlib::CWnd *roomFrame) : CDialog(kTemplate, roomFrame) {}

bool CWhiteBoardDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (message == WM_CTLCOLORDLG) {
        // A stock brush belongs to the system, so it needs no deletion.
        result = reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
        return true;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

/*
 * Shows one board page at a time in a separate window that paints its own title bar and does its
 * own moving, resizing and maximising. Toggle creates the window on first use, has
 * PlaceBoardPreview put the board's sub-view into it, and afterwards only shows or hides it until
 * SaveAndDestroy writes its place and deletes it. Page changes go through the page list: keys and
 * buttons select an item there, and the WM_FOLDERTREE_SELECT message makes the board draw that
 * page. normalRect holds the unmaximised place, so it has to be taken before the window is
 * maximised.
 */
#include "PreviewDlg.h"

#include "BLBoard2.h"
#include "WindowKit.h"
#include "HitTestResizeBorder.h"
#include "RoomAgendaListDlg.h"
#include "net/RegistryHelpers.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/ConfClientApp.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"
#include "classlib/WinApp.h"

#include <algorithm>
#include <vector>

namespace {

IConfDlg *Session() {
    return g_pConfDlg;
}

constexpr wchar_t kPlaceValue[] = L"Board_PreviewPos";
constexpr int kBand = 54; // the room frame's top band the default place keeps clear of

// Splits the stored text at commas into exactly four numbers. Missing or unreadable fields become
// 0: "120,80" gives 120, 80, 0, 0 and an empty text gives four zeros. With a reference rectangle
// of some size, CheckedPlace takes each 0 as out of range and puts its default there.
std::vector<int> Fields(const std::wstring &text) {
    std::vector<int> values;
    size_t at = 0;
    while (at <= text.size() && values.size() < 4) {
        const size_t comma = text.find(L',', at);
        const std::wstring field =
            text.substr(at, comma == std::wstring::npos ? std::wstring::npos : comma - at);
        values.push_back(_wtoi(field.c_str()));
        if (comma == std::wstring::npos)
            break;
        at = comma + 1;
    }
    values.resize(4, 0);
    return values;
}

// The work area of the primary monitor, without the task bar. It stays all zero if the system call
// fails.
RECT WorkArea() {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

} // namespace

CPreviewDlg::CPreviewDlg() : CDialog(kTemplate, nullptr) {}

// The tool tip window may already have gone together with the dialog that owns it, so the handle
// is checked with IsWindow before it is destroyed.
CPreviewDlg::~CPreviewDlg() {
    if (toolTip.m_hWnd && ::IsWindow(toolTip.m_hWnd))
        ::DestroyWindow(toolTip.m_hWnd);
}

// A board set by SetBoard wins. Otherwise the room frame's board counts only once its window
// exists, so callers get null before the room is built and have to test for it.
CBLBoard2 *CPreviewDlg::Board() const {
    if (boardOverride)
        return boardOverride;
    IConfDlg *s = Session();
    return s && s->roomFrame && s->roomFrame->board.m_hWnd ? &s->roomFrame->board : nullptr;
}

BOOL CPreviewDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    IConfDlg *s = Session();
    const HINSTANCE resources = classlib::AfxGetResourceHandle();
    // Shown in the task bar, with a system menu and a minimise box.
    const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, (exStyle & ~WS_EX_TOOLWINDOW) | WS_EX_APPWINDOW);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                        ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_MINIMIZEBOX | WS_SYSMENU);
    // Loaded without LR_SHARED, so the icon belongs to this dialog and the holder may destroy it.
    // Paint uses it again for the minimised window.
    icon.Reset(static_cast<HICON>(::LoadImageW(resources, MAKEINTRESOURCEW(11019), IMAGE_ICON, 0, 0, 0)));
    if (icon)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon.Get()));
    struct Title {
        const wchar_t *file;
        UINT id;
        CBLPictureEx *picture;
    } titles[] = {{L"dlg_title2_L.gif", 10923, &titleLeft},
                  {L"dlg_title_M.gif", 10925, &titleMiddle},
                  {L"dlg_title_R.gif", 10924, &titleRight}};
    // The skin's picture is tried first and the built-in resource second; only when both fail is
    // it logged. TitleHeight then falls back to 32 if the left picture has no height.
    for (const Title &t : titles)
        if (!(s && s->LoadSkinImage(t.file, t.picture)) &&
            !t.picture->LoadFromResource(resources, L"BACKIMAGE", t.id))
            AddLog(LOG_ERROR, L"[CPreviewDlg] title picture %u does not load", t.id);

    if (titleLabel.SubclassDlgItem(IDC_PREVIEW_TITLE, m_hWnd) && s) {
        const CConfClientApp *app = GetConfClientApp();
        titleLabel.SetFont(_wtoi(s->LoadText(L"IDS_MAM_FONTSIZE").c_str()),
                           s->LoadText(L"IDS_DEFAULT_FONT").c_str(), 600);
        titleLabel.SetTextColor(RGB(86, 96, 124));
        titleLabel.SetText(s->LoadText(L"IDMS_PREVIEW").c_str());
        ::SetWindowPos(titleLabel.m_hWnd, nullptr, 7, app && app->IsWesternResource() ? 6 : 8, 200, 14,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    struct Bound {
        CHBitmapButton *button;
        int id;
        UINT images[4];
    } bound[] = {{&forwardButton, IDC_PREVIEW_FORWARD, {11013, 11014, 11016, 11015}},
                 {&backwardButton, IDC_PREVIEW_BACKWARD, {11009, 11010, 11012, 11011}},
                 {&minimizeButton, IDC_PREVIEW_MINIMIZE, {0, 0, 0, 0}},
                 {&maximizeButton, IDC_PREVIEW_MAXIMIZE, {0, 0, 0, 0}},
                 {&restoreButton, IDC_PREVIEW_RESTORE, {0, 0, 0, 0}},
                 {&closeButton, IDC_PREVIEW_CLOSE, {369, 368, 10025, 0}}};
    // A first image of 0 means that the button gets no bitmaps here; it is still subclassed, so
    // that Layout and the tool tips have its window.
    for (const Bound &b : bound)
        if (b.button->SubclassDlgItem(b.id, m_hWnd) && b.images[0])
            b.button->SetBitmaps(b.images[0], b.images[1], b.images[2], b.images[3]);
    ::ShowWindow(restoreButton.m_hWnd, SW_HIDE);

    if (pageList.SubclassDlgItem(IDC_PREVIEW_PAGES, m_hWnd)) {
        if (!pageList.CreateDropDown(m_hWnd, m_hWnd, IDB_AGENDA_IMAGES))
            AddLog(LOG_ERROR, L"[CPreviewDlg] the page list's tree could not be made");
        // Starts with the pages the agenda panel already lists. Later changes arrive one by one
        // through OnAgendaChanged, so without this copy a preview opened in mid-session would stay
        // empty until the next rebuild.
        if (s && s->agendaList)
            pageList.CopyFrom(s->agendaList->tree);
    }
    if (toolTip.Create(m_hWnd)) {
        toolTip.Activate(TRUE);
        if (s) {
            const struct {
                HWND button;
                const wchar_t *key;
            } tips[] = {
                {forwardButton.m_hWnd, L"IDMS_FORWARD"},       {backwardButton.m_hWnd, L"IDMS_BACKWARD"},
                {restoreButton.m_hWnd, L"IDCT_BTN_RESTORE"},   {minimizeButton.m_hWnd, L"IDCT_BTN_MINIMIZE"},
                {maximizeButton.m_hWnd, L"IDCT_BTN_MAXIMIZE"}, {closeButton.m_hWnd, L"IDCT_BTN_ROOMCLOSE"}};
            for (const auto &t : tips)
                s->AddToolTipText(toolTip.m_hWnd, t.button, t.key);
        }
    }
    if (s)
        ::SetWindowTextW(m_hWnd, s->LoadText(L"IDMS_PREVIEW").c_str());
    return TRUE;
}

// ---------------------------------------------------------------------- place

RECT CPreviewDlg::CheckedPlace(const int v[4], SIZE work, const RECT &reference) {
    // The four values are x, y, width and height. With a work area of 1920 x 1040, a reference of
    // (0, 54) to (1920, 1040) and four zeros, x is 960, y is 59, the width 960 and the height 981:
    // the right half of the frame, ending at its bottom edge. A stored width or height is kept
    // only from half the reference size up to the work area.
    const int w0 = reference.right - reference.left, h0 = reference.bottom - reference.top;
    const int x = v[0] > 0 && v[0] < work.cx ? v[0] : reference.left + w0 / 2;
    const int y = v[1] > 0 && v[1] < work.cy ? v[1] : reference.top + 5;
    const int width = v[2] >= w0 - w0 / 2 && v[2] <= work.cx ? v[2] : w0 / 2;
    const int height = v[3] >= h0 - h0 / 2 && v[3] <= work.cy ? v[3] : h0 - 5;
    return RECT{x, y, x + width, y + height};
}

// The sub-view is sized from normalRect, not from the window, because Toggle moves the window to
// that place only after this call. A board that makes no view is logged and still gives TRUE.
BOOL CPreviewDlg::PlaceBoardPreview() {
    CBLBoard2 *board = Board();
    if (!board || !m_hWnd)
        return FALSE;
    IConfDlg *s = Session();
    const std::wstring stored =
        s ? ReadRegString(HKEY_CURRENT_USER, s->AppRegistryKey().c_str(), kPlaceValue, L"") : std::wstring();
    const std::vector<int> values = Fields(stored);
    const RECT work = WorkArea();
    // Without a room frame the work area, moved to the origin, serves as the reference.
    RECT reference{0, 0, work.right - work.left, work.bottom - work.top};
    if (s && s->roomFrame && s->roomFrame->m_hWnd)
        ::GetWindowRect(s->roomFrame->m_hWnd, &reference);
    // The frame's own left; its top below the title band.
    reference.top += kBand;
    normalRect = CheckedPlace(values.data(), SIZE{work.right - work.left, work.bottom - work.top}, reference);
    const int width = normalRect.right - normalRect.left, height = normalRect.bottom - normalRect.top;
    // The view leaves 4 pixels free at the left, right and bottom. With a title of 32 pixels and a
    // place of 960 x 981 it is 952 x 945 at (4, 32). Layout uses the same margins, so the two have
    // to change together.
    if (!board->CreateSubView(0, 4, TitleHeight(), width - 8, height - TitleHeight() - 4, m_hWnd))
        AddLog(LOG_ERROR, L"[CPreviewDlg] the board made no preview view");
    return TRUE;
}

// A corner sets two of the flags and so moves two sides, while the sides not named keep their
// start position. The limit is applied to the size and not to the cursor: dragging the left side
// of a window from 100 to 700 to x = 400 would leave 300, so the width becomes 500 and the left
// side stops at 200.
RECT CPreviewDlg::Resized(const RECT &start, int edge, POINT cursor, SIZE work) {
    RECT r = start;
    const bool left = edge == HTLEFT || edge == HTTOPLEFT || edge == HTBOTTOMLEFT;
    const bool right = edge == HTRIGHT || edge == HTTOPRIGHT || edge == HTBOTTOMRIGHT;
    const bool top = edge == HTTOP || edge == HTTOPLEFT || edge == HTTOPRIGHT;
    const bool bottom = edge == HTBOTTOM || edge == HTBOTTOMLEFT || edge == HTBOTTOMRIGHT;
    // The minimum is applied last and wins if the work area is smaller than it.
    auto clampSize = [](int size, int least, int most) { return std::max(least, std::min(size, most)); };
    if (left)
        r.left = r.right - clampSize(r.right - cursor.x, kMinWidth, work.cx);
    if (right)
        r.right = r.left + clampSize(cursor.x - r.left, kMinWidth, work.cx);
    if (top)
        r.top = r.bottom - clampSize(r.bottom - cursor.y, kMinHeight, work.cy);
    if (bottom)
        r.bottom = r.top + clampSize(cursor.y - r.top, kMinHeight, work.cy);
    return r;
}

// ---------------------------------------------------------------------- pages

void CPreviewDlg::SelectPage(int index) {
    // Only the list is told here. The board draws the page when WM_FOLDERTREE_SELECT reaches
    // OnMessage.
    pageList.SelectItemByIndex(index, TRUE);
    UpdateNavButtons();
}

void CPreviewDlg::OnAgendaChanged(short mode, const AgendaItemRecord *item) {
    IConfDlg *s = Session();
    // While a recording plays, its whiteboard page is taken once after each rebuild.
    if (item && s && s->playerMode && item->PageTitle() == s->LoadText(L"IDMS_WHITEBOARD")) {
        if (whiteboardSeen)
            return;
        whiteboardSeen = TRUE;
    }
    // A null item names no page: it only opens (1) or closes (2) a rebuild.
    switch (mode) {
    case 0:
        if (item)
            pageList.InsertRecord(item, -1);
        break;
    case 1:
        // Kept one higher than the index, so that no selection (-1) is stored as 0. Page 3 is kept
        // as 4 and mode 2 selects 3 again. It has to be read before DeleteAll empties the list.
        savedSelection = pageList.GetSelectedItemId() + 1;
        whiteboardSeen = FALSE;
        pageList.DeleteAll();
        if (item)
            pageList.InsertRecord(item, -1);
        break;
    case 2:
        if (item)
            pageList.InsertRecord(item, -1);
        // The old selection is set only now, after the last insertion, because its index may not
        // exist while the list is still filling.
        pageList.SelectItemByIndex(savedSelection - 1, TRUE);
        break;
    default:
        // An unknown mode changes nothing in the list, so the buttons are left alone too.
        AddLog(LOG_ERROR, L"[CPreviewDlg] agenda mode %d unknown; dropped", static_cast<int>(mode));
        return;
    }
    UpdateNavButtons();
}

void CPreviewDlg::UpdateNavButtons() {
    if (!m_hWnd)
        return;
    const int count = pageList.GetPageCount();
    if (count > 1) {
        // The number of the selected page counted from 1, or 0 when none is selected. Of three
        // pages, the first gives 1 and only forward works, the last gives 3 and only backward
        // works. With 0, forward stays enabled and OnForward goes to the first page.
        const int s = pageList.GetSelectedItemId() + 1;
        ::EnableWindow(backwardButton.m_hWnd, s >= 2);
        ::EnableWindow(forwardButton.m_hWnd, s < count);
        // Agenda events also reach a hidden preview; the focus is left where it is in that case.
        if (::IsWindowVisible(m_hWnd))
            ::SetFocus(maximizeButton.m_hWnd);
    } else {
        ::EnableWindow(backwardButton.m_hWnd, FALSE);
        ::EnableWindow(forwardButton.m_hWnd, FALSE);
    }
}

// From the first page, or with nothing selected, the result is below 0 and the selection stays.
void CPreviewDlg::OnBackward() {
    const int page = pageList.GetSelectedItemId() - 1;
    if (page >= 0)
        SelectPage(page);
    UpdateNavButtons();
}

// With nothing selected, -1 + 1 gives page 0, so the first step forward opens the first page. An
// empty list has a count of 0 and ignores the step.
void CPreviewDlg::OnForward() {
    const int page = pageList.GetSelectedItemId() + 1;
    if (page < pageList.GetPageCount())
        SelectPage(page);
    UpdateNavButtons();
}

// ---------------------------------------------------------------------- window states

void CPreviewDlg::Maximize() {
    // An already maximised window returns at once, as otherwise normalRect would be overwritten
    // with the maximised size and Restore and the saved place would lose the old one. The
    // SC_MAXIMIZE posted below comes back through OnMessage, which then fits the window to the
    // work area.
    if (::IsZoomed(m_hWnd))
        return;
    ::GetWindowRect(m_hWnd, &normalRect);
    ::ShowWindow(m_hWnd, SW_MAXIMIZE);
    ::PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ::ShowWindow(maximizeButton.m_hWnd, SW_HIDE);
    ::ShowWindow(restoreButton.m_hWnd, SW_SHOW);
}

// Uses the monitor the window is mostly on, or the nearest one, unlike WorkArea, which knows only
// the primary monitor. If the monitor cannot be read, the size stays as it is.
void CPreviewDlg::FillWorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info))
        return;
    const RECT &work = info.rcWork;
    ::SetWindowPos(m_hWnd, nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPreviewDlg::Restore() {
    if (!::IsZoomed(m_hWnd))
        return;
    ::ShowWindow(m_hWnd, SW_RESTORE);
    ::ShowWindow(maximizeButton.m_hWnd, SW_SHOW);
    ::ShowWindow(restoreButton.m_hWnd, SW_HIDE);
}

// The close button, SC_CLOSE and an unchecked menu item all end here. The window and its page list
// live on, so the next Toggle shows them again without building anything. The menu item is
// unchecked because the close button and SC_CLOSE do not pass through the menu.
void CPreviewDlg::Hide() {
    if (!m_hWnd)
        return;
    // A maximised window keeps the place that Maximize took.
    if (!::IsZoomed(m_hWnd))
        ::GetWindowRect(m_hWnd, &normalRect);
    ::ShowWindow(m_hWnd, SW_HIDE);
    IConfDlg *s = Session();
    if (s && s->roomCtrl && s->roomCtrl->menu)
        ::CheckMenuItem(s->roomCtrl->menu, kViewItem, MF_BYCOMMAND | MF_UNCHECKED);
}

void CPreviewDlg::Toggle(CPreviewDlg *&preview, BOOL checked) {
    IConfDlg *s = Session();
    if (!checked) {
        if (preview)
            preview->Hide();
        return;
    }
    if (!preview) {
        // The caller's pointer is set only after the window exists; if Create fails, the object is
        // freed and the pointer stays null, so the next Toggle tries again. From release on,
        // SaveAndDestroy has to delete it.
        auto made = std::make_unique<CPreviewDlg>();
        if (!made->Create(kTemplate, nullptr)) {
            AddLog(LOG_ERROR, L"[CPreviewDlg] the preview could not be made (%lu)", ::GetLastError());
            return;
        }
        made->PlaceBoardPreview();
        preview = made.release();
    }
    const RECT r = preview->normalRect;
    ::SetWindowPos(preview->m_hWnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_SHOWWINDOW);
    // Each time the preview is shown it starts at the page chosen in the agenda panel, whatever it
    // showed before it was hidden.
    if (s && s->agendaList)
        preview->PageList().SelectItemByIndex(s->agendaList->tree.GetSelectedItemId(), TRUE);
    preview->UpdateNavButtons();
}

void CPreviewDlg::SaveAndDestroy(CPreviewDlg *&preview) {
    if (!preview)
        return;
    CPreviewDlg *going = preview;
    // The caller's pointer is cleared first, so that code run by messages during the destruction
    // finds no preview instead of one that is half gone.
    preview = nullptr;
    // Only a visible, unmaximised window is measured. Hide or Maximize has already kept the right
    // place for the other states.
    if (going->m_hWnd && !::IsZoomed(going->m_hWnd) && ::IsWindowVisible(going->m_hWnd))
        ::GetWindowRect(going->m_hWnd, &going->normalRect);
    const RECT r = going->normalRect;
    // Written as x, y, width and height, the order in which CheckedPlace reads them: the rectangle
    // (960, 59) to (1920, 1040) becomes "960,59,960,981".
    if (IConfDlg *s = Session())
        WriteRegString(
            HKEY_CURRENT_USER, s->AppRegistryKey().c_str(), kPlaceValue,
            classlib::Format(L"%d,%d,%d,%d", r.left, r.top, r.right - r.left, r.bottom - r.top).c_str());
    if (going->m_hWnd)
        going->DestroyWindow();
    delete going;
}

// ---------------------------------------------------------------------- layout and painting

void CPreviewDlg::Layout(int cx, int cy) {
    // WM_SIZE can arrive while the dialog is being created, before OnInitDialog has attached the
    // buttons.
    if (!forwardButton.m_hWnd)
        return;
    // Everything in the title bar is measured from the right edge. At a width of 500 the list is
    // 270 wide and starts at 100; below 440 it shrinks and its left end stays at 40, clear of the
    // title text's start.
    const int listWidth = std::min(cx - 170, 270);
    // A width of 0 means move only, so the buttons keep the size they have.
    auto place = [&](HWND w, int x, int y, int width, int height) {
        ::SetWindowPos(w, nullptr, x, y, width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE | (width ? 0 : SWP_NOSIZE));
    };
    place(pageList.m_hWnd, cx - 130 - listWidth, 2, listWidth, 23);
    place(backwardButton.m_hWnd, cx - 130, 1, 0, 0);
    place(forwardButton.m_hWnd, cx - 100, 1, 0, 0);
    place(minimizeButton.m_hWnd, cx - 58, 6, 0, 0);
    // Restore and maximise share one spot, as Maximize and Restore show one and hide the other.
    place(restoreButton.m_hWnd, cx - 40, 6, 0, 0);
    place(maximizeButton.m_hWnd, cx - 40, 6, 0, 0);
    place(closeButton.m_hWnd, cx - 22, 6, 0, 0);
    if (CBLBoard2 *board = Board())
        board->ResizeSubView(0, cx - 8, cy - TitleHeight() - 4);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void CPreviewDlg::Paint() {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (::IsIconic(m_hWnd)) {
        if (icon)
            ::DrawIcon(dc, (client.right - ::GetSystemMetrics(SM_CXICON)) / 2,
                       (client.bottom - ::GetSystemMetrics(SM_CYICON)) / 2, icon.Get());
        ::EndPaint(m_hWnd, &paint);
        return;
    }
    // The child windows and the board's view are cut out of the drawing area before anything is
    // painted, so the background fill below does not flicker over them.
    ExcludeVisibleChildren(m_hWnd, dc);
    const int title = TitleHeight();
    ::ExcludeClipRect(dc, 4, title, client.right - 4, client.bottom - 4);
    titleLeft.Draw(dc, 0, 0);
    // The middle piece fills the gap between the ends: with ends of 20 and 30 pixels in a width of
    // 500 it covers 450 from x = 20. The gap is held at 0 when the ends alone are wider than the
    // window.
    titleMiddle.Draw(dc, titleLeft.width, 0, std::max(0L, client.right - titleLeft.width - titleRight.width),
                     -1);
    titleRight.Draw(dc, client.right - titleRight.width, 0);
    const classlib::UniqueBrush fill(::CreateSolidBrush(RGB(216, 232, 234)));
    RECT below = {0, title, client.right, client.bottom};
    ::FillRect(dc, &below, fill.Get());
    // The frame comes last, since the fill would otherwise cover its sides and bottom.
    const classlib::UniqueBrush frame(::CreateSolidBrush(RGB(164, 185, 214)));
    ::FrameRect(dc, &client, frame.Get());
    ::EndPaint(m_hWnd, &paint);
}

// ---------------------------------------------------------------------- messages

BOOL CPreviewDlg::PreTranslateMessage(MSG *msg) {
    // The tool tip control sees mouse messages only if they are relayed to it before they are
    // dispatched.
    if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST && toolTip.m_hWnd)
        toolTip.RelayEvent(msg);
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        case VK_ESCAPE:
        case VK_CANCEL:
            return TRUE;
        // Returning TRUE keeps Enter and Space from reaching the focused button, which would
        // otherwise be pressed as well as the page turned.
        case VK_RETURN:
        case VK_SPACE:
        case VK_NEXT:
        case VK_RIGHT:
        case VK_DOWN:
            OnForward();
            return TRUE;
        case VK_PRIOR:
        case VK_LEFT:
        case VK_UP:
            OnBackward();
            break;
        case VK_END:
            SelectPage(pageList.GetPageCount() - 1);
            break;
        case VK_HOME:
            SelectPage(0);
            break;
        default:
            break;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

bool CPreviewDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_FOLDERTREE_SELECT:
        // The list's message carries the page index in wParam; this is the one place here where
        // the board is told to show another page.
        if (CBLBoard2 *board = Board())
            board->ShowSubViewPage(static_cast<short>(static_cast<int>(wParam)));
        UpdateNavButtons();
        result = 0;
        return true;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            break;
        switch (LOWORD(wParam)) {
        case IDC_PREVIEW_BACKWARD:
            OnBackward();
            break;
        case IDC_PREVIEW_FORWARD:
            OnForward();
            break;
        case IDC_PREVIEW_MINIMIZE:
            ::ShowWindow(m_hWnd, SW_MINIMIZE);
            break;
        case IDC_PREVIEW_MAXIMIZE:
            Maximize();
            break;
        case IDC_PREVIEW_RESTORE:
            Restore();
            break;
        case IDC_PREVIEW_CLOSE:
            Hide();
            break;
        default:
            return CDialog::OnMessage(message, wParam, lParam, result);
        }
        result = 0;
        return true;
    case WM_SIZE:
        Layout(LOWORD(lParam), HIWORD(lParam));
        result = 0;
        return true;
    case WM_PAINT:
        Paint();
        result = 0;
        return true;
    // Paint covers the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND:
        result = TRUE;
        return true;
    case WM_LBUTTONDOWN: {
        if (::IsZoomed(m_hWnd))
            break;
        // The edge test reads the cursor's screen position, while lParam holds client coordinates,
        // which serve for the title bar test.
        const LRESULT edge = HitTestResizeBorder(this);
        const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        if (edge >= HTLEFT && edge <= HTBOTTOMRIGHT) {
            // A value other than 0 marks a running resize for WM_MOUSEMOVE and WM_LBUTTONUP. The
            // start rectangle is kept so that each move is worked out from it and rounding or
            // limits do not add up; the capture keeps the moves coming when the cursor leaves the
            // window.
            resizeEdge = static_cast<int>(edge);
            ::GetWindowRect(m_hWnd, &resizeStart);
            ::SetCapture(m_hWnd);
        } else if (x >= 1 && x < 1024 && y >= 1 && y < 32) {
            ::ReleaseCapture();
            ::SendMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
        }
        result = 0;
        return true;
    }
    case WM_MOUSEMOVE:
        if (resizeEdge) {
            POINT cursor{};
            ::GetCursorPos(&cursor);
            const RECT work = WorkArea();
            const RECT r = Resized(resizeStart, resizeEdge, cursor,
                                   SIZE{work.right - work.left, work.bottom - work.top});
            ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
            result = 0;
            return true;
        }
        break;
    case WM_LBUTTONUP:
        if (resizeEdge) {
            // Cleared before the capture is released, so that no further move resizes the window.
            resizeEdge = 0;
            ::ReleaseCapture();
            result = 0;
            return true;
        }
        break;
    case WM_LBUTTONDBLCLK: {
        const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        if (x > 0 && x < client.right && y >= 1 && y < 32) {
            if (::IsZoomed(m_hWnd))
                Restore();
            else
                Maximize();
        }
        result = 0;
        return true;
    }
    case WM_SETCURSOR:
        // Over a child window wParam names that child, which keeps its own cursor. A maximised
        // window has no edges to drag and shows no sizing cursor.
        if (!::IsZoomed(m_hWnd) && reinterpret_cast<HWND>(wParam) == m_hWnd) {
            const wchar_t *cursor = ResizeCursorOf(HitTestResizeBorder(this));
            if (cursor) {
                ::SetCursor(::LoadCursorW(nullptr, cursor));
                result = TRUE;
                return true;
            }
        }
        break;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command for itself, so they are masked off
        // before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            Hide();
            result = 0;
            return true;
        }
        if ((wParam & 0xFFF0) == SC_MAXIMIZE || (wParam & 0xFFF0) == SC_RESTORE) {
            // Without a system caption the maximised box is the work area of the preview's own
            // monitor, never the whole screen.
            result = ::DefWindowProcW(m_hWnd, message, wParam, lParam);
            if (::IsZoomed(m_hWnd))
                FillWorkArea();
            return true;
        }
        break;
    case WM_GETMINMAXINFO: {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info)) {
            auto *limits = reinterpret_cast<MINMAXINFO *>(lParam);
            // The position counts from the monitor's corner, not from the screen's origin. For a
            // monitor from (1920, 0) to (3840, 1080) with a 40 pixel task bar at its top, it is
            // (0, 40) and the size 1920 x 1040.
            limits->ptMaxPosition =
                POINT{info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top};
            limits->ptMaxSize =
                POINT{info.rcWork.right - info.rcWork.left, info.rcWork.bottom - info.rcWork.top};
        }
        result = 0;
        return true;
    }
    default:
        break;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

#include "VirtualPrinterDlg.h"

#include "board/BLBoard2.h"
#include "board/WindowKit.h"
#include "board/HitTestResizeBorder.h"
#include "net/RegistryHelpers.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/InfoDlg2.h"

#include "classlib/Format.h"
#include "classlib/WinApp.h"

#include <windowsx.h>

#include <algorithm>
#include <cwchar>

namespace {

constexpr COLORREF kBackground = RGB(246, 246, 246);
constexpr COLORREF kFrame = RGB(112, 129, 161);
constexpr UINT kBusyPicture = 10920;
constexpr UINT kDragCursor = 10353;
constexpr UINT kIcon = 128;
constexpr unsigned short kRotateButtonWhat = 3025, kRotatePageWhat = 3026, kRotateDocumentWhat = 3027;

struct ButtonImages {
    UINT id, normal, pressed, hover;
};
// The buttons' pictures in the language library.
constexpr ButtonImages kButtonImages[] = {
    {CVirtualPrinterDlg::kMinimize, 11052, 11053, 11054},
    {CVirtualPrinterDlg::kClose, 369, 368, 10025},
    {CVirtualPrinterDlg::kRestore, 11055, 11056, 11057},
    {CVirtualPrinterDlg::kMaximize, 11058, 11059, 11060},
    {IDCANCEL, 10005, 10001, 10002},
    {CVirtualPrinterDlg::kRotate, 11061, 11062, 11063},
    {IDOK, 10003, 10004, 10000},
};

RECT WorkArea() {
    RECT work{};
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    return work;
}

RECT MonitorWorkArea(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info))
        return info.rcWork;
    return WorkArea();
}

// Up to five decimal fields separated by commas; missing or unreadable ones are 0, values
// beyond a long's range are cut to it.
void ReadFields(const std::wstring &text, long (&fields)[5]) {
    size_t at = 0;
    for (long &field : fields) {
        field = 0;
        if (at > text.size())
            continue;
        const size_t comma = text.find(L',', at);
        const std::wstring part =
            text.substr(at, comma == std::wstring::npos ? std::wstring::npos : comma - at);
        field = std::wcstol(part.c_str(), nullptr, 10);
        at = comma == std::wstring::npos ? text.size() + 1 : comma + 1;
    }
}

} // namespace

CVirtualPrinterDlg::CVirtualPrinterDlg(classlib::CWnd *parent, BOOL isLobby)
    : CDialog(kTemplate, parent), lobby(isLobby ? TRUE : FALSE) {}

std::wstring CVirtualPrinterDlg::Text(const wchar_t *key) const {
    return g_pConfDlg ? g_pConfDlg->LoadText(key) : std::wstring();
}

std::wstring CVirtualPrinterDlg::AppKey() const {
    return classlib::Format(L"Software\\BrenloSoft\\%s", g_pConfDlg ? g_pConfDlg->appName.c_str() : L"");
}

CBLBoard2 *CVirtualPrinterDlg::Board() const {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return nullptr;
    if (lobby)
        return s->LobbyBoard();
    return s->roomFrame ? &s->roomFrame->board : nullptr;
}

// ---------------------------------------------------------------------- placement

RECT CVirtualPrinterDlg::CheckedWindowRect(const std::wstring &stored, const RECT &screen, const RECT &work,
                                           BOOL *maximised) {
    long f[5];
    ReadFields(stored, f);
    if (maximised)
        *maximised = f[0] == 1 ? TRUE : FALSE;
    const long long left = f[1], top = f[2], width = f[3], height = f[4];
    const bool inside = left >= screen.left && top >= screen.top && left + width <= screen.right &&
                        top + height <= screen.bottom;
    RECT rect{};
    if (inside && left != 0 && top != 0 && width > 0 && height > 0) {
        rect = {static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width),
                static_cast<LONG>(top + height)};
    } else {
        const LONG workWidth = work.right - work.left, workHeight = work.bottom - work.top;
        LONG x = workWidth / 2 - kMinWidth / 2, y = workHeight / 2 - kMinHeight / 2;
        if (x < 0 || workWidth == kMinWidth)
            x = 0;
        if (y < 0 || workHeight == kMinHeight)
            y = 0;
        rect = {x, y, x + kMinWidth, y + kMinHeight};
    }
    if (rect.right - rect.left > work.right - work.left || rect.bottom - rect.top > work.bottom - work.top)
        rect = {0, 0, work.right - work.left, work.bottom - work.top};
    return rect;
}

void CVirtualPrinterDlg::LoadWindowRect(RECT *out) {
    const std::wstring stored =
        ReadRegString(HKEY_CURRENT_USER, AppKey().c_str(), L"BoardOpen_PreviewPos", L"");
    const int vx = ::GetSystemMetrics(SM_XVIRTUALSCREEN), vy = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    const RECT screen = {vx, vy, vx + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                         vy + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    normalRect = CheckedWindowRect(stored, screen, WorkArea(), &openMaximized);
    if (out)
        *out = normalRect;
}

void CVirtualPrinterDlg::Maximize() {
    ::ShowWindow(restoreButton.m_hWnd, SW_SHOW);
    if (!::IsZoomed(m_hWnd))
        ::GetWindowRect(m_hWnd, &normalRect);
    ::ShowWindow(m_hWnd, SW_MAXIMIZE);
    ::ShowWindow(maximizeButton.m_hWnd, SW_HIDE);
}

void CVirtualPrinterDlg::Restore() {
    ::ShowWindow(maximizeButton.m_hWnd, SW_SHOW);
    ::ShowWindow(restoreButton.m_hWnd, SW_HIDE);
    if (::IsZoomed(m_hWnd))
        ::ShowWindow(m_hWnd, SW_RESTORE);
}

// ---------------------------------------------------------------------- set-up

BOOL CVirtualPrinterDlg::OnInitDialog() {
    IConfDlg *s = g_pConfDlg;
    minimizeButton.SubclassDlgItem(kMinimize, m_hWnd);
    closeButton.SubclassDlgItem(kClose, m_hWnd);
    restoreButton.SubclassDlgItem(kRestore, m_hWnd);
    maximizeButton.SubclassDlgItem(kMaximize, m_hWnd);
    cancelButton.SubclassDlgItem(IDCANCEL, m_hWnd);
    rotateButton.SubclassDlgItem(kRotate, m_hWnd);
    okButton.SubclassDlgItem(IDOK, m_hWnd);
    label.SubclassDlgItem(kLabel, m_hWnd);
    title.SubclassDlgItem(kTitle, m_hWnd);
    busy.SubclassDlgItem(kBusy, m_hWnd);
    backgroundBrush.Reset(::CreateSolidBrush(kBackground));

    if (s && s->defaultFont)
        for (HWND w : {m_hWnd, label.m_hWnd, okButton.m_hWnd, cancelButton.m_hWnd})
            ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(s->defaultFont.Get()), FALSE);
    icon.Reset(static_cast<HICON>(::LoadImageW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(kIcon),
                                               IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));
    if (icon)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon.Get()));
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                        ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_MINIMIZEBOX | WS_SYSMENU);

    contextMenu = ::CreatePopupMenu();
    if (s && contextMenu) {
        s->AppendMenuText(contextMenu, kMenuDeletePage, L"IDMS_PRINTERDRIVER_DELETEPAGE");
        s->AppendMenuText(contextMenu, kMenuDeleteDocument, L"IDMS_PRINTERDRIVER_DELETEDOC");
        ::AppendMenuW(contextMenu, MF_SEPARATOR, 0, nullptr);
        s->AppendMenuText(contextMenu, kMenuRotatePage, L"IDMS_PRINTERDRIVER_ROTATEPAGE");
        s->AppendMenuText(contextMenu, kMenuRotateDocument, L"IDMS_PRINTERDRIVER_ROTATEDOC");
        s->AppendMenuText(contextMenu, kRotate, L"IDCT_BTN_ROTATE90");
    }

    picturesLoaded = LoadSkinPicture(titleLeft, L"dlg_title2_L.gif", 10923) &&
                     LoadSkinPicture(titleMiddle, L"dlg_title_M.gif", 10925) &&
                     LoadSkinPicture(titleRight, L"dlg_title_R.gif", 10924);
    title.SetColors(RGB(255, 255, 255), kBackground, TRANSPARENT);
    title.SetText(Text(L"IDMS_PREVIEW").c_str());
    label.SetColors(RGB(0, 0, 0), kBackground, TRANSPARENT);

    for (const ButtonImages &b : kButtonImages)
        if (auto *button =
                static_cast<CHBitmapButton *>(classlib::CSubclassWnd::FromHandle(::GetDlgItem(m_hWnd, b.id))))
            button->SetBitmaps(b.normal, b.pressed, b.hover, 0);
    // Nothing is accepted or dropped before the board has said how many pages there are.
    for (HWND w : {okButton.m_hWnd, cancelButton.m_hWnd, closeButton.m_hWnd})
        ::EnableWindow(w, FALSE);

    if (toolTip.Create(m_hWnd)) {
        const struct {
            HWND tool;
            const wchar_t *key;
        } tips[] = {{minimizeButton.m_hWnd, L"IDCT_BTN_MINIMIZE"},
                    {closeButton.m_hWnd, L"IDCT_BTN_ROOMCLOSE"},
                    {restoreButton.m_hWnd, L"IDCT_BTN_RESTORE"},
                    {maximizeButton.m_hWnd, L"IDCT_BTN_MAXIMIZE"},
                    {rotateButton.m_hWnd, L"IDCT_BTN_ROTATE90"}};
        for (const auto &tip : tips)
            toolTip.AddTool(tip.tool, Text(tip.key).c_str());
        toolTip.Activate(TRUE);
    }
    ::SetWindowTextW(okButton.m_hWnd, Text(L"IDS_MSG_OK").c_str());
    ::SetWindowTextW(cancelButton.m_hWnd, Text(L"IDS_MSG_CANCEL").c_str());
    // The window is found by this text from outside; it is the print view's name, not a message.
    ::SetWindowTextW(m_hWnd, kWindowText);

    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (CBLBoard2 *board = Board())
        board->CreateSubView(1, 9, 36, client.right - 18, client.bottom - 80, m_hWnd);
    else
        AddLog(LOG_ERROR, L"[CVirtualPrinterDlg] no board to draw the printed pages");
    OnSize(client.right, client.bottom);

    // A missing busy animation is hidden, not fatal.
    if (busy.m_hWnd && busy.Load(classlib::AfxGetResourceHandle(), L"BACKIMAGE", kBusyPicture) && busy.Draw())
        ::ShowWindow(busy.m_hWnd, SW_SHOW);
    else if (busy.m_hWnd)
        ::ShowWindow(busy.m_hWnd, SW_HIDE);
    ::ShowWindow(maximizeButton.m_hWnd, SW_SHOW);
    ::ShowWindow(restoreButton.m_hWnd, SW_HIDE);
    return TRUE;
}

// ---------------------------------------------------------------------- board events

void CVirtualPrinterDlg::SetPageScroll(BOOL range, long value) {
    const long clamped = std::clamp(value, 0L, kMaxPage);
    if (clamped != value)
        AddLog(LOG_ERROR, L"[CVirtualPrinterDlg] the board's %s %ld is out of range; %ld is used",
               range ? L"page count" : L"page", value, clamped);
    const HWND bar = ::GetDlgItem(m_hWnd, kScrollBar);
    if (!range) {
        currentPage = clamped;
        if (bar)
            ::SetScrollPos(bar, SB_CTL, static_cast<int>(clamped), TRUE);
        return;
    }
    pageCount = clamped;
    if (bar) {
        ::SetScrollRange(bar, SB_CTL, 1, static_cast<int>(std::max(clamped, 1L)), TRUE);
        ::ShowWindow(bar, clamped > 1 ? SW_SHOW : SW_HIDE);
    }
    for (HWND w : {okButton.m_hWnd, cancelButton.m_hWnd, closeButton.m_hWnd})
        ::EnableWindow(w, TRUE);
}

void CVirtualPrinterDlg::UpdateDocPageLabel(long page, long pages, long document, long documents, BOOL,
                                            short rotationLocked) {
    busy.Stop();
    if (busy.m_hWnd)
        ::ShowWindow(busy.m_hWnd, SW_HIDE);
    currentPage = std::clamp(page, 0L, kMaxPage);
    pageCount = std::clamp(pages, 0L, kMaxPage);
    label.SetText(classlib::Format(L"%s: %ld / %ld  (%s: %ld / %ld)", Text(L"IDS_PRINTERDRIVER_PAGE").c_str(),
                                   page, pages, Text(L"IDS_PRINTERDRIVER_DOC").c_str(), document, documents)
                      .c_str());
    if (contextMenu) {
        const auto grey = [&](UINT id, bool off) {
            ::EnableMenuItem(contextMenu, id, MF_BYCOMMAND | (off ? MF_GRAYED : MF_ENABLED));
        };
        grey(kMenuDeletePage, pages == 1);
        grey(kMenuDeleteDocument, documents == 1);
        grey(kMenuRotatePage, rotationLocked != 0);
        grey(kMenuRotateDocument, rotationLocked != 0);
    }
    ::EnableWindow(rotateButton.m_hWnd, rotationLocked == 1 ? FALSE : TRUE);
}

// ---------------------------------------------------------------------- actions

void CVirtualPrinterDlg::GoPage(short how, long page) {
    if (CBLBoard2 *board = Board())
        board->PrintGoPage(how, static_cast<short>(std::clamp(page, 0L, kMaxPage)));
}

void CVirtualPrinterDlg::OnOK() {
    if (pageCount == 0)
        return;
    CBLBoard2 *board = Board();
    if (!lobby)
        ::ShowWindow(m_hWnd, SW_HIDE);
    // The board's transfer events that follow may destroy this window and its object: nothing
    // of this object is touched after the call.
    if (board)
        board->EndPrintView(TRUE);
}

void CVirtualPrinterDlg::OnCancel() {
    if (lobby && g_pConfDlg)
        g_pConfDlg->agendaUploading = 0;
    if (CBLBoard2 *board = Board())
        board->EndPrintView(FALSE);
    DestroyWindow();
}

void CVirtualPrinterDlg::OnContextCommand(UINT id) {
    CBLBoard2 *board = Board();
    if (!board)
        return;
    switch (id) {
    case kRotate:
        board->RotatePrinted(kRotateButtonWhat, 90);
        break;
    case kMenuDeletePage:
        board->DeletePrinted(TRUE);
        break;
    case kMenuDeleteDocument:
        board->DeletePrinted(FALSE);
        break;
    case kMenuRotatePage:
        board->RotatePrinted(kRotatePageWhat, 90);
        break;
    case kMenuRotateDocument:
        board->RotatePrinted(kRotateDocumentWhat, 90);
        break;
    default:
        break;
    }
}

void CVirtualPrinterDlg::OnVScroll(int code, int position) {
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
        GoPage(1, 0);
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        GoPage(2, 0);
        break;
    case SB_THUMBPOSITION:
        GoPage(0, position);
        break;
    default:
        break;
    }
}

void CVirtualPrinterDlg::OnMouseWheel(short delta) {
    // Unlike Page Down, the wheel stops at the ends.
    if (delta <= 0) {
        if (currentPage < pageCount)
            GoPage(2, 0);
    } else if (currentPage >= 2) {
        GoPage(1, 0);
    }
}

void CVirtualPrinterDlg::OnRightButtonDown(POINT at) {
    RECT view = viewRect;
    const HWND bar = ::GetDlgItem(m_hWnd, kScrollBar);
    if (bar && ::IsWindowVisible(bar))
        view.right -= ::GetSystemMetrics(SM_CXVSCROLL);
    if (!contextMenu || !::PtInRect(&view, at))
        return;
    POINT screen = at;
    ::ClientToScreen(m_hWnd, &screen);
    const UINT id =
        static_cast<UINT>(::TrackPopupMenu(contextMenu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON,
                                           screen.x, screen.y, 0, m_hWnd, nullptr));
    if (id != 0)
        OnContextCommand(id);
}

int CVirtualPrinterDlg::TitleHeight() const {
    return picturesLoaded && titleLeft.height > 0 ? titleLeft.height : 30;
}

void CVirtualPrinterDlg::OnLeftButtonDown(POINT at) {
    if (::IsZoomed(m_hWnd))
        return;
    const LRESULT edge = HitTestResizeBorder(this);
    if (edge >= HTLEFT && edge <= HTBOTTOMRIGHT) {
        resizeEdge = edge;
        ::SetCapture(m_hWnd);
        return;
    }
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    if (at.x < window.right - window.left && at.y > 0 && at.y < TitleHeight()) {
        ::ReleaseCapture();
        ::SendMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
}

void CVirtualPrinterDlg::OnMouseMove(POINT) {
    if (g_pConfDlg && g_pConfDlg->IsChannelDragging()) {
        if (HCURSOR cursor = ::LoadCursorW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(kDragCursor)))
            ::SetCursor(cursor);
    }
    if (resizeEdge == 0 || ::GetCapture() != m_hWnd)
        return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    const RECT work = MonitorWorkArea(m_hWnd);
    const LONG maxWidth = work.right - work.left, maxHeight = work.bottom - work.top;
    const bool left = resizeEdge == HTLEFT || resizeEdge == HTTOPLEFT || resizeEdge == HTBOTTOMLEFT;
    const bool right = resizeEdge == HTRIGHT || resizeEdge == HTTOPRIGHT || resizeEdge == HTBOTTOMRIGHT;
    const bool top = resizeEdge == HTTOP || resizeEdge == HTTOPLEFT || resizeEdge == HTTOPRIGHT;
    const bool bottom = resizeEdge == HTBOTTOM || resizeEdge == HTBOTTOMLEFT || resizeEdge == HTBOTTOMRIGHT;
    if (left)
        r.left = std::clamp(cursor.x, r.right - maxWidth, r.right - kMinWidth);
    if (right)
        r.right = std::clamp(cursor.x, r.left + kMinWidth, r.left + maxWidth);
    if (top)
        r.top = std::clamp(cursor.y, r.bottom - maxHeight, r.bottom - kMinHeight);
    if (bottom)
        r.bottom = std::clamp(cursor.y, r.top + kMinHeight, r.top + maxHeight);
    ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CVirtualPrinterDlg::SetEdgeCursor() {
    if (::IsZoomed(m_hWnd))
        return FALSE;
    const wchar_t *shape = ResizeCursorOf(resizeEdge ? resizeEdge : HitTestResizeBorder(this));
    if (!shape)
        return FALSE;
    ::SetCursor(::LoadCursorW(nullptr, shape));
    return TRUE;
}

// ---------------------------------------------------------------------- layout and painting

void CVirtualPrinterDlg::PlaceBusyAnimation(int cx, int cy) {
    if (!busy.m_hWnd)
        return;
    const SIZE size = busy.GetSize();
    const int w = size.cx > 0 ? size.cx : 32, h = size.cy > 0 ? size.cy : 32;
    ::SetWindowPos(busy.m_hWnd, nullptr, (cx - w) / 2, (cy - h) / 2 - 10, w, h,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void CVirtualPrinterDlg::OnSize(int cx, int cy) {
    if (!okButton.m_hWnd)
        return;
    viewRect = {9, 36, cx - 9, cy - 44};
    if (CBLBoard2 *board = Board())
        board->ResizeSubView(1, cx - 18, cy - 80);
    constexpr UINT kMove = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    ::SetWindowPos(::GetDlgItem(m_hWnd, kScrollBar), nullptr, cx - 27, 37, ::GetSystemMetrics(SM_CXVSCROLL),
                   cy - 83, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(label.m_hWnd, nullptr, 9, cy - 28, 170, 15, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(okButton.m_hWnd, nullptr, cx - 155, cy - 36, 0, 0, kMove);
    ::SetWindowPos(cancelButton.m_hWnd, nullptr, cx - 80, cy - 36, 0, 0, kMove);
    ::SetWindowPos(rotateButton.m_hWnd, nullptr, cx - 240, cy - 36, 0, 0, kMove);
    ::SetWindowPos(minimizeButton.m_hWnd, nullptr, cx - 57, 6, 0, 0, kMove);
    ::SetWindowPos(restoreButton.m_hWnd, nullptr, cx - 39, 6, 0, 0, kMove);
    ::SetWindowPos(maximizeButton.m_hWnd, nullptr, cx - 39, 6, 0, 0, kMove);
    ::SetWindowPos(closeButton.m_hWnd, nullptr, cx - 21, 6, 0, 0, kMove);
    PlaceBusyAnimation(cx, cy);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void CVirtualPrinterDlg::OnPaint() {
    classlib::PaintDC dc(m_hWnd);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (::IsIconic(m_hWnd)) {
        if (icon)
            ::DrawIcon(dc, (client.right - ::GetSystemMetrics(SM_CXICON)) / 2,
                       (client.bottom - ::GetSystemMetrics(SM_CYICON)) / 2, icon.Get());
        return;
    }
    const int saved = ::SaveDC(dc);
    // The board draws the pages itself; the visible controls paint their own areas.
    ::ExcludeClipRect(dc, 9, 36, client.right - 18, client.bottom - 54);
    ExcludeVisibleChildren(m_hWnd, dc);
    const int titleHeight = TitleHeight();
    if (picturesLoaded) {
        titleLeft.Draw(dc, 0, 0);
        const int middleLeft = titleLeft.width, rightX = client.right - titleRight.width;
        if (rightX > middleLeft)
            titleMiddle.Draw(dc, middleLeft, 0, rightX - middleLeft, titleHeight);
        titleRight.Draw(dc, rightX, 0);
    }
    RECT body = {0, titleHeight, client.right, client.bottom};
    ::FillRect(dc, &body, backgroundBrush.Get());
    classlib::UniqueBrush frame(::CreateSolidBrush(kFrame));
    ::FrameRect(dc, &client, frame.Get());
    ::RestoreDC(dc, saved);
}

void CVirtualPrinterDlg::OnDestroy() {
    busy.Stop();
    if (contextMenu)
        ::DestroyMenu(contextMenu);
    contextMenu = nullptr;
    if (IConfDlg *s = g_pConfDlg) {
        if (s->printView == this)
            s->printView = nullptr;
        if (s->printViewOwned == this)
            s->printViewOwned = nullptr;
        if (s->roomFrame && s->roomFrame->printView == this)
            s->roomFrame->printView = nullptr;
    }
    const BOOL maximised = ::IsZoomed(m_hWnd);
    if (!maximised && !::IsIconic(m_hWnd))
        ::GetWindowRect(m_hWnd, &normalRect);
    WriteRegString(HKEY_CURRENT_USER, AppKey().c_str(), L"BoardOpen_PreviewPos",
                   classlib::Format(L"%d,%ld,%ld,%ld,%ld", maximised ? 1 : 0, normalRect.left, normalRect.top,
                                    normalRect.right - normalRect.left, normalRect.bottom - normalRect.top)
                       .c_str());
}

// ---------------------------------------------------------------------- messages

BOOL CVirtualPrinterDlg::PreTranslateMessage(MSG *msg) {
    if (msg->message == WM_KEYDOWN && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)) &&
        msg->wParam >= 3 && msg->wParam <= 46) {
        switch (msg->wParam) {
        case VK_CANCEL:
        case VK_RETURN:
        case VK_SPACE:
            return TRUE;
        case VK_PRIOR:
        case VK_LEFT:
        case VK_UP:
            GoPage(1, 0);
            break;
        case VK_NEXT:
        case VK_RIGHT:
        case VK_DOWN:
            GoPage(2, 0);
            break;
        case VK_HOME:
            GoPage(0, 1);
            break;
        case VK_END:
            GoPage(0, pageCount);
            break;
        case VK_DELETE:
            if (CBLBoard2 *board = Board())
                board->DeletePrinted(TRUE);
            break;
        default:
            break;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

bool CVirtualPrinterDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            break;
        switch (LOWORD(wParam)) {
        case kClose:
            OnCancel();
            result = 0;
            return true;
        case kRotate:
            OnContextCommand(kRotate);
            result = 0;
            return true;
        case kMinimize:
            ::ShowWindow(m_hWnd, SW_MINIMIZE);
            result = 0;
            return true;
        case kMaximize:
            Maximize();
            result = 0;
            return true;
        case kRestore:
            Restore();
            result = 0;
            return true;
        default:
            break;
        }
        break;
    case WM_VSCROLL:
        if (reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, kScrollBar)) {
            OnVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
            result = 0;
            return true;
        }
        break;
    case WM_MOUSEWHEEL:
        OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
        result = 0;
        return true;
    case WM_RBUTTONDOWN:
        OnRightButtonDown(at);
        result = 0;
        return true;
    case WM_LBUTTONDOWN:
        OnLeftButtonDown(at);
        result = 0;
        return true;
    case WM_MOUSEMOVE:
        OnMouseMove(at);
        result = 0;
        return true;
    case WM_LBUTTONUP:
        if (resizeEdge) {
            resizeEdge = 0;
            ::ReleaseCapture();
        }
        result = 0;
        return true;
    case WM_CAPTURECHANGED:
        resizeEdge = 0;
        return false;
    case WM_LBUTTONDBLCLK: {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        if (at.x > 0 && at.x < client.right && at.y > 0 && at.y < TitleHeight()) {
            if (::IsZoomed(m_hWnd))
                Restore();
            else
                Maximize();
        }
        result = 0;
        return true;
    }
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && SetEdgeCursor()) {
            result = TRUE;
            return true;
        }
        break;
    case WM_GETMINMAXINFO: {
        auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
        info->ptMinTrackSize = {kMinWidth, kMinHeight};
        const RECT work = MonitorWorkArea(m_hWnd);
        HMONITOR monitor = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
        MONITORINFO mi{};
        mi.cbSize = sizeof(mi);
        const RECT monitorRect = ::GetMonitorInfoW(monitor, &mi) ? mi.rcMonitor : work;
        info->ptMaxPosition = {work.left - monitorRect.left, work.top - monitorRect.top};
        info->ptMaxSize = {work.right - work.left, work.bottom - work.top};
        result = 0;
        return true;
    }
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            OnSize(LOWORD(lParam), HIWORD(lParam));
        result = 0;
        return true;
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    case WM_ERASEBKGND:
        result = TRUE;
        return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
        result = reinterpret_cast<LRESULT>(backgroundBrush.Get());
        return true;
    case WM_DESTROY:
        OnDestroy();
        return false;
    default:
        break;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

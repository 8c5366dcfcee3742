/*
 * Tracks one document transfer. Begin clears the counters and starts the clock, then each
 * WM_TRANSFER_PROGRESS message brings a block to OnProgress, which moves the bar and now and then
 * rewrites the time label built by TimeLabel. The language texts are loaded once in OnInitDialog,
 * so the window must exist before SetFileCount or TimeLabel can show full wording. Cancel only
 * tells the board to stop; the strip itself stays until its owner removes it.
 */
#include "FileUploadStateDlg.h"

#include "board/BLBoard2.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"

#include <commctrl.h>

#include <cwchar>

namespace {

DWORD SystemTicks() {
    return ::GetTickCount();
}

// Shared by all strips, so replacing it while a transfer runs would measure the start and the
// present with different clocks.
CFileUploadStateDlg::TickSource g_ticks = &SystemTicks;

constexpr COLORREF kBarColour = RGB(114, 169, 229);
constexpr COLORREF kBorderColour = RGB(164, 185, 214);
constexpr DWORD kTextInterval = 500;
constexpr UINT kCancelImages[] = {10935, 10936, 10938, 10937}; // normal, pressed, hover, disabled

} // namespace

void CFileUploadStateDlg::SetTickSource(TickSource source) {
    g_ticks = source ? source : &SystemTicks;
}

CFileUploadStateDlg::CFileUploadStateDlg(int kind, BOOL isDownload, classlib::CWnd *parent)
    : CDialog(kTemplate, parent), ownerKind(kind), download(isDownload ? TRUE : FALSE) {
    // The template's bar is a common progress control: its class must exist before the dialog.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
}

// Without a session every text is empty, so callers get blank labels rather than a null to test.
std::wstring CFileUploadStateDlg::Text(const wchar_t *key) const {
    return g_pConfDlg ? g_pConfDlg->LoadText(key) : std::wstring();
}

// Looked up at each use and not kept, because the session or the room frame may be gone by the
// time Cancel is pressed.
CBLBoard2 *CFileUploadStateDlg::Board() const {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return nullptr;
    if (ownerKind == 0)
        return s->roomFrame ? &s->roomFrame->board : nullptr;
    return s->LobbyBoard();
}

BOOL CFileUploadStateDlg::OnInitDialog() {
    // The lobby's strip stands alone on the desktop; the room's lies inside the room's main view.
    const LONG_PTR style =
        ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CHILD | WS_POPUP);
    const HWND parent = parentWnd ? parentWnd->m_hWnd : nullptr;
    // A room strip without a parent window also becomes a popup, since a WS_CHILD window needs a
    // parent.
    if (ownerKind != 0 || !parent) {
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | WS_POPUP);
        ::SetParent(m_hWnd, nullptr);
    } else {
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | WS_CHILD);
        ::SetParent(m_hWnd, parent);
    }
    cancelButton.SubclassDlgItem(kCancel, m_hWnd);
    timeText.SubclassDlgItem(kTimeText, m_hWnd);
    stateText.SubclassDlgItem(kStateText, m_hWnd);
    bar.SubclassDlgItem(kBar, m_hWnd);
    // Kept in a member because WM_CTLCOLORDLG hands this brush to the system, which uses it
    // without taking ownership; it must outlive the painting.
    whiteBrush.Reset(::CreateSolidBrush(RGB(255, 255, 255)));

    const std::wstring face = Text(L"IDS_DEFAULT_FONT");
    // An empty or non-numeric text gives height 0.
    const int height = _wtoi(Text(L"IDS_DEFAULT_FONTSIZE").c_str());
    timeText.SetFont(height, face.c_str(), FW_NORMAL);
    stateText.SetFont(height, face.c_str(), FW_NORMAL);
    timeText.SetColors(RGB(0, 0, 0), RGB(255, 255, 255), OPAQUE);
    stateText.SetColors(RGB(0, 0, 0), RGB(255, 255, 255), OPAQUE);

    bar.SetRange32(0, 100);
    bar.SetPos(0);
    bar.SetBkColor(RGB(255, 255, 255));
    bar.SetGradientColors(kBarColour, kBarColour);
    bar.SetTextColors(RGB(255, 255, 255), kBarColour);
    bar.SetTextFormat(L"%d%%");

    remainText = Text(L"IDS_BOARD_STATE_REMAIN");
    hourText = Text(L"IDS_BOARD_STRING_HOUR");
    minuteText = Text(L"IDS_BOARD_STRING_MIN");
    secondText = Text(L"IDS_BOARD_STRING_SEC");
    bandwidthText = Text(L"IDS_BOARD_STATE_BANDWIDTH");
    title = Text(download ? L"IDS_BOARD_STATE_FILEDOWN" : L"IDS_BOARD_STATE_FILEUP");
    stateText.SetText(Text(L"IDS_BOARD_STATE_READY").c_str());

    cancelButton.SetBitmaps(kCancelImages[0], kCancelImages[1], kCancelImages[2], kCancelImages[3]);
    if (toolTip.Create(m_hWnd)) {
        toolTip.AddTool(cancelButton.m_hWnd, Text(L"IDS_MSG_CANCEL").c_str());
        toolTip.Activate(TRUE);
    }
    ::ShowWindow(cancelButton.m_hWnd, download ? SW_HIDE : SW_SHOW);

    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Any WM_SIZE that came before the controls were attached could place nothing, so the layout
    // is run once by hand.
    OnSize(client.right);
    return TRUE;
}

void CFileUploadStateDlg::Begin(long totalBytes) {
    if (totalBytes < 0)
        AddLog(LOG_ERROR, L"[CFileUploadStateDlg] the board gave a transfer of %ld bytes; counted as 0",
               totalBytes);
    total = totalBytes < 0 ? 0u : static_cast<uint32_t>(totalBytes);
    done = 0;
    wireBytes = 0;
    // Both ticks start equal, so the first time label appears no sooner than 500 ms into the
    // transfer.
    startTick = lastUpdateTick = g_ticks();
}

void CFileUploadStateDlg::SetFileCount(long index, long count) {
    stateText.SetText(classlib::Format(L"%s (%ld/%ld)", title.c_str(), index, count).c_str());
    if (index == 1 && !download && cancelButton.m_hWnd)
        ::EnableWindow(cancelButton.m_hWnd, TRUE);
}

// Nothing in this class shows these controls again, so the call suits only the end of a strip's
// life.
void CFileUploadStateDlg::ShowLobbyUpload() {
    stateText.SetText(Text(L"IDS_BOARD_LOBBY_UPLOAD").c_str());
    for (HWND control : {timeText.m_hWnd, bar.m_hWnd, cancelButton.m_hWnd})
        if (control)
            ::ShowWindow(control, SW_HIDE);
}

void CFileUploadStateDlg::ShowPrinterConvert(long convertDone, long convertTotal) {
    // The text comes from the language library: it is a format only when it asks for exactly
    // the two numbers.
    const std::wstring text = Text(L"IDS_PRINTERDRIVER_CONVERT");
    const auto filled =
        classlib::FormatIntegers(text, {static_cast<int>(convertDone), static_cast<int>(convertTotal)});
    if (!filled)
        AddLog(LOG_ERROR, L"[CFileUploadStateDlg] \"IDS_PRINTERDRIVER_CONVERT\" is not a format of two "
                          L"numbers; shown as it is");
    stateText.SetText(filled.value_or(text).c_str());
}

// Assumes the rest goes at the average speed so far. With 1,000,000 of 4,000,000 bytes done after
// 2 s, 2 * 3,000,000 / 1,000,000 gives 6 s left. Hours and minutes appear only when needed: 3725 s
// reads as 1 hour, 2 minutes, 5 seconds.
std::wstring CFileUploadStateDlg::TimeLabel(double elapsed) const {
    const uint64_t left = total > done ? total - done : 0;
    // Rounded to the nearest second; a transfer that has taken no time yet has nothing to say.
    const uint64_t remaining =
        elapsed > 0 && done > 0 ? static_cast<uint64_t>(elapsed * static_cast<double>(left) / done + 0.5) : 0;
    const int hours = static_cast<int>(remaining / 3600);
    const int minutes = static_cast<int>(remaining % 3600 / 60);
    const int seconds = static_cast<int>(remaining % 60);
    std::wstring time;
    if (hours > 0)
        time = classlib::Format(L"%s %d%s %d%s %d%s", remainText.c_str(), hours, hourText.c_str(), minutes,
                                minuteText.c_str(), seconds, secondText.c_str());
    else if (minutes > 0)
        time = classlib::Format(L"%s %d%s %d%s", remainText.c_str(), minutes, minuteText.c_str(), seconds,
                                secondText.c_str());
    else
        time = classlib::Format(L"%s %d%s", remainText.c_str(), seconds, secondText.c_str());
    // No rate can be given yet, and the division below needs a time above zero.
    if (elapsed <= 0)
        return time;
    // Uses the bytes on the wire, framing included: 256,000 bytes in 2 s are 128,000 * 8 / 1024 =
    // 1000 Kbps. From 1024 on the value is divided once more and shown as Mbps.
    const double kilobits = static_cast<double>(wireBytes) / elapsed * 8 / 1024;
    if (kilobits < 1024)
        return classlib::Format(L"%s / %s %4.1f Kbps", time.c_str(), bandwidthText.c_str(), kilobits);
    return classlib::Format(L"%s / %s %4.1f Mbps", time.c_str(), bandwidthText.c_str(), kilobits / 1024);
}

void CFileUploadStateDlg::OnProgress(uint64_t blockBytes) {
    done += blockBytes;
    wireBytes += blockBytes + kBlockOverhead;
    // With an unknown total or more bytes than announced the counters still grow, but the bar and
    // the label keep their last state.
    if (done == 0 || total == 0 || done > total)
        return;
    // The product is 64-bit; in 32 bits it would overflow above about 42 MB. The division rounds
    // down, so 999 of 1000 bytes shows 99% and 100% needs the full total.
    bar.SetPos(static_cast<int>(done * 100 / total));
    if (bar.m_hWnd)
        ::UpdateWindow(bar.m_hWnd);
    const DWORD now = g_ticks();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 100 it
    // gives 356.
    if (now - lastUpdateTick < kTextInterval)
        return;
    timeText.SetText(TimeLabel((now - startTick) / 1000.0).c_str());
    lastUpdateTick = now;
}

// Does not call the base class, so the dialog is not ended here.
void CFileUploadStateDlg::OnCancel() {
    if (CBLBoard2 *board = Board())
        board->CancelTransfer();
    else
        AddLog(LOG_ERROR, L"[CFileUploadStateDlg] Cancel without a board to tell");
}

// Swallows these keys before the dialog keyboard handling can turn them into OK or Cancel, so a
// stray Escape does not abort an upload.
BOOL CFileUploadStateDlg::PreTranslateMessage(MSG *msg) {
    if (msg->message == WM_KEYDOWN && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)) &&
        (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN || msg->wParam == VK_CANCEL))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// Everything but the state text hangs on the right edge. At a width of 800 the time label spans
// 230 to 570, an upload's bar 585 to 735 and Cancel starts at 743; a download has no Cancel, so
// its bar runs on to 795. Below 795 the time label begins to cover the state text.
void CFileUploadStateDlg::OnSize(int cx) {
    constexpr UINT kPlace = SWP_NOZORDER | SWP_NOACTIVATE;
    if (stateText.m_hWnd)
        ::SetWindowPos(stateText.m_hWnd, nullptr, 5, 7, 220, 14, kPlace);
    if (timeText.m_hWnd)
        ::SetWindowPos(timeText.m_hWnd, nullptr, cx - 570, 7, 340, 14, kPlace);
    if (bar.m_hWnd)
        ::SetWindowPos(bar.m_hWnd, nullptr, cx - 215, 6, download ? 210 : 150, 15, kPlace);
    if (cancelButton.m_hWnd)
        ::SetWindowPos(cancelButton.m_hWnd, nullptr, cx - 57, 0, 0, 0, kPlace | SWP_NOSIZE);
    for (HWND control : {bar.m_hWnd, cancelButton.m_hWnd})
        if (control)
            ::InvalidateRect(control, nullptr, TRUE);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CFileUploadStateDlg::OnPaint() {
    classlib::PaintDC dc(m_hWnd);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    classlib::UniqueBrush border(::CreateSolidBrush(kBorderColour));
    ::FrameRect(dc, &client, border.Get());
}

bool CFileUploadStateDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    // Notifications from the child controls are offered back to them first, ahead of the strip's
    // own handling.
    if (classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    switch (message) {
    case WM_TRANSFER_PROGRESS:
        OnProgress(static_cast<uint64_t>(wParam));
        result = 0;
        return true;
    case WM_SIZE:
        // A minimised window reports no useful width, so the layout is left as it was.
        if (wParam != SIZE_MINIMIZED)
            OnSize(LOWORD(lParam));
        result = 0;
        return true;
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    case WM_CTLCOLORDLG:
        result = reinterpret_cast<LRESULT>(whiteBrush.Get());
        return true;
    case WM_SYSCOMMAND:
        // The strip goes with its transfer, never from the system menu.
        if (wParam == SC_CLOSE) {
            result = 0;
            return true;
        }
        return false;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCancel && HIWORD(wParam) == BN_CLICKED) {
            OnCancel();
            result = 0;
            return true;
        }
        break;
    default:
        break;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

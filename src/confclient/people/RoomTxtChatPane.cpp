// The room chat as a side pane: docked in the side pane host or floating as a bordered popup,
// expanded or collapsed to its title strip, its controls' layout and its background.
#include "RoomTxtChatDlg.h"

#include "board/WindowKit.h"
#include "PeopleResourceIds.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "session/wire/RoomArrangement.h"
#include "shell/ConfClientApp.h"

#include "classlib/Gdi.h"

namespace {
// Both ids arrive as WM_COMMAND and OnPaneMessage passes them on to floatPane.
constexpr UINT kCmdMaximize = 1061;
constexpr UINT kCmdRestore = 1063;
// Option word 20 bit 1 lowers a first float by 150 pixels.
constexpr uint32_t kLowerFloatingPanes = 1u << 1;
constexpr COLORREF kFrameLine = 0x00D6B9A4;

} // namespace

// Any nonzero pane state counts as expanded. Without a session the pane also counts as expanded,
// so layout and painting have a definite answer before g_pConfDlg is set.
bool CRoomTxtChatDlg::Expanded() const {
    const IConfDlg *s = g_pConfDlg;
    return !s || s->paneStates[wire::kPaneChat] != 0;
}

void CRoomTxtChatDlg::UpdatePopupButtonTip() {
    floatPane.UpdatePopupButton(popupButton, Expanded());
}

void CRoomTxtChatDlg::InitToolTips() {
    floatPane.InitToolTips(m_hWnd,
                           {{popupButton.m_hWnd, Expanded() ? L"IDMS_POPUP_HIDE" : L"IDMS_POPUP_SHOW"},
                            {floatButton.m_hWnd, L"IDMS_TXT_FLOATING"},
                            {colourButton.m_hWnd, L"IDMS_TXT_TXTFONT"},
                            {saveButton.m_hWnd, L"IDMS_TXT_TXTSAVE"}});
}

// The docked or floating switch is carried out by floatPane; this method supplies the chat's own
// values and then refreshes what depends on the new state. The mirror pointer is set before the
// call so that poppedOut is already attached when the state changes.
void CRoomTxtChatDlg::SetFloating(BOOL floating, BOOL keepPosition) {
    IConfDlg *s = g_pConfDlg;
    // The offset is 299, or 299 + 150 = 449 when the option bit is set. Without a session it stays
    // 299, because the option word can't be read.
    const int below = 299 + (s && (s->confOption.U32(20) & kLowerFloatingPanes) ? 150 : 0);
    BOOL firstFloat = FALSE;
    floatPane.floatingMirror = &poppedOut;
    floatPane.SetFloating(s, m_hWnd, dockHost, floating, keepPosition, Expanded(), below, firstFloat);
    // firstFloat is handed to floatPane.SetFloating and read back here, so the tips are set up
    // again just when that call reports a first float.
    if (firstFloat)
        InitToolTips();
    UpdatePopupButtonTip();
    floatPane.ArrangeIfChanged(s);
}

// The pane goes to the opposite state without keeping its position. The rearrangement comes second
// because it reads floatPane.floating, which must already hold the new state.
void CRoomTxtChatDlg::OnFloatButton() {
    SetFloating(floatPane.floating ? FALSE : TRUE, FALSE);
    floatingpane::RearrangeAfterFloatButton(g_pConfDlg, floatPane.floating);
}

// When FlipExpanded returns true, the pane is floated again with its position kept. The tip is
// updated last because its text follows Expanded(), which reads the pane state involved in the
// flip.
void CRoomTxtChatDlg::OnPopupButton() {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    if (floatPane.FlipExpanded(s, m_hWnd, s->paneStates[wire::kPaneChat]))
        SetFloating(TRUE, TRUE);
    UpdatePopupButtonTip();
}

// Places each control for a client area of cx by cy. A size message that comes before the output
// field has its window is ignored.
void CRoomTxtChatDlg::LayoutPane(int cx, int cy) {
    if (!output.m_hWnd)
        return;
    const IConfDlg *s = g_pConfDlg;
    const bool floating = floatPane.floating != FALSE;
    const bool expanded = Expanded();
    // Floating leaves 3 pixels free at each side for the popup's border, hence cx - 6; docked uses
    // the full width. With cy = 200 the output is 152 high when floating and 154 when docked.
    if (floating)
        floatingpane::PlaceControl(output.m_hWnd, 3, headerTop + 1, cx - 6, cy - 48, expanded);
    else
        floatingpane::PlaceControl(output.m_hWnd, 0, headerTop + 1, cx, cy - 46, expanded);
    // The input line needs an expanded pane at least 31 high, otherwise it is hidden. It is 18
    // high, so starting at cy - 22 leaves 4 pixels below it when floating, and cy - 20 leaves 2
    // when docked.
    if (expanded && cy >= 31)
        floatingpane::PlaceControl(input.m_hWnd, 5, cy - (floating ? 22 : 20), cx - 10, 18, true);
    else if (input.m_hWnd)
        ::ShowWindow(input.m_hWnd, SW_HIDE);

    // The header buttons from the right edge leftwards, each sized to its picture.
    const bool player = s && s->playerMode;
    const bool chatControl =
        !player && s && s->HasControlRight(0xFFFF) && (s->confOption.U32(20) & 0x80000000u);
    const struct {
        CHBitmapButton *button;
        bool shown;
    } buttons[] = {
        {&popupButton, true}, {&floatButton, !player},         {&colourButton, true},
        {&saveButton, true},  {&chatOnOffButton, chatControl},
    };
    // left is the edge of the last button placed. With cx = 300 and pictures 12 wide, the first
    // button starts at 285 and the next at 270.
    int left = cx;
    for (const auto &b : buttons) {
        if (!b.button->m_hWnd)
            continue;
        // A button that isn't shown is skipped before left moves, so the others close up and no
        // gap remains.
        if (!b.shown) {
            ::ShowWindow(b.button->m_hWnd, SW_HIDE);
            continue;
        }
        // The starting 12 by 12 is used if GetBitmapSize leaves size unchanged.
        SIZE size{12, 12};
        b.button->GetBitmapSize(&size);
        left -= 3 + size.cx;
        floatingpane::PlaceControl(b.button->m_hWnd, left, 1, size.cx, size.cy, true);
    }
    // Follows the loop because it needs the final left. The rectangle is in screen coordinates,
    // but just its width and height are used, so no conversion is needed.
    if (floatPane.slider.m_hWnd) {
        RECT slider{};
        ::GetWindowRect(floatPane.slider.m_hWnd, &slider);
        floatingpane::PlaceControl(floatPane.slider.m_hWnd, left - 52, 5, slider.right - slider.left,
                                   slider.bottom - slider.top, floating);
    }
    // The title takes what the buttons leave. Its width is held at 0 when they reach the left
    // edge, as a negative width would make no sense.
    if (const HWND title = ::GetDlgItem(m_hWnd, IDC_CHAT_TITLE))
        floatingpane::PlaceControl(title, 4, UsesWesternResource() ? 2 : 4, left - 5 > 0 ? left - 5 : 0, 12,
                                   true);
    // RDW_UPDATENOW paints at once, inside this call, so it is held back while the room frame has
    // its updates locked.
    if (!(s && s->roomFrame && s->roomFrame->updateLocked))
        ::RedrawWindow(m_hWnd, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CRoomTxtChatDlg::PaintBackground(HDC dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int width = client.right, height = client.bottom;
    const bool expanded = Expanded();
    // Saving the whole device context lets RestoreDC undo the clipping that excludes the children,
    // which would otherwise stay in the caller's context.
    const int saved = ::SaveDC(dc);
    // The children paint themselves.
    ExcludeVisibleChildren(m_hWnd, dc);
    const HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    classlib::UniquePen pen(::CreatePen(PS_SOLID, 1, kFrameLine));
    const HGDIOBJ oldPen = pen ? ::SelectObject(dc, pen.Get()) : nullptr;
    if (floatPane.floating) {
        if (expanded) {
            // The white area reaches one pixel above and one below the output field, which
            // LayoutPane puts at headerTop + 1 with a height of cy - 48.
            const RECT body{0, headerTop, width, headerTop + height - 46};
            ::FillRect(dc, &body, white);
            const RECT band{0, height - 30, width, height};
            ::FillRect(dc, &band, white);
        }
        ::MoveToEx(dc, 0, height - 30, nullptr);
        ::LineTo(dc, width + 1, height - 30);
    } else {
        if (expanded) {
            // At a height of 30 or less, height - 30 would be zero or negative and the band would
            // cover the title strip, so it starts at 18 instead. A height of 200 gives 170.
            const int top = height <= 30 ? 18 : height - 30;
            const RECT band{0, top, width, height};
            ::FillRect(dc, &band, white);
        }
        ::MoveToEx(dc, 0, height - 28, nullptr);
        ::LineTo(dc, width, height - 28);
    }
    if (oldPen)
        ::SelectObject(dc, oldPen);
    // The title strip: left, stretched middle, right.
    if (header[0].IsLoaded() && header[1].IsLoaded() && header[2].IsLoaded()) {
        // The outer pictures keep their width and the middle one is stretched over the rest: 300
        // wide with ends of 10 each leaves 280. The strip is drawn when all three are loaded.
        header[0].Draw(dc, 0, 0);
        header[1].Draw(dc, header[0].width, 0, width - header[0].width - header[2].width, header[1].height);
        header[2].Draw(dc, width - header[2].width, 0);
    }
    ::RestoreDC(dc, saved);
}

// floatPane sees each message first. It reports a wish to dock or expand through the two flags,
// which then run the same handlers as the buttons. True means handled, with result as the reply.
bool CRoomTxtChatDlg::OnPaneMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    bool dock = false, expand = false;
    if (floatPane.OnMessage(m_hWnd, message, wParam, lParam, Expanded(), result, dock, expand)) {
        if (dock)
            OnFloatButton();
        if (expand)
            OnPopupButton();
        return true;
    }
    switch (message) {
    case WM_SIZE:
        // The new size is used here, but false is returned so that the message goes on to the
        // caller's further handling.
        LayoutPane(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return false;
    case WM_ERASEBKGND:
        PaintBackground(reinterpret_cast<HDC>(wParam));
        // A nonzero reply tells Windows that the background is done, so it isn't erased a second
        // time.
        result = TRUE;
        return true;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CHAT_FLOAT:
            OnFloatButton();
            break;
        case IDC_CHAT_POPUP:
            OnPopupButton();
            break;
        case kCmdMaximize:
            floatPane.Maximize(m_hWnd);
            break;
        case kCmdRestore:
            floatPane.Restore(m_hWnd);
            break;
        // An unknown command leaves result alone and returns false, so that other handlers still
        // get it.
        default:
            return false;
        }
        result = 0;
        return true;
    default:
        return false;
    }
}

/*
 * Shows a strip of shape or line buttons and turns a click on one into a command for the palette
 * that owns the strip. Both kinds of button are bound in every strip, but those of the other kind
 * stay hidden. A choice checks its button, goes to the palette and hides the strip; a dismissing
 * key or the loss of activation hides it with the palette's tool unchanged. In the second case a
 * click that landed on another palette button is replayed there, through an injector shared by all
 * strips.
 */
#include "DrawFigure.h"

#include "FloatingBoardToolDlg.h"
#include "RoomAgendaListDlg.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Gdi.h"

namespace {

// Row i describes the control held in buttons[i], so the table and the array must keep the same
// order and length. The four picture numbers go to SetBitmaps in this order.
struct FigureButton {
    int id;
    const wchar_t *tip;
    UINT normal, checked, hover, disabled;
    int x;
    int kind;
};

// In the members' order.
constexpr FigureButton kButtons[] = {
    {IDC_FIGURE_FILL_TRIANGLE, L"IDMS_BOARD_FILL_TRIANGLE", 11386, 11387, 11388, 0, 166,
     CDrawFigure::kShapes},
    {IDC_FIGURE_TRIANGLE, L"IDMS_BOARD_TRIANGLE", 11377, 11378, 11379, 0, 68, CDrawFigure::kShapes},
    {IDC_FIGURE_FILL_RECTANGLE, L"IDMS_BOARD_FILL_RECTANGLE", 11380, 11381, 11382, 0, 103,
     CDrawFigure::kShapes},
    {IDC_FIGURE_RECTANGLE, L"IDMS_BOARD_RECTANGLE", 11371, 11372, 11373, 0, 4, CDrawFigure::kShapes},
    {IDC_FIGURE_FILL_CIRCLE, L"IDMS_BOARD_FILL_CIRCLE", 11383, 11384, 11385, 0, 134, CDrawFigure::kShapes},
    {IDC_FIGURE_CIRCLE, L"IDMS_BOARD_CIRCLE", 11374, 11375, 11376, 0, 36, CDrawFigure::kShapes},
    {IDC_FIGURE_LINE, L"IDMS_BOARD_LINE", 10831, 10832, 10833, 10834, 4, CDrawFigure::kLines},
    {IDC_FIGURE_HORIZ, L"IDMS_BOARD_HORIZ", 11521, 11523, 11525, 11524, 36, CDrawFigure::kLines},
};

// Both events go in one SendInput call, which keeps other input from slipping between press and
// release. The extra information travels with them, so the receiver can tell them from real
// clicks.
void InjectClick(ULONG_PTR extraInfo) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    input[0].mi.dwExtraInfo = input[1].mi.dwExtraInfo = extraInfo;
    if (::SendInput(2, input, sizeof(INPUT)) != 2)
        AddLog(LOG_ERROR, L"[CDrawFigure] the click could not be replayed (%lu)", ::GetLastError());
}

CDrawFigure::ClickInjector g_injector = InjectClick;

// SelectInRange leaves the chosen button unchecked while this is true. Without a session, a room
// frame or an agenda list the answer is false.
bool SlideShowNow() {
    IConfDlg *s = g_pConfDlg;
    return s && s->roomFrame && s->roomFrame->boardMode == 6 && s->agendaList &&
           s->agendaList->IsSlideShowItem(-1);
}

} // namespace

// A null injector puts the real one back.
void CDrawFigure::SetClickInjector(ClickInjector injector) {
    g_injector = injector ? injector : InjectClick;
}

CDrawFigure::CDrawFigure(int pickerKind, int atX, int atY, CFloatingBoardToolDlg *palette)
    : CDialog(kTemplate, palette), owner(palette), x(atX), y(atY), kind(pickerKind) {}

// The handle can outlast its window, so IsWindow is asked before the tool tip is destroyed.
CDrawFigure::~CDrawFigure() {
    if (toolTip.m_hWnd && ::IsWindow(toolTip.m_hWnd))
        ::DestroyWindow(toolTip.m_hWnd);
}

BOOL CDrawFigure::OnInitDialog() {
    CDialog::OnInitDialog();
    IConfDlg *s = g_pConfDlg;
    if (toolTip.Create(m_hWnd))
        toolTip.Activate(TRUE);
    // A control that cannot be subclassed is skipped and the strip still opens; the other methods
    // therefore test a button's m_hWnd before using it.
    for (size_t i = 0; i < buttons.size(); ++i) {
        const FigureButton &b = kButtons[i];
        if (!buttons[i].SubclassDlgItem(b.id, m_hWnd))
            continue;
        buttons[i].SetBitmaps(b.normal, b.checked, b.hover, b.disabled);
        if (s && toolTip.m_hWnd)
            s->AddToolTipText(toolTip.m_hWnd, buttons[i].m_hWnd, b.tip);
        ::SetWindowPos(buttons[i].m_hWnd, nullptr, b.x, 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                           (b.kind == kind ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
    ShowAt(x, y);
    return TRUE;
}

void CDrawFigure::ShowAt(int atX, int atY) {
    if (!m_hWnd)
        return;
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    // The monitor is the one nearest to the strip's window, not to the requested point. With a
    // work area starting at 0 and a palette whose right edge is at 180, a request for x = -30
    // opens at 180.
    if (::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info) &&
        atX < info.rcWork.left && owner && owner->m_hWnd) {
        RECT palette{};
        ::GetWindowRect(owner->m_hWnd, &palette);
        atX = palette.right;
    }
    x = atX;
    y = atY;
    ::SetWindowPos(m_hWnd, HWND_TOP, atX, atY, kind == kShapes ? 200 : 66, 30, SWP_SHOWWINDOW);
}

CBitmapCheckButton *CDrawFigure::ButtonOf(int id) {
    for (size_t i = 0; i < buttons.size(); ++i)
        if (kButtons[i].id == id)
            return &buttons[i];
    return nullptr;
}

BOOL CDrawFigure::IsChecked(int id) const {
    for (size_t i = 0; i < buttons.size(); ++i)
        if (kButtons[i].id == id)
            return buttons[i].m_hWnd && buttons[i].GetCheck() == 1;
    return FALSE;
}

// Clears the other buttons of the range before checking id, so at most one stays checked. An id
// outside the range, such as 0, leaves the whole range unchecked.
void CDrawFigure::SelectInRange(int first, int last, int id) {
    for (int button = first; button <= last; ++button)
        if (CBitmapCheckButton *b = ButtonOf(button); b && b->m_hWnd && button != id)
            b->SetCheck(0);
    if (id >= first && id <= last && !SlideShowNow())
        if (CBitmapCheckButton *b = ButtonOf(id); b && b->m_hWnd)
            b->SetCheck(1);
}

void CDrawFigure::SelectShapeButton(int id) {
    // The range holds because the six shape controls are numbered 1522 to 1527 without a gap, the
    // rectangle lowest and the filled triangle highest. Choosing 1523 clears 1522 and 1524 to
    // 1527, then checks 1523.
    SelectInRange(IDC_FIGURE_RECTANGLE, IDC_FIGURE_FILL_TRIANGLE, id);
}

void CDrawFigure::SelectLineButton(int id) {
    SelectInRange(IDC_FIGURE_LINE, IDC_FIGURE_HORIZ, id);
}

void CDrawFigure::Pick(int id) {
    if (owner) {
        if (id == 0)
            owner->SelectToolButton(0);
        else
            owner->OnToolCommand(id, CLR_INVALID);
    }
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

// The hidden buttons of the other kind do not count as the strip's own.
BOOL CDrawFigure::OwnsButton(HWND window) const {
    if (!window)
        return FALSE;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (kButtons[i].kind == kind && buttons[i].m_hWnd == window)
            return TRUE;
    return FALSE;
}

// The palette's tool stays as it was chosen; the strip goes.
void CDrawFigure::Restore() {
    if (owner)
        owner->SelectToolButton(owner->SelectedToolId());
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

// A strip that is already hidden has nothing to undo, so a deactivation arriving after a choice
// ends here.
void CDrawFigure::OnDeactivated() {
    if (!m_hWnd || !::IsWindowVisible(m_hWnd))
        return;
    // The strip has to be hidden before the window under the pointer is looked up, or it could be
    // found itself.
    Restore();
    if (!owner || !owner->m_hWnd)
        return;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    const HWND under = ::WindowFromPoint(cursor);
    const HWND ownButton =
        ::GetDlgItem(owner->m_hWnd, kind == kShapes ? IDC_BOARDTOOL_FIGURE : IDC_BOARDTOOL_LINE);
    // A click on the button that belongs to this strip's kind is not replayed; neither is one on
    // the palette's bare background.
    if (!under || under == ownButton || under == owner->m_hWnd)
        return;
    HWND walk = under;
    // Climbs through child windows to the palette. A window that is not a child stops the climb,
    // so a popup lying over the palette does not pass for one of its buttons.
    while (walk && walk != owner->m_hWnd && (::GetWindowLongPtrW(walk, GWL_STYLE) & WS_CHILD))
        walk = ::GetParent(walk);
    if (walk != owner->m_hWnd)
        return;
    // One marked press and release: the palette lets only the button clicked take them, so a
    // pointer moved off it meanwhile clicks nothing.
    owner->ExpectReplayedClick(under);
    // The palette learns the target first, so it is prepared when the marked input arrives.
    g_injector(CFloatingBoardToolDlg::kReplayMark);
}

BOOL CDrawFigure::PreTranslateMessage(MSG *msg) {
    if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST && toolTip.m_hWnd)
        toolTip.RelayEvent(msg);
    // Both the press and the release are swallowed, so Space or Enter cannot also click the
    // focused button.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
        (msg->wParam == VK_CANCEL || msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN ||
         msg->wParam == VK_SPACE)) {
        Restore();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

bool CDrawFigure::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            OnDeactivated();
        break;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id >= IDC_FIGURE_RECTANGLE && id <= IDC_FIGURE_FILL_TRIANGLE) {
            SelectShapeButton(id);
            Pick(id);
            // The other picker gets the id as well: SelectLineButton with a shape's id, which lies
            // outside its range, leaves both lines unchecked.
            if (owner)
                owner->SelectPickerButton(id, CFloatingBoardToolDlg::kLinePicker);
            result = 0;
            return true;
        }
        if (id == IDC_FIGURE_LINE || id == IDC_FIGURE_HORIZ) {
            SelectLineButton(id);
            Pick(id);
            if (owner)
                owner->SelectPickerButton(id, CFloatingBoardToolDlg::kShapePicker);
            result = 0;
            return true;
        }
        break;
    }
    case WM_ERASEBKGND: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        // The visible buttons are cut out of the clip region, so the fill does not wipe them and
        // they do not flicker.
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (kButtons[i].kind != kind || !buttons[i].m_hWnd)
                continue;
            RECT r{};
            ::GetWindowRect(buttons[i].m_hWnd, &r);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&r), 2);
            ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
        }
        const classlib::UniqueBrush fill(::CreateSolidBrush(RGB(222, 237, 244)));
        ::FillRect(dc, &client, fill.Get());
        const classlib::UniquePen pen(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW)));
        // The old pen and brush go back into the DC before the wrappers delete theirs, as GDI
        // objects must not be deleted while selected.
        const HGDIOBJ oldPen = ::SelectObject(dc, pen.Get());
        const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(dc, client.left, client.top, client.right, client.bottom);
        // The separator at x = 100 stands between the outlined shapes, at 4, 36 and 68, and the
        // filled ones, at 103, 134 and 166.
        if (kind == kShapes) {
            ::MoveToEx(dc, 100, 3, nullptr);
            ::LineTo(dc, 100, client.bottom - 3);
        }
        ::SelectObject(dc, oldBrush);
        ::SelectObject(dc, oldPen);
        result = TRUE;
        return true;
    }
    default:
        break;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

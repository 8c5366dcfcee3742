/*
 * Runs the whiteboard tool palette, which either floats as a popup or is docked as a child of the
 * room's main view. Clicks enter through OnMessage and go to docking, to paging or the web
 * browser, or to OnToolCommand, which passes a command to the tool target and marks the chosen
 * button. Room state is read afresh from the session at each call, so the checks for a missing
 * session or frame matter throughout. Reposition decides place and visibility, while
 * ArrangeButtons and PaintBackground share one layout that depends on web mode and on the figure
 * tools and must be changed together.
 */
#include "FloatingBoardToolDlg.h"

#include "BLBoard2.h"
#include "WindowKit.h"
#include "DrawFigure.h"
#include "RoomAgendaListDlg.h"
#include "people/RoomUserInfo.h"
#include "media/RoomVideoViewDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "session/DSDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Menu.h"
#include "classlib/WinApp.h"

namespace {

IConfDlg *Session() {
    return g_pConfDlg;
}

constexpr UINT kPenColourMessage = WM_USER + 1004; // 2028 at the room control window
constexpr UINT kIcon = 10232;
constexpr UINT kBackImage = 11175;
constexpr UINT kDisabledBackImage = 11496;
// SelectToolButton walks the whole id range between these two, so the selectable buttons must keep
// their ids inside it.
constexpr int kFirstTool = IDC_BOARDTOOL_SCROLL;
constexpr int kLastTool = IDC_BOARDTOOL_FIGURE;
constexpr COLORREF kPaletteFill = RGB(222, 237, 244);
// The system menu's Close, compared with the whole command value.
constexpr WPARAM kSystemClose = 0xF060;

// One row per button. A row's index is also the index of its button object in handButtons or
// toolButtons, so rows and arrays must stay in step.
struct ButtonSpec {
    int id;
    const wchar_t *tip;
    // Picture ids in the order SetBitmaps takes them; the fixed pen colours have 0 for the
    // disabled one.
    UINT normal, pressed, hover, disabled;
    COLORREF colour; // the pen colour of a colour button
};

// The six browser-and-page buttons (with the hand cursor) and the nineteen tool buttons.
constexpr ButtonSpec kHandButtons[] = {
    {IDC_BOARDTOOL_DOCK, L"IDCT_BTN_MINIMIZE", 10312, 10313, 10315, 10314, 0},
    {IDC_BOARDTOOL_BACK, L"IDMS_BACKWARD", 11484, 11485, 11487, 11486, 0},
    {IDC_BOARDTOOL_FORWARD, L"IDMS_FORWARD", 11480, 11481, 11483, 11482, 0},
    {IDC_BOARDTOOL_HOME, L"IDMS_HOME", 11530, 11531, 11533, 11532, 0},
    {IDC_BOARDTOOL_STOP, L"IDMS_STOP", 11534, 11535, 11537, 11536, 0},
    {IDC_BOARDTOOL_REFRESH, L"IDMS_REFRESH", 11538, 11539, 11541, 11540, 0},
};
constexpr ButtonSpec kToolButtons[] = {
    {IDC_BOARDTOOL_SCROLL, L"IDMS_MENU_DRAW_SCROLL", 10811, 10812, 10814, 10813, 0},
    {IDC_BOARDTOOL_CHECK, L"IDMS_BOARD_CHECK", 10799, 10800, 10802, 10801, 0},
    {IDC_BOARDTOOL_POINTER, L"IDMS_BOARD_POINT", 10931, 10932, 10933, 10934, 0},
    {IDC_BOARDTOOL_PEN, L"IDMS_BOARD_DRAW", 10819, 10820, 10821, 10822, 0},
    {IDC_BOARDTOOL_HIGHLIGHTER, L"IDMS_BOARD_FLUORESCENCE", 10827, 10828, 10829, 10830, 0},
    {IDC_BOARDTOOL_LINE, L"IDMS_BOARD_LINE", 10831, 10832, 10833, 10834, 0},
    {IDC_BOARDTOOL_FIGURE, L"IDMS_BOARD_FIGURE", 11395, 11396, 11397, 10864, 0},
    {IDC_BOARDTOOL_TEXT, L"IDMS_BOARD_FONT", 10807, 10808, 10810, 10809, 0},
    {IDC_BOARDTOOL_FONT, L"IDMS_BOARD_SETFONT", 10839, 10840, 10841, 10842, 0},
    {IDC_BOARDTOOL_ERASER, L"IDMS_BOARD_ERASER", 10803, 10804, 10806, 10805, 0},
    {IDC_BOARDTOOL_ERASE_ALL, L"IDMS_BOARD_ALL_ERASER", 10823, 10824, 10826, 10825, 0},
    {IDC_BOARDTOOL_ZOOM, L"IDMS_BOARD_MZOOM", 10835, 10836, 10837, 10838, 0},
    {IDC_BOARDTOOL_WIDTH, L"IDMS_BOARD_PEN_WIDTH", 10843, 10844, 10845, 10846, 0},
    {IDC_BOARDTOOL_GREEN, L"IDMS_BOARD_PEN_COLOR_GREEN", 10847, 10848, 10849, 0, 0x00FF00},
    {IDC_BOARDTOOL_BLUE, L"IDMS_BOARD_PEN_COLOR_BLUE", 10850, 10851, 10852, 0, 0xFF0000},
    {IDC_BOARDTOOL_RED, L"IDMS_BOARD_PEN_COLOR_RED", 10853, 10854, 10855, 0, 0x0000FF},
    {IDC_BOARDTOOL_BLACK, L"IDMS_BOARD_PEN_COLOR_BLACK", 10856, 10857, 10858, 0, 0x000000},
    {IDC_BOARDTOOL_WHITE, L"IDMS_BOARD_PEN_COLOR_WHITE", 11527, 11528, 11529, 0, 0xFFFFFF},
    {IDC_BOARDTOOL_COLOUR, L"IDMS_BOARD_PEN_COLOR", 10859, 10860, 10861, 10862, 0},
};

// The id test is needed because the other rows hold 0 too, which as a colour means black. Values
// are COLORREF, blue in the high byte, so 0xFF0000 is blue and 0x0000FF is red.
std::optional<COLORREF> ColourOf(int id) {
    for (const ButtonSpec &b : kToolButtons)
        if (b.id == id && id >= IDC_BOARDTOOL_GREEN &&
            (id <= IDC_BOARDTOOL_BLACK || id == IDC_BOARDTOOL_WHITE))
            return b.colour;
    return std::nullopt;
}

// The board command of a selectable tool button.
std::optional<UINT> BoardCommandOf(int id) {
    switch (id) {
    case IDC_BOARDTOOL_SCROLL:
        return 32964;
    case IDC_BOARDTOOL_CHECK:
        return 32939;
    case IDC_BOARDTOOL_POINTER:
        return 32940;
    case IDC_BOARDTOOL_PEN:
        return 32928;
    case IDC_BOARDTOOL_HIGHLIGHTER:
        return 32930;
    default:
        return std::nullopt;
    }
}

// These two buttons open a popup of choices, so they must stay clickable while selected;
// SelectToolButton treats them apart for that.
bool IsPicker(int id) {
    return id == IDC_BOARDTOOL_LINE || id == IDC_BOARDTOOL_FIGURE;
}

CRoomMainViewDlg *RoomFrame() {
    IConfDlg *s = Session();
    return s ? s->roomFrame : nullptr;
}

// The test for -1 must come before the cast, which would turn it into channel 65535.
bool OwnDrawRight(IConfDlg &s) {
    return s.roomUsers && s.myChannel != -1 && s.roomUsers->GetDrawRight(static_cast<uint16_t>(s.myChannel));
}

// 0xFFFF stands for no presenter; without the first test a local user whose index is also 0xFFFF
// would count as presenter.
bool IsPresenter(const IConfDlg &s) {
    return s.presenter != 0xFFFF && s.presenter == s.localUser.userIndex;
}

} // namespace

// ---------------------------------------------------------------------- the room control window

HWND CBoardToolTarget::Window() const {
    IConfDlg *s = Session();
    return s && s->roomCtrl ? s->roomCtrl->m_hWnd : nullptr;
}

void CBoardToolTarget::OnBoardToolCommand(UINT id) {
    if (IConfDlg *s = Session(); s && s->roomCtrl)
        s->roomCtrl->OnBoardToolCommand(id, 0);
}

void CBoardToolTarget::OnDrawToolCommand(UINT id) {
    if (IConfDlg *s = Session(); s && s->roomCtrl)
        s->roomCtrl->OnDrawToolCommand(FALSE, id);
}

void CBoardToolTarget::OnZoomCommand(UINT id) {
    if (IConfDlg *s = Session(); s && s->roomCtrl)
        s->roomCtrl->OnZoomCommand(id);
}

// Sent, not posted: the room control window has handled the colour by the time this returns.
void CBoardToolTarget::SetPenColour(COLORREF colour) {
    if (const HWND ctrl = Window())
        ::SendMessageW(ctrl, kPenColourMessage, static_cast<WPARAM>(colour), 0);
}

// The menu stays the property of the room control window; callers only show it.
HMENU CBoardToolTarget::ZoomMenu() const {
    IConfDlg *s = Session();
    return s && s->roomCtrl ? s->roomCtrl->zoomMenu : nullptr;
}

// Finds the submenu by content, not by position: the first one in which command 32933 exists.
// GetMenuState answers -1 for an unknown command.
HMENU CBoardToolTarget::WidthMenu() const {
    IConfDlg *s = Session();
    if (!s || !s->roomCtrl)
        return nullptr;
    // The width items sit in a submenu of the Draw menu.
    for (HMENU popup : s->roomCtrl->popups) {
        if (!popup)
            continue;
        for (int i = 0, n = ::GetMenuItemCount(popup); i < n; ++i)
            if (HMENU sub = ::GetSubMenu(popup, i);
                sub && ::GetMenuState(sub, 32933, MF_BYCOMMAND) != UINT(-1))
                return sub;
    }
    return nullptr;
}

// TPM_RETURNCMD makes the choice the return value instead of a WM_COMMAND, so TrackToolMenu can
// route it itself. Blocks until the menu closes; 0 means nothing was chosen.
UINT CBoardToolTarget::TrackMenu(HMENU menu, int x, int y, HWND owner) {
    return static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, x, y, 0, owner, nullptr));
}

// ---------------------------------------------------------------------- the palette

CFloatingBoardToolDlg::CFloatingBoardToolDlg(classlib::CWnd *roomFrame)
    : CVLConfDialog(kTemplate, roomFrame) {}

// Defined here, where CDrawFigure is a complete type, because the unique_ptr members need that to
// delete their pickers.
CFloatingBoardToolDlg::~CFloatingBoardToolDlg() = default;

// Gives a usable object in every case: the one set in toolTarget, else a shared default that holds
// no state and looks up the room control window on each call.
CBoardToolTarget &CFloatingBoardToolDlg::Target() const {
    static CBoardToolTarget roomControl;
    return toolTarget ? *toolTarget : roomControl;
}

// Web mode wins over the figure tools, as its palette hides the drawing tools altogether.
int CFloatingBoardToolDlg::PaletteHeight(bool figureTools, bool webMode) {
    return webMode ? kHeightWeb : figureTools ? kHeightFigures : kHeightPlain;
}

// Pages count from 0. With 3 pages, page 0 allows only forward, page 1 both, and page 2 only back;
// a selection of -1 also allows only forward. In web mode both are on, and OnBrowserCommandState
// refines them later.
CFloatingBoardToolDlg::PageButtons CFloatingBoardToolDlg::PageButtonStates(bool webMode, int pageCount,
                                                                           int selectedPage) {
    if (webMode)
        return {TRUE, TRUE};
    if (pageCount < 2)
        return {FALSE, FALSE};
    return {selectedPage >= 1 ? TRUE : FALSE, selectedPage < pageCount - 1 ? TRUE : FALSE};
}

bool CFloatingBoardToolDlg::FigureTools() const {
    const IConfDlg *s = Session();
    return s && (s->confOption.U32(20) & (1u << 26)) != 0;
}

bool CFloatingBoardToolDlg::WebMode() const {
    const CRoomMainViewDlg *frame = RoomFrame();
    return frame && frame->boardMode == 1;
}

// Needs both board mode 6 and a slide-show item as the current one; RefreshState looks at the item
// alone.
bool CFloatingBoardToolDlg::SlideShowNow() const {
    IConfDlg *s = Session();
    const CRoomMainViewDlg *frame = RoomFrame();
    return frame && frame->boardMode == 6 && s && s->agendaList && s->agendaList->IsSlideShowItem(-1);
}

CBLBitmapButton *CFloatingBoardToolDlg::ToolButton(int id) {
    for (size_t i = 0; i < toolButtons.size(); ++i)
        if (kToolButtons[i].id == id)
            return &toolButtons[i];
    return nullptr;
}

// In the palette's client coordinates, ready for placing a neighbour. A missing button gives an
// empty rectangle at 0, 0.
RECT CFloatingBoardToolDlg::ButtonRect(int id) const {
    RECT rect{};
    if (const HWND button = Button(id)) {
        ::GetWindowRect(button, &rect);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&rect), 2);
    }
    return rect;
}

BOOL CFloatingBoardToolDlg::OnInitDialog() {
    CVLConfDialog::OnInitDialog();
    IConfDlg *s = Session();
    const HINSTANCE resources = classlib::AfxGetResourceHandle();
    // Loaded without LR_SHARED, so the palette owns the icon and must keep it as long as the
    // window uses it.
    icon.Reset(static_cast<HICON>(::LoadImageW(resources, MAKEINTRESOURCEW(kIcon), IMAGE_ICON, 0, 0, 0)));
    if (icon)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon.Get()));
    // A tool window stays out of the taskbar and the Alt+Tab list, which suits a palette that
    // belongs to the room.
    const LONG_PTR exStyle = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, (exStyle & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);

    // The session's skin picture is tried first and the built-in resource is the fallback.
    if (!(s && s->LoadSkinImage(L"back_DrawTool.gif", &background)) &&
        !background.LoadFromResource(resources, L"BACKIMAGE", kBackImage)) {
        AddLog(LOG_ERROR, L"[CFloatingBoardToolDlg] background picture %u does not load", kBackImage);
        return FALSE;
    }
    if (!(s && s->LoadSkinImage(L"back_DrawTool_Disable.GIF", &disabledBackground)) &&
        !disabledBackground.LoadFromResource(resources, L"BACKIMAGE", kDisabledBackImage)) {
        AddLog(LOG_ERROR, L"[CFloatingBoardToolDlg] background picture %u does not load", kDisabledBackImage);
        return FALSE;
    }
    // The picture sets the palette's width, and ArrangeButtons centres its column by it, so this
    // must come before the layout.
    if (background.width > 0)
        width = background.width;
    height = PaletteHeight(FigureTools(), WebMode());

    for (size_t i = 0; i < handButtons.size(); ++i) {
        const ButtonSpec &b = kHandButtons[i];
        if (handButtons[i].SubclassDlgItem(b.id, m_hWnd))
            handButtons[i].SetBitmaps(b.normal, b.pressed, b.hover, b.disabled);
    }
    // The pictures must be set before ArrangeButtons runs, because it reads the real size of each
    // button window.
    for (size_t i = 0; i < toolButtons.size(); ++i) {
        const ButtonSpec &b = kToolButtons[i];
        if (toolButtons[i].SubclassDlgItem(b.id, m_hWnd)) {
            toolButtons[i].SetBitmaps(b.normal, b.pressed, b.hover, b.disabled);
            toolButtons[i].SetHandCursor(TRUE);
        }
    }
    if (s && !s->playerMode) {
        // Makes Reposition add 2 pixels to the docked height.
        dockingPass = 1;
        Reposition(0, 0, 0);
    }
    ArrangeButtons(FALSE);
    // Only marks the pen as the initial tool; no command goes to the board here.
    SelectToolButton(IDC_BOARDTOOL_PEN);

    if (s)
        ::SetWindowTextW(m_hWnd, s->LoadText(L"IDMS_DRAWTOOLTITLE").c_str());
    CreateToolTips();
    // With FALSE the window gets its own copy of the system menu, so greying Close affects no
    // other window. OnMessage swallows the command as well.
    if (HMENU system = ::GetSystemMenu(m_hWnd, FALSE))
        ::EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    return TRUE;
}

// Makes the tip window anew and registers the buttons again, so it can be repeated; Reposition
// does so after turning the palette into a popup.
void CFloatingBoardToolDlg::CreateToolTips() {
    IConfDlg *s = Session();
    if (!RecreateToolTip(toolTip, m_hWnd))
        return;
    if (!s)
        return;
    for (const ButtonSpec &b : kHandButtons)
        s->AddToolTipText(toolTip.m_hWnd, Button(b.id), b.tip);
    for (const ButtonSpec &b : kToolButtons)
        s->AddToolTipText(toolTip.m_hWnd, Button(b.id), b.tip);
}

// The pickers and the tip are windows of their own and go first. The tip's handle is cleared
// because PreTranslateMessage tests it before relaying mouse messages.
BOOL CFloatingBoardToolDlg::DestroyWindow() {
    if (shapePicker && shapePicker->m_hWnd)
        shapePicker->DestroyWindow();
    if (linePicker && linePicker->m_hWnd)
        linePicker->DestroyWindow();
    if (toolTip.m_hWnd)
        ::DestroyWindow(toolTip.m_hWnd);
    toolTip.m_hWnd = nullptr;
    return CVLConfDialog::DestroyWindow();
}

// ---------------------------------------------------------------------- layout and painting

void CFloatingBoardToolDlg::ArrangeButtons(BOOL isCollapsed) {
    // Noted even without a window, since PaintBackground reads it when painting starts.
    collapsed = isCollapsed;
    if (!m_hWnd)
        return;
    const bool web = WebMode();
    const bool figures = FigureTools();
    const UINT shown = isCollapsed ? SWP_HIDEWINDOW : SWP_SHOWWINDOW;
    // Web mode hides the drawing tools whether or not the palette is collapsed.
    const UINT tools = web ? SWP_HIDEWINDOW : shown;
    auto size = [&](int id) {
        RECT r{};
        if (const HWND b = Button(id))
            ::GetWindowRect(b, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    auto place = [&](int id, int x, int y, UINT flags) {
        if (const HWND b = Button(id))
            ::SetWindowPos(b, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    };
    place(IDC_BOARDTOOL_DOCK, width - size(IDC_BOARDTOOL_DOCK).cx - 2, 2, shown);
    place(IDC_BOARDTOOL_BACK, 3, 27, shown);
    place(IDC_BOARDTOOL_FORWARD, 21, 27, shown);

    // Centres the column by the width of the first tool: a palette 44 wide with buttons of 24
    // gives (44 - 24) / 2 + 1 = 11.
    const int column = (width - size(IDC_BOARDTOOL_SCROLL).cx) / 2 + 1;
    // Each button below the previous one: 14 pixels when it opens a group, else 6.
    int bottom = ButtonRect(IDC_BOARDTOOL_FORWARD).bottom;
    // Moves the running bottom edge on even for a hidden button, so positions do not depend on
    // visibility. From a bottom of 45, a gap of 14 and a height of 20 put the button at 59 and the
    // next edge at 79.
    auto next = [&](int id, int gap, UINT flags) {
        place(id, column, bottom + gap, flags);
        bottom = bottom + gap + size(id).cy;
    };
    const int pagesBottom = bottom;
    const UINT webButtons = web ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    next(IDC_BOARDTOOL_STOP, 14, webButtons);
    next(IDC_BOARDTOOL_REFRESH, 6, webButtons);
    next(IDC_BOARDTOOL_HOME, 6, webButtons);
    // Back to the edge below the page buttons: the browser buttons and the drawing tools occupy
    // the same area, and only one set is visible at a time.
    bottom = pagesBottom;
    next(IDC_BOARDTOOL_SCROLL, 14, tools);
    next(IDC_BOARDTOOL_CHECK, 6, tools);
    next(IDC_BOARDTOOL_POINTER, 6, tools);
    next(IDC_BOARDTOOL_PEN, 14, tools);
    next(IDC_BOARDTOOL_HIGHLIGHTER, 6, tools);
    if (figures) {
        next(IDC_BOARDTOOL_LINE, 6, tools);
        next(IDC_BOARDTOOL_FIGURE, 6, tools);
    } else {
        // Hidden without moving the running edge, so the buttons below close up. PaintBackground
        // shifts its lower separators by 62 pixels for the same case.
        place(IDC_BOARDTOOL_LINE, column, bottom, SWP_HIDEWINDOW);
        place(IDC_BOARDTOOL_FIGURE, column, bottom, SWP_HIDEWINDOW);
    }
    next(IDC_BOARDTOOL_TEXT, 6, tools);
    next(IDC_BOARDTOOL_FONT, 6, tools);
    next(IDC_BOARDTOOL_ERASER, 6, tools);
    next(IDC_BOARDTOOL_ERASE_ALL, 6, tools);
    next(IDC_BOARDTOOL_ZOOM, 14, tools);
    next(IDC_BOARDTOOL_WIDTH, 6, tools);
    next(IDC_BOARDTOOL_COLOUR, 14, tools);

    // The four pen colours in a 2 x 2 grid under the colour popup; green never shows.
    const int small = size(IDC_BOARDTOOL_BLUE).cx;
    // Centres two small buttons with 2 pixels between them. With a width of 44 and buttons of 18
    // this is (44 - 36 + 2) / 2 - 1 = 4, so blue covers 4 to 22 and white starts at 24.
    const int x1 = (width - 2 * small + 2) / 2 - 1;
    place(IDC_BOARDTOOL_GREEN, x1, bottom + 6, SWP_HIDEWINDOW);
    place(IDC_BOARDTOOL_BLUE, x1, bottom + 6, tools);
    // Read back after placing: white depends on blue, red on white and black on red, so this order
    // must be kept.
    const RECT blue = ButtonRect(IDC_BOARDTOOL_BLUE);
    place(IDC_BOARDTOOL_WHITE, blue.right + 2, blue.top, tools);
    const RECT white = ButtonRect(IDC_BOARDTOOL_WHITE);
    place(IDC_BOARDTOOL_RED, x1, white.bottom + 2, tools);
    const RECT red = ButtonRect(IDC_BOARDTOOL_RED);
    place(IDC_BOARDTOOL_BLACK, red.right + 2, red.top, tools);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CFloatingBoardToolDlg::PaintBackground(HDC dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const bool web = WebMode();
    const int paletteHeight = PaletteHeight(FigureTools(), web);
    ExcludeVisibleChildren(m_hWnd, dc);
    const classlib::UniqueBrush fill(::CreateSolidBrush(kPaletteFill));
    // Collapsed, the disabled picture is drawn, with grey below it only when docked. Expanded, a
    // floating palette has its picture on top and the fill below, and a docked one is filled
    // throughout.
    if (collapsed) {
        disabledBackground.Draw(dc, 0, 0);
        if (!floating) {
            const classlib::UniqueBrush grey(::CreateSolidBrush(RGB(244, 244, 244)));
            RECT below = {0, disabledBackground.height, client.right, client.bottom};
            ::FillRect(dc, &below, grey.Get());
        }
    } else if (floating) {
        background.Draw(dc, 0, 0);
        RECT below = {0, background.height, client.right, paletteHeight};
        ::FillRect(dc, &below, fill.Get());
    } else {
        ::FillRect(dc, &client, fill.Get());
    }
    // A floating palette gets its frame only from the foot of the picture down; a docked one is
    // framed from the top. The frame has no top line of its own.
    const int top = floating ? background.height - 1 : 0;
    const int bottom = (floating ? paletteHeight : client.bottom) - 1;
    {
        const classlib::UniquePen border(
            ::CreatePen(PS_SOLID, 1, collapsed ? RGB(184, 184, 184) : RGB(112, 129, 161)));
        // The old pen is put back before the block ends, because a pen still selected into a
        // device context cannot be deleted properly.
        const HGDIOBJ old = ::SelectObject(dc, border.Get());
        ::MoveToEx(dc, 0, top, nullptr);
        ::LineTo(dc, 0, bottom);
        ::LineTo(dc, client.right - 1, bottom);
        ::LineTo(dc, client.right - 1, top);
        ::SelectObject(dc, old);
    }
    if (collapsed)
        return;
    const classlib::UniquePen separator(::CreatePen(PS_SOLID, 1, RGB(147, 170, 210)));
    const HGDIOBJ old = ::SelectObject(dc, separator.Get());
    auto line = [&](int y) {
        ::MoveToEx(dc, 2, y, nullptr);
        ::LineTo(dc, width - 2, y);
    };
    if (!floating)
        line(background.height - 3);
    line(55);
    // These heights are fixed pixels that fall between the button groups of ArrangeButtons;
    // changing a gap or a button size there means changing them here. The figure tools add 62: 358
    // becomes 420 and 431 becomes 493.
    if (!web) {
        const bool figures = FigureTools();
        line(155);
        line(figures ? 420 : 358);
        line(figures ? 493 : 431);
    }
    ::SelectObject(dc, old);
}

// ---------------------------------------------------------------------- tools

void CFloatingBoardToolDlg::SelectToolButton(int id) {
    // Clears the other tools first, so at most one in the range stays checked. The picker buttons
    // are skipped for the cursor because selecting them never takes it away.
    for (int tool = kFirstTool; tool <= kLastTool; ++tool) {
        if (tool == id)
            continue;
        if (CBLBitmapButton *button = ToolButton(tool); button && button->m_hWnd) {
            button->SetCheck(FALSE);
            if (!IsPicker(tool))
                button->SetHandCursor(TRUE);
        }
    }
    // An id outside the range clears the marks and stops there, and during a slide show no tool is
    // marked either.
    if (id < kFirstTool || id > kLastTool || SlideShowNow())
        return;
    CBLBitmapButton *button = ToolButton(id);
    if (IsPicker(id)) {
        // Left null so that PreTranslateMessage does not block the button; a second press must be
        // able to open the picker again.
        selectedToolWindow = nullptr;
        if (button && button->m_hWnd)
            button->SetCheck(TRUE);
    } else {
        // PreTranslateMessage uses this handle to ignore further presses on the tool already in
        // use.
        selectedToolWindow = button ? button->m_hWnd : nullptr;
        if (button && button->m_hWnd) {
            button->SetCheck(TRUE);
            button->SetHandCursor(FALSE);
        }
        SelectPickerButton(id, kBothPickers);
    }
    selectedToolId = id;
}

// The kind names the one picker to update, and kBothPickers reaches both. A picker that has not
// been opened yet does not exist and is skipped.
void CFloatingBoardToolDlg::SelectPickerButton(int id, int kind) {
    if (shapePicker && kind != kLinePicker)
        shapePicker->SelectShapeButton(id);
    if (linePicker && kind != kShapePicker)
        linePicker->SelectLineButton(id);
}

// Turns a button or figure id into a command for the target and marks the tool when it is one that
// stays chosen. Ids with their own board command go first, then the special cases, then the
// entries of the two pickers. The colour matters only for the pen colour buttons.
void CFloatingBoardToolDlg::OnToolCommand(int id, COLORREF colour) {
    CBoardToolTarget &target = Target();
    if (!target.Window() || !m_hWnd || id < kFirstTool || id > IDC_BOARDTOOL_WHITE)
        return;
    if (const std::optional<UINT> command = BoardCommandOf(id)) {
        target.OnBoardToolCommand(*command);
        SelectToolButton(id);
        return;
    }
    switch (id) {
    case IDC_BOARDTOOL_TEXT:
    case IDC_BOARDTOOL_ERASER:
        // Here the button's own id is the command, unlike the tools handled above.
        target.OnBoardToolCommand(static_cast<UINT>(id));
        SelectToolButton(id);
        return;
    case IDC_BOARDTOOL_ERASE_ALL:
    case IDC_BOARDTOOL_FONT:
        // These act once and are not drawing modes, so the selected tool stays marked.
        target.OnBoardToolCommand(static_cast<UINT>(id));
        return;
    case IDC_BOARDTOOL_LINE:
        OpenPicker(CDrawFigure::kLines);
        return;
    case IDC_BOARDTOOL_FIGURE:
        OpenPicker(CDrawFigure::kShapes);
        return;
    case IDC_BOARDTOOL_ZOOM:
    case IDC_BOARDTOOL_WIDTH:
        TrackToolMenu(id);
        return;
    case IDC_BOARDTOOL_GREEN:
    case IDC_BOARDTOOL_BLUE:
    case IDC_BOARDTOOL_RED:
    case IDC_BOARDTOOL_BLACK:
    case IDC_BOARDTOOL_WHITE:
        target.SetPenColour(colour);
        return;
    case IDC_BOARDTOOL_COLOUR:
        target.OnDrawToolCommand(32932);
        return;
    default:
        break;
    }
    if (id >= IDC_FIGURE_RECTANGLE && id <= IDC_FIGURE_FILL_TRIANGLE) {
        // The figure ids and the commands must run in the same order: the rectangle gives 32989
        // and the id two further on gives 32991.
        target.OnDrawToolCommand(static_cast<UINT>(32989 + (id - IDC_FIGURE_RECTANGLE)));
        // Marks the palette's button that opened the picker, not the single figure.
        SelectToolButton(IDC_BOARDTOOL_FIGURE);
    } else if (id == IDC_FIGURE_LINE || id == IDC_FIGURE_HORIZ) {
        target.OnDrawToolCommand(id == IDC_FIGURE_LINE ? 32929 : 33005);
        SelectToolButton(IDC_BOARDTOOL_LINE);
    }
}

void CFloatingBoardToolDlg::OpenPicker(int kind) {
    const bool shapes = kind == CDrawFigure::kShapes;
    const int buttonId = shapes ? IDC_BOARDTOOL_FIGURE : IDC_BOARDTOOL_LINE;
    if (CBLBitmapButton *button = ToolButton(buttonId); button && button->m_hWnd)
        button->SetCheck(TRUE);
    RECT button{};
    ::GetWindowRect(Button(buttonId), &button);
    // Opens to the left of the button: with its left edge at 1000 the shapes start at 795 and the
    // lines at 928. These are screen coordinates.
    const int x = button.left - (shapes ? 205 : 72);
    const int y = button.top - 2;
    std::unique_ptr<CDrawFigure> &picker = shapes ? shapePicker : linePicker;
    // Each picker is made on first use and then kept. The member is set only after the window
    // exists, so a failed attempt is freed and the next click tries again.
    if (!picker) {
        auto made = std::make_unique<CDrawFigure>(kind, x, y, this);
        if (!made->Create(CDrawFigure::kTemplate, this)) {
            AddLog(LOG_ERROR, L"[CFloatingBoardToolDlg] the figure picker could not be made (%lu)",
                   ::GetLastError());
            return;
        }
        picker = std::move(made);
        return; // its initialisation shows it
    }
    picker->ShowAt(x, y);
}

void CFloatingBoardToolDlg::TrackToolMenu(int buttonId) {
    CBoardToolTarget &target = Target();
    const bool zoom = buttonId == IDC_BOARDTOOL_ZOOM;
    const HMENU menu = zoom ? target.ZoomMenu() : target.WidthMenu();
    if (!menu) {
        AddLog(LOG_ERROR, L"[CFloatingBoardToolDlg] the room control window has no %s menu",
               zoom ? L"zoom" : L"pen-width");
        return;
    }
    RECT button{};
    ::GetWindowRect(Button(buttonId), &button);
    const UINT chosen = target.TrackMenu(menu, button.left, zoom ? button.bottom : button.bottom - 2, m_hWnd);
    // The menu was closed without a choice.
    if (chosen == 0)
        return;
    if (zoom)
        target.OnZoomCommand(chosen);
    else
        target.OnDrawToolCommand(chosen);
}

// ---------------------------------------------------------------------- pages and browser

void CFloatingBoardToolDlg::UpdatePageButtons() {
    // Refreshed even when there is no window, so the flag follows the rights on its own.
    pageButtonEnabled = CanMovePages();
    if (!m_hWnd)
        return;
    IConfDlg *s = Session();
    const CTreeCtrlFolder *tree = s && s->agendaList ? &s->agendaList->tree : nullptr;
    // Without an agenda this asks for 0 pages and selection -1, which turns both buttons off
    // outside web mode.
    const PageButtons states =
        PageButtonStates(WebMode(), tree ? tree->GetPageCount() : 0, tree ? tree->GetSelectedItemId() : -1);
    ::EnableWindow(Button(IDC_BOARDTOOL_BACK), states.back);
    ::EnableWindow(Button(IDC_BOARDTOOL_FORWARD), states.forward);
}

void CFloatingBoardToolDlg::OnBrowserButton(int id) {
    CRoomMainViewDlg *frame = RoomFrame();
    if (!frame)
        return;
    // The web browser's own methods: GoBack 100, GoForward 101, GoHome 102, Stop 106, Refresh -550.
    DISPID method = 0;
    switch (id) {
    case IDC_BOARDTOOL_BACK:
        method = 100;
        break;
    case IDC_BOARDTOOL_FORWARD:
        method = 101;
        break;
    case IDC_BOARDTOOL_HOME:
        method = 102;
        break;
    case IDC_BOARDTOOL_STOP:
        method = 106;
        break;
    case IDC_BOARDTOOL_REFRESH:
        method = -550;
        break;
    default:
        return;
    }
    // The browser control may not exist yet, so its interface is tested before the call.
    if (!frame->browser.GetDispatch()) {
        AddLog(LOG_ERROR, L"[CFloatingBoardToolDlg] no web browser for button %d", id);
        return;
    }
    const HRESULT hr = frame->browser.Invoke(method, DISPATCH_METHOD, {});
    // A failure is logged and nothing else happens; going back with no history behind is one such
    // case.
    if (FAILED(hr))
        AddLog(LOG_ERROR, L"[CFloatingBoardToolDlg] browser method %ld failed (0x%08lx)",
               static_cast<long>(method), static_cast<unsigned long>(hr));
}

void CFloatingBoardToolDlg::OnPreviousPage() {
    if (WebMode()) {
        OnBrowserButton(IDC_BOARDTOOL_BACK);
        return;
    }
    IConfDlg *s = Session();
    CRoomMainViewDlg *frame = RoomFrame();
    if (s && s->agendaList && frame)
        frame->board.GoToPage(s->agendaList->tree.GetSelectedItemId() - 1);
    // Comes after the move, so that the buttons are worked out from the tree's selection as it
    // stands then.
    UpdatePageButtons();
}

void CFloatingBoardToolDlg::OnNextPage() {
    if (WebMode()) {
        OnBrowserButton(IDC_BOARDTOOL_FORWARD);
        return;
    }
    IConfDlg *s = Session();
    CRoomMainViewDlg *frame = RoomFrame();
    if (s && s->agendaList && frame)
        frame->board.GoToPage(s->agendaList->tree.GetSelectedItemId() + 1);
    UpdatePageButtons();
}

// Takes the web browser's CommandStateChange values, where 1 is forward and 2 is back. Outside web
// mode they are ignored, as the same two buttons then turn document pages.
void CFloatingBoardToolDlg::OnBrowserCommandState(int command, BOOL enable) {
    if (!WebMode())
        return;
    if (command == 2)
        ::EnableWindow(Button(IDC_BOARDTOOL_BACK), enable);
    else if (command == 1)
        ::EnableWindow(Button(IDC_BOARDTOOL_FORWARD), enable);
}

BOOL CFloatingBoardToolDlg::CanEraseAll() const {
    IConfDlg *s = Session();
    if (!s)
        return FALSE;
    // The room-wide erase-all right is bit 9 of the rights word at 22, kept as pageMoveAllowed.
    return s->pageMoveAllowed || s->HasControlRight(0xFFFF) || IsPresenter(*s) ? TRUE : FALSE;
}

void CFloatingBoardToolDlg::UpdateEraseAllButton() {
    if (CBLBitmapButton *button = ToolButton(IDC_BOARDTOOL_ERASE_ALL); button && button->m_hWnd)
        button->Enable(CanEraseAll());
}

// Narrower than CanEraseAll: a control right alone does not count here.
BOOL CFloatingBoardToolDlg::CanMovePages() const {
    if (!g_pConfDlg)
        return FALSE;
    return g_pConfDlg->pageMoveAllowed || IsPresenter(*g_pConfDlg);
}

// ---------------------------------------------------------------------- board-reported clicks

void CFloatingBoardToolDlg::OnButtonHandle(HWND window) {
    if (!m_hWnd || !window)
        return;
    if (shapePicker && shapePicker->m_hWnd && ::IsWindowVisible(shapePicker->m_hWnd) &&
        !shapePicker->OwnsButton(window))
        ::ShowWindow(shapePicker->m_hWnd, SW_HIDE);
    if (linePicker && linePicker->m_hWnd && ::IsWindowVisible(linePicker->m_hWnd) &&
        !linePicker->OwnsButton(window))
        ::ShowWindow(linePicker->m_hWnd, SW_HIDE);
    // Not the full set: text, font, zoom, width, the colour popup and the browser buttons are
    // absent, so a click on one of them goes on to the picker loop.
    static constexpr int kMatched[] = {
        IDC_BOARDTOOL_DOCK,  IDC_BOARDTOOL_FORWARD, IDC_BOARDTOOL_BACK,   IDC_BOARDTOOL_SCROLL,
        IDC_BOARDTOOL_CHECK, IDC_BOARDTOOL_POINTER, IDC_BOARDTOOL_PEN,    IDC_BOARDTOOL_HIGHLIGHTER,
        IDC_BOARDTOOL_LINE,  IDC_BOARDTOOL_FIGURE,  IDC_BOARDTOOL_ERASER, IDC_BOARDTOOL_ERASE_ALL,
        IDC_BOARDTOOL_GREEN, IDC_BOARDTOOL_BLUE,    IDC_BOARDTOOL_RED,    IDC_BOARDTOOL_BLACK,
        IDC_BOARDTOOL_WHITE};
    for (int id : kMatched)
        if (Button(id) == window) {
            ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(window));
            return;
        }
    for (CDrawFigure *picker : {shapePicker.get(), linePicker.get()}) {
        if (!picker || !picker->m_hWnd)
            continue;
        if (picker->OwnsButton(window)) {
            ::SendMessageW(picker->m_hWnd, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(window), BN_CLICKED),
                           reinterpret_cast<LPARAM>(window));
            return;
        }
        // A picker that does not own the window is given the tool now selected.
        picker->Pick(selectedToolId);
    }
}

// ---------------------------------------------------------------------- showing and docking

bool CFloatingBoardToolDlg::MayShow() const {
    IConfDlg *s = Session();
    const CRoomMainViewDlg *frame = RoomFrame();
    if (!s || !frame || cursorHidden || s->playerMode || frame->boardMode == 6 || !s->userList)
        return false;
    const bool videoFloats = s->videoView && s->videoView->floating;
    if (!(s->viewMode == CRoomMainViewDlg::kViewBoard || (s->viewMode == 0 && videoFloats)))
        return false;
    return OwnDrawRight(*s) || s->HasControlRight(0xFFFF) || IsPresenter(*s);
}

// Brings the window in line with the floating flag and with MayShow. Floating, it becomes a popup
// and changes only when its visibility must; docked, it becomes a child of the frame and is placed
// on each call. The position arguments and flags count only when docked.
void CFloatingBoardToolDlg::Reposition(int x, int y, UINT swpFlags) {
    IConfDlg *s = Session();
    CRoomMainViewDlg *frame = RoomFrame();
    if (!m_hWnd)
        return;
    const bool mayShow = MayShow();
    height = PaletteHeight(FigureTools(), WebMode());
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    if (floating) {
        // Hidden before the change of style and parent, so the half-converted window is not seen
        // on the desktop.
        if (style & WS_CHILD) {
            ::ShowWindow(m_hWnd, SW_HIDE);
            ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~WS_CHILD) | WS_POPUP);
            ::SetParent(m_hWnd, nullptr);
            CreateToolTips();
        }
        // Calls that change no visibility leave the window alone, so it stays where the user
        // dragged it.
        if ((::IsWindowVisible(m_hWnd) != FALSE) != mayShow) {
            // A left edge of -1 means no floating place is known yet. The first one lies 5 pixels
            // left of and below the current place: from 300, 100 it becomes 295, 105.
            if (floatingRect.left == -1 && frame) {
                RECT rect{};
                ::GetWindowRect(m_hWnd, &rect);
                floatingRect = {rect.left - 5, rect.top + 5, rect.left - 5 + width, rect.top + 5 + height};
            }
            ::SetWindowPos(m_hWnd, HWND_TOP, floatingRect.left, floatingRect.top, width, height,
                           mayShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
            ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            // Showing the palette activates it, so the keyboard goes back to the room's main view.
            if (frame && frame->m_hWnd)
                ::SetFocus(frame->m_hWnd);
            if (!mayShow && s && s->roomCtrl)
                s->roomCtrl->CloseZoomInputDlg();
        }
        return;
    }
    if (!frame || !frame->m_hWnd)
        return;
    if (!(style & WS_CHILD)) {
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~WS_POPUP) | WS_CHILD);
        ::SetParent(m_hWnd, frame->m_hWnd);
    }
    // A request to show gives way to MayShow; the caller cannot force the palette into view.
    if (swpFlags == SWP_SHOWWINDOW && !mayShow)
        swpFlags = SWP_HIDEWINDOW;
    const bool presentation = frame->presentationMode != FALSE;
    RECT ctrl{}, view{};
    if (s && s->roomCtrl && s->roomCtrl->m_hWnd)
        ::GetClientRect(s->roomCtrl->m_hWnd, &ctrl);
    ::GetClientRect(frame->m_hWnd, &view);
    // The room frame gives the board's right edge. Without it (0, 0) the palette keeps the place
    // the frame gave last, and before any it finds its own beside the room control window.
    UINT keep = 0;
    if (x == 0 && y == 0) {
        if (placedByFrame) {
            keep = SWP_NOMOVE | SWP_NOSIZE;
        } else {
            // Against the right edge, less a margin outside presentation mode: 800 - 5 - 44 - 1 =
            // 750 for a control window 800 wide and a palette of 44.
            x = (ctrl.right > 0 ? ctrl.right : view.right) - (presentation ? 0 : 5) - width - 1;
            y = presentation ? 0 : ctrl.bottom + 5;
        }
    } else {
        placedByFrame = true;
    }
    // Reaches from below the control window to the foot of the view: with 600 and 60 it is 600 -
    // 65 + 2 = 537, or 539 during a docking pass. When the old place is kept, SWP_NOSIZE makes
    // this value count for nothing.
    int h = view.bottom - (presentation ? 0 : ctrl.bottom + 5) + 2 + (dockingPass ? 2 : 0);
    // With no flags given, a palette that may show keeps its present visibility.
    if (!mayShow && swpFlags == 0)
        swpFlags = SWP_HIDEWINDOW;
    ::SetWindowPos(m_hWnd, nullptr, x, y, width, h, swpFlags | keep | SWP_NOZORDER | SWP_NOACTIVATE);
    ::UpdateWindow(m_hWnd);
}

// The flag is switched before UpdateBoardArea, so code run by the board's move already sees the
// new state. Floating then needs its own Reposition; docking makes no such call here and has
// dockingPass raised only while the board is moved.
void CFloatingBoardToolDlg::OnDockButton() {
    floating = floating ? 0 : 1;
    if (!RoomFrame())
        return;
    if (!floating)
        dockingPass = 1;
    UpdateBoardArea();
    if (floating)
        Reposition(0, 0, 0);
    else
        dockingPass = 0;
}

void CFloatingBoardToolDlg::UpdateBoardArea() {
    IConfDlg *s = Session();
    CRoomMainViewDlg *frame = RoomFrame();
    if (!s || !frame || !frame->m_hWnd)
        return;
    RECT rect{};
    ::GetWindowRect(frame->m_hWnd, &rect);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    const int side = s->sidePaneShown ? 207 : 0;
    const bool presentation = frame->presentationMode != FALSE;
    const bool videoDocked = s->videoView && !s->videoView->floating;
    // Counts only when someone else shares the desktop, and a missing share window is taken as
    // docked.
    const bool shareDocked = s->desktopSharer != 0xFFFF && s->desktopSharer != s->localUser.userIndex &&
                             !(s->dsDlg && s->dsDlg->floating);
    bool hide = false;
    // In the board view nothing hides the board; in the other views a docked video, view mode 2 or
    // a docked share can.
    if (s->viewMode != CRoomMainViewDlg::kViewBoard)
        hide = (videoDocked && (presentation || !s->IsDocumentOrSeminarRoom(0))) || s->viewMode == 2 ||
               shareDocked;
    // SetWindowPos flags: 0x84 is SWP_HIDEWINDOW with SWP_NOZORDER, 0x44 is SWP_SHOWWINDOW with
    // SWP_NOZORDER.
    const UINT flags = hide ? 0x84 : 0x44;
    // A presentation uses the whole frame beside the side pane, otherwise margins come off. For a
    // frame of 1000 by 700 with the pane shown, the board is 793 by 700 or 781 by 635.
    if (presentation)
        frame->MoveBoard(nullptr, side, 0, w - side, h, flags);
    else
        frame->MoveBoard(nullptr, s->layoutValues[8] + side, s->layoutValues[9], w - side - 12, h - 65, flags);
}

// Resizes and shows a floating palette for the board mode passed in; the collapsed flag is not
// touched. The mode comes from the argument and not from WebMode.
void CFloatingBoardToolDlg::SetCollapsed(short newBoardMode, short) {
    IConfDlg *s = Session();
    if (!m_hWnd || !s || !s->userList || !floating || !OwnDrawRight(*s))
        return;
    height = PaletteHeight(FigureTools(), newBoardMode == 1);
    // The board's mode changes while the presenter works elsewhere: the palette does not take
    // the activation for it.
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void CFloatingBoardToolDlg::RefreshState() {
    IConfDlg *s = Session();
    if (!m_hWnd || !RoomFrame() || !s)
        return;
    // Without an agenda there is no current item, so no slide show either.
    const int now = s->agendaList && s->agendaList->IsSlideShowItem(-1) ? 1 : 0;
    // Acts only when the slide show starts or ends. A palette that is hidden already stays hidden
    // here even when the show ends; Reposition is what brings it back.
    if (now != slideShow) {
        slideShow = now;
        const bool visible = ::IsWindowVisible(m_hWnd) != FALSE;
        ::ShowWindow(m_hWnd, visible && !now && OwnDrawRight(*s) ? SW_SHOWNA : SW_HIDE);
    }
    // Done on every call, since web mode or the figure tools may have changed without a slide
    // show.
    ArrangeButtons(FALSE);
    UpdatePageButtons();
}

// ---------------------------------------------------------------------- messages

BOOL CFloatingBoardToolDlg::DropsReplayedClick(const MSG &msg) {
    if ((msg.message != WM_LBUTTONDOWN && msg.message != WM_LBUTTONUP) ||
        static_cast<ULONG_PTR>(::GetMessageExtraInfo()) != kReplayMark)
        return FALSE;
    const bool onButton = replayButton && msg.hwnd == replayButton;
    if (msg.message == WM_LBUTTONUP)
        replayButton = nullptr;
    return onButton ? FALSE : TRUE;
}

BOOL CFloatingBoardToolDlg::PreTranslateMessage(MSG *msg) {
    // Comes first, so a dropped click reaches neither the tool tip nor the buttons.
    if (DropsReplayedClick(*msg))
        return TRUE;
    if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST) {
        if (toolTip.m_hWnd)
            toolTip.RelayEvent(msg);
        // The selected tool cannot be pressed again (a slide show lets it).
        const bool pressOrMove = msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN ||
                                 msg->message == WM_LBUTTONDBLCLK || msg->message == WM_LBUTTONUP;
        // Moves are swallowed too, not just presses, so the selected button gets no hover events.
        // The tip was relayed above and still works for it.
        if (pressOrMove && selectedToolWindow && msg->hwnd == selectedToolWindow && !SlideShowNow())
            return TRUE;
    }
    return CVLConfDialog::PreTranslateMessage(msg);
}

bool CFloatingBoardToolDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (HIWORD(wParam) != BN_CLICKED)
            break;
        switch (id) {
        case IDC_BOARDTOOL_DOCK:
            OnDockButton();
            break;
        case IDC_BOARDTOOL_BACK:
            OnPreviousPage();
            break;
        case IDC_BOARDTOOL_FORWARD:
            OnNextPage();
            break;
        case IDC_BOARDTOOL_HOME:
        case IDC_BOARDTOOL_STOP:
        case IDC_BOARDTOOL_REFRESH:
            OnBrowserButton(id);
            break;
        default:
            // Ids outside the tools belong to the base class, which also receives notifications
            // other than clicks.
            if (id < kFirstTool || id > IDC_BOARDTOOL_WHITE)
                return CVLConfDialog::OnMessage(message, wParam, lParam, result);
            // CLR_INVALID marks a button without a colour; OnToolCommand passes the value on only
            // for the pen colour buttons.
            OnToolCommand(id, ColourOf(id).value_or(CLR_INVALID));
            break;
        }
        result = 0;
        return true;
    }
    case WM_ERASEBKGND:
        PaintBackground(reinterpret_cast<HDC>(wParam));
        // Tells Windows the background is done, so it does not erase it again with the class
        // brush.
        result = TRUE;
        return true;
    case WM_LBUTTONDOWN:
        // Lets a floating palette be dragged by its background: the capture is released and the
        // press is passed off as one on the title bar, which starts the system's move loop.
        if (floating) {
            ::ReleaseCapture();
            ::SendMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
            result = 0;
            return true;
        }
        break;
    case WM_MOUSEMOVE:
        // Remembers the place after a drag; Reposition returns the palette there when it is shown
        // again.
        if (floating)
            ::GetWindowRect(m_hWnd, &floatingRect);
        break;
    case WM_SYSCOMMAND:
        if (wParam == kSystemClose) {
            result = 0;
            return true;
        }
        break;
    case WM_SIZE:
        // The docked frame and fill follow the client size, so a new size needs a full repaint.
        if (!floating)
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        break;
    default:
        break;
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}

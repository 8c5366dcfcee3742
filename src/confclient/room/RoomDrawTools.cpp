// The room control window's board drawing tools: the Draw popup's and the palette's tool, pen,
// highlighter, width, colour and zoom choices turned into board calls, with the popup's checks
// and the palette's selection kept in step. The highlighter keeps a width of its own.
#include "RoomCtrlDlg.h"
#include "RoomCtrlMenus.h"
#include "RoomDrawTools.h"

#include "board/FloatingBoardToolDlg.h"
#include "board/RoomAgendaListDlg.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/ColourPopup.h"

namespace {

IConfDlg *Session() {
    return g_pConfDlg;
}

// Gives the board inside the room frame, or null while there is no session or no frame. The
// methods below fetch it again on each call and test it, so a choice made without a board still
// updates the checks and the remembered item.
CBLBoard2 *Board() {
    IConfDlg *s = Session();
    return s && s->roomFrame ? &s->roomFrame->board : nullptr;
}

constexpr UINT kItemPen = 32928, kItemLine = 32929, kItemHighlighter = 32930, kItemColour = 32932;
constexpr UINT kItemHoriz = 33005, kItemCheck = 32939, kItemPointer = 32940, kItemScroll = 32964;
constexpr UINT kItemText = 1394, kItemFont = 1399, kItemEraser = 1395, kItemEraseAll = 1398;
constexpr UINT kFirstWidth = 32933, kLastWidth = 32938, kFirstShape = 32989, kLastShape = 32994;
constexpr short kWidthPixels[] = {1, 3, 5, 10, 20, 30};

// The items whose checks follow the draw item (32930 and 32964 keep their own).
constexpr UINT kCheckedItems[] = {kItemPen,  kItemLine, kItemHoriz,  kItemCheck,    kItemPointer,
                                  kItemText, kItemFont, kItemEraser, kItemEraseAll, 32989,
                                  32990,     32991,     32992,       32993,         32994};

} // namespace

namespace drawtools {

// The range test keeps the array index between 0 and 5. Item 32935, for example, gives index 2 and
// so 5 pixels.
std::optional<short> WidthPixels(UINT item) {
    if (item < kFirstWidth || item > kLastWidth)
        return std::nullopt;
    return kWidthPixels[item - kFirstWidth];
}

// Shapes map by offset: 32991 is the third shape, so its picker button is 1522 + 2 = 1524 and its
// tool button 1397. The two line items share tool button 1396. An id without a button, such as the
// font item or a width, returns both fields as 0, and UpdateDrawMenuChecks then leaves the palette
// alone.
PaletteSelection PaletteButtonsOf(UINT id) {
    PaletteSelection out;
    if (id >= kFirstShape && id <= kLastShape) {
        out.picker = 1522 + (id - kFirstShape);
        out.tool = 1397;
    } else if (id == kItemLine || id == kItemHoriz) {
        out.picker = id == kItemLine ? 1530 : 1531;
        out.tool = 1396;
    } else {
        switch (id) {
        case kItemScroll:
            out.tool = 1389;
            break;
        case kItemPen:
            out.tool = 1392;
            break;
        case kItemHighlighter:
            out.tool = 1393;
            break;
        case kItemCheck:
            out.tool = 1390;
            break;
        case kItemPointer:
            out.tool = 1391;
            break;
        case kItemText:
            out.tool = 1394;
            break;
        case kItemEraser:
            out.tool = 1395;
            break;
        default:
            break;
        }
    }
    return out;
}

// The half is judged by the palette's left edge. On a desktop 1920 wide, a palette from 100 to 160
// puts the picker at x 160, while one starting at 1700 puts it at 1700 - 148 = 1552. A negative
// left edge falls in the left half and sends the picker further left: -300 gives -448.
ColourPickerPlace ColourPickerPosition(const RECT &desktop, const RECT &palette) {
    ColourPickerPlace out;
    const bool leftHalf = palette.left - 0 < (desktop.right - desktop.left) / 2;
    const bool negative = palette.left < 0;
    if (leftHalf)
        out.at.x = negative ? palette.left - 148 : palette.right;
    else
        out.at.x = negative ? palette.right : palette.left - 148;
    out.at.y = palette.bottom - 150;
    out.customBesideRight = leftHalf ? TRUE : FALSE;
    out.customBelow = FALSE;
    return out;
}

} // namespace drawtools

// Brings the board and menu in line with the stored fields. The window must exist by now, because
// OnDrawToolCommand returns at once without one.
void CRoomCtrlDlg::InitDrawTools() {
    // The board is told directly because SetHighlighterMode skips it when the mode is unchanged,
    // so the starting value would otherwise not reach it.
    if (CBLBoard2 *board = Board())
        board->SetHighlighter(highlighterOn);
    if (HMENU draw = popups[roommenus::kDraw])
        ::CheckMenuItem(draw, penWidthItem, MF_BYCOMMAND | MF_CHECKED);
    OnZoomCommand(zoomItem);
    OnDrawToolCommand(FALSE, kItemPen);
}

// An id of 0 means nothing was picked; it falls through to OnDrawToolCommand, which ignores it.
// Zoom items are split off by range in the default branch, and the remaining ids go to the drawing
// tools.
void CRoomCtrlDlg::OnDrawMenuButton() {
    const UINT id = TrackMenuButton(roommenus::kDraw, IDC_RC_DRAWMENU);
    switch (id) {
    case kItemScroll:
        SelectScrollTool();
        break;
    case kItemCheck:
    case kItemPointer:
        OnCheckPointCommand(id);
        break;
    case kItemText:
    case kItemFont:
        OnFontCommand(id);
        break;
    case kItemEraser:
    case kItemEraseAll:
        OnEraserCommand(id);
        break;
    default:
        if ((id >= 32941 && id <= 32950) || id == kCustomZoom)
            OnZoomCommand(id);
        else
            OnDrawToolCommand(TRUE, id);
        break;
    }
    HoldMenuButton(FALSE, 0);
    if (id != 0)
        UpdateDrawMenuChecks(id);
}

// Ids without a case here are ignored. The TRUE given to OnDrawToolCommand makes no difference for
// pen and highlighter, since that argument is read only when the colour picker opens.
void CRoomCtrlDlg::OnBoardToolCommand(UINT id, int) {
    if (!m_hWnd)
        return;
    switch (id) {
    case kItemText:
    case kItemFont:
        OnFontCommand(id);
        return;
    case kItemEraser:
    case kItemEraseAll:
        OnEraserCommand(id);
        return;
    case kItemPen:
    case kItemHighlighter:
        OnDrawToolCommand(TRUE, id);
        return;
    case kItemCheck:
    case kItemPointer:
        OnCheckPointCommand(id);
        return;
    case kItemScroll:
        SelectScrollTool();
        return;
    default:
        return;
    }
}

void CRoomCtrlDlg::SelectScrollTool() {
    if (CBLBoard2 *board = Board())
        board->SetTool(6);
    // The scroll item is not in kCheckedItems, so this call clears the checks of the other tools
    // and marks only the palette's button.
    UpdateDrawMenuChecks(kItemScroll);
}

void CRoomCtrlDlg::OnCheckPointCommand(UINT id) {
    CBLBoard2 *board = Board();
    if (id == kItemCheck) {
        if (board)
            board->SetTool(5);
        UpdateDrawMenuChecks(kItemCheck);
        return;
    }
    // Any other id changes no tool; the checks are simply put back to the item in use.
    if (id != kItemPointer) {
        UpdateDrawMenuChecks(drawItem);
        return;
    }
    // On a slide-show page the pointer is the laser pointer, turned on and off in turn.
    if (OnSlideShowPage()) {
        laserPointer = !laserPointer;
        if (board)
            board->SetLaserPointer(laserPointer);
    } else {
        // Away from a slide show the laser is switched off before the plain pointer tool is
        // chosen, so a laser left on from an earlier page does not stay active.
        laserPointer = FALSE;
        if (board) {
            board->SetLaserPointer(FALSE);
            board->SetTool(4);
        }
    }
    UpdateDrawMenuChecks(kItemPointer);
}

// A slideShowPage callback, when set, answers in place of the agenda list. Without it, a missing
// session, list or list window counts as not being on a slide-show page.
BOOL CRoomCtrlDlg::OnSlideShowPage() const {
    if (slideShowPage)
        return slideShowPage();
    const IConfDlg *s = g_pConfDlg;
    const CRoomAgendaListDlg *agenda = s ? s->agendaList : nullptr;
    return agenda && agenda->m_hWnd && agenda->IsSlideShowItem(-1);
}

void CRoomCtrlDlg::OnFontCommand(UINT id) {
    if (!m_hWnd)
        return;
    IConfDlg *s = Session();
    if (id == kItemText) {
        if (CBLBoard2 *board = Board())
            board->SetTool(3);
        UpdateDrawMenuChecks(kItemText);
        return;
    }
    if (id == kItemFont && s && s->roomFrame)
        s->roomFrame->board.ShowFontDialog();
    // The font dialog is not a tool, so the checks go back to drawItem and the user carries on
    // with the tool in use.
    UpdateDrawMenuChecks(drawItem);
}

void CRoomCtrlDlg::OnEraserCommand(UINT id) {
    CBLBoard2 *board = Board();
    if (id == kItemEraser) {
        if (board)
            board->SetTool(2);
        UpdateDrawMenuChecks(kItemEraser);
        return;
    }
    // Erasing everything is a single action, unlike the eraser above, which becomes the current
    // tool. The checks therefore return to drawItem afterwards.
    if (id == kItemEraseAll && board)
        board->EraseAll();
    UpdateDrawMenuChecks(drawItem);
}

// An item outside the width range yields no pixels, and the board then keeps the width it has.
void CRoomCtrlDlg::RestorePenWidth(UINT widthItem) {
    const std::optional<short> pixels = drawtools::WidthPixels(widthItem);
    if (CBLBoard2 *board = Board(); board && pixels)
        board->SetPenWidth(*pixels);
}

void CRoomCtrlDlg::SetupPen() {
    HMENU draw = popups[roommenus::kDraw];
    // The highlighter's width is unchecked before the pen's is checked. Both may name the same
    // item, and the reverse order would then leave that width without a check.
    if (draw) {
        ::CheckMenuItem(draw, highlighterWidthItem, MF_BYCOMMAND | MF_UNCHECKED);
        ::CheckMenuItem(draw, penWidthItem, MF_BYCOMMAND | MF_CHECKED);
    }
    SetHighlighterMode(FALSE);
    RestorePenWidth(penWidthItem);
}

// Each tool branch sets the board's tool and the matching width, then falls through to the checks
// and the colour at the end. The colour and width branches return early, because they change a
// property of the current tool and must not replace drawItem.
void CRoomCtrlDlg::OnDrawToolCommand(BOOL fromMenu, UINT id) {
    if (!m_hWnd || id == 0)
        return;
    CBLBoard2 *board = Board();
    HMENU draw = popups[roommenus::kDraw];
    if (id == kItemPen || id == kItemLine || id == kItemHoriz) {
        if (board)
            board->SetTool(id == kItemPen ? 0 : id == kItemLine ? 1 : 13);
        SetupPen();
    } else if (id == kItemHighlighter) {
        SetHighlighterMode(TRUE);
        if (draw) {
            ::CheckMenuItem(draw, penWidthItem, MF_BYCOMMAND | MF_UNCHECKED);
            ::CheckMenuItem(draw, highlighterWidthItem, MF_BYCOMMAND | MF_CHECKED);
        }
        // The highlighter uses the same board tool as the pen, 0. What sets it apart is the
        // highlighter mode, its own width and its own colour.
        if (board)
            board->SetTool(0);
        RestorePenWidth(highlighterWidthItem);
    } else if (id >= kFirstShape && id <= kLastShape) {
        // Shape items run in step with board tools 7 to 12: 32991 gives 7 + 2 = 9.
        if (board)
            board->SetTool(static_cast<short>(7 + (id - kFirstShape)));
        SetupPen();
    } else if (id == kItemColour) {
        OpenColourPicker(fromMenu);
        return;
    } else if (const std::optional<short> pixels = drawtools::WidthPixels(id)) {
        // Either width item may hold the visible check, so both are cleared before the new one is
        // set. The choice is stored for the highlighter only while drawItem is the highlighter,
        // otherwise for the pen.
        if (draw) {
            ::CheckMenuItem(draw, penWidthItem, MF_BYCOMMAND | MF_UNCHECKED);
            ::CheckMenuItem(draw, highlighterWidthItem, MF_BYCOMMAND | MF_UNCHECKED);
        }
        if (board)
            board->SetPenWidth(*pixels);
        (drawItem == kItemHighlighter ? highlighterWidthItem : penWidthItem) = id;
        if (draw)
            ::CheckMenuItem(draw, id, MF_BYCOMMAND | MF_CHECKED);
        return;
    } else {
        SetupPen();
    }
    UpdateDrawMenuChecks(id);
    if (board)
        board->SetPenColor(static_cast<long>(id == kItemHighlighter ? highlighterColour : penColour));
}

void CRoomCtrlDlg::OpenColourPicker(BOOL fromMenu) {
    IConfDlg *s = Session();
    POINT at{214, 59};
    BOOL besideRight = TRUE, below = TRUE;
    // From the menu the picker opens at a fixed client point turned into screen coordinates; from
    // the palette its place and the side of its custom colours depend on where the palette stands.
    if (fromMenu) {
        ::ClientToScreen(m_hWnd, &at);
    } else {
        RECT desktop{}, palette{};
        ::GetWindowRect(::GetDesktopWindow(), &desktop);
        const HWND paletteWindow = s && s->floatingBoardTool ? s->floatingBoardTool->m_hWnd : nullptr;
        if (paletteWindow)
            ::GetWindowRect(paletteWindow, &palette);
        const drawtools::ColourPickerPlace place = drawtools::ColourPickerPosition(desktop, palette);
        at = place.at;
        besideRight = place.customBesideRight;
        below = place.customBelow;
    }
    colourPickerAt = at;
    const std::wstring defaultText = s ? s->LoadText(L"IDMS_BOARD_COLOR_DEFAULT") : std::wstring();
    const std::wstring customText = s ? s->LoadText(L"IDMS_BOARD_COLOR_DIFF") : std::wstring();
    // The popup deletes itself with its window and reports to this window.
    new CColourPopup(at.x, at.y, penColour, penDefaultColour, m_hWnd, defaultText.c_str(), customText.c_str(),
                     besideRight, below);
}

void CRoomCtrlDlg::SetHighlighterMode(BOOL on) {
    if (HMENU draw = popups[roommenus::kDraw])
        ::CheckMenuItem(draw, kItemHighlighter, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    // The menu check above is refreshed even when the mode is unchanged; only the call to the
    // board is saved.
    if (on == highlighterOn)
        return;
    highlighterOn = on;
    if (CBLBoard2 *board = Board())
        board->SetHighlighter(on);
}

void CRoomCtrlDlg::UpdateDrawMenuChecks(UINT id) {
    if (HMENU draw = popups[roommenus::kDraw])
        for (UINT item : kCheckedItems)
            ::CheckMenuItem(draw, item, MF_BYCOMMAND | (item == id ? MF_CHECKED : MF_UNCHECKED));
    // The palette shows the same choice: the picker's button (the other picker's mark cleared),
    // then the tool button. Items without a palette button leave the palette as it is.
    lastPaletteSelection = drawtools::PaletteButtonsOf(id);
    IConfDlg *s = Session();
    if (CFloatingBoardToolDlg *palette = s ? s->floatingBoardTool : nullptr) {
        if (lastPaletteSelection.picker)
            palette->SelectPickerButton(static_cast<int>(lastPaletteSelection.picker),
                                        CFloatingBoardToolDlg::kBothPickers);
        if (lastPaletteSelection.tool)
            palette->SelectToolButton(static_cast<int>(lastPaletteSelection.tool));
    }
    // Remembering the id is what lets the font and erase-all commands return to the previous tool,
    // and what decides whose width a later width choice changes.
    drawItem = id;
}

// The room control window's room types and presenter button: the list of room types the server
// allows, in the bar's fixed order, with their pictures; the balloon tip's room-type texts; the
// change of the room type (command 380) refused when the type seats fewer than are present; the
// picker's placement; and the presenter button by the room's presenter mode.
#include "RoomCtrlDlg.h"

#include "net/VLInterface.h"
#include "session/ConfTypeSelectDlg.h"
#include "session/IConfDlg.h"
#include "session/RoomTypeTable.h"
#include "shell/ClientLog.h"
#include "shell/ConfClientApp.h"

#include <commctrl.h>

#include <iterator>

namespace {

IConfDlg *Session() {
    return g_pConfDlg;
}

// The bar's order of the room types with their menu commands and pictures.
constexpr S_CONFMENU kRoomTypeMenuRows[] = {
    {13, 32836, 10589, 10590}, {10, 32834, 10587, 10588}, {11, 32844, 11174, 11173},
    {2, 32827, 10360, 10361},  {30, 32857, 10487, 10489}, {31, 32858, 10490, 10492},
    {14, 32837, 10973, 10974}, {4, 32829, 10362, 10363},  {15, 32838, 10975, 10976},
    {16, 32839, 10977, 10978}, {6, 32831, 10364, 10365},  {28, 32855, 11347, 11348},
    {29, 32856, 11349, 11350}, {17, 32840, 10979, 10980}, {18, 32841, 10981, 10982},
    {32, 33011, 11542, 11543}, {19, 32842, 10983, 10984}, {7, 32832, 10366, 10367},
    {33, 33012, 11545, 11546}, {34, 33013, 11548, 11549}, {1, 32826, 10370, 10371},
    {8, 32833, 10368, 10369},  {50, 32843, 10732, 10733}, {22, 32847, 11284, 11283},
    {20, 32845, 11280, 11281}, {21, 32846, 11282, 11279}, {23, 32848, 11286, 11285},
};
static_assert(std::size(kRoomTypeMenuRows) == 27);

constexpr const wchar_t *kRoomTypeTextKeys[] = {
    L"IDS_ROOMTYPE_SEMINAR",       L"IDS_ROOMTYPE_2VIDEO",       L"IDS_ROOMTYPE_3VIDEO",
    L"IDS_ROOMTYPE_4VIDEO",        L"IDS_ROOMTYPE_5VIDEO",       L"IDS_ROOMTYPE_6VIDEO",
    L"IDS_ROOMTYPE_7VIDEO",        L"IDS_ROOMTYPE_9VIDEO",       L"IDS_ROOMTYPE_10VIDEO",
    L"IDS_ROOMTYPE_13VIDEO",       L"IDS_ROOMTYPE_16VIDEO",      L"IDS_ROOMTYPE_19VIDEO",
    L"IDS_ROOMTYPE_22VIDEO",       L"IDS_ROOMTYPE_25VIDEO",      L"IDS_ROOMTYPE_30VIDEO",
    L"IDS_ROOMTYPE_33VIDEO",       L"IDS_ROOMTYPE_36VIDEO",      L"IDS_ROOMTYPE_43VIDEO",
    L"IDS_ROOMTYPE_46VIDEO",       L"IDS_ROOMTYPE_49VIDEO",      L"IDS_ROOMTYPE_DOCUMENT",
    L"IDS_ROOMTYPE_1VIDEO",        L"IDS_ROOMTYPE_PIP",          L"IDS_ROOMTYPE_2VIDEO_16TO9",
    L"IDS_ROOMTYPE_10VIDEO_16TO9", L"IDS_ROOMTYPE_1VIDEO_16TO9", L"IDS_ROOMTYPE_10VIDEO_2_16TO9",
};
static_assert(std::size(kRoomTypeTextKeys) == 27);

uint32_t PresenterMode(const IConfDlg &s) {
    return (s.confOption.U32(20) >> 6) & 3u;
}

bool ObserverUser(const IConfDlg &s) {
    return (s.localUser.userLevel & 0xFFu) % 10 == 4;
}

} // namespace

void CRoomCtrlDlg::BuildRoomTypeMenu() {
    const IConfDlg *s = Session();
    roomTypeMenus.clear();
    for (const S_CONFMENU &row : kRoomTypeMenuRows)
        if (s && s->IsRoomTypeAvailable(static_cast<WORD>(row.type)))
            roomTypeMenus.push_back(row);
    if (m_hWnd && !balloonTip.Window()) {
        if (const HWND layout = ::GetDlgItem(m_hWnd, IDC_RC_ROOMTYPE);
            layout &&
            !balloonTip.Create(layout, L"", nullptr, UsesWesternResource() ? 100 : 0, TTS_BALLOON, L""))
            AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the room-type balloon could not be made (%lu)",
                   ::GetLastError());
    }
    LoadRoomTypeTexts();
}

void CRoomCtrlDlg::LoadRoomTypeTexts() {
    const IConfDlg *s = Session();
    for (size_t i = 0; i < std::size(kRoomTypeTextKeys); ++i)
        balloonTip.roomTypeNames[i] = s ? s->LoadText(kRoomTypeTextKeys[i]) : std::wstring();
}

void CRoomCtrlDlg::OnLayoutButton() {
    RECT button{};
    if (m_hWnd)
        ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_RC_ROOMTYPE), &button);
    ShowRoomTypePopup(button.right, button.bottom, TRUE);
}

void CRoomCtrlDlg::OnPresenterButton() {
    IConfDlg *s = Session();
    if (!s || s->playerMode || s->presenterRequestPending || s->HasControlRight(0xFFFF) || ObserverUser(*s))
        return;
    const WORD own = s->localUser.userIndex;
    // The button's state after the click: 0 unchecked, 1 checked, -1 disabled.
    const CBitmapCheckButton *button = CheckButton(IDC_RC_PRESENTER);
    if (button && button->m_hWnd && button->GetCheck() == 0) {
        // Unchecked: the role is given back.
        if (s->conn)
            s->conn->SendSetPresenter(own, FALSE);
        s->SetPresenter(0xFFFF);
        return;
    }
    switch (PresenterMode(*s)) {
    case 1:
        s->presenterRequestPending = 1;
        EnablePresenterButton(FALSE, FALSE);
        if (s->conn)
            s->conn->SendPresenterRequest(FALSE, own);
        s->AddChatNotice(0, s->LoadText(L"IDS_REQ_PRESENTER_ME"));
        return;
    case 2:
    case 3:
        if (s->conn)
            s->conn->SendSetPresenter(own, TRUE);
        s->SetPresenter(own);
        return;
    default:
        return;
    }
}

void CRoomCtrlDlg::EnablePresenterButton(BOOL enable, BOOL check) {
    const IConfDlg *s = Session();
    BOOL allowed = enable && s && !s->playerMode && !s->presenterRequestPending &&
                   !s->HasControlRight(0xFFFF) && !ObserverUser(*s);
    // Presenter mode 3 keeps the button for the presenter while one is set.
    if (allowed && PresenterMode(*s) == 3 && s->presenter != 0xFFFF && s->presenter != s->localUser.userIndex)
        allowed = FALSE;
    EnableButton(IDC_RC_PRESENTER, allowed);
    SetButtonCheck(IDC_RC_PRESENTER, check);
    if (allowed)
        UpdateToolTip(5);
    SetItemState(IDM_RC_PRESENTER, allowed, check ? 1 : 0);
}

/*
 * Runs the control bar over a conference room: it turns button clicks, menu choices, slider moves
 * and posted messages into calls on the session, the room frame and its board, and turns their
 * state back into enabled, ticked and pictured controls. Input enters through OnMessage, and
 * WM_COMMAND goes on to OnCommand, which picks a handler by id. For display, GatherControlInputs
 * takes a snapshot of the session, an outside function computes the states, and ApplyControlStates
 * writes them to window and menus. The session is a global that may be null, so handlers test it
 * first. Menus exist from construction, controls only after Create.
 */
#include "RoomCtrlDlg.h"

#include "board/PreviewDlg.h"
#include "session/DSDlg.h"
#include "session/ConfTypeSelectDlg.h"
#include "session/RoomTypeTable.h"

#include "media/MediaWindows.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "people/PeopleWindows.h"
#include "people/RoomUserInfo.h"
#include "room/MemoDlg.h"
#include "room/PropertyDlg.h"
#include "room/RoomMainViewDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "room/RoomControls.h"
#include "board/FloatingBoardToolDlg.h"
#include "shell/ClientLog.h"
#include "shell/ReceivedFile.h"
#include "shell/SafeFileName.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"

#include <commctrl.h>
#include <cwctype>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>

// Set at the end of the constructor. The destructor clears it only if it still points at the
// object being destroyed, so a second bar built before the first is gone keeps its registration.
CRoomCtrlDlg *g_pRoomCtrlDlg = nullptr;

// The order within a kind matters: InitRoomControls hands out the object arrays in table order and
// CheckButton counts the same way. Camera, talk and speaker mute are the first three check
// buttons, so they get checkButtons[0], [1] and [2]; the speaker slider comes before the
// microphone slider, which is why sliders[0] takes the speaker volume. Moving an entry among
// others of its kind moves it to another object.
const std::array<CRoomCtrlDlg::ControlEntry, 32> CRoomCtrlDlg::kControls = {{
    {IDC_RC_FILEMENU, ControlKind::MenuButton},       {IDC_RC_VIEWMENU, ControlKind::MenuButton},
    {IDC_RC_DRAWMENU, ControlKind::MenuButton},       {IDC_RC_TOOLMENU, ControlKind::MenuButton},
    {IDC_RC_INVITEMENU, ControlKind::MenuButton},     {IDC_RC_CONFCALLMENU, ControlKind::MenuButton},
    {IDC_RC_CAMERA, ControlKind::CheckButton},        {IDC_RC_TALK, ControlKind::CheckButton},
    {IDC_RC_SPEAKERMUTE, ControlKind::CheckButton},   {IDC_RC_SPEAKERSLIDER, ControlKind::Slider},
    {IDC_RC_MICSLIDER, ControlKind::Slider},          {IDC_RC_VIEW_BOARD, ControlKind::CheckButton},
    {IDC_RC_VIEW_VIDEO, ControlKind::CheckButton},    {IDC_RC_VIEW_MEDIASHARE, ControlKind::CheckButton},
    {IDC_RC_VIEW_QUESTION, ControlKind::CheckButton}, {IDC_RC_VIEW_SECONDVIDEO, ControlKind::CheckButton},
    {IDC_RC_SHARE, ControlKind::PushButton},          {IDC_RC_SHAREFLOATING, ControlKind::CheckButton},
    {IDC_RC_BOARDWEB, ControlKind::CheckButton},      {IDC_RC_WEBDRAW, ControlKind::HoverButton},
    {IDC_RC_URLBOX, ControlKind::ComboBox},           {IDC_RC_OPEN, ControlKind::HoverButton},
    {IDC_RC_PRESENTER, ControlKind::CheckButton},     {IDC_RC_RECORD, ControlKind::CheckButton},
    {IDC_RC_ROOMTYPE, ControlKind::PushButton},       {IDC_RC_RESTORE, ControlKind::PushButton},
    {IDC_RC_MAXIMIZE, ControlKind::PushButton},       {IDC_RC_CLOSE, ControlKind::PushButton},
    {IDC_RC_MINIMIZE, ControlKind::PushButton},       {IDC_RC_PRESENTATION, ControlKind::PushButton},
    {IDC_RC_NETLAMP, ControlKind::PushButton},        {IDC_RC_TITLE, ControlKind::Static},
}};

// Values are COLORREFs, blue in the high byte and red in the low one: 0xFF0000 at index 11 is pure
// blue and 0x0000FF at index 14 pure red. The count of 35 is repeated as the modulus in
// OnInitDialog, so the two must change together.
const std::array<COLORREF, 35> CRoomCtrlDlg::kPenColourTable = {
    0xD08C19, 0x002AA5, 0x404000, 0x005500, 0x5E0000, 0x8B0000, 0x282828, 0x00008B, 0x2068FF,
    0x009300, 0x8E8E38, 0xFF0000, 0xC07B7B, 0x666666, 0x0000FF, 0x5BADFF, 0x32CD32, 0x71B33C,
    0xD4FF7F, 0xC09E7D, 0x800080, 0xCBC0FF, 0x00D7FF, 0x00FFFF, 0x00FF00, 0xD0E040, 0xFFFFC0,
    0x480048, 0xC0C0C0, 0xE1E4FF, 0x8CB4D2, 0x98FB98, 0xEEEEAF, 0x8B8368, 0x82004B,
};

// Pairs each fixed zoom command with the value handed to the board, so 32945 stands for 125
// percent. OnCommand uses the table to recognise a zoom command and OnZoomCommand to find its
// value. The custom zoom is absent because its value comes from the input dialog.
const std::array<CRoomCtrlDlg::ZoomItem, 10> CRoomCtrlDlg::kZoomItems = {{
    {32941, 25},
    {32942, 50},
    {32943, 75},
    {32944, 100},
    {32945, 125},
    {32946, 150},
    {32947, 200},
    {32948, 300},
    {IDM_RC_ZOOM_FITWIDTH, kFitWidth},
    {IDM_RC_ZOOM_FITPAGE, kFitPage},
}};

namespace {

// Read afresh on each call instead of being kept, since the session can be absent while the bar
// exists, for instance during teardown.
IConfDlg *Session() {
    return g_pConfDlg;
}

bool PlayerMode() {
    return Session() && Session()->playerMode;
}

// Only the low byte of the level counts, and of that the last decimal digit: 4, 14 and 24 all mean
// observer, while 40 does not. Bits above the low byte are masked off before the division.
bool IsObserver() {
    return Session() && (Session()->localUser.userLevel & 0xFF) % 10 == 4;
}

// The test against -1 is needed because both channels may be unset; without it two unknown
// channels would compare equal and make the user chief.
bool IsChief() {
    const IConfDlg *s = Session();
    return s && s->myChannel != -1 && s->myChannel == s->chiefChannel;
}

// The -1 test comes before the cast, which would turn an unknown channel into 0xFFFF, a value
// other methods here pass to HasControlRight deliberately.
bool HasControl() {
    const IConfDlg *s = Session();
    return s && s->myChannel != -1 && s->HasControlRight(static_cast<WORD>(s->myChannel));
}

// Gives an empty string when there is no session, so callers can pass the result on without a test
// of their own.
std::wstring Text(const wchar_t *key) {
    return Session() ? Session()->LoadText(key) : std::wstring();
}

// The room's option record allows desktop sharing (bit 0 of its word 22).
bool RoomAllowsDesktopShare(const IConfDlg &s) {
    // Either condition is enough: desktopShareForAll opens sharing even where the room's option
    // bit is clear.
    return (s.CurrentConfRecord().U32(S_CONFINFOEX::kWord22) & 1u) != 0 || s.desktopShareForAll != 0;
}

} // namespace

// ---------------------------------------------------------------------- construction

CRoomCtrlDlg::CRoomCtrlDlg(classlib::CWnd *) : CVLConfDialog(kTemplate, nullptr) {
    // Time is read through callable members. This one counts whole seconds because ShowLampState
    // compares differences with kLampHoldSeconds; the unsigned subtraction there still gives the
    // right distance after the 32-bit value wraps.
    lampClock = [] { return static_cast<uint32_t>(::GetTickCount64() / 1000); };
    recordTicks = [] { return static_cast<uint32_t>(::GetTickCount()); };
    recordLocalTime = [] {
        SYSTEMTIME now{};
        ::GetLocalTime(&now);
        return now;
    };
    if (const IConfDlg *s = Session())
        videoView = s->videoView;
    // Built before any window exists, so SetItemState and the tick changes work on the menus even
    // while m_hWnd is null.
    BuildMenus();
    g_pRoomCtrlDlg = this;
}

// Voice stops first and the global pointer goes next, so the later steps run with g_pRoomCtrlDlg
// no longer naming this object. Recording, owned dialogs, timers, balloon, window and menus
// follow. The window is destroyed through the API and not through the class's own DestroyWindow,
// so the push cleanup is called here as well.
CRoomCtrlDlg::~CRoomCtrlDlg() {
    RegisterVoiceReceiver(FALSE);
    ReleaseVoice();
    if (g_pRoomCtrlDlg == this)
        g_pRoomCtrlDlg = nullptr;
    // Leaving the room ends its recording whole: closing record, head and index.
    if (IConfDlg *s = Session(); s && s->conn && s->conn->GetRecordState() != 0)
        OnRecordEnd(4032);
    // The windows this one owns go first, while this object can still take their notices.
    CloseZoomInputDlg();
    // The field is emptied and the dialog's back pointer cut before the dialog is destroyed, so
    // its end cannot call into an object that is being torn down. A dialog with a window deletes
    // itself when the window goes; one without a window has nothing to trigger that and is deleted
    // directly.
    if (propertyDlg) {
        CPropertyDlg *dialog = propertyDlg;
        propertyDlg = nullptr;
        dialog->roomCtrl = nullptr;
        if (dialog->m_hWnd)
            dialog->DestroyWindow(); // deletes itself
        else
            delete dialog;
    }
    // Same order as for the property dialog: take the pointer out of the field, cut the link back,
    // then destroy.
    if (CSettingDlg *dialog = std::exchange(settingDlg, nullptr)) {
        dialog->parent = nullptr;
        if (dialog->m_hWnd)
            dialog->DestroyWindow(); // deletes itself
        else
            delete dialog;
    }
    OnPushWindowGone();
    if (m_hWnd) {
        ::KillTimer(m_hWnd, kRecordRetryTimer);
        ::KillTimer(m_hWnd, kPushTimer);
        ::KillTimer(m_hWnd, kBalloonTimer);
        ::KillTimer(m_hWnd, kAutoRecordTimer);
        ::KillTimer(m_hWnd, kLampTimer);
    }
    if (balloon)
        ::DestroyWindow(balloon);
    balloon = nullptr;
    // DestroyWindow sends its messages before it returns, while this object is already in its
    // destructor; the window's user slot is therefore emptied first.
    if (m_hWnd) {
        ::SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    DestroyMenus();
}

void CRoomCtrlDlg::BuildMenus() {
    // The tables and their conditions are in RoomCtrlMenus.cpp.
    BuildRoomMenus();
    BuildDrawToolMenu();
}

// Destroying a menu also destroys its submenus, so freeing an attached popup here would leave the
// main menu to destroy a dead handle. Each popup is therefore looked up among the main menu's
// submenus and freed only if it is not there. With no main menu, every popup that exists is freed
// by itself. The handles end up null, so a repeated call finds nothing to do.
void CRoomCtrlDlg::DestroyMenus() {
    // The main menu destroys its popups with itself; a popup that never made it in goes alone.
    for (HMENU &popup : popups) {
        bool attached = false;
        if (menu)
            for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i)
                attached = attached || ::GetSubMenu(menu, i) == popup;
        if (popup && !attached)
            ::DestroyMenu(popup);
        popup = nullptr;
    }
    if (menu)
        ::DestroyMenu(menu);
    if (zoomMenu)
        ::DestroyMenu(zoomMenu);
    if (shareTargetMenu)
        ::DestroyMenu(shareTargetMenu);
    menu = zoomMenu = shareTargetMenu = nullptr;
}

// Calling it again while the window exists changes nothing and reports success. On failure the
// object stays usable without a window, because the methods that touch controls test m_hWnd.
BOOL CRoomCtrlDlg::Create() {
    if (m_hWnd)
        return TRUE;
    // Comes before the dialog is created: a template that names an unregistered window class makes
    // the whole creation fail.
    EnsureRoomControlClasses();
    if (!CDialog::Create(kTemplate, nullptr)) {
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the room control window could not be created (%lu)",
               ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

// Runs once the template's controls exist. The controls are bound to their objects before the
// drawing tools, pictures and audio are set up. Missing skin pictures are logged and do not stop
// the remaining steps.
BOOL CRoomCtrlDlg::OnInitDialog() {
    IConfDlg *s = Session();
    // The bar lies over the room frame's top edge, owned by the frame: it stays above the frame
    // and goes with it, while the windows the bar opens keep the bar as their owner.
    if (s && s->roomFrame && s->roomFrame->m_hWnd)
        ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(s->roomFrame->m_hWnd));
    // Measured from the window itself, so the height follows the template and no number has to be
    // kept in step with it. If the call fails the field keeps its earlier value.
    RECT rect{};
    if (::GetWindowRect(m_hWnd, &rect))
        controlBarHeight = rect.bottom - rect.top;
    InitRoomControls();
    // A capture cut short by an earlier end of the program may have left its cursor.
    RestoreSystemCursors();
    BuildRoomTypeMenu();
    InitDrawTools();
    if (!LoadSkinImages()) {
        // The bar works with its plain look; voice and the pen colour still start.
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg] skin pictures missing; the bar keeps its plain look");
    }
    // Participants whose user indexes differ modulo 35 draw in different colours.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // With a session the colour follows the user index: index 40 gives 40 % 35 = 5, so 0x8B0000,
    // the same colour user 5 gets. Without a session a random entry is taken.
    const bool known = s != nullptr;
    penColourIndex = static_cast<uint16_t>(known ? s->localUser.userIndex % 35 : std::rand() % 35);
    penColour = penDefaultColour = kPenColourTable[penColourIndex];
    // Seeding again within the same second restarts the same random sequence, so without a session
    // the highlighter normally gets the pen's colour. With a session both indexes come from the
    // same user index and are equal anyway.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    highlighterColourIndex = static_cast<uint16_t>(known ? s->localUser.userIndex % 35 : std::rand() % 35);
    highlighterColour = highlighterDefaultColour = kPenColourTable[highlighterColourIndex];
    if (s && s->roomFrame && s->roomFrame->board.HasControl())
        s->roomFrame->board.SetPenColor(static_cast<long>(penColour));
    // Voice starts with or without the skin pictures.
    RegisterVoiceReceiver(TRUE);
    // Needs the local user's index, so without a session the audio devices are not started here.
    if (s)
        InitAudioDevices(s->localUser.userIndex);
    UpdateAutoMicOn(FALSE);
    // FALSE as the answer to dialog initialisation keeps the dialog manager from giving the
    // keyboard focus to the first control.
    return FALSE;
}

// Finds the object by counting the check-button entries that stand before the id: IDC_RC_TALK has
// one before it, the camera, and so yields &checkButtons[1]. Ids of other kinds give null, which
// EnableButton uses to tell them apart. The object returned may have no window yet, so callers
// test its m_hWnd.
CBitmapCheckButton *CRoomCtrlDlg::CheckButton(UINT id) {
    size_t n = 0;
    for (const ControlEntry &entry : kControls) {
        if (entry.kind != ControlKind::CheckButton)
            continue;
        if (entry.id == id)
            return &checkButtons[n];
        ++n;
    }
    return nullptr;
}

// Works in stages: bind the controls, set slider ranges, add tooltips, lay out the bar, then set
// the starting states. The restrictions for player mode and observers stand at the end so that
// they override what the general state update has just enabled.
void CRoomCtrlDlg::InitRoomControls() {
    IConfDlg *s = Session();
    // Bind the template's controls to their objects. Buttons without skin pictures keep their
    // template caption and take clicks.
    size_t menuIndex = 0, check = 0, slider = 0, hover = 0;
    for (const ControlEntry &entry : kControls) {
        const HWND control = ::GetDlgItem(m_hWnd, static_cast<int>(entry.id));
        if (!control) {
            AddLog(LOG_ERROR, L"[CRoomCtrlDlg] control %u missing from template %u", entry.id, kTemplate);
            continue;
        }
        switch (entry.kind) {
        case ControlKind::MenuButton:
            menuButtons[menuIndex].SubclassWindow(control);
            menuButtons[menuIndex++].SetMouseInput(TRUE);
            break;
        case ControlKind::CheckButton: {
            CBitmapCheckButton &button = checkButtons[check++];
            // The text length excludes the terminator, so one more character is reserved and the
            // string is then cut to the count copied. A caption of 4 characters gets a buffer of 5
            // and ends at length 4. The caption is read before subclassing and then given to the
            // button object explicitly.
            std::wstring caption(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
            caption.resize(static_cast<size_t>(
                ::GetWindowTextW(control, caption.data(), static_cast<int>(caption.size()))));
            button.SubclassWindow(control);
            button.SetCaption(caption.c_str());
            break;
        }
        case ControlKind::Slider:
            sliders[slider++].SubclassWindow(control);
            break;
        case ControlKind::HoverButton:
            hoverButtons[hover++].SubclassWindow(control);
            break;
        case ControlKind::PushButton: {
            // The last branch takes any push button not named above it; in the present table that
            // is only the presentation button. A new PushButton entry needs its own branch here,
            // or it would be bound to windowButtons[4] too.
            CBLBitmapButton *button = entry.id == IDC_RC_ROOMTYPE   ? &roomTypeButton
                                      : entry.id == IDC_RC_NETLAMP  ? &lampButton
                                      : entry.id == IDC_RC_SHARE    ? &shareButton
                                      : entry.id == IDC_RC_RESTORE  ? &windowButtons[0]
                                      : entry.id == IDC_RC_MAXIMIZE ? &windowButtons[1]
                                      : entry.id == IDC_RC_CLOSE    ? &windowButtons[2]
                                      : entry.id == IDC_RC_MINIMIZE ? &windowButtons[3]
                                                                    : &windowButtons[4];
            button->SubclassWindow(control);
            button->SetMouseInput(TRUE);
            break;
        }
        case ControlKind::Static:
            titleText.SubclassWindow(control);
            break;
        // The address box gets no wrapper object; this loop only checks that it exists.
        case ControlKind::ComboBox:
            break;
        }
    }
    // The range is set before the positions, because a trackbar limits a position to the range it
    // has at that moment.
    for (CBitmapSlider &volume : sliders)
        volume.SetRange(0, 100, FALSE);
    sliders[0].SetPos(speakerVolume);
    sliders[1].SetPos(micVolume);

    // Tooltips of the controls.
    if (toolTip.Create(m_hWnd, 0)) {
        toolTip.Activate(TRUE);
        // Two bits, 16 and 17, of the option word: 0x00030000 gives 3 and the media-share tip,
        // 0x00020000 gives 2 and the audio-share tip. For 0 and 1 the key is null and no tip is
        // added.
        const uint32_t mediaPolicy = s ? (s->confOption.U32(44) >> 16) & 3u : 0;
        // Bits 6 and 7: 0x40 gives 1, where the button requests the speaker role; 2 and 3 share
        // the other text. With 0 the button has no tip. UpdateToolTip reads the same two bits.
        const uint32_t presenterMode = s ? (s->confOption.U32(20) >> 6) & 3u : 0;
        const struct {
            UINT id;
            const wchar_t *key;
        } kTips[] = {
            {IDC_RC_PRESENTATION, L"IDCT_BTN_PRESENTATION"},
            {IDC_RC_MINIMIZE, L"IDCT_BTN_MINIMIZE"},
            {IDC_RC_MAXIMIZE, L"IDCT_BTN_MAXIMIZE"},
            {IDC_RC_RESTORE, L"IDCT_BTN_RESTORE"},
            {IDC_RC_CLOSE, L"IDCT_BTN_ROOMCLOSE"},
            {IDC_RC_CAMERA, L"IDCT_CHECK_CAMON"},
            {IDC_RC_SPEAKERMUTE, L"IDCT_CHECK_MUTEON"},
            {IDC_RC_TALK, L"IDCT_CHECK_TALKON"},
            {IDC_RC_VIEW_VIDEO, L"IDMS_VIEWMODE_VIDEO"},
            {IDC_RC_VIEW_BOARD, L"IDMS_VIEWMODE_BOARD"},
            {IDC_RC_VIEW_MEDIASHARE, mediaPolicy == 3   ? L"IDMS_VIEWMODE_MEDIASHARE"
                                     : mediaPolicy == 2 ? L"IDMS_VIEWMODE_AUDIOSHARE"
                                                        : nullptr},
            {IDC_RC_VIEW_QUESTION, s && s->questionAvailable ? L"IDMS_VIEWMODE_QUESTION" : nullptr},
            {IDC_RC_VIEW_SECONDVIDEO, s && s->secondVideoAvailable ? L"IDMS_VIEWMODE_SECONDVIDEO" : nullptr},
            {IDC_RC_SHARE, L"IDMS_SHARE_NAME"},
            {IDC_RC_SHAREFLOATING, L"IDCT_SHARE_VIEWER_DIVIDE"},
            {IDC_RC_RECORD, L"IDMS_RECORD_MENU"},
            {IDC_RC_PRESENTER, presenterMode == 1   ? L"IDMS_REQSPEAKER"
                               : presenterMode != 0 ? L"IDMS_PRESENTER"
                                                    : nullptr},
            {IDC_RC_OPEN, L"IDMS_BOARD_DOCOPEN"},
            {IDC_RC_BOARDWEB, L"IDMS_BOARD_WEB"},
            {IDC_RC_WEBDRAW, L"IDMS_BOARD_WEBDRAW"},
            {IDC_RC_ROOMTYPE, L"IDMS_MENU_MAIN_LAYOUT"},
            {IDC_RC_NETLAMP, L"IDS_SOCK_NETWORKSTATE_NORMAL"},
        };
        // A null key marks a control whose feature this room does not offer, so no tool is
        // registered for it.
        for (const auto &tip : kTips)
            if (tip.key)
                toolTip.AddTool(::GetDlgItem(m_hWnd, static_cast<int>(tip.id)), Text(tip.key).c_str());
    }
    if (s && s->videoView && s->videoView->floating && menu)
        ::CheckMenuItem(this->menu, IDM_RC_FLOATINGVIDEO, MF_BYCOMMAND | MF_CHECKED);

    ApplyControlImages();
    // The lamp starts normal; it is a display and takes no clicks.
    lampButton.SetBitmaps(IDB_RC_LAMP_NORMAL, IDB_RC_LAMP_NORMAL, IDB_RC_LAMP_NORMAL, IDB_RC_LAMP_NORMAL);
    lampButton.SetMouseInput(FALSE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_MAXIMIZE), SW_SHOWNA);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_RESTORE), SW_HIDE);
    LayoutControls(TRUE);
    roomTypeButton.SetTextMargins(1, 1, 16, 1, FALSE);

    // A layout button makes sense only with a choice, so the three families are added up: 1 + 0 +
    // 0 leaves it disabled, 1 + 1 + 0 enables it.
    const BOOL layout = s && s->CountGridRoomTypes() + s->CountVgaRoomTypes() + s->CountWideRoomTypes() > 1;
    roomTypeButton.Enable(layout && !PlayerMode());
    SetItemState(IDM_RC_ROOMTYPE, layout && !PlayerMode());

    ReadVoiceSettings();
    // This call ends in UpdateControlStates, which goes over the whole bar. The share button and
    // the player-mode limits are set after it, since its results could otherwise replace them.
    UpdateVideoModeButton();
    EnableShareButton(FALSE);
    // In player mode, of the menu buttons only File stays usable. Menu items and buttons are
    // disabled separately because a command can be reached from either side.
    if (PlayerMode()) {
        for (CBLBitmapButton &button : menuButtons)
            if (button.m_hWnd && ::GetDlgCtrlID(button.m_hWnd) != IDC_RC_FILEMENU)
                button.Enable(FALSE);
        for (UINT id : {IDM_RC_OPENFILE, IDM_RC_PUSHFILE, IDM_RC_RECORD, IDM_RC_PRESENTATION,
                        IDM_RC_PREVIOUSPAGE, IDM_RC_NEXTPAGE, IDM_RC_VIEW_VIDEO, IDM_RC_ROOMTYPE,
                        IDM_RC_BOARDWEB, IDM_RC_WEBDRAW, IDM_RC_CAPTURE, IDM_RC_PROPERTY})
            SetItemState(id, FALSE);
        for (UINT id :
             {IDC_RC_PRESENTATION, IDC_RC_TALK, IDC_RC_SHAREFLOATING, IDC_RC_ROOMTYPE, IDC_RC_RECORD})
            EnableButton(id, FALSE);
    }
    if (IsObserver())
        EnableButton(IDC_RC_TALK, FALSE);
}

// ---------------------------------------------------------------------- small helpers

void CRoomCtrlDlg::SetItemState(UINT id, BOOL enable, int check) {
    if (menu) {
        ::EnableMenuItem(menu, id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
        if (check >= 0)
            ::CheckMenuItem(menu, id, MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
    }
}

// Sets the check without simulating a click, so no command comes back to OnCommand and handlers
// can correct a button's state without starting a loop.
void CRoomCtrlDlg::SetButtonCheck(UINT id, BOOL check) const {
    if (m_hWnd)
        ::CheckDlgButton(m_hWnd, static_cast<int>(id), check ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CRoomCtrlDlg::ButtonChecked(UINT id) const {
    return m_hWnd && ::IsDlgButtonChecked(m_hWnd, static_cast<int>(id)) == BST_CHECKED;
}

// Check buttons go through their object, so that its own flag and the window's state agree. Other
// ids, and check buttons not yet bound to a window, go straight to the window. The cast is needed
// because CheckButton is not const.
void CRoomCtrlDlg::EnableButton(UINT id, BOOL enable) const {
    if (!m_hWnd)
        return;
    // A check button keeps its own enabled flag beside the window's.
    if (CBitmapCheckButton *button = const_cast<CRoomCtrlDlg *>(this)->CheckButton(id);
        button && button->m_hWnd) {
        button->Enable(enable);
        return;
    }
    ::EnableWindow(::GetDlgItem(m_hWnd, static_cast<int>(id)), enable);
}

// Negative input counts as zero. 3725 seconds give 01:02:05. Hours are not limited to two digits:
// 360000 seconds give 100:00:00.
std::wstring CRoomCtrlDlg::FormatClock(int seconds) {
    if (seconds < 0)
        seconds = 0;
    return classlib::Format(L"%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// ---------------------------------------------------------------------- messages

bool CRoomCtrlDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (OnBarMessage(message, wParam, lParam, result))
        return true;
    // The owner-drawn buttons and the title draw and colour themselves.
    if ((message == WM_DRAWITEM || message == WM_MEASUREITEM || message == WM_CTLCOLORSTATIC ||
         message == WM_CTLCOLORBTN) &&
        classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    switch (message) {
    case WM_COMMAND:
        // Buttons send BN_CLICKED (0), menus and the session's sends carry 0 too.
        if (HIWORD(wParam) == BN_CLICKED) {
            // The session toggles the talk and speaker buttons by sending their command with no
            // control window; a click has toggled the check box itself.
            const UINT id = LOWORD(wParam);
            // Brings the box into the state a real click would have left, so the handlers can
            // treat both origins alike: an unchecked talk button becomes checked here before
            // OnTalkButton runs. For a real click lParam is the control's window, and toggling
            // again would undo the user's change.
            if (lParam == 0 && (id == IDC_RC_TALK || id == IDC_RC_SPEAKERMUTE))
                SetButtonCheck(id, !ButtonChecked(id));
            OnCommand(id);
            result = 0;
            return true;
        }
        break;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        result = 0;
        return true;
    case kMsgVoiceLevel:
        ShowVoiceLevel(static_cast<WORD>(wParam), static_cast<BYTE>(lParam));
        result = 0;
        return true;
    case kMsgSliderMoving:
        result = OnSliderMoving(wParam, lParam);
        return true;
    case WM_HSCROLL:
        // A null lParam would be the window's own scroll bar. For a slider the position is asked
        // from the control, because the message carries it only for thumb movement and not for
        // keys or page clicks. The result feeds the same method as kMsgSliderMoving.
        if (lParam) {
            const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
            OnSliderMoving(static_cast<WPARAM>(id),
                           ::SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0));
        }
        result = 0;
        return true;
    case kMsgPushWritten:
        // A nonzero wParam is taken as the time to wait, and zero falls back to 1000, so the end
        // timer is started in either case.
        SetPushEndTimer(wParam ? static_cast<UINT>(wParam) : 1000u);
        result = 0;
        return true;
    case kMsgPushProgress:
        result = OnPushProgress(wParam, lParam);
        return true;
    case WM_SIZE:
        ApplyBarFit(LOWORD(lParam));
        break;
    case WM_ERASEBKGND:
        // When the bar paints nothing itself, the message goes on to the base class for the
        // ordinary erase.
        if (EraseBarBackground(reinterpret_cast<HDC>(wParam))) {
            result = TRUE;
            return true;
        }
        break;
    case WM_NETWORK_STATE:
        result = OnNetworkState(wParam, lParam);
        return true;
    case WM_SET_PEN_COLOUR:
        result = OnSetPenColour(wParam, lParam);
        return true;
    case WM_CAPTURE_DONE:
        result = OnWindowCaptured(wParam, lParam);
        return true;
    // Posted by the share command, so the menu's own message loop starts only after the click has
    // been fully handled and the button has been released.
    case kMsgTrackShareTargets:
        TrackShareTargetMenu(FALSE);
        result = 0;
        return true;
    case WM_BITMAPSLIDER_MOVED:
        result = OnSliderMoved(wParam, lParam);
        return true;
    default:
        break;
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}

// Also entered from DropMenu with the item chosen there, so a popup choice and a direct command
// take the same path. OnMenuCommand is asked first, then the zoom table, then the fixed ids, and
// last the numeric ranges for room types. Anything left over is only logged.
void CRoomCtrlDlg::OnCommand(UINT id) {
    if (OnMenuCommand(id))
        return;
    // The share-target menu's ids (1234 on) overlap the bar's control ids: a target is taken from
    // the tracked menu's answer only, never from a command.
    for (const ZoomItem &item : kZoomItems)
        if (item.command == id) {
            OnZoomCommand(id);
            return;
        }
    IConfDlg *s = Session();
    switch (id) {
    case IDM_RC_ZOOM_CUSTOM:
        OnZoomCommand(id);
        return;
    case IDM_RC_SETTINGS:
    case kSettingsItem: // the Tool item, also when it comes as a command of its own
        ToggleSettingDlg();
        return;
    case IDM_RC_FLOATINGVIDEO: // the View items, also when they come as commands of their own
    case 32966:
    case 32967:
        OnViewMenuCommand(id);
        return;
    case CPreviewDlg::kViewItem: // the View item as a command of its own, while the item is enabled
        // For an item that does not exist GetMenuState answers with all bits set, so the test
        // treats a missing item like a disabled one and ignores the command.
        if (menu && !(::GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)))
            OnViewMenuCommand(id);
        return;
    case IDC_RC_DRAWMENU:
        OnDrawMenuButton();
        return;
    case IDC_RC_FILEMENU:
    case IDC_RC_TOOLMENU:
    case IDC_RC_VIEWMENU:
        // The distance from IDC_RC_FILEMENU is the index into popups, File itself giving 0. The
        // menu button ids must therefore stay consecutive and in the order of the popups; DropMenu
        // drops an index outside the array.
        DropMenu(static_cast<int>(id - IDC_RC_FILEMENU), id);
        return;
    case IDM_RC_PROPERTY:
        ToggleRoomPropertyDlg();
        return;
    case IDC_RC_TALK:
        OnTalkButton();
        return;
    case IDC_RC_SPEAKERMUTE:
        OnMuteButton();
        return;
    case IDM_RC_PRESENTATION:
        OnPresentationButton();
        return;
    case IDC_RC_VIEW_VIDEO:
    case IDC_RC_VIEW_BOARD:
    case IDC_RC_VIEW_MEDIASHARE:
    case IDC_RC_VIEW_QUESTION:
    case IDC_RC_VIEW_SECONDVIDEO:
        OnViewModeButton(id);
        return;
    case IDC_RC_MINIMIZE:
        OnMinimizeButton();
        return;
    case IDC_RC_CAMERA:
        OnCameraButton();
        return;
    case IDC_RC_CLOSE:
        OnCloseButton();
        return;
    case IDC_RC_MAXIMIZE:
        OnMaximizeButton();
        return;
    case IDC_RC_RESTORE:
        OnRestoreButton();
        return;
    case IDM_RC_SERVERRECORD:
        // The same as the File menu's item: the room's record kind picks file, MP4 or both.
        OnFileMenuCommand(id);
        return;
    case IDC_RC_RECORD: // the button and File item 1149 alike
        OnRecordButton();
        return;
    case IDC_RC_SHARE:
    case IDM_RC_SHARE:
        // Built now, opened under the button once the click is over.
        ShowShareTargetMenu(FALSE, FALSE);
        if (m_hWnd)
            ::PostMessageW(m_hWnd, kMsgTrackShareTargets, 0, 0);
        return;
    case IDC_RC_ROOMTYPE:
        OnLayoutButton();
        return;
    case IDM_RC_ROOMTYPE: {
        POINT at{};
        ::GetCursorPos(&at);
        ShowRoomTypePopup(at.x, at.y, FALSE);
        return;
    }
    case IDC_RC_PRESENTER:
        OnPresenterButton();
        return;
    case IDM_RC_MEDIA_OPEN:
    case IDM_RC_MEDIA_PLAY:
    case IDM_RC_MEDIA_PAUSE:
    case IDM_RC_MEDIA_STOP:
    case IDM_RC_MEDIA_PREVIOUS:
    case IDM_RC_MEDIA_NEXT:
    case IDM_RC_MEDIA_MUTE:
        if (s && s->mediaShareView)
            s->mediaShareView->OnMediaCommand(id);
        return;
    default:
        break;
    }
    if (id == IDC_RC_SHAREFLOATING) {
        OnShareFloatingButton();
        return;
    }
    // Two separate blocks of ids, 33 from 32826 and three from 33011. Which room type an id means
    // is decided later by RoomTypeOfCommand, so an id in the range may still turn out to mean
    // none.
    if ((id >= 32826 && id <= 32858) || (id >= 33011 && id <= 33013)) {
        OnRoomTypeCommand(id);
        return;
    }
    AddLog(LOG_DEBUG, L"[CRoomCtrlDlg] command %u not handled here", id);
}

void CRoomCtrlDlg::DropMenu(int index, UINT) {
    if (index < 0 || index >= static_cast<int>(popups.size()) || !popups[static_cast<size_t>(index)] ||
        !m_hWnd)
        return;
    // The popup drops down under the pointer; the menu loop returns the chosen command, which
    // is carried out like any other.
    POINT at{};
    ::GetCursorPos(&at);
    // With TPM_RETURNCMD and TPM_NONOTIFY the choice comes back as the return value and no
    // WM_COMMAND is sent, so the command runs once. Zero means the menu was closed without a
    // choice. The call does not return until the menu is gone.
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(popups[static_cast<size_t>(index)],
                                                           TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, at.x,
                                                           at.y, 0, m_hWnd, nullptr));
    if (chosen)
        OnCommand(chosen);
}

void CRoomCtrlDlg::OnTimer(UINT_PTR id) {
    switch (id) {
    case kAutoRecordTimer:
        OnAutoRecordTimer();
        return;
    case kRecordRetryTimer:
        OnRecordRetryTimer();
        return;
    case kPushTimer:
        FinishPush();
        return;
    case kBalloonTimer:
        ShowTalkBalloon(FALSE);
        return;
    // The timer is stopped before the lamp is looked at, because ShowLampState may start the same
    // timer again; stopping it afterwards would cancel that new wait.
    case kLampTimer:
        ::KillTimer(m_hWnd, kLampTimer);
        ShowLampState(TRUE);
        return;
    case kMenuTrackTimer:
        OnMenuTrackTimer();
        return;
    case kConfClockTimer:
        OnConfClockTick();
        return;
    case kShareWaitTimer:
        OnShareWaitTimer();
        return;
    case kCaptureDelayTimer:
        OnCaptureDelayTimer();
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------- buttons and menus

void CRoomCtrlDlg::EnableRecordControls(BOOL enable) {
    const BOOL on = enable && !PlayerMode();
    EnableButton(IDC_RC_RECORD, on);
    SetItemState(IDM_RC_RECORD, on, on ? -1 : 0);
    if (!on)
        SetButtonCheck(IDC_RC_RECORD, FALSE);
}

// The server-record item needs recordAllowed besides the flag. UpdateServerRecordItem sets the
// same item by a stricter rule, so whichever of the two ran last decides what is shown.
void CRoomCtrlDlg::EnableRoomPropertyItems(BOOL enable) {
    const IConfDlg *s = Session();
    SetItemState(IDM_RC_PROPERTY, enable);
    SetItemState(IDM_RC_SERVERRECORD, enable && s && s->recordAllowed);
    SetItemState(IDM_RC_FLOATINGVIDEO, enable);
}

void CRoomCtrlDlg::EnableShareButton(BOOL enable) {
    EnableButton(IDC_RC_SHARE, enable);
    SetItemState(IDM_RC_SHARE, enable);
}

void CRoomCtrlDlg::SetShareFloatingCheck(BOOL on) {
    SetItemState(IDC_RC_SHAREFLOATING, TRUE, on); // the View item shares the button's id
    SetButtonCheck(IDC_RC_SHAREFLOATING, on);
    UpdateToolTip(2);
}

// Start and end exclude each other. At state 0 the chief can start; at 1 start is ticked and end
// becomes available; at any other value, such as 2, end is ticked and both are greyed. Users who
// are not chief see the ticks but can choose neither.
void CRoomCtrlDlg::UpdateLectureMenu() {
    const IConfDlg *s = Session();
    const uint32_t state = s ? s->confState : 0;
    const BOOL chief = IsChief() && !PlayerMode();
    SetItemState(IDM_RC_LECTURE_START, chief && state == 0, state == 1 ? 1 : 0);
    SetItemState(IDM_RC_LECTURE_END, chief && state == 1, state != 0 && state != 1 ? 1 : 0);
}

// Takes the state from the media-share record: bit 3 is playing, bit 2 paused, and a sharer of
// 0xFFFF means nobody. With the user's own share playing, play is ticked and greyed while pause
// and stop are available; paused, play is available again and pause is ticked and greyed.
void CRoomCtrlDlg::UpdateMediaShareMenu() {
    const IConfDlg *s = Session();
    if (!s)
        return;
    const uint32_t state = s->mediaShare.U32(0);
    const uint16_t sharer = s->mediaShare.U16(4);
    // The comparison with 0xFFFF keeps an absent sharer from matching a local index that holds the
    // same value.
    const BOOL own = sharer != 0xFFFF && sharer == s->localUser.userIndex;
    const BOOL free = sharer == 0xFFFF;
    const BOOL playing = (state & 8u) != 0, paused = (state & 4u) != 0;
    const BOOL may =
        !PlayerMode() && s->myChannel != -1 && s->HasMediaShareRight(static_cast<WORD>(s->myChannel));
    SetItemState(IDM_RC_MEDIA_OPEN, may && (free || own));
    SetItemState(IDM_RC_MEDIA_PLAY, may && own && !playing, own && playing ? 1 : 0);
    SetItemState(IDM_RC_MEDIA_PAUSE, may && own && playing, own && paused ? 1 : 0);
    SetItemState(IDM_RC_MEDIA_STOP, may && own && (playing || paused));
    SetItemState(IDM_RC_MEDIA_PREVIOUS, may && own);
    SetItemState(IDM_RC_MEDIA_NEXT, may && own);
    const BOOL muted = s->mediaShareView && s->mediaShareView->toolBar && s->mediaShareView->toolBar->muted;
    // Muting needs no right: it depends only on somebody sharing, whoever that is.
    SetItemState(IDM_RC_MEDIA_MUTE, !free, muted ? 1 : 0);
}

void CRoomCtrlDlg::UpdateServerRecordItem() {
    const IConfDlg *s = Session();
    if (!s || PlayerMode())
        return;
    // The one who started the server's MP4 recording may end it; otherwise the control right starts one.
    const bool allowed = (s->confOption.U32(24) >> 22) & 1u;
    const bool mine = s->mp4Recording ? s->mp4RecordRequested != 0 : s->HasControlRight(0xFFFF) != FALSE;
    SetItemState(IDM_RC_SERVERRECORD, allowed && mine);
}

// In a room without desktop sharing nothing is touched and the controls keep their last state. If
// another user is sharing, the share button is off while the share-window item is on; if the
// sharer is the local user, the button stays usable unless shareBusy is set.
void CRoomCtrlDlg::UpdateShareButtons(BOOL sharerExists) {
    const IConfDlg *s = Session();
    if (!s || !RoomAllowsDesktopShare(*s))
        return;
    const BOOL ownShare = s->desktopSharer != 0xFFFF && s->desktopSharer == s->localUser.userIndex;
    const BOOL right = HasControl() || s->desktopShareForAll;
    const BOOL share = right && !PlayerMode() && (!sharerExists || ownShare) && !shareBusy;
    EnableShareButton(share);
    SetItemState(IDM_RC_SHAREWINDOW, sharerExists);
}

// ---------------------------------------------------------------------- states

RoomControlInputs CRoomCtrlDlg::GatherControlInputs() const {
    RoomControlInputs in;
    const IConfDlg *s = Session();
    in.playerMode = PlayerMode();
    in.observer = IsObserver();
    if (!s)
        return in;
    in.ownChannelKnown = s->myChannel != -1;
    // An unknown channel becomes 0xFFFF, and the tests that ask about this channel also require
    // ownChannelKnown, so the placeholder is never looked up as a real channel.
    const uint16_t own = in.ownChannelKnown ? static_cast<uint16_t>(s->myChannel) : 0xFFFF;
    in.storeExists = s->roomUsers != nullptr;
    in.controlRight = s->HasControlRight(0xFFFF) != FALSE;
    in.drawRight = s->roomUsers && in.ownChannelKnown && s->roomUsers->GetDrawRight(own) != 0;
    in.presenter = s->presenter != 0xFFFF && s->presenter == s->localUser.userIndex;
    in.mediaShareRight = in.ownChannelKnown && s->HasMediaShareRight(own) != FALSE;
    in.drawPermission = s->drawRightGranted != 0;
    in.viewMode = static_cast<int>(s->viewMode);
    in.roomType = s->roomType;
    in.documentOrSeminarRoom = s->IsDocumentOrSeminarRoom(0) != FALSE;
    in.boardMode = s->roomFrame ? s->roomFrame->boardMode : 0;
    in.boardReady = transferIdle != FALSE;
    in.cameraPresent = !s->videoDevices.empty();
    in.cameraOn = cameraOn != FALSE;
    // Video panes are numbered from zero, so with a count of 4 channels 0 to 3 have one and
    // channel 4 does not.
    in.ownChannelHasVideoPane = in.ownChannelKnown && own < s->GetVideoCount(0);
    // The web-draw button must end left of the right-hand group's first button.
    const UINT reference =
        WebDrawReferenceButton(s->confOption.U32(0), s->confOption.U32(20), s->confOption.U32(24));
    // Both rectangles are in screen coordinates and can be compared directly. A right edge at 410
    // fits before a left edge at 420; equal edges do not count as fitting. If either rectangle
    // cannot be read, webDrawFits keeps its default.
    RECT webDraw{}, limit{};
    if (m_hWnd && ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_RC_WEBDRAW), &webDraw) &&
        ::GetWindowRect(::GetDlgItem(m_hWnd, static_cast<int>(reference)), &limit))
        in.webDrawFits = webDraw.right < limit.left;
    return in;
}

// Writes a computed set of states to menu and controls. A negative enable, show or drawPositions
// means "no opinion" and leaves what is there, so the rules can speak about one property of a
// button without disturbing the other.
void CRoomCtrlDlg::ApplyControlStates(const RoomControlStates &states) {
    for (const RoomControlStates::Item &item : states.items)
        if (menu)
            ::EnableMenuItem(menu, item.id, MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED));
    // These entries are addressed by position, so the first six places of the draw popup must stay
    // reserved for them. The item count limits the loop when the popup is shorter.
    if (states.drawPositions >= 0 && popups[2]) {
        const int count = ::GetMenuItemCount(popups[2]);
        for (int i = 0; i < 6 && i < count; ++i)
            ::EnableMenuItem(popups[2], static_cast<UINT>(i),
                             MF_BYPOSITION | (states.drawPositions ? MF_ENABLED : MF_GRAYED));
    }
    for (const RoomControlStates::Button &button : states.buttons) {
        if (button.enable >= 0)
            EnableButton(button.id, button.enable);
        if (button.show >= 0 && m_hWnd)
            ::ShowWindow(::GetDlgItem(m_hWnd, static_cast<int>(button.id)),
                         button.show ? SW_SHOWNA : SW_HIDE);
    }
    if (states.disableShare)
        EnableShareButton(FALSE);
    // Applied in list order, so with more than one call the last decides which picture stays.
    for (const RoomControlStates::CameraCall &call : states.cameraCalls)
        SetCameraButton(call.on, call.error);
    IConfDlg *s = Session();
    if (states.repositionPalette && s && s->floatingBoardTool && s->floatingBoardTool->m_hWnd) {
        // Docked the palette places itself (and the board beside it); floating, the board
        // takes the whole area.
        if (s->floatingBoardTool->floating)
            s->floatingBoardTool->UpdateBoardArea();
        else
            s->floatingBoardTool->Reposition(0, 0, 0);
    }
}

// The general rules go first and the specialised updates after them, since several of these write
// to the same controls and the last write stands. The talk button is handled at the end for that
// reason. Call this after a change of rights, view mode or room state.
void CRoomCtrlDlg::UpdateControlStates() {
    ApplyControlStates(ComputeRoomControlStates(GatherControlInputs()));
    // Until the room's own menus and share rules are built these keep the bar as it was.
    EnableRecordControls(!PlayerMode());
    UpdateViewModeButtons();
    UpdateServerRecordItem();
    UpdateLectureMenu();
    UpdateMediaShareMenu();
    EnableFilePushItem(FALSE, TRUE);
    // An observer never talks, whatever the talk permission says.
    if (IsObserver() || PlayerMode())
        EnableButton(IDC_RC_TALK, FALSE);
}

// The argument is ignored; the answer is worked out from a fresh snapshot. Without a session or
// its user store both the button and the menu item keep their state.
void CRoomCtrlDlg::UpdateOpenButton(BOOL) {
    const IConfDlg *s = Session();
    if (!s || !s->roomUsers)
        return;
    const BOOL on = OpenButtonAllowed(GatherControlInputs()) ? TRUE : FALSE;
    EnableButton(IDC_RC_OPEN, on);
    SetItemState(IDM_RC_OPENFILE, on);
}

// In document and seminar rooms the answer is always no; those are judged by
// CanChangeViewInDocRoom instead. Elsewhere the user needs the control right or must be the
// presenter, and a presenter of 0xFFFF means there is none.
BOOL CRoomCtrlDlg::CanChangeView() const {
    const IConfDlg *s = Session();
    if (!s || PlayerMode() || s->IsDocumentOrSeminarRoom(0))
        return FALSE;
    return s->HasControlRight(0xFFFF) || (s->presenter != 0xFFFF && s->presenter == s->localUser.userIndex);
}

// Applies the same rights as CanChangeView without the room test. Callers must find out first
// which kind of room they are in, and must exclude the video mode themselves.
BOOL CRoomCtrlDlg::CanChangeViewInDocRoom() const {
    const IConfDlg *s = Session();
    if (!s || PlayerMode())
        return FALSE;
    return s->HasControlRight(0xFFFF) || (s->presenter != 0xFFFF && s->presenter == s->localUser.userIndex);
}

namespace {
// The five view-mode buttons and View items, in the order of their modes.
constexpr UINT kViewButtons[] = {IDC_RC_VIEW_VIDEO, IDC_RC_VIEW_BOARD, IDC_RC_VIEW_MEDIASHARE,
                                 IDC_RC_VIEW_QUESTION, IDC_RC_VIEW_SECONDVIDEO};

// The position in kViewButtons is the mode number, so the media-share button gives 2, the value
// UpdateToolTip compares viewMode with. Other ids give -1.
int ModeOfViewButton(UINT id) {
    for (int mode = 0; mode < 5; ++mode)
        if (kViewButtons[mode] == id)
            return mode;
    return -1;
}
} // namespace

// A click has already flipped the pressed check box. If the mode is current, or there is no frame
// to ask, the checks are put back to the real mode. Otherwise the change is only requested from
// the frame, and this method sets no checks for it.
void CRoomCtrlDlg::OnViewModeButton(UINT id) {
    IConfDlg *s = Session();
    const int mode = ModeOfViewButton(id);
    if (!s || mode < 0)
        return;
    if (static_cast<int>(s->viewMode) == mode || !s->roomFrame) {
        SetViewModeChecks(static_cast<int>(s->viewMode));
        return;
    }
    s->roomFrame->RequestViewMode(mode, s->fullScreen ? TRUE : FALSE);
}

// Without a session the mode last given to SetViewModeChecks is used. Mode 0, video, is never
// offered in a document or seminar room. These rules must match ViewButtonEaten, or the hand
// cursor would promise clicks that are swallowed.
void CRoomCtrlDlg::UpdateViewModeButtons() {
    UpdateToolTip(4);
    const IConfDlg *s = Session();
    const int mode = s ? static_cast<int>(s->viewMode) : viewMode;
    const bool docRoom = s && s->IsDocumentOrSeminarRoom(0);
    const BOOL allowed = docRoom ? CanChangeViewInDocRoom() : CanChangeView();
    for (int i = 0; i < 5; ++i) {
        // Clicks are filtered in PreTranslateMessage; the hand cursor shows which will work.
        if (CBitmapCheckButton *button = CheckButton(kViewButtons[i]))
            button->SetHandCursor(allowed && i != mode && !(docRoom && i == 0));
        SetItemState(kViewButtons[i], allowed && !(docRoom && i == 0));
    }
}

// Clears four marks and sets one, in the menu and on the bar alike. A mode outside 0 to 4 leaves
// all five unmarked. The mode is remembered even without a window, for use when there is no
// session.
void CRoomCtrlDlg::SetViewModeChecks(int mode) {
    viewMode = mode;
    for (int i = 0; i < 5; ++i) {
        if (menu)
            ::CheckMenuItem(menu, kViewButtons[i], MF_BYCOMMAND | (i == mode ? MF_CHECKED : MF_UNCHECKED));
        SetButtonCheck(kViewButtons[i], i == mode);
    }
}

// In a document or seminar room the disabled video button explains itself through its tip, with
// one text for room type 8 and another for the rest. UpdateControlStates comes last and so has the
// final word on these buttons.
void CRoomCtrlDlg::UpdateVideoModeButton() {
    const IConfDlg *s = Session();
    const bool docRoom = s && s->IsDocumentOrSeminarRoom(0);
    if (docRoom && toolTip.m_hWnd)
        toolTip.UpdateTipText(
            Text(s->roomType == 8 ? L"IDS_NOTUSE_VIDEOMODE_DOC" : L"IDS_NOTUSE_VIDEOMODE_SER").c_str(),
            ::GetDlgItem(m_hWnd, IDC_RC_VIEW_VIDEO));
    EnableButton(IDC_RC_VIEW_VIDEO, docRoom ? FALSE : TRUE);
    if (docRoom)
        SetItemState(IDM_RC_VIEW_VIDEO, FALSE);
    EnableButton(IDC_RC_VIEW_BOARD, TRUE);
    UpdateControlStates();
}

// The two flags are stored before the window test, because GatherControlInputs reads cameraOn even
// when nothing can be drawn. An error or an empty device list takes precedence over on: the
// picture then shows no camera, though cameraOn keeps the value passed in.
void CRoomCtrlDlg::SetCameraButton(BOOL on, BOOL error) {
    cameraOn = on;
    cameraError = error;
    const IConfDlg *s = Session();
    const bool none = error || (s && s->videoDevices.empty());
    CBitmapCheckButton *button = CheckButton(IDC_RC_CAMERA);
    if (!m_hWnd || !button || !button->m_hWnd)
        return;
    button->SetPushMode(TRUE);
    if (none)
        button->SetBitmaps(IDB_RC_CAMERA_NONE, IDB_RC_CAMERA_NONE, IDB_RC_CAMERA_NONE, IDB_RC_CAMERA_NONE);
    else if (on)
        button->SetBitmaps(IDB_RC_CAMERA_ON, IDB_RC_CAMERA_ON_CHECKED, IDB_RC_CAMERA_ON_HOVER,
                           IDB_RC_CAMERA_DISABLED);
    else
        button->SetBitmaps(IDB_RC_CAMERA_OFF, IDB_RC_CAMERA_OFF_CHECKED, IDB_RC_CAMERA_OFF_HOVER,
                           IDB_RC_CAMERA_DISABLED);
    button->SetCaption(L"");
    button->Invalidate(FALSE);
    UpdateToolTip(3);
}

// Passes the click on to the user's own video window and changes nothing on the bar itself.
// Posting lets the click finish first, and without such a window the click has no effect.
void CRoomCtrlDlg::OnCameraButton() {
    const IConfDlg *s = Session();
    if (s && s->myVideo && s->myVideo->m_hWnd)
        ::PostMessageW(s->myVideo->m_hWnd, WM_COMMAND, 32820, 0);
}

// transferIdle is set first because GatherControlInputs reports it as boardReady. When ready, the
// web-draw button is enabled after the general update, overriding its result.
void CRoomCtrlDlg::SetBoardReady(BOOL ready) {
    transferIdle = ready;
    if (ready) {
        UpdateControlStates();
        EnableButton(IDC_RC_WEBDRAW, TRUE);
        return;
    }
    UpdateOpenButton(FALSE);
    const RoomControlInputs in = GatherControlInputs();
    // Replaces what UpdateOpenButton has just set for the same item, by a looser rule: the draw
    // right or the control right is enough. The open button on the bar keeps the stricter answer,
    // so item and button can differ while the board is not ready.
    SetItemState(IDM_RC_OPENFILE, !in.playerMode && (in.drawRight || in.controlRight));
    EnableButton(IDC_RC_WEBDRAW, FALSE);
    SetItemState(IDM_RC_WEBDRAW, FALSE);
    SetItemState(IDM_RC_CAPTURE, FALSE);
}

// The layout controls follow the chief only where at least two room types are offered. Becoming
// chief also grants talking, but losing the role takes no talk permission away here.
void CRoomCtrlDlg::OnPresiderChanged(BOOL isChief, BOOL wasChief) {
    IConfDlg *s = Session();
    if (!s)
        return;
    const int offered = s->CountGridRoomTypes() + s->CountVgaRoomTypes() + s->CountWideRoomTypes();
    if (offered >= 2 && !PlayerMode()) {
        roomTypeButton.Enable(isChief);
        EnableButton(IDC_RC_BOARDWEB, isChief);
        SetItemState(IDM_RC_ROOMTYPE, isChief);
    }
    if (isChief)
        SetTalkAllowed(TRUE, FALSE, TRUE);
    UpdateLectureMenu();
    // A presenter-only view puts the chief's video first, so the room is arranged again.
    if ((s->confOption.U32(0) >> 2 & 1u) && s->inRoom && (isChief || wasChief))
        s->ArrangeRoomWindows(1, 0, 0, 0);
}

void CRoomCtrlDlg::UpdatePreviewItem() {
    const IConfDlg *s = Session();
    // The control right is enough by itself; without it, bit 8 of the option word, value 0x100,
    // opens the item to everybody outside player mode.
    SetItemState(1142,
                 s && !PlayerMode() && (s->HasControlRight(0xFFFF) || (s->confOption.U32(8) >> 8 & 1u)));
}

// The argument picks the control: 0 talk, 1 speaker, 2 share viewer, 3 camera, 4 open, 5
// presenter. For talk and speaker the text names what the next click does, so while talking it is
// the "off" text. Call it after the state has changed, since it reads the current fields. Unknown
// numbers are ignored.
void CRoomCtrlDlg::UpdateToolTip(int which) {
    IConfDlg *s = Session();
    if (!toolTip.m_hWnd || !m_hWnd)
        return;
    UINT id = 0;
    std::wstring text;
    switch (which) {
    case 0:
        id = IDC_RC_TALK;
        text = Text(talking ? L"IDCT_CHECK_TALKOFF" : L"IDCT_CHECK_TALKON");
        break;
    case 1:
        id = IDC_RC_SPEAKERMUTE;
        text = Text(speakerMuted ? L"IDCT_CHECK_MUTEOFF" : L"IDCT_CHECK_MUTEON");
        break;
    case 2:
        id = IDC_RC_SHAREFLOATING;
        text = !s || !s->dsDlg      ? std::wstring()
               : s->dsDlg->floating ? Text(L"IDCT_SHARE_VIEWER_TOGGLE")
                                    : Text(L"IDCT_SHARE_VIEWER_DIVIDE");
        break;
    case 3:
        if (!s)
            return;
        id = IDC_RC_CAMERA;
        text = Text(s->videoDevices.empty() ? L"IDCT_CHECK_CAMERR"
                    : cameraOn              ? L"IDCT_CHECK_CAMON"
                                            : L"IDCT_CHECK_CAMOFF");
        break;
    case 4:
        id = IDC_RC_OPEN;
        text = Text(s && s->viewMode == 2 ? L"IDMS_BOARD_MEDIA_OPEN" : L"IDMS_BOARD_DOCOPEN");
        break;
    case 5: {
        id = IDC_RC_PRESENTER;
        const uint32_t mode = s ? (s->confOption.U32(20) >> 6) & 3u : 0;
        const bool checked = ButtonChecked(IDC_RC_PRESENTER);
        // With mode 1 the texts are about requesting and giving up the role, with 2 or 3 about
        // taking it and forcing its removal. Mode 0 leaves the text empty.
        if (mode != 0)
            text = Text(checked ? (mode == 1 ? L"IDMS_REMOVE_PRESENTER" : L"IDMS_FORCE_REMOVE_PRESENTER")
                                : (mode == 1 ? L"IDMS_REQSPEAKER" : L"IDMS_PRESENTER"));
        break;
    }
    default:
        return;
    }
    toolTip.UpdateTipText(text.c_str(), ::GetDlgItem(m_hWnd, static_cast<int>(id)));
}

// Repeated reports of one state stop here. A new value is stored before the lamp is asked to
// change, because ShowLampState works from the stored value and not from an argument.
LRESULT CRoomCtrlDlg::OnNetworkState(WPARAM state, LPARAM) {
    const int value = static_cast<int>(state);
    if (value == lastNetworkState)
        return 0;
    lastNetworkState = value;
    ShowLampState(FALSE);
    return 0;
}

// Shows the latest network state, but keeps each shown state for at least kLampHoldSeconds so that
// the lamp does not flicker. States arriving during the hold are not queued: when it ends only the
// newest counts, and if that equals the state shown, nothing changes.
void CRoomCtrlDlg::ShowLampState(BOOL holdEnded) {
    // The connection reports 1 when the line is good again and 2 when it is congested, so 0 and
    // 1 both show the normal lamp.
    auto shownAs = [](int state) { return state == 0 || state == 1 ? 0 : state; };
    const int wanted = shownAs(lastNetworkState);
    if (wanted == lampShownState)
        return;
    const uint32_t now = lampClock ? lampClock() : 0;
    // The first change is never held. Later, a change at second 100 and a new state at second 103
    // leave the hold length minus 3 seconds to wait. If the timer has fired but the whole-second
    // clock still falls short, another second is waited.
    if (lampChangedOnce && now - lastLampChange < kLampHoldSeconds) {
        // Held: the state is looked at again when the hold ends.
        if (m_hWnd && !holdEnded)
            ::SetTimer(m_hWnd, kLampTimer, (kLampHoldSeconds - (now - lastLampChange)) * 1000, nullptr);
        else if (m_hWnd)
            ::SetTimer(m_hWnd, kLampTimer, 1000, nullptr);
        return;
    }
    lampChangedOnce = TRUE;
    lastLampChange = now;
    lampShownState = wanted;
    lampImage = 0;
    const wchar_t *key = wanted == 0   ? L"IDS_SOCK_NETWORKSTATE_NORMAL"
                         : wanted == 2 ? L"IDS_SOCK_NETWORKSTATE_WORST"
                                       : nullptr;
    // A state other than good or congested gets no picture and an empty tip: the old picture
    // stays, yet the state counts as shown and starts a hold.
    const UINT image = wanted == 0 ? IDB_RC_LAMP_NORMAL : wanted == 2 ? IDB_RC_LAMP_WORST : 0;
    const std::wstring text = key ? Text(key) : std::wstring();
    AddLog(LOG_INFO, L"[CRoomCtrlDlg] network %d: %s", lastNetworkState, text.c_str());
    if (!m_hWnd)
        return;
    if (toolTip.m_hWnd)
        toolTip.UpdateTipText(text.c_str(), lampButton.m_hWnd);
    // lampImage was reset to 0 above and is set only when the pictures were accepted, so it tells
    // what the lamp really shows.
    if (image && lampButton.SetBitmaps(image, image, image, image))
        lampImage = image;
    lampButton.SetMouseInput(FALSE);
    if (lampButton.m_hWnd)
        ::RedrawWindow(lampButton.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// The board gets the colour whichever tool is active. The drawing item decides where it is
// remembered, 32930 being the highlighter, so pen and highlighter keep separate colours when the
// user switches between them.
LRESULT CRoomCtrlDlg::OnSetPenColour(WPARAM colour, LPARAM) {
    IConfDlg *s = Session();
    if (s && s->roomFrame)
        s->roomFrame->board.SetPenColor(static_cast<long>(colour));
    if (drawItem == 32930)
        highlighterColour = static_cast<COLORREF>(colour);
    else
        penColour = static_cast<COLORREF>(colour);
    return 0;
}

// The open input dialog follows the board's zoom only while a fixed item is selected. With the
// custom item active its text is left alone, so the user's own entry is not overwritten.
void CRoomCtrlDlg::OnBoardZoomChanged(uint16_t percent) {
    actualZoom = percent;
    if (zoomInputDlg && zoomInputDlg->m_hWnd && zoomItem != IDM_RC_ZOOM_CUSTOM)
        ::SetDlgItemTextW(zoomInputDlg->m_hWnd, CInputDlg::kEdit, classlib::Format(L"%d", percent).c_str());
}

// Only a result of 1 opens the captured picture on the board. The capture state is ended in either
// case, so a cancelled or failed capture does not leave the bar waiting.
LRESULT CRoomCtrlDlg::OnWindowCaptured(WPARAM, LPARAM result) {
    IConfDlg *s = Session();
    if (result == 1 && s && s->roomFrame)
        s->roomFrame->board.OpenSource(L"", 7, 1);
    BeginWindowCapture(FALSE);
    return 0;
}

// Shows the slider's current position as its tip. The value is read from the control, not from the
// message, and ids other than the two volume sliders are ignored.
LRESULT CRoomCtrlDlg::OnSliderMoved(WPARAM controlId, LPARAM) {
    if ((controlId != IDC_RC_SPEAKERSLIDER && controlId != IDC_RC_MICSLIDER) || !toolTip.m_hWnd)
        return 0;
    const HWND slider = ::GetDlgItem(m_hWnd, static_cast<int>(controlId));
    const LRESULT position = ::SendMessageW(slider, TBM_GETPOS, 0, 0);
    toolTip.UpdateTipText(classlib::Format(L"%d", static_cast<int>(position)).c_str(), slider);
    return 0;
}

// Tells whether a click on a view-mode button is to be swallowed before the control sees it, which
// keeps the check box from flipping. That holds in player mode, without the right to change the
// view, for video in a document or seminar room, and for the mode already shown. Ids that are not
// view buttons are never swallowed.
BOOL CRoomCtrlDlg::ViewButtonEaten(UINT id) const {
    const int mode = ModeOfViewButton(id);
    if (mode < 0)
        return FALSE;
    const IConfDlg *s = Session();
    const bool docRoom = s && s->IsDocumentOrSeminarRoom(0);
    bool eaten = PlayerMode();
    if (!eaten && docRoom)
        eaten = mode == 0 || !CanChangeViewInDocRoom();
    else if (!eaten)
        eaten = !CanChangeView();
    if (!eaten && s && static_cast<int>(s->viewMode) == mode)
        eaten = true;
    return eaten ? TRUE : FALSE;
}

// The bar's filter chooses one of three ways: the message ends here, gets plain dialog handling
// that skips CVLConfDialog, or goes the usual way through it.
BOOL CRoomCtrlDlg::PreTranslateMessage(MSG *msg) {
    switch (FilterBarMessage(*msg)) {
    case BarFilter::Eaten:
        return TRUE;
    case BarFilter::DialogOnly:
        return CDialog::PreTranslateMessage(msg);
    case BarFilter::Pass:
        break;
    }
    return CVLConfDialog::PreTranslateMessage(msg);
}

// Whatever still needs the window is ended first: a running capture, the talk balloon, the lamp
// timer, the file push and the preview. The base call comes last because the earlier steps use
// m_hWnd.
BOOL CRoomCtrlDlg::DestroyWindow() {
    if (captureActive)
        BeginWindowCapture(FALSE);
    UpdateParent();
    ShowTalkBalloon(FALSE);
    if (m_hWnd)
        ::KillTimer(m_hWnd, kLampTimer);
    OnPushWindowGone();
    CPreviewDlg::SaveAndDestroy(preview);
    return CVLConfDialog::DestroyWindow();
}

// ---------------------------------------------------------------------- zoom

void CRoomCtrlDlg::CloseZoomInputDlg() {
    CInputDlg *dialog = zoomInputDlg;
    zoomInputDlg = nullptr;
    if (!dialog)
        return;
    if (dialog->m_hWnd)
        dialog->DestroyWindow(); // the dialog deletes itself once its window is gone
    else
        delete dialog;
}

void CRoomCtrlDlg::OnZoomCommand(UINT id) {
    for (const ZoomItem &item : kZoomItems) {
        if (item.command != id)
            continue;
        // The old tick goes first, while zoomItem still names it; the zeros are not used when
        // unticking. Going from 100 to 125 percent, this clears 32944, then the next call ticks
        // 32945 and gives the board 125.
        SetZoomCheck(0, 0, MF_UNCHECKED, TRUE);
        SetZoomCheck(item.command, item.value, MF_CHECKED, TRUE);
        return;
    }
    // At most one input dialog is open; a second custom command while it exists does nothing.
    if (id != IDM_RC_ZOOM_CUSTOM || zoomInputDlg)
        return;
    auto dialog = std::unique_ptr<CInputDlg>(new (std::nothrow) CInputDlg(zoomItem, zoomPercent, &zoomOwner));
    if (!dialog)
        return;
    // Set before Create so that notices sent during creation already find the matching pointer. On
    // failure it is cleared and the unique_ptr deletes the dialog.
    zoomInputDlg = dialog.get();
    if (!dialog->Create()) {
        zoomInputDlg = nullptr;
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the zoom input could not be created (%lu)", ::GetLastError());
        return;
    }
    dialog.release(); // deletes itself with its window
    // Tested again because the dialog may have closed, and so emptied the field through
    // OnZoomInputGone, before this point.
    if (zoomInputDlg && zoomInputDlg->m_hWnd)
        ::ShowWindow(zoomInputDlg->m_hWnd, SW_SHOW);
}

// Unticking works on the remembered zoomItem and ignores the id and percent passed in; ticking
// makes them the new current ones. The board is called only when apply is set and the percent
// differs, and the percent is stored even without a board. The tick is changed in both the zoom
// menu and the draw popup so that they agree.
void CRoomCtrlDlg::SetZoomCheck(UINT itemId, int percent, UINT state, BOOL apply) {
    UINT item = zoomItem;
    if (state == MF_CHECKED) {
        item = itemId;
        zoomItem = itemId;
        if (apply && percent != zoomPercent) {
            IConfDlg *s = Session();
            if (s && s->roomFrame)
                s->roomFrame->board.SetZoom(static_cast<short>(percent));
            else
                AddLog(LOG_INFO, L"[CRoomCtrlDlg::SetZoomCheck] zoom %d: no room board", percent);
        }
        zoomPercent = static_cast<uint16_t>(percent);
    }
    const UINT flags = MF_BYCOMMAND | (state == MF_CHECKED ? MF_CHECKED : MF_UNCHECKED);
    if (zoomMenu)
        ::CheckMenuItem(zoomMenu, item, flags);
    if (popups[2])
        ::CheckMenuItem(popups[2], item, flags);
}

// Translates the input dialog's yes or no into the menu flags the bar works with; the dialog
// reaches the bar's zoom state only through this object.
void CRoomCtrlDlg::ZoomOwner::SetZoomCheck(UINT command, int value, BOOL check, BOOL apply) {
    window.SetZoomCheck(command, value, check ? MF_CHECKED : MF_UNCHECKED, apply);
}

// The comparison keeps a late notice from an old dialog from erasing the pointer to a newer one.
void CRoomCtrlDlg::ZoomOwner::OnZoomInputGone(CInputDlg *dialog) {
    if (window.zoomInputDlg == dialog)
        window.zoomInputDlg = nullptr;
}

// ---------------------------------------------------------------------- window

void CRoomCtrlDlg::OnCloseButton() {
    IConfDlg *s = Session();
    if (s && s->ConfirmCloseRoom())
        LeaveRoom();
}

// Talking ends before the session is looked at, so it stops even when the quit cannot be sent. The
// quit is posted with TRUE only for a frame that is neither full screen nor maximised.
void CRoomCtrlDlg::LeaveRoom() {
    SetTalk(FALSE, FALSE);
    IConfDlg *s = Session();
    if (!s) {
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg::LeaveRoom] no session");
        return;
    }
    const bool maximized = s->roomFrame && s->roomFrame->m_hWnd && ::IsZoomed(s->roomFrame->m_hWnd);
    s->PostQuitRoom(s->fullScreen || maximized ? FALSE : TRUE);
}

void CRoomCtrlDlg::MaximizeMainView() {
    IConfDlg *s = Session();
    const HWND frame = s && s->roomFrame ? s->roomFrame->m_hWnd : nullptr;
    if (frame) {
        // The rectangle kept is the last unmaximised one, never a maximised frame's.
        if (!::IsZoomed(frame) && !s->roomFrame->maximizedBeforePresentation)
            s->SaveRoomWindowRect(TRUE);
        ::ShowWindow(frame, SW_MAXIMIZE);
    }
    // Recorded, and the two buttons swapped, even when there is no frame, so the bar's state
    // follows the command and not the frame.
    mainViewMaximized = TRUE;
    if (m_hWnd) {
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_MAXIMIZE), SW_HIDE);
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_RESTORE), SW_SHOWNA);
    }
}

// Ignored during a presentation. The frame is restored only if it is really maximised, because
// SW_RESTORE would also bring a minimised frame back up.
void CRoomCtrlDlg::RestoreMainView() {
    if (presentation)
        return;
    IConfDlg *s = Session();
    const HWND frame = s && s->roomFrame ? s->roomFrame->m_hWnd : nullptr;
    if (m_hWnd) {
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_MAXIMIZE), SW_SHOWNA);
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_RESTORE), SW_HIDE);
    }
    if (frame && ::IsZoomed(frame))
        ::ShowWindow(frame, SW_RESTORE);
    mainViewMaximized = FALSE;
}

// Adjusts the bar to a change already made elsewhere. The flag is kept even without a window,
// since RestoreMainView relies on it.
void CRoomCtrlDlg::OnPresentationModeChanged(BOOL on) {
    presentation = on;
    if (!m_hWnd)
        return;
    ::ShowWindow(m_hWnd, on ? SW_HIDE : SW_SHOWNA);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_MAXIMIZE), on ? SW_HIDE : SW_SHOWNA);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_RESTORE), on ? SW_SHOWNA : SW_HIDE);
}

// Four zeros mean "leave place and size": the bar is only raised and shown or hidden according to
// show. With any other rectangle show is not used, and visibility depends on the flags passed in.
void CRoomCtrlDlg::PlaceWindow(BOOL show, int x, int y, int cx, int cy, UINT flags) {
    if (!m_hWnd)
        return;
    if (x == 0 && y == 0 && cx == 0 && cy == 0) {
        ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        return;
    }
    ::SetWindowPos(m_hWnd, HWND_TOP, x, y, cx, cy, flags);
}

void CRoomCtrlDlg::TogglePresentationMode(BOOL broadcast, BOOL localOnly) {
    IConfDlg *s = Session();
    if (!s || !s->roomFrame) {
        AddLog(LOG_INFO, L"[CRoomCtrlDlg::TogglePresentationMode] no room frame");
        return;
    }
    // The direction comes from the session's fullScreen flag and not from the bar's own
    // presentation flag, which OnPresentationModeChanged sets.
    s->roomFrame->SetPresentationMode(s->fullScreen ? FALSE : TRUE, broadcast, localOnly);
}

// One command opens and closes the dialog. Closing takes the route through the window when there
// is one; otherwise the gone-notice is called by hand before the delete, so that pointer and tick
// are cleared in both cases.
void CRoomCtrlDlg::ToggleRoomPropertyDlg() {
    if (propertyDlg) {
        CPropertyDlg *dialog = propertyDlg;
        if (dialog->m_hWnd)
            dialog->DestroyWindow(); // its end tells OnPropertyDlgGone and deletes it
        else
            OnPropertyDlgGone(dialog), delete dialog;
        return;
    }
    IConfDlg *s = Session();
    // A negative index means no room and is caught before the cast, which would turn -1 into
    // 65535.
    const S_CONFINFOEX *conf =
        s && s->roomIndex >= 0 ? s->FindConfInfo(static_cast<WORD>(s->roomIndex)) : nullptr;
    if (!conf) {
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg::ToggleRoomPropertyDlg] no record of room %d",
               s ? static_cast<int>(s->roomIndex) : -1);
        if (s)
            s->ShowMessageModal(s->LoadText(L"IDS_MSG_INVITE_ACCEPTFAILED"), 1, 0, 0);
        return;
    }
    auto dialog = std::unique_ptr<CPropertyDlg>(new (std::nothrow) CPropertyDlg(*conf, this, this));
    if (!dialog)
        return;
    // Known to the bar before Create, so a notice during creation can be matched. If creation
    // fails, the field and the dialog's back pointer are both cleared before the unique_ptr
    // deletes the dialog on return.
    propertyDlg = dialog.get();
    if (!dialog->Create()) {
        propertyDlg = nullptr;
        dialog->roomCtrl = nullptr;
        return;
    }
    dialog.release(); // deletes itself with its window
    SetItemState(IDM_RC_PROPERTY, TRUE, 1);
}

// Ignores a dialog that is not the current one. The destructor relies on this too, having emptied
// the field before destroying the dialog.
void CRoomCtrlDlg::OnPropertyDlgGone(CPropertyDlg *dialog) {
    if (propertyDlg != dialog)
        return;
    propertyDlg = nullptr;
    if (menu)
        ::CheckMenuItem(menu, IDM_RC_PROPERTY, MF_BYCOMMAND | MF_UNCHECKED);
}

void CRoomCtrlDlg::ToggleSettingDlg() {
    if (settingDlg) {
        settingDlg->DestroyWindow(); // the dialog deletes itself, clears the pointer and the item
        return;
    }
    auto dialog = std::make_unique<CSettingDlg>(this);
    if (!dialog->Create()) {
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg::ToggleSettingDlg] the settings dialog could not be created (%lu)",
               ::GetLastError());
        SetItemState(kSettingsItem, TRUE, 0);
        return;
    }
    // The pointer is stored only after creation has succeeded. Until then the unique_ptr deletes
    // the dialog; ownsItself is set once it has let go, so there is one owner at a time. The tick
    // is set last and removed again if creation fails.
    settingDlg = dialog.release();
    settingDlg->ownsItself = TRUE;
    ::ShowWindow(settingDlg->m_hWnd, SW_SHOW);
    SetItemState(kSettingsItem, TRUE, 1);
}

// Normally the room frame owns the bar and so keeps it above itself. While another user's desktop
// is shown full screen the owner is removed, which unties the bar from the frame. The local user's
// own share does not count for this.
void CRoomCtrlDlg::UpdateParent() {
    IConfDlg *s = Session();
    if (!m_hWnd || !s)
        return;
    const bool otherDesktopFull =
        s->desktopSharer != 0xFFFF && s->desktopSharer != s->localUser.userIndex && s->fullScreen;
    const HWND owner = otherDesktopFull || !s->roomFrame ? nullptr : s->roomFrame->m_hWnd;
    // A top-level window's "parent" slot is its owner.
    ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
}

// The owner is checked first, before the viewer changes between docked and floating. Without a
// viewer only that check takes place.
void CRoomCtrlDlg::OnShareFloatingButton() {
    UpdateParent();
    IConfDlg *s = Session();
    if (s && s->dsDlg)
        s->dsDlg->SetFloating(s->dsDlg->floating ? FALSE : TRUE);
}

void CRoomCtrlDlg::ShowRoomTypePopup(int x, int y, BOOL alignRight) {
    // Made once, hanging from the point by its top-right corner; later only moved and shown.
    if (!roomTypePicker) {
        auto *picker = new (std::nothrow) CConfTypeSelectDlg(x, y, this);
        if (!picker || !picker->Create()) {
            AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the room-type picker could not be created (%lu)",
                   ::GetLastError());
            // Covers both ways of failing: deleting null does nothing when the allocation failed,
            // and otherwise the picker without a window is freed. The field stays null, so the
            // next call tries again.
            delete picker;
            return;
        }
        roomTypePicker = picker;
        return;
    }
    if (!roomTypePicker->m_hWnd)
        return;
    // Only the left edge is moved for right alignment: with x at 500 and a width of 200 the picker
    // starts at 300. On the very first call the constructor receives the point and alignRight
    // plays no part.
    RECT r{};
    ::GetWindowRect(roomTypePicker->m_hWnd, &r);
    ::SetWindowPos(roomTypePicker->m_hWnd, HWND_TOP, alignRight ? x - (r.right - r.left) : x, y, 0, 0,
                   SWP_NOSIZE | SWP_SHOWWINDOW);
}

// Only asks for a change: the request goes out over the connection and the room type is not
// altered here. Type 0 means the id stands for no room type, and choosing the current type again
// sends nothing.
void CRoomCtrlDlg::OnRoomTypeCommand(UINT id) {
    IConfDlg *s = Session();
    const uint16_t type = RoomTypeOfCommand(static_cast<uint16_t>(id));
    AddLog(LOG_INFO, L"[CRoomCtrlDlg] room-type command %u: type %u", id, static_cast<unsigned>(type));
    if (!s || type == 0 || type == s->roomType)
        return;
    // The limit is inclusive: 9 users fit a type with 9 seats, while 10 users bring up the message
    // and nothing is sent.
    const WORD seats = s->GetRoomTypeMaxUser(type);
    // A room with more users than the type seats keeps its type.
    if (s->roomUserCount > seats) {
        s->ShowMessageModal(Text(L"IDS_ROOMTYPE_NONCHANGE"), 1, 0, 0);
        return;
    }
    if (s->conn)
        s->conn->SendConfTypeChange(static_cast<BYTE>(type), seats);
}

// The frame is asked to open its dial pad by a sent, not a posted, message, so the pad can be used
// as soon as the call returns. It is tested again afterwards because opening may fail, and the
// number is then logged and not dialled.
void CRoomCtrlDlg::DialFromWeb(const std::wstring &kind, const std::wstring &number) {
    IConfDlg *s = Session();
    if (!s || !s->roomFrame || !s->roomFrame->m_hWnd) {
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg::DialFromWeb] no room frame; %s not dialled", number.c_str());
        return;
    }
    ::SendMessageW(s->roomFrame->m_hWnd, WM_ROOM_CALLDLG, 0, 0);
    if (s->roomFrame->callDlg)
        s->roomFrame->callDlg->SetNumberAndDial(kind, number);
    else
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg::DialFromWeb] no dial pad could be opened; %s not dialled",
               number.c_str());
}

// ---------------------------------------------------------------------- time and recording

#include "RoomCtrlDlg.h"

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
#include "shell/ClientLog.h"
#include "shell/ReceivedFile.h"
#include "shell/SafeFileName.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"

#include <commctrl.h>
#include <cwctype>

#include <ctime>
#include <memory>
#include <new>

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

IConfDlg *Session() {
    return g_pConfDlg;
}

bool PlayerMode() {
    return Session() && Session()->playerMode;
}

bool IsObserver() {
    return Session() && (Session()->localUser.userLevel & 0xFF) % 10 == 4;
}

bool IsChief() {
    const IConfDlg *s = Session();
    return s && s->myChannel != -1 && s->myChannel == s->chiefChannel;
}

bool HasControl() {
    const IConfDlg *s = Session();
    return s && s->myChannel != -1 && s->HasControlRight(static_cast<WORD>(s->myChannel));
}

std::wstring Text(const wchar_t *key) {
    return Session() ? Session()->LoadText(key) : std::wstring();
}

void AppendItem(HMENU menu, UINT id, const wchar_t *key) {
    ::AppendMenuW(menu, MF_STRING, id, Text(key).c_str());
}

void AppendPopup(HMENU menu, HMENU popup, const wchar_t *key) {
    ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), Text(key).c_str());
}

HMENU NewZoomMenu() {
    HMENU zoom = ::CreatePopupMenu();
    if (!zoom)
        return nullptr;
    static const wchar_t *const kKeys[] = {
        L"IDMS_ZOOM_25",  L"IDMS_ZOOM_50",  L"IDMS_ZOOM_75",  L"IDMS_ZOOM_100",      L"IDMS_ZOOM_125",
        L"IDMS_ZOOM_150", L"IDMS_ZOOM_200", L"IDMS_ZOOM_300", L"IDMS_ZOOM_FITWIDTH", L"IDMS_ZOOM_FITPAGE",
    };
    for (size_t i = 0; i < CRoomCtrlDlg::kZoomItems.size(); ++i)
        AppendItem(zoom, CRoomCtrlDlg::kZoomItems[i].command, kKeys[i]);
    ::AppendMenuW(zoom, MF_SEPARATOR, 0, nullptr);
    AppendItem(zoom, IDM_RC_ZOOM_CUSTOM, L"IDMS_ZOOM_CUSTOM");
    return zoom;
}

// The room's option record allows desktop sharing (bit 0 of its word 22).
bool RoomAllowsDesktopShare(const IConfDlg &s) {
    return (s.currentConf.U32(S_CONFINFOEX::kWord22) & 1u) != 0 || s.desktopShareForAll != 0;
}

} // namespace

// ---------------------------------------------------------------------- construction

CRoomCtrlDlg::CRoomCtrlDlg(classlib::CWnd *) : CVLConfDialog(kTemplate, nullptr) {
    BuildMenus();
}

CRoomCtrlDlg::~CRoomCtrlDlg() {
    RegisterVoiceReceiver(FALSE);
    ReleaseVoice();
    // Leaving the room ends its recording whole: closing record, head and index.
    if (recording)
        OnRecordEnd(4032);
    // The windows this one owns go first, while this object can still take their notices.
    CloseZoomInputDlg();
    if (propertyDlg) {
        CPropertyDlg *dialog = propertyDlg;
        propertyDlg = nullptr;
        dialog->roomCtrl = nullptr;
        if (dialog->m_hWnd)
            dialog->DestroyWindow(); // deletes itself
        else
            delete dialog;
    }
    delete settingDlg;
    settingDlg = nullptr;
    EndPushReceive(FALSE);
    if (m_hWnd) {
        ::KillTimer(m_hWnd, kRecordTimer);
        ::KillTimer(m_hWnd, kPushTimer);
        ::KillTimer(m_hWnd, kBalloonTimer);
        ::KillTimer(m_hWnd, kAutoRecordTimer);
    }
    if (balloon)
        ::DestroyWindow(balloon);
    balloon = nullptr;
    if (m_hWnd) {
        ::SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    DestroyMenus();
}

void CRoomCtrlDlg::BuildMenus() {
    menu = ::CreateMenu();
    for (HMENU &popup : popups)
        popup = ::CreatePopupMenu();
    zoomMenu = NewZoomMenu();
    if (!menu || !zoomMenu || !popups[0] || !popups[1] || !popups[2] || !popups[3]) {
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the menus could not be made (%lu)", ::GetLastError());
        return;
    }
    HMENU file = popups[0], tool = popups[1], draw = popups[2], view = popups[3];
    AppendItem(file, IDM_RC_OPENFILE, L"IDMS_MENU_FILE_OPEN");
    AppendItem(file, IDM_RC_PUSHFILE, L"IDMS_MENU_FILE_PUSH");
    AppendItem(file, IDM_RC_RECORD, L"IDMS_MENU_FILE_RECORD");
    AppendItem(file, IDM_RC_SERVERRECORD, L"IDMS_MENU_FILE_SERVERRECORD");
    AppendItem(file, IDM_RC_PROPERTY, L"IDMS_MENU_FILE_PROPERTY");
    AppendItem(file, IDM_RC_FLOATINGVIDEO, L"IDMS_MENU_FILE_FLOATINGVIDEO");
    ::AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendItem(file, IDC_RC_CLOSE, L"IDCT_BTN_ROOMCLOSE");

    AppendItem(tool, IDM_RC_SETTINGS, L"IDMS_MENU_TOOL_SETTINGS");
    AppendItem(tool, IDM_RC_SHARE, L"IDMS_MENU_TOOL_SHARE");
    AppendItem(tool, IDM_RC_PRESENTER, L"IDMS_MENU_TOOL_PRESENTER");
    AppendItem(tool, IDM_RC_LECTURE_START, L"IDMS_MENU_TOOL_LECTURE_START");
    AppendItem(tool, IDM_RC_LECTURE_END, L"IDMS_MENU_TOOL_LECTURE_END");
    ::AppendMenuW(tool, MF_SEPARATOR, 0, nullptr);
    AppendItem(tool, IDM_RC_MEDIA_OPEN, L"IDMS_MEDIA_OPEN");
    AppendItem(tool, IDM_RC_MEDIA_PLAY, L"IDMS_MEDIA_PLAY");
    AppendItem(tool, IDM_RC_MEDIA_PAUSE, L"IDMS_MEDIA_PAUSE");
    AppendItem(tool, IDM_RC_MEDIA_STOP, L"IDMS_MEDIA_STOP");
    AppendItem(tool, IDM_RC_MEDIA_PREVIOUS, L"IDMS_MEDIA_PREVIOUS");
    AppendItem(tool, IDM_RC_MEDIA_NEXT, L"IDMS_MEDIA_NEXT");
    AppendItem(tool, IDM_RC_MEDIA_MUTE, L"IDMS_MEDIA_MUTE");

    if (HMENU drawZoom = NewZoomMenu())
        AppendPopup(draw, drawZoom, L"IDMS_MENU_DRAW_ZOOM");

    AppendItem(view, IDM_RC_VIEW_VIDEO, L"IDMS_VIEW_VIDEO");
    AppendItem(view, IDM_RC_VIEW_BOARD, L"IDMS_VIEW_BOARD");
    AppendItem(view, IDM_RC_VIEW_MEDIASHARE, L"IDMS_VIEW_MEDIASHARE");
    AppendItem(view, IDM_RC_VIEW_QUESTION, L"IDMS_VIEW_QUESTION");
    AppendItem(view, IDM_RC_VIEW_SECONDVIDEO, L"IDMS_VIEW_SECONDVIDEO");
    ::AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
    AppendItem(view, IDM_RC_PRESENTATION, L"IDMS_VIEW_PRESENTATION");
    AppendItem(view, IDM_RC_SHAREWINDOW, L"IDMS_VIEW_SHAREWINDOW");
    AppendItem(view, IDM_RC_SHAREFLOATING, L"IDMS_SHARE_FLOATING");
    AppendItem(view, IDM_RC_ROOMTYPE, L"IDMS_VIEW_ROOMTYPE");
    AppendItem(view, IDM_RC_WINDOWSTATE, L"IDMS_VIEW_WINDOWSTATE");

    AppendPopup(menu, file, L"IDMS_MENU_FILE");
    AppendPopup(menu, tool, L"IDMS_MENU_TOOL");
    AppendPopup(menu, draw, L"IDMS_MENU_DRAW");
    AppendPopup(menu, view, L"IDMS_MENU_VIEW");
    // Off until the room says otherwise.
    ::EnableMenuItem(menu, IDM_RC_ROOMTYPE, MF_BYCOMMAND | MF_GRAYED);
}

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

BOOL CRoomCtrlDlg::Create() {
    if (m_hWnd)
        return TRUE;
    EnsureRoomControlClasses();
    if (!CDialog::Create(kTemplate, nullptr)) {
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the room control window could not be created (%lu)",
               ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CRoomCtrlDlg::OnInitDialog() {
    roomTypeButton.SubclassDlgItem(IDC_RC_ROOMTYPE, m_hWnd);
    ::SendDlgItemMessageW(m_hWnd, IDC_RC_MICSLIDER, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    ::SendDlgItemMessageW(m_hWnd, IDC_RC_SPEAKERSLIDER, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    ::SendDlgItemMessageW(m_hWnd, IDC_RC_MICSLIDER, TBM_SETPOS, TRUE, micVolume);
    ::SendDlgItemMessageW(m_hWnd, IDC_RC_SPEAKERSLIDER, TBM_SETPOS, TRUE, speakerVolume);
    RECT rect{};
    if (::GetWindowRect(m_hWnd, &rect))
        controlBarHeight = rect.bottom - rect.top;
    const BOOL skinned = LoadSkinImages();
    if (!skinned)
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg] skin pictures missing");
    LayoutControls(FALSE);
    // Without its skin the window starts no audio (the settings' re-initialisation still can).
    ReadVoiceSettings();
    RegisterVoiceReceiver(TRUE);
    if (skinned && Session())
        InitAudioDevices(Session()->localUser.userIndex);
    UpdateAutoMicOn(FALSE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_RESTORE), SW_HIDE);
    UpdateControlStates();
    return FALSE;
}

// ---------------------------------------------------------------------- small helpers

void CRoomCtrlDlg::SetItemState(UINT id, BOOL enable, int check) {
    if (menu) {
        ::EnableMenuItem(menu, id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
        if (check >= 0)
            ::CheckMenuItem(menu, id, MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
    }
}

void CRoomCtrlDlg::SetButtonCheck(UINT id, BOOL check) const {
    if (m_hWnd)
        ::CheckDlgButton(m_hWnd, static_cast<int>(id), check ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CRoomCtrlDlg::ButtonChecked(UINT id) const {
    return m_hWnd && ::IsDlgButtonChecked(m_hWnd, static_cast<int>(id)) == BST_CHECKED;
}

void CRoomCtrlDlg::EnableButton(UINT id, BOOL enable) const {
    if (m_hWnd)
        ::EnableWindow(::GetDlgItem(m_hWnd, static_cast<int>(id)), enable);
}

std::wstring CRoomCtrlDlg::FormatClock(int seconds) {
    if (seconds < 0)
        seconds = 0;
    return classlib::Format(L"%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// ---------------------------------------------------------------------- messages

bool CRoomCtrlDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_COMMAND:
        // Buttons send BN_CLICKED (0), menus and the session's sends carry 0 too.
        if (HIWORD(wParam) == BN_CLICKED) {
            // The session toggles the talk and speaker buttons by sending their command with no
            // control window; a click has toggled the check box itself.
            const UINT id = LOWORD(wParam);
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
        if (lParam) {
            const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
            OnSliderMoving(static_cast<WPARAM>(id),
                           ::SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0));
        }
        result = 0;
        return true;
    case kMsgPushWritten:
        ::SetTimer(m_hWnd, kPushTimer, 1000, nullptr);
        result = 0;
        return true;
    case WM_NETWORK_STATE:
        if ((wParam == 1 || wParam == 2) && wParam != networkState) {
            networkState = static_cast<UINT>(wParam);
            ::SetDlgItemTextW(m_hWnd, IDC_RC_NETLAMP,
                              Text(networkState == 2 ? L"IDCT_NETWORK_BUSY" : L"IDCT_NETWORK_GOOD").c_str());
        }
        result = 0;
        return true;
    default:
        break;
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}

void CRoomCtrlDlg::OnCommand(UINT id) {
    if (id >= IDM_RC_SHARETARGET && id < IDM_RC_SHARETARGET + 100) {
        StartShare(id);
        return;
    }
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
        ToggleSettingDlg();
        return;
    case IDC_RC_FILEMENU:
    case IDC_RC_TOOLMENU:
    case IDC_RC_DRAWMENU:
    case IDC_RC_VIEWMENU:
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
        TogglePresentationMode(TRUE, FALSE);
        return;
    case IDC_RC_CLOSE:
        OnCloseButton();
        return;
    case IDC_RC_MAXIMIZE:
        MaximizeMainView();
        return;
    case IDC_RC_RESTORE:
        RestoreMainView();
        return;
    case IDC_RC_SHARE:
    case IDM_RC_SHARE:
        ShowShareTargetMenu(TRUE, FALSE);
        return;
    case IDC_RC_ROOMTYPE:
    case IDM_RC_ROOMTYPE: {
        RECT rect{};
        if (m_hWnd)
            ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_RC_ROOMTYPE), &rect);
        ShowRoomTypePopup(rect.left, rect.bottom, id == IDC_RC_ROOMTYPE);
        return;
    }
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
    if ((id >= 32826 && id <= 32858) || (id >= 33011 && id <= 33013)) {
        // The room-type table that maps a command to a type is the session's.
        LogNotAvailable(L"CRoomCtrlDlg",
                        classlib::Format(L"room-type command %u: the room-type change is not built yet", id));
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
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(popups[static_cast<size_t>(index)],
                                                           TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, at.x,
                                                           at.y, 0, m_hWnd, nullptr));
    if (chosen)
        OnCommand(chosen);
}

void CRoomCtrlDlg::OnTimer(UINT_PTR id) {
    switch (id) {
    case kRecordTimer:
        UpdateConfTimeDisplay(TRUE, static_cast<int>((::GetTickCount() - recordStartTick) / 1000));
        return;
    case kPushTimer:
        ::KillTimer(m_hWnd, kPushTimer);
        pushSending = FALSE;
        EnableFilePushItem(FALSE, TRUE);
        AddLog(LOG_INFO, L"[CRoomCtrlDlg] file push sent: %ld bytes", pushSent);
        return;
    case kBalloonTimer:
        ShowTalkBalloon(FALSE);
        return;
    case kAutoRecordTimer:
        ::KillTimer(m_hWnd, kAutoRecordTimer);
        StartAutoRecord();
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------- file push

BOOL CRoomCtrlDlg::BeginReceivePushedFile(const std::wstring &name, uint32_t size, uint16_t senderChannel) {
    EndPushReceive(FALSE);
    std::wstring folder = Session() ? Session()->savePath : std::wstring();
    if (folder.empty()) {
        wchar_t temp[MAX_PATH + 1] = {};
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
        folder.assign(temp, n);
    }
    ReceivedFile made = CreateReceivedFile(folder, name);
    if (made.refusal) {
        AddLog(LOG_ERROR, L"[BeginReceivePushedFile] unusable file name \"%s\" (%s) from channel %u; dropped",
               name.c_str(), made.refusal, senderChannel);
        return FALSE;
    }
    pushReceive.path = made.path;
    SetItemState(IDM_RC_PUSHFILE, FALSE);
    if (!made.file) {
        AddLog(LOG_ERROR, L"[BeginReceivePushedFile] %s cannot be created (%lu)", made.path.c_str(),
               made.error);
        EnableFilePushItem(FALSE, TRUE);
        return FALSE;
    }
    pushReceive.file = made.file.Release();
    pushReceive.size = size;
    pushReceive.received = 0;
    pushReceive.sender = senderChannel;
    AddLog(LOG_INFO, L"[BeginReceivePushedFile] %s, %u bytes from channel %u", pushReceive.path.c_str(), size,
           senderChannel);
    if (size == 0)
        EndPushReceive(TRUE);
    return TRUE;
}

void CRoomCtrlDlg::EndPushReceive(BOOL completed) {
    if (pushReceive.file == INVALID_HANDLE_VALUE)
        return;
    ::CloseHandle(pushReceive.file);
    pushReceive.file = INVALID_HANDLE_VALUE;
    if (!completed) {
        // A half file is of no use to the user.
        ::DeleteFileW(pushReceive.path.c_str());
    }
    AddLog(LOG_INFO, L"[CRoomCtrlDlg] pushed file %s: %s (%u of %u bytes)", pushReceive.path.c_str(),
           completed ? L"received" : L"failed", pushReceive.received, pushReceive.size);
    pushReceive.sender = 0xFFFF;
    EnableFilePushItem(FALSE, TRUE);
}

void CRoomCtrlDlg::EnableFilePushItem(BOOL force, BOOL value) {
    const IConfDlg *s = Session();
    BOOL enable = FALSE;
    if (!pushSending && pushReceive.file == INVALID_HANDLE_VALUE && !PlayerMode()) {
        if (force)
            enable = value;
        else
            enable = value && s && (IsChief() || HasControl()) && s->roomUserCount >= 2;
    }
    SetItemState(IDM_RC_PUSHFILE, enable);
}

void CRoomCtrlDlg::OnFilePushCanceledBySender(uint16_t senderChannel) {
    IConfDlg *s = Session();
    if (s) {
        const std::wstring name = s->roomUsers ? s->roomUsers->GetName(senderChannel) : std::wstring();
        s->AddChatNotice(4, FillText(Text(L"IDS_MSG_PUSH_MAN"), {name}));
        s->AddChatNotice(4, Text(L"IDS_MSG_PUSHSEND_CANCEL"));
    }
    if (pushReceive.sender == senderChannel)
        EndPushReceive(FALSE);
}

void CRoomCtrlDlg::OnPushDataSent(UINT bytes) {
    ::InterlockedIncrement(&pushChunks);
    ::InterlockedExchangeAdd(&pushSent, static_cast<LONG>(bytes));
    if (bytes >= kPushBlock || !m_hWnd)
        return;
    // The last chunk: the window's timer is started on the window's own thread.
    if (::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId())
        ::SetTimer(m_hWnd, kPushTimer, 1000, nullptr);
    else
        ::PostMessageW(m_hWnd, kMsgPushWritten, 0, 0);
}

void CRoomCtrlDlg::OnPushedFileData(const BYTE *data, uint32_t length) {
    if (pushReceive.file == INVALID_HANDLE_VALUE) {
        AddLog(LOG_ERROR, L"[OnPushedFileData] %u bytes without a file being received; dropped", length);
        return;
    }
    if (!data || length > pushReceive.size - pushReceive.received) {
        AddLog(LOG_ERROR, L"[OnPushedFileData] %u bytes beyond the announced %u (have %u); the receive fails",
               length, pushReceive.size, pushReceive.received);
        EndPushReceive(FALSE);
        return;
    }
    DWORD written = 0;
    if (!::WriteFile(pushReceive.file, data, length, &written, nullptr) || written != length) {
        AddLog(LOG_ERROR, L"[OnPushedFileData] short write (%lu)", ::GetLastError());
        EndPushReceive(FALSE);
        return;
    }
    pushReceive.received += length;
    if (pushReceive.received == pushReceive.size)
        EndPushReceive(TRUE);
}

// ---------------------------------------------------------------------- buttons and menus

void CRoomCtrlDlg::EnablePresenterButton(BOOL enable, BOOL check) {
    const IConfDlg *s = Session();
    BOOL allowed = enable && !PlayerMode() && !IsObserver() && !IsChief();
    // A room with a fixed presenter lets only that presenter ask.
    if (allowed && s && s->presenter != 0xFFFF && s->myChannel != -1 &&
        (s->confOption.U32(20) >> 6 & 3u) == 1u)
        allowed = s->presenter == static_cast<uint16_t>(s->myChannel);
    EnableButton(IDC_RC_PRESENTER, allowed);
    SetButtonCheck(IDC_RC_PRESENTER, check);
    SetItemState(IDM_RC_PRESENTER, allowed, check ? 1 : 0);
}

void CRoomCtrlDlg::EnableRecordControls(BOOL enable) {
    const BOOL on = enable && !PlayerMode();
    EnableButton(IDC_RC_RECORD, on);
    SetItemState(IDM_RC_RECORD, on, on ? -1 : 0);
    if (!on)
        SetButtonCheck(IDC_RC_RECORD, FALSE);
}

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

void CRoomCtrlDlg::LayoutControls(BOOL) {
    if (!m_hWnd)
        return;
    static const struct {
        UINT id;
        const wchar_t *key;
    } kCaptions[] = {
        {IDC_RC_FILEMENU, L"IDMS_MENU_FILE"}, {IDC_RC_TOOLMENU, L"IDMS_MENU_TOOL"},
        {IDC_RC_DRAWMENU, L"IDMS_MENU_DRAW"}, {IDC_RC_VIEWMENU, L"IDMS_MENU_VIEW"},
        {IDC_RC_HELPMENU, L"IDMS_MENU_HELP"}, {IDC_RC_WINDOWMENU, L"IDMS_MENU_WINDOW"},
    };
    for (const auto &c : kCaptions)
        ::SetDlgItemTextW(m_hWnd, static_cast<int>(c.id), Text(c.key).c_str());
    // The optional view buttons show only when the room has their panes.
    const IConfDlg *s = Session();
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_VIEW_QUESTION), s && s->questionAvailable ? SW_SHOWNA : SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_VIEW_SECONDVIDEO),
                 s && s->secondVideoAvailable ? SW_SHOWNA : SW_HIDE);
}

BOOL CRoomCtrlDlg::LoadSkinImages() {
    IConfDlg *s = Session();
    if (!s)
        return FALSE;
    BYTE *bits = nullptr;
    BITMAPINFOHEADER info{};
    const BOOL loaded = s->LoadSkinImageBits(10452, L"room_ctrl_back.bmp", &bits, &info);
    delete[] bits;
    return loaded;
}

void CRoomCtrlDlg::SetCameraButton(BOOL on, BOOL error) {
    cameraOn = on;
    cameraError = error;
    if (!m_hWnd)
        return;
    SetButtonCheck(IDC_RC_CAMERA, on && !error);
    ::SetDlgItemTextW(m_hWnd, IDC_RC_CAMERA,
                      Text(error ? L"IDCT_CAMERA_ERROR"
                           : on  ? L"IDCT_CAMERA_ON"
                                 : L"IDCT_CAMERA_OFF")
                          .c_str());
}

void CRoomCtrlDlg::SetShareFloatingCheck(BOOL on) {
    SetItemState(IDM_RC_SHAREFLOATING, TRUE, on);
    SetButtonCheck(IDC_RC_SHAREFLOATING, on);
}

void CRoomCtrlDlg::SetViewModeChecks(int mode) {
    viewMode = mode;
    static const UINT kItems[] = {IDM_RC_VIEW_VIDEO, IDM_RC_VIEW_BOARD, IDM_RC_VIEW_MEDIASHARE,
                                  IDM_RC_VIEW_QUESTION, IDM_RC_VIEW_SECONDVIDEO};
    static const UINT kButtons[] = {IDC_RC_VIEW_VIDEO, IDC_RC_VIEW_BOARD, IDC_RC_VIEW_MEDIASHARE,
                                    IDC_RC_VIEW_QUESTION, IDC_RC_VIEW_SECONDVIDEO};
    for (int i = 0; i < 5; ++i) {
        if (menu)
            ::CheckMenuItem(menu, kItems[i], MF_BYCOMMAND | (i == mode ? MF_CHECKED : MF_UNCHECKED));
        SetButtonCheck(kButtons[i], i == mode);
    }
}

void CRoomCtrlDlg::UpdateViewModeButtons() {
    const IConfDlg *s = Session();
    const int mode = s ? static_cast<int>(s->viewMode) : viewMode;
    const BOOL mayChange = HasControl() && !PlayerMode();
    static const UINT kItems[] = {IDM_RC_VIEW_VIDEO, IDM_RC_VIEW_BOARD, IDM_RC_VIEW_MEDIASHARE,
                                  IDM_RC_VIEW_QUESTION, IDM_RC_VIEW_SECONDVIDEO};
    static const UINT kButtons[] = {IDC_RC_VIEW_VIDEO, IDC_RC_VIEW_BOARD, IDC_RC_VIEW_MEDIASHARE,
                                    IDC_RC_VIEW_QUESTION, IDC_RC_VIEW_SECONDVIDEO};
    for (int i = 0; i < 5; ++i) {
        EnableButton(kButtons[i], mayChange && i != mode);
        SetItemState(kItems[i], mayChange && i != mode);
    }
    SetViewModeChecks(mode);
    UpdateVideoModeButton();
}

void CRoomCtrlDlg::UpdateVideoModeButton() {
    const IConfDlg *s = Session();
    if (s && s->IsDocumentOrSeminarRoom(0)) {
        EnableButton(IDC_RC_VIEW_VIDEO, FALSE);
        SetItemState(IDM_RC_VIEW_VIDEO, FALSE);
    }
}

void CRoomCtrlDlg::UpdateControlStates() {
    const IConfDlg *s = Session();
    EnableRecordControls(!PlayerMode());
    UpdateViewModeButtons();
    UpdateServerRecordItem();
    UpdateLectureMenu();
    UpdateMediaShareMenu();
    UpdateOpenButton(s && s->myChannel != -1 && s->roomUsers &&
                     s->roomUsers->GetDrawRight(static_cast<uint16_t>(s->myChannel)));
    EnableFilePushItem(FALSE, TRUE);
    EnableButton(IDC_RC_TALK, talkAllowed && !PlayerMode() && !IsObserver());
    if (!roomTypeFlag && menu)
        ::EnableMenuItem(menu, IDM_RC_ROOMTYPE, MF_BYCOMMAND | MF_GRAYED);
}

void CRoomCtrlDlg::UpdateLectureMenu() {
    const IConfDlg *s = Session();
    const uint32_t state = s ? s->confState : 0;
    const BOOL chief = IsChief() && !PlayerMode();
    SetItemState(IDM_RC_LECTURE_START, chief && state == 0, state == 1 ? 1 : 0);
    SetItemState(IDM_RC_LECTURE_END, chief && state == 1, state != 0 && state != 1 ? 1 : 0);
}

void CRoomCtrlDlg::UpdateMediaShareMenu() {
    const IConfDlg *s = Session();
    if (!s)
        return;
    const uint32_t state = s->mediaShare.U32(0);
    const uint16_t sharer = s->mediaShare.U16(4);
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
    SetItemState(IDM_RC_MEDIA_MUTE, !free, muted ? 1 : 0);
}

void CRoomCtrlDlg::UpdateOpenButton(BOOL allowed) {
    const BOOL on = allowed && !PlayerMode();
    EnableButton(IDC_RC_OPEN, on);
    SetItemState(IDM_RC_OPENFILE, on);
}

void CRoomCtrlDlg::UpdateServerRecordItem() {
    const IConfDlg *s = Session();
    SetItemState(IDM_RC_SERVERRECORD, s && s->recordAllowed && HasControl() && !PlayerMode());
}

void CRoomCtrlDlg::UpdateShareButtons(BOOL sharerExists) {
    const IConfDlg *s = Session();
    if (!s || !RoomAllowsDesktopShare(*s))
        return;
    const BOOL ownShare = s->desktopSharer != 0xFFFF && s->desktopSharer == s->localUser.userIndex;
    const BOOL right = HasControl() || s->desktopShareForAll;
    const BOOL share = right && !PlayerMode() && (!sharerExists || ownShare) && !shareBusy;
    EnableShareButton(share);
    EnableButton(IDC_RC_SHAREWINDOW, sharerExists);
    SetItemState(IDM_RC_SHAREWINDOW, sharerExists);
}

void CRoomCtrlDlg::OnUserCountChanged(BOOL, BOOL) {
    const IConfDlg *s = Session();
    int types = 0;
    for (WORD t = 1; s && t <= 50 && types < 2; ++t)
        types += s->IsRoomTypeAvailable(t) ? 1 : 0;
    const BOOL layout = s && (s->roomUserCount >= 2 || types > 1) && !PlayerMode();
    roomTypeButton.Enable(layout);
    if (!roomTypeButton.m_hWnd)
        EnableButton(IDC_RC_ROOMTYPE, layout);
    SetItemState(IDM_RC_ROOMTYPE, layout);
    SetTalkAllowed(talkAllowed, FALSE, FALSE);
    UpdateLectureMenu();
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
        SetZoomCheck(0, 0, MF_UNCHECKED, TRUE);
        SetZoomCheck(item.command, item.value, MF_CHECKED, TRUE);
        return;
    }
    if (id != IDM_RC_ZOOM_CUSTOM || zoomInputDlg)
        return;
    auto dialog = std::unique_ptr<CInputDlg>(new (std::nothrow) CInputDlg(zoomItem, zoomPercent, &zoomOwner));
    if (!dialog)
        return;
    zoomInputDlg = dialog.get();
    if (!dialog->Create()) {
        zoomInputDlg = nullptr;
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the zoom input could not be created (%lu)", ::GetLastError());
        return;
    }
    dialog.release(); // deletes itself with its window
    if (zoomInputDlg && zoomInputDlg->m_hWnd)
        ::ShowWindow(zoomInputDlg->m_hWnd, SW_SHOW);
}

void CRoomCtrlDlg::SetActualZoom(uint16_t percent) {
    actualZoom = percent;
    if (zoomInputDlg && zoomInputDlg->m_hWnd && zoomItem != IDM_RC_ZOOM_CUSTOM)
        ::SetDlgItemTextW(zoomInputDlg->m_hWnd, CInputDlg::kEdit, classlib::Format(L"%d", percent).c_str());
}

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

void CRoomCtrlDlg::ZoomOwner::SetZoomCheck(UINT command, int value, BOOL check, BOOL apply) {
    window.SetZoomCheck(command, value, check ? MF_CHECKED : MF_UNCHECKED, apply);
}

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

void CRoomCtrlDlg::LeaveRoom() {
    SetTalk(FALSE, FALSE);
    IConfDlg *s = Session();
    if (!s) {
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg::LeaveRoom] no session");
        return;
    }
    s->PostQuitRoom(s->fullScreen ? FALSE : TRUE);
}

void CRoomCtrlDlg::MaximizeMainView() {
    IConfDlg *s = Session();
    const HWND frame = s && s->roomFrame ? s->roomFrame->m_hWnd : nullptr;
    if (frame) {
        s->SaveRoomWindowRect(TRUE);
        ::ShowWindow(frame, SW_MAXIMIZE);
    }
    mainViewMaximized = TRUE;
    if (m_hWnd) {
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_MAXIMIZE), SW_HIDE);
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_RESTORE), SW_SHOWNA);
    }
}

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

void CRoomCtrlDlg::OnPresentationModeChanged(BOOL on) {
    presentation = on;
    if (!m_hWnd)
        return;
    ::ShowWindow(m_hWnd, on ? SW_HIDE : SW_SHOWNA);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_MAXIMIZE), on ? SW_HIDE : SW_SHOWNA);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RC_RESTORE), on ? SW_SHOWNA : SW_HIDE);
}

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
    s->roomFrame->SetPresentationMode(s->fullScreen ? FALSE : TRUE, broadcast, localOnly);
    s->SendWindowState(1, s->fullScreen ? TRUE : FALSE);
}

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
    propertyDlg = dialog.get();
    if (!dialog->Create()) {
        propertyDlg = nullptr;
        dialog->roomCtrl = nullptr;
        return;
    }
    dialog.release(); // deletes itself with its window
    SetItemState(IDM_RC_PROPERTY, TRUE, 1);
}

void CRoomCtrlDlg::OnPropertyDlgGone(CPropertyDlg *dialog) {
    if (propertyDlg != dialog)
        return;
    propertyDlg = nullptr;
    if (menu)
        ::CheckMenuItem(menu, IDM_RC_PROPERTY, MF_BYCOMMAND | MF_UNCHECKED);
}

void CRoomCtrlDlg::ToggleSettingDlg() {
    if (settingDlg && settingDlg->m_hWnd) {
        delete settingDlg; // its window goes with it
        settingDlg = nullptr;
        SetItemState(IDM_RC_SETTINGS, TRUE, 0);
        return;
    }
    delete settingDlg; // a dialog whose window closed by itself
    settingDlg = new (std::nothrow) CSettingDlg(this);
    if (!settingDlg)
        return;
    if (!settingDlg->Create()) {
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg::ToggleSettingDlg] the settings dialog could not be created (%lu)",
               ::GetLastError());
        delete settingDlg;
        settingDlg = nullptr;
        SetItemState(IDM_RC_SETTINGS, TRUE, 0);
        return;
    }
    ::ShowWindow(settingDlg->m_hWnd, SW_SHOW);
    SetItemState(IDM_RC_SETTINGS, TRUE, 1);
}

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

void CRoomCtrlDlg::ShowRoomTypePopup(int x, int y, BOOL fromButton) {
    // The room-type picker is part of the session's room-type selection.
    LogNotAvailable(L"CRoomCtrlDlg::ShowRoomTypePopup",
                    classlib::Format(L"(%d, %d) from the %s: the room-type picker is not built yet", x, y,
                                     fromButton ? L"button" : L"menu"));
}

void CRoomCtrlDlg::DialFromWeb(const std::wstring &kind, const std::wstring &number) {
    IConfDlg *s = Session();
    if (!s || !s->roomFrame || !s->roomFrame->m_hWnd) {
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg::DialFromWeb] no room frame; %s not dialled", number.c_str());
        return;
    }
    ::SendMessageW(s->roomFrame->m_hWnd, WM_ROOM_CALLDLG, 0, 0);
    if (s->roomFrame->callDlg)
        s->roomFrame->callDlg->SetNumberAndDial(kind, number);
}

// ---------------------------------------------------------------------- time and recording

void CRoomCtrlDlg::OnConfTime(const BYTE *confHead) {
    if (!confHead)
        return;
    confStartTime = static_cast<uint32_t>(confHead[0] | confHead[1] << 8 | confHead[2] << 16 |
                                          static_cast<uint32_t>(confHead[3]) << 24);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const int64_t elapsed = now - static_cast<int64_t>(confStartTime);
    UpdateConfTimeDisplay(TRUE, elapsed < 0 ? 0 : static_cast<int>(elapsed));
    UpdateLectureMenu();
}

void CRoomCtrlDlg::OnRecordEnd(WORD result) {
    if (m_hWnd)
        ::KillTimer(m_hWnd, kRecordTimer);
    recording = FALSE;
    if (IConfDlg *session = Session(); session && session->conn && session->conn->GetRecordState())
        session->conn->StopRecord(result);
    EnableButton(IDC_RC_RECORD, !PlayerMode());
    EnableButton(IDC_RC_RECORD2, !PlayerMode());
    SetButtonCheck(IDC_RC_RECORD, FALSE);
    if (menu)
        ::CheckMenuItem(menu, kRecordItem, MF_BYCOMMAND | MF_UNCHECKED);
    IConfDlg *s = Session();
    if (recordAnnounced && s && s->conn && s->myChannel != -1)
        s->conn->SendRecordState(FALSE, static_cast<WORD>(s->myChannel));
    recordAnnounced = FALSE;
    const wchar_t *key = result == 4033   ? L"IDS_RECORD_END_FA"
                         : result == 4034 ? L"IDS_RECORD_END_OF"
                                          : nullptr;
    if (key && s)
        s->ShowMessageModeless(1, s->LoadText(key), 1, m_hWnd, 3, 0xFFFF);
    AddLog(LOG_INFO, L"[OnRecordEnd] %u", result);
}

void CRoomCtrlDlg::StartRecording(const std::wstring &fileName, const std::wstring &path, int mode) {
    IConfDlg *s = Session();
    if (!s || !s->conn || s->conn->GetRecordState())
        return;
    SetButtonCheck(IDC_RC_RECORD, TRUE);
    if (menu)
        ::CheckMenuItem(menu, kRecordItem, MF_BYCOMMAND | MF_CHECKED);
    autoRecordFile = fileName;
    if (!s->conn->StartRecord(path.c_str(), mode)) {
        AddLog(LOG_ERROR, L"[CMD_CONF_RECORD] cannot record to %s", path.c_str());
        recording = TRUE; // so that the end below is told
        OnRecordEnd(4033);
        return;
    }
    recording = TRUE;
    const std::wstring text = classlib::Format(s->LoadText(L"IDS_RECORD_END_ST").c_str(), fileName.c_str());
    s->AddChatNotice(0, text);
    AddLog(LOG_INFO, L"[CMD_CONF_RECORD] %s", text.c_str());
    recordAnnounced = TRUE;
    if (IsObserver())
        s->conn->SendObserverRecord();
    else if (s->myChannel != -1)
        s->conn->SendRecordState(TRUE, static_cast<WORD>(s->myChannel));
}

std::wstring CRoomCtrlDlg::AutoRecordPath(const std::wstring &saveFolder, const std::wstring &presetBase,
                                          const std::wstring &ext) {
    std::wstring lower = ext;
    for (wchar_t &c : lower)
        c = static_cast<wchar_t>(::towlower(c));
    const size_t slash = presetBase.find_last_of(L"\\/:");
    const std::wstring name = slash == std::wstring::npos ? presetBase : presetBase.substr(slash + 1);
    if (saveFolder.empty() || name.empty() || !IsPlainFileName(name) ||
        !IsPlainFileName(name + L"." + lower) ||
        (lower != L"vl" && lower != L"zt" && lower != L"wmv" && lower != L"mp4"))
        return {};
    std::wstring suffix;
    for (int n = 1; ::GetFileAttributesW((saveFolder + L"\\" + name + suffix + L"." + lower).c_str()) !=
                    INVALID_FILE_ATTRIBUTES;
         ++n)
        suffix = classlib::Format(L"_%d", n);
    return saveFolder + L"\\" + name + suffix + L"." + lower;
}

void CRoomCtrlDlg::StartAutoRecord() {
    IConfDlg *s = Session();
    if (!s || PlayerMode() || (s->conn && s->conn->GetRecordState()))
        return;
    if (autoRecordDelay) {
        if (m_hWnd)
            ::SetTimer(m_hWnd, kAutoRecordTimer, 1000, nullptr);
        return;
    }
    const std::wstring path =
        AutoRecordPath(s->savePath, s->autoRecordSettings.fileName, s->autoRecordSettings.fileExt);
    if (path.empty()) {
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg::StartAutoRecord] preset record path refused: %s.%s",
               s->autoRecordSettings.fileName.c_str(), s->autoRecordSettings.fileExt.c_str());
        recording = TRUE;
        OnRecordEnd(4033);
        return;
    }
    const std::wstring fileName = path.substr(path.find_last_of(L'\\') + 1);
    const std::wstring ext = fileName.substr(fileName.rfind(L'.') + 1);
    StartRecording(fileName, path, ext == L"wmv" ? 1 : ext == L"mp4" ? 2 : 0);
}

void CRoomCtrlDlg::StartRecordTimer() {
    if (PlayerMode())
        return;
    recordStartTick = ::GetTickCount();
    if (m_hWnd)
        ::SetTimer(m_hWnd, kRecordTimer, 1000, nullptr);
}

void CRoomCtrlDlg::UpdateConfTimeDisplay(BOOL running, int seconds) {
    conferenceRunning = running;
    confSeconds = seconds;
    confTimeText = FormatClock(seconds);
    if (!m_hWnd)
        return;
    const IConfDlg *s = Session();
    if (s) {
        const std::u16string title = s->currentConf.Text(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits);
        ::SetDlgItemTextW(m_hWnd, IDC_RC_CONFNAME, std::wstring(title.begin(), title.end()).c_str());
    }
    ::SetDlgItemTextW(m_hWnd, IDC_RC_CLOCK, confTimeText.c_str());
}

// ---------------------------------------------------------------------- sharing

void CRoomCtrlDlg::ShowShareTargetMenu(BOOL, BOOL) {
    if (shareTargetMenu)
        ::DestroyMenu(shareTargetMenu);
    shareTargetMenu = ::CreatePopupMenu();
    if (!shareTargetMenu)
        return;
    // The first target is the monitor, that is the whole desktop.
    AppendItem(shareTargetMenu, IDM_RC_SHARETARGET, L"IDMS_SHARE_DESKTOP");
}

void CRoomCtrlDlg::StartShare(UINT id) {
    // The sharing programs are driven by the session's desktop sharing.
    AddLog(LOG_ERROR, L"[CRoomCtrlDlg::StartShare] target %u: desktop sharing is not available", id);
}

void CRoomCtrlDlg::StopDesktopShare() {
    // The desktop-share window belongs to the session's desktop sharing.
    AddLog(LOG_INFO, L"[CRoomCtrlDlg::StopDesktopShare] no desktop-share window to stop a share");
}

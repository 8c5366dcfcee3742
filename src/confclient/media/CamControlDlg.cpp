/*
 * Turns presses on a small pad into camera commands for one of two targets: the own camera on the
 * serial port, or another participant's camera through the session's connection. Direction and
 * zoom presses are caught as mouse messages in PreTranslateMessage, while presets and the store
 * menu arrive as WM_COMMAND; both paths ask TargetIsOwn and then use serialCamera or SendRemote.
 * The session is read from g_pConfDlg at each use and may be null. OnInitDialog has to load the
 * picture before ShowPad can size the window by it.
 */
#include "CamControlDlg.h"

#include "net/VLInterface.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"
#include "classlib/Gdi.h"
#include "classlib/SubclassWnd.h"
#include "classlib/WinApp.h"

namespace {

// Buttons in the pad's order: id, images (normal, selected, hover, disabled), position.
struct PadButton {
    int id;
    UINT images[4];
    int x, y;
};
// Row i belongs to buttons[i], which OnInitDialog subclasses, so the row count has to equal the
// size of that array. Positions are pixels on the background picture, not dialog units.
constexpr PadButton kButtons[] = {
    {IDC_CAM_PRESET6, {10772, 10773, 10775, 10774}, 304, 62},
    {IDC_CAM_PRESET5, {10768, 10769, 10771, 10770}, 252, 62},
    {IDC_CAM_PRESET4, {10764, 10765, 10766, 10767}, 200, 62},
    {IDC_CAM_PRESET3, {10760, 10761, 10763, 10762}, 304, 21},
    {IDC_CAM_PRESET2, {10756, 10757, 10759, 10758}, 252, 21},
    {IDC_CAM_PRESET1, {10752, 10753, 10755, 10754}, 200, 21},
    {IDC_CAM_PRESETMENU, {10776, 10777, 10780, 10778}, 200, 103},
    {IDC_CAM_DOWN, {10735, 10736, 10738, 10737}, 60, 92},
    {IDC_CAM_LEFT, {10739, 10740, 10742, 10741}, 25, 59},
    {IDC_CAM_RIGHT, {10743, 10747, 10744, 10745}, 94, 59},
    {IDC_CAM_UP, {10748, 10749, 10751, 10750}, 60, 27},
    {IDC_CAM_ZOOMIN, {10781, 10782, 10784, 10783}, 144, 25},
    {IDC_CAM_ZOOMOUT, {10785, 10786, 10788, 10787}, 144, 90},
};
static_assert(std::size(kButtons) == 13);

// The moves that need a repeat. The gap at 4 is the stop for the directions, and 7 is the stop for
// zoom.
bool IsMoveCode(int code) {
    return code == 0 || code == 1 || code == 2 || code == 3 || code == 5 || code == 6;
}

} // namespace

CCamControlDlg::CCamControlDlg(classlib::CWnd *main) : CDialog(kTemplate, nullptr), mainWindow(main) {}

CCamControlDlg::~CCamControlDlg() = default;

// Direction buttons share one stop code and the zoom buttons another. Pressing left gives 2 and
// releasing it 4; pressing zoom in gives 5 and releasing it 7.
int CCamControlDlg::ButtonMoveCode(int id, bool down) {
    switch (id) {
    case IDC_CAM_UP:
        return down ? 0 : 4;
    case IDC_CAM_DOWN:
        return down ? 1 : 4;
    case IDC_CAM_LEFT:
        return down ? 2 : 4;
    case IDC_CAM_RIGHT:
        return down ? 3 : 4;
    case IDC_CAM_ZOOMIN:
        return down ? 5 : 7;
    case IDC_CAM_ZOOMOUT:
        return down ? 6 : 7;
    default:
        return -1;
    }
}

// The fields are tested in order of precedence: store first, then preset, then move. With store
// set, preset 3 passes and 91 fails; without it, 91 passes and 3 fails. The move value counts only
// when both others are 0.
bool CCamControlDlg::IsValidRemoteRequest(uint16_t move, uint8_t store, uint8_t preset) {
    if (store)
        return preset >= 1 && preset <= kPresetCount;
    if (preset)
        return preset >= kFirstRecallValue && preset < kFirstRecallValue + kPresetCount;
    return move <= 7;
}

BOOL CCamControlDlg::OnInitDialog() {
    IConfDlg *s = g_pConfDlg;
    // The skin's picture is tried first and the built-in resource is the fallback. Without either
    // there is no size for the pad, so the setup fails.
    const BOOL fromSkin = s ? s->LoadSkinImage(kSkinFile, &background) : FALSE;
    if (!fromSkin &&
        !background.LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE", IDR_CAM_BACK)) {
        AddLog(LOG_ERROR, L"[CCamControlDlg] neither %s nor BACKIMAGE %u could be loaded", kSkinFile,
               static_cast<unsigned>(IDR_CAM_BACK));
        return FALSE;
    }
    pictureWidth = background.width;
    pictureHeight = background.height;
    // Commands start at 1 because 0 is the menu's answer when nothing was chosen. The command is
    // also the preset number given to StorePreset.
    for (int n = 1; n <= kPresetCount; ++n)
        presetMenu.AppendItem(MF_STRING, static_cast<UINT>(n), classlib::Format(L"PRESET %d", n).c_str());
    for (size_t i = 0; i < buttons.size(); ++i) {
        const PadButton &b = kButtons[i];
        if (!buttons[i].SubclassDlgItem(static_cast<UINT>(b.id), m_hWnd)) {
            AddLog(LOG_ERROR, L"[CCamControlDlg] the template has no button %d", b.id);
            // A missing button is logged and skipped, so the rest of the pad still works.
            continue;
        }
        if (!buttons[i].SetBitmaps(b.images[0], b.images[1], b.images[2], b.images[3]))
            AddLog(LOG_ERROR, L"[CCamControlDlg] the pictures of button %d are missing", b.id);
        ::SetWindowPos(buttons[i].m_hWnd, nullptr, b.x, b.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    return TRUE;
}

BOOL CCamControlDlg::DestroyWindow() {
    // The timer is stopped while m_hWnd still exists, since StopRepeat needs the handle to kill
    // it.
    StopRepeat();
    presetMenu.DestroyMenu();
    background.Release();
    return CDialog::DestroyWindow();
}

void CCamControlDlg::ShowPad(int nCmdShow) {
    if (!m_hWnd)
        return;
    if (nCmdShow != SW_SHOW) {
        ::ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    // These metrics are the fallback if the display settings cannot be read. With a width of 1920
    // and a picture 400 wide, the pad starts at x = 960 - 200 = 760.
    int screenWidth = ::GetSystemMetrics(SM_CXSCREEN), screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    if (::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
        screenWidth = static_cast<int>(mode.dmPelsWidth);
        screenHeight = static_cast<int>(mode.dmPelsHeight);
    }
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, screenWidth / 2 - pictureWidth / 2,
                   screenHeight / 2 - pictureHeight / 2, pictureWidth, pictureHeight, SWP_SHOWWINDOW);
}

// Also false without a session. Callers then take the remote path, where SendRemote checks the
// session again and sends nothing.
bool CCamControlDlg::TargetIsOwn() const {
    const IConfDlg *s = g_pConfDlg;
    return s && s->camControlIsOwn;
}

void CCamControlDlg::SendRemote(uint16_t move, uint8_t store, uint8_t preset) const {
    IConfDlg *s = g_pConfDlg;
    // The user number 0xFFFF means that no participant is targeted.
    if (!s || !s->conn || s->camControlUser == 0xFFFF)
        return;
    s->conn->SendCamControl(3, s->camControlUser, 0, 0, move, store ? TRUE : FALSE, preset);
}

// Setting a timer id that is already running restarts it, so repeated calls do not pile up timers.
// The flag is set only if Windows grants the timer.
void CCamControlDlg::StartRepeat() {
    if (m_hWnd && ::SetTimer(m_hWnd, kRepeatTimer, kRepeatMs, nullptr))
        repeating = TRUE;
}

void CCamControlDlg::StopRepeat() {
    if (m_hWnd)
        ::KillTimer(m_hWnd, kRepeatTimer);
    repeating = FALSE;
}

// The own camera gets the code unfiltered, while a remote one gets only 0 to 7. A move starts the
// timer for both targets, but for a remote one OnTimer ends it at its first tick.
void CCamControlDlg::MoveCamera(int code) {
    if (TargetIsOwn()) {
        if (IConfDlg *s = g_pConfDlg)
            s->serialCamera.Drive(code);
    } else if (code >= 0 && code <= 7) {
        SendRemote(static_cast<uint16_t>(code), 0, 0);
    }
    if (IsMoveCode(code))
        StartRepeat();
    else
        StopRepeat();
}

void CCamControlDlg::RecallPreset(int value) {
    // Masking lets a button id and its low byte mean the same: 1371 & 0xFF is 91, less 89 gives
    // memory 2, the third preset. The own camera takes this zero-based number, the remote side the
    // 91.
    const int memory = (value & 0xFF) - kFirstRecallValue;
    if (memory < 0 || memory >= kPresetCount) {
        AddLog(LOG_ERROR, L"[CCamControlDlg] preset %d is none of the six: not recalled", value);
        return;
    }
    if (TargetIsOwn()) {
        if (IConfDlg *s = g_pConfDlg)
            s->serialCamera.Preset(FALSE, static_cast<uint8_t>(memory));
    } else {
        SendRemote(0, 0, static_cast<uint8_t>(value & 0xFF));
    }
}

void CCamControlDlg::StorePreset(int n) {
    if (n < 1 || n > kPresetCount) {
        AddLog(LOG_ERROR, L"[CCamControlDlg] preset %d is none of the six: not stored", n);
        return;
    }
    // Both sides count differently: preset 3 is memory 2 on the own camera but is sent as 3 with
    // the store flag set. RecallPreset reaches the same own memory from button value 91.
    if (TargetIsOwn()) {
        if (IConfDlg *s = g_pConfDlg)
            s->serialCamera.Preset(TRUE, static_cast<uint8_t>(n - 1));
    } else {
        SendRemote(0, 1, static_cast<uint8_t>(n));
    }
}

void CCamControlDlg::OnTimer() {
    IConfDlg *s = g_pConfDlg;
    // The repeat ramps the own camera only: a remote camera ramps on its owner's side.
    if (!s || !TargetIsOwn() || !s->serialCamera.Drive(-1))
        StopRepeat();
}

// A click notification comes only after the release, but a camera has to start on the press and
// stop on the release, so the raw mouse messages are read here. They still go on to the base
// class, so the buttons react as usual.
BOOL CCamControlDlg::PreTranslateMessage(MSG *msg) {
    if ((msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP) && m_hWnd &&
        ::GetParent(msg->hwnd) == m_hWnd) {
        const int code = ButtonMoveCode(::GetDlgCtrlID(msg->hwnd), msg->message == WM_LBUTTONDOWN);
        if (code >= 0) {
            if (TargetIsOwn()) {
                if (IConfDlg *s = g_pConfDlg)
                    s->serialCamera.Drive(code);
                if (msg->message == WM_LBUTTONDOWN)
                    StartRepeat();
                else
                    StopRepeat();
            } else {
                SendRemote(static_cast<uint16_t>(code), 0, 0);
            }
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

void CCamControlDlg::OpenPresetMenu() {
    const HWND button = ::GetDlgItem(m_hWnd, IDC_CAM_PRESETMENU);
    RECT r = {};
    if (button)
        ::GetWindowRect(button, &r);
    const POINT at{r.left, r.bottom};
    const HMENU menu = presetMenu.GetSafeHmenu();
    if (!menu)
        return;
    // TPM_RETURNCMD makes the call wait and return the chosen command, so the choice is handled
    // right here.
    const UINT command =
        popupRunner
            ? popupRunner(menu, m_hWnd, at)
            : static_cast<UINT>(::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x,
                                                 at.y, 0, m_hWnd, nullptr));
    if (command >= 1 && command <= static_cast<UINT>(kPresetCount))
        StorePreset(static_cast<int>(command));
}

void CCamControlDlg::OnPaint() {
    PAINTSTRUCT ps = {};
    // BeginPaint and EndPaint run even without a picture: they validate the window, and without
    // them Windows would keep sending WM_PAINT.
    if (HDC dc = ::BeginPaint(m_hWnd, &ps)) {
        if (background.IsLoaded())
            background.Draw(dc, 0, 0, pictureWidth, pictureHeight);
        ::EndPaint(m_hWnd, &ps);
    }
}

bool CCamControlDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    // The buttons and the preset menu draw themselves.
    if ((message == WM_DRAWITEM || message == WM_MEASUREITEM) &&
        classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    switch (message) {
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    // The buttons are child windows with their own hit test, so they stay clickable.
    case WM_NCHITTEST:
        // The whole pad is its own title bar: it is dragged from anywhere.
        result = HTCAPTION;
        return true;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            ShowPad(SW_HIDE);
        return false;
    case WM_TIMER:
        if (wParam == kRepeatTimer) {
            OnTimer();
            result = 0;
            return true;
        }
        return false;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDC_CAM_PRESETMENU) {
            OpenPresetMenu();
            result = 0;
            return true;
        }
        // This range test relies on the six preset ids being consecutive, 1369 to 1374. The move
        // buttons are not handled here, as PreTranslateMessage has already acted on them.
        if (id >= IDC_CAM_PRESET1 && id <= IDC_CAM_PRESET6) {
            RecallPreset(id);
            result = 0;
            return true;
        }
        // Enter and Esc leave the pad alone: it is a tool window, not a question.
        if (id == IDOK || id == IDCANCEL) {
            result = 0;
            return true;
        }
        return false;
    }
    default:
        return CDialog::OnMessage(message, wParam, lParam, result);
    }
}

/*
 * Shows the session's audio, camera, recording folder and desktop-share settings in one dialog and
 * hands the user's choices back when OK is pressed. Opening runs in a fixed order: the labels get
 * their texts, the layout is computed from the text widths, the lists are filled, and the current
 * values are set. Edits then live in the controls and in a few fields such as the chosen cameras
 * and frame rates, until ReadChoices gathers them for ApplySettingChoices; Cancel drops them. Two
 * choices act at once: picking a camera probes its capture sizes, and picking a serial port tests
 * it on a worker thread whose answer returns as a posted message.
 */
#include "SettingDlg.h"

#include "SVideoDlg.h"
#include "SettingResourceIds.h"
#include "SettingsHost.h"
#include "SonyCam.h"
#include "media/AudioDevices.h"
#include "net/RegistryHelpers.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomSecondVideoDlg.h"
#include "session/IConfDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/ConfClientApp.h"
#include "shell/InfoDlg2.h"

#include "classlib/Format.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>

namespace {

constexpr COLORREF kGrey = RGB(125, 125, 125), kBlack = RGB(0, 0, 0);
// The lists hold Com1 to Com19; entry n stands for port n + 1.
constexpr int kPorts = 19;

// Ties a control to the key of its text; InitSettingControls walks the tables, so a new label or
// check box needs a row here to get its look and caption.
struct Caption {
    UINT id;
    const wchar_t *key;
};
// Labels and group titles with their text keys.
constexpr Caption kLabels[] = {
    {IDC_SET_AUDIO_TITLE, L"IDS_SETTING_AUDIOSETTING"},
    {IDC_SET_SPEAKER_LABEL, L"IDS_STEP_DEVICE_SPK"},
    {IDC_SET_MIC_LABEL, L"IDS_STEP_DEVICE_MIC"},
    {IDC_SET_VIDEO_TITLE, L"IDS_SETTING_VIDEOSETTING"},
    {IDC_SET_FRAME_LABEL, L"IDS_SETTING_FRAMESET"},
    {IDC_SET_CAMERA_LABEL, L"IDS_STEP_DEVICE_CAM"},
    {IDC_SET_CAPSIZE_LABEL, L"IDS_SETTING_CAPTURESIZE"},
    {IDC_SET_CROSSBAR_LABEL, L"IDS_SETTING_CROSSBAR"},
    {IDC_SET_COMPORT_LABEL, L"IDS_SETTING_COMPORT"},
    {IDC_SET_SECOND_TITLE, L"IDS_SETTING_SECONDVIDEOSETTING"},
    {IDC_SET2_FRAME_LABEL, L"IDS_SETTING_FRAMESET"},
    {IDC_SET2_CAMERA_LABEL, L"IDS_STEP_DEVICE_CAM"},
    {IDC_SET2_CAPSIZE_LABEL, L"IDS_SETTING_CAPTURESIZE"},
    {IDC_SET2_BITRATE_LABEL, L"IDMS_MEDIASHARE_BITRATE"},
    {IDC_SET2_CROSSBAR_LABEL, L"IDS_SETTING_CROSSBAR"},
    {IDC_SET2_COMPORT_LABEL, L"IDS_SETTING_COMPORT"},
    {IDC_SET_OTHER_TITLE, L"IDS_SETTING_ETCSETTING"},
    {IDC_SET_FOLDER_LABEL, L"IDS_SETTING_SAVEFOLDER"},
    {IDC_SET_AREA_LABEL, L"IDS_SHARE_AREA"},
    {IDC_SET_QUALITY_LABEL, L"IDS_SHARE_DSMOBILE_QUALITY"},
};
// Walked twice: once to attach the buttons, and again for the captions after the layout has moved
// them.
constexpr Caption kChecks[] = {
    {IDC_SET_AUTOMICON, L"IDS_SETTING_AOTUMICON"},
    {IDC_SET_AUTOSELECTMIC, L"IDS_SETTING_AUTOSELECTMIC"},
    {IDC_SET_MICBOOST, L"IDS_SETTING_MINBOOST"},
    {IDC_SET_MASTERVOLUME, L"IDS_SETTING_MASTERVOLUME"},
    {IDC_SET_AUTOMICLEVEL, L"IDS_SETTING_AUTOVOLUMCONTROL"},
    {IDC_SET_REVERSE, L"IDMS_VIDEO_REVERSE_HORIZ"},
    {IDC_SET_DEINTERLACE, L"IDMS_VIDEO_DEINTERLACING"},
    {IDC_SET_DUALMONITOR, L"IDMS_VIDEO_DUALMONITOR"},
    {IDC_SET_NAMEVISIBLE, L"IDMS_BLRENDERER_NAME_VISIBLE"},
    {IDC_SET2_REVERSE, L"IDMS_VIDEO_REVERSE_HORIZ"},
    {IDC_SET2_DEINTERLACE, L"IDMS_VIDEO_DEINTERLACING"},
    {IDC_SET2_NAMEVISIBLE, L"IDMS_BLRENDERER_NAME_SV_VISIBLE"},
    {IDC_SET_SCALEBIG, L"IDS_SETTING_SCALE_BIG"},
};
// In the order of the layout's groupShown and frames, which OnPaint reads with the same index.
constexpr UINT kGroupTitles[] = {IDC_SET_AUDIO_TITLE, IDC_SET_VIDEO_TITLE, IDC_SET_SECOND_TITLE,
                                 IDC_SET_OTHER_TITLE};

// The format takes the translated quality word. A row's position is the setting's value, so
// reordering the rows would change what a stored number means.
struct QualityRow {
    const wchar_t *format;
    const wchar_t *key;
};
// The sizes are those the desktop video is sent at.
constexpr QualityRow kQualities[] = {
    {L"%s 1fps, 320x240", L"IDMS_VIDEOQUALITY_LOW"},   {L"%s 5fps, 640x360", L"IDMS_VIDEOQUALITY_MID"},
    {L"%s 1fps, 640x480", L"IDMS_VIDEOQUALITY_MID"},   {L"%s 5fps, 640x480", L"IDMS_VIDEOQUALITY_MID"},
    {L"%s 1fps, 1024x576", L"IDMS_VIDEOQUALITY_HIGH"}, {L"%s 3fps, 1024x576", L"IDMS_VIDEOQUALITY_HIGH"},
};
// Entry i is capture size index i + 2: index 5 is 1280x720. Index 1 is the automatic size and has
// no text here.
constexpr const wchar_t *kSizeTexts[] = {L"320x240", L"640x480", L"720x480", L"1280x720", L"1920x1080"};

IConfDlg *Session() {
    return g_pConfDlg;
}

std::wstring Text(const wchar_t *key) {
    return g_pConfDlg ? g_pConfDlg->LoadText(key) : std::wstring();
}

// Text that is missing, not a number or not positive gives the fallback, so a bad language entry
// cannot produce a font of size 0.
int TextNumber(const wchar_t *key, int fallback) {
    const int n = _wtoi(Text(key).c_str());
    return n > 0 ? n : fallback;
}

// The data goes to the position the list reports, which also holds for a list that sorts its
// entries. A negative answer means the item was not added, and nothing is attached.
int AddItem(HWND list, const std::wstring &text, LPARAM data) {
    const auto at =
        static_cast<int>(::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    if (at >= 0)
        ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
    return at;
}

int Selection(HWND list) {
    return static_cast<int>(::SendMessageW(list, CB_GETCURSEL, 0, 0));
}

// The caller picks `none` so that it cannot be mistaken for real data: OnCameraChange passes -2
// because -1 already stands for no camera.
LPARAM SelectedData(HWND list, LPARAM none) {
    const int at = Selection(list);
    return at < 0 ? none
                  : static_cast<LPARAM>(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Selects the entry with the item data; FALSE when none has it.
BOOL SelectData(HWND list, LPARAM data) {
    const auto count = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (static_cast<LPARAM>(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) {
            ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return TRUE;
        }
    // The selection is left as it was, so callers set a default first or after a failure.
    return FALSE;
}

std::wstring ItemText(HWND list, int at) {
    if (at < 0)
        return {};
    const auto n = static_cast<int>(::SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0));
    if (n <= 0)
        return {};
    // The list writes a terminator after the text, hence one unit more than the length; the resize
    // drops it again.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
}

// Selects the item whose text is exactly `text` (case and length alike; CB_SELECTSTRING would
// take the first item merely starting with it, in any case). FALSE when none is.
BOOL SelectExactText(HWND list, const std::wstring &text) {
    // An empty saved name must not match an entry whose text could not be read, since ItemText
    // returns an empty string for that too.
    if (text.empty())
        return FALSE;
    const auto count = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (ItemText(list, i) == text) {
            ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return TRUE;
        }
    return FALSE;
}

std::wstring WindowText(HWND w) {
    const int n = ::GetWindowTextLengthW(w);
    // Room for the terminator that GetWindowTextW writes; the final resize removes it. A window
    // without text gives an empty string.
    std::wstring text(static_cast<size_t>(std::max(n, 0)) + 1, L'\0');
    ::GetWindowTextW(w, text.data(), n + 1);
    text.resize(static_cast<size_t>(std::max(n, 0)));
    return text;
}

// A missing control answers 0 and so reads as unchecked.
BOOL Checked(HWND dialog, UINT id) {
    return ::SendDlgItemMessageW(dialog, static_cast<int>(id), BM_GETCHECK, 0, 0) == BST_CHECKED ? TRUE
                                                                                                 : FALSE;
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
    // The folder dialog can take a selection only once it reports that it is initialised. TRUE
    // says that the data is a path string and not an item list.
    if (message == BFFM_INITIALIZED && data)
        ::SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

} // namespace

CSettingDlg::CSettingDlg(CRoomCtrlDlg *parentDlg) : CVLConfDialog(kTemplate, parentDlg), parent(parentDlg) {}

CSettingDlg::~CSettingDlg() {
    // Destroying a std::thread that is still joinable ends the program. The join may wait until
    // the port test has finished.
    if (probe.joinable())
        probe.join();
}

// Measures the control's current text in the control's own font. The layout uses it for placing
// and OnPaint for the gap in a group's frame; without a window or device context it answers 0.
int CSettingDlg::TextWidth(UINT id) const {
    const HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(id));
    if (!w)
        return 0;
    const std::wstring text = WindowText(w);
    const HDC dc = ::GetDC(w);
    if (!dc)
        return 0;
    // A control that was given no font answers null here, and the text is then measured with the
    // device context's default font.
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(w, WM_GETFONT, 0, 0));
    const HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(w, dc);
    return size.cx;
}

// The controls are set up first because the window's height comes from the layout computed there.
// The return value tells Windows whether to set the focus itself: FALSE after it was put on OK
// here, TRUE on the early exit.
BOOL CSettingDlg::OnInitDialog() {
    CVLConfDialog::OnInitDialog();
    InitSettingControls();
    // Loading stops at the first picture that fails, and OnPaint draws the title strip only when
    // all three are there.
    picturesLoaded = LoadSkinPicture(titleLeft, L"dlg_title2_L.gif", IDB_SET_TITLE_LEFT) &&
                     LoadSkinPicture(titleMiddle, L"dlg_title_M.gif", IDB_SET_TITLE_MIDDLE) &&
                     LoadSkinPicture(titleRight, L"dlg_title_R.gif", IDB_SET_TITLE_RIGHT);
    const CConfClientApp *app = GetConfClientApp();
    const int d = app && app->IsWesternResource() ? 2 : 0;
    if (auto *title = labels[IDC_SET_TITLE].get()) {
        title->SetFontWeight(TextNumber(L"IDS_MAM_FONTSIZE", 12), Text(L"IDS_DEFAULT_FONT").c_str(), 600, 0);
        title->SetColors(RGB(86, 96, 124), RGB(246, 246, 246), TRANSPARENT);
        title->SetText(Text(L"IDMS_MENU_MANAGE2_SETTING").c_str());
        ::SetWindowPos(title->m_hWnd, nullptr, 7, 8 - d, 300, 14, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!picturesLoaded) {
        AddLog(LOG_ERROR, L"[CSettingDlg] the title pictures could not be loaded: the dialog stays unplaced");
        return TRUE;
    }
    // Centred on the room frame when it shows, else on the screen.
    const int height = layout.height;
    RECT frame{};
    IConfDlg *s = Session();
    int x = 0, y = 0;
    // A minimised window reports a rectangle far off the screen, so it is treated like a missing
    // frame.
    if (s && s->roomFrame && s->roomFrame->m_hWnd && !::IsIconic(s->roomFrame->m_hWnd) &&
        ::GetWindowRect(s->roomFrame->m_hWnd, &frame)) {
        // The middle of the frame less half the dialog: a frame from 100 to 1100 has its middle at
        // 600.
        x = (frame.left + frame.right - SettingLayout::kWidth) / 2;
        y = (frame.top + frame.bottom) / 2 - (height + titleMiddle.height) / 2;
    } else {
        DEVMODEW mode{};
        mode.dmSize = sizeof mode;
        // The metrics stand in when the current display mode cannot be read.
        int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
        if (::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
            cx = static_cast<int>(mode.dmPelsWidth);
            cy = static_cast<int>(mode.dmPelsHeight);
        }
        x = (cx - SettingLayout::kWidth) / 2;
        y = (cy - height) / 2;
    }
    // The layout counts client pixels; the window's own borders are added for its styles so that
    // the client area comes out at exactly this size.
    RECT want{0, 0, SettingLayout::kWidth, height};
    ::AdjustWindowRectEx(&want, static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
    ::SetWindowPos(m_hWnd, nullptr, x, y, want.right - want.left, want.bottom - want.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetFocus(::GetDlgItem(m_hWnd, IDOK));
    return FALSE;
}

// The order matters: label texts come before PlaceControls, which measures them, check box
// captions come after it because they are set at the buttons' final places, and the lists are
// filled before the values are shown.
void CSettingDlg::InitSettingControls() {
    IConfDlg *s = Session();
    const std::wstring face = Text(L"IDS_DEFAULT_FONT");
    const int size = TextNumber(L"IDS_DEFAULT_FONTSIZE", 12);
    const HFONT dialogFont = s ? s->defaultFont.Get() : nullptr;
    // Attaches a label object to an existing control. When that fails no object is stored and the
    // caller gets null.
    auto label = [&](UINT id) -> CBLStatic * {
        auto made = std::make_unique<CBLStatic>();
        if (!made->SubclassDlgItem(id, m_hWnd))
            return nullptr;
        CBLStatic *raw = made.get();
        // The map keeps the object for the dialog's life; the raw pointer stays valid because only
        // the ownership moves.
        labels[id] = std::move(made);
        return raw;
    };
    label(IDC_SET_TITLE);
    for (const Caption &c : kLabels)
        if (CBLStatic *l = label(c.id)) {
            if (dialogFont)
                ::SendMessageW(l->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont), FALSE);
            l->SetBkMode(TRANSPARENT);
            l->SetText(Text(c.key).c_str());
        }
    for (UINT id : kGroupTitles)
        if (CBLStatic *l = labels[id].get())
            l->SetFontWeight(size, face.c_str(), 600, 0);
    // Without a session the range is shown as ending at 30.
    const std::wstring maxFps = classlib::Format(L"%d", s ? static_cast<int>(s->frameRateMax) : 30);
    for (UINT id : {IDC_SET_FRAME_MIN, IDC_SET_FRAME_MAX, IDC_SET2_FRAME_MIN, IDC_SET2_FRAME_MAX,
                    IDC_SET_FRAME_VALUE, IDC_SET2_FRAME_VALUE})
        if (CBLStatic *l = label(id)) {
            l->SetFontWeight(TextNumber(L"IDS_SETTING_FONTSIZE_S", 11), face.c_str(), 100, 0);
            l->SetColors(RGB(98, 98, 98), RGB(246, 246, 246), TRANSPARENT);
        }
    labels[IDC_SET_FRAME_MIN]->SetText(L"1");
    labels[IDC_SET2_FRAME_MIN]->SetText(L"1");
    labels[IDC_SET_FRAME_MAX]->SetText(maxFps.c_str());
    labels[IDC_SET2_FRAME_MAX]->SetText(maxFps.c_str());
    labels[IDC_SET_FRAME_VALUE]->SetText(L"");
    // Needed before EnableFrameRateControls below, which writes the first rate with this unit
    // behind it.
    frameRateUnit = Text(L"IDS_SETTING_FRAMESTA");

    const CConfClientApp *app = GetConfClientApp();
    const bool western = app && app->IsWesternResource();
    for (const Caption &c : kChecks) {
        auto button = std::make_unique<CBLBitmapButton>();
        // A check box missing from the template gets no object; later uses test for that.
        if (!button->SubclassDlgItem(c.id, m_hWnd))
            continue;
        button->SetBitmaps(IDB_SET_CHECK_NORMAL, IDB_SET_CHECK_CHECKED, 0, IDB_SET_CHECK_DISABLED);
        button->SetFont(size, face.c_str());
        checks[c.id] = std::move(button);
    }
    for (UINT id : {IDC_SET_FRAME_SLIDER, IDC_SET2_FRAME_SLIDER}) {
        CBitmapSlider &sl = id == IDC_SET_FRAME_SLIDER ? slider : secondSlider;
        if (sl.SubclassDlgItem(id, m_hWnd))
            sl.SetBitmaps(IDB_SET_SLIDER_CHANNEL, IDB_SET_SLIDER_THUMB);
    }
    // Row i belongs to buttons[i], so the member array must not have more entries than there are
    // rows.
    const struct {
        UINT id, normal, selected, hover;
    } pictures[] = {{IDC_SET_CLOSE, IDB_SET_CLOSE_NORMAL, IDB_SET_CLOSE_SELECTED, IDB_SET_CLOSE_HOVER},
                    {IDC_SET_FOLDER_PICK, IDB_SET_PICK_NORMAL, IDB_SET_PICK_SELECTED, IDB_SET_PICK_HOVER},
                    {IDOK, IDB_SET_OK_NORMAL, IDB_SET_OK_SELECTED, IDB_SET_OK_HOVER},
                    {IDCANCEL, IDB_SET_CANCEL_NORMAL, IDB_SET_CANCEL_SELECTED, IDB_SET_CANCEL_HOVER}};
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].SubclassDlgItem(pictures[i].id, m_hWnd))
            buttons[i].SetBitmaps(pictures[i].normal, pictures[i].selected, pictures[i].hover, 0);

    // From here on the controls stand at their final places and the layout holds the group frames.
    PlaceControls();
    for (const Caption &c : kChecks)
        if (CBLBitmapButton *b = checks[c.id].get()) {
            const RECT at = b->GetWindowRectInParent();
            b->SetIconCaption(Text(c.key).c_str(), at.left, at.top, 330, western ? 38 : 28);
        }
    FillLists();

    // Values at open.
    CRoomCtrlDlg *ctrl = parent;
    // Skips a box that could not be attached and turns any non-zero setting into TRUE.
    auto check = [&](UINT id, BOOL on) {
        if (CBLBitmapButton *b = checks[id].get())
            b->SetCheck(on ? TRUE : FALSE);
    };
    if (ctrl) {
        // The setting is stored the other way round: the box is checked when automatic microphone
        // opening is not switched off.
        check(IDC_SET_AUTOMICON, !ctrl->noAutoMicOn);
        check(IDC_SET_AUTOSELECTMIC, ctrl->autoSelectMic);
        check(IDC_SET_MASTERVOLUME, ctrl->masterVolumeCtrl);
        check(IDC_SET_AUTOMICLEVEL, ctrl->autoLevel);
        // The boost is offered where the room's voice engine runs.
        micBoostSupported = ctrl->voice ? TRUE : FALSE;
    }
    if (micBoostSupported && s) {
        // The value at open travels with the choices, so that applying them can tell a change from
        // an untouched box.
        micBoostAtOpen =
            ReadRegDword(HKEY_CURRENT_USER, s->AppRegistryKey().c_str(), L"MicBoost", 0) ? TRUE : FALSE;
        check(IDC_SET_MICBOOST, micBoostAtOpen);
    } else if (checks[IDC_SET_MICBOOST]) {
        checks[IDC_SET_MICBOOST]->Enable(FALSE);
    }
    if (s) {
        CSessionSettingsHost host(*s, *ctrl);
        check(IDC_SET_SCALEBIG, s->scaleBig);
        check(IDC_SET_REVERSE, s->myVideoReverseHoriz);
        check(IDC_SET_DEINTERLACE, s->videoDeinterlacing);
        check(IDC_SET_DUALMONITOR, s->dualMonitorFullScreen);
        check(IDC_SET_NAMEVISIBLE, host.GetSwitch(SettingSwitch::NameVisible));
        check(IDC_SET2_REVERSE, s->myVideoReverseHorizSV);
        check(IDC_SET2_DEINTERLACE, s->videoDeinterlacingSV);
        check(IDC_SET2_NAMEVISIBLE, host.GetSwitch(SettingSwitch::NameVisibleSecond));
        // Kept for two uses: the folder dialog starts there, and ReadChoices passes it on beside
        // the edited text.
        folderAtOpen = s->savePath;
        ::SetDlgItemTextW(m_hWnd, IDC_SET_FOLDER, folderAtOpen.c_str());
        EnableFrameRateControls(s->framerateChangeAllowed && !s->IsDocumentRoom() ? TRUE : FALSE);
        UpdateShareAreaEnable();
    }
}

// Collects the option words and a way to measure text, lets ComputeSettingLayout decide, and moves
// the controls accordingly. The result stays in `layout` for OnInitDialog's height and OnPaint's
// frames.
void CSettingDlg::PlaceControls() {
    IConfDlg *s = Session();
    const CConfClientApp *app = GetConfClientApp();
    // Without a session the input keeps its default values.
    SettingLayoutInput in;
    if (s) {
        in.option0 = s->confOption.U32(0);
        in.option20 = s->confOption.U32(20);
        in.option32 = s->confOption.U32(32);
        in.option58 = s->confOption.U32(58);
        in.secondVideoOn = s->secondVideoAvailable != 0;
    }
    in.western = app && app->IsWesternResource();
    // Measured while the layout is computed, so the labels must already carry their texts and
    // fonts.
    in.textWidth = [this](UINT id) { return TextWidth(id); };
    layout = ComputeSettingLayout(in);
    for (const SettingPlacement &p : layout.items) {
        const HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(p.id));
        if (!w)
            continue;
        // A width of 0 in the layout means that the control keeps the size it has in the template.
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (p.cx == 0 ? SWP_NOSIZE : 0);
        // A drop-down list's height includes its open list.
        wchar_t cls[16] = {};
        ::GetClassNameW(w, cls, 16);
        // For a list the layout's height is ignored: 200 pixels leave room for the open part.
        const bool list = ::lstrcmpiW(cls, L"ComboBox") == 0;
        ::SetWindowPos(w, nullptr, p.x, p.y, p.cx, list ? 200 : p.cy, flags);
        ::ShowWindow(w, p.shown ? SW_SHOWNA : SW_HIDE);
    }
}

// Each entry's data is the device index. `choice` changes only when the device in use is in the
// list, so the caller's value survives an unknown one.
void CSettingDlg::FillCameraList(UINT listId, int deviceCount, const std::function<std::wstring(int)> &name,
                                 int inUse, int &choice) {
    const HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(listId));
    for (int i = 0; i < deviceCount; ++i)
        AddItem(list, name(i), i);
    // A single device gets a second entry for no camera. Its data 1 lies past the only valid index
    // 0, which keeps the range checks in SelectCamera and SelectSecondCamera from probing it.
    if (deviceCount == 1)
        AddItem(list, Text(L"IDS_DEVICE_SEL_UNKNOWN"), 1);
    // The default before the device in use is looked up. With one device and 65535 in use, the
    // list stays on the no-camera entry; with device 0 in use, it moves to entry 0.
    if (deviceCount > 0)
        ::SendMessageW(list, CB_SETCURSEL, deviceCount == 1 ? 1 : 0, 0);
    if (SelectData(list, inUse))
        choice = inUse;
}

void CSettingDlg::FillLists() {
    IConfDlg *s = Session();
    CRoomCtrlDlg *ctrl = parent;
    // Speakers and microphones through the device seam.
    const HWND speakers = ::GetDlgItem(m_hWnd, IDC_SET_SPEAKER);
    const std::wstring savedSpeaker =
        ReadRegString(HKEY_CURRENT_USER, L"Software\\BrenloSoft\\Common\\", L"DeviceSpkName", L"");
    int n = 0;
    // Devices without a GUID are left out, and n numbers only the entries really added.
    for (const SpeakerDevice &d : EnumerateSpeakers())
        if (d.hasGuid)
            AddItem(speakers, TrimBlanks(d.description), n++);
    // A saved speaker that is no longer present falls back to the first entry.
    if (n > 0 && !SelectExactText(speakers, savedSpeaker))
        ::SendMessageW(speakers, CB_SETCURSEL, 0, 0);
    const HWND mics = ::GetDlgItem(m_hWnd, IDC_SET_MIC);
    const std::vector<std::wstring> waveIn = EnumerateWaveInNames();
    for (size_t i = 0; i < waveIn.size(); ++i) {
        const std::wstring name = TrimBlanks(waveIn[i]);
        // Blank and repeated names are skipped; this search ignores case. The data keeps the
        // system's index, so for the names A, A, B the entry B is at position 1 with data 2.
        if (name.empty() || ::SendMessageW(mics, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(name.c_str())) >= 0)
            continue;
        AddItem(mics, name, static_cast<LPARAM>(i));
    }
    const std::wstring micInUse = ctrl ? ctrl->savedMicName : std::wstring();
    if (::SendMessageW(mics, CB_GETCOUNT, 0, 0) > 0 && !SelectExactText(mics, micInUse))
        ::SendMessageW(mics, CB_SETCURSEL, 0, 0);

    // Without a video window of its own the camera list stays empty and the choice keeps its
    // initial value.
    if (s && s->myVideo)
        FillCameraList(
            IDC_SET_CAMERA, s->captureSizes.GetDeviceCount(),
            [s](int i) { return std::wstring(s->captureSizes.GetDeviceName(i)); }, s->myVideo->device,
            camera);
    if (s && s->secondVideo && s->secondVideo->sender)
        FillCameraList(
            IDC_SET2_CAMERA, s->captureSizesSecond.GetDeviceCount(),
            [s](int i) { return std::wstring(s->captureSizesSecond.GetDeviceName(i)); },
            static_cast<int>(s->secondVideo->secondCamera), secondCamera);
    // OnCameraChange keeps these up to date; SelectCamera and SelectSecondCamera go back to them
    // when a choice is refused.
    previousCamera = camera;
    previousSecondCamera = secondCamera;
    FillCaptureSizes();
    FillSecondCaptureSizes();
    if (s) {
        FillCrossbarInputs(IDC_SET_CROSSBAR_LABEL, IDC_SET_CROSSBAR, s->captureSizes, true);
        // Nothing applies the second crossbar input: it is shown, not offered.
        FillCrossbarInputs(IDC_SET2_CROSSBAR_LABEL, IDC_SET2_CROSSBAR, s->captureSizesSecond, false);
    }

    // The position in the list is the setting, so index 2 selects 768 kbps; the item data is not
    // used.
    const HWND bitrate = ::GetDlgItem(m_hWnd, IDC_SET2_BITRATE);
    for (const wchar_t *t : {L"256 kbps", L"512 kbps", L"768 kbps", L"1024 kbps"})
        AddItem(bitrate, t, 0);
    ::SendMessageW(bitrate, CB_SETCURSEL, s ? s->secondBitrateIndex : 0, 0);

    for (UINT id : {IDC_SET_COMPORT, IDC_SET2_COMPORT}) {
        const HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(id));
        for (int port = 1; port <= kPorts; ++port)
            AddItem(list, classlib::Format(L"Com%d", port), port);
    }
    cameraTypeAtOpen = s ? s->camState.ownType : 0;
    // The saved port is looked at only when bit 5 of this option word is set, and -1 means that
    // none was saved.
    if (s && (s->confOption.U32(20) & (1u << 5))) {
        const auto stored = static_cast<int32_t>(s->sonyCameraComPort);
        if (stored != -1) {
            // Ports count from 1 and entries from 0: port 3 selects entry 2. A saved 0 shows the
            // first entry but leaves serialPort at 0.
            const int entry = stored > 0 ? stored - 1 : 0;
            for (UINT id : {IDC_SET_COMPORT, IDC_SET2_COMPORT})
                ::SendDlgItemMessageW(m_hWnd, static_cast<int>(id), CB_SETCURSEL, static_cast<WPARAM>(entry),
                                      0);
            serialPort = static_cast<uint16_t>(stored > 0 ? stored : 0);
        }
        // The port lists stay usable only when the first camera state is of type 1 or 3, or the
        // second of type 3.
        if (s->camState.ownType != 1 && s->camState.ownType != 3 && s->camState2.ownType != 3) {
            for (UINT id : {IDC_SET_COMPORT_LABEL, IDC_SET_COMPORT, IDC_SET2_COMPORT_LABEL, IDC_SET2_COMPORT})
                ::EnableWindow(::GetDlgItem(m_hWnd, static_cast<int>(id)), FALSE);
        } else if (stored > 0) {
            // A saved port is tested right at opening, just as if the user had picked it.
            OnComPortChange(IDC_SET_COMPORT);
        }
    }

    const HWND area = ::GetDlgItem(m_hWnd, IDC_SET_AREA);
    AddItem(area, Text(L"IDMS_MAIN_MONITOR"), 0);
    const int monitors = s ? s->GetMonitorCount() : 1;
    // The second monitor is offered only when there is one, and otherwise entry 0 is selected
    // whatever share area was saved.
    if (monitors > 1)
        AddItem(area, Text(L"IDMS_SUB_MONITOR"), 1);
    ::SendMessageW(area, CB_SETCURSEL, monitors > 1 && s ? s->shareArea : 0, 0);

    const HWND quality = ::GetDlgItem(m_hWnd, IDC_SET_QUALITY);
    for (const QualityRow &q : kQualities)
        AddItem(quality, classlib::Format(q.format, Text(q.key).c_str()), 0);
    // Bits 28 to 30 of the option word. 0x50000000 gives 5, the last row of the table; 6 and 7
    // have no row and leave the list without a selection.
    qualityAtOpen = s ? (s->confOption.U32(32) >> 28) & 7u : 0;
    ::SendMessageW(quality, CB_SETCURSEL, qualityAtOpen, 0);
}

// Built again after each probe, since the supported sizes are those of the camera probed last. The
// automatic size stands first and is selected when the saved size is not supported.
void CSettingDlg::FillCaptureSizes() {
    IConfDlg *s = Session();
    const HWND list = ::GetDlgItem(m_hWnd, IDC_SET_CAPSIZE);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    AddItem(list, Text(L"IDS_SETTING_AUTOCAPSIZE"), 1);
    for (int index = 2; index <= 6; ++index)
        if (s && s->captureSizes.IsSizeSupported(index))
            AddItem(list, kSizeTexts[index - 2], index);
    if (!s || !SelectData(list, static_cast<LPARAM>(s->captureSize)))
        ::SendMessageW(list, CB_SETCURSEL, 0, 0);
}

// This list has no automatic entry, so an unsupported saved size falls back to the first size the
// camera offers.
void CSettingDlg::FillSecondCaptureSizes() {
    IConfDlg *s = Session();
    const HWND list = ::GetDlgItem(m_hWnd, IDC_SET2_CAPSIZE);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (int index = 2; index <= 6; ++index)
        if (s && s->captureSizesSecond.IsSizeSupported(index))
            AddItem(list, kSizeTexts[index - 2], index);
    if (!s || !SelectData(list, static_cast<LPARAM>(s->captureSizeSecond)))
        ::SendMessageW(list, CB_SETCURSEL, 0, 0);
}

// The entries carry the input's type as data, not its position. With `enable` FALSE the inputs are
// listed but cannot be changed; with no inputs both list and label are disabled.
void CSettingDlg::FillCrossbarInputs(UINT labelId, UINT listId, CCaptureSizeManager &sizes, bool enable) {
    IConfDlg *s = Session();
    const HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(listId));
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    const int count = sizes.GetCrossbarInputCount();
    for (int i = 0; i < count; ++i)
        AddItem(list, sizes.GetCrossbarInputName(i), sizes.GetCrossbarInputType(i));
    // Only the low 16 bits of the setting count, read as signed: 0xFFFF looks for -1. Without a
    // match the first input is selected.
    if (count > 0 && !(s && SelectData(list, static_cast<int16_t>(s->crossBarInputPin & 0xFFFFu))))
        ::SendMessageW(list, CB_SETCURSEL, 0, 0);
    const BOOL on = count > 0 && enable ? TRUE : FALSE;
    ::EnableWindow(list, on);
    ::EnableWindow(::GetDlgItem(m_hWnd, static_cast<int>(labelId)), on);
}

void CSettingDlg::SelectCamera(BOOL force) {
    IConfDlg *s = Session();
    const HWND list = ::GetDlgItem(m_hWnd, IDC_SET_CAMERA);
    const int devices = s ? s->captureSizes.GetDeviceCount() : 0;
    // With a single device the user cannot pick the no-camera entry at position 1: the list jumps
    // back. Only a forced call, made when the other video took the camera, lets it stand.
    if (!force && devices == 1 && Selection(list) == 1) {
        SelectData(list, previousCamera);
        return;
    }
    camera = static_cast<int>(SelectedData(list, -1));
    // The probe must come before the lists are refilled, because they ask the size manager what
    // this device supports. The range check leaves out -1 and the no-camera entry.
    if (s && camera >= 0 && camera < devices)
        s->captureSizes.ProbeCaptureSizes(camera);
    FillCaptureSizes();
    if (s)
        FillCrossbarInputs(IDC_SET_CROSSBAR_LABEL, IDC_SET_CROSSBAR, s->captureSizes, true);
}

// Follows the same steps as SelectCamera on the second video's size manager, whose crossbar inputs
// are only shown.
void CSettingDlg::SelectSecondCamera(BOOL force) {
    IConfDlg *s = Session();
    const HWND list = ::GetDlgItem(m_hWnd, IDC_SET2_CAMERA);
    const int devices = s ? s->captureSizesSecond.GetDeviceCount() : 0;
    if (!force && devices == 1 && Selection(list) == 1) {
        SelectData(list, previousSecondCamera);
        return;
    }
    secondCamera = static_cast<int>(SelectedData(list, -1));
    if (s && secondCamera >= 0 && secondCamera < devices)
        s->captureSizesSecond.ProbeCaptureSizes(secondCamera);
    FillSecondCaptureSizes();
    if (s)
        FillCrossbarInputs(IDC_SET2_CROSSBAR_LABEL, IDC_SET2_CROSSBAR, s->captureSizesSecond, false);
}

// The two videos never keep the same camera: the other list takes this one's previous choice
// (its "no camera" entry when that is not in it).
void CSettingDlg::OnCameraChange(bool second) {
    int &mine = second ? secondCamera : camera;
    // Kept because it becomes the other list's camera in a swap.
    const int before = mine;
    second ? SelectSecondCamera(FALSE) : SelectCamera(FALSE);
    (second ? previousSecondCamera : previousCamera) = mine;
    // Also the way out when SelectCamera or SelectSecondCamera put the selection back.
    if (mine == before)
        return;
    const HWND otherList = ::GetDlgItem(m_hWnd, second ? IDC_SET_CAMERA : IDC_SET2_CAMERA);
    // An empty list has nothing to swap, and -2 never equals a choice of -1, so two videos without
    // a camera are not taken for a clash.
    if (::SendMessageW(otherList, CB_GETCOUNT, 0, 0) <= 0 || SelectedData(otherList, -2) != mine)
        return;
    // With cameras 0 and 1, the main video on 0 and the second on 1, picking 1 for the main moves
    // the second to 0.
    if (!SelectData(otherList, before))
        ::SendMessageW(otherList, CB_SETCURSEL, 1, 0);
    // Forced, because the ordinary path would send a single-device list back from its no-camera
    // entry and undo the swap.
    second ? SelectCamera(TRUE) : SelectSecondCamera(TRUE);
    (second ? previousCamera : previousSecondCamera) = second ? camera : secondCamera;
}

// The probe runs on a thread of its own: a silent port keeps it for its whole wait, and the
// dialog keeps taking input meanwhile. Both port lists wait for the answer.
void CSettingDlg::OnComPortChange(UINT listId) {
    const int entry =
        static_cast<int>(::SendDlgItemMessageW(m_hWnd, static_cast<int>(listId), CB_GETCURSEL, 0, 0));
    // One test at a time. The flag is read and written on the window's thread only, so it needs no
    // lock.
    if (entry < 0 || probing)
        return;
    IConfDlg *s = Session();
    if (s && !s->camControlPad)
        s->ShowCamControl();
    for (UINT id : {IDC_SET_COMPORT, IDC_SET2_COMPORT})
        ::EnableWindow(::GetDlgItem(m_hWnd, static_cast<int>(id)), FALSE);
    // The previous thread has posted its answer but is still joinable, and assigning a new thread
    // over it would end the program.
    if (probe.joinable())
        probe.join();
    probing = true;
    // The thread gets copies of the handle and the port and touches no member of the dialog; its
    // result comes back through the message queue.
    const HWND window = m_hWnd;
    // Entry 2 is COM3.
    const auto port = static_cast<uint16_t>(entry + 1);
    probe = std::thread([window, port] {
        CSonyCam camera;
        const BOOL answered = camera.Connect(port);
        // Closed before the answer is posted, so the port is free again when the session is told
        // to use it.
        camera.ClosePort();
        ::PostMessageW(window, kMsgSerialAnswer, port, answered);
    });
}

// Runs on the window's thread when the probe's message arrives: frees both port lists, hands an
// answering port to the session and keeps the result for ReadChoices. serialAnswered needs the
// session's acceptance too, not just a reply.
void CSettingDlg::OnSerialAnswer(uint16_t port, BOOL answered) {
    probing = false;
    for (UINT id : {IDC_SET_COMPORT, IDC_SET2_COMPORT})
        ::EnableWindow(::GetDlgItem(m_hWnd, static_cast<int>(id)), TRUE);
    IConfDlg *s = Session();
    // The session's own serial camera takes the port that answered.
    serialAnswered = answered && s && s->myChannel >= 0 &&
                     s->SetCamControlTarget(static_cast<WORD>(s->myChannel), static_cast<WORD>(port - 1));
    // The port is kept even when nothing answered; serialAnswered goes along with it in the
    // choices.
    serialPort = port;
    AddLog(LOG_INFO, L"[CSettingDlg] serial camera on COM%u: %s", port,
           serialAnswered ? L"answered" : L"silent");
    if (serialAnswered && s)
        s->ShowMessageModal(s->LoadText(L"IDMS_SET_SONYCAM"), 1, 0, CInfoDlg2::kModal, m_hWnd);
}

// Shows each video's rate controls as usable or greyed. A video's controls are usable only while
// its camera state has a type other than 0.
void CSettingDlg::EnableFrameRateControls(BOOL enable) {
    IConfDlg *s = Session();
    if (!m_hWnd || !s)
        return;
    // Outside document rooms, a user with the control right gets the controls whatever the caller
    // passed.
    if (!s->IsDocumentRoom() && s->HasControlRight(0xFFFF))
        enable = TRUE;
    // The range is set before any position, as the positions shown below must fall within it.
    const int top = static_cast<int>(s->frameRateMax);
    slider.SetRange(1, top);
    secondSlider.SetRange(1, top);
    const bool mainOff = !enable || s->camState.ownType == 0;
    // When the controls should be on but there is no main video window, they are left untouched;
    // switching them off needs no window.
    if (mainOff || s->myVideo) {
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SET_FRAME_VALUE), mainOff ? SW_HIDE : SW_SHOWNA);
        for (UINT id : {IDC_SET_FRAME_SLIDER, IDC_SET_COMPORT, IDC_SET_REVERSE})
            ::EnableWindow(::GetDlgItem(m_hWnd, static_cast<int>(id)), mainOff ? FALSE : TRUE);
        for (UINT id : {IDC_SET_COMPORT_LABEL, IDC_SET_FRAME_LABEL, IDC_SET_CAPSIZE_LABEL})
            SetLabelColour(id, mainOff ? kGrey : kBlack);
        if (!mainOff) {
            frameRate = s->framerate;
            ShowFrameRate(s->framerate);
        }
    }
    const bool secondOn = enable && s->camState2.ownType != 0;
    // The same rule for the second video: on without a window changes nothing.
    if (secondOn && !s->secondVideo)
        return;
    const bool show = secondOn && s->secondVideo->sender;
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SET2_FRAME_VALUE), show ? SW_SHOWNA : SW_HIDE);
    for (UINT id : {IDC_SET2_FRAME_SLIDER, IDC_SET2_COMPORT, IDC_SET2_REVERSE})
        ::EnableWindow(::GetDlgItem(m_hWnd, static_cast<int>(id)), show ? TRUE : FALSE);
    for (UINT id :
         {IDC_SET2_COMPORT_LABEL, IDC_SET2_FRAME_LABEL, IDC_SET2_CAPSIZE_LABEL, IDC_SET2_BITRATE_LABEL})
        SetLabelColour(id, show ? kBlack : kGrey);
    if (show) {
        secondFrameRate = s->framerateSecond;
        ShowSecondFrameRate(s->framerateSecond);
    }
}

void CSettingDlg::SetLabelColour(UINT id, COLORREF colour) {
    // A lookup that adds no empty entry for an id without a label. The label must be redrawn by
    // hand because the new colour alone does not repaint it.
    auto it = labels.find(id);
    if (it != labels.end() && it->second) {
        it->second->SetTextColor(colour);
        ::InvalidateRect(it->second->m_hWnd, nullptr, TRUE);
    }
}

// A change from outside also becomes the dialog's value, so OK does not undo it.
void CSettingDlg::ShowFrameRate(WORD fps) {
    // Stored before the window test, so a rate set while there is no window is not lost. Dragging
    // the slider comes through here as well.
    frameRate = fps;
    if (!m_hWnd)
        return;
    slider.SetPos(fps);
    if (labels[IDC_SET_FRAME_VALUE])
        labels[IDC_SET_FRAME_VALUE]->SetText(classlib::Format(L"%d %s", fps, frameRateUnit.c_str()).c_str());
}

void CSettingDlg::ShowSecondFrameRate(WORD fps) {
    secondFrameRate = fps;
    if (!m_hWnd)
        return;
    secondSlider.SetPos(fps);
    if (labels[IDC_SET2_FRAME_VALUE])
        labels[IDC_SET2_FRAME_VALUE]->SetText(classlib::Format(L"%d %s", fps, frameRateUnit.c_str()).c_str());
}

void CSettingDlg::UpdateShareAreaEnable() {
    IConfDlg *s = Session();
    if (!m_hWnd || !s)
        return;
    // The share area cannot be changed while the local user is the one sharing the desktop.
    const bool sharing = s->desktopSharer == s->localUser.userIndex;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SET_AREA), sharing ? FALSE : TRUE);
}

// Dragging updates the number and the stored rate at once, but the session gets the rate only with
// OK.
void CSettingDlg::OnSliderMoving(UINT id, int position) {
    if (id == IDC_SET_FRAME_SLIDER)
        ShowFrameRate(static_cast<WORD>(position));
    else if (id == IDC_SET2_FRAME_SLIDER)
        ShowSecondFrameRate(static_cast<WORD>(position));
}

// Changes nothing but the text of the folder field; ReadChoices reads it back from there.
void CSettingDlg::OnBrowseFolder() {
    const std::wstring title = Text(L"IDS_SETTING_FOLDERFIND");
    BROWSEINFOW info{};
    info.hwndOwner = m_hWnd;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseCallback;
    // The callback uses this pointer while the dialog is open; that works because the call returns
    // only when the dialog has closed and folderAtOpen does not change meanwhile.
    info.lParam = reinterpret_cast<LPARAM>(folderAtOpen.c_str());
    // Null when the user cancels. Otherwise the item list belongs to the caller and is freed
    // below, whether or not it converts to a path.
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
    if (!chosen)
        return;
    // SHGetPathFromIDListW expects a buffer of at least MAX_PATH characters. Items that are not
    // file system folders fail and leave the field as it was.
    wchar_t path[MAX_PATH] = {};
    if (::SHGetPathFromIDListW(chosen, path))
        ::SetDlgItemTextW(m_hWnd, IDC_SET_FOLDER, path);
    ::CoTaskMemFree(chosen);
}

// Takes a snapshot of the whole dialog without changing anything. Values that followed events,
// such as cameras, rates and the serial port, come from the fields, the rest straight from the
// controls.
SettingChoices CSettingDlg::ReadChoices() const {
    IConfDlg *s = Session();
    SettingChoices c;
    const HWND w = m_hWnd;
    c.autoMicOn = Checked(w, IDC_SET_AUTOMICON);
    c.autoSelectMic = Checked(w, IDC_SET_AUTOSELECTMIC);
    c.micBoost = Checked(w, IDC_SET_MICBOOST);
    c.micBoostAtOpen = micBoostAtOpen;
    c.micBoostSupported = micBoostSupported;
    c.masterVolume = Checked(w, IDC_SET_MASTERVOLUME);
    c.autoMicLevel = Checked(w, IDC_SET_AUTOMICLEVEL);
    const HWND mics = ::GetDlgItem(w, IDC_SET_MIC), speakers = ::GetDlgItem(w, IDC_SET_SPEAKER);
    // Devices are passed on by name, as their positions can change when one is plugged in or out.
    c.micName = ItemText(mics, Selection(mics));
    c.speakerName = ItemText(speakers, Selection(speakers));
    // Without lists to choose from, the devices in use stay.
    if (::SendMessageW(mics, CB_GETCOUNT, 0, 0) <= 0 && parent)
        c.micName = parent->savedMicName;
    if (::SendMessageW(speakers, CB_GETCOUNT, 0, 0) <= 0 && parent)
        c.speakerName = parent->savedSpeakerName;
    c.camera = camera;
    c.secondCamera = secondCamera;
    c.deviceCount = s ? s->captureSizes.GetDeviceCount() : 0;
    c.secondDeviceCount = s ? s->captureSizesSecond.GetDeviceCount() : 0;
    const HWND cameras = ::GetDlgItem(w, IDC_SET_CAMERA);
    c.cameraText = TrimBlanks(ItemText(cameras, Selection(cameras)));
    c.frameRate = frameRate;
    c.secondFrameRate = secondFrameRate;
    // -1 says that nothing is selected, which is also what an empty list gives.
    c.crossbar = static_cast<int>(SelectedData(::GetDlgItem(w, IDC_SET_CROSSBAR), -1));
    c.captureSize = static_cast<int>(SelectedData(::GetDlgItem(w, IDC_SET_CAPSIZE), -1));
    c.serialPort = serialPort;
    c.serialAnswered = serialAnswered;
    c.cameraTypeAtOpen = cameraTypeAtOpen;
    c.reverse = Checked(w, IDC_SET_REVERSE);
    c.deinterlace = Checked(w, IDC_SET_DEINTERLACE);
    c.dualMonitor = Checked(w, IDC_SET_DUALMONITOR);
    c.nameVisible = Checked(w, IDC_SET_NAMEVISIBLE);
    c.secondCaptureSize = static_cast<int>(SelectedData(::GetDlgItem(w, IDC_SET2_CAPSIZE), -1));
    // Here the position itself is the value, as the list was filled in the order of the setting.
    c.secondBitrate = Selection(::GetDlgItem(w, IDC_SET2_BITRATE));
    c.reverseSecond = Checked(w, IDC_SET2_REVERSE);
    c.deinterlaceSecond = Checked(w, IDC_SET2_DEINTERLACE);
    c.nameVisibleSecond = Checked(w, IDC_SET2_NAMEVISIBLE);
    c.folder = WindowText(::GetDlgItem(w, IDC_SET_FOLDER));
    c.folderAtOpen = folderAtOpen;
    c.shareArea = Selection(::GetDlgItem(w, IDC_SET_AREA));
    c.scaleBig = Checked(w, IDC_SET_SCALEBIG);
    c.quality = Selection(::GetDlgItem(w, IDC_SET_QUALITY));
    return c;
}

void CSettingDlg::OnOK() {
    IConfDlg *s = Session();
    // Without a session or a parent there is nothing to apply to, so OK only closes.
    if (!s || !parent) {
        DestroyWindow();
        return;
    }
    CSessionSettingsHost host(*s, *parent);
    // When the choices are not accepted the dialog stays open with everything the user entered.
    if (ApplySettingChoices(ReadChoices(), host)) {
        AddLog(LOG_INFO, L"[CSettingDlg::OnOK] applied");
        DestroyWindow();
    }
}

void CSettingDlg::OnCancel() {
    DestroyWindow();
}

BOOL CSettingDlg::PreTranslateMessage(MSG *msg) {
    // A press on a slider skips the base classes' handling and goes straight to the slider.
    if (msg->message == WM_LBUTTONDOWN && (msg->hwnd == slider.m_hWnd || msg->hwnd == secondSlider.m_hWnd))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        // Enter is swallowed so that it does not press the default button and apply half-made
        // choices.
        if (msg->wParam == VK_RETURN)
            return TRUE;
        // These two keys get only the plain dialog handling and bypass CVLConfDialog's.
        if (msg->wParam == VK_ESCAPE || msg->wParam == 'V')
            return CDialog::PreTranslateMessage(msg);
    }
    return CVLConfDialog::PreTranslateMessage(msg);
}

void CSettingDlg::OnPaint() {
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint also mark the area as drawn; without them Windows would keep sending
    // WM_PAINT.
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int top = 0;
    if (picturesLoaded) {
        titleLeft.Draw(dc, 0, 0);
        const int rightX = client.right - titleRight.width;
        // The middle picture is stretched over the space between the two ends and is skipped when
        // they already meet.
        if (rightX > titleLeft.width)
            titleMiddle.Draw(dc, titleLeft.width, 0, rightX - titleLeft.width, titleMiddle.height);
        titleRight.Draw(dc, rightX, 0);
        top = titleLeft.height;
    }
    // Starts below the title strip, or at the top when the pictures are missing.
    RECT body{0, top, client.right, client.bottom};
    classlib::UniqueBrush fill(::CreateSolidBrush(RGB(246, 246, 246)));
    ::FillRect(dc, &body, fill.Get());
    classlib::UniqueBrush border(::CreateSolidBrush(RGB(112, 129, 161)));
    ::FrameRect(dc, &client, border.Get());
    classlib::UniquePen framePen(::CreatePen(PS_SOLID, 1, RGB(210, 210, 210)));
    // The old pen goes back before framePen is deleted at the end, since a pen must not be deleted
    // while selected.
    const HGDIOBJ old = ::SelectObject(dc, framePen.Get());
    for (int g = 0; g < 4; ++g) {
        if (!layout.groupShown[g])
            continue;
        const RECT &f = layout.frames[g];
        // The frame is one open line: from x 20 left, round the box and back along the top to
        // titleEnd. A title 80 pixels wide ends it at 115, and the gap between 20 and 115 holds
        // the title.
        const int titleEnd = TextWidth(kGroupTitles[g]) + 35;
        const POINT edges[] = {{20, f.top},         {f.left, f.top},  {f.left, f.bottom},
                               {f.right, f.bottom}, {f.right, f.top}, {titleEnd, f.top}};
        ::Polyline(dc, edges, 6);
    }
    ::SelectObject(dc, old);
    ::EndPaint(m_hWnd, &paint);
}

// True means handled, with the answer in `result`; whatever falls out of the switch, including the
// OK and Cancel buttons, goes on to the base class.
bool CSettingDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    case WM_LBUTTONDOWN:
        // The body drags the window, as a caption would.
        ::ReleaseCapture();
        ::SendMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
        result = 0;
        return true;
    // The slider sends its control id in wParam and the new position in lParam.
    case CBitmapSlider::kMsgMoving:
        OnSliderMoving(static_cast<UINT>(wParam), static_cast<int>(lParam));
        result = 0;
        return true;
    case kMsgSerialAnswer:
        OnSerialAnswer(static_cast<uint16_t>(wParam), static_cast<BOOL>(lParam));
        result = 0;
        return true;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IDC_SET_CLOSE && code == BN_CLICKED) {
            OnCancel();
            return true;
        }
        if (id == IDC_SET_FOLDER_PICK && code == BN_CLICKED) {
            OnBrowseFolder();
            return true;
        }
        // The other lists need no handling here; a camera or port choice is acted on at once
        // because other controls depend on it.
        if (code == CBN_SELCHANGE) {
            switch (id) {
            case IDC_SET_COMPORT:
            case IDC_SET2_COMPORT:
                OnComPortChange(id);
                return true;
            case IDC_SET_CAMERA:
                OnCameraChange(false);
                return true;
            case IDC_SET2_CAMERA:
                OnCameraChange(true);
                return true;
            default:
                break; // the speaker and microphone choices are read at OK
            }
        }
        break;
    }
    default:
        break;
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}

// The last call for this window, so the parent's traces of the dialog are cleared here: its
// pointer, but only if it still points to this dialog, and the check mark on the menu item.
void CSettingDlg::PostNcDestroy() {
    if (parent) {
        if (parent->settingDlg == this)
            parent->settingDlg = nullptr;
        if (parent->menu)
            ::CheckMenuItem(parent->menu, kSettingsItem, MF_BYCOMMAND | MF_UNCHECKED);
    }
    // Must stay the last step, because no member may be touched after it. The destructor then
    // waits for a port test that is still running.
    if (ownsItself)
        delete this;
}

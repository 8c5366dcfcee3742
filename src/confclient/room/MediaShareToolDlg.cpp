/*
 * Runs the media-share tool bar: clicks and slider moves become numbered kMediaShareCmd messages
 * to the sender window, and results come back under the same message into OnMediaResult. Two
 * records are in play: the session's mediaShare, which holds the shared state, and info, the bar's
 * own copy, whose position is counted on with the local clock. OnMediaResult brings info in line
 * with the session's record and then refreshes the texts, sliders and buttons. The play, pause,
 * stop, mute and slider handlers return at once while inputEnabled is FALSE; UpdateControls sets
 * that flag from the user's media-share right.
 */
#include "MediaShareToolDlg.h"

#include "board/WindowKit.h"
#include "media/SVideoDlg.h"
#include "room/RoomControls.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/InfoDlg2.h"

#include "classlib/Format.h"
#include "classlib/WinApp.h"

#include <commdlg.h>

#include <algorithm>
#include <cwctype>
#include <vector>

namespace {

// The record's first word holds a position-jump mark in bit 0, mute in bit 1, the play state in
// bits 2 and 3 (0 stopped, 1 paused, 2 playing), the position in seconds in bits 4 to 19 and the
// volume in bits 20 to 26. For example, 0x032003C8 reads as playing, second 60, volume 50.
constexpr uint32_t kPlayBits = 3u << 2;
constexpr uint32_t kPositionBits = 0xFFFFu << 4;
constexpr uint32_t kVolumeBits = 0x7Fu << 20;
constexpr COLORREF kFrame = RGB(164, 185, 214);
// The media files offered when the room's policy is 3 (audio and video) or audio only.
constexpr wchar_t kVideoPatterns[] = L"*.avi;*.mp4;*.wmv;*.mpg;*.mpeg;*.asf";
constexpr wchar_t kAudioPatterns[] = L"*.mp3;*.wav;*.wma";

uint32_t PlayOf(uint32_t word) {
    return (word & kPlayBits) >> 2;
}
uint32_t PositionOf(uint32_t word) {
    return (word & kPositionBits) >> 4;
}
uint32_t VolumeOf(uint32_t word) {
    return (word & kVolumeBits) >> 20;
}

IConfDlg *Session() {
    return g_pConfDlg;
}

bool Player() {
    return Session() && Session()->playerMode;
}

// The channel must be tested for a negative value before the cast, since -1 would be looked up as
// channel 65535.
bool HasRight() {
    const IConfDlg *s = Session();
    return s && !s->playerMode && s->myChannel >= 0 && s->HasMediaShareRight(static_cast<WORD>(s->myChannel));
}

// Being the sharer is separate from having the right: the record's user index must be the local
// user's. UpdateControls asks for both before it enables play, pause and stop.
bool LocalSharer() {
    const IConfDlg *s = Session();
    return s && !s->playerMode && s->mediaShare.U16(4) == s->localUser.userIndex;
}

std::wstring FileNameOf(const S_MEDIASHAREINFO &r) {
    const std::u16string name = r.Text(8, 260);
    return std::wstring(name.begin(), name.end());
}

} // namespace

CMediaShareToolDlg::CMediaShareToolDlg(CRoomMediaShareViewDlg *pane)
    : CVLConfDialog(kTemplate, pane), owner(pane) {
    // Both records start at volume 50, the position OnInitDialog gives the slider, and the other
    // bits of the session's word are kept.
    if (IConfDlg *s = Session())
        s->mediaShare.SetU32(0, (s->mediaShare.U32(0) & ~kVolumeBits) | (50u << 20));
    info.Reset();
    info.SetU32(0, 50u << 20);
}

CMediaShareToolDlg::~CMediaShareToolDlg() {
    // The dialog's user slot is emptied first because DestroyWindow sends its closing messages
    // before it returns, while this object is already being torn down.
    if (m_hWnd) {
        ::SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
}

BOOL CMediaShareToolDlg::Create() {
    if (m_hWnd)
        return TRUE;
    // This comes before the dialog is created, because creation fails when a control in the
    // template names a window class that is not registered.
    EnsureRoomControlClasses();
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CMediaShareToolDlg] the tool bar could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CMediaShareToolDlg::OnInitDialog() {
    IConfDlg *s = Session();
    struct Piece {
        CBLPictureEx *picture;
        const wchar_t *file;
        UINT id;
    } pieces[] = {{&picLeft, L"mediashareCtrl_back_left.gif", 10599},
                  {&picMiddle, L"mediashareCtrl_back_middle.gif", 10600},
                  {&picRight, L"mediashareCtrl_back_right.gif", 10601}};
    for (const Piece &p : pieces)
        if (!LoadSkinPicture(*p.picture, p.file, p.id))
            AddLog(LOG_ERROR, L"[CMediaShareToolDlg] picture %s (%u) is missing", p.file, p.id);
    // The rows follow kIds: open, play, pause, stop. UpdateControls and Layout address the buttons
    // by these same indexes 0 to 3, so a change of order has to be made in all of them.
    static const UINT kImages[4][4] = {{10604, 10605, 10607, 10606},
                                       {10608, 10609, 10611, 10610},
                                       {10612, 10613, 10615, 10614},
                                       {10616, 10617, 10619, 10618}};
    static const UINT kIds[4] = {IDC_MS_OPEN, IDC_MS_PLAY, IDC_MS_PAUSE, IDC_MS_STOP};
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (const HWND control = ::GetDlgItem(m_hWnd, static_cast<int>(kIds[i]))) {
            buttons[i].SubclassWindow(control);
            buttons[i].SetBitmaps(kImages[i][0], kImages[i][1], kImages[i][2], kImages[i][3]);
        }
    }
    if (const HWND control = ::GetDlgItem(m_hWnd, IDC_MS_MUTE)) {
        muteButton.SubclassWindow(control);
        muteButton.SetPushMode(TRUE);
        SetMuteImages(FALSE);
        muteButton.SetCheck(BST_UNCHECKED);
    }
    if (const HWND control = ::GetDlgItem(m_hWnd, IDC_MS_SEEK)) {
        seekSlider.SubclassWindow(control);
        seekSlider.SetBitmaps(10386, 10387);
    }
    if (const HWND control = ::GetDlgItem(m_hWnd, IDC_MS_VOLUME)) {
        volumeSlider.SubclassWindow(control);
        volumeSlider.SetBitmaps(10388, 10387);
        volumeSlider.SetRange(0, 100, FALSE);
        volumeSlider.SetPos(50);
    }
    // Bit 2 of this option byte decides what OnViewModeChanged does: switch the sending on and
    // off, or play and pause the file.
    sendFollowsView = s && (s->confOption.U8(46) & 4u) != 0;
    // Title and time in black, in the session's default face at its default size.
    const int fontSize = s ? _wtoi(s->LoadText(L"IDS_DEFAULT_FONTSIZE").c_str()) : 0;
    const std::wstring face = s ? s->LoadText(L"IDS_DEFAULT_FONT") : std::wstring();
    for (const auto &[text, id] : {std::pair{&titleText, IDC_MS_TITLE}, std::pair{&timeText, IDC_MS_TIME}})
        if (const HWND control = ::GetDlgItem(m_hWnd, id)) {
            text->SubclassWindow(control);
            text->SetTextColor(RGB(0, 0, 0));
            text->SetFontWeight(fontSize, face.c_str(), 500, 0);
        }
    UpdateTimeDisplay();
    UpdateControls();
    // FALSE tells the dialog manager not to move the keyboard focus to a control of the bar.
    return FALSE;
}

BOOL CMediaShareToolDlg::PreTranslateMessage(MSG *msg) {
    // Key presses and mouse moves pass through CVLConfDialog; other messages skip its handling and
    // go straight to CDialog.
    if (msg->message == WM_KEYDOWN || msg->message == WM_MOUSEMOVE)
        return CVLConfDialog::PreTranslateMessage(msg);
    return CDialog::PreTranslateMessage(msg);
}

int CMediaShareToolDlg::StepVolume(int current, BOOL up) {
    return std::clamp(current + (up ? kVolumeStep : -kVolumeStep), 0, 100);
}

// The hours wrap at 24, but a 16-bit position never gets there: 3725 gives 01:02:05 and the
// largest value, 65535, gives 18:12:15.
std::wstring CMediaShareToolDlg::FormatTime(uint32_t seconds) {
    return classlib::Format(L"%02u:%02u:%02u", seconds / 3600u % 24u, seconds / 60u % 60u, seconds % 60u);
}

// A missing sender window gives 0, as a handler may too. A sent command returns the handler's
// answer, a posted one only whether it was queued, so an lParam that points to a local buffer must
// be sent, never posted.
LRESULT CMediaShareToolDlg::ToSender(WPARAM code, LPARAM lParam, bool post) {
    if (!sender || !sender->m_hWnd)
        return 0;
    if (post)
        return ::PostMessageW(sender->m_hWnd, kMediaShareCmd, code, lParam);
    return ::SendMessageW(sender->m_hWnd, kMediaShareCmd, code, lParam);
}

int CMediaShareToolDlg::SetVolume(UINT volume, BOOL up) {
    int value = static_cast<int>(std::min<UINT>(volume, 100));
    // For kOneStep the volume argument is no level: the new value is one step from the slider's
    // position, and the slider moves along. With a plain level the slider is left where it is.
    if (volume == kOneStep) {
        value = StepVolume(volumeSlider.GetPos(), up);
        volumeSlider.SetPos(value);
    }
    // The high word is 1 once the thumb is released and 0 while it is held, so a released slider
    // at 50 sends 0x10032.
    const LPARAM held = volumeSlider.IsThumbHeld() ? 0 : 1;
    ToSender(6, MAKELPARAM(value, held), false);
    return value;
}

void CMediaShareToolDlg::SelectBitrate(uint16_t index) {
    if (index >= kBitrateCount)
        return;
    // The choice is kept even without the right; OpenMediaFile sends it later, when the record has
    // no file yet.
    bitrateIndex = index;
    if (HasRight())
        ToSender(7, bitrates[index], true);
}

std::wstring CMediaShareToolDlg::ChooseFileDialog(const std::wstring &filter, const std::wstring &folder) {
    std::wstring nulls = filter;
    // The common dialog wants its filter parts separated by null characters and closed by two of
    // them, which the trailing "||" of the filter becomes.
    std::replace(nulls.begin(), nulls.end(), L'|', L'\0');
    std::vector<wchar_t> buffer(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = nulls.c_str();
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // Cancelling and failing both give an empty string, which OpenMediaFile takes as nothing to
    // open.
    return ::GetOpenFileNameW(&ofn) ? std::wstring(buffer.data()) : std::wstring();
}

void CMediaShareToolDlg::OpenMediaFile(const std::wstring &given) {
    IConfDlg *s = Session();
    if (!s || !HasRight()) {
        AddLog(LOG_INFO, L"[CMediaShareToolDlg] no media-share right (channel %d): no file is opened",
               s ? static_cast<int>(s->myChannel) : -1);
        return;
    }
    ended = FALSE;
    std::wstring path = given;
    if (path.empty()) {
        const std::wstring filter =
            (s->confOption.U8(46) & 3u) == 3u
                ? classlib::Format(L"All available files|%s;%s|Video files(%s)|%s|Audio files(%s)|%s||",
                                   kVideoPatterns, kAudioPatterns, kVideoPatterns, kVideoPatterns,
                                   kAudioPatterns, kAudioPatterns)
                : classlib::Format(L"All available files|%s|Audio files(%s)|%s||", kAudioPatterns,
                                   kAudioPatterns, kAudioPatterns);
        const std::wstring folder = mediaFolder.empty() ? s->savePath : mediaFolder;
        path = chooseFile ? chooseFile(filter, folder) : ChooseFileDialog(filter, folder);
        // The dialog ran a modal loop: the right may have gone meanwhile.
        if (path.empty() || !HasRight())
            return;
    }
    // An empty file name in the record means nothing is loaded, so the sender also gets the
    // volume, marked as released, and the chosen bitrate. These two are posted: in a sender on
    // this thread they are handled after command 3 below, unless its handler pumps messages.
    if (s->mediaShare.U16(8) == 0) {
        ToSender(6, 0x10000 | VolumeOf(s->mediaShare.U32(0)), true);
        ToSender(7, bitrates[bitrateIndex], true);
    }
    // Sent rather than posted, because the pointer is valid only as long as path is.
    ToSender(3, reinterpret_cast<LPARAM>(path.c_str()), false);
    // The folder is kept for the next file dialog, for dropped files as well: D:\music\a.mp3
    // leaves D:\music.
    const size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos && path.substr(0, slash) != mediaFolder)
        mediaFolder = path.substr(0, slash);
}

bool CMediaShareToolDlg::ExtensionAllowed(const std::wstring &path, uint32_t policy) {
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    // A name without a dot, or with its only dot in front such as ".mp3", has no extension to
    // judge. Policy 0 allows no file at all.
    if (policy == 0 || dot == std::wstring::npos || dot == 0)
        return false;
    std::wstring ext = name.substr(dot + 1);
    for (wchar_t &c : ext)
        c = static_cast<wchar_t>(::towlower(c));
    auto inList = [&](const wchar_t *patterns) {
        // The semicolons at both ends make the search match whole entries: "mp3" is found as
        // ";*.mp3;", while "mp" is not found inside "*.mp4".
        const std::wstring list = std::wstring(L";") + patterns + L";";
        return list.find(L";*." + ext + L";") != std::wstring::npos;
    };
    return inList(kAudioPatterns) || (policy == 3 && inList(kVideoPatterns));
}

void CMediaShareToolDlg::OpenDroppedFile(const std::wstring &path) {
    IConfDlg *s = Session();
    if (!s || s->playerMode)
        return;
    // The type is checked here and the right only in OpenMediaFile, so a wrong type brings a
    // message box while a missing right is just logged.
    if (!ExtensionAllowed(path, s->confOption.U8(46) & 3u)) {
        AddLog(LOG_INFO, L"[CMediaShareToolDlg] dropped %s is not a media file of this room", path.c_str());
        s->ShowMessageModal(s->LoadText(L"IDMS_BOARD_UNSUPPORT"), 1, 0, 0, m_hWnd);
        return;
    }
    OpenMediaFile(path);
}

void CMediaShareToolDlg::OnPlay() {
    if (!inputEnabled)
        return;
    IConfDlg *s = Session();
    ended = FALSE;
    // From now on OnViewModeChanged acts on the sender; before the first play it does nothing.
    started = TRUE;
    // Sending is switched on ahead of the play command, and only when at least one other user is
    // in the room.
    if (sender && sender->m_hWnd && s && s->roomUserCount >= 2)
        sender->EnableSending(TRUE);
    ToSender(2, 0, false);
    if (s && s->roomCtrl)
        s->roomCtrl->UpdateMediaShareMenu();
}

void CMediaShareToolDlg::OnPause() {
    if (!inputEnabled)
        return;
    ended = FALSE;
    ToSender(1, 0, false);
    if (Session() && Session()->roomCtrl)
        Session()->roomCtrl->UpdateMediaShareMenu();
}

void CMediaShareToolDlg::OnStop() {
    if (!inputEnabled)
        return;
    IConfDlg *s = Session();
    ended = FALSE;
    seekSlider.SetPos(0);
    ToSender(0, 0, false);
    if (s && s->roomCtrl) {
        s->roomCtrl->UpdateMediaShareMenu();
        s->roomCtrl->VoiceAllUsersOut();
    }
    if (s && s->roomFrame && s->roomFrame->m_hWnd)
        ::SetFocus(s->roomFrame->m_hWnd);
}

void CMediaShareToolDlg::OnMute() {
    if (!inputEnabled)
        return;
    // The push-mode button's own check state is the source here; the pictures and the command
    // follow it.
    muted = muteButton.GetCheck() == BST_CHECKED;
    SetMuteImages(muted);
    ToSender(5, muted ? 1 : 0, false);
    if (Session() && Session()->roomCtrl)
        Session()->roomCtrl->UpdateMediaShareMenu();
}

void CMediaShareToolDlg::SetMuteImages(BOOL mutedNow) {
    if (!muteButton.m_hWnd)
        return;
    if (mutedNow)
        muteButton.SetBitmaps(10637, 10638, 10640, 10637);
    else
        muteButton.SetBitmaps(10633, 10634, 10636, 10633);
}

LRESULT CMediaShareToolDlg::OnSliderMoved(WPARAM controlId) {
    if (!inputEnabled)
        return 0;
    // Moves with the thumb still held are passed over, so a drag sends a single seek at its end.
    // The position travels in the high word: second 90 is sent as 0x5A0000.
    if (controlId == IDC_MS_SEEK && !seekSlider.IsThumbHeld()) {
        if (sender && sender->m_hWnd) {
            ToSender(4, MAKELPARAM(0, seekSlider.GetPos()), false);
            ::SetFocus(sender->m_hWnd);
        }
    } else if (controlId == IDC_MS_VOLUME && !volumeSlider.IsThumbHeld()) {
        SetVolume(static_cast<UINT>(volumeSlider.GetPos()), FALSE);
    }
    return 0;
}

void CMediaShareToolDlg::OnViewModeChanged(int mode) {
    const IConfDlg *s = Session();
    if (!started || !s)
        return;
    // With sendFollowsView the file plays on and only its sending depends on view mode 2 and a
    // second user. Otherwise entering mode 2 plays the file and leaving it pauses, with the same
    // commands 2 and 1 that OnPlay and OnPause use.
    if (sendFollowsView) {
        if (sender && sender->m_hWnd)
            sender->EnableSending(mode == 2 && s->roomUserCount >= 2);
    } else if (sender && sender->m_hWnd) {
        ToSender(mode == 2 ? 2 : 1, 0, true);
    }
}

LRESULT CMediaShareToolDlg::OnMediaResult(WPARAM code, LPARAM l) {
    IConfDlg *s = Session();
    if (!s)
        return 1;
    S_MEDIASHAREINFO &r = s->mediaShare;
    // The play states are compared before the cases below overwrite info; afterwards the
    // difference would be gone.
    bool refreshControls = PlayOf(r.U32(0)) != PlayOf(info.U32(0));
    bool refreshTime = false, secondsAdded = false;
    if (code != 3 && l != 0)
        refreshControls = refreshTime = true;
    switch (code) {
    case 3:
        // The low word is 0 when loading failed, the high word when the format is not supported.
        // The low word is tested first, so 0 as a whole reports a failed load.
        if (LOWORD(l) == 0 || HIWORD(l) == 0) {
            s->ShowMessageModeless(
                0, s->LoadText(LOWORD(l) == 0 ? L"IDS_ERROR_LOADFAILED" : L"IDS_ERROR_NOSUPPORTFILE"), 1,
                m_hWnd, 0, 0);
            return 1;
        }
        if (s->roomCtrl)
            s->roomCtrl->UpdateMediaShareMenu();
        info = r;
        // A loaded file starts by itself, but only while inputEnabled is set, since OnPlay checks
        // it.
        OnPlay();
        refreshControls = true;
        break;
    case 9:
        info = r;
        if (owner)
            owner->RefitViews();
        // Forgetting the cached title makes the next UpdateTimeDisplay write it again, as long as
        // the new name is not empty.
        strTitle.clear();
        seekSlider.SetRange(0, r.U16(6), FALSE);
        seekSlider.SetPos(static_cast<int>(PositionOf(r.U32(0))));
        volumeSlider.SetPos(static_cast<int>(VolumeOf(r.U32(0))));
        refreshControls = true;
        break;
    case 2:
        timeBase = tick();
        refreshControls = true;
        break;
    case 10:
        // The flag is set before UpdateControls so that a user with the right sees the play button
        // even if the record still says playing. OnStop then clears it, provided the bar takes
        // input.
        ended = TRUE;
        UpdateControls();
        OnStop();
        break;
    case 0:
        if (owner)
            owner->RefitViews();
        timeBase = tick();
        // The position is cleared in the session's record before the copy, so both records start
        // again from second 0.
        r.SetU32(0, r.U32(0) & ~kPositionBits);
        info = r;
        seekSlider.SetRange(0, r.U16(6), FALSE);
        seekSlider.SetPos(0);
        SetMuteImages((r.U32(0) & 2u) != 0);
        refreshControls = true;
        break;
    case 8: {
        const uint32_t rw = r.U32(0);
        uint32_t iw = info.U32(0);
        // Mute and volume are carried over one by one, and only where the two words differ, so
        // that the position counted locally in info survives.
        if ((rw ^ iw) & 2u) {
            SetMuteImages((rw & 2u) != 0);
            muteButton.SetCheck((rw & 2u) ? BST_CHECKED : BST_UNCHECKED);
            iw = (iw & ~2u) | (rw & 2u);
        }
        if ((rw ^ iw) & kVolumeBits) {
            volumeSlider.SetPos(static_cast<int>(VolumeOf(rw)));
            iw = (iw & ~kVolumeBits) | (rw & kVolumeBits);
        }
        bool onlyLast = false;
        // Bit 0, or a nonzero l, says that the record's position counts and replaces the local
        // one.
        if ((rw & 1u) || l != 0) {
            if ((rw & 1u) && s->roomCtrl)
                s->roomCtrl->VoiceAllUsersOut();
            // The mark is taken off the session's record so that the same jump is not carried out
            // again on the next call.
            r.SetU32(0, rw & ~1u);
            iw = (iw & ~(kPositionBits | 1u)) | (rw & (kPositionBits | 1u));
            timeBase = tick();
            seekSlider.SetPos(static_cast<int>(PositionOf(rw)));
            refreshTime = true;
            // When the play state changed along with the jump, the clock step below is skipped
            // this time and info takes over the new state on a later call.
            onlyLast = PlayOf(rw) != PlayOf(iw);
        }
        info.SetU32(0, iw);
        if (!onlyLast) {
            switch (PlayOf(r.U32(0))) {
            case 2:
                if (PlayOf(iw) == 2) {
                    const DWORD now = tick();
                    // Unsigned subtraction stays right when the tick counter wraps. Only full
                    // seconds count: 2700 ms add 2 to the position.
                    const uint32_t whole = (now - timeBase) / 1000u;
                    if (whole) {
                        // Advancing by full seconds instead of to the current tick keeps the
                        // remainder: the 700 ms left of 2700 count towards the next second.
                        timeBase += whole * 1000u;
                        // The position saturates at the record's largest value instead of wrapping.
                        const uint32_t position = std::min<uint32_t>(PositionOf(iw) + whole, 0xFFFFu);
                        info.SetU32(0, (iw & ~kPositionBits) | (position << 4));
                        secondsAdded = true;
                    }
                } else {
                    timeBase = tick();
                }
                break;
            case 1:
                // The base moves along while paused, so that the length of the pause is not added
                // to the position when playing resumes.
                timeBase = tick();
                break;
            default:
                // Without playing or pausing there is no position, so both records lose it
                // together with the play bits.
                r.SetU32(0, r.U32(0) & ~(kPlayBits | kPositionBits));
                info.SetU32(0, info.U32(0) & ~(kPlayBits | kPositionBits));
                timeBase = tick();
                break;
            }
            // A new play state or another file replaces the whole copy, so the locally counted
            // position gives way to the record's.
            if (PlayOf(r.U32(0)) != PlayOf(info.U32(0)) || FileNameOf(r) != FileNameOf(info)) {
                info = r;
                refreshTime = true;
            }
        }
        break;
    }
    default:
        break;
    }
    // Users with the right, and player mode, get the display refreshed on each result; others only
    // when the time was taken over or a second was added.
    if (refreshTime || secondsAdded || HasRight() || Player())
        UpdateTimeDisplay();
    if (refreshControls)
        UpdateControls();
    return 1;
}

void CMediaShareToolDlg::UpdateTimeDisplay() {
    IConfDlg *s = Session();
    if (!s)
        return;
    const S_MEDIASHAREINFO &r = s->mediaShare;
    const bool sharer = LocalSharer();
    const std::wstring title = FileNameOf(r);
    if (title != strTitle) {
        strTitle = title;
        if (m_hWnd)
            ::SetDlgItemTextW(m_hWnd, IDC_MS_TITLE, title.c_str());
    }
    // The sharer reads the session's record and, once the file has ended, its full length, so that
    // the display finishes at the end. Others read info, which their own clock advances between
    // updates.
    const uint32_t position = !sharer ? PositionOf(info.U32(0)) : ended ? r.U16(6) : PositionOf(r.U32(0));
    const std::wstring time = FormatTime(position) + L" / " + FormatTime(r.U16(6));
    // The text is written only when it differs, which spares the label a repaint on each call
    // within the same second.
    if (time != strTime) {
        strTime = time;
        if (m_hWnd)
            ::SetDlgItemTextW(m_hWnd, IDC_MS_TIME, time.c_str());
    }
    // A held thumb is left alone, or the display would pull it away from the user in the middle of
    // a drag.
    if (!seekSlider.IsThumbHeld())
        seekSlider.SetPos(static_cast<int>(position));
}

void CMediaShareToolDlg::UpdateControls() {
    IConfDlg *s = Session();
    if (!s || !s->roomUsers)
        return;
    const uint32_t word = s->mediaShare.U32(0);
    const bool playing = PlayOf(word) == 2;
    if (Player() || !HasRight()) {
        inputEnabled = FALSE;
        for (CHBitmapButton &b : buttons)
            b.SetInputEnabled(FALSE);
        // These buttons stay enabled as windows although their input is switched off; a command
        // that still arrives is stopped by the inputEnabled check in its handler.
        for (size_t i = 1; i < buttons.size(); ++i)
            if (buttons[i].m_hWnd)
                ::EnableWindow(buttons[i].m_hWnd, TRUE);
        if (muteButton.m_hWnd) {
            muteButton.Enable(FALSE);
            muteButton.SetHandCursor(FALSE);
        }
        if (seekSlider.m_hWnd)
            ::EnableWindow(seekSlider.m_hWnd, FALSE);
        if (volumeSlider.m_hWnd)
            ::EnableWindow(volumeSlider.m_hWnd, FALSE);
    } else {
        inputEnabled = TRUE;
        for (CHBitmapButton &b : buttons)
            b.SetInputEnabled(TRUE);
        // Having the right is enough for opening a file; the other controls also need a file name
        // in the record and the local user as its sharer. Seeking further needs the file to be
        // playing, and stopping a state other than stopped.
        const bool usable = s->mediaShare.U16(8) != 0 && LocalSharer();
        if (muteButton.m_hWnd) {
            muteButton.SetHandCursor(TRUE);
            muteButton.Enable(usable);
        }
        if (seekSlider.m_hWnd)
            ::EnableWindow(seekSlider.m_hWnd, usable && playing);
        if (volumeSlider.m_hWnd)
            ::EnableWindow(volumeSlider.m_hWnd, usable);
        if (buttons[0].m_hWnd)
            ::EnableWindow(buttons[0].m_hWnd, TRUE);
        if (buttons[1].m_hWnd)
            ::EnableWindow(buttons[1].m_hWnd, usable);
        if (buttons[2].m_hWnd)
            ::EnableWindow(buttons[2].m_hWnd, usable);
        if (buttons[3].m_hWnd)
            ::EnableWindow(buttons[3].m_hWnd, usable && PlayOf(word) != 0);
    }
    // Play and pause share one place, so exactly one of them is shown. After the end a user with
    // the right gets play, even while the record still says playing.
    const bool showPause = playing && !(HasRight() && ended);
    if (buttons[1].m_hWnd)
        ::ShowWindow(buttons[1].m_hWnd, showPause ? SW_HIDE : SW_SHOWNA);
    if (buttons[2].m_hWnd)
        ::ShowWindow(buttons[2].m_hWnd, showPause ? SW_SHOWNA : SW_HIDE);
    // Applies to receivers only: another user is named as sharer, since 0xFFFF stands for none,
    // and that user's file is stopped.
    if (PlayOf(word) == 0 && s->mediaShare.U16(4) != 0xFFFF && !LocalSharer() && owner)
        owner->RefitReceiver(FALSE);
    if (m_hWnd && ::IsWindowVisible(m_hWnd))
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CMediaShareToolDlg::Layout(int cx) {
    // WM_SIZE can come before OnInitDialog has attached the controls; nothing is placed until all
    // seven are there.
    if (!buttons[0].m_hWnd || !buttons[1].m_hWnd || !buttons[2].m_hWnd || !buttons[3].m_hWnd ||
        !muteButton.m_hWnd || !seekSlider.m_hWnd || !volumeSlider.m_hWnd)
        return;
    const bool playing = Session() && PlayOf(Session()->mediaShare.U32(0)) == 2;
    // A negative width or height means "keep the current one", so computed widths below are held
    // at 0 or more; a negative result would otherwise leave the old width in place.
    auto move = [](HWND w, int x, int y, int width = -1, int height = -1) {
        RECT r{};
        ::GetWindowRect(w, &r);
        ::SetWindowPos(w, nullptr, x, y, width < 0 ? r.right - r.left : width,
                       height < 0 ? r.bottom - r.top : height, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    move(buttons[0].m_hWnd, 6, 11);
    const int playX = buttons[0].GetBitmapWidth() + 9;
    move(buttons[1].m_hWnd, playX, 11);
    move(buttons[2].m_hWnd, playX, 11);
    ::ShowWindow(buttons[1].m_hWnd, playing ? SW_HIDE : SW_SHOWNA);
    ::ShowWindow(buttons[2].m_hWnd, playing ? SW_SHOWNA : SW_HIDE);
    move(buttons[3].m_hWnd, playX + buttons[1].GetBitmapWidth() + 3, 11);
    move(::GetDlgItem(m_hWnd, IDC_MS_TIME), 125, 29, 118, 18);
    move(::GetDlgItem(m_hWnd, IDC_MS_TITLE), 262, 29, std::max(0, cx - 260), 18);
    move(volumeSlider.m_hWnd, cx - 70, 9);
    // The right-hand group is placed from the right edge and the seek slider takes what is left:
    // with cx = 600 and a 20-pixel mute picture, mute is at 506 and the slider runs from 125 to
    // 496.
    const int muteX = cx - muteButton.GetBitmapWidth() - 74;
    move(muteButton.m_hWnd, muteX, 2);
    RECT seek{};
    ::GetWindowRect(seekSlider.m_hWnd, &seek);
    move(seekSlider.m_hWnd, 125, 9, std::max(0, muteX - 135), seek.bottom - seek.top);
    // A length of 0 is skipped, which leaves the slider's range as it was.
    if (Session() && Session()->mediaShare.U16(6))
        seekSlider.SetRange(0, Session()->mediaShare.U16(6), FALSE);
    if (::IsWindowVisible(m_hWnd))
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void DrawMediaShareFrame(HWND window, HDC dc) {
    RECT client{};
    ::GetClientRect(window, &client);
    const HBRUSH frame = ::CreateSolidBrush(kFrame);
    ::FrameRect(dc, &client, frame);
    ::DeleteObject(frame);
}

void CMediaShareToolDlg::EraseBackground(HDC dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The children are cut out before the pictures are drawn. The middle picture fills the whole
    // bar, so the two ends have to come after it, and the frame last of all.
    ExcludeVisibleChildren(m_hWnd, dc);
    picMiddle.Draw(dc, 0, 0, client.right, client.bottom);
    picLeft.Draw(dc, 0, 0);
    picRight.Draw(dc, client.right - picRight.width, 0);
    DrawMediaShareFrame(m_hWnd, dc);
}

bool CMediaShareToolDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    // Only the colour request of static controls is passed back to them, so that the title and
    // time labels can apply their own text colour.
    if (message == WM_CTLCOLORSTATIC && classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_MS_OPEN:
            if (inputEnabled)
                OpenMediaFile(std::wstring());
            else
                AddLog(LOG_INFO, L"[CMediaShareToolDlg] Open ignored: the tool bar takes no input");
            result = 0;
            return true;
        case IDC_MS_PLAY:
            OnPlay();
            result = 0;
            return true;
        case IDC_MS_PAUSE:
            OnPause();
            result = 0;
            return true;
        case IDC_MS_STOP:
            OnStop();
            result = 0;
            return true;
        case IDC_MS_MUTE:
            OnMute();
            result = 0;
            return true;
        case IDM_RC_MEDIA_PREVIOUS:
        case IDM_RC_MEDIA_NEXT:
            // Command 11 carries the direction: 1 for the previous file, 2 for the next.
            if (inputEnabled)
                ToSender(11, LOWORD(wParam) == IDM_RC_MEDIA_PREVIOUS ? 1 : 2, false);
            result = 0;
            return true;
        default:
            break;
        }
        break;
    case kMediaShareCmd:
        result = OnMediaResult(wParam, lParam);
        return true;
    case CBitmapSlider::kMsgMoved:
        result = OnSliderMoved(wParam);
        return true;
    case WM_SIZE:
        Layout(LOWORD(lParam));
        break;
    case WM_ERASEBKGND:
        EraseBackground(reinterpret_cast<HDC>(wParam));
        result = TRUE;
        return true;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command itself, so they are masked off before
        // comparing. Swallowing SC_CLOSE keeps the bar from being closed through the system
        // command.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            result = 0;
            return true;
        }
        break;
    default:
        break;
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}

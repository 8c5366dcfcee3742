/*
 * Shows the audio and video settings of one target and passes the user's changes on as a byte
 * record. The controls start disabled; OnReply accepts a record for this target, and
 * SetAudioStatus stores it in values and enables the controls whose bytes are usable. Each click
 * or slider move then changes one byte of values, and SendSetting hands a copy of the whole record
 * to relay. The object deletes itself in PostNcDestroy, so it has to be made with new.
 */
#include "room/SettingDlgQuick.h"

#include "room/RoomControls.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"

namespace {
// The on and off values of the record's switch bytes. Other values count as neither, and talk has
// a further case, 1, with the off pictures and a disabled microphone slider.
constexpr uint8_t kOn = 2, kOff = 3;

bool Valid23(uint8_t v) {
    return v == kOn || v == kOff;
}
} // namespace

CSettingDlg_Quck::CSettingDlg_Quck(const std::wstring &who, classlib::CWnd *parent)
    : CDialog(kTemplate, parent), name(who) {}

// Covers deletion while the window still exists. DWLP_USER is cleared first, so messages sent
// during DestroyWindow find nothing in that slot while the object is being torn down.
CSettingDlg_Quck::~CSettingDlg_Quck() {
    if (m_hWnd) {
        ::SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        ::DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
}

BOOL CSettingDlg_Quck::Create() {
    // Has to come before creation: a dialog whose template uses an unregistered window class
    // cannot be created.
    EnsureRoomControlClasses();
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CSettingDlg_Quck] the dialog could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

// Bit 12 (0x1000) of the room's first option word hides the section; without a session it stays.
bool CSettingDlg_Quck::VideoSectionHidden() const {
    return g_pConfDlg && (g_pConfDlg->confOption.U32(0) & (1u << 12)) != 0;
}

BOOL CSettingDlg_Quck::OnInitDialog() {
    IConfDlg *s = g_pConfDlg;
    struct Check {
        CBitmapCheckButton *button;
        UINT id;
    } checks[] = {{&talkSwitch, IDC_RA_TALK},
                  {&muteSwitch, IDC_RA_MUTE},
                  {&boostCheck, IDC_RA_BOOST},
                  {&videoStopCheck, IDC_RA_VIDEOSTOP}};
    // Subclassing comes before the pictures, captions and ranges below, which are set through the
    // attached control objects.
    for (const Check &c : checks)
        if (const HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(c.id)))
            c.button->SubclassWindow(w);
    talkSwitch.SetPushMode(TRUE);
    muteSwitch.SetPushMode(TRUE);
    SetTalkImages(kOn);
    SetMuteImages(kOff);
    boostCheck.SetBitmaps(11404, 11405, 0, 11406);
    videoStopCheck.SetBitmaps(11404, 11405, 0, 11406);
    if (s) {
        boostCheck.SetCaption(s->LoadText(L"IDS_SETTING_MINBOOST").c_str());
        videoStopCheck.SetCaption(s->LoadText(L"IDMS_VIDEO_SENDSTOP").c_str());
        ::SetDlgItemTextW(m_hWnd, IDC_RA_AUDIOHEADER, s->LoadText(L"IDS_SETTING_AUDIOSETTING").c_str());
        ::SetDlgItemTextW(m_hWnd, IDC_RA_VIDEOHEADER, s->LoadText(L"IDS_SETTING_VIDEOSETTING").c_str());
        ::SetDlgItemTextW(m_hWnd, IDC_RA_RATELABEL, s->LoadText(L"IDS_SETTING_FRAMESET").c_str());
        ::SetDlgItemTextW(m_hWnd, IDC_RA_RATEMAX,
                          classlib::Format(L"%d", static_cast<int>(s->frameRateMax)).c_str());
        // Kept for the rate text, which is formatted again on each reply and each move of the rate
        // slider.
        rateUnit = s->LoadText(L"IDS_SETTING_FRAMESTA");
    }
    ::SetDlgItemTextW(m_hWnd, IDC_RA_RATEMIN, L"1");
    ::SetDlgItemTextW(m_hWnd, IDC_RA_RATEVALUE, L"");
    struct Slider {
        CBitmapSlider *slider;
        UINT id, channel, thumb;
    } sliders[] = {{&speakerSlider, IDC_RA_SPEAKER, 10996, 367},
                   {&micSlider, IDC_RA_MIC, 10996, 367},
                   {&rateSlider, IDC_RA_RATE, 10379, 10378}};
    for (const Slider &sl : sliders)
        if (const HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(sl.id))) {
            sl.slider->SubclassWindow(w);
            sl.slider->SetBitmaps(sl.channel, sl.thumb);
        }
    speakerSlider.SetRange(0, 100, FALSE);
    micSlider.SetRange(0, 100, FALSE);
    // Without the video section the window loses the 100 pixels of height at its bottom; position
    // and width stay.
    if (VideoSectionHidden()) {
        for (UINT id : {IDC_RA_VIDEOHEADER, IDC_RA_RATELABEL, IDC_RA_RATEMIN, IDC_RA_RATEMAX, IDC_RA_RATE,
                        IDC_RA_RATEVALUE, IDC_RA_VIDEOSTOP})
            ::ShowWindow(::GetDlgItem(m_hWnd, static_cast<int>(id)), SW_HIDE);
        RECT r{};
        ::GetWindowRect(m_hWnd, &r);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top - 100,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Needed even to disable, since this call also gives the rate slider its range.
    EnableVideoControls(FALSE);
    ::SetDlgItemTextW(m_hWnd, IDC_RA_CAPTION, name.c_str());
    if (!InitLook()) {
        // Without its title pictures the dialog still starts with every control disabled.
        SetAudioStatus(FALSE, Record{});
        return FALSE;
    }
    SetAudioStatus(FALSE, Record{});
    return FALSE; // the focus is on OK

}

void CSettingDlg_Quck::OnOK() {
    DestroyWindow();
}

// onGone runs while the object is still whole, so its holder can drop the pointer. Nothing may
// touch a member after the delete.
void CSettingDlg_Quck::PostNcDestroy() {
    if (onGone)
        onGone();
    delete this;
}

void CSettingDlg_Quck::SetTalkImages(uint8_t talk) {
    if (!talkSwitch.m_hWnd)
        return;
    if (talk == kOn)
        talkSwitch.SetBitmaps(233, 234, 235, 236);
    else if (talk == kOff || talk == 1)
        talkSwitch.SetBitmaps(237, 238, 239, 236);
    else
        talkSwitch.SetBitmaps(240, 240, 240, 240);
}

void CSettingDlg_Quck::SetMuteImages(uint8_t mute) {
    if (!muteSwitch.m_hWnd)
        return;
    if (mute == kOn)
        muteSwitch.SetBitmaps(229, 230, 231, 228);
    else if (mute == kOff)
        muteSwitch.SetBitmaps(225, 226, 227, 228);
    else
        muteSwitch.SetBitmaps(232, 232, 232, 232);
}

// The range is set on each call, whatever enable says. The controls come on only outside a
// document room and with the video section present, so TRUE is a request and not a guarantee.
void CSettingDlg_Quck::EnableVideoControls(BOOL enable) {
    rateSlider.SetRange(1, 30, FALSE);
    const IConfDlg *s = g_pConfDlg;
    const bool on = enable && !(s && s->IsDocumentRoom()) && !VideoSectionHidden();
    if (m_hWnd) {
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RA_RATEVALUE),
                     on && !VideoSectionHidden() ? SW_SHOWNA : SW_HIDE);
        ::EnableWindow(rateSlider.m_hWnd, on);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RA_RATELABEL), on);
    }
}

// The target is in bytes 4 and 5, low byte first: 0x34, 0x12 means 0x1234. FALSE tells the caller
// the record belongs to another target, and the dialog is left unchanged.
BOOL CSettingDlg_Quck::OnReply(const Record &record) {
    const uint16_t replyTarget = static_cast<uint16_t>(record[4] | record[5] << 8);
    if (replyTarget != target)
        return FALSE;
    SetAudioStatus(TRUE, record);
    return TRUE;
}

// A valid record enables controls group by group; a switch byte other than 2 or 3 leaves its check
// box as it was. Without a window nothing is stored either.
void CSettingDlg_Quck::SetAudioStatus(BOOL valid, const Record &record) {
    if (!m_hWnd)
        return;
    if (!valid) {
        ::EnableWindow(speakerSlider.m_hWnd, FALSE);
        ::EnableWindow(micSlider.m_hWnd, FALSE);
        for (CBitmapCheckButton *b : {&talkSwitch, &muteSwitch, &boostCheck, &videoStopCheck}) {
            b->Enable(FALSE);
            b->SetCheck(BST_UNCHECKED);
        }
        ::EnableWindow(rateSlider.m_hWnd, FALSE);
        return;
    }
    // Stored whole, so a later change of one byte sends the other settings back as they were
    // received.
    values = record;
    const uint8_t mic = record[6], speaker = record[7], boost = record[8], talk = record[9],
                  mute = record[10];
    const uint8_t video = record[11], rate = record[12];
    // The speaker slider depends on the mute byte, as the volume byte has no mark of its own for
    // being usable.
    if (Valid23(mute)) {
        ::EnableWindow(speakerSlider.m_hWnd, TRUE);
        speakerSlider.SetPos(speaker);
        muteSwitch.Enable(TRUE);
        muteSwitch.SetCheck(mute == kOn ? BST_CHECKED : BST_UNCHECKED);
    }
    SetMuteImages(mute);
    if (Valid23(talk)) {
        talkSwitch.Enable(TRUE);
        talkSwitch.SetCheck(talk == kOn ? BST_CHECKED : BST_UNCHECKED);
        ::EnableWindow(micSlider.m_hWnd, TRUE);
        micSlider.SetPos(mic);
    } else if (talk == 1) {
        ::EnableWindow(micSlider.m_hWnd, FALSE);
    }
    // Values outside 1 to 3 keep the present talk pictures, whereas an unknown mute value gets its
    // own picture above.
    if (talk >= 1 && talk <= 3)
        SetTalkImages(talk);
    if (Valid23(boost)) {
        boostCheck.Enable(TRUE);
        boostCheck.SetCheck(boost == kOn ? BST_CHECKED : BST_UNCHECKED);
    }
    // The range is set before the position. The box means stopped, so it is checked for each
    // nonzero value but 2.
    if (video != 0) {
        EnableVideoControls(TRUE);
        rateSlider.SetPos(rate);
        shownRate = rate;
        ::SetDlgItemTextW(m_hWnd, IDC_RA_RATEVALUE,
                          classlib::Format(L"%d %s", rate, rateUnit.c_str()).c_str());
        videoStopCheck.Enable(TRUE);
        videoStopCheck.SetCheck(video != kOn ? BST_CHECKED : BST_UNCHECKED);
    }
    UpdateToolTips();
}

// Only the copy gets the new first two bytes; values keeps those of the last reply. Without a
// relay the change stays in values unsent.
void CSettingDlg_Quck::SendSetting() {
    Record r = values;
    r[0] = 2;
    r[1] = 0;
    if (relay)
        relay(r);
}

void CSettingDlg_Quck::OnTalkButton() {
    values[9] = talkSwitch.GetCheck() == BST_CHECKED ? kOn : kOff;
    SendSetting();
    SetTalkImages(values[9]);
    UpdateToolTips();
}

void CSettingDlg_Quck::OnMuteButton() {
    muteClickChecked = muteSwitch.GetCheck() == BST_CHECKED;
    values[10] = muteClickChecked ? kOn : kOff;
    SetMuteImages(values[10]);
    SendSetting();
    UpdateToolTips();
}

void CSettingDlg_Quck::OnBoostCheck() {
    values[8] = boostCheck.GetCheck() == BST_CHECKED ? kOn : kOff;
    SendSetting();
}

// Inverted against the other boxes: checked writes 3 (off), unchecked 2 (on).
void CSettingDlg_Quck::OnVideoStopCheck() {
    values[11] = videoStopCheck.GetCheck() == BST_CHECKED ? kOff : kOn;
    SendSetting();
}

// The rate text follows each notification, but a record is sent only when the position differs
// from the last one sent by that slider: two notifications at 40 send once.
void CSettingDlg_Quck::OnSliderMoved(UINT id) {
    if (id == IDC_RA_RATE) {
        shownRate = rateSlider.GetPos();
        ::SetDlgItemTextW(m_hWnd, IDC_RA_RATEVALUE,
                          classlib::Format(L"%d %s", shownRate, rateUnit.c_str()).c_str());
    }
    int *last = id == IDC_RA_RATE      ? &lastRate
                : id == IDC_RA_MIC     ? &lastMic
                : id == IDC_RA_SPEAKER ? &lastSpeaker
                                       : nullptr;
    if (!last)
        return;
    const int position = id == IDC_RA_RATE  ? rateSlider.GetPos()
                         : id == IDC_RA_MIC ? micSlider.GetPos()
                                            : speakerSlider.GetPos();
    if (position == *last)
        return;
    *last = position;
    // The same byte places as in SetAudioStatus: the microphone at 40 writes 40 to byte 6. The
    // ranges end at 100 and 30, so a position fits in a byte.
    values[id == IDC_RA_RATE ? 12 : id == IDC_RA_MIC ? 6 : 7] = static_cast<uint8_t>(position);
    SendSetting();
}

// Returns true for a handled message, with its answer in result; the rest goes to CDialog. Static
// controls' colour requests are first offered back to the control itself.
bool CSettingDlg_Quck::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (message == WM_CTLCOLORSTATIC && classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        const HDC dc = ::BeginPaint(m_hWnd, &ps);
        Paint(dc);
        ::EndPaint(m_hWnd, &ps);
        result = 0;
        return true;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            break;
        switch (LOWORD(wParam)) {
        case IDC_RA_TALK:
            OnTalkButton();
            return true;
        case IDC_RA_MUTE:
            OnMuteButton();
            return true;
        case IDC_RA_BOOST:
            OnBoostCheck();
            return true;
        case IDC_RA_VIDEOSTOP:
            OnVideoStopCheck();
            return true;
        // The object may be deleted by the time OnOK returns, so no member is used after it.
        case IDC_RA_CLOSE:
            OnOK();
            return true;
        default:
            break;
        }
        break;
    // wParam carries the id of the slider that moved.
    case CBitmapSlider::kMsgMoved:
        OnSliderMoved(static_cast<UINT>(wParam));
        result = 0;
        return true;
    case WM_LBUTTONDOWN:
        // Dragged anywhere, as if by its caption.
        ::ReleaseCapture();
        ::SendMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
        result = 0;
        return true;
    default:
        break;
    }
    return CDialog::OnMessage(message, wParam, lParam, result);
}

/*
 * Shows the settings of the current room in a skinned dialog and sends the changed ones to the
 * server. OnInitDialog loads the pictures, lays the sections out and fills the controls from the
 * session and the room's record; the header texts are measured before HeaderWidth is used, and
 * videoRemoved and rightsRemoved are set before anything below those sections, or Paint, relies on
 * them. OnOK reads the controls back into a RoomSettings, checks them with Refusal and sends them
 * if they differ from the session's. Title and password take a separate way through
 * CRoomCtrlDlg::ApplyConfInfoChange. The dialog deletes itself once its window is gone.
 */
#include "PropertyDlg.h"

#include "media/CaptureSizeManager.h"
#include "net/VLInterface.h"
#include "room/RoomControls.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"
#include "shell/ConfClientApp.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"
#include "classlib/WinApp.h"

#include <algorithm>

namespace {
constexpr int kTop = 25; // T: the top offset of the lower sections

// The check buttons: the close-with-host and notice-log checks, the frame-rate limit, then the
// rights grid in reading order.
constexpr UINT kCheckIds[11] = {IDC_PR_CLOSEWITHHOST, IDC_PR_NOTICELOG, IDC_PR_FRAMELIMIT, IDC_PR_TALK,
                                IDC_PR_DRAW,          IDC_PR_CHAT,      IDC_PR_RECORD,     IDC_PR_PRINT,
                                IDC_PR_ERASEALL,      IDC_PR_SHARE,     IDC_PR_MEDIASHARE};
// Hidden as one group in a room without video, so a new control of that section belongs in this
// list too.
constexpr UINT kVideoSection[] = {IDC_PR_VIDEOHEAD, IDC_PR_CAPTURELABEL, IDC_PR_CAPTURE,  IDC_PR_QUALITYLABEL,
                                  IDC_PR_QUALITY,   IDC_PR_FRAMELIMIT,   IDC_PR_FRAMEMIN, IDC_PR_FRAMEMAX,
                                  IDC_PR_FRAMERATE, IDC_PR_FRAMERATETEXT};

// Takes width bits starting at bit at: Bits(0x240, 6, 2) shifts to 9 and masks with 3, giving 1.
// The width has to stay below 32 for the shift to be defined.
int Bits(uint32_t word, int at, int width) {
    return static_cast<int>((word >> at) & ((1u << width) - 1u));
}
bool Checked(HWND dialog, int id) {
    return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}
// Returns CB_ERR (-1) when nothing is selected, which callers have to turn into a usable value.
int Selected(HWND dialog, int id) {
    return static_cast<int>(::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}
// A width and height of 0 keep the control's present size. Passing shown as false hides the
// control, but true does not show one that is already hidden.
void Place(HWND dialog, int id, int x, int y, int cx, int cy, bool shown = true) {
    ::SetWindowPos(::GetDlgItem(dialog, id), nullptr, x, y, cx, cy,
                   SWP_NOZORDER | SWP_NOACTIVATE | (cx || cy ? 0 : SWP_NOSIZE) |
                       (shown ? 0 : SWP_HIDEWINDOW));
}
} // namespace

CPropertyDlg::CPropertyDlg(const S_CONFINFOEX &conference, CRoomCtrlDlg *roomCtrl, classlib::CWnd *owner)
    : CVLConfDialog(kTemplate, owner), conference(conference), roomCtrl(roomCtrl) {}

BOOL CPropertyDlg::Create() {
    if (m_hWnd)
        return TRUE;
    // Comes before the creation, because a dialog whose template names an unregistered window
    // class cannot be created.
    EnsureRoomControlClasses();
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CPropertyDlg] the property dialog could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

// Gathers the session's values in the same form as ChosenSettings, so that OnOK can compare the
// two as a whole. Several session fields have names unlike the setting they feed, such as
// drawRightGranted for print and pageMoveAllowed for eraseAll. The capture size is handed in,
// since it is read from the room's record and not from the session.
CPropertyDlg::RoomSettings CPropertyDlg::SessionSettings(const IConfDlg &s, int captureSizeIndex) {
    RoomSettings r;
    r.draw = static_cast<int>(s.drawForAll);
    r.talk = static_cast<int>(s.talkForAll);
    r.chat = static_cast<int>(s.chatForAll);
    r.record = static_cast<int>(s.recordAllowed);
    r.print = static_cast<int>(s.drawRightGranted);
    r.frameRate = static_cast<int>(s.roomFramerate);
    r.videoQuality = static_cast<int>(s.framerateMode);
    r.closeWithHost = static_cast<int>(s.rightFlag14);
    r.noticeLog = static_cast<int>(s.rightFlag12);
    r.maxUsers = static_cast<int>(s.roomMaxUsers);
    r.captureSize = captureSizeIndex;
    r.share = static_cast<int>(s.shareForAll);
    r.mediaShare = static_cast<int>(s.mediaShareForAll);
    // One word holds both presenter values. With 0x240 in it, bits 6 and 7 give policy 1 and bits
    // 8 and 9 give position 2.
    const uint32_t w20 = s.confOption.U32(20);
    r.presenterPolicy = Bits(w20, 6, 2);
    r.presenterPosition = Bits(w20, 8, 2);
    r.eraseAll = static_cast<int>(s.pageMoveAllowed);
    return r;
}

// Has three outcomes: nullopt accepts the input, a text refuses it with that message, and an empty
// text refuses it silently. The checks run in order and the first failure decides. Texts come
// through lookUp, so the function needs neither a window nor the session.
std::optional<std::wstring>
CPropertyDlg::Refusal(const std::wstring &title, const std::wstring &password, int maxUsers, int currentMax,
                      int participants, const std::function<std::wstring(const wchar_t *)> &lookUp) {
    if (title.empty())
        return lookUp(L"IDS_CONF_NULLTITLE");
    // The edit control is already limited to this length, so a longer title is turned down without
    // a message.
    if (title.size() > static_cast<size_t>(kTitleLimit))
        return std::wstring();
    // An apostrophe or the character 0xFF is refused in either text, and the message starts with
    // the offender: a title "Bob's" gives "['] " and then the explanation.
    for (const std::wstring *text : {&title, &password})
        for (wchar_t c : *text)
            if (c == L'\'' || c == 0xFF)
                return classlib::Format(L"[%s] %s", std::wstring(1, c).c_str(),
                                        lookUp(L"IDS_CONF_NONCHARACTER").c_str());
    // An unchanged maximum passes even when more people are present. With a maximum of 10 and 12
    // participants, keeping 10 is accepted but choosing 11 is refused.
    if (maxUsers != currentMax && maxUsers < participants)
        return lookUp(L"IDMS_NON_MAXUSER");
    return std::nullopt;
}

// Fills two columns from left to right and skips rights the room does not offer, so later ones
// move up and leave no hole.
CPropertyDlg::Grid CPropertyDlg::RightsGrid(bool record, bool share, bool mediaShare, int top) {
    const std::pair<UINT, bool> items[] = {{IDC_PR_TALK, true},   {IDC_PR_DRAW, true},
                                           {IDC_PR_CHAT, true},   {IDC_PR_RECORD, record},
                                           {IDC_PR_PRINT, true},  {IDC_PR_ERASEALL, true},
                                           {IDC_PR_SHARE, share}, {IDC_PR_MEDIASHARE, mediaShare}};
    Grid grid;
    for (const auto &[control, offered] : items) {
        if (!offered)
            continue;
        // The count of cells placed so far gives the position: the sixth has n = 5, so it goes in
        // the right column at x 200, two rows down at top + 50.
        const int n = static_cast<int>(grid.cells.size());
        grid.cells.push_back({control, n % 2 ? 200 : 26, top + 25 * (n / 2)});
    }
    // Five rights are always offered. Five or six cells take three rows and seven or eight take
    // four, so below seven one row of 25 pixels falls away and what follows moves up.
    grid.removed = grid.cells.size() < 7 ? 25 : 0;
    return grid;
}

BOOL CPropertyDlg::OnInitDialog() {
    IConfDlg *s = g_pConfDlg;
    closeButton.SubclassDlgItem(IDC_PR_CLOSE, m_hWnd);
    okButton.SubclassDlgItem(IDOK, m_hWnd);
    cancelButton.SubclassDlgItem(IDCANCEL, m_hWnd);
    // checks[i] belongs to kCheckIds[i]. The code below relies on that order: 0 to 2 are addressed
    // one by one, and the rights begin at 3.
    for (size_t i = 0; i < checks.size(); ++i)
        checks[i].SubclassDlgItem(kCheckIds[i], m_hWnd);
    slider.SubclassDlgItem(IDC_PR_FRAMERATE, m_hWnd);
    headers[0].SubclassDlgItem(IDC_PR_GENERALHEAD, m_hWnd);
    headers[1].SubclassDlgItem(IDC_PR_VIDEOHEAD, m_hWnd);
    headers[2].SubclassDlgItem(IDC_PR_RIGHTSHEAD, m_hWnd);
    caption.SubclassDlgItem(IDC_PR_CAPTION, m_hWnd);
    rangeLabels[0].SubclassDlgItem(IDC_PR_FRAMEMIN, m_hWnd);
    rangeLabels[1].SubclassDlgItem(IDC_PR_FRAMEMAX, m_hWnd);
    ::SendDlgItemMessageW(m_hWnd, IDC_PR_TITLE, EM_LIMITTEXT, kTitleLimit, 0);
    ::SendDlgItemMessageW(m_hWnd, IDC_PR_PASSWORD, EM_LIMITTEXT, kPasswordLimit, 0);

    // 1. The pictures: skin file first, then the library's picture.
    struct Skin {
        const wchar_t *file;
        UINT resource;
    };
    // In the order of pictures, which Paint addresses by index: title left, middle and right, then
    // the background.
    constexpr Skin kSkins[] = {{L"dlg_title2_L.gif", 10923},
                               {L"dlg_title_M.gif", 10925},
                               {L"dlg_title_R.gif", 10924},
                               {L"back_property.gif", 10448}};
    for (size_t i = 0; i < pictures.size(); ++i) {
        if ((s && s->LoadSkinImage(kSkins[i].file, &pictures[i])) ||
            pictures[i].LoadFromResource(classlib::AfxGetResourceHandle(), L"BACKIMAGE", kSkins[i].resource))
            continue;
        AddLog(LOG_ERROR, L"[CPropertyDlg] neither %s nor BACKIMAGE %u could be loaded", kSkins[i].file,
               kSkins[i].resource);
        return FALSE;
    }
    // Tested only now because the pictures can load without a session; from here on s is used
    // without a check.
    if (!s)
        return FALSE;
    // 2, 3. Bitmaps, fonts and texts.
    closeButton.SetBitmaps(369, 368, 10025, 0);
    okButton.SetBitmaps(10003, 10004, 10000, 0);
    cancelButton.SetBitmaps(10005, 10001, 10002, 0);
    for (CBLBitmapButton &check : checks)
        check.SetBitmaps(11404, 11405, 0, 11406);
    slider.SetBitmaps(10379, 10378);
    const std::wstring face = s->LoadText(L"IDS_DEFAULT_FONT");
    // Text labels move up by d, so a label at 66 sits at 64 with the western resource, while the
    // combo boxes keep their place.
    const int d = UsesWesternResource() ? 2 : 0;
    const int extra = d ? 38 : 28;
    const std::pair<UINT, const wchar_t *> texts[] = {{IDC_PR_CAPTION, L"IDMS_CHANGE2_ROOMPROPERTY"},
                                                      {IDC_PR_GENERALHEAD, L"IDS_PROPERTY_NOMAL"},
                                                      {IDC_PR_TITLELABEL, L"IDS_PROPERTY_TITLE"},
                                                      {IDC_PR_PASSWORDLABEL, L"IDS_PROPERTY_PW"},
                                                      {IDC_PR_MAXUSERLABEL, L"IDMS_MAXUSER"},
                                                      {IDC_PR_PRESENTERLABEL, L"IDS_PRESENTER_USE"},
                                                      {IDC_PR_PRESENTERPOSLABEL, L"IDS_PRESENTER_VIDEOPOS"},
                                                      {IDC_PR_VIDEOHEAD, L"IDS_SETTING_VIDEOSETTING"},
                                                      {IDC_PR_CAPTURELABEL, L"IDS_PROPERTY_CAPTURESIZE"},
                                                      {IDC_PR_QUALITYLABEL, L"IDMS_VIDEO_QUALITY"},
                                                      {IDC_PR_RIGHTSHEAD, L"IDS_PROPERTY_AUTH"}};
    for (const auto &[id, key] : texts)
        ::SetDlgItemTextW(m_hWnd, static_cast<int>(id), s->LoadText(key).c_str());
    const int fontSize = _wtoi(s->LoadText(L"IDS_DEFAULT_FONTSIZE").c_str());
    for (CBLStatic &header : headers) {
        header.SetFontWeight(fontSize, face.c_str(), 600, 0);
        header.SetTextColor(RGB(73, 73, 73));
    }
    for (CBLBitmapButton &check : checks)
        check.SetFont(fontSize, face.c_str());
    for (CBLStatic &label : rangeLabels) {
        label.SetFontWeight(_wtoi(s->LoadText(L"IDS_SETTING_FONTSIZE_S").c_str()), face.c_str(), 100, 0);
        label.SetTextColor(RGB(98, 98, 98));
    }
    caption.SetFont(_wtoi(s->LoadText(L"IDS_MAM_FONTSIZE").c_str()), face.c_str(), 600);
    caption.SetTextColor(RGB(86, 96, 124));
    // WM_SETFONT hands over the handle without copying the font, so the session's font has to
    // outlive these controls. Without one they keep the font they were created with.
    if (const HFONT font = s->defaultFont.Get())
        for (int id : {IDC_PR_TITLE, IDC_PR_PASSWORD, IDC_PR_TITLELABEL, IDC_PR_PASSWORDLABEL,
                       IDC_PR_FRAMERATETEXT, IDC_PR_QUALITYLABEL, IDC_PR_CAPTURELABEL, IDC_PR_MAXUSERLABEL,
                       IDC_PR_PRESENTERLABEL, IDC_PR_PRESENTERPOSLABEL, IDC_PR_MAXUSER, IDC_PR_PRESENTER,
                       IDC_PR_PRESENTERPOS, IDC_PR_CAPTURE, IDC_PR_QUALITY})
            ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SetDlgItemTextW(m_hWnd, IDC_PR_FRAMEMAX,
                      classlib::Format(L"%d", static_cast<int>(s->frameRateMax)).c_str());
    ::SetDlgItemTextW(m_hWnd, IDC_PR_FRAMEMIN, L"1");

    // 4. The header texts measured in the default font.
    {
        const HDC dc = ::GetDC(m_hWnd);
        const HGDIOBJ old = s->defaultFont.Get() ? ::SelectObject(dc, s->defaultFont.Get()) : nullptr;
        for (size_t i = 0; i < headers.size(); ++i) {
            // For a single line DT_CALCRECT replaces the right edge with the text's real width, so
            // 127 is just a starting value.
            headerText[i] = RECT{0, 0, 127, 0};
            const std::wstring text = ItemText(static_cast<int>(::GetDlgCtrlID(headers[i].m_hWnd)));
            ::DrawTextW(dc, text.c_str(), -1, &headerText[i], DT_CALCRECT | DT_SINGLELINE);
        }
        if (old)
            ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }

    // 5. The general section.
    Place(m_hWnd, IDC_PR_CAPTION, 7, 8 - d, 300, 14);
    // The zeros keep the size the button already has.
    Place(m_hWnd, IDC_PR_CLOSE, 376, 6, 0, 0);
    Place(m_hWnd, IDC_PR_GENERALHEAD, 23, 38 - d, HeaderWidth(0), 20);
    Place(m_hWnd, IDC_PR_TITLELABEL, 29, 66 - d, 80, 20);
    Place(m_hWnd, IDC_PR_TITLE, 122, 66 - d, 185, 15);
    Place(m_hWnd, IDC_PR_PASSWORDLABEL, 29, 96 - d, 80, 20);
    Place(m_hWnd, IDC_PR_PASSWORD, 120, 95, 81, 15);
    Place(m_hWnd, IDC_PR_MAXUSERLABEL, 29, 127 - d, 80, 14);
    // For a combo box the height includes the opened list, hence 200 for a field of one line.
    Place(m_hWnd, IDC_PR_MAXUSER, 119, 122, 250, 200);
    Place(m_hWnd, IDC_PR_PRESENTERLABEL, 29, 154 - d, 80, 14);
    Place(m_hWnd, IDC_PR_PRESENTER, 119, 150, 250, 120);
    Place(m_hWnd, IDC_PR_PRESENTERPOSLABEL, 29, 182 - d, 80, 14);
    Place(m_hWnd, IDC_PR_PRESENTERPOS, 119, 178, 250, 120);
    checks[0].SetIconCaption(s->LoadText(L"IDMS_SET_CLOSEWITHHOST_VL").c_str(), 26, 210, 330, extra);
    checks[1].SetIconCaption(s->LoadText(L"IDMS_SET_NOTICELOG").c_str(), 26, 235, 250, extra);

    // 6. The video section: gone in a room without video, its quality row gone when locked.
    const uint32_t option0 = s->confOption.U32(0);
    videoRemoved = 0;
    if (option0 & (1u << 12)) {
        for (UINT id : kVideoSection)
            ::ShowWindow(::GetDlgItem(m_hWnd, static_cast<int>(id)), SW_HIDE);
        // The height the section would have taken. Everything further down is moved up by it, and
        // Paint recognises a missing video section by this very value.
        videoRemoved = 130;
    } else {
        const bool qualityLocked = (s->confOption.U32(4) >> 12) & 1u;
        Place(m_hWnd, IDC_PR_VIDEOHEAD, 23, kTop - d + 250, HeaderWidth(1), 20);
        Place(m_hWnd, IDC_PR_CAPTURELABEL, 29, kTop - d + 277, 80, 14);
        Place(m_hWnd, IDC_PR_CAPTURE, 119, kTop + 273, 120, 160);
        Place(m_hWnd, IDC_PR_QUALITYLABEL, 29, kTop - d + 307, 80, 14, !qualityLocked);
        Place(m_hWnd, IDC_PR_QUALITY, 119, kTop + 303, 120, 100, !qualityLocked);
        // Without the quality row the frame-rate row moves up by 20: the limit check goes from 25
        // + 335 = 360 to 340.
        if (qualityLocked)
            videoRemoved = 20;
        const int S = videoRemoved;
        checks[2].SetIconCaption(s->LoadText(L"IDS_SETTING_FRAMESET").c_str(), 26, kTop - S + 335, 112,
                                 extra);
        Place(m_hWnd, IDC_PR_FRAMEMIN, 132, kTop - S - d + 328, 15, 14);
        Place(m_hWnd, IDC_PR_FRAMEMAX, 309, kTop - S - d + 328, 15, 14);
        Place(m_hWnd, IDC_PR_FRAMERATE, 130, kTop - S + 338, 0, 0);
        Place(m_hWnd, IDC_PR_FRAMERATETEXT, 321, kTop - S - d + 338, 58, 14);
    }
    // From here S is 0, 20 or 130 and shifts the rights section and the buttons.
    const int S = videoRemoved;

    // 7. The rights grid.
    Place(m_hWnd, IDC_PR_RIGHTSHEAD, 23, kTop - S - d + 380, HeaderWidth(2), 20);
    // 0 means that media sharing is not offered at all, and 2 gives its check the audio-share
    // caption.
    const uint32_t mediaMode = s->confOption.bytes[46] & 3u;
    const Grid grid = RightsGrid((s->confOption.U32(24) >> 23) & 1u, (s->confOption.U32(32) >> 17) & 1u,
                                 mediaMode != 0, kTop - S + 399);
    // The rights are hidden first, because the grid below handles just those the room offers.
    for (size_t i = 3; i < checks.size(); ++i)
        ::ShowWindow(checks[i].m_hWnd, SW_HIDE);
    const std::pair<UINT, const wchar_t *> captions[] = {
        {IDC_PR_TALK, L"IDMS_TALK_CTRL"},
        {IDC_PR_DRAW, L"IDMS_DRAW_CTRL"},
        {IDC_PR_CHAT, L"IDMS_CHAT_CTRL"},
        {IDC_PR_RECORD, L"IDMS_RECORD_CTRL"},
        {IDC_PR_PRINT, L"IDMS_PRINT_CTRL"},
        {IDC_PR_ERASEALL, L"IDMS_ERASEALL_CTR"},
        {IDC_PR_SHARE, L"IDMS_SHARE_CTRL"},
        {IDC_PR_MEDIASHARE, mediaMode == 2 ? L"IDMS_AUDIOSHARE" : L"IDMS_MEDIASHARE"}};
    // Cells are matched by control id and not by index, since a right that is not offered shifts
    // the cells after it.
    for (const GridCell &cell : grid.cells)
        for (size_t i = 3; i < checks.size(); ++i)
            if (kCheckIds[i] == cell.control)
                for (const auto &[id, key] : captions)
                    if (id == cell.control)
                        checks[i].SetIconCaption(s->LoadText(key).c_str(), cell.x, cell.y, 170, extra);
    rightsRemoved = grid.removed;
    const int R = rightsRemoved;

    // 8, 9. Strings and initial values.
    const S_CONFINFOEX *listed =
        s->roomIndex >= 0 ? s->FindConfInfo(static_cast<WORD>(s->roomIndex)) : nullptr;
    // The session's current record replaces the one passed to the constructor, which remains the
    // fallback when the room is not listed.
    if (listed)
        conference = *listed;
    std::u16string password = conference.Text(S_CONFINFOEX::kPrivatePassword, S_CONFINFOEX::kPasswordUnits);
    // OnOK cuts the password at the same length.
    if (password.size() >= 100)
        password.resize(100);
    const std::u16string title = conference.Text(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits);
    // The 1 stands in for the capture size, which is not read from now: the list below takes it
    // from the record.
    const RoomSettings now = SessionSettings(*s, 1);
    ::CheckDlgButton(m_hWnd, IDC_PR_CLOSEWITHHOST, now.closeWithHost ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, IDC_PR_DRAW, now.draw ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, IDC_PR_TALK, now.talk ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, IDC_PR_CHAT, now.chat ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, IDC_PR_RECORD, now.record ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, IDC_PR_PRINT, now.print ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, IDC_PR_ERASEALL, now.eraseAll ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, IDC_PR_NOTICELOG, now.noticeLog ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, IDC_PR_FRAMELIMIT, now.frameRate ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, IDC_PR_SHARE, now.share ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, IDC_PR_MEDIASHARE, now.mediaShare ? BST_CHECKED : BST_UNCHECKED);
    // This bit of the record locks the close-with-host check. A disabled check keeps its state, so
    // OnOK still reads the value shown.
    if (listed && (listed->U32(S_CONFINFOEX::kWord14) & (1u << 8)))
        ::EnableWindow(checks[0].m_hWnd, FALSE);

    // 10. The combo boxes.
    const HWND quality = ::GetDlgItem(m_hWnd, IDC_PR_QUALITY);
    // The order of the texts is the meaning: the position in the list is the quality value that is
    // stored and sent.
    for (const wchar_t *key :
         {L"IDMS_VIDEOQUALITY_LOW", L"IDMS_VIDEOQUALITY_DEFAULT", L"IDMS_VIDEOQUALITY_HIGH"})
        ::SendMessageW(quality, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s->LoadText(key).c_str()));
    ::SendMessageW(quality, CB_SETCURSEL, static_cast<WPARAM>(now.videoQuality), 0);
    // Bits 7 to 9 of the record's word hold the capture size index. For an unlisted room the
    // member keeps the value it had.
    if (listed)
        captureSizeIndex = Bits(listed->U32(S_CONFINFOEX::kWord18), 7, 3);
    const HWND capture = ::GetDlgItem(m_hWnd, IDC_PR_CAPTURE);
    ::SendMessageW(capture, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(s->LoadText(L"IDS_SETTING_AUTOCAPSIZE").c_str()));
    ::SendMessageW(capture, CB_SETITEMDATA, 0, 1);
    // Position 0 is the automatic entry, which carries index 1 as its item data.
    int captureSelected = 0;
    // Each entry carries its size index as item data, so reading the choice back does not depend
    // on its position in the list.
    for (int index = 2; index <= 6; ++index) {
        const SIZE size = CaptureSizeFromIndex(index);
        const LRESULT at =
            ::SendMessageW(capture, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(classlib::Format(L"%dx%d", size.cx, size.cy).c_str()));
        ::SendMessageW(capture, CB_SETITEMDATA, static_cast<WPARAM>(at), index);
        if (index == captureSizeIndex)
            captureSelected = static_cast<int>(at);
    }
    ::SendMessageW(capture, CB_SETCURSEL, static_cast<WPARAM>(captureSelected), 0);
    // An index the list does not hold (0 in a record that never had one) shows as automatic and
    // counts as automatic, so an untouched list never reads as a change.
    captureSizeIndex =
        static_cast<int>(::SendMessageW(capture, CB_GETITEMDATA, static_cast<WPARAM>(captureSelected), 0));
    const HWND maxUsers = ::GetDlgItem(m_hWnd, IDC_PR_MAXUSER);
    const int typeMax = s->GetRoomTypeMaxUser(0);
    for (int n = 1; n <= typeMax; ++n)
        ::SendMessageW(maxUsers, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(classlib::Format(L"%d", n).c_str()));
    // The number n stands at position n - 1, so a maximum of 10 selects position 9, and 0 is
    // raised to the first entry. A maximum above the room type's has no entry and selects none.
    if (now.maxUsers <= typeMax)
        ::SendMessageW(maxUsers, CB_SETCURSEL, static_cast<WPARAM>(std::max(now.maxUsers - 1, 0)), 0);
    const HWND policy = ::GetDlgItem(m_hWnd, IDC_PR_PRESENTER);
    // As with the quality, the position in the list is the policy value itself.
    for (const wchar_t *key : {L"IDS_PRESENTER_KIND_NOUSE", L"IDS_PRESENTER_KIND_CONFIRM",
                               L"IDS_PRESENTER_KIND_NOCONFIRM", L"IDS_PRESENTER_KIND_EMPTYSEAT"})
        ::SendMessageW(policy, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s->LoadText(key).c_str()));
    ::SendMessageW(policy, CB_SETCURSEL, static_cast<WPARAM>(now.presenterPolicy), 0);
    const HWND position = ::GetDlgItem(m_hWnd, IDC_PR_PRESENTERPOS);
    for (const wchar_t *key : {L"IDS_PRESENTER_VIDEO_POS_NOUSE", L"IDS_PRESENTER_VIDEO_POS_FIRST",
                               L"IDS_PRESENTER_VIDEO_POS_SECOND", L"IDS_PRESENTER_VIDEO_POS_THIRD"})
        ::SendMessageW(position, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s->LoadText(key).c_str()));
    // Value 0 is the first place, 3 no place: the list shows "no place" first.
    ::SendMessageW(position, CB_SETCURSEL, static_cast<WPARAM>((now.presenterPosition + 1) % 4), 0);

    // 11. The frame-rate controls and the buttons.
    UpdateFrameRateControls(s->roomFramerate != 0);
    UpdateVideoSettingButton();
    // Both buttons follow the lower edge of the rights section: with S = 20 and R = 25 they stand
    // at 25 - 20 - 25 + 518 = 498.
    Place(m_hWnd, IDOK, 118, kTop - S - R + 518, 0, 0);
    Place(m_hWnd, IDCANCEL, 213, kTop - S - R + 518, 0, 0);
    // Has to come after the checks were set from the session, because it sets four of them again
    // from the room's record.
    UpdateConfOptionChecks();

    // 12. Size and place.
    dialogHeight = kFullHeight - S - R;
    const int width = pictures[3].width;
    // Centred over the room window, or on the primary screen when that window is missing or
    // minimized, since a minimized window's rectangle is no useful place.
    RECT around{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (s->roomFrame && s->roomFrame->m_hWnd && !::IsIconic(s->roomFrame->m_hWnd))
        ::GetWindowRect(s->roomFrame->m_hWnd, &around);
    ::SetWindowPos(m_hWnd, nullptr, (around.left + around.right) / 2 - width / 2,
                   (around.top + around.bottom) / 2 - dialogHeight / 2, width, dialogHeight,
                   SWP_NOZORDER | SWP_SHOWWINDOW);
    ::SetDlgItemTextW(m_hWnd, IDC_PR_TITLE, reinterpret_cast<const wchar_t *>(title.c_str()));
    ::SetDlgItemTextW(m_hWnd, IDC_PR_PASSWORD, reinterpret_cast<const wchar_t *>(password.c_str()));
    ::SetFocus(okButton.m_hWnd);
    // FALSE tells Windows that the focus has been set here; TRUE would let it move the focus to
    // the dialog's first control.
    return FALSE;
}

// Takes the room's current record over into conference and shows its four option bits. It works
// without a window too: the record and optionChecks are updated and just the controls are left
// out.
void CPropertyDlg::UpdateConfOptionChecks() {
    IConfDlg *s = g_pConfDlg;
    const S_CONFINFOEX *listed =
        s && s->roomIndex >= 0 ? s->FindConfInfo(static_cast<WORD>(s->roomIndex)) : nullptr;
    if (listed)
        conference = *listed;
    optionChecks = 0;
    for (int i = 0; i < 4; ++i) {
        const OptionCheck &check = kOptionChecks[i];
        const bool on = (conference.U32(check.word) & check.bit) != 0;
        // Bit i stands for entry i of kOptionChecks, so the first and third being on give 1 + 4 =
        // 5.
        if (on)
            optionChecks |= 1u << i;
        if (m_hWnd)
            ::CheckDlgButton(m_hWnd, static_cast<int>(check.control), on ? BST_CHECKED : BST_UNCHECKED);
    }
}

// Brings slider, label and frameRateChosen into line with the limit check. It runs when the dialog
// opens and again at each click on that check; OnOK later sends the frameRateChosen it leaves
// behind.
void CPropertyDlg::UpdateFrameRateControls(BOOL limitOn) {
    const IConfDlg *s = g_pConfDlg;
    if (!m_hWnd || !s)
        return;
    const HWND label = ::GetDlgItem(m_hWnd, IDC_PR_FRAMERATETEXT);
    slider.SetRange(1, static_cast<int>(s->frameRateMax), FALSE);
    const std::wstring unit = s->LoadText(L"IDS_SETTING_FRAMESTA");
    if (s->IsDocumentRoom() || !limitOn) {
        ::ShowWindow(label, SW_HIDE);
        // 0 stands for no limit, which is what OnOK sends when the check is off.
        frameRateChosen = 0;
        ::EnableWindow(slider.m_hWnd, FALSE);
        ::SetWindowTextW(label, classlib::Format(L"%d %s", 0, unit.c_str()).c_str());
        return;
    }
    if (!s->myVideo) {
        // Without a camera of its own the chief cannot set a rate here: the room's rate stays
        // chosen, so that OK never lifts a limit nobody touched.
        frameRateChosen = frameRateShownAtLimit = static_cast<int>(s->roomFramerate);
        return;
    }
    // In a room without video the label stays hidden with the rest of its section.
    if (!(s->confOption.U32(0) & (1u << 12)))
        ::ShowWindow(label, SW_SHOWNA);
    ::EnableWindow(slider.m_hWnd, TRUE);
    // When the limit is switched on in a room that has none, the default rate is offered as the
    // start.
    frameRateChosen =
        s->roomFramerate ? static_cast<int>(s->roomFramerate) : static_cast<int>(kDefaultFrameRate);
    frameRateShownAtLimit = frameRateChosen;
    slider.SetPos(frameRateChosen);
    ::SetWindowTextW(label, classlib::Format(L"%d %s", frameRateChosen, unit.c_str()).c_str());
}

// A document room has no frame rate to limit, so the check cannot be used there.
void CPropertyDlg::UpdateVideoSettingButton() {
    if (m_hWnd)
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PR_FRAMELIMIT),
                       !(g_pConfDlg && g_pConfDlg->IsDocumentRoom()));
}

std::wstring CPropertyDlg::ItemText(int id) const {
    const HWND control = ::GetDlgItem(m_hWnd, id);
    // The extra character is for the terminating null that GetWindowTextW writes. The buffer is
    // then cut to the count really copied, as the reported length may be larger than the text.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Measured text plus a margin: a text 60 wide makes the first two headers 90 and the rights header
// 85.
int CPropertyDlg::HeaderWidth(size_t header) const {
    return static_cast<int>(headerText[header].right - headerText[header].left) + (header == 2 ? 25 : 30);
}

// The counterpart of SessionSettings: it turns positions in the lists back into the values the
// room uses.
CPropertyDlg::RoomSettings CPropertyDlg::ChosenSettings() const {
    RoomSettings r;
    const HWND w = m_hWnd;
    r.draw = Checked(w, IDC_PR_DRAW);
    r.talk = Checked(w, IDC_PR_TALK);
    r.chat = Checked(w, IDC_PR_CHAT);
    r.record = Checked(w, IDC_PR_RECORD);
    r.print = Checked(w, IDC_PR_PRINT);
    // Taken from the member and not from the slider, since a limit that is off is 0, a value
    // outside the slider's range.
    r.frameRate = frameRateChosen;
    r.videoQuality = std::max(Selected(w, IDC_PR_QUALITY), 0);
    r.closeWithHost = Checked(w, IDC_PR_CLOSEWITHHOST);
    r.noticeLog = Checked(w, IDC_PR_NOTICELOG);
    r.maxUsers = Selected(w, IDC_PR_MAXUSER) + 1;
    const int capture = Selected(w, IDC_PR_CAPTURE);
    // No selection counts as 1, the same index the automatic entry carries.
    r.captureSize =
        capture < 0 ? 1
                    : static_cast<int>(::SendDlgItemMessageW(w, IDC_PR_CAPTURE, CB_GETITEMDATA, capture, 0));
    r.share = Checked(w, IDC_PR_SHARE);
    r.mediaShare = Checked(w, IDC_PR_MEDIASHARE);
    r.presenterPolicy = std::max(Selected(w, IDC_PR_PRESENTER), 0);
    const int position = Selected(w, IDC_PR_PRESENTERPOS);
    // Undoes the shift made when the list was filled: "no place" at position 0 becomes 3, and
    // positions 1 to 3 become 0 to 2. No selection also ends up as 3.
    r.presenterPosition = position <= 0 ? 3 : position - 1;
    r.eraseAll = Checked(w, IDC_PR_ERASEALL);
    return r;
}

void CPropertyDlg::OnOK() {
    IConfDlg *s = g_pConfDlg;
    if (!s || !m_hWnd)
        return;
    // The right may have been lost while the dialog was open, so it is asked for again before
    // anything is sent.
    if (!s->HasControlRight(static_cast<WORD>(s->myChannel))) {
        AddLog(LOG_INFO, L"[CPropertyDlg] no control right: closed without sending");
        DestroyWindow();
        return;
    }
    const std::wstring title = ItemText(IDC_PR_TITLE);
    std::wstring password = ItemText(IDC_PR_PASSWORD);
    if (password.size() >= 100)
        password.resize(100);
    RoomSettings chosen = ChosenSettings();
    // captureSizeIndex was set to the entry shown at the start, so an untouched list compares as
    // equal.
    RoomSettings room = SessionSettings(*s, captureSizeIndex);
    // The four checks the room-rights notice keeps up to date show the record's bits.
    room.talk = (conference.U32(S_CONFINFOEX::kWord14) >> 20) & 1u;
    // Draw is bit 21 of this word, next to talk at bit 20. Comparing with the session's fields
    // instead could report a change the user never made.
    room.draw = (conference.U32(S_CONFINFOEX::kWord14) >> 21) & 1u;
    room.share = conference.U32(S_CONFINFOEX::kWord22) & 1u;
    room.mediaShare = (conference.U32(S_CONFINFOEX::kWord22) >> 2) & 1u;
    const auto refused = Refusal(title, password, chosen.maxUsers, room.maxUsers, s->roomUserCount,
                                 [s](const wchar_t *key) { return s->LoadText(key); });
    // The dialog stays open with the input kept, whether or not there is a message to show.
    if (refused) {
        if (!refused->empty())
            s->ShowMessageModal(*refused, 1, 0, 0, m_hWnd);
        return;
    }
    // Done before the comparison below, because title and password are not part of RoomSettings
    // and may be the only things changed.
    if (roomCtrl)
        roomCtrl->ApplyConfInfoChange(title, password);
    // The frame rate counts only outside a document room, against the room's rate and the one
    // shown when the limit was switched on.
    const bool frameChanged = !s->IsDocumentRoom() && (chosen.frameRate != room.frameRate ||
                                                       chosen.frameRate != frameRateShownAtLimit);
    // A copy used for the comparison alone; what is sent is chosen. In a document room the chosen
    // rate is 0, which would otherwise differ from a room rate of 15 and count as a change.
    RoomSettings compared = chosen;
    if (!frameChanged)
        compared.frameRate = room.frameRate;
    if (compared == room) {
        DestroyWindow();
        return;
    }
    const uint32_t option0 = s->confOption.U32(0);
    // The message carries the complete set of settings, not just the changed ones, except that the
    // capture size goes as 0 when it was not changed. The values cut from the option words are
    // passed on as the session holds them. Without a connection the dialog just closes.
    if (s->conn)
        s->conn->SendRoomRights(chosen.draw, chosen.talk, chosen.chat, chosen.record, chosen.print,
                                chosen.frameRate, chosen.videoQuality, chosen.closeWithHost, chosen.noticeLog,
                                Bits(option0, 3, 4), Bits(option0, 7, 2), chosen.maxUsers,
                                chosen.captureSize != room.captureSize ? chosen.captureSize : 0, chosen.share,
                                chosen.mediaShare, chosen.presenterPolicy, chosen.presenterPosition,
                                chosen.eraseAll, Bits(s->confOption.U32(22), 10, 1));
    // Destroying the window ends in PostNcDestroy, which deletes this object, so no member may be
    // touched afterwards.
    DestroyWindow();
}

void CPropertyDlg::OnCancel() {
    DestroyWindow();
}

BOOL CPropertyDlg::PreTranslateMessage(MSG *msg) {
    if (!m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return FALSE;
    // A press on the slider skips the translation in the base classes and goes straight to the
    // control.
    if (msg->message == WM_LBUTTONDOWN && msg->hwnd == slider.m_hWnd)
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        // Enter is swallowed, so it neither presses OK nor reaches the room's shortcuts.
        case VK_RETURN:
            return TRUE;
        case VK_ESCAPE:
        case VK_SPACE:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case 'V':
            // The edits, combo boxes and checks need these (Esc closes, Ctrl+V pastes); the
            // room's shortcuts would take them.
            return CDialog::PreTranslateMessage(msg);
        default:
            break;
        }
    }
    // Every other key is the room's: F12 closes the dialog again, F5 presents, and so on.
    return CVLConfDialog::PreTranslateMessage(msg);
}

bool CPropertyDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    switch (message) {
    case WM_PAINT:
        Paint();
        result = 0;
        return true;
    // The whole dialog surface answers as a title bar, so it can be dragged anywhere outside its
    // controls, which do their own hit testing.
    case WM_NCHITTEST:
        result = HTCAPTION;
        return true;
    case WM_COMMAND:
        // Acts on the click after the check has changed, so Checked already gives the new state.
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_PR_FRAMELIMIT) {
            UpdateFrameRateControls(Checked(m_hWnd, IDC_PR_FRAMELIMIT));
            result = 0;
            return true;
        }
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_PR_CLOSE) {
            OnCancel();
            result = 0;
            return true;
        }
        break;
    // Sent while the slider is dragged. The position is stored at once, so OnOK needs no final
    // message from the slider.
    case WM_BITMAPSLIDER_MOVING:
        if (wParam == IDC_PR_FRAMERATE && g_pConfDlg) {
            frameRateChosen = static_cast<int>(lParam);
            ::SetDlgItemTextW(m_hWnd, IDC_PR_FRAMERATETEXT,
                              classlib::Format(L"%d %s", frameRateChosen,
                                               g_pConfDlg->LoadText(L"IDS_SETTING_FRAMESTA").c_str())
                                  .c_str());
        }
        result = 0;
        return true;
    default:
        break;
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}

// Draws from back to front: the fill, the title and background pictures, then the border and
// section frames on top.
void CPropertyDlg::Paint() {
    PAINTSTRUCT ps{};
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int titleHeight = pictures[0].height;
    RECT below{0, titleHeight, client.right, dialogHeight};
    classlib::UniqueBrush fill(::CreateSolidBrush(RGB(246, 246, 246)));
    ::FillRect(dc, &below, fill.Get());
    pictures[0].Draw(dc, 0, 0);
    // The middle piece is stretched between the two ends: a client width of 400 with ends of 10
    // each leaves 380.
    pictures[1].Draw(dc, pictures[0].width, 0, client.right - pictures[0].width - pictures[2].width,
                     pictures[1].height);
    pictures[2].Draw(dc, client.right - pictures[2].width, 0);
    pictures[3].Draw(dc, 0, pictures[1].height);
    classlib::UniquePen border(::CreatePen(PS_SOLID, 1, RGB(112, 129, 161)));
    // The previous pen and brush are kept and selected back before the end, because a pen must not
    // be deleted while a device context still holds it.
    const HGDIOBJ oldPen = ::SelectObject(dc, border.Get());
    // With the null brush Rectangle draws the outline alone and leaves the pictures inside it
    // visible.
    const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, 0, 0, client.right, client.bottom);
    classlib::UniquePen group(::CreatePen(PS_SOLID, 1, RGB(210, 210, 210)));
    ::SelectObject(dc, group.Get());
    const int S = videoRemoved, R = rightsRemoved;
    // One open line that runs left from x 20, down, across, up the right side and back to gapEnd.
    // The stretch from 20 to gapEnd stays free for the section's header.
    const auto frame = [dc](int top, int bottom, int gapEnd) {
        const POINT line[] = {{20, top}, {13, top}, {13, bottom}, {382, bottom}, {382, top}, {gapEnd, top}};
        ::Polyline(dc, line, 6);
    };
    // A header text 60 wide lets the top line end at x 100.
    const auto gap = [this](size_t header) { return static_cast<int>(headerText[header].right) + 40; };
    frame(44, kTop + 238, gap(0));
    if (S != 130)
        frame(kTop + 256, kTop - S + 366, gap(1));
    // Without video and with three rows of rights (S 130, R 25), this frame runs from 279 to 373.
    frame(kTop - S + 384, kTop - S - R + 503, gap(2));
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::EndPaint(m_hWnd, &ps);
}

// Last call for the object, which therefore has to be created with new. The room control is told
// first, while the pointer it is given is still valid.
void CPropertyDlg::PostNcDestroy() {
    if (roomCtrl)
        roomCtrl->OnPropertyDlgGone(this);
    delete this;
}

// Sends a new title or password for the current room, using the record the session holds now. An
// unlisted room is reported to the user, and without a connection nothing is sent.
void CRoomCtrlDlg::ApplyConfInfoChange(const std::wstring &title, const std::wstring &password) {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    const S_CONFINFOEX *conf = s->roomIndex >= 0 ? s->FindConfInfo(static_cast<WORD>(s->roomIndex)) : nullptr;
    if (!conf) {
        s->ShowMessageModal(s->LoadText(L"IDS_MSG_INVITE_ACCEPTFAILED"), 1, 0, 0);
        return;
    }
    // Copies unit by unit, which suits Windows, where wchar_t has 16 bits like char16_t.
    const auto wide = [](const std::u16string &t) { return std::wstring(t.begin(), t.end()); };
    // Unchanged texts end here, so pressing OK for other settings sends no needless change.
    if (wide(conf->Text(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits)) == title &&
        wide(conf->Text(S_CONFINFOEX::kPrivatePassword, S_CONFINFOEX::kPasswordUnits)) == password)
        return;
    // The record's bytes go along with the new texts, which are not written into the local record
    // here.
    if (s->conn)
        s->conn->SendConfInfoChange(conf->bytes.data(), title, password);
}

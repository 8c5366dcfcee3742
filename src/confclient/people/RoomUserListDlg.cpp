/*
 * Shows the room's participants as a list with voice and board icons, a count in the title, a find
 * bar and sorting. The rows vector is the pane's model: changes to participants, rights, voice,
 * presenter or chief are made there, and partly in the session's participant records, before
 * ShowRows rebuilds the list control from it. A row's index in the vector equals its item index in
 * the control, which selection, search and dragging depend on. Row 0, and row 1 while there is a
 * presenter, stay out of the sorting. Input passes through PreTranslateMessage for dragging and
 * keys, then through OnMessage for clicks and commands.
 */
#include "RoomUserListDlg.h"

#include "PaneFonts.h"
#include "PaneInputFilter.h"
#include "PeopleResourceIds.h"
#include "RoomUserInfo.h"
#include "session/IConfDlg.h"
#include "session/LanguageTextTable.h"
#include "session/wire/RoomArrangement.h"
#include "net/RegistryHelpers.h"
#include "shell/BLPictureEx.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"
#include "classlib/Gdi.h"
#include "classlib/WinApp.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

// The table's index becomes the column's index in the control. ShowRows and FilterListMouse
// address columns through the kCol constants, so the two orders must agree.
struct ColumnSpec {
    const wchar_t *heading;
    int width;
    int format;
};
// Columns in their order: spacer, board, voice, spacer, name, position, channel, join time.
constexpr ColumnSpec kColumns[] = {
    {L"", 0, LVCFMT_CENTER},     {L"", 20, LVCFMT_CENTER},        {L"", 25, LVCFMT_CENTER},
    {L"", 10, LVCFMT_LEFT},      {L"Name", 0, LVCFMT_LEFT},       {L"Position", 125, LVCFMT_LEFT},
    {L"CNum", 0, LVCFMT_CENTER}, {L"JoinTime", 0, LVCFMT_CENTER},
};

// The key is also the text that ShowRows writes into an icon cell, so the keys here must match
// those given by BoardKey and GetVoiceIconKey.
struct ImageSpec {
    const wchar_t *key;
    UINT bitmap;
};
constexpr ImageSpec kImages[] = {
    {L"Blank_", 375},       {L"Voice_ON_", 10940},  {L"Voice_OFF_", 10941},  {L"Voice_SPEAK_", 10942},
    {L"Voice_ERR_", 10943}, {L"Voice_DIS_", 10944}, {L"Board_true_", 10945}, {L"Board_false_", 10946},
};

// Header and find-bar skin pictures with their fallback resources.
struct SkinSpec {
    const wchar_t *file;
    UINT resource;
};
// A picture is stored in pictures under the same index as its entry here, so reordering the table
// also changes which member slot holds which picture.
constexpr SkinSpec kSkins[] = {
    {L"back_header_left.gif", 11030},           {L"back_header_middle.gif", 11031},
    {L"back_header_right.gif", 11032},          {L"back_userlist_seach_left.gif", 11473},
    {L"back_userlist_seach_middle.gif", 11474}, {L"back_userlist_seach_right.gif", 11475},
};

const wchar_t *BoardKey(BOOL draw) {
    return draw ? L"Board_true_" : L"Board_false_";
}

// Names the states in which nobody can be heard; SetSpeakingIcon leaves these icons alone even if
// a sound level arrives.
bool IsQuietVoiceKey(const std::wstring &key) {
    return key == L"Voice_DIS_" || key == L"Voice_ERR_" || key == L"Voice_OFF_";
}

// Orders by the user's locale and ignores case. If the system call fails, the result is 0 and the
// two names count as equal.
int CompareNoCase(const std::wstring &a, const std::wstring &b) {
    const int r = ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(),
                                   static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()));
    return r == CSTR_LESS_THAN ? -1 : (r == CSTR_GREATER_THAN ? 1 : 0);
}

// Works on its own copy and converts one character at a time, so the caller's text is untouched
// and the length stays the same.
std::wstring Lower(std::wstring text) {
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

} // namespace

CRoomUserListDlg::CRoomUserListDlg(classlib::CWnd *sideColumn) : CVLConfDialog(kTemplate, sideColumn) {}

// Here TRUE goes with 0xFFFF instead of a single participant's channel, whereas RemoveUserRow
// passes FALSE and the channel that left.
CRoomUserListDlg::~CRoomUserListDlg() {
    CloseRemoteAudioDialog(TRUE, 0xFFFF);
}

// Attaches the controls, loads fonts and pictures, builds the menus and fills the list, in that
// order. Missing pictures are logged or passed over and don't stop the pane from opening.
BOOL CRoomUserListDlg::OnInitDialog() {
    m_pMain = g_pConfDlg;
    LoadHeaderPictures();
    const HWND control = ::GetDlgItem(m_hWnd, IDC_USERLIST_LIST);
    // Without the list control the rest of the setup is skipped. The window still exists, so
    // ShowRows and the search methods test list.m_hWnd before they use it.
    if (!control || !list.SubclassWindow(control)) {
        AddLog(LOG_ERROR, L"[CRoomUserListDlg] the template has no list control %d", IDC_USERLIST_LIST);
        return TRUE;
    }
    ::SendMessageW(control, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    // The columns have to exist before ShowRows runs, because it writes its cell texts by column
    // index.
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        // The structure asks for a writable pointer since it also serves for reading; on insertion
        // the control just reads the text.
        column.pszText = const_cast<wchar_t *>(kColumns[i].heading);
        column.cx = kColumns[i].width;
        column.fmt = kColumns[i].format;
        ::SendMessageW(control, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    for (const ImageSpec &image : kImages)
        if (list.AddBitmap(image.key, image.bitmap) == 0)
            AddLog(LOG_ERROR, L"[CRoomUserListDlg] the list picture %u (%s) is missing", image.bitmap,
                   image.key);
    // WM_SETFONT doesn't hand over ownership, so the font is kept in a member for as long as the
    // control uses it. The title's font is kept for the same reason.
    listFont = panefonts::MakeTextFont(m_pMain, L"IDS_DEFAULT_FONTSIZE", FW_NORMAL);
    if (listFont)
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(listFont.Get()), FALSE);
    // The title is of normal weight, not the template's bold.
    titleFont = panefonts::MakeTextFont(m_pMain, L"IDS_DEFAULT_FONTSIZE", FW_NORMAL);
    if (titleFont)
        ::SendDlgItemMessageW(m_hWnd, IDC_USERLIST_TITLE, WM_SETFONT,
                              reinterpret_cast<WPARAM>(titleFont.Get()), FALSE);
    if (floatButton.SubclassDlgItem(IDC_USERLIST_FLOAT, m_hWnd))
        floatButton.SetBitmaps(10312, 10313, 10315, 10314);
    if (expandButton.SubclassDlgItem(IDC_USERLIST_EXPAND, m_hWnd))
        floatPane.UpdatePopupButton(expandButton, Expanded());
    InitToolTips();
    floatPane.InitSlider(m_hWnd, IDC_USERLIST_ALPHA);
    // The parent is noted now as the place to dock to.
    dockHost = ::GetParent(m_hWnd);
    if (optionsButton.SubclassDlgItem(IDC_USERLIST_OPTIONS, m_hWnd) &&
        !optionsButton.SetBitmaps(11470, 11471, 11472, 0))
        AddLog(LOG_ERROR, L"[CRoomUserListDlg] the pictures of the options button are missing");
    if (findNextButton.SubclassDlgItem(IDC_USERLIST_FINDNEXT, m_hWnd))
        findNextButton.SetBitmaps(11466, 11467, 11469, 0);
    if (findCloseButton.SubclassDlgItem(IDC_USERLIST_FINDCLOSE, m_hWnd))
        findCloseButton.SetBitmaps(11476, 11477, 11479, 0);
    if (const HWND find = ::GetDlgItem(m_hWnd, IDC_USERLIST_FIND))
        findBox.SubclassWindow(find);
    if (m_pMain && m_pMain->playerMode)
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_USERLIST_OPTIONS), FALSE);
    ::SetWindowTextW(m_hWnd, SessionText(L"IDMS_USERLIST").c_str());
    BuildUserMenus(TRUE);
    BuildOptionsMenu();
    // Rows may have been added before the list control existed, when ShowRows had nothing to fill.
    // This call brings them in.
    ShowRows();
    UpdateCountTitle();
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Comes last, when all controls are attached, and uses the real client size.
    LayoutPane(client.right, client.bottom);
    return TRUE;
}

void CRoomUserListDlg::LoadHeaderPictures() {
    // The pictures only paint the header; without one the list still gets its columns and rows.
    const HINSTANCE resources = classlib::AfxGetResourceHandle();
    for (size_t i = 0; i < std::size(kSkins); ++i) {
        const SkinSpec &skin = kSkins[i];
        CBLPictureEx &picture = pictures[i];
        // The session's skin is tried first. The built-in resource is loaded when there is no
        // session or the skin lacks the picture.
        const BOOL loaded = (m_pMain && m_pMain->LoadSkinImage(skin.file, &picture)) ||
                            picture.LoadFromResource(resources, L"BACKIMAGE", skin.resource);
        if (!loaded) {
            AddLog(LOG_ERROR, L"[CRoomUserListDlg] neither %s nor BACKIMAGE %u could be loaded", skin.file,
                   skin.resource);
            continue;
        }
        // The left header picture sets the header's height, less one pixel: a picture 25 high
        // gives 24. If it can't be loaded, headerHeight keeps its earlier value.
        if (skin.resource == 11030)
            headerHeight = picture.height - 1;
    }
}

// The pane state is saved before the window goes. Without a session there is neither a state nor a
// registry key, so nothing is written.
BOOL CRoomUserListDlg::DestroyWindow() {
    if (m_pMain)
        WriteRegDword(HKEY_CURRENT_USER, m_pMain->AppRegistryKey().c_str(), L"UserListState",
                      m_pMain->paneStates[wire::kPaneUserList]);
    return CVLConfDialog::DestroyWindow();
}

// The pointer leads into the vector. Adding or removing rows can make it invalid, and sorting can
// leave it at another participant's row, so look the row up again after such a change.
CRoomUserListDlg::Row *CRoomUserListDlg::FindRow(uint16_t channel) {
    const int at = RowIndex(channel);
    return at < 0 ? nullptr : &rows[static_cast<size_t>(at)];
}

int CRoomUserListDlg::RowIndex(uint16_t channel) const {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].channel == channel)
            return static_cast<int>(i);
    return -1;
}

// Without a session nobody has the control right.
BOOL CRoomUserListDlg::HasControlRight(uint16_t channel) const {
    return g_pConfDlg && g_pConfDlg->HasControlRight(channel);
}

// Picks the icon by precedence. An error beats everything else, then come participants who may
// talk by right or by control, then the presenter, who may talk without either. An unknown
// participant gives an empty key, so the cell shows no picture.
std::wstring CRoomUserListDlg::GetVoiceIconKey(uint16_t channel) const {
    IConfDlg *s = g_pConfDlg;
    S_ROOMUSERINFO *user = s && s->roomUsers ? s->roomUsers->FindByChannel(channel) : nullptr;
    if (!user)
        return std::wstring();
    if (user->voiceError)
        return L"Voice_ERR_";
    if (user->talkRight || HasControlRight(channel))
        return user->micMuted ? L"Voice_OFF_" : L"Voice_ON_";
    // This line is reached just by participants without the talk or control right. If such a
    // participant isn't the presenter, the voice is shown as disabled whatever the microphone's
    // state.
    if (s->presenter != user->userIndex)
        return L"Voice_DIS_";
    return user->micMuted ? L"Voice_OFF_" : L"Voice_ON_";
}

// A name User1 and a tag text Speaker give User1 (Speaker).
std::wstring CRoomUserListDlg::TaggedName(const std::wstring &name, const wchar_t *tagKey) const {
    return classlib::Format(L"%s (%s)", name.c_str(), SessionText(tagKey).c_str());
}

// Without an id the brackets are left out, so the tip never ends in an empty pair.
std::wstring CRoomUserListDlg::ToolTipOf(const Row &row) const {
    return row.id.empty() ? row.name : classlib::Format(L"%s(%s)", row.name.c_str(), row.id.c_str());
}

// One row is fixed at the top, two while there is a presenter. The limit by the number of rows
// keeps SortRows inside the vector: with a presenter but one row the result is 1, and with no rows
// it is 0.
size_t CRoomUserListDlg::PinnedRows() const {
    const bool presenter = g_pConfDlg && g_pConfDlg->presenter != 0xFFFF;
    return std::min<size_t>(rows.size(), presenter ? 2 : 1);
}

// Rebuilds the control from rows. Drawing is switched off meanwhile, so the user doesn't see the
// list empty and fill again. The new items start unselected, so a selection doesn't survive this
// call.
void CRoomUserListDlg::ShowRows() {
    if (!list.m_hWnd)
        return;
    const HWND control = list.m_hWnd;
    ::SendMessageW(control, WM_SETREDRAW, FALSE, 0);
    // Clearing every row also clears the cell tips; they are set again from the rows, so a
    // removed or moved row never leaves a stale tip at another row's key.
    list.DeleteAllItems();
    int index = 0;
    for (Row &row : rows) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = index;
        // The item is inserted with an empty text, and the visible cells are set one by one below.
        item.pszText = const_cast<wchar_t *>(L"");
        item.lParam = index;
        const int at =
            static_cast<int>(::SendMessageW(control, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        // Both texts are held in locals because the cells table stores just their addresses, which
        // must remain good until the loop has sent them.
        const std::wstring channel = classlib::Format(L"%d", row.channel);
        const std::wstring join = classlib::Format(L"%d", row.joinTime);
        const std::pair<int, const std::wstring *> cells[] = {
            {kColBoard, &row.boardKey},    {kColVoice, &row.voiceKey}, {kColName, &row.name},
            {kColPosition, &row.position}, {kColChannel, &channel},    {kColJoin, &join},
        };
        for (const auto &cell : cells) {
            LVITEMW sub{};
            sub.iSubItem = cell.first;
            sub.pszText = const_cast<wchar_t *>(cell.second->c_str());
            ::SendMessageW(control, LVM_SETITEMTEXTW, static_cast<WPARAM>(at),
                           reinterpret_cast<LPARAM>(&sub));
        }
        list.SetCellToolTip(at, kColPosition, ToolTipOf(row));
        ++index;
    }
    ::SendMessageW(control, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(control, nullptr, TRUE);
}

// Appends the participant at the end and redraws without sorting, so the row takes its sorted
// place at the next SortRows.
void CRoomUserListDlg::AddUserRow(const std::wstring &id, const std::wstring &name, uint16_t channel,
                                  int forceBoard, BOOL talk, BOOL draw, uint16_t userClass,
                                  uint16_t joinTime) {
    // The counts come from the session, not from rows, so the title can be set before the row
    // exists.
    UpdateCountTitle();
    Row row;
    row.id = id;
    row.name = name;
    row.channel = channel;
    row.talk = talk;
    row.draw = draw;
    row.userClass = userClass;
    row.joinTime = joinTime;
    // Read from the participant's record, which must already be in the session's store; otherwise
    // the key is empty and the row has no voice icon.
    row.voiceKey = GetVoiceIconKey(channel);
    // forceBoard turns the board icon on even without the draw right. The row's draw field still
    // holds the right as it was passed.
    row.boardKey = BoardKey(forceBoard || draw);
    row.position = g_pConfDlg ? g_pConfDlg->FormatUserName(name, userClass) : name;
    rows.push_back(row);
    ShowRows();
}

// The audio dialog is closed and the title updated even if the channel has no row, so calling this
// for an unknown channel does no harm to the list.
void CRoomUserListDlg::RemoveUserRow(uint16_t channel) {
    UpdateCountTitle();
    const int at = RowIndex(channel);
    if (at >= 0) {
        rows.erase(rows.begin() + at);
        ShowRows();
    }
    CloseRemoteAudioDialog(FALSE, channel);
    UpdateCountTitle();
}

// Changes just the row's channel; the participant's record in the session isn't touched here. An
// unknown old channel changes nothing.
void CRoomUserListDlg::RenumberRow(uint16_t oldChannel, uint16_t newChannel) {
    if (Row *row = FindRow(oldChannel)) {
        row->channel = newChannel;
        ShowRows();
    }
}

// Both rows are looked up before either is changed. If the first were renumbered to b beforehand,
// the search for b could find that same row again. When one of the two is missing, the other still
// gets its new channel.
void CRoomUserListDlg::SwapRowChannels(uint16_t a, uint16_t b) {
    Row *first = FindRow(a);
    Row *second = FindRow(b);
    if (first)
        first->channel = b;
    if (second)
        second->channel = a;
    if (first || second)
        ShowRows();
}

// Takes over a participant's five rights into the record, and talk and draw into the row too. A
// channel without a row is ignored altogether, so its record also stays as it was.
void CRoomUserListDlg::SetUserRights(uint16_t channel, BOOL talk, BOOL draw, BOOL desktopShare, BOOL share,
                                     BOOL mediaShare) {
    Row *row = FindRow(channel);
    if (!row)
        return;
    row->talk = talk;
    row->draw = draw;
    if (g_pConfDlg && g_pConfDlg->roomUsers)
        if (S_ROOMUSERINFO *user = g_pConfDlg->roomUsers->FindByChannel(channel)) {
            // The record has to be written before the icons are chosen, because GetVoiceIconKey
            // reads the rights from it.
            user->drawRight = draw ? 1 : 0;
            user->talkRight = talk ? 1 : 0;
            user->desktopShareRight = desktopShare ? 1 : 0;
            user->shareRight = share ? 1 : 0;
            user->mediaShareRight = mediaShare ? 1 : 0;
        }
    // Someone with the control right keeps the board icon on even if draw is FALSE. For the others
    // the icons follow the rights just given, and without talk the voice shows as disabled.
    if (HasControlRight(channel)) {
        row->voiceKey = GetVoiceIconKey(channel);
        row->boardKey = BoardKey(TRUE);
    } else {
        row->voiceKey = talk ? GetVoiceIconKey(channel) : L"Voice_DIS_";
        row->boardKey = BoardKey(draw);
    }
    ShowRows();
}

// Gives or takes one right for the whole list: the board right when draw is TRUE, otherwise the
// talk right. Participants with the control right and the presenter are passed over, so their
// rights and icons stay.
void CRoomUserListDlg::ApplyRightToAll(BOOL draw, BOOL value) {
    IConfDlg *s = g_pConfDlg;
    const uint16_t presenterChannel = s && s->roomUsers ? s->roomUsers->GetChannel(s->presenter) : 0xFFFF;
    for (Row &row : rows) {
        if (HasControlRight(row.channel) || row.channel == presenterChannel)
            continue;
        S_ROOMUSERINFO *user = s && s->roomUsers ? s->roomUsers->FindByChannel(row.channel) : nullptr;
        if (draw) {
            row.draw = value;
            row.boardKey = BoardKey(value);
            if (user)
                user->drawRight = value ? 1 : 0;
        } else {
            row.talk = value;
            if (user)
                user->talkRight = value ? 1 : 0;
            // Must follow the change to talkRight, which decides between the enabled and the
            // disabled icon.
            row.voiceKey = GetVoiceIconKey(row.channel);
        }
    }
    ShowRows();
}

// Updates the record first and then derives the icon from it. If the participant has no row, just
// the record changes.
void CRoomUserListDlg::OnVoiceStateChanged(const uint32_t *state) {
    if (!state || !g_pConfDlg || !g_pConfDlg->roomUsers)
        return;
    g_pConfDlg->roomUsers->SetVoiceState(state);
    const uint16_t channel = static_cast<uint16_t>(*state & 0xFFFFu);
    if (Row *row = FindRow(channel)) {
        row->voiceKey = GetVoiceIconKey(channel);
        ShowRows();
    }
}

// Shows or ends the speaking icon for a sound level. The level is noted in the row even when the
// icon can't change, as with a muted or disabled voice.
void CRoomUserListDlg::SetSpeakingIcon(uint16_t channel, BYTE level) {
    if (channel == 0xFFFF)
        return;
    Row *row = FindRow(channel);
    if (!row)
        return;
    row->speakingLevel = level;
    if (IsQuietVoiceKey(row->voiceKey))
        return;
    // Remembered so that the list is rebuilt just on a real change. Going from level 3 to level 5
    // leaves the speaking icon in place and costs no redraw.
    const std::wstring before = row->voiceKey;
    if (level != 0)
        row->voiceKey = L"Voice_SPEAK_";
    else if (row->voiceKey == L"Voice_SPEAK_")
        row->voiceKey = GetVoiceIconKey(channel);
    if (row->voiceKey != before)
        ShowRows();
}

// Keeps the presenter in row 1, directly below the top row. The number of fixed rows comes from
// g_pConfDlg->presenter, so the session must already hold the new presenter when this is called,
// or the sorting would start at the wrong row.
void CRoomUserListDlg::MoveSpeakerRow(uint16_t channel) {
    speakerChannel = channel;
    // With fewer than two rows there is no second place to fill; the channel has still been noted
    // in speakerChannel.
    if (rows.size() < 2) {
        if (channel == 0xFFFF)
            SortRows(sortOrder);
        return;
    }
    Row &second = rows[1];
    // 0xFFFF means that nobody presents any more. Row 1 loses its tag, and the sort may then move
    // it, because just row 0 stays fixed.
    if (channel == 0xFFFF) {
        second.position = second.name;
        SortRows(sortOrder);
        return;
    }
    // The presenter is already in place, so just the tag is added and no sorting is needed.
    if (second.channel == channel) {
        second.position = TaggedName(second.name, L"IDMS_POSITION_SPEAKER");
        ShowRows();
        return;
    }
    // Just a row below the second is moved. Index 0 stays at the top although it presents, and -1
    // means the channel has no row.
    const int at = RowIndex(channel);
    if (at > 1) {
        // Both rows are copied because each overwrites the other's place. For rows A, B, C, D and
        // presenter D the result is A, D, C, B, after which C and B are sorted.
        Row presenter = rows[static_cast<size_t>(at)];
        Row former = second;
        presenter.boardKey = BoardKey(TRUE);
        presenter.voiceKey = GetVoiceIconKey(presenter.channel);
        presenter.position = TaggedName(presenter.name, L"IDMS_POSITION_SPEAKER");
        former.voiceKey = GetVoiceIconKey(former.channel);
        // The former presenter's board icon goes back to the participant's own draw right, taken
        // from the record when there is a store and from the row otherwise.
        former.boardKey = BoardKey(g_pConfDlg && g_pConfDlg->roomUsers
                                       ? g_pConfDlg->roomUsers->GetDrawRight(former.channel) != 0
                                       : former.draw);
        former.position = former.name;
        rows[1] = presenter;
        rows[static_cast<size_t>(at)] = former;
    }
    SortRows(sortOrder);
}

// Takes the chief's standing from one participant and gives it to another, then puts the new chief
// in row 0. The old chief comes first, so that when both arguments name the same channel the new
// standing is the one that remains.
void CRoomUserListDlg::ChangePresiderRow(uint16_t newChief, uint16_t oldChief) {
    IConfDlg *s = g_pConfDlg;
    // Gives null without a session or a store. The code that uses s after a successful lookup can
    // therefore rely on it being set.
    auto record = [s](uint16_t channel) {
        return s && s->roomUsers ? s->roomUsers->FindByChannel(channel) : nullptr;
    };
    if (Row *old = FindRow(oldChief)) {
        old->chief = FALSE;
        if (S_ROOMUSERINFO *user = record(oldChief)) {
            // The old chief falls back to what the room currently allows everybody, not to having
            // no rights at all.
            user->drawRight = s->drawForAll ? 1 : 0;
            user->talkRight = s->talkForAll ? 1 : 0;
        }
        old->voiceKey = GetVoiceIconKey(oldChief);
        old->boardKey = BoardKey(s && s->drawForAll);
        old->position = old->name;
    }
    const int at = RowIndex(newChief);
    // The new chief may have no row. The change to the old chief is still shown.
    if (at < 0) {
        ShowRows();
        return;
    }
    Row &chief = rows[static_cast<size_t>(at)];
    chief.chief = TRUE;
    // Both rights are set before the icon key is read, since that key depends on the talk right.
    if (S_ROOMUSERINFO *user = record(newChief))
        user->drawRight = user->talkRight = 1;
    chief.voiceKey = GetVoiceIconKey(newChief);
    chief.boardKey = BoardKey(TRUE);
    chief.position = TaggedName(chief.name, L"IDMS_POSITION_PRESIDER");
    // The chief is already at the top, so no other row has to move.
    if (at == 0) {
        ShowRows();
        return;
    }
    // The chief takes row 0 and the former occupant of row 0 the chief's old place.
    std::swap(rows[0], rows[static_cast<size_t>(at)]);
    // After the swap this index holds the former top row, and so does the reference named chief,
    // which is bound to the place and not to the person. It must not be used for the chief from
    // here on.
    Row &former = rows[static_cast<size_t>(at)];
    former.position = s ? s->FormatUserName(former.name, 0xFFFF) : former.name;
    SortRows(sortOrder);
}

// Notes the order and sorts the rows below the fixed ones. With no rows beyond those, just the
// display is rebuilt.
void CRoomUserListDlg::SortRows(int mode) {
    sortOrder = mode;
    const size_t pinned = PinnedRows();
    if (rows.size() > pinned) {
        // A stable sort keeps rows of equal keys in their order, as the rows that stay keep theirs.
        std::stable_sort(rows.begin() + static_cast<std::ptrdiff_t>(pinned), rows.end(),
                         [mode](const Row &a, const Row &b) {
                             // Each comparison is strict, so equal rows are never said to precede
                             // each other, as std::stable_sort requires. Using <= or >= here would
                             // break that contract. Descending order reverses the name comparison
                             // and not the list, so equal names keep their order there too.
                             if (mode == kByJoinTime)
                                 return a.joinTime < b.joinTime;
                             const int c = CompareNoCase(a.name, b.name);
                             return mode == kByNameDescending ? c > 0 : c < 0;
                         });
    }
    ShowRows();
}

// Choosing the current order again does nothing, which spares a rebuild and keeps the selection.
// Code that has changed rows calls SortRows directly, as it needs sorting even in the same order.
void CRoomUserListDlg::ChooseSortMode(int mode) {
    if (mode != sortOrder)
        SortRows(mode);
}

int CRoomUserListDlg::TitleWidthLimit() const {
    // Left of the first header button, less 3.
    int limit = 0x7FFF;
    for (int id : {IDC_USERLIST_OPTIONS, IDC_USERLIST_FLOAT, IDC_USERLIST_EXPAND}) {
        const HWND button = ::GetDlgItem(m_hWnd, id);
        RECT r{};
        // The button's own visible style is tested, so a button still counts while the pane around
        // it is hidden. IsWindowVisible would also depend on the parents.
        if (button && (::GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE) && ::GetWindowRect(button, &r)) {
            POINT p{r.left, r.top};
            ::ScreenToClient(m_hWnd, &p);
            limit = std::min<int>(limit, p.x);
        }
    }
    // If the leftmost visible button starts at 180, the limit is 177. With no visible button it is
    // so large that the title isn't shortened.
    return limit - 3;
}

// Builds a title such as Users (12/50) from the session's counts. The text is stored even without
// a label, so the title member is current before the window exists. Without a session both numbers
// are 0.
void CRoomUserListDlg::UpdateCountTitle() {
    const IConfDlg *s = g_pConfDlg;
    const int count = s ? s->roomUserCount : 0;
    const int total = s ? s->roomMaxUsers : 0;
    title = classlib::Format(L"%s (%d/%d)", SessionText(L"IDMS_USERLIST").c_str(), count, total);
    const HWND label = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_USERLIST_TITLE) : nullptr;
    if (!label)
        return;
    // Just a docked pane is measured, as it can be narrow; a floating one shows the full title.
    if (!poppedOut) {
        // Measured in the main window's default font.
        const HWND main = s ? s->MainWindow() : nullptr;
        HFONT font = reinterpret_cast<HFONT>(::SendMessageW(main ? main : m_hWnd, WM_GETFONT, 0, 0));
        classlib::WindowDC dc(m_hWnd);
        const HGDIOBJ old = font ? ::SelectObject(dc.Get(), font) : nullptr;
        SIZE extent{};
        ::GetTextExtentPoint32W(dc.Get(), title.c_str(), static_cast<int>(title.size()), &extent);
        // The font belongs to another window, so the former one is put back before the device
        // context is released.
        if (old)
            ::SelectObject(dc.Get(), old);
        // With a limit of 177, a text 173 wide still fits, while one of 174 is replaced by the
        // counts alone, such as (12/50).
        if (extent.cx > TitleWidthLimit() - 4)
            title = classlib::Format(L"(%d/%d)", count, total);
    }
    ::SetWindowTextW(label, title.c_str());
}

// Passes the selected row's channel to the session as the source of a swap. With nothing selected,
// or an index beyond rows, the session keeps its former value.
void CRoomUserListDlg::StoreSelectedChannel() {
    if (!list.m_hWnd || !g_pConfDlg)
        return;
    const int selected = static_cast<int>(
        ::SendMessageW(list.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (selected >= 0 && static_cast<size_t>(selected) < rows.size())
        g_pConfDlg->SetSwapChannelFrom(static_cast<int16_t>(rows[static_cast<size_t>(selected)].channel));
}

int CRoomUserListDlg::FindSwapTarget() const {
    IConfDlg *s = g_pConfDlg;
    if (!s || !s->roomUsers)
        return -1;
    // The search starts past both video counts, so the channel found isn't one of the panes on
    // view. With counts of 4 and 6 and channels 6 and 7 held, the result is 8.
    const int start = std::max(s->GetVideoCount(0), s->GetVisibleVideoCount());
    for (int channel = start; channel < static_cast<int>(CRoomUserInfo::kChannelSlots); ++channel) {
        // 0xFFFF: the store is full, so no channel is free; it counts as held.
        if (s->roomUsers->HasChannelBounded(static_cast<uint16_t>(channel)) == 0)
            return channel;
    }
    // No channel below the limit of 500 is free; the caller then drops the swap.
    return -1;
}

// Selects the next row whose name contains the text, ignoring case, and wraps round at the end.
// FALSE leaves the selection as it was.
BOOL CRoomUserListDlg::FindNext(const std::wstring &text) {
    if (text.empty() || rows.empty() || !list.m_hWnd)
        return FALSE;
    const int count = static_cast<int>(rows.size());
    const int selected = static_cast<int>(
        ::SendMessageW(list.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    // With five rows and row 2 selected, the search visits 3, 4, 0 and 1 and leaves out row 2
    // itself. With no selection, or the last row selected, it starts at 0 and visits all five.
    const int start = selected < 0 || selected == count - 1 ? 0 : selected + 1;
    const int looks = selected < 0 || selected == count - 1 ? count : count - 1;
    const std::wstring wanted = Lower(text);
    for (int n = 0; n < looks; ++n) {
        const int at = (start + n) % count;
        if (Lower(rows[static_cast<size_t>(at)].name).find(wanted) == std::wstring::npos)
            continue;
        // Item index -1 applies the change to every item, so the match found ends up as the single
        // selected row.
        LVITEMW clear{};
        clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(list.m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(&clear));
        LVITEMW mark{};
        mark.state = mark.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(list.m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(at),
                       reinterpret_cast<LPARAM>(&mark));
        ::SendMessageW(list.m_hWnd, LVM_SETSELECTIONMARK, 0, at);
        ::SendMessageW(list.m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(at), FALSE);
        return TRUE;
    }
    return FALSE;
}

// Shows or hides the find bar between the header and the list. The list gives up kFindBarHeight at
// its top and gets the same amount back, so its lower edge stays where it is.
void CRoomUserListDlg::ToggleFindBox() {
    if (!m_hWnd)
        return;
    findShown = !findShown;
    // The options menu may not have been built yet; findShown has been switched in any case.
    if (optionsMenu)
        ::CheckMenuItem(optionsMenu.Get(), kCmdToggleFind,
                        MF_BYCOMMAND | (findShown ? MF_CHECKED : MF_UNCHECKED));
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int width = client.right - client.left;
    const HWND box = ::GetDlgItem(m_hWnd, IDC_USERLIST_FIND);
    const HWND next = ::GetDlgItem(m_hWnd, IDC_USERLIST_FINDNEXT);
    const HWND close = ::GetDlgItem(m_hWnd, IDC_USERLIST_FINDCLOSE);
    // Taken before anything moves, because both branches calculate the list's new place from its
    // present one.
    RECT listRect = list.m_hWnd ? list.GetWindowRectInParent() : RECT{};
    // With a width of 200 the box reaches from 8 to 146, the next button starts at 150 and the
    // close button at 174. The focus goes to the box so that typing can start at once.
    if (findShown) {
        ::SetWindowPos(box, nullptr, 8, headerHeight + 6, width - 62, 14, SWP_NOZORDER | SWP_SHOWWINDOW);
        ::SetWindowPos(next, nullptr, width - 50, headerHeight + 4, 0, 0,
                       SWP_NOZORDER | SWP_NOSIZE | SWP_SHOWWINDOW);
        ::SetWindowPos(close, nullptr, width - 26, headerHeight + 4, 0, 0,
                       SWP_NOZORDER | SWP_NOSIZE | SWP_SHOWWINDOW);
        if (list.m_hWnd)
            ::SetWindowPos(list.m_hWnd, nullptr, listRect.left, listRect.top + kFindBarHeight,
                           listRect.right - listRect.left, listRect.bottom - listRect.top - kFindBarHeight,
                           SWP_NOZORDER);
        ::SetFocus(box);
    } else {
        ::SetWindowTextW(box, L"");
        // The box has been emptied just before, so the next opening starts without the old search
        // text.
        for (HWND w : {box, next, close})
            ::ShowWindow(w, SW_HIDE);
        if (list.m_hWnd) {
            ::SetWindowPos(list.m_hWnd, nullptr, listRect.left, listRect.top - kFindBarHeight,
                           listRect.right - listRect.left, listRect.bottom - listRect.top + kFindBarHeight,
                           SWP_NOZORDER);
            ::SetFocus(list.m_hWnd);
        }
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Dragging needs a live session outside player mode and the control right, and is ruled out in a
// document room or by the option bit. A user level whose low byte ends in the decimal digit 4,
// such as 14, is refused as well.
BOOL CRoomUserListDlg::MayStartDrag() const {
    const IConfDlg *s = g_pConfDlg;
    if (!s || s->playerMode || !s->HasControlRight(0xFFFF) ||
        (s->GetLocalUserInfo().userLevel & 0xFFu) % 10 == 4 || s->IsDocumentRoom() ||
        (s->confOption.U32(0) & (1u << 12)))
        return FALSE;
    // In a room where IsPipRoom(0) holds, a drag needs at least three participants.
    return !(s->IsPipRoom(0) && s->roomUserCount < 3);
}

// Follows a drag from press to release. TRUE swallows the message; the other paths return FALSE,
// so that the list still does its own work, such as selecting the pressed row.
BOOL CRoomUserListDlg::FilterListMouse(const MSG *msg) {
    IConfDlg *s = g_pConfDlg;
    if (!s || s->playerMode || !list.m_hWnd || msg->hwnd != list.m_hWnd)
        return FALSE;
    if (msg->message == WM_LBUTTONDOWN) {
        LVHITTESTINFO hit{};
        // The casts keep the sign, since a mouse position can be negative when the pointer is left
        // of or above the window.
        hit.pt = POINT{static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
        ::SendMessageW(list.m_hWnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        // The icon columns are the voice and board commands, not a drag.
        if (hit.iItem >= 0 && hit.iSubItem != kColBoard && hit.iSubItem != kColVoice && MayStartDrag())
            s->SetChannelDragging(TRUE);
        return FALSE;
    }
    // From here on messages matter just during a drag, wherever it began: a drag from a video pane
    // can also end on this list.
    if (!s->IsChannelDragging() || s->IsDocumentRoom())
        return FALSE;
    if (msg->message == WM_MOUSEMOVE) {
        // The move is swallowed before the drag cursor is set.
        if (s->IsPipRoom(0) && s->roomUserCount < 3)
            return TRUE;
        if (HCURSOR drag = ::LoadCursorW(classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(10354)))
            ::SetCursor(drag);
        return FALSE;
    }
    if (msg->message == WM_LBUTTONUP) {
        // The drag ends with the button's release, whether or not a swap follows.
        s->SetChannelDragging(FALSE);
        // A video pane's participant dropped on the list goes to the first free channel past
        // the shown panes.
        if (s->swapFrom >= 0) {
            const int target = FindSwapTarget();
            // Without a free channel there is no swap, and the participant stays in place.
            if (target >= 0) {
                s->SetSwapChannelTo(static_cast<WORD>(target));
                s->SwapSelectedChannels();
            }
        }
        // Both ends are reset even if nothing was swapped, so a later release doesn't act on an
        // old source.
        s->swapFrom = -1;
        s->swapTo = -1;
    }
    return FALSE;
}

// Sees messages before they are dispatched. The tool tip gets each of them first, then the button
// and mouse filters may swallow one, and finally keys are handled if this pane or one of its
// children has them.
BOOL CRoomUserListDlg::PreTranslateMessage(MSG *msg) {
    floatPane.RelayToolTip(msg);
    if (FilterExpandButton(msg) || FilterListMouse(msg))
        return TRUE;
    if (msg->message == WM_KEYDOWN && m_hWnd && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        if (msg->wParam == VK_RETURN) {
            const int length = ::GetWindowTextLengthW(findBox.m_hWnd);
            // Enter searches just while the find bar is open and holds text. Otherwise the key
            // goes on to the handling below.
            if (findShown && length > 0) {
                // One unit more than the length, because GetWindowTextW also writes a terminator.
                // The resize then removes it, as it would otherwise be part of the text searched
                // for.
                std::wstring text(static_cast<size_t>(length) + 1, L'\0');
                ::GetWindowTextW(findBox.m_hWnd, text.data(), length + 1);
                text.resize(static_cast<size_t>(length));
                // After a match the focus moves to the list, where the selected row can be used
                // from the keyboard. Without one it stays in the box for another try.
                if (FindNext(text))
                    ::SetFocus(list.m_hWnd);
                return TRUE;
            }
        } else if (msg->wParam == 'F' && (::GetKeyState(VK_CONTROL) & 0x8000)) {
            ToggleFindBox();
            ::InvalidateRect(list.m_hWnd, nullptr, TRUE);
            return TRUE;
        } else if (msg->wParam >= VK_LEFT && msg->wParam <= VK_DOWN) {
            // Arrow keys go straight to CDialog and so bypass the key handling of CVLConfDialog.
            return classlib::CDialog::PreTranslateMessage(msg);
        }
        // The find box takes what is typed into it, blanks included.
        if (findShown && panefilter::IsFieldKey(*msg, {findBox.m_hWnd}))
            return classlib::CDialog::PreTranslateMessage(msg);
    }
    return CVLConfDialog::PreTranslateMessage(msg);
}

// Offers a message to the child controls first, then to the shared pane handling, then to the list
// and command code here, and at last to the base class. The first one to handle it ends the
// search, so moving a step changes who wins.
bool CRoomUserListDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) {
    if (classlib::ReflectChildMessage(m_hWnd, message, wParam, lParam, result))
        return true;
    if (OnPaneMessage(message, wParam, lParam, result))
        return true;
    if (message == WM_NOTIFY && lParam) {
        const auto *header = reinterpret_cast<const NMHDR *>(lParam);
        if (list.m_hWnd && header->hwndFrom == list.m_hWnd &&
            (header->code == NM_RCLICK || header->code == NM_CLICK)) {
            // The position is in screen coordinates. The context menu gets it as it is, while a
            // left click is converted to the list's own coordinates first.
            POINT at{};
            ::GetCursorPos(&at);
            if (header->code == NM_RCLICK) {
                ShowUserContextMenu(at);
            } else {
                ::ScreenToClient(list.m_hWnd, &at);
                OnListClick(at);
            }
            result = 0;
            return true;
        }
    }
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        // The participant commands get the first chance at an id, so one handled there doesn't
        // reach the find commands.
        if (OnUserCommand(id)) {
            result = 0;
            return true;
        }
        // The menu command and the bar's close button share one toggle, so closing also resets the
        // menu's check mark.
        if (id == kCmdToggleFind || id == IDC_USERLIST_FINDCLOSE) {
            ToggleFindBox();
            result = 0;
            return true;
        }
        // Works like Enter in the find bar, but without testing the length first: FindNext itself
        // returns FALSE for an empty text, and the focus then stays where it is.
        if (id == kCmdFindNext || id == IDC_USERLIST_FINDNEXT) {
            const int length = ::GetWindowTextLengthW(findBox.m_hWnd);
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            ::GetWindowTextW(findBox.m_hWnd, text.data(), length + 1);
            text.resize(static_cast<size_t>(length));
            if (FindNext(text))
                ::SetFocus(list.m_hWnd);
            result = 0;
            return true;
        }
    }
    return CVLConfDialog::OnMessage(message, wParam, lParam, result);
}

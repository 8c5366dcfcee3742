// The participant list's menus and the commands that act on one participant or on the whole
// room: roles, rights, banishing, messages, remote audio, the camera pad, remote control of a
// shared desktop, invitations and calls. Every command ends in a sender of the connection; the
// store and the rows change only when the server's notices come back.
#include "RoomUserListDlg.h"

#include "PeopleResourceIds.h"
#include "RoomUserInfo.h"
#include "UserMenuRules.h"
#include "media/CamControlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "room/SettingDlgQuick.h"
#include "session/DSDlg.h"
#include "session/IConfDlg.h"
#include "session/LanguageTextTable.h"
#include "net/VLInterface.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include "classlib/Format.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

namespace {

// The three sort ids must stay consecutive and in this order: OnUserCommand subtracts the first to
// get the sort mode and loops from the first to the last to move the check mark.
constexpr UINT kCmdSortJoinTime = 32791;
constexpr UINT kCmdSortAscending = 32792;
constexpr UINT kCmdSortDescending = 32793;
constexpr UINT kCmdInvite = 1156;
constexpr UINT kCmdCall = 1155;
constexpr UINT kCmdAllTalk = 33007;
constexpr UINT kCmdAllDraw = 33008;
constexpr UINT kCmdAllShare = 33009;
constexpr UINT kCmdAllMediaShare = 33010;

struct ItemText {
    uint32_t id;
    const wchar_t *key;
};
// Maps the ids of the user menus to text keys. An id without an entry gets an empty text from
// ItemKey, so a new menu item needs a line here too.
constexpr ItemText kItemTexts[] = {
    {usermenu::kGiveChief, L"IDMS_GIVE_CHIEF"},
    {usermenu::kGivePresenter, L"IDMS_GIVE_PRESENTER"},
    {usermenu::kTalk, L"IDMS_TALK_CTRL"},
    {usermenu::kDraw, L"IDMS_DRAW_CTRL"},
    {usermenu::kDesktopShare, L"IDMS_DS_CTRL"},
    {usermenu::kShare, L"IDMS_SHARE_CTRL"},
    {usermenu::kMediaShare, L"IDMS_MEDIASHARE"},
    {usermenu::kSendMessage, L"IDMS_SEND_MESSAGE"},
    {usermenu::kRemoteAudio, L"IDMS_SEND_AUDIO_REMOTECTRL"},
    {usermenu::kCameraControl, L"IDMS_CAM_CTRL"},
    {usermenu::kShareRemoteControl, L"IDMS_SHARE_REMOTECTRL"},
    {usermenu::kBanish, L"IDMS_BANISH"},
};

// The media share item reads "audio share" in a room that shares audio only.
const wchar_t *ItemKey(uint32_t id, uint32_t mediaShareMode) {
    // Tested before the table, which holds the ordinary media share key for the same id.
    if (id == usermenu::kMediaShare && mediaShareMode == 2)
        return L"IDMS_AUDIOSHARE";
    for (const ItemText &item : kItemTexts)
        if (item.id == id)
            return item.key;
    return L"";
}

// Menu 1 separates roles, rights, one-to-one items and the banish item; menus 2 and 3 only
// put the chief item apart.
bool SeparatorBefore(int menu, uint32_t id, uint32_t previous) {
    // A previous id of 0 means that the menu is still empty, so no menu starts with a separator.
    if (previous == 0)
        return false;
    if (menu != 1)
        return id == usermenu::kGiveChief;
    // Only neighbours are compared. Presenter followed by talk goes from group 0 to 1 and gets a
    // separator; talk followed by draw stays in group 1 and gets none. Items of one group must
    // therefore stand together in the list, or the group is split.
    const auto group = [](uint32_t item) {
        switch (item) {
        case usermenu::kGiveChief:
        case usermenu::kGivePresenter:
            return 0;
        case usermenu::kTalk:
        case usermenu::kDraw:
        case usermenu::kDesktopShare:
        case usermenu::kShare:
        case usermenu::kMediaShare:
            return 1;
        case usermenu::kBanish:
            return 3;
        default:
            return 2;
        }
    };
    return group(id) != group(previous);
}

} // namespace

// Unpacks the room's option words into the form the menu rules take. Without a session the
// defaults of Options are returned.
usermenu::Options CRoomUserListDlg::MenuOptions() const {
    usermenu::Options o;
    const IConfDlg *s = g_pConfDlg;
    if (!s)
        return o;
    const uint32_t w20 = s->confOption.U32(20);
    // Two-bit fields of the same word: a value of 0x84 gives presenterOption 2 (bits 6 and 7) and
    // messageOption 1 (bits 2 and 3).
    o.presenterOption = (w20 >> 6) & 3u;
    o.messageOption = (w20 >> 2) & 3u;
    o.shareRights = ((s->confOption.U32(32) >> 17) & 1u) != 0;
    o.remoteControl = ((s->confOption.U32(32) >> 16) & 1u) != 0;
    o.mediaShareMode = s->confOption.U8(46) & 3u;
    o.videoLock = ((s->confOption.U32(0) >> 12) & 1u) != 0;
    return o;
}

usermenu::Local CRoomUserListDlg::MenuLocal() const {
    usermenu::Local l;
    const IConfDlg *s = g_pConfDlg;
    if (!s)
        return l;
    const auto info = s->GetLocalUserInfo();
    // A negative channel means none yet and becomes 0xFFFF, the value used for "no channel" in 16
    // bits.
    l.channel = s->myChannel < 0 ? uint16_t{0xFFFF} : static_cast<uint16_t>(s->myChannel);
    // 0xFFFF in place of a channel asks for the local user's own control right, here and in the
    // other checks below.
    l.controlRight = s->HasControlRight(0xFFFF) != FALSE;
    l.roomOwner = s->confCreatedByMe != 0;
    // Only the last decimal digit of the low byte counts, so 3 and 13 both give role 3.
    l.role3 = (info.userLevel & 0xFFu) % 10 == 3;
    l.mayShare = (info.userLevel & 0x100u) != 0;
    l.localSharing = s->dsDlg && s->dsDlg->IsLocalSharer();
    l.shareRunning = IsShareRunning() != FALSE;
    l.cameraType = s->camState.ownType;
    return l;
}

usermenu::Target CRoomUserListDlg::MenuTarget(const S_ROOMUSERINFO &user) const {
    usermenu::Target t;
    const IConfDlg *s = g_pConfDlg;
    t.channel = user.channel;
    t.terminalType = user.terminalType;
    // Without the test for a negative value, a chief channel of -1 would be cast to 0xFFFF and
    // could match a user whose channel is 0xFFFF.
    t.chief = s && s->chiefChannel >= 0 && user.channel == static_cast<uint16_t>(s->chiefChannel);
    t.controlRight = s && s->HasControlRight(user.channel);
    t.role3 = (user.userClass & 0xFFu) % 10 == 3;
    // 0xFFFF stands for "no presenter" and must not match a user index. Presenters are compared by
    // user index, the chief by channel.
    t.presenter = s && s->presenter != 0xFFFF && s->presenter == user.userIndex;
    t.talk = user.talkRight != 0;
    t.draw = user.drawRight != 0;
    t.desktopShare = user.desktopShareRight != 0;
    t.share = user.shareRight != 0;
    t.mediaShare = s && s->HasMediaShareRight(user.channel);
    // The limit of 500 guards the index into channelType. Beyond it, or without a session, the
    // camera type is 0xFFFF.
    t.cameraType = user.channel < 500 && s ? s->camState.channelType[user.channel] : uint16_t{0xFFFF};
    return t;
}

BOOL CRoomUserListDlg::IsShareRunning() const {
    const IConfDlg *s = g_pConfDlg;
    // Either a sharer or a remote controller is enough; 0xFFFF in both means that nothing is
    // shared.
    return s && (s->desktopSharer != 0xFFFF || s->remoteController != 0xFFFF);
}

// Builds the menus from the options as they are now, so a change of options shows only after
// another call. Menu number n is kept in userMenus[n - 1]. The argument covers menus 2 and 3
// together; when it is 0 both are left as they were.
void CRoomUserListDlg::BuildUserMenus(int withMenu2) {
    IConfDlg *s = g_pConfDlg;
    const usermenu::Options options = MenuOptions();
    const bool role3 = s && (s->GetLocalUserInfo().userLevel & 0xFFu) % 10 == 3;
    const auto build = [&](classlib::UniqueMenu &menu, int number) {
        menu.Reset(::CreatePopupMenu());
        uint32_t previous = 0;
        for (uint32_t id : usermenu::PresentItems(number, options, role3)) {
            if (SeparatorBefore(number, id, previous))
                ::AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
            // Without a session the items are still added, with empty texts, so their ids exist in
            // the menu.
            if (s)
                s->AppendMenuText(menu.Get(), id, ItemKey(id, options.mediaShareMode));
            else
                ::AppendMenuW(menu.Get(), MF_STRING, id, L"");
            previous = id;
        }
    };
    build(userMenus[0], 1);
    if (withMenu2) {
        build(userMenus[1], 2);
        build(userMenus[2], 3);
    }
}

void CRoomUserListDlg::BuildOptionsMenu() {
    IConfDlg *s = g_pConfDlg;
    optionsMenu.Reset(::CreatePopupMenu());
    // Cleared before the first return, so neither handle can still point into the menu that was
    // just replaced.
    sortMenu = authMenu = nullptr;
    if (!optionsMenu || !s)
        return;
    // Both submenus belong to the options menu once appended; until then they are its only
    // unowned handles, appended below before anything can return.
    sortMenu = ::CreatePopupMenu();
    authMenu = ::CreatePopupMenu();
    const HMENU menu = optionsMenu.Get();
    const uint32_t w20 = s->confOption.U32(20);
    const uint32_t w58 = s->confOption.U32(58);
    // Inviting needs both a page address and the option bit.
    const bool invite = !s->webPageUrls[1].empty() && ((w20 >> 19) & 1u);
    const bool phone = (w58 >> 16) & 1u, terminal = (w58 >> 17) & 1u;
    // Phone and terminal calling are separate options. Either one brings the call item, and the
    // text key below names one or both; player mode never has it.
    const bool call = !s->playerMode && (phone || terminal);
    // Loads each bitmap on first use and keeps it in menuIcons. A menu does not own the bitmaps of
    // its items, so they have to live as long as the menu, and a rebuild uses them again.
    const auto icon = [this](size_t at, UINT bitmap) {
        if (!menuIcons[at])
            menuIcons[at].Reset(classlib::LoadResourceBitmap(bitmap));
        return menuIcons[at].Get();
    };
    if (invite)
        s->AppendMenuText(menu, kCmdInvite, L"IDMS_INVITE", icon(0, 11291));
    if (call)
        s->AppendMenuText(menu, kCmdCall,
                          phone && terminal ? L"IDMS_CALLTOPHONE"
                                            : (phone ? L"IDMS_CALLTO_PHONE" : L"IDMS_CALLTO_HW"),
                          icon(1, 11491));
    if (!s->webPageUrls[1].empty() || call)
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    s->AppendMenuText(menu, kCmdToggleFind, L"IDMS_USERLIST_FIND");
    s->AppendMenuText(sortMenu, kCmdSortJoinTime, L"IDMS_SORT_JOINTIME");
    ::AppendMenuW(sortMenu, MF_SEPARATOR, 0, nullptr);
    s->AppendMenuText(sortMenu, kCmdSortAscending, L"IDMS_SORT_ASCENDING");
    s->AppendMenuText(sortMenu, kCmdSortDescending, L"IDMS_SORT_DESCENDING");
    ::CheckMenuItem(sortMenu, kCmdSortJoinTime, MF_BYCOMMAND | MF_CHECKED);
    ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sortMenu),
                  s->LoadText(L"IDMS_USERLIST_SORT").c_str());
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    s->AppendMenuText(authMenu, kCmdAllTalk, L"IDMS_TALK_CTRL");
    s->AppendMenuText(authMenu, kCmdAllDraw, L"IDMS_DRAW_CTRL");
    s->AppendMenuText(authMenu, kCmdAllShare, L"IDMS_SHARE_CTRL");
    s->AppendMenuText(authMenu, kCmdAllMediaShare, L"IDMS_MEDIASHARE");
    // The count before the append is the position the submenu gets: with five entries already
    // there it becomes 5. UpdateRoomRightsMenu grays it by this position because a submenu has no
    // command id here, so nothing may be inserted ahead of it later.
    authMenuPos = ::GetMenuItemCount(menu);
    ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(authMenu),
                  s->LoadText(L"IDMS_USERLIST_AUTH_ALL").c_str());
}

// Finds the participant through the channel number in the row's hidden or shown channel cell, not
// through the row number, because the rows can be sorted differently from the store. The pointer
// belongs to roomUsers and should not be kept across anything that can change the store.
S_ROOMUSERINFO *CRoomUserListDlg::SelectedTarget() {
    IConfDlg *s = g_pConfDlg;
    if (!list.m_hWnd || !s || !s->roomUsers)
        return nullptr;
    const int mark = static_cast<int>(::SendMessageW(list.m_hWnd, LVM_GETSELECTIONMARK, 0, 0));
    // The selection mark can remain on a row after it is deselected, so the selected state is
    // checked as well.
    if (mark < 0 ||
        !(::SendMessageW(list.m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(mark), LVIS_SELECTED) &
          LVIS_SELECTED))
        return nullptr;
    wchar_t cell[16] = {};
    LVITEMW item{};
    item.iSubItem = kColChannel;
    item.pszText = cell;
    item.cchTextMax = static_cast<int>(std::size(cell));
    ::SendMessageW(list.m_hWnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(mark), reinterpret_cast<LPARAM>(&item));
    wchar_t *end = nullptr;
    const unsigned long channel = std::wcstoul(cell, &end, 10);
    // The whole cell must be a number below 0xFFFF: "12" gives channel 12, while an empty cell,
    // "12x" and "65535" give no participant.
    if (end == cell || *end != L'\0' || channel >= 0xFFFF)
        return nullptr;
    return s->roomUsers->FindByChannel(static_cast<uint16_t>(channel));
}

void CRoomUserListDlg::ApplyMenuStates(HMENU menu, const usermenu::MenuStates &states) {
    // Items are addressed by command id, so the order of states.items need not match the order in
    // the menu.
    for (const usermenu::ItemState &item : states.items) {
        ::EnableMenuItem(menu, item.id, MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED));
        ::CheckMenuItem(menu, item.id, MF_BYCOMMAND | (item.checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

// Returns the menu that fits the selected participant, with its items already enabled and checked,
// or null when no menu should open. The menu stays owned by userMenus, so the caller must not
// destroy it.
HMENU CRoomUserListDlg::PrepareUserMenu() {
    IConfDlg *s = g_pConfDlg;
    if (!s || s->playerMode)
        return nullptr;
    const S_ROOMUSERINFO *target = SelectedTarget();
    if (!target)
        return nullptr;
    const usermenu::MenuStates states = usermenu::Evaluate(MenuLocal(), MenuTarget(*target), MenuOptions());
    // Evaluate counts menus from 1. The result is tested because menus 2 and 3 are built only on
    // request.
    const HMENU menu = userMenus[static_cast<size_t>(states.menu - 1)].Get();
    if (menu)
        ApplyMenuStates(menu, states);
    return menu;
}

void CRoomUserListDlg::ShowUserContextMenu(POINT screen) {
    const HMENU menu = PrepareUserMenu();
    if (!menu || !m_hWnd)
        return;
    // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND, so the
    // command has to be passed on by hand. 0 means that the menu was closed without a choice.
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(
        menu, TPM_LEFTALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr));
    if (chosen != 0)
        OnUserCommand(chosen);
}

void CRoomUserListDlg::OnOptionsButton() {
    const HWND button = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_USERLIST_OPTIONS) : nullptr;
    if (!button || !optionsMenu)
        return;
    // The check marks of the room rights are brought up to date each time, before the menu becomes
    // visible.
    UpdateRoomRightsMenu();
    RECT r{};
    ::GetWindowRect(button, &r);
    // Opens along the lower edge of the button. The call returns only when the menu is closed;
    // after that the button's pressed look is taken back, and then the command runs.
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(optionsMenu.Get(), TPM_LEFTALIGN | TPM_RETURNCMD,
                                                           r.left, r.bottom, 0, m_hWnd, nullptr));
    ::SendMessageW(button, BM_SETSTATE, FALSE, 0);
    if (chosen != 0)
        OnUserCommand(chosen);
}

// Handles the commands of the options menu first, since they need no participant, and then those
// aimed at the selected one. True means that the id belongs here, even if nothing could be done;
// false leaves it to the caller.
bool CRoomUserListDlg::OnUserCommand(UINT id) {
    switch (id) {
    case kCmdSortJoinTime:
    case kCmdSortAscending:
    case kCmdSortDescending:
        // The mode is the distance from the first sort id: join time 0, ascending 1, descending 2.
        ChooseSortMode(static_cast<int>(id - kCmdSortJoinTime));
        for (UINT item = kCmdSortJoinTime; item <= kCmdSortDescending; ++item)
            ::CheckMenuItem(sortMenu, item, MF_BYCOMMAND | (item == id ? MF_CHECKED : MF_UNCHECKED));
        return true;
    case kCmdAllTalk:
    case kCmdAllDraw:
    case kCmdAllShare:
    case kCmdAllMediaShare:
        OnRoomRightsCommand(id);
        return true;
    case kCmdInvite:
        // Posted, not sent, so this handler finishes before the room frame reacts.
        if (IConfDlg *s = g_pConfDlg; s && s->roomFrame && s->roomFrame->m_hWnd)
            ::PostMessageW(s->roomFrame->m_hWnd, WM_ROOM_SHOWINVITE, 0, 0);
        return true;
    case kCmdCall:
        if (IConfDlg *s = g_pConfDlg; s && s->roomCtrl && s->roomFrame && s->roomFrame->m_hWnd)
            ::PostMessageW(s->roomFrame->m_hWnd, WM_ROOM_CALLDLG, 0, 0);
        return true;
    case IDC_USERLIST_OPTIONS:
        OnOptionsButton();
        return true;
    default:
        break;
    }
    const bool targetCommand =
        id == usermenu::kBanish || id == usermenu::kGiveChief || id == usermenu::kGivePresenter ||
        id == usermenu::kTalk || id == usermenu::kDraw || id == usermenu::kDesktopShare ||
        id == usermenu::kShare || id == usermenu::kMediaShare || id == usermenu::kSendMessage ||
        id == usermenu::kRemoteAudio || id == usermenu::kCameraControl || id == usermenu::kShareRemoteControl;
    if (!targetCommand)
        return false;
    const S_ROOMUSERINFO *found = SelectedTarget();
    if (!found)
        return true; // a command without a selected participant does nothing
    // Works on a copy. The banish question below runs its own message loop, in which notices can
    // change the store and leave the found pointer dangling.
    const S_ROOMUSERINFO target = *found;
    IConfDlg *s = g_pConfDlg;
    switch (id) {
    case usermenu::kBanish:
        ConfirmBanish(target.channel, target.userIndex, target.name);
        break;
    case usermenu::kGiveChief:
        GiveChief(target.channel, target.userIndex);
        break;
    case usermenu::kGivePresenter:
        TogglePresenter(target.channel, target.userIndex);
        break;
    case usermenu::kTalk:
    case usermenu::kDraw:
    case usermenu::kDesktopShare:
    case usermenu::kShare:
    case usermenu::kMediaShare: {
        // The five rights in the order the rights command carries them.
        constexpr uint32_t kRightItems[] = {usermenu::kTalk, usermenu::kDraw, usermenu::kDesktopShare,
                                            usermenu::kShare, usermenu::kMediaShare};
        // The position in the array is the index ToggleRight expects, so kShare gives 3.
        // kTargetChannel makes ToggleRight look up the selected row once more.
        ToggleRight(kTargetChannel,
                    static_cast<int>(std::find(std::begin(kRightItems), std::end(kRightItems), id) -
                                     std::begin(kRightItems)));
        break;
    }
    case usermenu::kSendMessage:
        OpenMessageTo(target.userIndex);
        break;
    case usermenu::kRemoteAudio:
        OpenRemoteAudioControl(target.channel);
        break;
    case usermenu::kCameraControl:
        if (s) {
            // The pad is steered by the camera work; here it only gets its target.
            if (!s->camControlPad)
                s->ShowCamControl();
            s->SetCamControlTarget(target.channel, s->SerialCameraPortArg());
            if (s->camControlPad && s->camControlPad->m_hWnd)
                s->camControlPad->ShowPad(SW_SHOW); // centred on the primary display
            else
                AddLog(LOG_ERROR,
                       L"[CRoomUserListDlg] camera control of channel %d: the pad is not available",
                       target.channel);
        }
        break;
    case usermenu::kShareRemoteControl:
        if (s)
            s->RequestRemoteControl(target.userIndex);
        break;
    default:
        break;
    }
    return true;
}

void CRoomUserListDlg::ConfirmBanish(uint16_t channel, uint16_t userIndex, const std::wstring &name) {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    // The name is a value of the text, never part of its format.
    const std::wstring question = FillText(s->LoadText(L"IDS_MSG_BANISH"), {name});
    // Any answer other than 1 leaves the participant in the room.
    if (s->ShowMessageModal(question, 2, 0, 0, m_hWnd) != 1)
        return;
    // The connection is looked at only after the question, as it can be lost while the box is
    // open. The sender takes the user index first and the channel second, the reverse of this
    // method's parameters.
    if (s->conn)
        s->conn->SendBanish(userIndex, channel);
}

void CRoomUserListDlg::GiveChief(uint16_t channel, uint16_t) {
    IConfDlg *s = g_pConfDlg;
    // The right is checked here too, not only in the menu: it takes the control right or having
    // created the conference.
    if (!s || !s->conn || !(s->HasControlRight(0xFFFF) || s->confCreatedByMe))
        return;
    s->conn->SendPresiderChange(channel);
}

void CRoomUserListDlg::TogglePresenter(uint16_t, uint16_t userIndex) {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    // Choosing the current presenter takes the role back. With presenter 7, choosing 7 sends FALSE
    // and records 0xFFFF, while choosing 9 sends TRUE and records 9.
    const BOOL set = s->presenter != userIndex;
    if (s->conn)
        s->conn->SendSetPresenter(userIndex, set); // taking back sends 0xFFFF
    // Recorded at once; the server's presenter notice corrects a refused change.
    s->SetPresenter(set ? userIndex : uint16_t{0xFFFF});
}

// Flips one right of a participant by sending the whole set of five, as the command has no form
// for a single one. The store is only read here. The parameter which indexes the rights array
// without a check and must be 0 to 4.
void CRoomUserListDlg::ToggleRight(uint16_t channel, int which) {
    IConfDlg *s = g_pConfDlg;
    if (!s || !s->roomUsers)
        return;
    const S_ROOMUSERINFO *user = nullptr;
    // kTargetChannel is a marker for "the selected row", not a real channel.
    if (channel == kTargetChannel)
        user = SelectedTarget();
    else
        user = s->roomUsers->FindByChannel(channel);
    if (!user)
        return;
    // Talk and draw are rights of people at a computer or a terminal of type 7 only.
    if ((which == 0 || which == 1) && user->terminalType != 0 && user->terminalType != 7)
        return;
    // Each stored right is reduced to 0 or 1. The media share right comes from the session, not
    // from the user record.
    int rights[5] = {user->talkRight ? 1 : 0, user->drawRight ? 1 : 0, user->desktopShareRight ? 1 : 0,
                     user->shareRight ? 1 : 0, s->HasMediaShareRight(user->channel) ? 1 : 0};
    // With talk on and the rest off, which = 1 turns 1,0,0,0,0 into 1,1,0,0,0. Leaving out the
    // unchanged values would withdraw them.
    rights[which] = rights[which] ? 0 : 1;
    if (s->conn)
        s->conn->SendUserRights(rights[0], rights[1], rights[2], rights[3], rights[4], user->channel);
}

// This and the four methods after it fix the index, 0 to 4, in the order of the rights array in
// ToggleRight.
void CRoomUserListDlg::ToggleTalkRight(uint16_t channel) {
    ToggleRight(channel, 0);
}
void CRoomUserListDlg::ToggleDrawRight(uint16_t channel) {
    ToggleRight(channel, 1);
}
void CRoomUserListDlg::ToggleDesktopShareRight(uint16_t channel) {
    ToggleRight(channel, 2);
}
void CRoomUserListDlg::ToggleShareRight(uint16_t channel) {
    ToggleRight(channel, 3);
}
void CRoomUserListDlg::ToggleMediaShareRight(uint16_t channel) {
    ToggleRight(channel, 4);
}

void CRoomUserListDlg::OpenMessageTo(uint16_t userIndex) {
    if (IConfDlg *s = g_pConfDlg)
        s->DeliverToMessenger(3, userIndex, L"", TRUE);
}

// The quick audio dialog opens in the middle of the primary display's current mode.
static void ShowCentredOnPrimary(HWND dialog) {
    RECT r{};
    ::GetWindowRect(dialog, &r);
    // Half the dialog is taken off half the screen: a dialog 300 wide on a screen of 1920 starts
    // at 960 - 150 = 810. It is moved before it is shown, so it does not jump.
    const int width = r.right - r.left, height = r.bottom - r.top;
    ::SetWindowPos(dialog, nullptr, ::GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2,
                   ::GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::ShowWindow(dialog, SW_SHOW);
}

// Opens the audio settings of one participant and asks that participant for the current values.
// There is one such dialog at a time; the three remoteAudio fields describe it and are reset
// together when it goes.
void CRoomUserListDlg::OpenRemoteAudioControl(uint16_t channel) {
    IConfDlg *s = g_pConfDlg;
    if (!s || !s->roomUsers)
        return;
    const S_ROOMUSERINFO *user = s->roomUsers->FindByChannel(channel);
    if (!user)
        return;
    const uint16_t userIndex = user->userIndex;
    // TRUE closes whatever dialog is open, even one for another channel.
    CloseRemoteAudioDialog(TRUE, channel);
    auto *dialog = new CSettingDlg_Quck(user->name, this);
    // The record is copied into a plain array because RelayRemoteAudioSetting takes a reference to
    // exactly 13 bytes.
    dialog->relay = [this](const CSettingDlg_Quck::Record &r) {
        uint8_t record[13];
        std::copy(r.begin(), r.end(), record);
        RelayRemoteAudioSetting(TRUE, record);
    };
    dialog->onGone = [this, dialog] {
        // Clears the fields only if they still describe this dialog. An older one that is
        // destroyed late must not wipe out the entry of its successor.
        if (remoteAudioDialog == dialog) {
            remoteAudioDialog = nullptr;
            remoteAudioChannel = 0xFFFF;
            remoteAudioUser = 0xFFFF;
        }
    };
    if (!dialog->Create()) {
        delete dialog; // no window, so nothing deletes it
        return;
    }
    // Reached only with a window in place, so a failed Create leaves the fields in the reset state
    // from the close above.
    dialog->target = userIndex;
    remoteAudioDialog = dialog;
    remoteAudioChannel = channel;
    remoteAudioUser = userIndex;
    ShowCentredOnPrimary(dialog->m_hWnd);
    // The local user index goes into the upper 16 bits, so index 5 gives 0x00050000. The lower
    // half stays 0 here, whereas RelayRemoteAudioSetting puts 2 there.
    if (s->conn)
        s->conn->SendRemoteSetting(static_cast<DWORD>(s->GetLocalUserInfo().userIndex) << 16, userIndex, 0,
                                   0);
}

// Serves both directions: with send FALSE a record from the connection goes to the open dialog,
// with send TRUE the dialog's record goes out. Without a dialog an incoming record is dropped.
void CRoomUserListDlg::RelayRemoteAudioSetting(BOOL send, const uint8_t (&record)[13]) {
    IConfDlg *s = g_pConfDlg;
    if (!s)
        return;
    if (!send) {
        if (remoteAudioDialog) {
            CSettingDlg_Quck::Record reply{};
            std::copy(std::begin(record), std::end(record), reply.begin());
            remoteAudioDialog->OnReply(reply); // a reply for someone else is ignored there
        }
        return;
    }
    // Only a user with the control right sends settings; incoming records are taken without this
    // check.
    if (!s->HasControlRight(0xFFFF) || !s->conn)
        return;
    uint8_t out[13];
    std::copy(std::begin(record), std::end(record), out);
    // The first two bytes are set here whatever the dialog put there. The rest of the record goes
    // out unchanged.
    out[0] = 2;
    out[1] = 0;
    // Reads four bytes with the lowest first: 2, 0, 5, 0 becomes 0x00050002. Each byte is widened
    // before the shift, so the top one cannot spill into a sign bit.
    const auto le32 = [&out](int at) {
        return static_cast<DWORD>(out[at]) | static_cast<DWORD>(out[at + 1]) << 8 |
               static_cast<DWORD>(out[at + 2]) << 16 | static_cast<DWORD>(out[at + 3]) << 24;
    };
    // Three words of four bytes and one single byte make up the 13 bytes.
    s->conn->SendRemoteSetting(le32(0), le32(4), le32(8), out[12]);
}

void CRoomUserListDlg::CloseRemoteAudioDialog(BOOL always, uint16_t channel) {
    // With always FALSE the dialog is closed only if it belongs to the given channel, so another
    // participant's dialog stays open.
    if (!always && remoteAudioChannel != channel)
        return;
    CSettingDlg_Quck *open = remoteAudioDialog;
    // The fields are reset before the window is destroyed. The dialog's onGone then finds a
    // different pointer and does nothing, and no code can reach the dialog while it is going away.
    remoteAudioDialog = nullptr;
    remoteAudioChannel = 0xFFFF;
    remoteAudioUser = 0xFFFF;
    // A dialog with a window must go through DestroyWindow, since deleting it as well would free
    // it twice. The other branch also covers null, where delete does nothing.
    if (open && open->m_hWnd)
        open->DestroyWindow(); // deletes itself
    else
        delete open;
}

// Flips one room-wide right. The command carries the complete room setting, so everything else is
// read from the conference record and sent back as it is.
void CRoomUserListDlg::OnRoomRightsCommand(UINT id) {
    IConfDlg *s = g_pConfDlg;
    if (!s || !s->conn || s->roomIndex < 0)
        return;
    const S_CONFINFOEX *room = s->FindConfInfo(static_cast<WORD>(s->roomIndex));
    if (!room) {
        AddLog(LOG_ERROR, L"[CRoomUserListDlg] no conference record of room %d; room rights not sent",
               s->roomIndex);
        return;
    }
    const uint32_t w14 = room->U32(S_CONFINFOEX::kWord14);
    const uint32_t w18 = room->U32(S_CONFINFOEX::kWord18);
    const uint32_t w22 = room->U32(S_CONFINFOEX::kWord22);
    const auto bit = [](uint32_t word, int at) { return static_cast<int>((word >> at) & 1u); };
    int talk = bit(w14, 20), draw = bit(w14, 21), share = bit(w22, 0), media = bit(w22, 2);
    // If the talk bit is set, this sends 0 for it and the other three as stored. The last branch
    // takes any remaining id as media share, so callers may pass only the four room rights ids.
    if (id == kCmdAllTalk)
        talk ^= 1;
    else if (id == kCmdAllDraw)
        draw ^= 1;
    else if (id == kCmdAllShare)
        share ^= 1;
    else
        media ^= 1;
    // The order is fixed by the sender: draw comes before talk, the reverse of the bits in the
    // word. Page moving and open chat come from the session, not from the record.
    s->conn->SendRoomRights(draw, talk, bit(w14, 27), bit(w14, 22), bit(w14, 24),
                            static_cast<int>((w14 >> 15) & 0x1Fu), static_cast<int>((w14 >> 25) & 3u),
                            bit(w14, 28), bit(w22, 7), static_cast<int>(w18 & 0xFu),
                            static_cast<int>((w18 >> 4) & 3u), room->U16(S_CONFINFOEX::kMaxUsers),
                            static_cast<int>((w18 >> 7) & 7u), share, media,
                            static_cast<int>((w22 >> 3) & 3u), static_cast<int>((w22 >> 5) & 3u),
                            static_cast<int>(s->pageMoveAllowed & 1u), static_cast<int>(s->openChat & 1u));
}

// Takes the check marks from the same bits that OnRoomRightsCommand flips, so the two must be
// changed together. When it returns early, the marks stay as they were.
void CRoomUserListDlg::UpdateRoomRightsMenu() {
    IConfDlg *s = g_pConfDlg;
    if (!s || s->playerMode || !optionsMenu || s->roomIndex < 0)
        return;
    const S_CONFINFOEX *room = s->FindConfInfo(static_cast<WORD>(s->roomIndex));
    if (!room)
        return;
    const uint32_t w14 = room->U32(S_CONFINFOEX::kWord14);
    const uint32_t w22 = room->U32(S_CONFINFOEX::kWord22);
    const std::pair<UINT, bool> checks[] = {{kCmdAllTalk, (w14 >> 20) & 1u},
                                            {kCmdAllDraw, (w14 >> 21) & 1u},
                                            {kCmdAllShare, w22 & 1u},
                                            {kCmdAllMediaShare, (w22 >> 2) & 1u}};
    for (const auto &[item, on] : checks)
        ::CheckMenuItem(authMenu, item, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    ::EnableMenuItem(optionsMenu.Get(), static_cast<UINT>(authMenuPos),
                     MF_BYPOSITION | (s->HasControlRight(0xFFFF) ? MF_ENABLED : MF_GRAYED));
}

// A click on the board or voice cell works as a switch for the draw or talk right. The position is
// in client coordinates of the list.
void CRoomUserListDlg::OnListClick(POINT client) {
    IConfDlg *s = g_pConfDlg;
    if (!s || s->playerMode || !list.m_hWnd)
        return;
    const uint32_t policy = s->ControlRightPolicy();
    // Users whose level ends in the digit 4 cannot click rights under policies 0 and 1.
    if ((s->GetLocalUserInfo().userLevel & 0xFFu) % 10 == 4 && policy <= 1)
        return;
    LVHITTESTINFO hit{};
    hit.pt = client;
    ::SendMessageW(list.m_hWnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // Negative means that the click hit no row. The subitem test is used because the column
    // decides what happens next.
    if (hit.iItem < 0)
        return;
    if (hit.iSubItem == kColBoard || hit.iSubItem == kColVoice) {
        // The participant comes from the selection, not from hit.iItem, so this relies on the list
        // having selected the clicked row already.
        const S_ROOMUSERINFO *target = SelectedTarget();
        // The local user needs the control right, and the rights of someone who also has it cannot
        // be switched by a click.
        if (!target || !s->HasControlRight(0xFFFF) || s->HasControlRight(target->channel))
            return;
        if (hit.iSubItem == kColBoard)
            ToggleDrawRight(target->channel);
        else if (GetVoiceIconKey(target->channel) != L"Voice_ERR_")
            ToggleTalkRight(target->channel);
        return;
    }
    // Reached only for clicks in the other columns, as both rights columns return above.
    if (!s->IsDocumentRoom())
        s->SetChannelDragging(FALSE);
}

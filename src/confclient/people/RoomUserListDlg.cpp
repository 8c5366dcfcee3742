#include "RoomUserListDlg.h"

#include "PeopleResourceIds.h"
#include "RoomUserInfo.h"
#include "classlib/Format.h"
#include "session/IConfDlg.h"

#include <commctrl.h>

#include <algorithm>

CRoomUserListDlg::CRoomUserListDlg(classlib::CWnd *sideColumn) : CDialog(kTemplate, sideColumn) {}

BOOL CRoomUserListDlg::OnInitDialog() {
    const HWND list = ::GetDlgItem(m_hWnd, IDC_USERLIST_LIST);
    // Two columns, name and id; the list shows no header.
    for (int column = 0; column < 2; ++column) {
        LVCOLUMNW info = {};
        info.mask = LVCF_WIDTH;
        info.cx = 90;
        ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
    }
    ShowRows();
    UpdateCountTitle();
    return TRUE;
}

void CRoomUserListDlg::ShowRows() {
    const HWND list = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_USERLIST_LIST) : nullptr;
    if (!list)
        return;
    ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    int index = 0;
    for (Row &row : rows) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = index++;
        item.pszText = row.name.data();
        item.lParam = row.channel;
        const LRESULT at = ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(at);
        item.iSubItem = 1;
        item.pszText = row.id.data();
        ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
    }
}

CRoomUserListDlg::Row *CRoomUserListDlg::FindRow(uint16_t channel) {
    for (Row &row : rows)
        if (row.channel == channel)
            return &row;
    return nullptr;
}

void CRoomUserListDlg::AddUserRow(const std::wstring &id, const std::wstring &name, uint16_t channel, int,
                                  BOOL talk, BOOL draw, uint16_t userClass, uint16_t joinTime) {
    Row row;
    row.id = id;
    row.name = name;
    row.channel = channel;
    row.talk = talk;
    row.draw = draw;
    row.userClass = userClass;
    row.joinTime = joinTime;
    rows.push_back(row);
    ShowRows();
    UpdateCountTitle();
}

void CRoomUserListDlg::RemoveUserRow(uint16_t channel) {
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [channel](const Row &r) { return r.channel == channel; }),
        rows.end());
    CloseRemoteAudioDialog(FALSE, channel);
    ShowRows();
    UpdateCountTitle();
}

void CRoomUserListDlg::ApplyRightToAll(BOOL draw, BOOL value) {
    const uint16_t presenterChannel = g_pConfDlg && g_pConfDlg->roomUsers
                                          ? g_pConfDlg->roomUsers->GetChannel(g_pConfDlg->presenter)
                                          : 0xFFFF;
    for (Row &row : rows) {
        if (row.chief || row.channel == presenterChannel)
            continue;
        (draw ? row.draw : row.talk) = value;
        if (g_pConfDlg && g_pConfDlg->roomUsers)
            if (S_ROOMUSERINFO *user = g_pConfDlg->roomUsers->FindByChannel(row.channel))
                (draw ? user->drawRight : user->talkRight) = value ? 1 : 0;
    }
}

void CRoomUserListDlg::BuildUserMenus(int) {}

void CRoomUserListDlg::ChangePresiderRow(uint16_t newChief, uint16_t oldChief) {
    if (Row *old = FindRow(oldChief))
        old->chief = FALSE;
    if (Row *chief = FindRow(newChief))
        chief->chief = TRUE;
}

void CRoomUserListDlg::CloseRemoteAudioDialog(BOOL always, uint16_t channel) {
    if (always || remoteAudioChannel == channel)
        remoteAudioChannel = 0xFFFF;
}

void CRoomUserListDlg::MoveSpeakerRow(uint16_t channel) {
    speakerChannel = channel;
    if (channel == 0xFFFF)
        return;
    const auto it =
        std::find_if(rows.begin(), rows.end(), [channel](const Row &r) { return r.channel == channel; });
    if (it != rows.end())
        std::rotate(rows.begin(), it, it + 1);
    ShowRows();
}

void CRoomUserListDlg::OnVoiceStateChanged(const uint32_t *state) {
    if (g_pConfDlg && g_pConfDlg->roomUsers)
        g_pConfDlg->roomUsers->SetVoiceState(state);
}

void CRoomUserListDlg::RelayRemoteAudioSetting(BOOL, const uint8_t (&)[13]) {}

void CRoomUserListDlg::RenumberRow(uint16_t oldChannel, uint16_t newChannel) {
    if (Row *row = FindRow(oldChannel))
        row->channel = newChannel;
}

void CRoomUserListDlg::SetSpeakingIcon(uint16_t channel, BYTE level) {
    if (Row *row = FindRow(channel))
        row->speakingLevel = level;
}

void CRoomUserListDlg::SetUserRights(uint16_t channel, BOOL talk, BOOL draw, BOOL desktopShare, BOOL share,
                                     BOOL mediaShare) {
    if (Row *row = FindRow(channel)) {
        row->talk = talk;
        row->draw = draw;
    }
    if (!g_pConfDlg || !g_pConfDlg->roomUsers)
        return;
    if (S_ROOMUSERINFO *user = g_pConfDlg->roomUsers->FindByChannel(channel)) {
        user->talkRight = talk ? 1 : 0;
        user->drawRight = draw ? 1 : 0;
        user->desktopShareRight = desktopShare ? 1 : 0;
        user->shareRight = share ? 1 : 0;
        user->mediaShareRight = mediaShare ? 1 : 0;
    }
}

void CRoomUserListDlg::SortRows(int order) {
    sortOrder = order;
    std::stable_sort(rows.begin(), rows.end(), [order](const Row &a, const Row &b) {
        return order == 0 ? a.name < b.name : a.joinTime < b.joinTime;
    });
    ShowRows();
}

void CRoomUserListDlg::SwapRowChannels(uint16_t a, uint16_t b) {
    Row *first = FindRow(a);
    Row *second = FindRow(b);
    if (first && second)
        std::swap(first->channel, second->channel);
}

void CRoomUserListDlg::UpdateCountTitle() {
    const unsigned total = g_pConfDlg ? g_pConfDlg->roomMaxUsers : 0;
    title = classlib::Format(L"%s (%u/%u)", SessionText(L"IDMS_USERLIST").c_str(),
                             static_cast<unsigned>(rows.size()), total);
    if (m_hWnd)
        ::SetWindowTextW(m_hWnd, title.c_str());
}

void CRoomUserListDlg::UpdateRoomRightsMenu() {}

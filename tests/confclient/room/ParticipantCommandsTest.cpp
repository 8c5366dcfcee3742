// The participant list's commands on a joined room, seen as bytes on the stand-in server:
// banishing after the confirmation, the chief and presenter roles, the per-user rights and the
// room-wide rights; and the menu that opens for the selected row, read from the real window.
#include "ParticipantRig.h"

#include "media/RVideoDlg.h"
#include "net/wire/SenderBodies.h"
#include "net/wire/WireBytes.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "people/UserMenuRules.h"
#include "room/SettingDlgQuick.h"

#include <commctrl.h>

#include <gtest/gtest.h>

using namespace roomtest;

namespace {

constexpr wchar_t kAppName[] = L"VelmoraParticipantCommandsTest";

class ParticipantCommands : public ParticipantRoom {
protected:
    ParticipantCommands() : ParticipantRoom(kAppName) {}
    // Me (chief, channel 0, user 11), Ben (channel 1, user 21), Cat (channel 2, user 22).
    void EnterWithTwoOthers() {
        Enter(2);
        Join({1, 21, 2, 0, 0, u"ben", u"Ben"});
        Join({2, 22, 2, 0, 0, u"cat", u"Cat"});
        ASSERT_NE(session->userList, nullptr);
        server.ClearReceived();
    }
    void Select(uint16_t channel) {
        CRoomUserListDlg &list = *session->userList;
        int at = -1;
        for (size_t i = 0; i < list.rows.size(); ++i)
            if (list.rows[i].channel == channel)
                at = static_cast<int>(i);
        ASSERT_GE(at, 0) << channel;
        LVITEMW mark{};
        mark.state = mark.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(list.list.m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(at),
                       reinterpret_cast<LPARAM>(&mark));
        ::SendMessageW(list.list.m_hWnd, LVM_SETSELECTIONMARK, 0, at);
    }
    S_ROOMUSERINFO &User(uint16_t channel) { return *session->roomUsers->FindByChannel(channel); }
    // The next packet of the code, or an empty body when none came within a second.
    std::vector<uint8_t> Sent(uint16_t code) {
        standin::ServerPacket packet;
        if (!server.WaitForPacket(code, 1000, &packet))
            return {};
        return packet.body;
    }
    static uint16_t U16At(const std::vector<uint8_t> &b, size_t at) { return wire::LoadLE16(b.data() + at); }
    static uint32_t U32At(const std::vector<uint8_t> &b, size_t at) { return wire::LoadLE32(b.data() + at); }
};

TEST_F(ParticipantCommands, BanishGoesOutOnlyAfterTheFirstButton) {
    EnterWithTwoOthers();
    Select(1);
    session->modalAnswer = 2;
    EXPECT_TRUE(session->userList->OnUserCommand(usermenu::kBanish));
    ASSERT_EQ(session->modalTexts.size(), 1u);
    // The name fills the text's placeholder; a name that looks like a format stays a name.
    EXPECT_NE(session->modalTexts[0].find(L"Ben"), std::wstring::npos);
    session->modalAnswer = 1;
    EXPECT_TRUE(session->userList->OnUserCommand(usermenu::kBanish));
    const std::vector<uint8_t> body = Sent(wire::CMD_CONF_BANISH);
    ASSERT_EQ(body.size(), 152u);
    EXPECT_EQ(U16At(body, 12), 1);  // channel
    EXPECT_EQ(U16At(body, 14), 21); // user index
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_BANISH), 1u);

    User(2).name = L"%s%s%n";
    Select(2);
    session->modalAnswer = 2;
    session->userList->OnUserCommand(usermenu::kBanish);
    EXPECT_NE(session->modalTexts.back().find(L"%s%s%n"), std::wstring::npos);
    // Without a selected row the command does nothing at all.
    ::SendMessageW(session->userList->list.m_hWnd, LVM_SETSELECTIONMARK, 0, -1);
    const size_t asked = session->modalTexts.size();
    session->userList->OnUserCommand(usermenu::kBanish);
    EXPECT_EQ(session->modalTexts.size(), asked);
}

TEST_F(ParticipantCommands, ChiefAndPresenterRoles) {
    EnterWithTwoOthers();
    Select(2);
    session->userList->OnUserCommand(usermenu::kGiveChief);
    std::vector<uint8_t> body = Sent(wire::CMD_CONF_PRESIDER);
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(U16At(body, 0), 2);

    session->userList->OnUserCommand(usermenu::kGivePresenter);
    body = Sent(wire::CMD_CONF_SET_PRESENTER);
    ASSERT_EQ(body.size(), 6u);
    EXPECT_EQ(U16At(body, 0), 22);
    EXPECT_EQ(U32At(body, 2), 1u);
    EXPECT_EQ(session->presenter, 22); // recorded at once
    server.ClearReceived();
    Select(2); // the presenter's row moved up, and the list was shown again
    session->userList->OnUserCommand(usermenu::kGivePresenter);
    body = Sent(wire::CMD_CONF_SET_PRESENTER);
    ASSERT_EQ(body.size(), 6u);
    EXPECT_EQ(U16At(body, 0), 0xFFFF);
    EXPECT_EQ(U32At(body, 2), 0u);
    EXPECT_EQ(session->presenter, 0xFFFF);
}

TEST_F(ParticipantCommands, RightsTogglesSendAllFiveWithOneInverted) {
    EnterWithTwoOthers();
    struct Row {
        const char *name;
        uint16_t channel;
        uint16_t terminal;
        uint32_t command;
        bool sends;
        uint32_t talk, draw, desktop, share, media; // expected
    } rows[] = {
        {"talk of a client", 1, 0, usermenu::kTalk, true, 0, 1, 0, 1, 0},
        {"draw of a terminal of type 7", 1, 7, usermenu::kDraw, true, 1, 0, 0, 1, 0},
        {"draw of a terminal of type 3", 1, 3, usermenu::kDraw, false, 0, 0, 0, 0, 0},
        {"share of a terminal of type 3", 1, 3, usermenu::kShare, true, 1, 1, 0, 0, 0},
        {"media share of a phone", 1, 2, usermenu::kMediaShare, true, 1, 1, 0, 1, 1},
        // The chief counts as always holding the media share right.
        {"media share of the chief", 0, 0, usermenu::kMediaShare, true, 1, 1, 0, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        S_ROOMUSERINFO &user = User(r.channel);
        user.terminalType = r.terminal;
        user.talkRight = user.drawRight = 1;
        user.desktopShareRight = 0;
        user.shareRight = r.channel == 0 ? 0 : 1;
        user.mediaShareRight = 0;
        Select(r.channel);
        server.ClearReceived();
        session->userList->OnUserCommand(r.command);
        const std::vector<uint8_t> body = Sent(wire::CMD_CONF_USERRIGHT);
        if (!r.sends) {
            EXPECT_TRUE(body.empty());
            continue;
        }
        ASSERT_FALSE(body.empty());
        const std::vector<uint8_t> want = wire::body::UserRights(
            static_cast<int>(r.talk), static_cast<int>(r.draw), static_cast<int>(r.desktop),
            static_cast<int>(r.share), static_cast<int>(r.media), r.channel);
        EXPECT_EQ(body, want);
    }
}

// A video pane's participant menu acts on the pane's own participant, whichever row the list
// has selected.
TEST_F(ParticipantCommands, AVideoPanesMenuActsOnThePanesParticipant) {
    EnterWithTwoOthers();
    Select(2);
    CRVideoDlg pane(CRVideoDlg::kRoomPane, 1, nullptr);

    pane.OnUserMenuCommand(usermenu::kGiveChief);
    std::vector<uint8_t> body = Sent(wire::CMD_CONF_PRESIDER);
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(U16At(body, 0), 1);

    pane.OnUserMenuCommand(usermenu::kGivePresenter);
    body = Sent(wire::CMD_CONF_SET_PRESENTER);
    ASSERT_EQ(body.size(), 6u);
    EXPECT_EQ(U16At(body, 0), 21);

    User(1).talkRight = 1;
    User(1).drawRight = 0;
    pane.OnUserMenuCommand(usermenu::kTalk);
    EXPECT_EQ(Sent(wire::CMD_CONF_USERRIGHT), wire::body::UserRights(0, 0, 0, 0, 0, 1));

    session->modalAnswer = 1;
    pane.OnUserMenuCommand(usermenu::kBanish);
    body = Sent(wire::CMD_CONF_BANISH);
    ASSERT_EQ(body.size(), 152u);
    EXPECT_EQ(U16At(body, 12), 1);
    EXPECT_EQ(U16At(body, 14), 21);

    // An item outside the menu, or a pane whose channel holds nobody, sends nothing.
    server.ClearReceived();
    pane.OnUserMenuCommand(40000);
    CRVideoDlg empty(CRVideoDlg::kRoomPane, 9, nullptr);
    empty.OnUserMenuCommand(usermenu::kGiveChief);
    EXPECT_TRUE(Sent(wire::CMD_CONF_PRESIDER).empty());
    for (uint16_t code : {wire::CMD_CONF_USERRIGHT, wire::CMD_CONF_BANISH, wire::CMD_CONF_SET_PRESENTER})
        EXPECT_EQ(server.CountOf(code), 0u) << code;
}

// The list keeps one quick audio dialog: opening asks the participant (534 kind 0), only his
// reply fills it, a change goes out as kind 2, and it goes with his row, with a new one, or when
// closed by its own button.
TEST_F(ParticipantCommands, TheRemoteAudioDialogServesOneParticipantAtATime) {
    EnterWithTwoOthers();
    CRoomUserListDlg &list = *session->userList;
    Select(1);
    EXPECT_TRUE(list.OnUserCommand(usermenu::kRemoteAudio));
    const std::vector<uint8_t> request = Sent(wire::CMD_CONF_REMOTESETTING);
    ASSERT_EQ(request.size(), 13u);
    EXPECT_EQ(U16At(request, 0), 0);
    EXPECT_EQ(U16At(request, 2), 11); // the chief asks
    EXPECT_EQ(U16At(request, 4), 21); // Ben
    CSettingDlg_Quck *dialog = list.remoteAudioDialog;
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(::IsWindowVisible(dialog->m_hWnd));
    EXPECT_EQ(dialog->target, 21);
    EXPECT_FALSE(dialog->boostCheck.IsEnabled()); // until his reply

    const uint8_t forCat[13] = {1, 0, 11, 0, 22, 0, 40, 60, 3, 2, 3, 0, 0};
    list.RelayRemoteAudioSetting(FALSE, forCat);
    EXPECT_FALSE(dialog->boostCheck.IsEnabled());
    const uint8_t forBen[13] = {1, 0, 11, 0, 21, 0, 40, 60, 3, 2, 3, 0, 0};
    list.RelayRemoteAudioSetting(FALSE, forBen);
    ASSERT_TRUE(dialog->boostCheck.IsEnabled());
    server.ClearReceived();
    ::SendMessageW(dialog->boostCheck.m_hWnd, BM_CLICK, 0, 0);
    const std::vector<uint8_t> expected = {2, 0, 11, 0, 21, 0, 40, 60, 2, 2, 3, 0, 0};
    EXPECT_EQ(Sent(wire::CMD_CONF_REMOTESETTING), expected);

    Select(2);
    list.OnUserCommand(usermenu::kRemoteAudio); // Cat's replaces Ben's
    ASSERT_NE(list.remoteAudioDialog, nullptr);
    EXPECT_EQ(list.remoteAudioDialog->target, 22);
    list.RemoveUserRow(1); // Ben leaves: Cat's dialog stays
    ASSERT_NE(list.remoteAudioDialog, nullptr);
    ::SendMessageW(list.remoteAudioDialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(list.remoteAudioDialog, nullptr); // closed by its own button
    Select(2);
    list.OnUserCommand(usermenu::kRemoteAudio);
    ASSERT_NE(list.remoteAudioDialog, nullptr);
    list.RemoveUserRow(2); // Cat leaves: her dialog goes with her
    EXPECT_EQ(list.remoteAudioDialog, nullptr);
}

TEST_F(ParticipantCommands, RoomWideDrawRightCarriesEveryOtherField) {
    EnterWithTwoOthers();
    S_CONFINFOEX *room = session->FindConfInfo(kRoom);
    ASSERT_NE(room, nullptr);
    room->SetU16(S_CONFINFOEX::kMaxUsers, 24);
    // Frame rate 9, talk on, record, print, quality 2, chat, close with host; draw off.
    room->SetU32(S_CONFINFOEX::kWord14,
                 (9u << 15) | (1u << 20) | (1u << 22) | (1u << 24) | (2u << 25) | (1u << 27) | (1u << 28));
    room->SetU32(S_CONFINFOEX::kWord18, 5u | (2u << 4) | (3u << 7));
    room->SetU32(S_CONFINFOEX::kWord22, 1u | (2u << 3) | (1u << 5) | (1u << 7));
    session->pageMoveAllowed = 1;
    session->openChat = 0;
    session->framerateChangeAllowed = 0;
    session->userList->OnUserCommand(33008);
    const std::vector<uint8_t> body = Sent(wire::CMD_CONF_ROOMRIGHT);
    ASSERT_GE(body.size(), 26u);
    EXPECT_EQ(U16At(body, 6), 24);
    EXPECT_EQ(U32At(body, 14), room->U32(S_CONFINFOEX::kWord14) | (1u << 21));
    EXPECT_EQ(U32At(body, 18), room->U32(S_CONFINFOEX::kWord18));
    EXPECT_EQ(U32At(body, 22), room->U32(S_CONFINFOEX::kWord22) | (1u << 9));
}

// The real window picks the menu by the local user's standing and applies the item states.
TEST_F(ParticipantCommands, TheRowsMenuComesFromTheSessionsValues) {
    EnterWithTwoOthers();
    session->confOption.SetU32(20, session->confOption.U32(20) | (1u << 2)); // messages for all
    session->userList->BuildUserMenus(TRUE);
    User(1).terminalType = 2; // a phone
    Select(1);
    HMENU menu = session->userList->PrepareUserMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(RoomFixture::MenuEnabled(menu, usermenu::kBanish));
    EXPECT_FALSE(RoomFixture::MenuEnabled(menu, usermenu::kTalk));
    EXPECT_FALSE(RoomFixture::MenuEnabled(menu, usermenu::kSendMessage));
    EXPECT_FALSE(RoomFixture::MenuEnabled(menu, usermenu::kRemoteAudio));
    Select(2);
    EXPECT_TRUE(RoomFixture::MenuEnabled(session->userList->PrepareUserMenu(), usermenu::kSendMessage));
    // Without the chair, as an ordinary participant: menu 3, with no banish item.
    session->chiefChannel = 1;
    ChiefAloneControls();
    menu = session->userList->PrepareUserMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(::GetMenuState(menu, usermenu::kBanish, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_TRUE(RoomFixture::MenuEnabled(menu, usermenu::kSendMessage));
    session->playerMode = 1;
    EXPECT_EQ(session->userList->PrepareUserMenu(), nullptr);
    session->playerMode = 0;
}

} // namespace

// Participants and the room's state through the session's conference dispatch, on the real room
// windows and a connection to the stand-in server: joins into the store and the list with their
// rights by role, leaves, channel exchanges, pane labels, the first view-mode message that shows
// the room, the room-wide rights, the conference clock and sounds, removals from the room, room
// type changes, and bodies too short or naming channels beyond the tables.
#include "ParticipantRig.h"
#include "WebPageWindow.h"

#include "board/RoomAgendaListDlg.h"
#include "media/RoomVideoViewDlg.h"
#include "media/SVideoDlg.h"
#include "net/NetMessages.h"
#include "net/wire/WireBytes.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "room/RoomSecondVideoDlg.h"
#include "room/RoomResourceIds.h"
#include "shell/WindowMessages.h"
#include "session/wire/ConfRecords.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace roomtest;
using testsupport::WebPageWindow;

namespace {

constexpr wchar_t kAppName[] = L"VelmoraParticipantsTest";
class Participants : public ParticipantRoom {
protected:
    Participants() : ParticipantRoom(kAppName) {}
    void SetUp() override {
        ParticipantRoom::SetUp();
        session->webWindows = {page.Handle()};
    }
    // The own camera, as the settings open it in the room (the join's answer closed it).
    void OpenOwnVideo() {
        ASSERT_TRUE(session->OpenMyCamera(320, 240, FALSE, FALSE));
        ASSERT_NE(session->myVideo, nullptr);
    }
    void StartRecordFile() {
        ASSERT_TRUE(conn->StartRecord(folder->File(L"room.vl").c_str(), 0));
        ASSERT_EQ(conn->GetRecordState(), 1);
    }
    void Ready(uint32_t w14 = 0, uint32_t w18 = 0, uint32_t w22 = 0) {
        Message(wire::INFO_CONF_VIEWMODE, Head(session->roomType, w14, w18, w22));
        ASSERT_EQ(session->roomReady, 1u);
    }
    size_t Count(const std::string &text, const std::string &part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    size_t Notices(WPARAM code) { return page.CountNotices(WebPageWindow::kWebEvent, code); }
    RECT ViewRect() {
        RECT r{};
        if (session->videoView && session->videoView->m_hWnd)
            ::GetWindowRect(session->videoView->m_hWnd, &r);
        return r;
    }

    WebPageWindow page;
};

bool SameRect(const RECT &a, const RECT &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The control-right policy forces talk, draw, document and media share (never desktop share)
// on the roles it names: 1 administrators and operators, 2 observers, 3 all three.
TEST_F(Participants, JoinRightsFollowThePolicyAndTheRole) {
    Enter(2);
    const uint16_t classes[] = {0, 1, 3, 4};
    uint16_t channel = 1;
    for (uint32_t policy = 0; policy < 4; ++policy)
        for (uint16_t c : classes) {
            SCOPED_TRACE(testing::Message() << "policy " << policy << " class " << c);
            session->confOption.SetU32(4, (session->confOption.U32(4) & ~(3u << 10)) | policy << 10);
            const bool forced = (policy == 1 && c <= 1) || (policy == 2 && c == 4) || (policy == 3 && c != 3);
            // Class 20 + c: the role is the low byte modulo 10.
            Join({channel, static_cast<uint16_t>(100 + channel), static_cast<uint16_t>(20 + c), 0, 0, u"",
                  u"P"});
            const S_ROOMUSERINFO *user = session->roomUsers->FindByChannel(channel);
            ASSERT_NE(user, nullptr);
            EXPECT_EQ(user->talkRight, forced ? 1u : 0u);
            EXPECT_EQ(user->drawRight, forced ? 1u : 0u);
            EXPECT_EQ(user->shareRight, forced ? 1u : 0u);
            EXPECT_EQ(user->mediaShareRight, forced ? 1u : 0u);
            EXPECT_EQ(user->desktopShareRight, 0u);
            ++channel;
        }
    EXPECT_EQ(session->roomUserCount, 17);
    EXPECT_EQ(session->userList->rows.size(), 17u);
}

// A phone caller without a name is named; the own record's name never is. Invited-class IDs
// are listed once and never the own one. A second record for a held channel is refused.
TEST_F(Participants, NamesInvitationsAndAChannelHeldTwice) {
    Enter(2, {0, 11, 3, 0, 2, u"me", u""});
    EXPECT_EQ(session->roomUsers->GetName(0), L"");
    Join({1, 21, 0, 0, 2, u"", u""});
    EXPECT_EQ(session->roomUsers->GetName(1), L"Phone caller");
    EXPECT_EQ(session->roomUsers->GetTerminalType(1), 2);
    EXPECT_EQ(session->userList->rows.back().name, L"Phone caller");
    Join({2, 22, 13, 0, 0, u"guest", u"Gus"});
    Join({3, 23, 3, 0, 0, u"guest", u"Gus again"});
    Join({4, 24, 0, 0, 0, u"admin", u"Ada"});
    EXPECT_EQ(session->invitedIds, std::vector<std::wstring>{L"guest"});

    Join({2, 25, 0, 0, 0, u"other", u"Otto"});
    EXPECT_EQ(session->roomUsers->GetName(2), L"Gus");
    EXPECT_EQ(session->roomUsers->Count(), 5u);
    EXPECT_NE(LogText().find("[INFO_CONF_JOIN] channel 2 is held already"), std::string::npos);
}

// The own join allows talking by the own rights; a participant leaving: his row and record
// go, the count drops and is logged.
TEST_F(Participants, ALeaverLeavesTheListAndTheCount) {
    // Joined without the talk right or the control right (policy 0, no chief yet): no talking.
    session->confOption.SetU32(4, session->confOption.U32(4) & ~(3u << 10));
    Enter(2, {0, 11, 0, 0, 0, u"me", u"Me"}, false);
    EXPECT_FALSE(session->roomCtrl->talkAllowed);
    Join({1, 21, 0, 0, 0, u"ben", u"Ben"});
    EXPECT_EQ(session->userList->rows.size(), 2u);
    EXPECT_EQ(session->roomUserCount, 2);
    Message(wire::INFO_CONF_QUIT, State({1, 21, 0, 0, 0, u"ben", u"Ben"}));
    EXPECT_EQ(session->userList->rows.size(), 1u);
    EXPECT_EQ(session->roomUserCount, 1);
    EXPECT_FALSE(session->roomUsers->HasChannel(1));
    EXPECT_NE(LogText().find("[INFO_CONF_QUIT] ID:ben, Name:Ben, CH:1, TotCount:1"), std::string::npos);
}

// An exchange between the own channel and another moves the own channel, re-joins the own
// record first, and moves the chief's chair without a word; channels beyond the tables change
// nothing.
TEST_F(Participants, AChannelExchangeMovesTheOwnChannelAndTheChiefSilently) {
    Enter(2);
    Ready();
    Join({3, 21, 0, 1u << 22, 0, u"ben", u"Ben"});
    Message(wire::INFO_CONF_CHGCHANNEL, U16s({3, 0}));
    EXPECT_EQ(session->myChannel, 3);
    EXPECT_EQ(session->previousChannel, 0);
    EXPECT_EQ(session->chiefChannel, 3);
    EXPECT_EQ(session->roomUsers->Channels(), (std::vector<uint16_t>{3, 0}));
    EXPECT_EQ(session->roomUsers->GetName(3), L"Me");
    EXPECT_EQ(session->roomUsers->GetName(0), L"Ben");
    EXPECT_EQ(session->roomUsers->GetTalkRight(0), 1);
    EXPECT_EQ(session->roomUserCount, 2);
    EXPECT_EQ(session->userList->rows.size(), 2u);

    Message(wire::INFO_CONF_CHGCHANNEL, U16s({500, 3}));
    Message(wire::INFO_CONF_CHGCHANNEL, U16s({3}));
    EXPECT_EQ(session->myChannel, 3);
    EXPECT_EQ(session->roomUsers->Channels(), (std::vector<uint16_t>{3, 0}));
    const std::string log = LogText();
    // Only the chief of the entry is announced: the exchange moves the chair silently.
    EXPECT_EQ(Count(log, "[INFO_CONF_PRESIDER] NewChiefCH"), 1u);
    EXPECT_NE(log.find("[INFO_CONF_CHGCHANNEL] ID:me, Name:Me, CH:0 => CH:3"), std::string::npos);
    EXPECT_NE(log.find("[INFO_CONF_CHGCHANNEL] channel 500 or 3 is out of range"), std::string::npos);
    EXPECT_NE(log.find("[INFO_CONF_CHGCHANNEL] 2 bytes, below the 4"), std::string::npos);
}

// The pane labels: 49 records are kept, 50 discard the message, a short list is dropped.
TEST_F(Participants, PaneLabelsUpToFortyNine) {
    Enter(2);
    for (uint16_t count : {50, 49}) {
        SCOPED_TRACE(count);
        std::vector<uint8_t> body = U16s({count, 130});
        body.resize(4 + count * 130u);
        Message(wire::INFO_CONF_USERPOSITION, body);
    }
    EXPECT_EQ(session->userPositions.size(), 49u);
    std::vector<uint8_t> shortBody = U16s({3, 130});
    shortBody.resize(4 + 2 * 130);
    Message(wire::INFO_CONF_USERPOSITION, shortBody);
    EXPECT_EQ(session->userPositions.size(), 49u);
    EXPECT_EQ(session->userPositionsReceived, 1u);
}

// The first view-mode message shows the room and applies the role and the room's flags once;
// a second one only refreshes the view.
TEST_F(Participants, TheFirstViewModeAppliesTheRoleOnce) {
    Enter(2);
    EXPECT_FALSE(::IsWindowVisible(session->roomFrame->m_hWnd));
    Message(wire::INFO_CONF_VIEWMODE, Head(2, 1u << 21));
    EXPECT_EQ(session->roomReady, 1u);
    EXPECT_TRUE(::IsWindowVisible(session->roomFrame->m_hWnd));
    EXPECT_EQ(session->introImage, nullptr);
    EXPECT_EQ(session->drawForAll, 1u);
    const std::wstring notice = session->LoadText(L"IDS_JOIN_ADMIN");
    ASSERT_FALSE(notice.empty());
    Message(wire::INFO_CONF_VIEWMODE, Head(2, 0));
    EXPECT_EQ(session->drawForAll, 1u);
    const std::wstring &chat = session->txtChat->chatText;
    EXPECT_EQ(chat.find(notice), chat.rfind(notice));
    EXPECT_NE(chat.find(notice), std::wstring::npos);
}

// A room-rights message that repeats the kept state calls no window; a change reaches every row.
TEST_F(Participants, RoomRightsRunOnlyOnAChange) {
    Enter(2);
    Ready(1u << 20);
    Join({1, 21, 0, 1u << 22, 0, u"ben", u"Ben"});
    Message(wire::INFO_CONF_ROOMRIGHT, Head(2, 0));
    EXPECT_EQ(session->talkForAll, 0u);
    EXPECT_EQ(session->roomUsers->GetTalkRight(1), 0);
    // The row is set by hand: a repeat of the state must leave it alone.
    session->userList->rows.back().talk = TRUE;
    Message(wire::INFO_CONF_ROOMRIGHT, Head(2, 0));
    EXPECT_TRUE(session->userList->rows.back().talk);
    Message(wire::INFO_CONF_ROOMRIGHT, Head(2, 1u << 20));
    EXPECT_EQ(session->roomUsers->GetTalkRight(1), 1);
    EXPECT_EQ(session->FindConfInfo(kRoom)->U32(S_CONFINFOEX::kWord14) >> 20 & 1u, 1u);
}

// The conference clock: a start before the own join shows the notice without a sound; a state
// of 0 after 1 keeps 1; an end after the join plays the end sound; the server's own 532 is
// ignored live and stands for the state in a playback.
TEST_F(Participants, ConferenceStateNoticesAndSounds) {
    Enter(2);
    Ready();
    auto state = [](uint16_t s, uint32_t start, uint32_t end) {
        std::vector<uint8_t> b = U16s({s, 0});
        for (uint32_t v : {start, end})
            for (int i = 0; i < 4; ++i)
                b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return b;
    };
    Message(wire::INFO_CONF_STATE, state(1, kJoinTime - 10, 0));
    EXPECT_TRUE(session->sounds.empty());
    EXPECT_NE(session->txtChat->chatText.find(session->LoadText(L"IDMS_CONF_START")), std::wstring::npos);
    Message(wire::INFO_CONF_STATE, state(0, 0, 0));
    EXPECT_EQ(session->confStateRecord[0], 1);
    Message(wire::CMD_CONF_STATE, state(100, 0, kJoinTime + 5)); // the server's own 532: ignored
    EXPECT_EQ(session->confStateRecord[0], 1);
    Message(wire::INFO_CONF_STATE, state(100, 0, kJoinTime + 5));
    EXPECT_EQ(session->sounds, std::vector<UINT>{10702});
    Message(wire::INFO_CONF_STATE, state(1, kJoinTime, 0));
    EXPECT_EQ(session->sounds, (std::vector<UINT>{10702, 10701}));
    // In a playback the recorded 532 stands for the state, as 533 does.
    session->playerMode = 1;
    Message(wire::CMD_CONF_STATE, state(100, 0, kJoinTime + 9));
    EXPECT_EQ(session->confStateRecord[0], 100);
    session->playerMode = 0;
    Message(wire::INFO_CONF_STATE, U16s({1, 0, 0, 0, 0}));
    EXPECT_NE(LogText().find("[INFO_CONF_STATE] 10 bytes, below the 12"), std::string::npos);
}

// Automatic recording at the second arrival starts once.
TEST_F(Participants, AutomaticRecordingAtTheSecondArrivalStartsOnce) {
    Enter(2);
    session->confOption.SetU32(24, 1u << 12);
    session->autoRecordSettings.startTrigger = 0xFFFE;
    Ready();
    Join({1, 21, 0, 0, 0, u"ben", u"Ben"});
    Join({2, 22, 0, 0, 0, u"cy", u"Cy"});
    EXPECT_EQ(Count(LogText(), "[CRoomCtrlDlg::StartAutoRecord]"), 1u);
}

// A banish of the own channel or a deletion of the entered room leaves it with its reason; a
// deletion of another room and a close of the entered one leave nothing.
TEST_F(Participants, RemovalsLeaveTheRoomWithTheirReason) {
    const struct {
        const char *name;
        uint32_t code;
        std::vector<uint8_t> body;
        int reason; // 0: the room stays
    } rows[] = {
        {"banish of another", wire::INFO_CONF_BANISH, State({1, 21, 0, 0, 0, u"ben", u"Ben"}), 0},
        {"banish", wire::INFO_CONF_BANISH, State({0, 11, 0, 0, 0, u"me", u"Me"}), 211},
        {"deletion of another room", wire::INFO_CONF_DELETE, U16s({kRoom + 1, 20}), 0},
        {"close of the room", wire::INFO_CONF_CLOSE, U16s({kRoom, 0}), 0},
        {"deletion", wire::INFO_CONF_DELETE, U16s({kRoom, 20}), 212},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        page.Clear();
        Enter(2);
        S_CONFINFOEX other;
        other.SetU16(S_CONFINFOEX::kRoomIndex, kRoom + 1);
        session->confList.push_back(other);
        Message(row.code, row.body);
        EXPECT_EQ(session->inRoom != 0, row.reason == 0);
        if (row.reason) {
            EXPECT_TRUE(page.WaitFor(
                [&] {
                    for (const auto &n : page.Notices())
                        if (n.message == WebPageWindow::kWebEvent && n.code == 330 && n.value == row.reason)
                            return true;
                    return false;
                },
                3000));
        }
        if (session->roomFrame)
            session->LeaveRoom(0);
        session->confList.clear();
        // The leave's own notice arrives before the next row listens.
        page.WaitFor([&] { return Notices(330) >= 1; }, 3000);
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("[INFO_CONF_BANISH] You have been removed from the conference."), std::string::npos);
    EXPECT_NE(log.find("[INFO_CONF_DELETE] The conference has been deleted. (by the administrator)"),
              std::string::npos);
}

// The chair moving away from the local user: the list and store follow, both chiefs are logged,
// the room property dialog closes and the former chief keeps only the room-wide share rights.
TEST_F(Participants, LosingTheChairClosesTheRoomProperties) {
    Enter(2);
    Ready();
    Join({1, 21, 0, 0, 0, u"ben", u"Ben"});
    session->shareForAll = 0;
    session->roomCtrl->ToggleRoomPropertyDlg();
    ASSERT_NE(session->roomCtrl->propertyDlg, nullptr);
    Message(wire::INFO_CONF_PRESIDER, U16s({1}));
    EXPECT_EQ(session->chiefChannel, 1);
    EXPECT_EQ(session->roomCtrl->propertyDlg, nullptr);
    EXPECT_EQ(session->roomUsers->FindByChannel(1)->chiefFlag, 1u);
    EXPECT_EQ(session->roomUsers->FindByChannel(0)->chiefFlag, 0u);
    EXPECT_EQ(session->roomUsers->GetShareRight(1), 1);
    EXPECT_EQ(session->roomUsers->GetShareRight(0), 0);
    EXPECT_EQ(session->FindConfInfo(kRoom)->U16(10), 1u);
    const std::string log = LogText();
    EXPECT_NE(log.find("[INFO_CONF_PRESIDER] NewChiefCH:1, NewChiefID:ben, NewChiefName:Ben"),
              std::string::npos);
    EXPECT_NE(log.find("[INFO_CONF_PRESIDER] OldChiefCH:0, OldChiefID:me, OldChiefName:Me"),
              std::string::npos);
}

// Removed while the own video's settings dialog runs its modal loop: the room frame's modal
// boxes go at once and the room is left through the posted quit, after that loop returns.
TEST_F(Participants, ARemovalDuringTheVideoSettingsDialogLeavesThroughThePostedQuit) {
    Enter(2);
    const HWND main = session->MainWindow();
    MSG stale{};
    while (::PeekMessageW(&stale, main, WM_QUIT_ROOM, WM_QUIT_ROOM, PM_REMOVE)) {
    }
    const HWND box = ::CreateWindowExW(0, L"STATIC", L"settings", WS_POPUP | DS_MODALFRAME, 0, 0, 10, 10,
                                       session->roomFrame->m_hWnd, nullptr, nullptr, nullptr);
    const HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 10, 10,
                                         session->roomFrame->m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    session->roomCtrl->videoSettingOpen = TRUE;
    Message(wire::INFO_CONF_BANISH, State({0, 11, 0, 0, 0, u"me", u"Me"}));
    EXPECT_FALSE(::IsWindow(box));
    EXPECT_TRUE(::IsWindow(other));
    EXPECT_EQ(session->inRoom, 1u); // not yet: the settings dialog's loop is still on the stack
    MSG quit{};
    EXPECT_TRUE(::PeekMessageW(&quit, main, WM_QUIT_ROOM, WM_QUIT_ROOM, PM_REMOVE));
    EXPECT_EQ(session->quitPending, 1u);
    session->roomCtrl->videoSettingOpen = FALSE;
    ::DestroyWindow(other);
}

// A change between two 4:3 types leaves the frame's panes where they are, one to a wide type
// re-arranges them, one into the document room destroys the video view.
TEST_F(Participants, RoomTypeChangesReArrangeOnlyAcrossTheWideTypes) {
    Enter(2);
    // Board view with four visible videos docked in the side column.
    Ready(0, 4, 1u << 12);
    ASSERT_NE(session->videoView, nullptr);
    const RECT start = ViewRect();
    Message(wire::INFO_CONF_CONFTYPE, Head(4));
    EXPECT_EQ(session->roomType, 4);
    EXPECT_TRUE(SameRect(ViewRect(), start));
    Message(wire::INFO_CONF_CONFTYPE, Head(20));
    EXPECT_EQ(session->roomType, 20);
    EXPECT_FALSE(SameRect(ViewRect(), start));
    Message(wire::INFO_CONF_CONFTYPE, Head(8));
    EXPECT_EQ(session->roomType, 8);
    EXPECT_EQ(session->videoView, nullptr);
    EXPECT_EQ(session->myVideo, nullptr);
    EXPECT_NE(LogText().find("[INFO_CONF_CONFTYPE] The room type is now"), std::string::npos);
}

// Removing a conference or a lobby user logs who went; an unknown one logs "NULL" and the
// lists keep what they hold.
TEST_F(Participants, RemovalsFromTheLobbyListsLogWhoWent) {
    S_CONFINFOEX conf;
    conf.SetU16(S_CONFINFOEX::kRoomIndex, 5);
    conf.SetU32(S_CONFINFOEX::kWord14, 4);
    conf.SetText(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits, u"Kept");
    session->confList = {conf, conf};
    S_ENTIRE_USER user;
    user.SetU16(S_ENTIRE_USER::kUserIndex, 12);
    user.SetText(S_ENTIRE_USER::kIdOffset, S_ENTIRE_USER::kTextUnits, u"bob");
    user.SetText(S_ENTIRE_USER::kNameOffset, S_ENTIRE_USER::kTextUnits, u"Bob");
    session->lobbyUsers = {user, user};
    session->RemoveConfInfo(110, 6);
    session->RemoveLobbyUser(13);
    EXPECT_EQ(session->confList.size(), 2u);
    EXPECT_EQ(session->lobbyUsers.size(), 2u);
    session->RemoveConfInfo(341, 5);
    session->RemoveLobbyUser(12);
    EXPECT_EQ(session->confList.size(), 1u); // one node at a time
    EXPECT_EQ(session->lobbyUsers.size(), 1u);
    const std::string log = LogText();
    for (const char *line :
         {"[INFO_CONF_CLOSE] NULL", "[INFO_USER_LOGOUT] ID:NULL, Name:NULL, UserIndex:13",
          "[INFO_CONF_DELETE] Title:Kept, RoonIndex:5", "[INFO_USER_LOGOUT] ID:bob, Name:Bob, UserIndex:12"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// Bodies shorter than their case reads and channels beyond the 500-entry tables are logged and
// dropped; nothing stored is lost.
TEST_F(Participants, ShortBodiesAndChannelsBeyondTheTablesAreDropped) {
    Enter(2);
    Join({1, 21, 0, 0, 0, u"ben", u"Ben"});
    const struct {
        uint32_t code;
        size_t size;
        const char *line;
    } shortRows[] = {
        {wire::INFO_CONF_USERRIGHT, 3, "[INFO_CONF_USERRIGHT] 3 bytes"},
        {wire::INFO_CONF_ROOMRIGHT, 25, "[INFO_CONF_ROOMRIGHT] 25 bytes"},
        {wire::INFO_CONF_VIEWMODE, 25, "[INFO_CONF_VIEWMODE] 25 bytes"},
        {wire::INFO_CONF_CLOSE, 3, "[INFO_CONF_CLOSE] 3 bytes"},
        {wire::INFO_CONF_DELETE, 3, "[INFO_CONF_DELETE] 3 bytes"},
        {wire::INFO_CONF_QUIT, 151, "[INFO_CONF_QUIT] 151 bytes"},
        {wire::INFO_CONF_BANISH, 151, "[INFO_CONF_BANISH] 151 bytes"},
        {wire::INFO_CONF_CHGINFO, 673, "[INFO_CONF_CHGINFO] 673 bytes"},
        {wire::INFO_CONF_USERPOSITION, 3, "[INFO_CONF_USERPOSITION] 3 bytes"},
        {wire::INFO_CONF_PRESIDER, 1, "[INFO_CONF_PRESIDER] 1 bytes"},
        {wire::INFO_CONF_CONFTYPE, 25, "[INFO_CONF_CONFTYPE] 25 bytes"},
    };
    for (const auto &row : shortRows)
        Message(row.code, std::vector<uint8_t>(row.size, 0));
    Message(wire::INFO_CONF_QUIT, State({500, 21, 0, 0, 0, u"x", u"X"}));
    Message(wire::INFO_CONF_USERRIGHT, {0xF4, 0x01, 0x1F, 0x00}); // channel 500
    Message(wire::INFO_CONF_PRESIDER, U16s({600}));
    EXPECT_EQ(session->roomUserCount, 2);
    EXPECT_EQ(session->roomUsers->Count(), 2u);
    EXPECT_EQ(session->chiefChannel, 0);
    EXPECT_EQ(session->inRoom, 1u);
    const std::string log = LogText();
    for (const auto &row : shortRows)
        EXPECT_NE(log.find(row.line), std::string::npos) << row.line;
    for (const char *line :
         {"[INFO_CONF_QUIT] channel 500 is out of range", "[INFO_CONF_USERRIGHT] channel 500",
          "[INFO_CONF_PRESIDER] channel 600 is out of range"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// A conference-call room: the own arrival posts the call page, turns talking off and the
// speaker mute on, so that the local user starts silent and muted.
TEST_F(Participants, AConferenceCallRoomStartsSilentAndMuted) {
    session->confOption.SetU32(20, session->confOption.U32(20) | 1u << 30);
    const Member own{0, 11, 0, 0, 0, u"me", u"Me"};
    Open(2, own);
    const HWND ctrl = session->roomCtrl->m_hWnd;
    ::CheckDlgButton(ctrl, IDC_RC_TALK, BST_CHECKED);
    ::CheckDlgButton(ctrl, IDC_RC_SPEAKERMUTE, BST_UNCHECKED);
    Join(own);
    EXPECT_EQ(::IsDlgButtonChecked(ctrl, IDC_RC_TALK), BST_UNCHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(ctrl, IDC_RC_SPEAKERMUTE), BST_CHECKED);
    EXPECT_TRUE(session->roomCtrl->speakerMuted);
    MSG posted{};
    EXPECT_TRUE(::PeekMessageW(&posted, session->roomFrame->m_hWnd, WM_ROOM_SHOWCONFCALL,
                               WM_ROOM_SHOWCONFCALL, PM_REMOVE));
    // Another participant's arrival leaves the buttons alone.
    ::CheckDlgButton(ctrl, IDC_RC_SPEAKERMUTE, BST_UNCHECKED);
    Join({1, 21, 0, 0, 0, u"ben", u"Ben"});
    EXPECT_EQ(::IsDlgButtonChecked(ctrl, IDC_RC_SPEAKERMUTE), BST_UNCHECKED);
}

// While a conference record file is written the own camera keeps running for it: alone the
// video is only kept from being sent, with company it is sent; without the file a lone
// participant sends the picture.
TEST_F(Participants, ARecordFileKeepsTheOwnCameraRunningWhileAlone) {
    Enter(2);
    OpenOwnVideo();
    StartRecordFile();
    Ready();
    CSVideoDlg *own = session->myVideo;
    EXPECT_EQ(own->sourceMode, 0);
    EXPECT_FALSE(own->sending);
    Join({1, 21, 0, 0, 0, u"ben", u"Ben"});
    EXPECT_EQ(own->sourceMode, 0);
    EXPECT_TRUE(own->sending);
    Message(wire::INFO_CONF_QUIT, State({1, 21, 0, 0, 0, u"ben", u"Ben"}));
    EXPECT_EQ(own->sourceMode, 0);
    EXPECT_FALSE(own->sending);

    conn->StopRecord(4032);
    Join({2, 22, 0, 0, 0, u"cy", u"Cy"});
    Message(wire::INFO_CONF_QUIT, State({2, 22, 0, 0, 0, u"cy", u"Cy"}));
    EXPECT_EQ(own->sourceMode, 1);
    EXPECT_TRUE(own->sending);
}

// A video view popped out in the board view docks for the video view and pops out again when
// the board comes back, also when the board comes back in full screen.
TEST_F(Participants, APoppedVideoViewDocksForTheVideoViewAndPopsOutAgain) {
    Enter(2);
    Ready(0, 4, 1u << 12); // the board view
    CRoomVideoViewDlg *view = session->videoView;
    ASSERT_NE(view, nullptr);
    view->SetPopup(TRUE);
    session->RefreshRights(0, FALSE, TRUE);
    EXPECT_FALSE(view->poppedOut);
    session->RefreshRights(1, FALSE, TRUE);
    EXPECT_TRUE(view->poppedOut);
    session->RefreshRights(0, FALSE, TRUE);
    EXPECT_FALSE(view->poppedOut);
    session->RefreshRights(0, TRUE, TRUE); // full screen in the video view
    EXPECT_EQ(session->fullScreen, 1u);
    EXPECT_FALSE(view->poppedOut);
    session->RefreshRights(1, TRUE, TRUE);
    EXPECT_TRUE(view->poppedOut);
}

// Two other participants exchanging channels refit both their panes, the one a terminal moved
// into once more; an exchange with the own channel refits only the other's pane.
TEST_F(Participants, AChannelExchangeRefitsTheOtherParticipantsPanes) {
    Enter(2);
    Ready();
    Join({3, 21, 0, 0, 0, u"ben", u"Ben"});
    Join({4, 22, 0, 0, 2, u"", u"Phone"});
    Message(wire::INFO_CONF_CHGCHANNEL, U16s({3, 4}));
    EXPECT_EQ(session->roomUsers->GetName(3), L"Phone");
    // Channel 4 lies beyond the four panes of the room type: only pane 3 has a window to refit.
    EXPECT_EQ(Count(LogText(), "[CRVideoDlg::RefitControl]"), 1u);
}

TEST_F(Participants, AnExchangeWithTheOwnChannelRefitsOnlyTheOtherPane) {
    Enter(2);
    Ready();
    Join({3, 21, 0, 0, 0, u"ben", u"Ben"});
    Message(wire::INFO_CONF_CHGCHANNEL, U16s({0, 3}));
    EXPECT_EQ(session->myChannel, 3);
    EXPECT_EQ(Count(LogText(), "[CRVideoDlg::RefitControl]"), 1u);
}

// Taking the chair opens the agenda's document control and drops the own presenter request;
// losing it leaves the control to the room's draw right.
TEST_F(Participants, TheChairMovesTheAgendaControl) {
    ChiefAloneControls();
    Enter(2, {0, 11, 0, 0, 0, u"me", u"Me"}, false);
    Ready();
    Join({1, 21, 0, 0, 0, u"ben", u"Ben"});
    ASSERT_NE(session->agendaList, nullptr);
    EXPECT_FALSE(session->agendaList->documentControlEnabled);
    session->presenterRequestPending = 1;
    Message(wire::INFO_CONF_PRESIDER, U16s({0}));
    EXPECT_TRUE(session->agendaList->documentControlEnabled);
    EXPECT_EQ(session->presenterRequestPending, 0u);
    Message(wire::INFO_CONF_PRESIDER, U16s({1}));
    EXPECT_FALSE(session->agendaList->documentControlEnabled);
}

// Room-wide rights reach a participant without control: the agenda follows the draw right,
// recording taken away ends the own record file, and a new capture size waits while the
// camera's own settings dialog is open.
TEST_F(Participants, RoomRightsReachTheAgendaTheRecordAndTheCamera) {
    ChiefAloneControls();
    Enter(2, {0, 11, 0, 0, 0, u"me", u"Me"}, false);
    Ready(1u << 22);
    Join({1, 21, 0, 0, 0, u"ben", u"Ben"});
    Message(wire::INFO_CONF_PRESIDER, U16s({1}));
    ASSERT_FALSE(session->HasControlRight(0xFFFF));
    OpenOwnVideo();
    StartRecordFile();
    Message(wire::INFO_CONF_ROOMRIGHT, Head(2, 1u << 21));
    EXPECT_TRUE(session->agendaList->documentControlEnabled);
    EXPECT_EQ(conn->GetRecordState(), 0);

    session->captureSize = 1;
    session->roomCtrl->videoSettingOpen = TRUE;
    Message(wire::INFO_CONF_ROOMRIGHT, Head(2, 1u << 21, 3u << 7));
    EXPECT_EQ(session->captureSize, 1u);
    session->roomCtrl->videoSettingOpen = FALSE;
    Message(wire::INFO_CONF_ROOMRIGHT, Head(2, 1u << 21, 4u << 7));
    EXPECT_EQ(session->captureSize, 4u);
}

// The first view mode gives the own video the size set for it; back from the document room it
// takes the room's frame rate again.
TEST_F(Participants, TheOwnSendProfileKeepsItsSizeAndTakesTheRoomsFrameRate) {
    Enter(2);
    OpenOwnVideo();
    session->ownSendWidth = 352;
    session->ownSendHeight = 288;
    Ready();

    Message(wire::INFO_CONF_CONFTYPE, Head(8));
    ASSERT_EQ(session->myVideo, nullptr);
    session->ownSendWidth = session->ownSendHeight = 0;
    S_CONFINFOEX *conf = session->FindConfInfo(kRoom);
    conf->SetU32(S_CONFINFOEX::kWord14, conf->U32(S_CONFINFOEX::kWord14) | 12u << 15);
    Message(wire::INFO_CONF_CONFTYPE, Head(2));
    ASSERT_NE(session->myVideo, nullptr);
    const std::string log = LogText();
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(\[SVideo\] Bitrate:\d+, SendFrame:\d+, SendSize.cx:352, SendSize.cy:288)")))
        << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\[SVideo\] Bitrate:\d+, SendFrame:12, )"))) << log;
}

// The chief who may send the second video: alone its source is the picture; changing into the
// second-video mode with company puts the second camera on, and a repeat of that mode changes
// nothing.
TEST_F(Participants, TheSecondVideoModeTakesTheSecondCameraWithCompany) {
    session->secondVideoAvailable = 1;
    session->confOption.SetU8(306, session->confOption.U8(306) | 1u);
    Enter(2);
    Ready(0, 0, 1u << 12);
    CRoomSecondVideoDlg *second = session->secondVideo;
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(session->CanSendSecondVideo());
    EXPECT_EQ(second->sourceMode, 1);
    Join({1, 21, 0, 0, 0, u"ben", u"Ben"});
    EXPECT_EQ(second->sourceMode, 1);
    session->RefreshRights(4, FALSE, TRUE);
    EXPECT_EQ(session->viewMode, 4u);
    EXPECT_EQ(second->sourceMode, 0);
    second->sourceMode = 1;
    session->RefreshRights(4, FALSE, TRUE);
    EXPECT_EQ(second->sourceMode, 1);
}

} // namespace

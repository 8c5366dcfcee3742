// Tables of the session services that act on room windows and outside programs: the sharer's
// command lines and when they run, the window states the participants report, the participant
// control menu by the room's options, and the cursor hook of the full-screen view.
#include "SessionFixture.h"

#include "media/RoomVideoViewDlg.h"
#include "media/SVideoDlg.h"
#include "people/MessangeDlg.h"
#include "people/RoomUserInfo.h"
#include "room/RoomCtrlDlg.h"
#include "session/SessionTimers.h"
#include "shell/CopyDataCodes.h"
#include "WebPageWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(RoomServices, SharerCommandLines) {
    TestConfDlg session;
    session.shareArea = 2;
    session.shareScreenIndex = 1;
    // Update-rate code 3 (30 fps), quality 9, colour code 2 ("64").
    session.confOption.SetU32(32, 3u << 22 | 9u << 18 | 2u << 25);
    const int main = static_cast<int>(reinterpret_cast<INT_PTR>(session.MainWindow()));
    struct Case {
        UINT command;
        std::wstring line;
    } cases[] = {
        {1000, L"-connect " + std::to_wstring(main) + L" 4 65535 0"},
        {2000, L"-connect " + std::to_wstring(main) + L" 4 6 2"},
        {2001, L"-allclientkill 4"},
        {2002, L"-sharearea 2"},
        {2003, L"-updatefps 30"},
        {2004, L"-qualitylevel 9"},
        {2005, L"-color 64"},
        {2006, L"-selectarea 2"},
        {2010, L"-kill"},
        {2011, L""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(session.SharerCommandLine(c.command, 4, 6), c.line);
    }
    session.confOption.SetU32(32, 6u << 22 | 0u << 25);
    EXPECT_EQ(session.SharerCommandLine(2003, 0, 0), L"-updatefps 60");
    EXPECT_EQ(session.SharerCommandLine(2005, 0, 0), L"-color full");
}

TEST(RoomServices, SharerCommandsWithoutTheProgramRunning) {
    // No tray window: a command that changes a running program is dropped; one that needs the
    // program starts it and waits for the tray timer.
    for (UINT command : {2001u, 2003u, 2004u, 2005u, 2006u, 2010u}) {
        SCOPED_TRACE(command);
        TestConfDlg session;
        session.SendSharerCommand(command, 1, 2);
        EXPECT_TRUE(session.pendingSharerCommand.empty());
        EXPECT_FALSE(::KillTimer(session.MainWindow(), TIMER_TRAY_SEARCH));
    }
    TestConfDlg session;
    session.shareArea = 1;
    session.SendSharerCommand(2002, 0, 0);
    EXPECT_EQ(session.pendingSharerCommand, L"-sharearea 1");
    EXPECT_TRUE(::KillTimer(session.MainWindow(), TIMER_TRAY_SEARCH));

    TestConfDlg sharing;
    sharing.SendSharerCommand(2000, 9, 3);
    EXPECT_EQ(sharing.desktopSharer, 9u); // set before the sharer confirms
    ::KillTimer(sharing.MainWindow(), TIMER_TRAY_SEARCH);

    TestConfDlg player;
    player.playerMode = 1;
    player.SendSharerCommand(2000, 9, 3);
    EXPECT_EQ(player.desktopSharer, 0xFFFFu);
    EXPECT_TRUE(player.pendingSharerCommand.empty());
}

TEST(RoomServices, WindowStatesOfTheParticipants) {
    // Body: u16 user index at 2, u16 kind at 6, state byte at 8. The aggregate flags are kept
    // in the order of the kinds 3, 4, 2, 1.
    auto body = [](uint16_t user, uint16_t kind, uint8_t state) {
        std::vector<BYTE> b(9, 0);
        b[2] = static_cast<BYTE>(user);
        b[3] = static_cast<BYTE>(user >> 8);
        b[6] = static_cast<BYTE>(kind);
        b[7] = static_cast<BYTE>(kind >> 8);
        b[8] = state;
        return b;
    };
    struct Case {
        const char *name;
        uint16_t kind;
        size_t slot;
    } cases[] = {{"kind 3", 3, 0}, {"kind 4", 4, 1}, {"kind 2", 2, 2}, {"kind 1", 1, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestConfDlg session;
        auto users = std::make_unique<CRoomUserInfo>();
        S_ROOMUSERINFO me, other, third;
        me.channel = 0, me.userIndex = 10;
        other.channel = 1, other.userIndex = 11;
        third.channel = 2, third.userIndex = 12;
        users->Add(me);
        users->Add(other);
        users->Add(third);
        session.roomUsers = users.get();
        session.myChannel = 0;
        session.windowStateFlags = {0, 0, 0, 0};

        std::vector<BYTE> on = body(11, c.kind, 1);
        session.OnWindowState(on.data(), static_cast<uint32_t>(on.size()));
        EXPECT_EQ(session.windowStateFlags[c.slot], 1u);
        EXPECT_EQ(users->FindByUserIndex(11)->stateFlags[c.kind - 1], 1u);
        on = body(12, c.kind, 1);
        session.OnWindowState(on.data(), static_cast<uint32_t>(on.size()));
        // One of the two turns it off: the other still has it on.
        std::vector<BYTE> off = body(11, c.kind, 0);
        session.OnWindowState(off.data(), static_cast<uint32_t>(off.size()));
        EXPECT_EQ(session.windowStateFlags[c.slot], 1u);
        off = body(12, c.kind, 0);
        session.OnWindowState(off.data(), static_cast<uint32_t>(off.size()));
        EXPECT_EQ(session.windowStateFlags[c.slot], 0u);
        session.roomUsers = nullptr;
    }
    // Unknown kinds and short bodies change nothing.
    TestConfDlg session;
    const auto before = session.windowStateFlags;
    for (uint16_t kind : {0, 5}) {
        std::vector<BYTE> b = body(11, kind, 1);
        session.OnWindowState(b.data(), static_cast<uint32_t>(b.size()));
    }
    std::vector<BYTE> shortBody = body(11, 3, 1);
    session.OnWindowState(shortBody.data(), 8);
    session.OnWindowState(nullptr, 9);
    EXPECT_EQ(session.windowStateFlags, before);
}

TEST(RoomServices, ParticipantControlMenuByRightAndOptions) {
    auto ids = [](HMENU menu) {
        std::vector<UINT> out;
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
            out.push_back(::GetMenuItemID(menu, i) == static_cast<UINT>(-1) ? 0 : ::GetMenuItemID(menu, i));
        return out;
    };
    struct Case {
        const char *name;
        BOOL hasRight, ownVideo;
        uint32_t word0, word32;
        uint8_t byte20, byte46;
        std::vector<UINT> expected; // 0: separator
    } cases[] = {
        {"own video", FALSE, TRUE, 0, 0, 0, 0, {32820, 32915}},
        {"own video, no camera menus", TRUE, TRUE, 1u << 12, 0, 0, 0, {}},
        {"other, no right, nothing on", FALSE, FALSE, 0, 0, 0, 0, {}},
        {"other, no right, messages and remote control", FALSE, FALSE, 0, 1u << 16, 0x04, 0, {32789, 32902}},
        {"chief, plain room", TRUE, FALSE, 0, 0, 0, 0, {32772, 0, 32774, 32775, 0, 32907, 32915, 0, 32773}},
        {"chief, presenter, desktop sharing, media share",
         TRUE,
         FALSE,
         1u << 12,
         1u << 17,
         0x40,
         3,
         {32772, 33002, 0, 32774, 32775, 32903, 32912, 32988, 0, 32907, 0, 32773}},
        {"chief, audio share",
         TRUE,
         FALSE,
         0,
         1u << 17,
         0,
         2,
         {32772, 0, 32774, 32775, 32903, 32912, 32988, 0, 32907, 32915, 0, 32773}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestConfDlg session;
        session.confOption.SetU32(0, c.word0);
        session.confOption.SetU32(32, c.word32);
        session.confOption.SetU8(20, c.byte20);
        session.confOption.SetU8(46, c.byte46);
        const HMENU menu = ::CreatePopupMenu();
        session.BuildUserControlMenu(menu, c.hasRight, c.ownVideo);
        EXPECT_EQ(ids(menu), c.expected);
        ::DestroyMenu(menu);
    }
    // The video menu is rebuilt from scratch each time, and stays empty in player mode.
    TestConfDlg session;
    session.RebuildVideoMenu(TRUE);
    const HMENU first = session.roomMenus[0];
    const int count = ::GetMenuItemCount(first);
    EXPECT_GT(count, 0);
    session.RebuildVideoMenu(TRUE);
    EXPECT_EQ(::GetMenuItemCount(session.roomMenus[0]), count);
    EXPECT_FALSE(::IsMenu(first));
    session.playerMode = 1;
    session.RebuildVideoMenu(TRUE);
    EXPECT_EQ(::GetMenuItemCount(session.roomMenus[0]), 0);
}

TEST(RoomServices, CursorHiddenOnceShownAgain) {
    TestConfDlg session;
    session.SetCursorVisible(FALSE);
    const HHOOK hook = session.mouseHook;
    ASSERT_NE(hook, nullptr);
    session.SetCursorVisible(FALSE); // already hidden: one hook
    EXPECT_EQ(session.mouseHook, hook);
    EXPECT_EQ(session.cursorShown, 0u);
    session.SetCursorVisible(TRUE);
    EXPECT_EQ(session.mouseHook, nullptr);
    EXPECT_EQ(session.cursorShown, 1u);
}

TEST(RoomServices, VideoStopOfTheOwnAndOtherVideos) {
    TestConfDlg session;
    CRoomUserInfo users;
    auto add = [&users](uint16_t channel, uint16_t terminal, uint16_t codec) {
        S_ROOMUSERINFO user;
        user.channel = channel;
        user.userIndex = static_cast<uint16_t>(100 + channel);
        user.terminalType = terminal;
        user.videoCodec = codec;
        users.Add(user);
    };
    add(2, 0, 1); // the local user, the lowest video channel
    add(5, 1, 0); // a phone of type 1: it needs the sub-stream
    add(7, 0, 1);
    session.roomUsers = &users;
    session.inRoom = 1;
    session.myChannel = 2;
    session.roomUserCount = 3;
    session.myVideo = new CSVideoDlg(0, 0);
    session.roomType = 4; // nine panes of the type, ten made
    CRoomVideoViewDlg view(nullptr);
    view.CreatePanes(10);
    session.videoView = &view;

    session.ApplyVideoStop(2, TRUE);
    EXPECT_EQ(session.camState.ownVideoStop, 1u);
    EXPECT_EQ(session.myVideo->sourceMode, 2); // the picture
    EXPECT_FALSE(session.myVideo->subStream);  // a stopped video feeds no phone

    session.ApplyVideoStop(2, FALSE);
    EXPECT_EQ(session.myVideo->sourceMode, 0); // the camera, with others in the room
    EXPECT_TRUE(session.myVideo->subStream);
    session.roomUserCount = 1;
    session.ApplyVideoStop(2, FALSE);
    EXPECT_EQ(session.myVideo->sourceMode, 1); // alone: the picture

    session.ApplyVideoStop(7, TRUE);
    EXPECT_EQ(session.camState.channelVideoStop[7], 1u);
    ASSERT_NE(view.GetVideoWindow(7), nullptr);
    EXPECT_TRUE(view.GetVideoWindow(7)->noVideo);
    EXPECT_EQ(session.myVideo->sourceMode, 1); // the own video is not touched
    session.ApplyVideoStop(999, TRUE);         // beyond the channels: only logged

    // Outside a room nothing changes; in player mode the own channel is kept as any other.
    session.inRoom = 0;
    session.ApplyVideoStop(7, FALSE);
    EXPECT_EQ(session.camState.channelVideoStop[7], 1u);
    session.inRoom = 1;
    session.playerMode = 1;
    session.ApplyVideoStop(2, TRUE);
    EXPECT_EQ(session.camState.channelVideoStop[2], 1u);
    EXPECT_EQ(session.myVideo->sourceMode, 1);

    session.videoView = nullptr;
    session.CloseMyVideo();
    session.roomUsers = nullptr;
}

TEST(RoomServices, SentFileBytesReachThePeersMessenger) {
    TestConfDlg session;
    S_ENTIRE_USER ann;
    ann.bytes[0] = 11;
    const std::u16string id = u"ann";
    for (size_t i = 0; i < id.size(); ++i)
        ann.bytes[S_ENTIRE_USER::kIdOffset + 2 * i] = static_cast<uint8_t>(id[i]);
    session.lobbyUsers.push_back(ann);
    // Ann's window was opened under another user index: found by id. User 12 is known to
    // nobody: found by user index.
    session.messengerPeers.push_back({L"ann", L"Ann", 4, 99});
    session.messengerPeers.push_back({L"", L"", 6, 12});
    session.messengers[4] = new CMessangeDlg(FALSE, nullptr);
    session.messengers[6] = new CMessangeDlg(FALSE, nullptr);

    PacketSentNotice sent{640, 11, 1372, {}};
    session.OnPacketSent(sent);
    session.OnPacketSent(sent);
    session.AddFileTransferProgress(12, 500);
    session.AddFileTransferProgress(13, 700); // no window: nothing
    sent.code = 524;                          // a file push is not a messenger's
    session.OnPacketSent(sent);
    EXPECT_EQ(session.messengers[4]->sent, 2744u);
    EXPECT_EQ(session.messengers[6]->sent, 500u);
    EXPECT_EQ(session.FindMessengerSlot(L"bob", 77), 0xFFFF);

    // In a login by name only the peer must be a participant of the room.
    session.nameOnlyLogin = 1;
    session.AddFileTransferProgress(12, 100);
    EXPECT_EQ(session.messengers[6]->sent, 500u);
    for (CMessangeDlg *&window : session.messengers) {
        delete window;
        window = nullptr;
    }
}

TEST(RoomServices, JoinAskedByTheSessionTakesThePagesPath) {
    TestConfDlg session;
    testsupport::WebPageWindow main; // records the copy-data the session sends its main window
    session.host.m_hWnd = main.Handle();
    S_CONFINFOEX conf;
    conf.Reset();
    conf.SetU16(S_CONFINFOEX::kRoomIndex, 3);
    session.confList.push_back(conf);
    session.RequestJoinConference(5); // not listed: nothing
    session.RequestJoinConference(3);
    ASSERT_EQ(main.CountRecords(ToClient_ConfJoin), 1u);
    EXPECT_EQ(main.Records().back().text, L"3");
    EXPECT_EQ(main.Records().back().bytes, 2u); // no terminator
    session.host.m_hWnd = session.window.Get();
}

TEST(RoomServices, MicrophoneStateWord) {
    struct Case {
        const char *name;
        uint32_t device;
        BOOL talking;
        DWORD bits; // above the channel
    } cases[] = {
        {"talking", 0, TRUE, 0},
        {"silent", 0, FALSE, 1u << 17},
        {"no microphone (100000)", 100000, TRUE, 1u << 16 | 1u << 17},
        {"no microphone (100002)", 100002, FALSE, 1u << 16 | 1u << 17},
        {"another device", 100001, TRUE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestConfDlg session;
        CRoomCtrlDlg control(nullptr);
        control.audioDeviceCode = c.device;
        control.talking = c.talking;
        session.roomCtrl = &control;
        session.myChannel = 7;
        DWORD state = 0;
        session.SendMicState(&state, FALSE);
        EXPECT_EQ(state, 7u | c.bits);
        session.roomCtrl = nullptr;
    }
}

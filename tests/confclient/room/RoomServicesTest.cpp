// The session's room services against the real room windows and a real connection to the
// stand-in server: the automatic start of the server's recordings, the presenter by the room's
// presenter mode, the room's hot keys through the room windows' key loop, key commands while
// another participant shares his desktop, the board data and the media position, the board
// notification library, and the short bodies of the messages these services read.
#include "ConnectedRoomFixture.h"
#include "WebPageWindow.h"

#include "board/FloatingBoardToolDlg.h"
#include "board/ShareDrawToolDlg.h"
#include "media/RoomVideoViewDlg.h"
#include "classlib/Wnd.h"
#include "net/NetMessages.h"
#include "net/RegistryHelpers.h"
#include "net/VLInterface.h"
#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "room/RoomResourceIds.h"
#include "session/wire/ConfRecords.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace roomtest;

namespace {

// Index and channel differ for both users (11 on channel 1, 22 on channel 2), so an expectation
// tells a service that passes the user index from one that passes the channel.
constexpr uint16_t kOwnIndex = 11;
constexpr uint16_t kOwnChannel = 1;
constexpr uint16_t kOtherIndex = 22;
constexpr uint16_t kOtherChannel = 2;

// Each test sets the session's fields directly, calls one of its services or hands it a server
// message, and reads the outcome from the session's fields, the attached panes, the board's
// journal, the log or the packets the server received. Sending is asynchronous, so counts of
// received packets mean something only after Flush, and Flush needs a Connect earlier in the test.
// Tests that use the room windows call CreateRoom first.
class RoomServices : public ConnectedRoomFixture {
protected:
    // The base set-up runs first because the lines after it write into the session. They give
    // every test the same start: a local user with index 11 on channel 1, and Ann beside him.
    void SetUp() override {
        ConnectedRoomFixture::SetUp();
        session->appName = L"Velmora";
        session->localUser.userIndex = kOwnIndex;
        session->localUser.userLevel = 2;
        session->localUser.name = L"Me";
        session->myChannel = kOwnChannel;
        // Policy 0: only the chief has the control right.
        session->confOption.SetU32(4, 0);
        // The session gets a plain pointer to the fixture's list, so users added afterwards are
        // visible to it at once, and a test may swap in a list of its own as long as it puts this
        // one back.
        session->roomUsers = &users;
        AddUser(kOwnChannel, kOwnIndex, L"Me");
        AddUser(kOtherChannel, kOtherIndex, L"Ann");
    }
    // The panes and the user list are members of this class and are destroyed before the base
    // fixture is. The session's pointers to them are therefore cleared before the base tear-down
    // runs.
    void TearDown() override {
        session->roomUsers = nullptr;
        session->txtChat = nullptr;
        session->userList = nullptr;
        session->floatingBoardTool = nullptr;
        ConnectedRoomFixture::TearDown();
    }
    // Fills only the fields these tests depend on. Rights and the terminal type stay at their
    // defaults, and a test that needs them changes the stored entry through FindByChannel.
    void AddUser(uint16_t channel, uint16_t userIndex, const wchar_t *name) {
        S_ROOMUSERINFO user;
        user.channel = channel;
        user.userIndex = userIndex;
        user.userClass = 2;
        user.name = name;
        users.Add(user);
    }
    // Once this chat line has reached the server, so has every packet sent before it.
    // Everything sent before has arrived: a marker goes through each send queue the tests use
    // (the file and board queue, which the MP4 recording's 503 takes, drains after the others).
    void Flush() {
        // The counts are taken before the markers go out, and the wait is for more than these.
        // Flush can so be called several times in one test: with one chat line already received it
        // waits for the second.
        const size_t chat = server.CountOf(wire::CMD_CONF_CHAT);
        const size_t board = server.CountOf(wire::DAT_BOARD_ROOM);
        const BYTE marker[4] = {};
        conn->SendChatText(L"flush");
        conn->SendBoardData(marker, sizeof(marker), 1);
        // A failed ASSERT leaves only this helper, not the calling test, so after a timeout the
        // test goes on and its own expectations may fail too. The markers stay in the server's
        // list, and a test that lists all packet codes has to skip them.
        ASSERT_TRUE(PumpUntil(
            [&] {
                return server.CountOf(wire::CMD_CONF_CHAT) > chat &&
                       server.CountOf(wire::DAT_BOARD_ROOM) > board;
            },
            5000));
    }
    // Keeps the chat, the participant list and the board palette as objects: what the
    // presenter tells them shows in their state.
    void AttachPanes() {
        // The panes are built with a null parent and no window is created for them here. What they
        // were told is read from members such as chatText, speakerChannel and pageButtonEnabled.
        session->txtChat = &chat;
        session->userList = &list;
        session->floatingBoardTool = &boardTool;
    }

    CRoomUserInfo users;
    CRoomTxtChatDlg chat{nullptr};
    CRoomUserListDlg list{nullptr};
    CFloatingBoardToolDlg boardTool{nullptr};
};

// ---------------------------------------------------------------------------------------------
// Server recordings

TEST_F(RoomServices, AutomaticStartOfTheServerRecordingsFollowsTheRuleAndKind) {
    Connect(kOwnChannel);
    // sent500 and sent503 count the request packets for the file and the MP4 recording. triedFile
    // and triedMp4 are the expected once-per-room flags, which can be set although nothing was
    // sent.
    struct Row {
        const char *name;
        uint32_t rule, kind;
        bool chief, player;
        uint16_t participants;
        size_t sent500, sent503;
        uint32_t triedFile, triedMp4;
    } rows[] = {
        {"rule 0 never", 0, 3, true, false, 1, 0, 0, 0, 0},
        {"rule 4 never", 4, 3, true, false, 1, 0, 0, 0, 0},
        {"rule 1 alone", 1, 3, false, false, 1, 1, 1, 1, 1},
        {"rule 1 with two present", 1, 3, true, false, 2, 0, 0, 0, 0},
        {"rule 2 with the control right", 2, 3, true, false, 5, 1, 1, 1, 1},
        {"rule 2 without it", 2, 3, false, false, 1, 0, 0, 0, 0},
        {"rule 3 with the right and two present", 3, 3, true, false, 2, 1, 1, 1, 1},
        {"rule 3 with the right alone", 3, 3, true, false, 1, 0, 0, 0, 0},
        {"rule 5 always", 5, 3, false, false, 9, 1, 1, 1, 1},
        {"kind 1: the file only, MP4 tried all the same", 5, 1, false, false, 9, 1, 0, 1, 1},
        {"kind 2: MP4 only, the file tried all the same", 5, 2, false, false, 9, 0, 1, 1, 1},
        {"kind 0: nothing sent, both tried", 5, 0, false, false, 9, 0, 0, 1, 1},
        {"player mode never", 5, 3, true, true, 1, 0, 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one session. Without this reset the flags set by one row would block the
        // automatic start in the next.
        session->serverRecording = session->serverRecordRequested = 0;
        session->mp4Recording = session->mp4RecordRequested = session->mp4Writing = 0;
        session->autoRecordDone = session->autoMp4Done = 0;
        // The rule sits above the low four bits and the kind within them: rule 5 with kind 1 gives
        // 0x51. In the kind, bit 0 selects the file recording and bit 1 the MP4 one, so 3 asks for
        // both.
        session->confOption.SetU32(24, row.rule << 4 | row.kind);
        // Under policy 0 the control right follows from the chief's channel being the local user's
        // own; -1 means that nobody is chief.
        session->chiefChannel = row.chief ? static_cast<int16_t>(kOwnChannel) : -1;
        session->playerMode = row.player ? 1 : 0;
        session->roomUserCount = row.participants;
        // Drops the packets of the previous row, its flush markers included, so that the counts
        // below belong to this row alone.
        server.ClearReceived();
        session->AutoStartServerRecord();
        session->AutoStartMp4Record();
        // A later notice in the same room tries neither again, requested or not.
        session->serverRecordRequested = session->mp4RecordRequested = 0;
        session->AutoStartServerRecord();
        session->AutoStartMp4Record();
        session->playerMode = 0;
        Flush();
        EXPECT_EQ(server.CountOf(wire::CMD_CONF_SERVERRECORD), row.sent500);
        EXPECT_EQ(server.CountOf(wire::CMD_CONF_SERVERRECORD_MP4), row.sent503);
        // The flag records that the rule applied, not that a packet went out: kind 0 under rule 5
        // leaves both flags at 1 with no packet. When the rule does not apply, as with rule 1 and
        // two present, the flag stays 0 and a later notice may still start the recording.
        EXPECT_EQ(session->autoRecordDone, row.triedFile);
        EXPECT_EQ(session->autoMp4Done, row.triedMp4);
    }
}

// A participant arriving in the ready room is a moment for the automatic start (tried once per
// room); before the room is ready it is not.
TEST_F(RoomServices, AParticipantArrivingInTheReadyRoomStartsTheAutomaticRecordingOnce) {
    Connect(kOwnChannel);
    // Rule 5 starts without regard to rights or numbers, and kind 1 asks for the file only.
    // Whether the room is ready is therefore the only thing that decides between no packet and
    // one.
    session->confOption.SetU32(24, 5u << 4 | 1u);
    session->roomType = 4;
    session->inRoom = 1;
    // The join message carries a whole zeroed channel record, so the handler has all the bytes of
    // its structure to read. The same message is dispatched three times.
    std::vector<uint8_t> record(sizeof(S_CHANNELSTATE), 0);
    record[12] = 3;
    S_SERVERMSG join{static_cast<uint32_t>(record.size()), record.data(),
                     static_cast<uint32_t>(record.size())};
    server.ClearReceived();
    // The first arrival comes before roomReady is set. It must not use up the single attempt
    // either, or the arrivals after it would send nothing.
    session->OnConfMessage(wire::INFO_CONF_JOIN, reinterpret_cast<LPARAM>(&join));
    Flush();
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_SERVERRECORD), 0u);
    session->roomReady = 1;
    // Two arrivals in the ready room, but one packet is expected below: the first sets the
    // once-per-room flag and the second finds it set.
    session->OnConfMessage(wire::INFO_CONF_JOIN, reinterpret_cast<LPARAM>(&join));
    session->OnConfMessage(wire::INFO_CONF_JOIN, reinterpret_cast<LPARAM>(&join));
    Flush();
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_SERVERRECORD), 1u);
    session->roomReady = session->inRoom = 0;
    session->roomType = 0;
}

TEST_F(RoomServices, AServerRecordingAskedAgainBeforeItsAnswerGoesWithoutAName) {
    CreateRoom();
    Connect(kOwnChannel);
    // No answer is processed between the two calls, so the second one meets a request that is
    // still open. It sends a start again and not a stop.
    session->ToggleServerRecord();
    session->ToggleServerRecord();
    Flush();
    std::vector<std::vector<uint8_t>> bodies;
    for (const standin::ServerPacket &p : server.Received())
        if (p.code == wire::CMD_CONF_SERVERRECORD)
            bodies.push_back(p.body);
    // The size checks are ASSERTs because the lines after them read at fixed offsets up to byte
    // 537. A missing or short body must end the test before those reads.
    ASSERT_EQ(bodies.size(), 2u);
    for (const auto &body : bodies)
        ASSERT_EQ(body.size(), 588u);
    EXPECT_EQ(wire::LoadLE32(bodies[0].data()) & 0xF, 0xFu); // start and the three flags
    // The name is UTF-16 text at offset 524. For "Velmora" unit 0 is V and unit 6, at byte 536, is
    // a, so the two checks cover both ends of the application's name.
    EXPECT_EQ(wire::LoadLE16(bodies[0].data() + 524), u'V');
    EXPECT_EQ(wire::LoadLE16(bodies[0].data() + 524 + 2 * 6), u'a');
    EXPECT_EQ(wire::LoadLE32(bodies[1].data()) & 0xF, 0xFu);
    // A zero first unit is an empty name. The flags of this second body are the same as those of
    // the first, so the name is what differs.
    EXPECT_EQ(wire::LoadLE16(bodies[1].data() + 524), 0u);
    EXPECT_EQ(session->serverRecordRequested, 1u);

    // The MP4 recording stops locally: the writer (none was started here) is gone, the record
    // button comes back, and no stop goes out before a writer's finish sends it.
    session->ToggleMp4Record();
    EXPECT_EQ(session->mp4Writing, 1u);
    // The controls are disabled by hand so that the enabled button found below can only come from
    // the second toggle.
    ctrl->EnableRecordControls(FALSE);
    session->ToggleMp4Record();
    EXPECT_EQ(session->mp4Writing, 0u);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(ctrl->m_hWnd, IDC_RC_RECORD)));
    Flush();
    // The single 503 is the start from the first toggle. A second one would mean that stopping had
    // sent a packet of its own.
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_SERVERRECORD_MP4), 1u);
    EXPECT_FALSE(session->conn->IsVideoRecording());
}

// ---------------------------------------------------------------------------------------------
// Presenter

TEST_F(RoomServices, ThePresenterReachesTheButtonChatListAndPaletteByThePresenterMode) {
    // The room windows come first because the presenter button is a real control of the room
    // control window. The chat, the list and the palette are the fixture's bare objects.
    CreateRoom();
    AttachPanes();
    session->chiefChannel = 5; // somebody else: the local user may ask to present
    // With free page moves off, the palette's page button depends on who presents, which is why
    // the table expects TRUE only in the row where the local user does.
    session->pageMoveAllowed = 0;
    session->chatForAll = 1;
    // previous goes straight into the session's field and user goes through SetPresenter; 0xFFFF
    // stands for nobody in both. speakerRow is a channel, so presenter 22 is expected in the list
    // as channel 2.
    struct Row {
        const char *name;
        uint32_t mode;
        uint16_t previous, user;
        bool pending;
        bool enabled, checked; // the presenter button afterwards; it starts enabled and checked
        const wchar_t *notice;
        uint16_t speakerRow;
        BOOL pageButton;
    } rows[] = {
        {"mode 2: another presents", 2, 0xFFFF, kOtherIndex, false, true, false, L"Ann is now the presenter.",
         kOtherChannel, FALSE},
        {"mode 3: another presents", 3, 0xFFFF, kOtherIndex, false, false, false,
         L"Ann is now the presenter.", kOtherChannel, FALSE},
        {"mode 0 leaves the button", 0, 0xFFFF, kOtherIndex, false, true, true, L"Ann is now the presenter.",
         kOtherChannel, FALSE},
        {"mode 1 with the own request pending leaves it", 1, 0xFFFF, kOtherIndex, true, true, true,
         L"Ann is now the presenter.", kOtherChannel, FALSE},
        {"the local user presents", 2, 0xFFFF, kOwnIndex, true, true, true, L"Me is now the presenter.",
         kOwnChannel, TRUE},
        {"cleared in mode 3 re-enables it for everybody", 3, kOtherIndex, 0xFFFF, false, true, false,
         L"Ann is no longer the presenter.", 0xFFFF, FALSE},
        {"cleared in mode 2 after another leaves it", 2, kOtherIndex, 0xFFFF, false, true, true,
         L"Ann is no longer the presenter.", 0xFFFF, FALSE},
        {"cleared in mode 2 after the local user", 2, kOwnIndex, 0xFFFF, false, true, false,
         L"Me is no longer the presenter.", 0xFFFF, FALSE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The mode is the top two bits of option byte 20: mode 2 is stored as 0x80 and mode 3 as
        // 0xC0.
        session->confOption.SetU8(20, static_cast<uint8_t>(row.mode << 6));
        session->presenter = 0xFFFF;
        // Every row starts from an enabled and checked button, so a row that expects true for both
        // shows that the button was left alone. The previous presenter is then written into the
        // field without a SetPresenter call, which keeps the notices of the set-up out of the
        // chat.
        ctrl->EnablePresenterButton(TRUE, TRUE);
        session->presenter = row.previous;
        session->presenterRequestPending = row.pending ? 1 : 0;
        chat.chatText.clear();
        session->SetPresenter(row.user);
        EXPECT_EQ(session->presenter, row.user);
        const HWND button = ::GetDlgItem(ctrl->m_hWnd, IDC_RC_PRESENTER);
        EXPECT_EQ(::IsWindowEnabled(button) != FALSE, row.enabled);
        EXPECT_EQ(::IsDlgButtonChecked(ctrl->m_hWnd, IDC_RC_PRESENTER) == BST_CHECKED, row.checked);
        // The chat was emptied just before the call, so an exact match also proves that one change
        // of presenter writes one notice line. When the presenter is cleared, the line names the
        // one who was presenting.
        EXPECT_EQ(chat.chatText, L"[" + std::wstring(row.notice) + L"]\r\n");
        EXPECT_EQ(list.speakerChannel, row.speakerRow);
        EXPECT_EQ(boardTool.pageButtonEnabled, row.pageButton);
        // Becoming presenter answers the local user's own request, so the pending mark has to be
        // gone. Rows in which somebody else presents do not check it.
        if (row.user == kOwnIndex) {
            EXPECT_EQ(session->presenterRequestPending, 0u);
        }
    }
    EXPECT_NE(LogText().find("Ann is now the presenter."), std::string::npos);
}

// Through the conference dispatch, as the server's 555 and 731 arrive.
TEST_F(RoomServices, PresenterAndDrawToolKeyBodiesShorterThanTheirReadsAreDropped) {
    CreateRoom();
    AttachPanes();
    // A palette local to this test. The session's pointer to it is cleared before the test ends,
    // since the palette is destroyed on return and the session outlives it.
    CShareDrawToolDlg palette(nullptr);
    session->shareDrawTool = &palette;
    session->presenter = kOtherIndex;
    // A presenter body is one little-endian 16-bit user index: the bytes 11 and 0 read as 11.
    BYTE presenter[] = {kOwnIndex, 0};
    // Bytes 0 and 1 name the user and bytes 2 to 5 hold the command as a little-endian 32-bit
    // value: 02 04 00 00 is 0x402, or 1026.
    BYTE key[] = {0, 0, 0x02, 0x04, 0, 0};
    // The length is passed apart from the array. The short and the full case so use the same bytes
    // and differ only in the length the message states.
    auto dispatch = [&](WPARAM code, BYTE *body, uint32_t length) {
        S_SERVERMSG message{0, body, length};
        session->OnConfMessage(code, reinterpret_cast<LPARAM>(&message));
    };
    key[0] = kOwnIndex;
    // The local user has to be the sharer here. Otherwise the 5-byte message would be dropped for
    // that reason and say nothing about the length check.
    session->desktopSharer = kOwnIndex;
    dispatch(555, presenter, 1);
    dispatch(731, key, 5);
    // The bodies are one byte short of their reads, 1 of 2 and 5 of 6. Both fields must still hold
    // what they held before, and the full bodies that follow change them.
    EXPECT_EQ(session->presenter, kOtherIndex);
    EXPECT_EQ(palette.lastCommand, 0u);
    dispatch(555, presenter, 2);
    dispatch(731, key, 6);
    EXPECT_EQ(session->presenter, kOwnIndex);
    EXPECT_EQ(palette.lastCommand, 0x402u);
    // A key command is the local sharer's only: naming another user, or arriving while the local
    // user does not share, it is dropped.
    palette.lastCommand = 0;
    key[0] = kOtherIndex;
    // Three ways to miss: the local user shares but another is named, the local user is named
    // while another shares, and he is named while nobody shares (0xFFFF).
    dispatch(731, key, 6);
    key[0] = kOwnIndex;
    session->desktopSharer = kOtherIndex;
    dispatch(731, key, 6);
    session->desktopSharer = 0xFFFF;
    dispatch(731, key, 6);
    EXPECT_EQ(palette.lastCommand, 0u);
    session->shareDrawTool = nullptr;
    const std::string log = LogText();
    EXPECT_NE(log.find("[INFO_CONF_DRAWTOOLKEY] command 1026 for user " + std::to_string(kOtherIndex) +
                       " while another user is named: dropped"),
              std::string::npos);
    EXPECT_NE(log.find("[INFO_CONF_DRAWTOOLKEY] command 1026 for user " + std::to_string(kOwnIndex) +
                       " while the local user does not share: dropped"),
              std::string::npos);
    EXPECT_NE(log.find("[INFO_CONF_SET_PRESENTER] 1 bytes, below the 2 of a presenter: dropped"),
              std::string::npos);
    EXPECT_NE(log.find("[INFO_CONF_DRAWTOOLKEY] 5 bytes, below the 6 of a key command: dropped"),
              std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Keys

// Ctrl and a letter pressed in the room frame, through the loop every room window's keys take:
// the commands posted to the room control window are taken off the queue and answered.
std::vector<WPARAM> PressCtrlKey(HWND frame, HWND roomCtrl, UINT key) {
    // A posted WM_KEYDOWN does not put Ctrl down by itself. The thread's key table is read, Ctrl
    // gets the high bit that means pressed, and the table is written back before the letter is
    // handled.
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    ::PostMessageW(frame, WM_KEYDOWN, key, 0);
    std::vector<WPARAM> commands;
    MSG msg;
    // The loop runs until the queue is empty, so it also collects a command that is posted while
    // the key message is being handled.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Commands for the room control window are recorded and not dispatched, so their handlers
        // do not run here. Several commands would be returned in the order they were posted.
        if (msg.hwnd == roomCtrl && msg.message == WM_COMMAND) {
            commands.push_back(msg.wParam);
            continue;
        }
        // The pre-translation gets each message first, as that is where hot keys are recognised.
        // Only what it leaves over is translated and dispatched.
        if (!classlib::AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // Ctrl is released in the thread's table again, or later key presses in the same thread would
    // still count as Ctrl combinations.
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    return commands;
}

TEST_F(RoomServices, HotKeysActByTheRightsOfTheLocalUser) {
    CreateRoom();
    AttachPanes();
    session->inRoom = 1;
    session->viewMode = 1;
    // chief, granted, ownDraw, pageMove and presenter are separate sources of rights, and most
    // rows isolate one of them. commands lists the WM_COMMAND values expected at the room control
    // window, and erased is read from the board's journal.
    struct Row {
        const char *name;
        UINT key;
        bool chief, granted, ownDraw, pageMove, presenter;
        std::vector<WPARAM> commands;
        bool erased;
    } rows[] = {
        {"Ctrl+S with the control right saves", 'S', true, false, false, true, false, {1366}, false},
        {"Ctrl+S with the granted draw right saves", 'S', false, true, false, true, false, {1366}, false},
        {"Ctrl+S without a right does nothing", 'S', false, false, true, true, false, {}, false},
        {"Ctrl+P with the granted draw right prints", 'P', false, true, false, true, false, {1367}, false},
        {"Ctrl+P without a right does nothing", 'P', false, false, false, true, false, {}, false},
        {"Ctrl+D prints only with the German library", 'D', true, true, true, true, false, {}, false},
        {"Ctrl+O with the own draw right opens", 'O', false, false, true, true, false, {1365}, false},
        {"Ctrl+O with the granted right alone does not", 'O', false, true, false, true, false, {}, false},
        {"Ctrl+E with the control right erases", 'E', true, false, false, true, false, {}, true},
        {"Ctrl+E with the granted right alone does not", 'E', false, true, false, true, false, {}, false},
        {"Ctrl+E without free page moves needs the presenter",
         'E',
         false,
         false,
         true,
         false,
         true,
         {},
         true},
        {"Ctrl+E without free page moves, not presenting", 'E', true, false, true, false, false, {}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->chiefChannel = row.chief ? static_cast<int16_t>(kOwnChannel) : -1;
        session->drawRightGranted = row.granted ? 1 : 0;
        // The user's own draw right lives in his entry of the user list, while the granted one is
        // a flag of the session. Ctrl+O depends on the former, Ctrl+S and Ctrl+P on the latter or
        // on the control right.
        users.FindByChannel(kOwnChannel)->drawRight = row.ownDraw ? 1 : 0;
        session->pageMoveAllowed = row.pageMove ? 1 : 0;
        session->presenter = row.presenter ? kOwnIndex : 0xFFFF;
        ClearJournal(frame->board);
        EXPECT_EQ(PressCtrlKey(frame->m_hWnd, ctrl->m_hWnd, row.key), row.commands);
        // Erasing posts no command; it calls the room board directly and appears as entry 23 in
        // its journal. The journal is cleared before each key, so the entry belongs to this row.
        EXPECT_EQ(Journal(frame->board).find(L"23:") != std::wstring::npos, row.erased)
            << testing::PrintToString(Journal(frame->board));
    }
    // The record player never opens documents.
    session->chiefChannel = kOwnChannel;
    session->playerMode = 1;
    session->OnRoomHotKey('O');
    MSG msg;
    // Looks only for a WM_COMMAND addressed to the room control window, so other messages waiting
    // in the queue do not matter. The hot key was called directly and needed no key message.
    EXPECT_FALSE(::PeekMessageW(&msg, ctrl->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    session->playerMode = 0;
}

TEST_F(RoomServices, KeyCommandsGoToTheParticipantWhoSharesHisDesktop) {
    CreateRoom();
    Connect(kOwnChannel);
    testsupport::WebPageWindow viewer; // records the copy-data the viewer program would get
    CShareDrawToolDlg palette(nullptr);
    session->shareDrawTool = &palette;
    session->viewerWnd = viewer.Handle();

    // Nobody shares: the annotation palette takes the command.
    session->OnKeyCommand(1026);
    EXPECT_EQ(palette.lastCommand, 1026u);

    // Another participant shares: to him as 730, the viewer's own key as copy-data 5131.
    session->desktopSharer = 7;
    session->OnKeyCommand(1029);
    session->OnKeyCommand(20484);
    // Of these three commands, 1029 and 20484 are expected at the server. 1032 is the viewer's own
    // key and goes to the viewer window instead.
    session->OnKeyCommand(1032);
    Flush();
    std::vector<std::vector<uint8_t>> bodies;
    for (const standin::ServerPacket &p : server.Received())
        if (p.code == wire::CMD_CONF_DRAWTOOLKEY)
            bodies.push_back(p.body);
    // Each body is 6 bytes: the sharer's index as 16 bits, then the command as 32 bits. 1032 must
    // not be among them.
    ASSERT_EQ(bodies.size(), 2u);
    for (const auto &body : bodies) {
        ASSERT_EQ(body.size(), 6u);
        EXPECT_EQ(wire::LoadLE16(body.data()), 7u);
    }
    EXPECT_EQ(wire::LoadLE32(bodies[0].data() + 2), 1029u);
    EXPECT_EQ(wire::LoadLE32(bodies[1].data() + 2), 20484u);
    ASSERT_EQ(viewer.Records().size(), 1u);
    EXPECT_EQ(viewer.Records()[0].code, 5131u);
    EXPECT_EQ(viewer.Records()[0].text, L"1");
    // The palette still shows 1026 from the time when nobody shared, so none of the three later
    // commands was also applied locally.
    EXPECT_EQ(palette.lastCommand, 1026u);

    // The local user's own share and a replayed one are no other participant's.
    for (bool player : {false, true}) {
        session->desktopSharer = player ? 7 : kOwnIndex;
        session->playerMode = player ? 1 : 0;
        session->OnKeyCommand(1030);
        EXPECT_EQ(palette.lastCommand, 1030u);
        palette.lastCommand = 0;
    }
    session->playerMode = 0;
    Flush();
    // The server's list has not been cleared since the first flush, so the count of 2 shows that
    // neither 1030 was sent.
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_DRAWTOOLKEY), 2u);
    session->shareDrawTool = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Board data and the media position

TEST_F(RoomServices, BoardDataReachesTheRoomBoardOnlyInARoomOrAPlayback) {
    CreateRoom();
    // Builds a 12-byte packet whose first little-endian word is the given value. As the table
    // shows, 20 sets the session's flag, 10 clears it and 99 leaves it as it was.
    auto packet = [](uint32_t first) {
        std::vector<BYTE> bytes(12, 0);
        wire::StoreLE32(bytes.data(), first);
        return bytes;
    };
    // The flag and the delivery are checked separately: in the lobby a 20 sets the flag without
    // reaching the board, while in a playback the same 20 reaches the board without touching the
    // flag.
    struct Row {
        const char *name;
        bool inRoom, player;
        uint32_t first, flagBefore, flagAfter;
        bool received;
    } rows[] = {
        {"a run starts in the lobby: flag only", false, false, 20, 0, 1, false},
        {"a run ends in the room", true, false, 10, 1, 0, true},
        {"other data in the room", true, false, 99, 1, 1, true},
        {"the player takes it outside a room and keeps the flag", false, true, 20, 0, 0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->inRoom = row.inRoom ? 1 : 0;
        session->playerMode = row.player ? 1 : 0;
        session->boardDataFlag = row.flagBefore;
        std::vector<BYTE> bytes = packet(row.first);
        // The structure only points at the bytes, so the vector has to live until OnBoardData has
        // returned.
        S_BOARDDATA data{static_cast<uint32_t>(bytes.size()), bytes.data()};
        ClearJournal(frame->board);
        session->OnBoardData(3000, reinterpret_cast<LPARAM>(&data));
        EXPECT_EQ(session->boardDataFlag, row.flagAfter);
        // Entry 7 of the journal carries the length, here 12, so a match means that the whole
        // packet was handed on.
        EXPECT_EQ(Journal(frame->board).find(L"7: i4 12") != std::wstring::npos, row.received)
            << testing::PrintToString(Journal(frame->board));
    }
    session->playerMode = 0;
    // Bytes named but missing, and a body too short for the first word, change nothing.
    session->inRoom = 1;
    session->boardDataFlag = 1;
    // Claims eight bytes but has no pointer. This message and the null parameter after it must
    // both be turned away before anything is read.
    S_BOARDDATA missing{8, nullptr};
    ClearJournal(frame->board);
    session->OnBoardData(3000, reinterpret_cast<LPARAM>(&missing));
    session->OnBoardData(3000, 0);
    // The first byte is 10, which would clear the flag if it were taken for a full word. The flag
    // has to stay 1, yet the three bytes still go on to the board with length 3.
    BYTE three[] = {10, 0, 0};
    S_BOARDDATA shortData{3, three};
    session->OnBoardData(3000, reinterpret_cast<LPARAM>(&shortData));
    EXPECT_EQ(session->boardDataFlag, 1u);
    EXPECT_NE(Journal(frame->board).find(L"7: i4 3"), std::wstring::npos);
    EXPECT_NE(LogText().find("[OnBoardData] board data 3000 without its bytes: dropped"), std::string::npos);
}

TEST_F(RoomServices, TheMediaPositionRefreshesTheShareViewAtMostOnceASecondAndIsNoFrame) {
    CreateRoom();
    CRoomMediaShareViewDlg view(frame.get());
    DWORD now = 5000;
    // A lambda without captures cannot use the local variable now, but it can use a static pointer
    // to it. Moving now forward so moves the view's clock, and the test needs no real waiting.
    static DWORD *clock = nullptr;
    clock = &now;
    view.tickSource = [] { return *clock; };
    session->SetMediaReceiver(MediaTarget::MediaShare, &view);
    session->inRoom = 1;
    session->roomReady = 1;
    session->mediaShare.SetU32(528, 0); // a share runs: the room's flag bit 0 is clear
    BYTE position[8] = {};
    // Eight zero bytes from Ann's channel. The test is about when the view refreshes, so the
    // position itself never changes.
    MediaPacketView packet{sizeof(position), position, kOtherChannel};
    // refreshes is the running total. The packet at 5000 is drawn; 5400 and 5999 fall within its
    // second; 6000 is exactly 1000 ms later and counts again; 6100 is too early, and 7500 is 1500
    // ms after the last refresh.
    struct Step {
        DWORD at;
        int refreshes;
    } steps[] = {{5000, 1}, {5400, 1}, {5999, 1}, {6000, 2}, {6100, 2}, {7500, 3}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.at);
        now = step.at;
        session->OnVoiceData(2202, &packet);
        EXPECT_EQ(view.refreshes, step.refreshes);
    }
    // Position packets come by the same path as voice data but must not be counted as received
    // frames.
    EXPECT_EQ(static_cast<LONG>(view.receivedFrames), 0);
    // Bit 0 of the media-share flags stops the refreshes; so does a room not yet ready.
    session->mediaShare.SetU32(528, 1);
    // 1500 ms have passed since the last refresh at 7500, so the interval would allow another.
    // Only the flag bit, and then the room that is not ready, can hold it back.
    now = 9000;
    session->OnVoiceData(2202, &packet);
    session->mediaShare.SetU32(528, 0);
    session->roomReady = 0;
    session->OnVoiceData(2202, &packet);
    EXPECT_EQ(view.refreshes, 3);
    // The view belongs to this test, so the session has to let go of it before it is destroyed.
    session->SetMediaReceiver(MediaTarget::MediaShare, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Panes, channels and the room's queries

TEST_F(RoomServices, ThePictureInPictureRoomMovesTheLowerChannelsIntoItsTwoPanes) {
    Connect(kOwnChannel);
    // In a swap the first number is the pane channel to be taken and the second the channel that
    // moves there. The expected order matters too: own 4 and other 7 give {0, 4} and then {1, 7}.
    struct Row {
        const char *name;
        uint16_t roomType, own, other; // other 0xFFFF: alone
        std::vector<std::pair<uint16_t, uint16_t>> swaps;
    } rows[] = {
        {"alone on channel 3 takes channel 0", 50, 3, 0xFFFF, {{0, 3}}},
        {"alone on channel 0 stays", 50, 0, 0xFFFF, {}},
        {"both outside the two panes, the own one lower", 50, 4, 7, {{0, 4}, {1, 7}}},
        {"the own one on 0, the other outside", 50, 0, 5, {{1, 5}}},
        {"the own one on 1, the other outside", 50, 1, 9, {{0, 9}}},
        {"the other holds the lower channel", 50, 5, 1, {}},
        {"another room type", 6, 3, 0xFFFF, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh list so that no user of an earlier row takes part. The session
        // points at it only within the row and goes back to the fixture's list before this one is
        // destroyed.
        CRoomUserInfo present;
        S_ROOMUSERINFO user;
        user.channel = row.own;
        present.Add(user);
        if (row.other != 0xFFFF) {
            user.channel = row.other;
            present.Add(user);
        }
        session->roomUsers = &present;
        session->roomType = row.roomType;
        session->myChannel = static_cast<int16_t>(row.own);
        session->roomUserCount = static_cast<uint16_t>(present.Count());
        server.ClearReceived();
        session->AutoSwapChannels();
        Flush();
        std::vector<std::pair<uint16_t, uint16_t>> swaps;
        for (const standin::ServerPacket &p : server.Received())
            if (p.code == wire::CMD_CONF_CHGCHANNEL && p.body.size() >= 4)
                swaps.push_back({wire::LoadLE16(p.body.data()), wire::LoadLE16(p.body.data() + 2)});
        EXPECT_EQ(swaps, row.swaps);
        session->roomUsers = &users;
    }
    // A third participant leaves the channels as they are.
    session->roomType = 50;
    session->myChannel = 4;
    // The list still holds two users here; it is the session's count of 3 that keeps the channels
    // from being swapped.
    session->roomUserCount = 3;
    server.ClearReceived();
    session->AutoSwapChannels();
    Flush();
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_CHGCHANNEL), 0u);
}

TEST_F(RoomServices, RoomQueriesAnswerByTypeViewAndPanes) {
    // The cropped panes of the 7 and 5 video rooms: always in the video view, else while the
    // video view floats.
    CRoomVideoViewDlg view(frame.get());
    session->videoView = &view;
    // The crops begin at channel 1 in type 31, while in type 30 channel 1 is still whole and
    // channel 2 is cropped. View mode 0 crops whatever floating says; in modes 1 and 2 the
    // floating view is needed.
    struct Crop {
        uint16_t type, channel;
        uint32_t viewMode;
        BOOL floating, cropped;
    } crops[] = {
        {31, 0, 0, FALSE, FALSE}, {31, 1, 0, FALSE, TRUE}, {31, 1, 1, FALSE, FALSE}, {31, 6, 1, TRUE, TRUE},
        {30, 1, 0, FALSE, FALSE}, {30, 2, 0, FALSE, TRUE}, {30, 2, 2, TRUE, TRUE},   {6, 3, 0, FALSE, FALSE},
    };
    for (const Crop &c : crops) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " channel " << c.channel << " view " << c.viewMode);
        session->roomType = c.type;
        session->viewMode = c.viewMode;
        view.floating = c.floating;
        EXPECT_EQ(session->IsSideCroppedPane(c.channel), c.cropped);
    }

    // Open panes: docked with their saved state open; the e-book only when the room offers it,
    // the docked video list only outside the video view.
    CRoomTxtChatDlg chatPane(nullptr);
    CRoomUserListDlg listPane(nullptr);
    session->txtChat = &chatPane;
    session->userList = &listPane;
    // Three panes are saved as open, but only the chat and the participant list count in view mode
    // 0. Popping the list out of the frame then takes the count from 2 to 1.
    session->paneStates = {0, 1, 1, 1};
    session->viewMode = 0;
    EXPECT_EQ(session->CountOpenPanes(), 2);
    EXPECT_TRUE(session->HasSeveralOpenPanes());
    listPane.poppedOut = TRUE;
    EXPECT_EQ(session->CountOpenPanes(), 1);
    EXPECT_FALSE(session->HasSeveralOpenPanes());
    // Outside the video view the docked video list joins the chat and the count is 2 again.
    // Setting videoViewFullRect to 0 takes it away once more.
    session->viewMode = 1;
    view.poppedOut = FALSE;
    EXPECT_EQ(session->CountOpenPanes(), 2);
    session->videoViewFullRect = 0;
    EXPECT_EQ(session->CountOpenPanes(), 1);
    // The view and the two panes are locals of this test, so the session's pointers to them are
    // cleared as soon as the pane checks are over.
    session->videoView = nullptr;
    session->txtChat = nullptr;
    session->userList = nullptr;

    // Names of room types by their keys; an unknown code has none.
    std::wstring name = L"x";
    session->textTable[L"IDS_ROOMTYPE_PIP"] = L"Picture in picture";
    session->roomType = 50;
    // -1 asks for the name of the session's current room type, here 50. Any other number is looked
    // up as given.
    session->GetRoomTypeName(name, -1);
    EXPECT_EQ(name, L"Picture in picture");
    session->GetRoomTypeName(name, 9);
    EXPECT_EQ(name, L"");

    // Colour prefixes of chat lines.
    struct Colour {
        const wchar_t *text;
        COLORREF colour;
    } colours[] = {{L"ff8000", RGB(0xFF, 0x80, 0x00)},
                   {L"0A0b0Chello", RGB(0x0A, 0x0B, 0x0C)},
                   {L"ff80", 0},
                   {L"gg0000", 0},
                   {L"", 0}};
    for (const Colour &c : colours) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(IConfDlg::HexStringToColor(c.text), c.colour);
    }
    EXPECT_NE(LogText().find("[HexStringToColor] \"gg0000\" is not a colour of six hexadecimal digits"),
              std::string::npos);
}

// The desktop goes out as video only while a phone or hardware terminal is in the room.
TEST_F(RoomServices, DesktopVideoNeedsATerminal) {
    CreateRoom();
    EXPECT_FALSE(session->StartDesktopVideo(TRUE)); // no terminal in the room
    EXPECT_EQ(session->desktopVideo, nullptr);
    // Ann's entry is turned into a terminal in place. The session reads the same list, so the next
    // start succeeds.
    users.FindByChannel(kOtherChannel)->terminalType = 4;
    EXPECT_TRUE(session->StartDesktopVideo(TRUE));
    EXPECT_NE(session->desktopVideo, nullptr);
    // Stopping also returns TRUE and has to release the sender, which the null pointer after it
    // shows.
    EXPECT_TRUE(session->StartDesktopVideo(FALSE));
    EXPECT_EQ(session->desktopVideo, nullptr);
    const std::string log = LogText();
    const std::string started = "[DesktopVideo] started with preset";
    ASSERT_NE(log.find(started), std::string::npos);
    // Searching again from behind the first hit proves that the log has one start only: the
    // refused attempt at the top wrote no such line.
    EXPECT_EQ(log.find(started, log.find(started) + 1), std::string::npos); // only with the terminal
    EXPECT_NE(log.find("[DesktopVideo] stopped"), std::string::npos);
}

TEST_F(RoomServices, TheOwnVideoPausesForAShareOutsideTheVisiblePanes) {
    // The number of visible panes is looked up through the lobby list, so the room needs an entry
    // there. Room index 3 is the one the rows refer to as listed.
    S_CONFINFOEX listed;
    listed.SetU16(S_CONFINFOEX::kRoomIndex, 3);
    session->confList.push_back(listed);
    session->roomType = 6;
    // The pane count sits above the lowest three bits of the option word: 4 << 3 is 32. Channels 0
    // to 3 are then visible and channel 4 is the first beyond them.
    session->confOption.SetU32(0, 4u << 3); // four visible panes
    // The video pauses only if somebody shares, the view is not the video view, and the own
    // channel is not visible. A room missing from the list pauses even channel 0, and either of
    // the two window states keeps the video running.
    struct Row {
        const char *name;
        uint32_t sharer, viewMode;
        int16_t room, channel;
        uint32_t state3, state1;
        BOOL paused;
    } rows[] = {
        {"no share", 0xFFFF, 1, 3, 6, 0, 0, FALSE},
        {"the video view shows everybody", 7, 0, 3, 6, 0, 0, FALSE},
        {"a room not in the list", 7, 1, 9, 0, 0, 0, TRUE},
        {"a channel beyond the visible panes", 7, 1, 3, 4, 0, 0, TRUE},
        {"a channel within them", 7, 1, 3, 3, 0, 0, FALSE},
        {"beyond, but another floats his video", 7, 1, 3, 4, 1, 0, FALSE},
        {"beyond, but another presents full screen", 7, 1, 3, 4, 0, 1, FALSE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->desktopSharer = row.sharer;
        session->viewMode = row.viewMode;
        session->roomIndex = row.room;
        session->myChannel = row.channel;
        // state3 goes into the first slot and state1 into the last. The third slot is 1 in every
        // row, the paused ones included, so it does not keep the video running.
        session->windowStateFlags = {row.state3, 0, 1, row.state1};
        EXPECT_EQ(session->IsVideoPausedForShare(), row.paused);
    }
}

TEST_F(RoomServices, PanesBecomeLayeredAndOpaqueAgain) {
    classlib::UniqueWindow pane(::CreateWindowExW(0, L"STATIC", L"pane", WS_POPUP, 0, 0, 50, 50, nullptr,
                                                  nullptr, ::GetModuleHandleW(nullptr), nullptr));
    classlib::UniqueWindow slider(::CreateWindowExW(0, TRACKBAR_CLASSW, L"", WS_POPUP, 0, 0, 80, 20, nullptr,
                                                    nullptr, ::GetModuleHandleW(nullptr), nullptr));
    ::SendMessageW(slider.Get(), TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
    // 120 lies outside a trackbar's default range of 0 to 100, which is why the slider was given
    // the range 0 to 255 first. Its position can then equal the alpha value directly.
    WORD alpha = 120;
    session->ApplyPaneTransparency(TRUE, &alpha, slider.Get(), pane.Get());
    EXPECT_TRUE(::GetWindowLongPtrW(pane.Get(), GWL_EXSTYLE) & WS_EX_LAYERED);
    BYTE shown = 0;
    DWORD flags = 0;
    // This call succeeds only after the alpha was set through SetLayeredWindowAttributes. It so
    // checks more than the layered style bit tested above.
    ASSERT_TRUE(::GetLayeredWindowAttributes(pane.Get(), nullptr, &shown, &flags));
    EXPECT_EQ(shown, 120);
    EXPECT_EQ(flags & LWA_ALPHA, static_cast<DWORD>(LWA_ALPHA));
    EXPECT_EQ(::SendMessageW(slider.Get(), TBM_GETPOS, 0, 0), 120);
    // Disabling keeps where the user left the slider as the alpha for the next time.
    ::SendMessageW(slider.Get(), TBM_SETPOS, TRUE, 200);
    // The alpha parameter works both ways: enabling applies it to the pane and the slider,
    // disabling writes the slider's position back into it. Here 120 becomes 200.
    session->ApplyPaneTransparency(FALSE, &alpha, slider.Get(), pane.Get());
    EXPECT_EQ(alpha, 200);
    EXPECT_FALSE(::GetWindowLongPtrW(pane.Get(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST_F(RoomServices, TheDrawRightReachesTheBoardUnlessTheUserHasTheControlRight) {
    CreateRoom();
    session->inRoom = 1;
    session->SetDrawRight(FALSE, FALSE);
    EXPECT_EQ(session->drawRightGranted, 0u);
    EXPECT_TRUE(frame->boardReadOnly);
    session->SetDrawRight(TRUE, TRUE);
    EXPECT_FALSE(frame->boardReadOnly);
    // As chief the local user has the control right. Taking the granted right away then clears the
    // flag but must not make the board read-only.
    session->chiefChannel = kOwnChannel;
    session->SetDrawRight(FALSE, FALSE);
    EXPECT_EQ(session->drawRightGranted, 0u);
    EXPECT_FALSE(frame->boardReadOnly); // the chief always draws

    // Editing is the board's mode 5, outside the full-screen view.
    frame->board.SetMode(5);
    EXPECT_TRUE(session->IsBoardEditing());
    session->fullScreen = 1;
    EXPECT_FALSE(session->IsBoardEditing());
    session->fullScreen = 0;
    frame->board.SetMode(1);
    EXPECT_FALSE(session->IsBoardEditing());
    session->inRoom = 0;
    // Mode 5 is set again so that having left the room is the only reason for the last answer.
    frame->board.SetMode(5);
    EXPECT_FALSE(session->IsBoardEditing());
}

TEST_F(RoomServices, AShareStartsInTheBoardViewWhenTheRoomSwitchesItsView) {
    CreateRoom();
    Connect(kOwnChannel);
    for (const bool viewSwitch : {false, true}) {
        SCOPED_TRACE(viewSwitch ? "the room switches its view" : "the view stays");
        // Bit 27 of the option word at offset 32 is the room's permission to switch the view. It
        // is the only difference between the two passes.
        session->confOption.SetU32(32, viewSwitch ? 1u << 27 : 0u);
        // View mode 0 is the video view, so there is something to switch away from. It is set anew
        // in each pass because a start may change it.
        session->viewMode = 0;
        server.ClearReceived();
        session->SendShareDesktopStart(kOtherIndex);
        Flush();
        std::vector<uint16_t> codes;
        for (const standin::ServerPacket &p : server.Received())
            if (p.code != wire::CMD_CONF_CHAT && p.code != wire::DAT_BOARD_ROOM) // the flush markers
                codes.push_back(p.code);
        // The order is part of the expectation: the view change has to reach the server before the
        // share starts.
        const std::vector<uint16_t> expected =
            viewSwitch ? std::vector<uint16_t>{wire::CMD_CONF_VIEWMODE, wire::CMD_SHARE_DESKTOP}
                       : std::vector<uint16_t>{wire::CMD_SHARE_DESKTOP};
        EXPECT_EQ(codes, expected);
        standin::ServerPacket share;
        ASSERT_TRUE(server.WaitForPacket(wire::CMD_SHARE_DESKTOP, 0, &share));
        // The body is a start byte of 1 and the user's index as 16 bits: for Ann 1, 22, 0.
        ASSERT_EQ(share.body.size(), 3u);
        EXPECT_EQ(share.body[0], 1);
        EXPECT_EQ(wire::LoadLE16(share.body.data() + 1), kOtherIndex);
    }
}

TEST_F(RoomServices, APlaybackSeekEmptiesTheRoomUnlessItKeepsIt) {
    AttachPanes();
    // Both participants and one chat line are put in by hand, so that the emptied panes further
    // down really had something to lose.
    list.AddUserRow(L"me", L"Me", kOwnChannel, 0, TRUE, FALSE, 2, 0);
    list.AddUserRow(L"ann", L"Ann", kOtherChannel, 0, TRUE, FALSE, 2, 0);
    chat.AppendChatMessage(1, L"hello", L"Ann", 0);
    session->roomUserCount = 2;
    session->roomReady = 1;
    session->chiefChannel = kOtherChannel;
    // The first seek must leave users and the ready state untouched. The second one, without the
    // keep flag, clears the users, both panes, the count, the ready state and the chief.
    session->ResetPlayback(0, FALSE, TRUE); // the room is kept
    EXPECT_EQ(users.Count(), 2u);
    EXPECT_EQ(session->roomReady, 1u);
    session->ResetPlayback(0, TRUE, FALSE);
    EXPECT_EQ(users.Count(), 0u);
    EXPECT_TRUE(list.rows.empty());
    EXPECT_TRUE(chat.chatText.empty());
    EXPECT_EQ(session->roomUserCount, 0u);
    EXPECT_EQ(session->roomReady, 0u);
    EXPECT_EQ(session->chiefChannel, -1);
    EXPECT_EQ(LogText().find("[ResetPlayback] not available"), std::string::npos);
}

TEST_F(RoomServices, DocumentSettingsReachTheRoomBoardAndTheTitleIsTheListsOwn) {
    CreateRoom();
    testsupport::RegistryValueGuard preview(HKEY_CURRENT_USER, session->AppRegistryKey(), L"Use_EditPreview");
    ClearJournal(frame->board);
    // Both calls reach the board as entry 19, with 1 and then 0, but the second leaves the
    // session's own pptSlideShow at 1, as the last check on it shows.
    session->SetPptSlideShow(TRUE, FALSE);
    session->SetPptSlideShow(FALSE, TRUE); // the hidden option: the board gets FALSE, the switch stays
    session->SetHwpAutomation(TRUE);
    // The edit preview goes on whatever the open dialog passes.
    for (BOOL passed : {TRUE, FALSE}) {
        SCOPED_TRACE(passed);
        // The stored value and the session's field are both set to 0 before each pass, so the 1
        // found in each afterwards was written by this very call.
        WriteRegDword(HKEY_CURRENT_USER, session->AppRegistryKey().c_str(), L"Use_EditPreview", 0);
        session->useEditPreview = 0;
        session->EnableEditPreview(passed);
        EXPECT_EQ(session->useEditPreview, 1u);
        EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, session->AppRegistryKey().c_str(), L"Use_EditPreview", 7), 1u);
    }
    // The exact text fixes the order and the number of the calls. The last two entries come from
    // the loop and both say 1, although the second pass handed in FALSE.
    EXPECT_EQ(Journal(frame->board), L"19: bool 1\n19: bool 0\n55: i4 1\n47: bool 1\n47: bool 1\n");
    EXPECT_EQ(session->pptSlideShow, 1u);

    // The entered room's entry in the lobby list names it; a recording played names itself.
    session->currentConf.SetText(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits, u"As opened");
    S_CONFINFOEX listed;
    listed.SetU16(S_CONFINFOEX::kRoomIndex, 3);
    listed.SetText(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits, u"Renamed since");
    session->confList.push_back(listed);
    std::wstring title;
    session->roomIndex = 3;
    session->GetCurrentConfTitle(title);
    EXPECT_EQ(title, L"Renamed since");
    session->playerMode = 1;
    session->GetCurrentConfTitle(title);
    EXPECT_EQ(title, L"As opened");
    session->playerMode = 0;
    // No entry has room index 4, so the title falls back to the one the room was opened with. The
    // same text was expected for the player, but there room 3 did have an entry.
    session->roomIndex = 4;
    session->GetCurrentConfTitle(title);
    EXPECT_EQ(title, L"As opened");
}

// ---------------------------------------------------------------------------------------------
// The board notification library

TEST_F(RoomServices, TheBoardNotificationLibraryIsLoadedFromTheProgramFolderOnly) {
    struct Row {
        const char *name;
        const wchar_t *variant; // copied into the program folder as WBSignalDll.dll; null: none
        bool loaded;
    } rows[] = {
        {"the working library", L"WBSignalDll.dll", true},
        {"no ordinal-1 export", L"WBSignalDll_NoExport.dll", false},
        {"a factory without an object", L"WBSignalDll_NoObject.dll", false},
        {"no library in the program folder", nullptr, false},
    };
    // The current folder belongs to the whole process, so it is remembered here and put back
    // within each row.
    wchar_t before[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, before);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Both folders are new for every row, so a journal found in one of them was written during
        // this row.
        testsupport::TempFolder program;
        testsupport::TempFolder current;
        if (row.variant) {
            ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BinFolder() + L"\\" + row.variant,
                                                program.File(L"WBSignalDll.dll")));
        }
        // A working copy in the current folder is never the one loaded.
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BinFolder() + L"\\WBSignalDll.dll",
                                            current.File(L"WBSignalDll.dll")));
        // The current folder is one of the places Windows may search for a library named without a
        // path. The working copy put there would reveal such a load. The folder is changed back
        // right after the two calls, before the temporary folder has to be removed.
        ASSERT_TRUE(::SetCurrentDirectoryW(current.Path().c_str()));
        session->programFolder = program.Path();
        session->LoadBoardNotifyLib();
        session->LoadBoardNotifyLib(); // a second connection loads a loaded library no more
        ::SetCurrentDirectoryW(before);
        EXPECT_EQ(session->boardNotifyLib != nullptr, row.loaded);
        EXPECT_EQ(session->shareDrawTool != nullptr, row.loaded); // opened hidden for the library
        // A successful load leaves a hidden palette behind, and CloseDrawTool refuses to close it
        // while the library is loaded. The test therefore destroys the window and the object
        // itself and clears the pointer.
        if (CShareDrawToolDlg *tool = session->shareDrawTool) {
            EXPECT_FALSE(::IsWindowVisible(tool->m_hWnd));
            session->CloseDrawTool(TRUE); // kept while the library is loaded
            EXPECT_EQ(session->shareDrawTool, tool);
            tool->DestroyWindow();
            delete tool;
            session->shareDrawTool = nullptr;
        }
        // The library writes its journal beside itself, with the window handle it was given as a
        // decimal number. One attach line after two calls shows that the second call did not
        // attach again.
        const std::string attached =
            "attach " + std::to_string(reinterpret_cast<ULONG_PTR>(session->MainWindow())) + "\r\n";
        EXPECT_EQ(testsupport::ReadFileBytes(program.File(L"WBSignalDll.journal")),
                  row.loaded ? attached : "");
        EXPECT_EQ(testsupport::ReadFileBytes(current.File(L"WBSignalDll.journal")), "");
        // Frees the library before the row's folders go, because Windows does not delete the file
        // of a library that is still loaded. The next row also starts without one.
        session->FreeBoardNotifyLib();
    }
    const std::string log = LogText();
    const std::string loaded = "[INFO]     WBSignalDll.dll LoadLibrary";
    ASSERT_NE(log.find(loaded), std::string::npos);
    // Over all four rows the success line may appear once: two calls with the working library give
    // one load, and the failing variants give none.
    EXPECT_EQ(log.find(loaded, log.find(loaded) + 1), std::string::npos);
    EXPECT_NE(log.find("[ERROR]    WBSignalDll.dll::GetProcAddress Failed1"), std::string::npos);
    EXPECT_NE(log.find("[ERROR]    WBSignalDll.dll::GetProcAddress Failed2"), std::string::npos);
}

} // namespace

// The received-video panes, the video grid and its title strip on real windows, with the
// stand-in video control decoding what the stand-in encoders make: the decoder each terminal
// gets, the packets a pane takes and drops, the placeholder and the participant menu for each
// state, the grid's routing through its hand-over from another thread, the visible-count menu
// that tells the server (420 on a real connection), and the strip's keys, double click and
// pointer timer.
#include "ConnectedRoomFixture.h"
#include "TestSupport.h"

#include "StandinVideoPackets.h"
#include "media/RVideoDlg.h"
#include "media/RoomVideoViewDlg.h"
#include "media/RoomVideoViewTopDlg.h"
#include "net/wire/WireBytes.h"
#include "people/RoomUserInfo.h"
#include "session/RoomInfo.h"

#include "classlib/Button.h"
#include "classlib/WinApp.h"
#include "shell/BLPictureEx.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <array>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr DISPID kJournal = 0x6000, kPackets = 0x6010, kDecoded = 0x6012;
using Packets = StandinPackets;

class VideoGrid : public roomtest::ConnectedRoomFixture {
protected:
    void SetUp() override {
        ConnectedRoomFixture::SetUp();
        // The panes host this control, so it has to be registered before the first pane is made.
        ASSERT_HRESULT_SUCCEEDED(
            testsupport::CallLibraryEntry(testsupport::BinFolder() + L"\\BLVideoU.ocx", "DllRegisterServer"));
        CreateRoom();
        session->roomType = 17; // 25 panes
        session->viewMode = 0;
        session->roomUsers = &users;
        ASSERT_TRUE(grid.Create(CRoomVideoViewDlg::kTemplate, nullptr));
        session->videoView = &grid;
        grid.CreatePanes(static_cast<uint16_t>(session->GetVideoCount(0)));
        // Two H.264 frames and one H.263 frame, which is where the decoded counts of 2 and 1 in
        // the tests come from. A frame may span several packets, so packet counts are taken from
        // the lists' sizes.
        h264 = EncodeStandinFrames(L"BLLibrary04U.dll", kCodecH264RtpEncoder, 2);
        h263 = EncodeStandinFrames(L"BLLibrary01U.dll", kCodecH263RtpEncoder, 1);
        // With empty lists the feeding loops would do nothing and the tests would say nothing
        // about decoding.
        ASSERT_FALSE(h264.empty());
        ASSERT_FALSE(h263.empty());
    }
    // The session holds bare pointers to the grid and the user list, both members of this fixture.
    // They are cleared before the base class takes the room down. The grid's window goes while the
    // user list is still attached.
    void TearDown() override {
        session->videoView = nullptr;
        grid.DestroyWindow();
        session->roomUsers = nullptr;
        ConnectedRoomFixture::TearDown();
    }
    // A participant on the channel with that terminal type, shown in his pane.
    void Join(uint16_t channel, uint16_t terminal, uint16_t userIndex = 0) {
        S_ROOMUSERINFO user;
        user.channel = channel;
        // Without an index given, channel 5 gets 105, so participants on different channels do not
        // share one.
        user.userIndex = userIndex ? userIndex : static_cast<uint16_t>(100 + channel);
        user.terminalType = terminal;
        user.name = L"P" + std::to_wstring(channel);
        // Removing first makes a second Join on the same channel replace the participant, which
        // the decoder test relies on.
        users.RemoveByChannel(channel);
        // A failed assertion leaves this helper but not the test that called it.
        ASSERT_TRUE(users.Add(user));
        // Code 1 stands for a channel with video; with 0 the pane would show the picture for no
        // camera.
        session->camState.channelType[channel] = 1;
        grid.ShowUserVideo(channel, user.name, 0xFFFF);
    }
    static long Hook(CRVideoDlg *pane, DISPID id) { return pane->Control().CallLong(id); }
    static int Feed(CRVideoDlg *pane, const Packets &packets) {
        // The result is that of the last packet, so a refusal earlier in the list does not show
        // here and the control's counters have to reveal it. An empty list gives 0.
        int last = 0;
        for (const auto &p : packets)
            last = pane->OnVideoData(static_cast<UINT>(p.size()), p.data());
        return last;
    }
    // The decoder loads the control was asked for, one "11: ..." journal line each.
    static std::vector<std::wstring> DecoderLoads(CRVideoDlg *pane) {
        // The journal is not cleared by reading, so the list holds the loads since the control was
        // made, oldest first.
        const std::wstring journal = pane->Control().CallString(kJournal);
        std::vector<std::wstring> loads;
        size_t at = 0;
        // Cuts the journal at its line feeds; a last line without one is taken to the end. For
        // "a\nb" the first pass takes "a" and moves to 2, the second finds no line feed, takes "b"
        // and ends the loop.
        while (at < journal.size()) {
            const size_t end = journal.find(L'\n', at);
            const std::wstring line =
                journal.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
            // A match at position 0 is asked for, so a line with the same text further in does not
            // count.
            if (line.rfind(L"11: ", 0) == 0)
                loads.push_back(line);
            at = end == std::wstring::npos ? journal.size() : end + 1;
        }
        return loads;
    }

    CRoomUserInfo users;
    // Made without a frame window, unlike the grid of the state tests. Declared after the users,
    // it is also destroyed before them.
    CRoomVideoViewDlg grid{nullptr};
    Packets h264, h263;
};

// Three outcomes are told apart: 1 for a packet taken, 0 for one dropped, and -1 for a pane
// outside the slots. The control's counters confirm that a dropped packet never reached it.
TEST_F(VideoGrid, APaneDecodesItsParticipantsPacketsAndDropsTheFilteredAndMalformedOnes) {
    Join(3, 0);
    Join(4, 1);
    CRVideoDlg *pc = grid.GetVideoWindow(3);
    CRVideoDlg *phone = grid.GetVideoWindow(4);
    // A pane whose control is not ready could not show the difference between dropped and decoded,
    // so the test stops here.
    ASSERT_TRUE(pc && phone && pc->ready && phone->ready);
    const uint8_t one[1] = {0x80};
    struct Row {
        const char *name;
        CRVideoDlg *pane;
        Packets packets;
        int result;   // of the last packet
        long taken;   // packets the control received
        long decoded; // pictures it decoded
    } rows[] = {
        {"H.264 of a PC participant: two frames decoded", pc, h264, 1, static_cast<long>(h264.size()), 2},
        {"H.263 from a PC terminal is dropped, uncounted, no key flag", pc, h263, 0, 0, 0},
        {"a 1-byte packet is dropped", pc, Packets{{one, one + 1}}, 0, 0, 0},
        {"H.263 from a terminal of type 1 is decoded", phone, h263, 1, static_cast<long>(h263.size()), 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Three rows use the same pane, so its counters are read before each row and the
        // difference is compared.
        const long packetsBefore = Hook(row.pane, kPackets), decodedBefore = Hook(row.pane, kDecoded);
        EXPECT_EQ(Feed(row.pane, row.packets), row.result);
        EXPECT_EQ(Hook(row.pane, kPackets) - packetsBefore, row.taken);
        EXPECT_EQ(Hook(row.pane, kDecoded) - decodedBefore, row.decoded);
    }
    // The control's own window inside its host tells the count.
    wchar_t text[32] = {};
    ::GetWindowTextW(::GetWindow(pc->Control().m_hWnd, GW_CHILD), text, 32);
    // The window text holds the pane's total. It is still 2 after three rows, because the H.263
    // packets and the short one added nothing.
    EXPECT_STREQ(text, L"decoded 2");
    // Slots are 0 to 48: a pane of channel 49 refuses every packet.
    CRVideoDlg beyond(CRVideoDlg::kRoomPane, 49, &grid);
    ASSERT_TRUE(beyond.CreateInParent());
    beyond.InitControl();
    // The packet is one the other pane decoded, so the refusal comes from the channel: 49 is the
    // first number past the last slot.
    EXPECT_EQ(beyond.OnVideoData(static_cast<UINT>(h264[0].size()), h264[0].data()), -1);
    EXPECT_NE(LogText().find("a packet of 1 bytes is too short: dropped"), std::string::npos);
}

// Three participants follow each other on one pane with terminal types 2, 4 and 0, and the journal
// grows to one, two and still two loads. What counts is the name of the decoder's export, not the
// terminal type.
TEST_F(VideoGrid, TheDecoderFollowsTheTerminalAndLoadsOnlyOnChange) {
    Join(5, 2);
    CRVideoDlg *pane = grid.GetVideoWindow(5);
    ASSERT_NE(pane, nullptr);
    // Assignment already loaded the H.263 decoder for a type-2 terminal.
    auto loads = DecoderLoads(pane);
    // The pane has received no packet yet, so this load comes from the assignment in Join.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_NE(loads[0].find(L"BLLibrary01U.dll\", i2 3"), std::wstring::npos) << loads[0];
    EXPECT_EQ(pane->decoderName, L"GetH263RtpDecoder");
    Join(5, 4); // another participant, terminal type 4: the H.264 decoder
    loads = DecoderLoads(pane);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_NE(loads[1].find(L"i2 4"), std::wstring::npos) << loads[1];
    // The type changes from 4 to 0, but both call for the same H.264 decoder, so the pane keeps
    // the one it has.
    Join(5, 0); // the same export name again: nothing loads
    EXPECT_EQ(DecoderLoads(pane).size(), 2u);
    EXPECT_EQ(pane->decoderName, L"GetH264RtpDecoder");
}

// Calls the choice directly, without painting. Each row sets all the inputs the choice is tested
// on, so no row depends on what the one before left.
TEST_F(VideoGrid, ThePlaceholderFollowsTheRoomThePaneAndTheParticipant) {
    Join(2, 0);
    CRVideoDlg *pane = grid.GetVideoWindow(2);
    ASSERT_NE(pane, nullptr);
    // Some rows show which condition wins. An empty pane gives picture 1 although there is no
    // camera and the video is stopped. A phone terminal gives 13 although its video is stopped,
    // and a hardware codec gives 14 although its camera code is 0.
    struct Row {
        const char *name;
        uint16_t roomType;
        bool active;
        uint16_t code;
        bool noVideo;
        bool presentation;
        uint16_t terminal;
        int picture;
    } rows[] = {
        {"4:3, video", 17, true, 1, false, false, 0, 1},
        {"4:3, no camera", 17, true, 0, false, false, 0, 3},
        {"4:3, stopped", 17, true, 1, true, false, 0, 2},
        {"16:9, stopped", 20, true, 1, true, false, 0, 11},
        {"16:9, no camera", 20, true, 0, false, false, 0, 12},
        {"empty pane", 17, false, 0, true, false, 0, 1},
        {"black: presentation in the video view", 17, true, 1, false, true, 0, 0},
        {"black 16:9, empty", 20, false, 1, false, true, 0, 9},
        {"phone terminal", 17, true, 1, false, false, 1, 4},
        {"phone terminal, 16:9", 20, true, 1, true, false, 2, 13},
        {"hardware codec", 17, true, 1, false, false, 3, 5},
        {"hardware codec, 16:9", 20, true, 0, false, false, 3, 14},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->roomType = row.roomType;
        pane->active = row.active;
        session->camState.channelType[2] = row.code;
        pane->noVideo = row.noVideo;
        grid.fullScreen = row.presentation;
        // The pointer goes to the entry in the list itself, so the change is what the pane sees.
        // Join put channel 2 there, which is why the result can be used unchecked.
        users.FindByChannel(2)->terminalType = row.terminal;
        EXPECT_EQ(pane->ChooseBlankPicture(), row.picture);
    }
    grid.fullScreen = FALSE;
    // The second-video receiver uses the second-video pictures.
    CRVideoDlg second(CRVideoDlg::kSecondVideo, 2, &grid);
    // This receiver is judged by camState2 and not by camState. The last row left terminal type 3
    // on channel 2, and the pictures 6, 7 and 17 still come out, none of which the table above
    // contains.
    session->roomType = 17;
    session->camState2.channelType[2] = 0;
    EXPECT_EQ(second.ChooseBlankPicture(), 6);
    session->camState2.channelType[2] = 1;
    second.noVideo = TRUE;
    EXPECT_EQ(second.ChooseBlankPicture(), 7);
    second.noVideo = FALSE;
    session->roomType = 20;
    EXPECT_EQ(second.ChooseBlankPicture(), 17);
}

// The menu state is a plain function of the facts, so no room, window or connection is needed.
TEST(VideoPaneMenu, ItemsAreEnabledByRightsTerminalRoleAndMessagePolicy) {
    // Looks the command up in the list built for these facts. An id that is not in the list reads
    // as unchecked and disabled.
    auto state = [](const UserMenuFacts &f, UINT id) {
        for (const UserMenuItem &item : CRVideoDlg::UserMenuState(f))
            if (item.id == id)
                return std::make_pair(item.checked, item.enabled);
        return std::make_pair(false, false);
    };
    // The base for the rows about a user with the control right. Policy 1 is set because with the
    // right a message is refused under policy 0.
    UserMenuFacts chief;
    chief.localRight = true;
    chief.messagePolicy = 1;
    chief.talkRight = true;
    UserMenuFacts member; // no right, policy 0
    // Differs from the chief in the terminal alone, so any item that changes does so because of
    // the phone.
    UserMenuFacts phone = chief;
    phone.terminal = 1;
    // Built on the member without the right, so that policy 3 and the two roles decide about the
    // message.
    UserMenuFacts role3 = member;
    role3.localRole3 = true;
    role3.remoteRole3 = true;
    role3.messagePolicy = 3;
    // With the other side's role taken away, the local role is enough to refuse a message under
    // policy 2.
    UserMenuFacts role3Policy2 = role3;
    role3Policy2.messagePolicy = 2;
    role3Policy2.remoteRole3 = false;
    UserMenuFacts otherChief = chief;
    otherChief.remoteRight = true;
    UserMenuFacts terminal7 = chief;
    terminal7.terminal = 7;
    UserMenuFacts camera3 = member;
    camera3.cameraCode = 3;
    // A row names the facts, one menu command, and the check mark and enabled state expected of
    // it.
    struct Row {
        const char *name;
        UserMenuFacts facts;
        UINT item;
        bool checked, enabled;
    } rows[] = {
        {"message with the right, policy 1", chief, 32789, false, true},
        {"message with the right, policy 0",
         [&] {
             // The rows with a function body copy the chief and change one fact for that row,
             // leaving the shared object as it is.
             auto f = chief;
             f.messagePolicy = 0;
             return f;
         }(),
         32789, false, false},
        {"message without the right, policy 0", member, 32789, false, true},
        {"message, policy 3, both role 3", role3, 32789, false, false},
        {"message, policy 2, local role 3", role3Policy2, 32789, false, false},
        {"message to a phone", phone, 32789, false, false},
        {"audio remote control needs the right", member, 32907, false, false},
        {"camera pad for camera code 3", camera3, 32915, false, true},
        {"camera pad otherwise", member, 32915, false, false},
        {"chief to a PC", chief, 32772, false, true},
        {"chief to a role-3 participant",
         [&] {
             auto f = chief;
             f.remoteRole3 = true;
             return f;
         }(),
         32772, false, false},
        {"chief to one who has the right", otherChief, 32772, false, false},
        {"banish with the right, even a phone", phone, 32773, false, true},
        {"banish without", member, 32773, false, false},
        {"talk right of a PC, checked", chief, 32774, true, true},
        {"talk right of terminal 7", terminal7, 32774, true, true},
        {"talk right of a phone", phone, 32774, false, false},
        {"desktop right only for the sharer", chief, 32903, false, false},
        {"desktop right for the sharer",
         [&] {
             auto f = chief;
             f.localIsSharer = true;
             return f;
         }(),
         32903, false, true},
        {"presenter checked",
         [&] {
             auto f = chief;
             f.presenter = true;
             return f;
         }(),
         33002, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Both halves are compared at once. The talk right of a phone must lose its check mark
        // too, although the facts say the right is held.
        EXPECT_EQ(state(row.facts, row.item), std::make_pair(row.checked, row.enabled));
    }
}

// Checks the arithmetic in whole pixels, for one pane inside the grid and away from its edges.
TEST_F(VideoGrid, PanesSitInTheRowsAndColumnsOfTheLayoutRecord) {
    ASSERT_TRUE(session->LoadLayoutIni());
    const CRoomInfo *info = session->GetRoomInfo(0);
    ASSERT_NE(info, nullptr);
    // The figures below hold for five columns and five rows, so another layout record ends the
    // test here.
    ASSERT_EQ(info->videoWidthLineCount, 5);
    ASSERT_EQ(info->videoHeightLineCount, 5);
    ::SetWindowPos(grid.m_hWnd, nullptr, 0, 0, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    ::GetClientRect(grid.m_hWnd, &client);
    // The grid must have no frame at this point, or the client area would be smaller than the 500
    // x 400 asked for and the figures below would not fit.
    ASSERT_EQ(client.right, 500);
    ASSERT_EQ(client.bottom, 400);
    // The largest 4:3 area is 500 x 375, 12 pixels down: cells of 99 x 74, each a pixel wider and
    // higher so neighbours share their borders, the first column at -1.
    const uint16_t n = 6; // second row, second column
    RECT pane{};
    ::GetWindowRect(grid.GetVideoWindow(n)->m_hWnd, &pane);
    ::MapWindowPoints(nullptr, grid.m_hWnd, reinterpret_cast<POINT *>(&pane), 2);
    // Panes count from 0, so number 6 is row 6 / 5 = 1 and column 6 % 5 = 1. Its left is -1 + 99 =
    // 98 and its top is 12 + 74 = 86, with the extra pixel making it 100 x 75.
    EXPECT_EQ(pane.left, 98);
    EXPECT_EQ(pane.top, 86);
    EXPECT_EQ(pane.right - pane.left, 100);
    EXPECT_EQ(pane.bottom - pane.top, 75);
}

// A packet offered on the dispatch thread is judged there at once, and the answer says whether it
// was taken. The pane gets it later on the window's thread, so the answers are checked straight
// away but the control's counters only after pumping messages.
TEST_F(VideoGrid, TheGridRoutesPacketsFromAnotherThreadToAssignedPanesOnly) {
    EXPECT_EQ(grid.PaneCount(), 25);
    // This grid gets panes without ever having a window; it serves to show the lower limit on the
    // pane count.
    CRoomVideoViewDlg small(nullptr);
    session->roomType = 4; // nine panes
    small.CreatePanes(static_cast<uint16_t>(session->GetVideoCount(0)));
    EXPECT_EQ(small.PaneCount(), 10); // never fewer than ten
    // Back to 25 panes before anyone joins, since the session is shared by both grids.
    session->roomType = 17;

    Join(3, 0);
    Join(12, 0);
    // The dispatch thread offers: an assigned pane within the slots takes (1), the rest do not.
    struct Offer {
        uint16_t channel;
        BOOL taken;
    };
    // Holds whether an answer was the expected one, not the answer itself. The worker fills it and
    // this thread reads it after the join, so the two do not touch it at the same time.
    std::vector<BOOL> answers;
    session->viewMode = 1; // the board: four visible slots
    // The visible count is kept in four bits from bit 3 on, so 4 is stored as 32.
    session->confOption.SetU32(0, 4u << 3);
    // Runs on the window's thread before the worker starts, so that the offers are judged by the
    // board's four slots and not by the 25 panes of the earlier view.
    grid.DrainPackets(); // routes follow the view
    std::thread dispatch([&] {
        // Channel 3 is assigned and visible. Channel 12 is assigned but past the four slots, 7 has
        // no participant, and 60 lies past the panes.
        for (const Offer &o : {Offer{3, TRUE}, Offer{12, FALSE}, Offer{7, FALSE}, Offer{60, FALSE}})
            for (const auto &p : h264)
                answers.push_back(grid.OnMediaFrame(2010, o.channel, p.data(), static_cast<UINT>(p.size())) ==
                                  o.taken);
    });
    dispatch.join();
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_TRUE(answers[i]) << "offer " << i;
    // The packets were handed over, not decoded, on the worker. The decoding happens while this
    // wait pumps messages.
    ASSERT_TRUE(PumpUntil([&] { return Hook(grid.GetVideoWindow(3), kDecoded) == 2; }, 5000));
    EXPECT_EQ(Hook(grid.GetVideoWindow(12), kPackets), 0);

    // Back to the video view: every pane of the type is a slot; a reset pane takes nothing.
    session->viewMode = 0;
    // After the reset channel 3 counts as unassigned, while channel 12 comes within the slots
    // again. The routes are renewed by the drain that follows, so the order of these two calls
    // matters.
    grid.ResetPane(TRUE, 3);
    grid.DrainPackets();
    EXPECT_FALSE(grid.OnMediaFrame(2010, 3, h264[0].data(), static_cast<UINT>(h264[0].size())));
    EXPECT_TRUE(grid.OnMediaFrame(2010, 12, h264[0].data(), static_cast<UINT>(h264[0].size())));
    // H.263 from a PC participant gets no key flag already on the dispatch thread.
    EXPECT_FALSE(grid.OnMediaFrame(2010, 12, h263[0].data(), static_cast<UINT>(h263[0].size())));
    // Three packets were offered since the view changed, two of them to channel 12. One was
    // accepted, so its control must show exactly one.
    ASSERT_TRUE(PumpUntil([&] { return Hook(grid.GetVideoWindow(12), kPackets) == 1; }, 5000));
}

// In a playback the recording's own participant may sit on a channel whose pane this view does not
// show. Channel 6 is used so that a picture in pane 1 can only come from the redirection.
TEST_F(VideoGrid, APlaybackInThePresenterOnlyViewShowsTheRecordedOwnChannelInPaneOne) {
    session->playerMode = 1;
    session->myChannel = 6;
    session->viewMode = 1;
    // Bit 2 turns on presenter-only and 4 << 3 sets the count, together 4 + 32 = 36.
    session->confOption.SetU32(0, (1u << 2) | (4u << 3)); // presenter-only, four visible
    session->localUser.userLevel = 2;                     // no control right, no observer
    session->chiefChannel = 0;
    // The view depends on several fields at once. If they do not add up to it, the rest would test
    // ordinary routing.
    ASSERT_TRUE(session->IsPresenterOnlyView());
    Join(6, 0);
    CRVideoDlg *first = grid.GetVideoWindow(1);
    // Join named channel 6, yet pane 1 must have become active.
    ASSERT_TRUE(first && first->active);
    EXPECT_EQ(Feed(first, {}), 0);
    long before = Hook(first, kDecoded);
    // Goes through the grid with the recorded channel and not straight to the pane, so the packets
    // have to find pane 1 by the same redirection.
    for (const auto &p : h264)
        grid.OnVideoData(6, static_cast<UINT>(p.size()), p.data());
    EXPECT_EQ(Hook(first, kDecoded) - before, 2);
    // Put back so that the fixture takes down an ordinary room and not a playback.
    session->playerMode = 0;
}

// The popup is replaced by a function that returns the choice, so the button's command runs to its
// end without a menu waiting for input. Each row then compares the session's count and the number
// of 420 messages.
TEST_F(VideoGrid, TheChiefsCountChoiceTellsTheServerAndTheSameChoiceDoesNothing) {
    Connect(0, 3);
    session->myChannel = 0;
    session->chiefChannel = 0;
    ASSERT_TRUE(session->HasControlRight(0xFFFF));
    UINT answer = 0;
    // The answer is captured by reference, so setting the variable changes what the next popup
    // returns. 0 stands for a menu closed without a choice.
    grid.SetPopupRunner([&](HMENU, HWND, POINT) { return answer; });
    // Counts instead of clearing, so a row compares the number with the one it took before
    // pressing the button.
    auto sent420 = [&] {
        size_t n = 0;
        for (const auto &p : server.Received())
            if (p.code == 420)
                ++n;
        return n;
    };
    struct Row {
        const char *name;
        uint32_t field;
        UINT choice;
        size_t sends;
        uint32_t fieldAfter;
    } rows[] = {
        {"automatic while automatic: nothing", 0, CRoomVideoViewDlg::kAutomaticCount, 0, 0},
        {"4 while 4: nothing", 4, 4, 0, 4},
        {"nothing chosen", 4, 0, 0, 4},
        {"4 while automatic: 420 with 4", 0, 4, 1, 4},
        {"automatic while 4: 420 with 0", 4, CRoomVideoViewDlg::kAutomaticCount, 1, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Writes the count into its four bits directly, which is the state the room would be in
        // before the chief opens the menu.
        session->confOption.SetU32(0, row.field << 3);
        answer = row.choice;
        const size_t before = sent420();
        ::SendMessageW(grid.m_hWnd, WM_COMMAND, CRoomVideoViewDlg::kCountButton, 0);
        EXPECT_EQ((session->confOption.U32(0) >> 3) & 0xFu, row.fieldAfter);
        if (row.sends == 0) {
            // Nothing to wait for can arrive here, so the test listens for 200 ms and takes
            // silence as the result.
            EXPECT_FALSE(PumpUntil([&] { return sent420() > before; }, 200));
            continue;
        }
        ASSERT_TRUE(PumpUntil([&] { return sent420() > before; }, 5000));
        std::vector<uint8_t> body;
        for (const auto &p : server.Received())
            if (p.code == 420)
                body = p.body;
        // The options start at offset 18 in the body and four bytes are read, hence at least 22.
        ASSERT_GE(body.size(), 22u);
        // In the message the count lies in the lowest four bits, whereas in the session it starts
        // at bit 3, so no shift is made here.
        EXPECT_EQ(wire::LoadLE32(body.data() + 18) & 0xFu, row.fieldAfter);
    }
    // Without the control right the button does nothing.
    session->chiefChannel = 5;
    session->confOption.SetU32(20, 0);
    if (!session->HasControlRight(0xFFFF)) {
        // The last row left the count at 0, so a 7 that got through would show in the field.
        answer = 7;
        ::SendMessageW(grid.m_hWnd, WM_COMMAND, CRoomVideoViewDlg::kCountButton, 0);
        EXPECT_EQ((session->confOption.U32(0) >> 3) & 0xFu, 0u);
    }
}

// The grid's own buttons draw their pictures, its tools show their tips (the collapse tip
// following the expanded flag) and the title takes the call font.
TEST_F(VideoGrid, TheGridsButtonsTipsAndTitleTakeTheirSkin) {
    // The colour at the middle of what the drawing puts on a 32 x 32 surface.
    const auto centreOf = [](const std::function<void(HDC)> &draw) {
        // The drawing goes to a memory bitmap, so nothing on the screen can cover it. The old
        // bitmap is selected back before the new one is deleted, because one still selected into a
        // device context cannot be deleted.
        const HDC dc = ::CreateCompatibleDC(nullptr);
        const HBITMAP bits = ::CreateBitmap(32, 32, 1, 32, nullptr);
        const HGDIOBJ was = ::SelectObject(dc, bits);
        draw(dc);
        // Point 8, 8 is the middle of the 16 x 16 area the buttons are drawn into, not of the
        // whole surface.
        const COLORREF c = ::GetPixel(dc, 8, 8);
        ::SelectObject(dc, was);
        ::DeleteObject(bits);
        ::DeleteDC(dc);
        return c;
    };
    // The button drawn as the grid has it drawn, and its picture on its own.
    const auto drawnCentre = [&](HWND parent, UINT id) {
        return centreOf([&](HDC dc) {
            // An owner-drawn button is painted by its parent on WM_DRAWITEM. The structure is
            // filled in as Windows would do it, with the memory surface as the target.
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_BUTTON;
            item.CtlID = id;
            item.itemAction = ODA_DRAWENTIRE;
            item.hwndItem = ::GetDlgItem(parent, static_cast<int>(id));
            item.hDC = dc;
            item.rcItem = {0, 0, 16, 16};
            ::SendMessageW(parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&item));
        });
    };
    const auto pictureCentre = [&](UINT id) {
        // The loaded bitmap belongs to the caller, which is why it is deleted once its colour has
        // been read.
        const HBITMAP picture = classlib::LoadResourceBitmap(id);
        EXPECT_NE(picture, nullptr) << id;
        const COLORREF c = centreOf([&](HDC dc) { classlib::DrawBitmap(dc, picture, 0, 0); });
        ::DeleteObject(picture);
        return c;
    };
    // The tip a tool of the grid shows, read back from the grid's own tooltip window.
    std::array<HWND, 2> search{nullptr, grid.m_hWnd};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM found) {
            // The callback captures nothing, as a plain Windows callback requires, so its data
            // travels through the parameter: slot 1 holds the grid to look for, slot 0 takes the
            // tooltip found.
            auto *s = reinterpret_cast<std::array<HWND, 2> *>(found);
            wchar_t cls[64] = {};
            ::GetClassNameW(w, cls, 64);
            TTTOOLINFOW info{};
            // The older structure size is accepted with and without the newer common controls.
            // With the full size the messages can fail and no tooltip would be found.
            info.cbSize = TTTOOLINFOW_V2_SIZE;
            if (_wcsicmp(cls, TOOLTIPS_CLASSW) == 0 &&
                ::SendMessageW(w, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&info)) &&
                info.hwnd == (*s)[1]) {
                (*s)[0] = w;
                // Stops the enumeration at the first tooltip whose first tool belongs to the grid;
                // other tooltips of the thread are passed over.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    const HWND tip = search[0];
    ASSERT_NE(tip, nullptr);
    const auto tipOf = [&](UINT id) {
        wchar_t text[128] = {};
        TTTOOLINFOW info{};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        // The tools are registered by window handle and not by number, so the button's handle is
        // looked up and used as the id.
        info.uFlags = TTF_IDISHWND;
        info.hwnd = grid.m_hWnd;
        info.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(grid.m_hWnd, static_cast<int>(id)));
        // The control copies the text into this buffer, and the 128 sent with the message is its
        // length in characters.
        info.lpszText = text;
        ::SendMessageW(tip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&info));
        return std::wstring(text);
    };
    // A picture of 0 or a null key leaves that check out. The count button's picture changes with
    // the count and is checked further down.
    const struct {
        UINT id, picture;
        const wchar_t *tipKey;
    } rows[] = {{CRoomVideoViewDlg::kPopOutButton, 10312, L"IDMS_BOARDVIDEO_FLOATING"},
                {CRoomVideoViewDlg::kMinimizeButton, 370, L"IDCT_BTN_MINIMIZE"},
                {CRoomVideoViewDlg::kCloseButton, 369, nullptr},
                {CRoomVideoViewDlg::kCountButton, 0, L"IDMS_BOARDMODE_TOOL_VIDEOCNT"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.id);
        if (row.picture) {
            EXPECT_EQ(drawnCentre(grid.m_hWnd, row.id), pictureCentre(row.picture));
        }
        if (row.tipKey) {
            // Without this a missing text would match a tool that has no tip.
            EXPECT_FALSE(session->LoadText(row.tipKey).empty());
            EXPECT_EQ(tipOf(row.id), session->LoadText(row.tipKey));
        }
    }
    // The count button shows the visible count's picture, or the automatic one with no count set.
    for (const uint32_t field : {4u, 7u, 0u}) {
        session->confOption.SetU32(0, field << 3);
        grid.UpdateVideoCountButton();
        const UINT n = static_cast<UINT>(session->GetVisibleVideoCount());
        EXPECT_EQ(drawnCentre(grid.m_hWnd, CRoomVideoViewDlg::kCountButton),
                  pictureCentre(field ? 11432 + n : 11488))
            << field;
    }
    // The tip names what a click would do: hide while expanded, show while collapsed. Both states
    // are set so that the change of tip and picture is seen.
    for (const BOOL expanded : {FALSE, TRUE}) {
        session->videoViewFullRect = expanded;
        grid.UpdatePopupButton();
        EXPECT_EQ(tipOf(CRoomVideoViewDlg::kCollapseButton),
                  session->LoadText(expanded ? L"IDMS_POPUP_HIDE" : L"IDMS_POPUP_SHOW"));
        EXPECT_EQ(drawnCentre(grid.m_hWnd, CRoomVideoViewDlg::kCollapseButton),
                  pictureCentre(expanded ? 10960 : 10879));
    }
    // The structure is filled from the font the title really uses. A title without a font of its
    // own makes the call return 0 and ends the test.
    LOGFONTW font{};
    const HWND title = ::GetDlgItem(grid.m_hWnd, CRoomVideoViewDlg::kTitle);
    ASSERT_NE(
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(title, WM_GETFONT, 0, 0)), sizeof font, &font),
        0);
    EXPECT_EQ(font.lfFaceName, session->LoadText(L"IDS_DEFAULT_FONT"));
    // The height comes from a text resource and is compared as the number it spells.
    EXPECT_EQ(font.lfHeight, _wtoi(session->LoadText(L"IDS_OBCALL_FONTSIZE").c_str()));
}

// Adds the title strip to a floating grid and replaces its clock, its cursor and its way of
// showing the pointer with members of the fixture. A test can then set the time and the cursor's
// place and read what the strip asked for.
class VideoStrip : public VideoGrid {
protected:
    void SetUp() override {
        VideoGrid::SetUp();
        // The flag is set directly and not through SetFloating, so the window's place and the
        // remembered rectangle are supplied here too. They must agree: 100 + 640 = 740 and 100 +
        // 480 = 580.
        grid.floating = TRUE;
        ::SetWindowPos(grid.m_hWnd, nullptr, 100, 100, 640, 480,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        grid.floatingRect = {100, 100, 740, 580};
        strip = new CRoomVideoViewTopDlg(0, &grid);
        ASSERT_TRUE(strip->Create());
        ::ShowWindow(strip->m_hWnd, SW_SHOWNA); // shown while the grid floats
        grid.topBar = strip;
        // The functions read the members when called, so a test changes the time or the cursor by
        // assigning to them, with no need to set the functions again.
        strip->SetClock([this] { return now; });
        strip->SetCursorSource([this] { return cursor; });
        strip->SetPointerSink([this](BOOL show) { shown.push_back(show); });
    }
    // Posts a key to the strip and lets the program's loop route it.
    void Key(WPARAM key) {
        ::PostMessageW(strip->m_hWnd, WM_KEYDOWN, key, 0);
        // The condition is never true, so this pumps for the full 50 ms. The key is posted and not
        // sent because it has to pass through the program's loop, which a sent message would skip.
        testsupport::PumpRoutedUntil([] { return false; }, 50);
    }
    CRoomVideoViewTopDlg *strip = nullptr;
    uint32_t now = 10000;
    POINT cursor{0, 0};
    // One entry for each request, TRUE to show the pointer and FALSE to hide it.
    std::vector<BOOL> shown;
};

// The strip paints its skin: the left picture at its corner, the separator just right of the
// presentation button; its title takes the bold title font.
TEST_F(VideoStrip, TheStripIsPaintedFromItsPicturesAndTheTitleIsBold) {
    RECT client{};
    ::GetClientRect(strip->m_hWnd, &client);
    // As large as the client area, so positions on the surface are positions in the strip.
    roomtest::PaintSurface surface(client.right, client.bottom);
    const HDC dc = surface.Dc();
    ::SendMessageW(strip->m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // The same pictures drawn on their own give the colours to expect.
    const auto pictureColour = &roomtest::PictureColour;
    EXPECT_EQ(::GetPixel(dc, 2, client.bottom / 2), pictureColour(10923, 2, client.bottom / 2));
    // Brought into the strip's own coordinates, as the surface uses them. The separator is 8 wide,
    // so 4 past the button is its middle column. It starts 2 below the button's top, so for a
    // button 34 high the middle row 17 is row 15 of the picture.
    RECT button{};
    ::GetWindowRect(::GetDlgItem(strip->m_hWnd, CRoomVideoViewTopDlg::kPresentation), &button);
    ::MapWindowPoints(nullptr, strip->m_hWnd, reinterpret_cast<POINT *>(&button), 2);
    // The separator is drawn 8 wide from 2 below the button's top: its picture's own middle.
    EXPECT_EQ(::GetPixel(dc, button.right + 4, (button.top + button.bottom) / 2),
              pictureColour(10890, 4, 15));
    // Above the title, the middle picture (drawn from one pixel above the strip).
    EXPECT_EQ(::GetPixel(dc, client.right / 2, 2), pictureColour(10925, 1, 3));

    const HWND title = ::GetDlgItem(strip->m_hWnd, CRoomVideoViewTopDlg::kTitle);
    LOGFONTW font{};
    ASSERT_NE(
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(title, WM_GETFONT, 0, 0)), sizeof font, &font),
        0);
    // Weight 600 is the semi-bold step of the Windows scale, where 400 is normal and 700 is bold.
    EXPECT_EQ(font.lfWeight, 600);
}

// Each owner-drawn button of the strip draws its own normal picture when the strip is asked.
TEST_F(VideoStrip, TheStripsButtonsDrawTheirPictures) {
    const struct {
        UINT id, picture;
    } buttons[] = {{CRoomVideoViewTopDlg::kPresentation, 10899},
                   {CRoomVideoViewTopDlg::kMinimize, 370},
                   {CRoomVideoViewTopDlg::kClose, 369}};
    for (const auto &b : buttons) {
        // One surface takes what the strip draws and the other the bare picture, so the same point
        // can be compared without writing a colour into the test.
        roomtest::PaintSurface drawn(16, 16), alone(16, 16);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = b.id;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = ::GetDlgItem(strip->m_hWnd, static_cast<int>(b.id));
        item.hDC = drawn.Dc();
        item.rcItem = {0, 0, 16, 16};
        ::SendMessageW(strip->m_hWnd, WM_DRAWITEM, b.id, reinterpret_cast<LPARAM>(&item));
        const HBITMAP picture = classlib::LoadResourceBitmap(b.picture);
        ASSERT_NE(picture, nullptr) << b.picture;
        classlib::DrawBitmap(alone.Dc(), picture, 0, 0);
        ::DeleteObject(picture);
        EXPECT_EQ(::GetPixel(drawn.Dc(), 8, 8), ::GetPixel(alone.Dc(), 8, 8)) << b.id;
    }
}

// The keys are posted to the strip, yet its grid must change. Escape is tried before, during and
// after presentation, and just the middle one may have an effect.
TEST_F(VideoStrip, F5EntersPresentationEscLeavesItAndEscOutsideIsIgnored) {
    Key(VK_ESCAPE);
    EXPECT_FALSE(grid.fullScreen);
    RECT before{};
    ::GetWindowRect(grid.m_hWnd, &before);
    Key(VK_F5);
    EXPECT_TRUE(grid.fullScreen);
    // With the strip hidden, the Escape below still has to reach the grid through the program's
    // loop, though it is posted to an invisible window.
    EXPECT_FALSE(::IsWindowVisible(strip->m_hWnd)); // hidden in presentation
    RECT full{};
    ::GetWindowRect(grid.m_hWnd, &full);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(grid.m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor));
    // The window starts one pixel above the monitor and is one pixel higher, so its lower edge
    // meets the monitor's exactly. On a screen of 1080 lines it runs from -1 to 1080.
    EXPECT_EQ(full.top, monitor.rcMonitor.top - 1);
    EXPECT_EQ(full.bottom - full.top, monitor.rcMonitor.bottom - monitor.rcMonitor.top + 1);
    Key(VK_ESCAPE);
    EXPECT_FALSE(grid.fullScreen);
    RECT after{};
    ::GetWindowRect(grid.m_hWnd, &after);
    // Leaving must bring back the rectangle from before F5; one value from each direction is
    // compared.
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_TRUE(::IsWindowVisible(strip->m_hWnd));
    Key(VK_ESCAPE);
    EXPECT_FALSE(grid.fullScreen);
}

TEST_F(VideoStrip, ADoubleClickBelowTheTitleBandChangesNothing) {
    ::SendMessageW(strip->m_hWnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(50, 32));
    // Row 32 is the first below the band and row 31 the last inside it, so the two clicks fix the
    // border to the pixel.
    EXPECT_FALSE(::IsZoomed(grid.m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(strip->m_hWnd, CRoomVideoViewTopDlg::kMaximize)));
    ::SendMessageW(strip->m_hWnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(50, 31));
    // With the grid zoomed, the restore button has to be the visible one in place of maximize.
    EXPECT_TRUE(::IsZoomed(grid.m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(strip->m_hWnd, CRoomVideoViewTopDlg::kRestore)));
}

// Calls the tick directly with a set time, so no real waiting is involved. Hiding needs three
// things together: the cursor inside, more than 2000 ms since it was last outside, and no movement
// since the previous tick.
TEST_F(VideoStrip, ThePointerHidesOnlyAfterAStillTickOverTwoSecondsInsideInPresentation) {
    ::SendMessageW(strip->m_hWnd, WM_COMMAND, CRoomVideoViewTopDlg::kPresentation, 0);
    ASSERT_TRUE(grid.fullScreen);
    // Entering presentation may itself have asked for the pointer, so the list is emptied before
    // the counting starts.
    shown.clear();
    RECT area{};
    ::GetWindowRect(grid.m_hWnd, &area);
    const POINT inside{area.left + 50, area.top + 50};
    const POINT outside{area.right + 500, area.bottom + 500};
    // The outside time is set at 20000. At 22000 exactly 2000 ms have passed, which is not enough.
    // At 22001 the time is right but the cursor is one pixel off, and at 23000 it has stayed
    // there. The calls are a running total, not one per step.
    struct Step {
        const char *name;
        uint32_t at;
        POINT where;
        size_t calls;
    } steps[] = {
        {"outside: the outside time moves on", 20000, outside, 0},
        {"inside after 1 s: too early", 21000, inside, 0},
        {"inside after 2 s: not over 2 s", 22000, inside, 0},
        {"inside, moved since the saved position", 22001, {inside.x + 1, inside.y}, 0},
        {"inside, still since the last tick: hidden", 23000, {inside.x + 1, inside.y}, 1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // Time and place are set before the tick, because the strip asks for both while it runs.
        now = s.at;
        cursor = s.where;
        strip->OnPointerTick();
        EXPECT_EQ(shown.size(), s.calls);
    }
    EXPECT_EQ(shown.back(), FALSE);
    // Outside presentation the same condition shows it.
    ::SendMessageW(strip->m_hWnd, WM_COMMAND, CRoomVideoViewTopDlg::kPresentation, 0);
    ASSERT_FALSE(grid.fullScreen);
    shown.clear();
    ::GetWindowRect(grid.m_hWnd, &area);
    // The rectangle was read again above, since leaving presentation gave the grid its former
    // place, and the cursor must lie inside that one.
    cursor = {area.left + 5, area.top + 5};
    now = 40000;
    strip->OnPointerTick(); // saves the position (inside, the outside time is old)
    now = 41000;
    // The same place as a second before counts as still, so this tick makes the request, with TRUE
    // because the grid is no longer in presentation.
    strip->OnPointerTick();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), TRUE);
}

} // namespace

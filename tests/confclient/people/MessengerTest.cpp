// One-to-one events reaching their message windows: the slot each kind finds or creates, the
// room state the windows are told, the overflow of the 100 slots, the file-offer controls and
// the received file.
#include "NeighbourFixture.h"

#include "TestSupport.h"
#include "classlib/Gdi.h"
#include "net/wire/ProtocolCodes.h"
#include "net/wire/SenderBodies.h"
#include "people/MessangeDlg.h"
#include "people/PeopleResourceIds.h"
#include "people/RoomUserInfo.h"
#include "session/LanguageTextTable.h"
#include "shell/ClientLog.h"

#include <gtest/gtest.h>

#include <richedit.h>

#include <fstream>

using neighbourtest::ItemText;
using neighbourtest::NeighbourSession;
using neighbourtest::WindowText;

namespace {

class MessengerTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.localUser.id = L"me";
        session.localUser.name = L"Me";
        session.localUser.userIndex = 1;
        session.AddLobbyUserRecord(7, L"ann", L"Ann");
        session.AddLobbyUserRecord(8, L"bob", L"Bob");
        session.AddLobbyUserRecord(1, L"me", L"Me");
    }
    void TearDown() override {
        for (CMessangeDlg *window : session.messengers)
            if (window)
                window->CloseOnShutdown();
    }
    int OpenWindows() const {
        int count = 0;
        for (CMessangeDlg *window : session.messengers)
            count += window && window->m_hWnd ? 1 : 0;
        return count;
    }
    NeighbourSession session;
};

// The history and the input take the main dialog's font (the rich edit's default face), the
// peer's name its own face at the thick size; the history holds a thousand of the longest lines.
TEST_F(MessengerTest, TheTextsTakeTheMainFontTheNameItsOwnAndTheHistoryRoomForItsLines) {
    classlib::UniqueFont mainFont(::CreateFontW(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                                0, 0, 0, 0, L"Courier New"));
    ASSERT_TRUE(mainFont);
    ::SendMessageW(session.window.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(mainFont.Get()), FALSE);
    session.DeliverToMessenger(3, 7, L"", FALSE);
    CMessangeDlg *window = session.messengers[0];
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->m_hWnd, nullptr);
    for (const int id : {IDC_MSG_HISTORY, IDC_MSG_INPUT}) {
        SCOPED_TRACE(id);
        CHARFORMAT2W format{};
        format.cbSize = sizeof(format);
        ::SendDlgItemMessageW(window->m_hWnd, id, EM_GETCHARFORMAT, SCF_DEFAULT,
                              reinterpret_cast<LPARAM>(&format));
        EXPECT_STREQ(format.szFaceName, L"Courier New");
    }
    LOGFONTW name{};
    const auto nameFont =
        reinterpret_cast<HFONT>(::SendDlgItemMessageW(window->m_hWnd, IDC_MSG_PEERNAME, WM_GETFONT, 0, 0));
    ASSERT_NE(nameFont, nullptr);
    ASSERT_NE(::GetObjectW(nameFont, sizeof(name), &name), 0);
    EXPECT_EQ(std::wstring(name.lfFaceName), session.LoadText(L"IDS_DEFAULT_FONT"));
    EXPECT_EQ(name.lfHeight, _wtoi(session.LoadText(L"IDS_THICK_FONTSIZE").c_str()));
    EXPECT_EQ(::SendDlgItemMessageW(window->m_hWnd, IDC_MSG_HISTORY, EM_GETLIMITTEXT, 0, 0),
              CMessangeDlg::kHistoryTextLimit);
}

TEST_F(MessengerTest, EachKindFindsOrCreatesTheWindowOfItsPeer) {
    session.inRoom = 1;
    session.roomIndex = 5;
    struct Step {
        const char *name;
        int kind;
        WORD user;
        const wchar_t *text;
        int slot;     // the slot expected to hold the peer's window, -1: none anywhere
        size_t lines; // lines of that window afterwards
        int windows;  // open message windows afterwards
    } steps[] = {
        {"a plain opening with no text creates the window and shows nothing", 3, 7, L"", 0, 0, 1},
        {"a message reaches the open window", 2, 7, L"hello", 0, 1, 1},
        {"another peer takes the next slot", 2, 8, L"hi", 1, 1, 2},
        {"an empty text still shows on an existing conversation", 5, 8, L"", 1, 2, 2},
        {"a stranger (neither lobby user nor participant) opens nothing", 2, 42, L"who", -1, 0, 2},
        {"a message from oneself opens nothing", 2, 1, L"echo", -1, 0, 2},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        session.DeliverToMessenger(s.kind, s.user, s.text, FALSE);
        EXPECT_EQ(OpenWindows(), s.windows);
        if (s.slot < 0)
            continue;
        CMessangeDlg *window = session.messengers[static_cast<size_t>(s.slot)];
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->peerIndex, s.user);
        EXPECT_EQ(window->lines.size(), s.lines);
        // A new window is told the room it opens in.
        EXPECT_EQ(window->room, 5);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, IDC_MSG_INVITE)));
    }
    CMessangeDlg *ann = session.messengers[0];
    EXPECT_EQ(WindowText(ann->m_hWnd), FillText(session.LoadText(L"IDS_MSG_MESSAGE"), {L"Ann"}));
    EXPECT_EQ(ItemText(ann->m_hWnd, IDC_MSG_HISTORY), L"hello\r\n");
    EXPECT_TRUE(::IsWindowVisible(ann->m_hWnd));
}

TEST_F(MessengerTest, APeerWhoseIndexChangedKeepsHisWindow) {
    session.DeliverToMessenger(2, 7, L"first", FALSE);
    // Ann logs in again and gets another user index.
    session.lobbyUsers.clear();
    session.AddLobbyUserRecord(9, L"ann", L"Ann");
    session.DeliverToMessenger(2, 9, L"second", FALSE);
    ASSERT_NE(session.messengers[0], nullptr);
    EXPECT_EQ(session.messengers[1], nullptr);
    EXPECT_EQ(session.messengers[0]->lines, (std::vector<std::wstring>{L"first", L"second"}));
    EXPECT_EQ(session.messengers[0]->peerIndex, 9);
    // The old index now finds nothing new: the conversation follows the id.
    session.DeliverToMessenger(2, 7, L"stale", FALSE);
    EXPECT_EQ(OpenWindows(), 1);
    EXPECT_EQ(session.messengers[0]->lines.size(), 2u);
}

TEST_F(MessengerTest, AParticipantOfClassFiveIsReachedWhenNotInTheLobby) {
    CRoomUserInfo store;
    S_ROOMUSERINFO guest;
    guest.userIndex = 30;
    guest.userClass = 15; // class 5
    guest.id = L"guest";
    guest.name = L"Guest";
    store.Add(guest);
    S_ROOMUSERINFO member = guest;
    member.userIndex = 31;
    member.userClass = 2;
    member.id = L"member";
    store.Add(member);
    session.roomUsers = &store;
    session.DeliverToMessenger(1, 30, L"from the guest", FALSE);
    session.DeliverToMessenger(1, 31, L"from a member", FALSE);
    EXPECT_EQ(OpenWindows(), 1);
    ASSERT_NE(session.messengers[0], nullptr);
    EXPECT_EQ(session.messengers[0]->peerId, L"guest");
    session.roomUsers = nullptr;
}

TEST_F(MessengerTest, FileOfferMarksThePendingOfferAndTheFileButtonFollowsKindsSevenAndNine) {
    session.offeredFileName = L"report.pdf";
    session.DeliverToMessenger(7, 7, L"offers a file", TRUE, TRUE, 4096);
    CMessangeDlg *window = session.messengers[0];
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->incomingOfferPending, TRUE);
    EXPECT_EQ(window->incomingSize, 4096u);
    EXPECT_EQ(window->incomingName, L"report.pdf");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, IDC_MSG_FILESEND)));
    session.DeliverToMessenger(9, 7, L"offer over", FALSE);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, IDC_MSG_FILESEND)));
}

TEST_F(MessengerTest, AnInvitationShowsNoEventButItsOutcome) {
    CRoomUserInfo store;
    S_ROOMUSERINFO inside;
    inside.channel = 3;
    inside.userIndex = 8;
    inside.id = L"bob";
    store.Add(inside);
    session.roomUsers = &store;
    session.inRoom = 1;
    session.roomIndex = 5;
    session.DeliverToMessenger(4, 7, L"ignored", FALSE); // Ann is outside the room, no connection
    session.DeliverToMessenger(4, 8, L"ignored", FALSE); // Bob takes part already
    ASSERT_NE(session.messengers[0], nullptr);
    ASSERT_NE(session.messengers[1], nullptr);
    // Nothing could be sent: no line claims it was.
    EXPECT_TRUE(session.messengers[0]->lines.empty());
    EXPECT_EQ(session.messengers[1]->lines,
              std::vector<std::wstring>{session.LoadText(L"IDS_MSG_INVITE_NON_YOUR")});
    session.roomUsers = nullptr;
}

TEST_F(MessengerTest, TheHundredSlotsOverflowWithTheOverflowText) {
    // Slots 0 to 98 are held by conversations of other peers; 99 is the last free one.
    for (uint16_t slot = 0; slot < 99; ++slot) {
        S_MESSAGEINFO peer;
        peer.slot = slot;
        peer.userIndex = static_cast<uint16_t>(1000 + slot);
        peer.id = L"peer" + std::to_wstring(slot);
        session.messengerPeers.push_back(peer);
    }
    session.DeliverToMessenger(3, 7, L"", FALSE);
    EXPECT_NE(session.messengers[99], nullptr);
    EXPECT_TRUE(session.modalTexts.empty());
    session.DeliverToMessenger(3, 8, L"", FALSE);
    EXPECT_EQ(OpenWindows(), 1);
    EXPECT_EQ(session.modalTexts, std::vector<std::wstring>{session.LoadText(L"IDS_MSG_MESSAGE_OVERFLOW")});
    EXPECT_FALSE(session.modalTexts[0].empty());
}

TEST_F(MessengerTest, WindowsAreToldTheRoomOnEntryAndLeaveAndAClosedWindowFreesItsSlot) {
    session.DeliverToMessenger(3, 7, L"", FALSE);
    CMessangeDlg *window = session.messengers[0];
    ASSERT_NE(window, nullptr);
    const HWND send = ::GetDlgItem(window->m_hWnd, IDC_MSG_INVITE);
    EXPECT_FALSE(::IsWindowEnabled(send)); // opened in the lobby
    EXPECT_EQ(window->room, CMessangeDlg::kNoRoom);

    session.inRoom = 1;
    session.roomIndex = 12;
    session.TellMessengersRoom();
    EXPECT_TRUE(::IsWindowEnabled(send));
    EXPECT_EQ(window->room, 12);

    session.LeaveRoom(0);
    EXPECT_FALSE(::IsWindowEnabled(send));
    EXPECT_EQ(window->room, CMessangeDlg::kNoRoom);

    // The user closes the window: it goes with its object, and the slot is free again.
    ::SendMessageW(window->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(session.messengers[0], nullptr);
    EXPECT_TRUE(session.messengerPeers.empty());
    session.DeliverToMessenger(3, 8, L"", FALSE);
    ASSERT_NE(session.messengers[0], nullptr);
    EXPECT_EQ(session.messengers[0]->peerId, L"bob");
}

// The peer offers the file (622) and the Yes link is taken: the window then holds the file open.
CMessangeDlg *AcceptOffer(NeighbourSession &session, const std::u16string &name, uint32_t size) {
    session.offeredFileName.clear();
    const wire::Bytes offer = wire::body::FileOffer(7, 1, name, size);
    session.OnPeerMessage(wire::INFO_MSG_FILE, offer.data(), static_cast<uint32_t>(offer.size()), 0);
    CMessangeDlg *window = session.messengers[0];
    if (window && window->IsLinkShown(CMessangeDlg::kOfferLinks))
        window->OnLinkClicked(window->LinkRange(CMessangeDlg::kOfferLinks, 0));
    return window;
}

TEST_F(MessengerTest, ReceivedFileCompletesAtItsSizeOrEndsAsCancelled) {
    testsupport::TempFolder folder;
    session.savePath = folder.Path();
    CMessangeDlg *window = AcceptOffer(session, u"in.bin", 10);
    ASSERT_NE(window, nullptr);
    const std::wstring path = folder.File(L"in.bin");
    EXPECT_EQ(window->receivePath, path);
    window->WriteReceivedFileData("abcd", 4);
    EXPECT_EQ(window->received, 4u);
    // A block past the announced size is cut at it.
    window->WriteReceivedFileData("efghijklmn", 10);
    EXPECT_EQ(window->received, 10u);
    EXPECT_EQ(testsupport::ReadFileBytes(path), "abcdefghij");
    // Data after completion goes nowhere.
    window->WriteReceivedFileData("zz", 2);
    EXPECT_EQ(testsupport::ReadFileBytes(path), "abcdefghij");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return window->fileSendEnabled && !window->receiving; }, 3000));

    // The peer cancels the next one: the partial file goes and the peer's cancel is shown.
    window = AcceptOffer(session, u"second.bin", 100);
    window->WriteReceivedFileData("abcd", 4);
    ASSERT_TRUE(testsupport::WriteFileBytes(folder.File(L"marker"), ""));
    const wire::Bytes refuse = wire::body::FileAnswer(7, 1, 0);
    session.OnPeerMessage(wire::INFO_MSG_FILE_ANSWER, refuse.data(), static_cast<uint32_t>(refuse.size()), 0);
    EXPECT_FALSE(window->cancel);
    EXPECT_EQ(window->lines.back(), FillText(session.LoadText(L"IDS_MSG_FILETRANS_CANCEL_ORDER"), {L"Ann"}));
    EXPECT_EQ(testsupport::FolderEntries(folder.Path()), (std::vector<std::wstring>{L"in.bin", L"marker"}));
}

// A file received under a name the save folder already holds leaves the stored file as it was
// and takes "name(1).ext"; a device name is refused with a logged error and makes no file.
TEST_F(MessengerTest, ReceivedFileNeverReplacesAStoredFileAndRefusesDeviceNames) {
    testsupport::TempFolder logFolder, saveFolder;
    session.savePath = saveFolder.Path();
    ClientLog log(logFolder.Path(), [] { return SYSTEMTIME{2026, 12, 4, 17, 10, 0, 0, 0}; });
    ASSERT_TRUE(log.Start(L"people", L"INFO|ERROR|DEBUG"));
    g_pClientLog = &log;
    struct Unhook {
        ~Unhook() { g_pClientLog = nullptr; }
    } unhook;
    ASSERT_TRUE(testsupport::WriteFileBytes(saveFolder.File(L"photo.jpg"), "first"));

    CMessangeDlg *window = AcceptOffer(session, u"C:\\Users\\ann\\photo.jpg", 6);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->receivePath, saveFolder.File(L"photo(1).jpg"));
    window->WriteReceivedFileData("second", 6);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return window->fileSendEnabled && !window->receiving; }, 3000));
    AcceptOffer(session, u"CON.txt", 4);
    window->WriteReceivedFileData("lost", 4); // nothing open: dropped

    g_pClientLog = nullptr;
    log.Stop();
    EXPECT_EQ(testsupport::FolderEntries(saveFolder.Path()),
              (std::vector<std::wstring>{L"photo(1).jpg", L"photo.jpg"}));
    EXPECT_EQ(testsupport::ReadFileBytes(saveFolder.File(L"photo.jpg")), "first");
    EXPECT_EQ(testsupport::ReadFileBytes(saveFolder.File(L"photo(1).jpg")), "second");
    const std::string logged = testsupport::ReadFileBytes(logFolder.File(L"Log\\people_20261217.log"));
    EXPECT_NE(logged.find("unusable file name \"CON.txt\""), std::string::npos) << logged;
}

} // namespace

// End to end: the real Velmora.exe joined as chief in a room of its own on the stand-in server.
// F12 posted to the room's bar opens the property dialog, whose new title and a changed right
// put 370 then 420 on the server, and F12 or Esc in the dialog closes it; the dial pad's phone
// book, given an entry on its add-number panel, is saved with 910 when the pad closes. The
// room's pages name the entered room's code.
#include "ClientFixture.h"

#include "Lobby.h"
#include "Rooms.h"

#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"

#include <commctrl.h>

#include <gtest/gtest.h>

namespace {
constexpr DWORD kTimeout = 30000;

class RoomPropsClient : public RealClientTest {
protected:
    void SetUp() override {
        RealClientTest::SetUp();
        if (HasFatalFailure())
            return;
        lobby.Install();
        rooms.Install();
    }
    std::string Log() { return ClientProcess::ReadTodaysLog(program.Path()); }
    void EnterOwnRoom() {
        const HWND main = LogIn(kTimeout);
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(OpenRoom(main, L"2\nP-1\nProps room\n", kTimeout)) << Log();
        // The bar (its File button 1376) and the frame (its page edit 1024).
        ASSERT_TRUE(page.WaitFor([&] { return (bar = Holder(1376)) != nullptr; }, kTimeout)) << Log();
        ASSERT_TRUE(page.WaitFor([&] { return (frame = Holder(1024)) != nullptr; }, kTimeout)) << Log();
    }
    HWND Holder(int control) {
        const HWND found = ClientProcess::FindControl(client.Id(), control);
        return found ? ::GetParent(found) : nullptr;
    }
    // The bodies the client sent with these codes, in the order they came.
    std::vector<standin::ServerPacket> SentOf(std::initializer_list<uint16_t> codes) {
        std::vector<standin::ServerPacket> sent;
        for (const standin::ServerPacket &p : server.Received())
            for (uint16_t code : codes)
                if (p.code == code)
                    sent.push_back(p);
        return sent;
    }

    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
    HWND bar = nullptr;
    HWND frame = nullptr;
};

TEST_F(RoomPropsClient, F12OpensThePropertiesWhoseNewTitlePuts370Then420) {
    EnterOwnRoom();
    if (HasFatalFailure())
        return;
    ::PostMessageW(bar, WM_KEYDOWN, VK_F12, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(page.WaitFor([&] { return (dialog = Holder(1518)) != nullptr && ::IsWindowVisible(dialog); },
                             kTimeout))
        << Log();
    const HWND title = ::GetDlgItem(dialog, 1051);
    ASSERT_NE(title, nullptr);
    ::SendMessageW(title, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Weekly review"));
    const HWND draw = ::GetDlgItem(dialog, 1243);
    const LRESULT drawn = ::SendMessageW(draw, BM_GETCHECK, 0, 0);
    ::SendMessageW(draw, BM_SETCHECK, drawn == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(page.WaitFor([&] { return server.CountOf(wire::CMD_CONF_ROOMRIGHT) == 1; }, kTimeout))
        << Log();
    const auto sent = SentOf({wire::CMD_CONF_CHGINFO, wire::CMD_CONF_ROOMRIGHT});
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[0].code, wire::CMD_CONF_CHGINFO);
    ASSERT_EQ(sent[0].body.size(), 674u);
    EXPECT_EQ(standin::TextField(sent[0].body, 418, 128), u"Weekly review");
    ASSERT_EQ(sent[1].body.size(), 26u);
    EXPECT_EQ((wire::LoadLE32(sent[1].body.data() + 14) >> 21) & 1u, drawn == BST_CHECKED ? 0u : 1u);
    EXPECT_TRUE(page.WaitFor([&] { return !::IsWindow(dialog); }, kTimeout)) << "OK closes the dialog";
}

// In the dialog F12 is still the room's key and closes it again; Esc is the dialog's own and
// cancels it. Neither sends anything.
TEST_F(RoomPropsClient, F12AndEscInThePropertyDialogCloseItWithoutSending) {
    EnterOwnRoom();
    if (HasFatalFailure())
        return;
    for (const WPARAM key : {WPARAM{VK_F12}, WPARAM{VK_ESCAPE}}) {
        SCOPED_TRACE(key);
        ::PostMessageW(bar, WM_KEYDOWN, VK_F12, 0);
        HWND dialog = nullptr;
        ASSERT_TRUE(page.WaitFor(
            [&] { return (dialog = Holder(1518)) != nullptr && ::IsWindowVisible(dialog); }, kTimeout))
            << Log();
        ::PostMessageW(::GetDlgItem(dialog, 1051), WM_KEYDOWN, key, 0);
        EXPECT_TRUE(page.WaitFor([&] { return !::IsWindow(dialog); }, kTimeout)) << Log();
    }
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_CHGINFO) + server.CountOf(wire::CMD_CONF_ROOMRIGHT), 0u);
}

TEST_F(RoomPropsClient, AnEntryAddedToThePhoneBookIsSavedWhenTheDialPadCloses) {
    EnterOwnRoom();
    if (HasFatalFailure())
        return;
    ::PostMessageW(frame, 0xFD3, 0, 0); // WM_ROOM_CALLDLG: open the dial pad
    HWND pad = nullptr;
    ASSERT_TRUE(
        page.WaitFor([&] { return (pad = Holder(10075)) != nullptr && ::IsWindowVisible(pad); }, kTimeout))
        << Log();
    // The phone-book tab opens the add-number panel (its name edit 1120).
    const HWND tab = ::GetDlgItem(pad, 10079);
    ::PostMessageW(tab, BM_CLICK, 0, 0);
    HWND panel = nullptr;
    ASSERT_TRUE(
        page.WaitFor([&] { return (panel = Holder(1120)) != nullptr && ::IsWindowVisible(panel); }, kTimeout))
        << Log();
    ::SendMessageW(::GetDlgItem(panel, 1120), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Home"));
    ::SendMessageW(::GetDlgItem(panel, 1459), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"02-123-4567"));
    ::PostMessageW(::GetDlgItem(panel, 1455), BM_CLICK, 0, 0);
    const HWND list = ::GetDlgItem(pad, 1454);
    ASSERT_TRUE(page.WaitFor([&] { return ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 1; }, kTimeout))
        << Log();
    ::PostMessageW(::GetDlgItem(pad, 20004), BM_CLICK, 0, 0);
    ASSERT_TRUE(page.WaitFor([&] { return server.CountOf(wire::CMD_PRIVATE_SAVEDATA) == 1; }, kTimeout))
        << Log();
    const auto saved = SentOf({wire::CMD_PRIVATE_SAVEDATA});
    ASSERT_EQ(saved.size(), 1u);
    const std::u16string line = u"Home = 0;02-123-4567\n";
    ASSERT_EQ(saved[0].body.size(), 4 + 2 * (line.size() + 1));
    EXPECT_EQ(wire::LoadLE16(saved[0].body.data()), 2u);
    EXPECT_EQ(standin::TextField(saved[0].body, 4, line.size() + 1), line);
    EXPECT_TRUE(page.WaitFor([&] { return !::IsWindow(pad); }, kTimeout));
}

TEST_F(RoomPropsClient, TheInvitationPageNamesTheEnteredRoomsCode) {
    const std::wstring journal = program.Path() + L"\\browser.journal";
    client.SetEnvironment(L"VELMORA_STANDIN_JOURNAL", journal);
    EnterOwnRoom();
    if (HasFatalFailure())
        return;
    ::PostMessageW(frame, 0xFD4, 0, 0); // WM_ROOM_SHOWINVITE
    const std::string address = "/invite/invite.asp?confcode=P-1&roomindex=";
    std::string written;
    EXPECT_TRUE(page.WaitFor(
        [&] { return (written = testsupport::ReadFileBytes(journal)).find(address) != std::string::npos; },
        kTimeout))
        << written;
}

} // namespace

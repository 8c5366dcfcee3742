// End to end: the real Velmora.exe in a room of its own with a scripted second participant on
// the stand-in server. The participant list's call item opens the dial pad, whose digit keys
// and call button put 800 on the server and whose hang-up puts 810; the talk item of the
// participant's video pane puts his rights (410).
#include "ClientFixture.h"

#include "Lobby.h"
#include "Rooms.h"

#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"

#include <commctrl.h>

#include <gtest/gtest.h>

namespace {
constexpr DWORD kTimeout = 30000;
constexpr uint16_t kPeer = 9;

struct ChildSearch {
    int id;
    int siblingId; // a control the found one's parent must also hold; 0 for none
    HWND found;
};
BOOL CALLBACK FindChild(HWND hwnd, LPARAM param) {
    auto *s = reinterpret_cast<ChildSearch *>(param);
    if (::GetDlgCtrlID(hwnd) == s->id && (!s->siblingId || ::GetDlgItem(::GetParent(hwnd), s->siblingId))) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}
struct TopSearch {
    DWORD process;
    ChildSearch child;
};
BOOL CALLBACK FindInTopLevel(HWND hwnd, LPARAM param) {
    auto *s = reinterpret_cast<TopSearch *>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid != s->process)
        return TRUE;
    ::EnumChildWindows(hwnd, &FindChild, reinterpret_cast<LPARAM>(&s->child));
    return s->child.found == nullptr;
}
// A control of the process by its id, inside a dialog that also holds the sibling control.
HWND FindControl(DWORD process, int id, int siblingId) {
    TopSearch s{process, {id, siblingId, nullptr}};
    ::EnumWindows(&FindInTopLevel, reinterpret_cast<LPARAM>(&s));
    return s.child.found;
}

class ParticipantActions : public RealClientTest {
protected:
    void SetUp() override {
        RealClientTest::SetUp();
        if (HasFatalFailure())
            return;
        lobby.Install();
        rooms.Install();
    }
    std::string Log() { return ClientProcess::ReadTodaysLog(program.Path()); }
    void EnterRoomWithParticipant() {
        ASSERT_TRUE(client.Start(program.Path(), Login()));
        ASSERT_TRUE(page.WaitFor(
            [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 242) > 0; }, kTimeout));
        main = client.WaitForWindow(L"Velmora", kTimeout);
        ASSERT_NE(main, nullptr);
        page.SendCommand(main, 400, L"2\nP-1\nPeople room\n");
        ASSERT_TRUE(page.WaitFor(
            [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 321) > 0; }, kTimeout))
            << Log();
        const auto snapshot = rooms.Snapshot();
        ASSERT_EQ(snapshot.size(), 1u);
        roomIndex = snapshot[0].roomIndex;
        peerChannel = rooms.AddTestMember(roomIndex, {kPeer, 0, 0, u"bo", u"Bo Lind"});
        ASSERT_NE(peerChannel, 0xFFFF);
        ASSERT_TRUE(
            page.WaitFor([&] { return (list = FindControl(client.Id(), 1000, 1409)) != nullptr; }, kTimeout));
        ASSERT_TRUE(page.WaitFor([&] { return ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 2; }, kTimeout))
            << Log();
    }

    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
    HWND main = nullptr;
    HWND list = nullptr;
    uint16_t roomIndex = 0;
    uint16_t peerChannel = 0xFFFF;
};

TEST_F(ParticipantActions, TheCallItemOpensTheDialPadThatDialsAndHangsUp) {
    EnterRoomWithParticipant();
    if (HasFatalFailure())
        return;
    ::PostMessageW(::GetParent(list), WM_COMMAND, 1155, 0);
    HWND pad = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            const HWND key = FindControl(client.Id(), 10070, 10075);
            pad = key ? ::GetParent(key) : nullptr;
            return pad && ::IsWindowVisible(pad);
        },
        kTimeout))
        << Log();
    for (const wchar_t *c = L"0212345678"; *c; ++c)
        ::PostMessageW(::GetDlgItem(pad, 10056 + (*c - L'0')), BM_CLICK, 0, 0);
    ASSERT_TRUE(page.WaitFor(
        [&] { return ClientProcess::WindowText(::GetDlgItem(pad, 10075)) == L"02-1234-5678"; }, kTimeout));
    ::PostMessageW(::GetDlgItem(pad, 10070), BM_CLICK, 0, 0);
    standin::ServerPacket call;
    ASSERT_TRUE(page.WaitFor([&] { return server.CountOf(wire::CMD_PHONE_CALL) == 1; }, kTimeout)) << Log();
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_PHONE_CALL, 0, &call));
    ASSERT_EQ(call.body.size(), 132u);
    EXPECT_EQ(wire::LoadLE32(call.body.data()), 0x11u); // a phone number, voice
    EXPECT_EQ(standin::TextField(call.body, 4, 64), u"0212345678");
    ASSERT_TRUE(page.WaitFor([&] { return ::IsWindowVisible(::GetDlgItem(pad, 11158)) != FALSE; }, kTimeout));
    ::PostMessageW(::GetDlgItem(pad, 11158), BM_CLICK, 0, 0);
    EXPECT_TRUE(page.WaitFor([&] { return server.CountOf(wire::CMD_PHONE_HANGUP) == 1; }, kTimeout)) << Log();
}

TEST_F(ParticipantActions, TheVideoPanesTalkItemSendsThePanesParticipantsRights) {
    EnterRoomWithParticipant();
    if (HasFatalFailure())
        return;
    HWND pane = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            return (pane = ClientProcess::FindWindowWithText(
                        client.Id(), L"RVideo" + std::to_wstring(peerChannel), true)) != nullptr;
        },
        kTimeout))
        << Log();
    ::PostMessageW(pane, WM_COMMAND, 32774, 0);
    ASSERT_TRUE(page.WaitFor([&] { return server.CountOf(wire::CMD_CONF_USERRIGHT) == 1; }, kTimeout))
        << Log();
    standin::ServerPacket rights;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_USERRIGHT, 0, &rights));
    ASSERT_EQ(rights.body.size(), 4u);
    const uint32_t word = wire::LoadLE32(rights.body.data());
    EXPECT_EQ(word & 0xFFFFu, peerChannel); // the pane's participant, though no list row is selected
}

} // namespace

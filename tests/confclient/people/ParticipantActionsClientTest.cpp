// End to end: the real Velmora.exe in a room of its own with a scripted second participant on
// the stand-in server. The participant list's call item opens the dial pad, whose digit keys
// and call button put 800 on the server and whose hang-up puts 810; the talk item of the
// participant's video pane puts his rights (410).
#include "ParticipantRoomFixture.h"

#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"

#include <gtest/gtest.h>

namespace {
using namespace people_e2e;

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

// The session answers what its connection asks: the chat colour of 460, the rights flag in bit
// 23 of 420 and the room control window's network lamp come from the session's own state, as the
// stand-in server records them over a real loopback connection.
#include "ConnectedRoomFixture.h"

#include "net/VLInterface.h"
#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace roomtest;

namespace {

class SessionAsHost : public ConnectedRoomFixture {
protected:
    void SendRights() { conn->SendRoomRights(1, 1, 1, 1, 0, 5, 0, 0, 0, 0, 1, 20, 0, 0, 0, 0, 0, 0, 1); }
    uint32_t LastRightsWord() {
        uint32_t word = 0;
        for (const standin::ServerPacket &p : server.Received())
            if (p.code == wire::CMD_CONF_ROOMRIGHT && p.body.size() >= 18)
                word = wire::LoadLE32(p.body.data() + 14);
        return word;
    }
};

TEST_F(SessionAsHost, TheServerRecordsTheSessionsColourRightsAndNetworkState) {
    CreateRoom();
    // The lamp shows a congested network; the first packet finds the queues short.
    ::SendMessageW(ctrl->m_hWnd, WM_NETWORK_STATE, 2, 0);
    ASSERT_EQ(ctrl->lastNetworkState, 2);
    session->chatColour = {0x11, 0x22, 0x33};
    session->framerateChangeAllowed = 1;
    Connect();
    EXPECT_TRUE(PumpUntil([&] { return ctrl->lastNetworkState == 1; }, 5000)) << "network good again";

    conn->SendChatText(L"hello");
    standin::ServerPacket chat;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_CHAT, 5000, &chat));
    ASSERT_GE(chat.body.size(), 8u);
    EXPECT_EQ(wire::LoadLE32(chat.body.data() + 4), 0x00332211u);

    SendRights();
    ASSERT_TRUE(PumpUntil([&] { return server.CountOf(wire::CMD_CONF_ROOMRIGHT) == 1; }, 5000));
    EXPECT_TRUE(LastRightsWord() & (1u << 23));
    session->framerateChangeAllowed = 0;
    SendRights();
    ASSERT_TRUE(PumpUntil([&] { return server.CountOf(wire::CMD_CONF_ROOMRIGHT) == 2; }, 5000));
    EXPECT_FALSE(LastRightsWord() & (1u << 23));
}

// The send thread's notices of packets written to the socket reach the room: a board packet the
// room board takes back, a push chunk the control window counts.
TEST_F(SessionAsHost, SentBoardAndPushPacketsReachTheRoomBoardAndThePush) {
    CreateRoom();
    ASSERT_TRUE(frame->board.HasControl());
    // The main dialog hands these notices to the session as they come.
    notify.onMessage = [this](UINT msg, WPARAM code, LPARAM) {
        if (msg != WM_PACKET_SENT)
            return;
        // The window has taken the notice over; its record holds what the notice carried.
        const nettest::WindowMessage &m = notify.Messages().back();
        session->OnPacketSent(PacketSentNotice{static_cast<uint16_t>(code), m.extra, m.dataBytes, m.data});
    };
    Connect();
    ClearJournal(frame->board);
    const std::vector<BYTE> board(24, 0x5A);
    conn->SendBoardData(board.data(), static_cast<UINT>(board.size()), 1);
    EXPECT_TRUE(PumpUntil([&] { return Journal(frame->board).find(L"18:") != std::wstring::npos; }, 5000))
        << testing::PrintToString(Journal(frame->board));

    const std::vector<BYTE> chunk(100, 0x42);
    conn->SendPushFileData(2, chunk.data(), static_cast<UINT>(chunk.size()));
    // No push of its own runs: the window hears of the chunk and leaves it uncounted.
    EXPECT_TRUE(PumpUntil(
        [&] {
            return LogSoFar().find("OnPushDataSent] 100 bytes sent with no push running") !=
                   std::string::npos;
        },
        5000))
        << LogText();
    EXPECT_EQ(ctrl->pushSent, 0);
}

TEST_F(SessionAsHost, TheProgramsVersionIsOneNumberOfItsFourParts) {
    std::wstring dotted, digits;
    ASSERT_TRUE(IConfDlg::GetFileVersionText(testsupport::BinFolder() + L"\\Velmora.exe", TRUE, dotted));
    ASSERT_TRUE(IConfDlg::GetFileVersionText(testsupport::BinFolder() + L"\\Velmora.exe", FALSE, digits));
    EXPECT_EQ(dotted, L"5.7.8.6");
    EXPECT_EQ(digits, L"5786");
}

} // namespace

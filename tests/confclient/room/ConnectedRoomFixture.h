// A room fixture whose session has a real connection to the in-process stand-in server, as the
// main dialog's session has once it is connected: the server records what the session sends.
#pragma once

#include "ConfServer.h"
#include "NetFixture.h"
#include "RoomFixture.h"

#include "net/VLInterface.h"
#include "net/wire/ProtocolCodes.h"

namespace roomtest {

class ConnectedRoomFixture : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        if (conn) {
            session->conn = nullptr;
            conn.reset();
        }
        server.Stop();
        RoomFixture::TearDown();
    }
    // Connects, waits for the server's keys and puts the connection in the room on the channel.
    void Connect(WORD channel = 2, WORD roomIndex = 3) {
        conn = CVLInterface::Ptr(new CVLInterface(session.get(), notify.Hwnd(), &nettest::VoiceCallback));
        ASSERT_TRUE(conn->Connect(L"127.0.0.1", server.Port()));
        ASSERT_TRUE(nettest::PumpUntil(
            [&] { return notify.Find(WM_LOBBY_MESSAGE, wire::ACK_SEED_KEY) != nullptr; }, 5000));
        session->conn = conn.get();
        conn->SetRoomChannel(channel, roomIndex);
    }

    standin::ConfServer server;
    nettest::NotifyWindow notify;
    CVLInterface::Ptr conn;
};

} // namespace roomtest

// A room fixture whose session has a real connection to the in-process stand-in server, as the
// main dialog's session has once it is connected: the server records what the session sends.
#pragma once

#include "ConfServer.h"
#include "NetFixture.h"
#include "RoomFixture.h"

#include "net/VLInterface.h"
#include "net/NetMessages.h"
#include "net/wire/ProtocolCodes.h"

#include <string>
#include <vector>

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

// A connected room fixture whose session is logged in as "me" (user index 11) under its own
// application key, with the layout loaded, and hands conference messages to the dispatch.
class DispatchFixture : public ConnectedRoomFixture {
protected:
    explicit DispatchFixture(const wchar_t *app) : appName(app) {}
    void SetUp() override {
        ConnectedRoomFixture::SetUp();
        ::RegDeleteTreeW(HKEY_CURRENT_USER, AppKey().c_str());
        session->appName = appName;
        ASSERT_TRUE(session->LoadLayoutIni());
        session->localUser.id = L"me";
        session->localUser.name = L"Me";
        session->localUser.userIndex = 11;
        session->sessionStarted = 1;
        Connect(0xFFFF, 0xFFFF);
    }
    void TearDown() override {
        if (session->roomFrame || session->inRoom)
            session->LeaveRoom(0);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, AppKey().c_str());
        ConnectedRoomFixture::TearDown();
    }
    std::wstring AppKey() const { return std::wstring(L"Software\\BrenloSoft\\") + appName; }
    void Message(uint32_t code, std::vector<uint8_t> body, uint32_t extra = 0) {
        S_SERVERMSG msg{extra, body.empty() ? nullptr : body.data(), static_cast<uint32_t>(body.size())};
        session->OnConfMessage(code, reinterpret_cast<LPARAM>(&msg));
    }

    const wchar_t *appName;
};

} // namespace roomtest

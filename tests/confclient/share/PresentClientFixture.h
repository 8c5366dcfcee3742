// The real Velmora.exe in a room of its own opening on the in-process stand-in server, with the
// participant "Bo Lind" beside it, driven from outside by posted commands and keys.
#pragma once

#include "ClientFixture.h"
#include "Lobby.h"
#include "Rooms.h"

#include "net/wire/WireBytes.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace presentclient {

inline constexpr DWORD kTimeout = 20000;
inline constexpr int kBarLayoutButton = 1364, kFrameBoard = 1023;
inline constexpr uint16_t kCmdConfType = 380, kCmdViewMode = 430, kCmdShareDesktop = 710;
inline constexpr uint16_t kInfoShareDesktop = 712;
inline constexpr uint16_t kPeer = 9;
inline constexpr int kParticipantList = 1000, kParticipantListMark = 1409;

class PresentClient : public RealClientTest {
protected:
    void SetUp() override {
        RealClientTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const wchar_t *name : {L"Sharer.exe", L"Viewer.exe"})
            ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BinFolder() + L"\\" + name,
                                                program.Path() + L"\\" + name));
        lobby.Install();
        rooms.Install();
    }
    std::string Log() { return ClientProcess::ReadTodaysLog(program.Path()); }
    std::string Journal(const wchar_t *name) {
        std::ifstream in(std::string(program.Path().begin(), program.Path().end()) + "\\" +
                             std::string(name, name + ::wcslen(name)) + ".journal",
                         std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The room's options: allowed types {type, seats} and the presenter mode.
    void SetRoomOptions(std::initializer_list<std::pair<uint16_t, uint16_t>> types, uint32_t presenterMode) {
        std::vector<uint8_t> options = server.OptionsRecord();
        size_t i = 0;
        for (const auto &[type, seats] : types) {
            wire::StoreLE16(options.data() + 62 + 6 * i, type);
            wire::StoreLE16(options.data() + 64 + 6 * i, seats);
            ++i;
        }
        wire::StoreLE32(options.data() + 20,
                        (wire::LoadLE32(options.data() + 20) & ~(3u << 6)) | presenterMode << 6);
        server.SetOptionsRecord(options);
    }

    // Logged in, in a room of its own opening with the participant "Bo Lind"; the page's option
    // keys ("key\nvalue\n") are given before the room is opened.
    void EnterRoom(std::initializer_list<const wchar_t *> optionKeys = {}) {
        main = LogIn(kTimeout);
        ASSERT_NE(main, nullptr) << Log();
        for (const wchar_t *key : optionKeys)
            page.SendCommand(main, 417, key);
        ASSERT_TRUE(OpenRoom(main, L"2\nR-1\nPresent room\n", kTimeout)) << Log();
        const auto snapshot = rooms.Snapshot();
        ASSERT_EQ(snapshot.size(), 1u);
        roomIndex = snapshot[0].roomIndex;
        peerChannel = rooms.AddTestMember(roomIndex, {kPeer, 0, 0, u"bo", u"Bo Lind"});
        ASSERT_NE(peerChannel, 0xFFFF);
        // Bo Lind is in the client's participant list (list 1000 beside 1409) before anything
        // that counts the participants is asked.
        HWND listPane = nullptr;
        ASSERT_TRUE(page.WaitFor(
            [&] {
                return (listPane = ClientProcess::FindControl(client.Id(), kParticipantListMark)) != nullptr;
            },
            kTimeout));
        const HWND list = ::GetDlgItem(::GetParent(listPane), kParticipantList);
        ASSERT_TRUE(page.WaitFor([&] { return ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 2; }, kTimeout))
            << Log();
        const auto own = server.UserOf(server.LatestClient());
        ASSERT_TRUE(own.has_value());
        ownIndex = own->index;
        bar = ClientProcess::FindHolderOf(client.Id(), kBarLayoutButton);
        ASSERT_NE(bar, nullptr);
        frame = ClientProcess::FindHolderOf(client.Id(), kFrameBoard);
        ASSERT_NE(frame, nullptr);
    }

    // The popup menu the client opened, once it shows.
    HWND WaitForPopupMenu() {
        HWND menu = nullptr;
        page.WaitFor(
            [&] {
                menu = ClientProcess::FindWindowOf(client.Id(), L"#32768", L"");
                return menu && ::IsWindowVisible(menu);
            },
            kTimeout);
        return menu;
    }
    void Keys(HWND window, std::initializer_list<WPARAM> keys) {
        for (WPARAM key : keys) {
            ::PostMessageW(window, WM_KEYDOWN, key, 0);
            ::PostMessageW(window, WM_KEYUP, key, 0xC0000000);
        }
    }

    standin::Lobby lobby{server};
    standin::Rooms rooms{server, &lobby};
    HWND main = nullptr, bar = nullptr, frame = nullptr;
    uint16_t ownIndex = 0, roomIndex = 0, peerChannel = 0xFFFF;
};

} // namespace presentclient

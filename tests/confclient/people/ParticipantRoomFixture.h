// The real Velmora.exe in a room of its own, with a scripted second participant ("Bo Lind") on
// the in-process stand-in server and the participant list's rows both shown.
#pragma once

#include "ClientFixture.h"

#include "Lobby.h"
#include "Rooms.h"

#include <commctrl.h>

#include <gtest/gtest.h>

namespace people_e2e {
constexpr DWORD kTimeout = 30000;
constexpr uint16_t kPeer = 9;

struct ChildSearch {
    int id;
    int siblingId; // a control the found one's parent must also hold; 0 for none
    HWND found;
};
inline BOOL CALLBACK FindChild(HWND hwnd, LPARAM param) {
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
inline BOOL CALLBACK FindInTopLevel(HWND hwnd, LPARAM param) {
    auto *s = reinterpret_cast<TopSearch *>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid != s->process)
        return TRUE;
    ::EnumChildWindows(hwnd, &FindChild, reinterpret_cast<LPARAM>(&s->child));
    return s->child.found == nullptr;
}
// A control of the process by its id, inside a dialog that also holds the sibling control.
inline HWND FindControl(DWORD process, int id, int siblingId) {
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
        main = LogIn(kTimeout);
        ASSERT_NE(main, nullptr) << Log();
        ASSERT_TRUE(OpenRoom(main, L"2\nP-1\nPeople room\n", kTimeout)) << Log();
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

} // namespace people_e2e

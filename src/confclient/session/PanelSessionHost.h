// The session's side of the control-panel server: every read of the session and every change
// the panel's command thread asks for runs on the user-interface thread, handed over by a
// bounded synchronous message, so the command thread never races the session's own changes.
// Owned by the session next to its panel server, which it outlives.
#pragma once

#include "classlib/Lock.h"
#include "net/PanelHost.h"

#include <functional>
#include <map>
#include <set>

class IConfDlg;

class CPanelSessionHost final : public IPanelHost {
public:
    // wParam of the control-agent message that runs a hand-over on the user-interface thread;
    // lParam is the hand-over's number, never an address: a message from elsewhere that names
    // no waiting hand-over does nothing.
    static constexpr WPARAM kRunOnSessionThread = 0x5100;

    explicit CPanelSessionHost(IConfDlg &session);

    PanelSessionView ReadSession() override;
    bool LobbyUserExists(uint16_t userIndex) override;
    std::vector<wire::PanelListEntry> Conferences() override;
    std::vector<wire::PanelListEntry> LobbyUsers(const std::wstring &idFilter) override;
    void PostRequest(WPARAM request, LPARAM value) override;
    void SetPendingConfCode(const std::wstring &code) override;
    void SetCrossbarPin(uint8_t pin) override;
    void Invite(uint16_t roomIndex, uint16_t userIndex) override;
    void PostToRoomFrame(UINT message, WPARAM wParam) override;
    BOOL PowerOff() override;

    // On the user-interface thread: runs the waiting hand-over of that number; false when none.
    bool RunHandOver(LPARAM number);

private:
    // Runs work on the session's thread and waits for it (at most a few seconds); false when
    // the main window could not take it.
    bool OnSessionThread(const std::function<void()> &work);

    IConfDlg &session;
    classlib::CriticalSection handOverLock;
    std::map<LPARAM, const std::function<void()> *> handOvers;
    std::set<LPARAM> finished;
    LPARAM nextHandOver = 1;
};

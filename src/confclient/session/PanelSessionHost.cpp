// The session's side of the control-panel server.
#include "PanelSessionHost.h"

#include "ConfClientDlg.h"

#include "board/WhiteBoardDlg.h"
#include "people/CallToHTerminal.h"

#include "net/RegistryHelpers.h"
#include "net/VLControl.h"
#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include <cwctype>

namespace {
// Bounds the wait for the window to answer, not the work itself: once the work has started,
// OnSessionThread waits for its end however long it takes.
constexpr UINT kHandOverMs = 5000;

UINT ControlAgentMessage() {
    // Windows gives the same number for the same string, so sender and window agree on it; the
    // static keeps it after the first call.
    static const UINT message = ::RegisterWindowMessageW(kControlAgentMessage);
    return message;
}
} // namespace

CPanelSessionHost::CPanelSessionHost(IConfDlg &owner) : session(owner) {}

// Publishes a pointer to work under a fresh number and sends that number to the main window, where
// RunHandOver looks it up. The callers' lambdas capture locals by reference, so this must not
// return while the work could still run.
bool CPanelSessionHost::OnSessionThread(const std::function<void()> &work) {
    const HWND main = session.MainWindow();
    if (!main)
        return false;
    // Already on the window's thread the work runs directly, with no number, message or time
    // limit.
    if (::GetWindowThreadProcessId(main, nullptr) == ::GetCurrentThreadId()) {
        work();
        return true;
    }
    LPARAM number = 0;
    {
        classlib::ScopedLock lock(handOverLock);
        number = nextHandOver++;
        handOvers[number] = &work;
    }
    DWORD_PTR result = 0;
    const bool sent = ::SendMessageTimeoutW(main, ControlAgentMessage(), kRunOnSessionThread, number,
                                            SMTO_NORMAL, kHandOverMs, &result) != 0;
    bool ran = false;
    bool started = false;
    {
        // Taken back under the lock: after this the window can no longer start it.
        classlib::ScopedLock lock(handOverLock);
        // If erase removes the entry, RunHandOver has not taken it and no longer can. If it
        // removes nothing, the work has been taken: number 7 gone from handOvers means that 7 is
        // running or done, whatever the send reported.
        started = handOvers.erase(number) == 0;
    }
    // Started but not answered in time: the work uses this thread's values, so wait for its end.
    while (started) {
        {
            // The lock is held only for the look, so RunHandOver can get it to insert the number;
            // erasing it here also keeps the set from growing.
            classlib::ScopedLock lock(handOverLock);
            if (finished.erase(number) != 0)
                break;
        }
        ::Sleep(1);
    }
    // False can also follow work that ran to its end but took longer than kHandOverMs, because
    // sent is then false.
    ran = started && sent && result == 1;
    if (!ran)
        AddLog(LOG_ERROR, L"[Panel] the main window did not take the panel's request (%d)",
               static_cast<int>(::GetLastError()));
    return ran;
}

// Takes the entry out under the lock, so one number runs at most once, and releases the lock
// before running the work. The number enters finished after the work has returned, which is what
// the sender waits for.
bool CPanelSessionHost::RunHandOver(LPARAM number) {
    const std::function<void()> *work = nullptr;
    {
        classlib::ScopedLock lock(handOverLock);
        const auto it = handOvers.find(number);
        if (it == handOvers.end())
            return false;
        work = it->second;
        handOvers.erase(it);
    }
    (*work)();
    classlib::ScopedLock lock(handOverLock);
    finished.insert(number);
    return true;
}

// Gathers the values in a single hand-over, so they belong to the same moment. If the hand-over is
// refused, the view keeps the values it was constructed with.
PanelSessionView CPanelSessionHost::ReadSession() {
    PanelSessionView v;
    OnSessionThread([&] {
        IConfDlg &s = session;
        v.loggedIn = s.loggedIn == 1;
        v.inRoom = s.inRoom == 1;
        // The channel is tested before the cast, which would turn -1 into 65535.
        v.shareRight = s.roomUsers && s.myChannel >= 0 &&
                       s.roomUsers->GetShareRight(static_cast<uint16_t>(s.myChannel)) != 0;
        v.controlRight = s.HasControlRight(0xFFFF) != FALSE;
        v.hasCamera = s.camState.ownType != 0;
        v.roomCtrl = s.roomCtrl != nullptr;
        v.audioDeviceState = s.roomCtrl ? s.roomCtrl->audioDeviceCode : 0;
        v.invitePage = !s.confOption.Text(242, 32).empty();
        v.phoneAllowed = (s.confOption.U32(58) & (3u << 16)) != 0;
        v.localId = s.localUser.id;
        v.localPassword = s.localUser.password;
        v.roomIndex = static_cast<uint16_t>(s.roomIndex);
        v.roomType = s.roomType;
        // An open dsDlg is not enough: the sharer must also be the own user.
        v.sharing = s.dsDlg != nullptr && s.desktopSharer == s.localUser.userIndex;
        v.whiteBoard = s.panelWhiteBoard && s.panelWhiteBoard->m_hWnd;
        v.phoneOpen = s.roomFrame && s.roomFrame->callDlg && s.roomFrame->callDlg->m_hWnd &&
                      ::IsWindow(s.roomFrame->callDlg->m_hWnd);
        v.inviteOpen = s.roomFrame && s.roomFrame->inviteOpen;
        v.cameraOn = s.camState.ownVideoStop == 0;
        v.crossbarPin = static_cast<uint16_t>(s.crossBarInputPin);
        if (s.roomCtrl) {
            v.talking = s.roomCtrl->talking != FALSE;
            v.micVolume = static_cast<uint8_t>(s.roomCtrl->micVolume);
            v.speakerOn = !s.roomCtrl->speakerMuted;
            v.speakerVolume = static_cast<uint8_t>(s.roomCtrl->speakerVolume);
        }
    });
    return v;
}

// False means either an unknown user or a hand-over that did not take place.
bool CPanelSessionHost::LobbyUserExists(uint16_t userIndex) {
    bool found = false;
    OnSessionThread([&] { found = session.FindLobbyUserByIndex(userIndex) != nullptr; });
    return found;
}

std::vector<wire::PanelListEntry> CPanelSessionHost::Conferences() {
    std::vector<wire::PanelListEntry> entries;
    OnSessionThread([&] {
        for (const S_CONFINFOEX &conf : session.confList)
            entries.push_back({conf.U16(S_CONFINFOEX::kRoomIndex),
                               conf.Text(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits)});
    });
    return entries;
}

// Lists the lobby without the own user. A filter matches the start of the ID regardless of case:
// "an" finds "Anna" but not "Joan", and an empty filter lets everyone else through.
std::vector<wire::PanelListEntry> CPanelSessionHost::LobbyUsers(const std::wstring &idFilter) {
    std::vector<wire::PanelListEntry> entries;
    OnSessionThread([&] {
        for (const S_ENTIRE_USER &user : session.lobbyUsers) {
            if (user.UserIndex() == session.localUser.userIndex)
                continue;
            const std::u16string id = user.Id();
            if (!idFilter.empty()) {
                // Shorter IDs are skipped first, so id[i] below stays inside the string.
                if (id.size() < idFilter.size())
                    continue;
                bool same = true;
                for (size_t i = 0; same && i < idFilter.size(); ++i)
                    same = std::towlower(static_cast<wint_t>(id[i])) ==
                           std::towlower(static_cast<wint_t>(idFilter[i]));
                if (!same)
                    continue;
            }
            entries.push_back({user.UserIndex(), user.Name()});
        }
    });
    return entries;
}

// Unlike the hand-overs this does not wait: OnControlAgent carries the request out later. Without
// a main window the request is dropped silently.
void CPanelSessionHost::PostRequest(WPARAM request, LPARAM value) {
    if (const HWND main = session.MainWindow())
        if (!::PostMessageW(main, ControlAgentMessage(), request, value))
            AddLog(LOG_ERROR, L"[Panel] request %u not posted (%d)", static_cast<unsigned>(request),
                   static_cast<int>(::GetLastError()));
}

// Waits for the store to be done, so a PanelReqCreate posted afterwards finds the new code.
void CPanelSessionHost::SetPendingConfCode(const std::wstring &code) {
    OnSessionThread([&] { session.pendingConfCode = code; });
}

// Stores the pin in the session and the registry; the video input switches when
// PanelReqCameraInput reaches OnPanelCameraInput.
void CPanelSessionHost::SetCrossbarPin(uint8_t pin) {
    OnSessionThread([&] {
        session.crossBarInputPin = pin;
        WriteRegDword(HKEY_CURRENT_USER, session.AppRegistryKey().c_str(), L"CrossBarInputPin", pin);
    });
}

void CPanelSessionHost::Invite(uint16_t roomIndex, uint16_t userIndex) {
    OnSessionThread([&] {
        // SendInvite takes inviter, invitee and room in that order, which differs from the
        // parameter order of this method.
        if (session.conn)
            session.conn->SendInvite(session.localUser.userIndex, userIndex, roomIndex);
    });
}

// The frame is looked up on its own thread, but the message is posted, so returning does not mean
// that it has been handled.
void CPanelSessionHost::PostToRoomFrame(UINT message, WPARAM wParam) {
    OnSessionThread([&] {
        if (session.roomFrame && session.roomFrame->m_hWnd && ::IsWindow(session.roomFrame->m_hWnd))
            ::PostMessageW(session.roomFrame->m_hWnd, message, wParam, 0);
    });
}

// Runs on the caller's thread, since it touches nothing of the session.
BOOL CPanelSessionHost::PowerOff() {
#ifdef VELMORA_TEST_SEAMS
    // The test build never switches the machine off: it only says that it would have.
    if (::GetEnvironmentVariableW(L"VELMORA_TEST_NO_POWER_OFF", nullptr, 0) > 0) {
        AddLog(LOG_INFO, L"[Test] power off requested");
        return TRUE;
    }
#endif
    return CVLControl::PowerOff();
}

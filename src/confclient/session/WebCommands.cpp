// The page's commands to the client: the login, opening, joining and deleting conferences, the
// lobby lists, messages and invitations to lobby users, remote control and the room of a user.
// Text commands come by copy-data as the main dialog's terminated copy; 402 to 404 come by
// WM_WEB_EVENT with a value. Option, address, agenda, shortcut, skin and call commands go on
// to OnWebSettingCommand.
#include "IConfDlg.h"

#include "ConfClientDlg.h"
#include "PageText.h"
#include "classlib/Format.h"
#include "net/NetMessages.h"
#include "net/VLInterface.h"
#include "room/RoomCtrlDlg.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"
#include "shell/LoginText.h"
#include "shell/WindowMessages.h"

#include <cwchar>
#include <cwctype>

namespace {
// A window handle the page wrote as a decimal number.
HWND WindowFromText(const std::wstring &text) {
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(PageNumber(text)));
}
} // namespace

// The code decides what value is: a window handle for ToClient_ConfList, a room number for the two
// other valued commands, and a pointer to a CopyDataText for the rest. The valued codes must
// therefore return before the pointer cast below, or a number would be dereferenced.
void IConfDlg::OnWebCommand(UINT code, LPARAM value) {
    // 402 to 404 carry a value; every other command a copy-data text.
    if (code == ToClient_ConfDelete || code == ToClient_ConfUserList || code == ToClient_ConfList) {
        if (code == ToClient_ConfList) {
            // An incomplete list is requested from the server and the page gets no answer here;
            // its window is not remembered. Only a complete list is answered from the local copy.
            if (!confListComplete) {
                if (conn)
                    conn->RequestConfList();
            } else if (IsAnswerableWindow(code, reinterpret_cast<HWND>(value))) {
                AnswerConfList(reinterpret_cast<HWND>(value));
            }
            return;
        }
        const WORD room = static_cast<WORD>(value);
        if (!conn)
            return;
        if (code == ToClient_ConfUserList) {
            conn->RequestConfUserList(room);
            return;
        }
        const S_CONFINFOEX conf = GetConfInfo(room);
        const std::wstring opener = Wide(conf.Text(S_CONFINFOEX::kOpenerId, S_CONFINFOEX::kIdUnits));
        // The ids are compared without regard to case: 21 goes out when the local user opened the
        // conference, 20 when someone else did.
        conn->SendConfDelete(room, ::lstrcmpiW(opener.c_str(), localUser.id.c_str()) == 0 ? 21 : 20);
        return;
    }

    const auto *view = reinterpret_cast<const CConfClientDlg::CopyDataText *>(value);
    if (!view || !view->text)
        return;
    // The length is bounded by the byte count as well as by the first zero unit: 9 bytes give at
    // most 4 characters, even with no terminator among them.
    const std::wstring text(view->text, ::wcsnlen(view->text, view->bytes / sizeof(wchar_t)));
    switch (code) {
    case ToClient_Login:
        OnWebLogin(text);
        break;
    case ToClient_ConfOpen:
        // The whole text is kept because only the lock check is sent now; the conference is not
        // opened here. Both pending values are stored before the request goes out, and also when
        // there is no connection.
        pendingOpenText = text;
        pendingConfCode = PageField(text, 1);
        if (conn)
            conn->SendAgendaLockCheck(pendingConfCode);
        break;
    case ToClient_ConfJoin:
        OnWebConfJoin(text);
        break;
    case ToClient_ConfJoinByCode:
        // Marks the lobby list as incomplete, so the page's next list command asks the server
        // again instead of being answered from confList.
        confListComplete = 0;
        if (conn)
            conn->SendConfJoinByCode(PageField(text, 0));
        break;
    case ToClient_ReservedConfDelete:
        if (conn)
            conn->SendReservedConfDelete(text);
        break;
    case ToClient_OnlineUserList:
        // Works like the conference list, except that the page's window comes as decimal text and
        // is parsed from it.
        if (!userListComplete) {
            if (conn)
                conn->RequestUserList();
        } else if (IsAnswerableWindow(code, WindowFromText(text))) {
            AnswerUserList(WindowFromText(text));
        }
        break;
    case ToClient_SendMessage:
    case ToClient_ConfInvite: {
        const std::wstring id = PageField(text, 0);
        // An invitation needs a room to invite to, so it is refused before the user is looked up.
        // A plain message has no such condition.
        if (code == ToClient_ConfInvite && (roomIndex == -1 || !inRoom)) {
            ShowMessageModeless(1, LoadText(L"IDS_MSG_INVITE_OUTCONF"), 1, MainWindow(), 0, 0xFFFF);
            break;
        }
        const S_ENTIRE_USER *user = FindLobbyUserById(id);
        if (!user) {
            ShowMessageModeless(1, FillText(LoadText(L"IDS_MSG_NONUSER"), {id}), 1, MainWindow(), 0, 0xFFFF);
            break;
        }
        // The two commands share the lookup and differ only in the first argument, 3 for a message
        // and 4 for an invitation.
        DeliverToMessenger(code == ToClient_SendMessage ? 3 : 4, user->UserIndex(), L"", TRUE);
        break;
    }
    case ToClient_RemoteControl:
        // An unknown id is ignored without a message box, unlike in the two commands above.
        if (const S_ENTIRE_USER *user = FindLobbyUserById(PageField(text, 0)))
            RequestRemoteControl(user->UserIndex());
        break;
    case ToClient_UserRoomIndex: {
        const std::wstring id = PageField(text, 0);
        if (!id.empty() && conn)
            conn->RequestUserRoomIndex(id);
        break;
    }
    case ToClient_AgendaFilePath:
    case ToClient_MakeShortcut:
    case ToClient_ConfSetting:
    case ToClient_SkinPath:
    case ToClient_SendCall:
    case ToClient_UrlInfo:
        OnWebSettingCommand(code, text);
        break;
    default:
        break; // the page's other codes have nothing to do here
    }
}

bool IConfDlg::IsAnswerableWindow(UINT code, HWND window) const {
    // The lists hold the conferences' passwords and the users: only a registered page hears them
    // (0 names all of them).
    if (!window || IsRegisteredWebWindow(window))
        return true;
    ::AddLog(LOG_ERROR, L"[OnWebCommand] %u names window %p, no registered page window: dropped", code,
           static_cast<void *>(window));
    return false;
}

// Takes one of three ways: a session on hold logs in again with the new text, a live session is
// kept and only reports itself to the page, and otherwise the text is passed on as a command line.
// A text that can't be parsed still goes through, with a null window and an empty id.
void IConfDlg::OnWebLogin(const std::wstring &text) {
    const std::optional<LoginFields> login = ParseLoginText(text);
    const HWND control = login ? WindowFromText(login->webWindow) : nullptr;
    // Tested before the live session, so a held one never reaches the id comparison. The command
    // line and the endpoint are replaced first because Relogin starts from here.
    if (sharerHold) {
        AddLog(LOG_DEBUG, L"[ToClient_Login] StandbyState");
        commandLine = text;
        GetServerEndpoint(text);
        Relogin();
        return;
    }
    if (sessionStarted && conn) {
        // An unparsed login leaves this empty. It then differs from a non-empty local id and is
        // turned away as another user, unless nameOnlyLogin is set.
        const std::wstring newId = login ? login->id : std::wstring();
        AddLog(LOG_DEBUG, L"[ToClient_Login] Already Alive Process ID:%s, NewID:%s", localUser.id.c_str(),
               newId.c_str());
        // Another user's login leaves the live session as it is: only that page hears of it.
        if (::lstrcmpiW(newId.c_str(), localUser.id.c_str()) != 0 && !nameOnlyLogin) {
            if (control)
                ::PostMessageW(control, WM_WEB_NOTIFY, ToWeb_ClientClosed, 0);
            return;
        }
        // The newer password replaces the stored one, while the session itself goes on.
        if (login && login->password != localUser.password)
            localUser.password = login->password;
        GetServerEndpoint(text); // registers the page's window
        // The watch period is 10 seconds when the page named an existing window and 1 second
        // otherwise. The closing timer is stopped because a page is present again.
        if (!webLaunched) {
            ::SetTimer(MainWindow(), TIMER_WEB_WATCH, control && ::IsWindow(control) ? 10000 : 1000,
                       &IConfDlg::TimerProc);
            ::KillTimer(MainWindow(), TIMER_WEB_CLOSED);
        }
        SendStatusToWeb(control);
        // Runs the connected handling again on the existing connection; no new one is opened here.
        OnSocketEvent(SOCKEVT_CONNECTED, 0);
        return;
    }
    COPYDATASTRUCT data = {};
    data.dwData = CD_COMMANDLINE;
    // The size is in bytes and leaves out the terminator: 10 characters give 20. SendMessageW
    // returns only after the main window has handled the data, so the pointer into text stays
    // valid for the whole call.
    data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t *>(text.c_str());
    ::SendMessageW(MainWindow(), WM_COPYDATA, reinterpret_cast<WPARAM>(MainWindow()),
                   reinterpret_cast<LPARAM>(&data));
    if (avSettingMode && control)
        SendStatusToWeb(control);
}

// Refusals come first, then the conference's switches are copied into the session, then the room's
// interface is entered, and last the server is asked to join. The early checks keep a refused join
// from changing the option state.
void IConfDlg::OnWebConfJoin(const std::wstring &text) {
    const WORD room = static_cast<WORD>(PageNumber(PageField(text, 0)));
    // A join while a room is entered would overwrite the room's options and pending code.
    if (inRoom) {
        AddLog(LOG_ERROR, L"[ToClient_ConfJoin] room %d is entered: the join to room %u is refused",
               roomIndex, room);
        PostToWebWindows(WM_WEB_EVENT, ToWeb_ConfInFailed, 0);
        return;
    }
    using C = S_CONFINFOEX;
    const S_CONFINFOEX conf = GetConfInfo(room);
    // Room index 0xFFFF marks a conference that was not found.
    if (conf.U16(C::kRoomIndex) == 0xFFFF) {
        ShowMessageModeless(1, LoadText(L"IDS_MSG_INVITE_ACCEPTFAILED"), 1, MainWindow(), 0, 0xFFFF);
        inRoom = 0;
        return;
    }
    const uint32_t w14 = conf.U32(C::kWord14);
    const uint32_t w22 = conf.U32(C::kWord22);
    const uint32_t option0 = confOption.U32(0);
    // Copies bit 31 of word 14 into bit 2 of option word 0 and leaves the other option bits alone.
    confOption.SetU32(0, (w14 & (1u << 31)) ? option0 | 4u : option0 & ~4u);
    pendingConfCode = Wide(conf.Text(C::kConfCode, C::kCodeUnits));
    // This switch and the next are taken from the conference only if the options enable the
    // feature; otherwise the earlier value stays.
    if (confOption.U32(20) & (1u << 25))
        questionAvailable = (w22 >> 8) & 1u;
    if (confOption.U8(306) & 1u)
        secondVideoAvailable = (w22 >> 11) & 1u;
    if (roomCtrl)
        roomCtrl->roomTypeSwitch = confOption.U32(20) & 1u;
    roomMaxUsers = conf.U16(C::kMaxUsers);
    // Bits 7 to 9 hold the size, and 1 means keep the current one. The default word 0x90 gives 1
    // and changes nothing; 0x110 gives 2, which is stored.
    const uint32_t size = (conf.U32(C::kWord18) >> 7) & 7u;
    if (size != 1)
        captureSize = size;
    pageMoveAllowed = (w22 >> 9) & 1u;
    openChat = (w22 >> 10) & 1u;
    rightFlag12 = (w22 >> 7) & 1u;

    // A failed entry is reported through the same handler as a server message, with a record built
    // here. That record lives on the stack, so its address is valid only during the call.
    if (!EnterRoomUI(static_cast<WORD>(w14 & 0xFFu), FALSE)) {
        S_SERVERMSG refusal{1009, nullptr, 0};
        OnConfMessage(322, reinterpret_cast<LPARAM>(&refusal));
        return;
    }
    // inRoom was zero at the top, so a nonzero value here means the room was entered meanwhile and
    // no join request is sent.
    if (!inRoom && conn)
        conn->SendConfJoin(room, conf.bytes.data(), camState.ownType, static_cast<int>(camState.ownVideoStop),
                           camState2.ownType, static_cast<int>(camState2.ownVideoStop));
}

// Walks a copy of the list, so a change to confList during the sends can't invalidate the
// iterator. The completion event comes after the last record; an empty list sends just that event.
void IConfDlg::AnswerConfList(HWND target) {
    for (const S_CONFINFOEX &conf : std::list<S_CONFINFOEX>(confList))
        SendCopyDataToWeb(ToWeb_LobbyConf, FormatConfRecord(conf), target);
    PostToWebWindows(WM_WEB_EVENT, ToWeb_LoginComplete, 0, target);
}

// Also walks a copy. Each user is three lines, id, name and 1 or 0 for a camera, and no completion
// event follows.
void IConfDlg::AnswerUserList(HWND target) {
    for (const S_ENTIRE_USER &user : std::list<S_ENTIRE_USER>(lobbyUsers))
        SendCopyDataToWeb(ToWeb_LobbyUser,
                          classlib::Format(L"%s\n%s\n%d", Wide(user.Id()).c_str(), Wide(user.Name()).c_str(),
                                           user.HasCamera()),
                          target);
}

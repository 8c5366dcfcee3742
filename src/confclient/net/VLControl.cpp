// The control-panel server: listening, the panel's frames, its commands and queries.
#include "VLControl.h"

#include "classlib/Format.h"
#include "classlib/Thread.h"
#include "shell/ClientLog.h"
#include "shell/WindowMessages.h"

#include <ws2tcpip.h>

namespace {
// A handful of panels may knock while one is served; they wait here until it leaves.
constexpr int kListenBacklog = 4;
// How often the server thread's socket waits look at the stop flag.
constexpr DWORD kStopPollMs = 100;
// After a failed accept the server tries again after this pause, so a passing fault (no
// buffers, a reset connection) does not shut the panels out until the program restarts.
constexpr DWORD kAcceptRetryMs = 1000;

// Copies character by character without any code-page decoding, which is enough for ASCII words
// such as CAM-S; the result only goes into log lines.
std::wstring Widen(std::string_view text) {
    return std::wstring(text.begin(), text.end());
}

// Waits for a thread to end while letting messages sent to this thread in: the command thread
// may be handing a read over to the user-interface thread that waits here.
void JoinPumpingSentMessages(HANDLE thread) {
    // A null handle means the thread was never started, so there is nothing to wait for.
    if (!thread)
        return;
    for (;;) {
        // With a single handle, WAIT_OBJECT_0 + 1 means that a sent message is pending. Any other
        // result, the thread's end or a failed wait, finishes the loop.
        const DWORD r = ::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
        if (r != WAIT_OBJECT_0 + 1)
            return;
        // PeekMessageW delivers pending sent messages to their window procedures before it
        // returns. PM_NOREMOVE and the QS_SENDMESSAGE filter leave posted messages in the queue
        // for the normal message loop.
        MSG msg;
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// The checks of the commands, made in this order.
enum Check : unsigned {
    // The panel's own LOGIN on this connection; CkServer below is about the client's login at the
    // conference server, and one can hold without the other.
    CkLogin = 1u << 0,
    CkServer = 1u << 1,
    CkRoom = 1u << 2,
    CkShareRight = 1u << 3,
    CkControlRight = 1u << 4,
    CkLobbyUser = 1u << 5,
    CkCamera = 1u << 6,
    CkMic = 1u << 7,
    CkSpeaker = 1u << 8,
    CkPhone = 1u << 9,
    CkInvite = 1u << 10,
};
// None does not mean that a command has no raw value: CREATE and CALL read theirs themselves,
// because no CR follows them.
enum class Raw { None, Byte, Word };
struct CommandRule {
    const char *word;
    unsigned checks;
    Raw raw; // the raw value that must be followed by the CR
};
// A room command needs all three levels, and FailedCheck reports the first one that is missing.
constexpr unsigned kRoomCmd = CkLogin | CkServer | CkRoom;
// In the order the dispatcher compares the words.
constexpr CommandRule kCommands[] = {
    {"LOGIN", 0, Raw::None},
    {"CONNECT", CkLogin, Raw::None},
    {"CREATE", CkLogin | CkServer, Raw::None},
    {"JOIN", CkLogin | CkServer, Raw::Word},
    {"QUIT", kRoomCmd, Raw::None},
    {"SHARE", kRoomCmd | CkShareRight, Raw::Byte},
    {"VIEW", kRoomCmd | CkControlRight, Raw::Word},
    {"WHITEBOARD", CkLogin, Raw::Byte},
    {"DESKTOP", CkLogin, Raw::None},
    {"CALL", CkLogin | CkServer | CkLobbyUser, Raw::None},
    {"PHONE", kRoomCmd | CkPhone, Raw::Byte},
    {"INVITE", kRoomCmd | CkInvite, Raw::Byte},
    {"CAM", kRoomCmd | CkCamera, Raw::Byte},
    {"CAM-S", kRoomCmd | CkCamera, Raw::Byte},
    {"MIC", kRoomCmd | CkMic, Raw::Byte},
    {"MIC-V", kRoomCmd | CkMic, Raw::Byte},
    {"SPK", kRoomCmd | CkSpeaker, Raw::Byte},
    {"SPK-V", kRoomCmd | CkSpeaker, Raw::Byte},
    {"PC", CkLogin, Raw::Byte},
    {"CONF", CkLogin | CkServer, Raw::None},
    {"USER", CkLogin | CkServer, Raw::None},
    {"DRAWTOOL", CkLogin, Raw::Byte},
};

// Values of audioDeviceState. The third covers both devices, so a test for either one has to
// compare with two values.
constexpr uint32_t kMicFailed = 100000, kSpeakerFailed = 100001, kBothFailed = 100002;

// The first failing check's error code, or 0.
uint16_t FailedCheck(unsigned checks, bool panelLoggedIn, const PanelSessionView &v, bool lobbyUser) {
    // The tests follow the order of the enum, so the panel hears of the most basic obstacle first:
    // SHARE from a panel that is not logged in gets PanelErrNoPanelLogin, even if there is no room
    // either.
    if ((checks & CkLogin) && !panelLoggedIn)
        return wire::PanelErrNoPanelLogin;
    if ((checks & CkServer) && !v.loggedIn)
        return wire::PanelErrNotLoggedIn;
    if ((checks & CkRoom) && !v.inRoom)
        return wire::PanelErrNoRoom;
    if (((checks & CkShareRight) && !v.shareRight) || ((checks & CkControlRight) && !v.controlRight))
        return wire::PanelErrNoRight;
    if ((checks & CkLobbyUser) && !lobbyUser)
        return wire::PanelErrNoLobbyUser;
    if ((checks & CkCamera) && !v.hasCamera)
        return wire::PanelErrUnavailable;
    // State 100000 blocks MIC and MIC-V but leaves SPK usable; 100002 blocks both pairs.
    if ((checks & CkMic) && (v.audioDeviceState == kMicFailed || v.audioDeviceState == kBothFailed))
        return wire::PanelErrUnavailable;
    if ((checks & CkSpeaker) && (v.audioDeviceState == kSpeakerFailed || v.audioDeviceState == kBothFailed))
        return wire::PanelErrUnavailable;
    if (((checks & CkPhone) && !v.phoneAllowed) || ((checks & CkInvite) && !v.invitePage))
        return wire::PanelErrUnavailable;
    return 0;
}

// A field the panel left out reads as empty text, so callers need not check the count first.
std::wstring Field(const std::vector<std::u16string> &fields, size_t i) {
    return i < fields.size() ? std::wstring(fields[i].begin(), fields[i].end()) : std::wstring();
}
} // namespace

// Both events are auto-reset and start unsignalled: one SetEvent releases one wait, and stays
// pending if nobody waits yet. The receive buffer gets its full size at once because recv writes
// into it by offset.
CVLControl::CVLControl(IPanelHost &panelHost)
    : host(panelHost), frameReady(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      frameTaken(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      receiveBuffer(wire::kPanelReceiveBytes, 0) {}

CVLControl::~CVLControl() {
    // The server thread waits on its sockets in short slices and sees the flag; it closes the
    // panel's socket and ends the command thread itself.
    ::InterlockedExchange(&stopping, 1);
    // The join must come before the clean-up below: the server thread still selects on
    // listenSocket and needs Winsock until it has ended.
    JoinPumpingSentMessages(serverThread.Get());
    serverThread.Reset();
    if (listenSocket != INVALID_SOCKET)
        ::closesocket(listenSocket);
    listenSocket = INVALID_SOCKET;
    if (winsockStarted)
        ::WSACleanup();
}

// Returns 0 on every path, so the result does not tell whether listening started; a failure shows
// only in the log. Call it once per object, since the members hold a single listener.
int CVLControl::StartListen(WORD port) {
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        AddLog(LOG_ERROR, L"Panel WSAStartup Error");
        return 0;
    }
    // Set only after WSAStartup succeeded, so that the destructor's WSACleanup matches exactly one
    // successful start.
    winsockStarted = true;
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        AddLog(LOG_ERROR, L"Panel socket Error %d", ::WSAGetLastError());
        return 0;
    }
    // The panel's connection is a local one: nothing outside this machine reaches the server.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(s, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        AddLog(LOG_ERROR, L"Panel bind Error %d", ::WSAGetLastError());
        ::closesocket(s);
        return 0;
    }
    if (::listen(s, kListenBacklog) != 0) {
        AddLog(LOG_ERROR, L"Panel listen Error %d", ::WSAGetLastError());
        ::closesocket(s);
        return 0;
    }
    // Reads back the port really bound: with port 0 the system picks a free one, and listenPort
    // must hold that number rather than 0.
    int length = sizeof address;
    if (::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        listenPort = ntohs(address.sin_port);
    // Stored before the thread starts, because ServerThread reads it in its first wait.
    listenSocket = s;
    serverThread = classlib::StartThread(&CVLControl::ServerThread, this);
    if (!serverThread)
        AddLog(LOG_ERROR, L"Panel thread Error %d", static_cast<int>(::GetLastError()));
    else
        AddLog(LOG_INFO, L"[Panel] listening on 127.0.0.1:%d", static_cast<int>(listenPort));
    return 0;
}

// Returns false only when the time slice passed with nothing to read. A select error counts as
// readable, so the accept or recv that follows fails and reports it.
bool CVLControl::WaitReadable(SOCKET s) {
    fd_set read;
    FD_ZERO(&read);
    FD_SET(s, &read);
    // The slice is given in microseconds: 100 ms become 100000, which stays below the full second
    // that would belong in the first field.
    timeval wait{0, static_cast<long>(kStopPollMs * 1000)};
    return ::select(0, &read, nullptr, nullptr, &wait) != 0; // readable, or an error to report
}

unsigned __stdcall CVLControl::ServerThread(void *self) {
    auto *server = static_cast<CVLControl *>(self);
    // Exchanging 0 for 0 changes nothing; it is an atomic read of the flag that the destructor
    // raises on another thread.
    while (!::InterlockedCompareExchange(&server->stopping, 0, 0)) {
        if (!WaitReadable(server->listenSocket))
            continue;
        const SOCKET client = ::accept(server->listenSocket, nullptr, nullptr);
        if (client == INVALID_SOCKET) {
            // A failure during shutdown ends the loop without an error line.
            if (::InterlockedCompareExchange(&server->stopping, 0, 0))
                break;
            AddLog(LOG_ERROR, L"Panel accept Error %d; trying again", ::WSAGetLastError());
            // The pause is cut into 50 ms steps, 20 for the full second, so the destructor's join
            // does not have to sit out the whole wait.
            for (DWORD waited = 0;
                 waited < kAcceptRetryMs && !::InterlockedCompareExchange(&server->stopping, 0, 0);
                 waited += 50)
                ::Sleep(50);
            continue;
        }
        // Returns only when this panel has left, so one panel at a time is served and the members
        // for the connection need no copy per client.
        server->ServeOnePanel(client);
    }
    return 0;
}

void CVLControl::ServeOnePanel(SOCKET client) {
    {
        // From here clientSocket owns the connection and Reset closes it. The lock is the one
        // SendBytes holds while it uses the socket.
        classlib::ScopedLock lock(sendLock);
        clientSocket = client;
    }
    // The stop flag may have been raised since the accept; Reset then only has to close the
    // socket, as no command thread runs yet.
    if (::InterlockedCompareExchange(&stopping, 0, 0)) {
        Reset();
        return;
    }
    {
        classlib::ScopedLock lock(valueLock);
        connected = true;
        everConnected = true;
    }
    AddLog(LOG_INFO, L"[Panel] a panel connected");
    // Both describe this stream alone: fill counts the bytes waiting in the buffer, and framed
    // tells whether a whole frame has been seen, which changes how stray bytes are judged.
    fill = 0;
    framed = false;
    ::InterlockedExchange(&logLines, 0);
    ::InterlockedExchange(&commandRun, 1);
    // commandRun is raised before the start; otherwise ExecuteCommands could find it at 0 and
    // return at once.
    commandThread = classlib::StartThread(&CVLControl::CommandThread, this);
    if (!commandThread)
        AddLog(LOG_ERROR, L"Panel thread Error %d", static_cast<int>(::GetLastError()));
    while (!::InterlockedCompareExchange(&stopping, 0, 0)) {
        if (!WaitReadable(client))
            continue;
        // New bytes go behind the incomplete frame left from the last round. There must be room
        // left, because a recv of length 0 returns 0 and would be taken for the panel leaving.
        const int n = ::recv(client, reinterpret_cast<char *>(receiveBuffer.data() + fill),
                             static_cast<int>(receiveBuffer.size() - fill), 0);
        // Zero is an orderly close by the panel and is not logged; a negative result is an error,
        // logged unless the server is stopping.
        if (n <= 0) {
            if (n < 0 && !::InterlockedCompareExchange(&stopping, 0, 0))
                AddLog(LOG_ERROR, L"[Panel] recv Error %d", ::WSAGetLastError());
            break;
        }
        fill += static_cast<size_t>(n);
        // A stream that does not begin with a frame, or carries a browser's request, is no panel's
        // (a page's form posted to this port): closed unanswered, nothing in it is run.
        bool foreign = false;
        // The first callback queues a complete frame, the second judges bytes that belong to none.
        // Since framed is set as soon as a frame arrives, later skipped bytes are judged as coming
        // from a stream that has already spoken the protocol.
        const bool kept = wire::CutPanelFrames(
            receiveBuffer.data(), fill, receiveBuffer.size(),
            [this](std::span<const uint8_t> frame) {
                framed = true;
                QueueFrame(frame);
            },
            [this, &foreign](std::span<const uint8_t> skipped) {
                foreign = wire::IsForeignPanelStream(skipped, framed);
                return !foreign;
            });
        if (foreign) {
            AddLog(LOG_ERROR, L"[Panel] the connection sent %s: closed unanswered",
                   framed ? L"a browser's request" : L"bytes that start no frame");
            break;
        }
        if (!kept && MayLogPanelInput())
            AddLog(LOG_ERROR, L"[Panel] %u bytes without a frame: discarded",
                   static_cast<unsigned>(receiveBuffer.size()));
    }
    Reset();
    AddLog(LOG_INFO, L"[Panel] the panel left");
}

// Runs on the server thread and blocks while the queue is full. Its wait is limited to 100 ms, so
// the flags are tested again even if no frameTaken event comes.
void CVLControl::QueueFrame(std::span<const uint8_t> frame) {
    for (;;) {
        {
            classlib::ScopedLock lock(frameLock);
            // Once the command thread is told to end or the server stops, nobody may free a place
            // any more. The frame is then accepted beyond the limit so that the reader gets out;
            // Reset clears the queue.
            if (frames.size() < kMaxQueuedFrames || !::InterlockedCompareExchange(&commandRun, 0, 0) ||
                ::InterlockedCompareExchange(&stopping, 0, 0)) {
                // A copy is needed: the span points into receiveBuffer, which the next recv
                // changes while the frame still waits.
                frames.emplace_back(frame.begin(), frame.end());
                // The command thread takes every queued frame before it waits again: only the
                // first of a run needs to wake it.
                if (frames.size() == 1)
                    ::SetEvent(frameReady.Get());
                return;
            }
        }
        // The panel sends faster than its commands run: reading pauses, TCP holds the panel back.
        ::WaitForSingleObject(frameTaken.Get(), 100);
    }
}

bool CVLControl::MayLogPanelInput() {
    // Counts suppressed lines too, so that Reset can tell how many were left out.
    return ::InterlockedIncrement(&logLines) <= kMaxLogLines;
}

void CVLControl::Reset() {
    {
        // Once the socket is invalid, a command still running sends nothing more, because
        // SendBytes tests it under this same lock.
        classlib::ScopedLock lock(sendLock);
        if (clientSocket != INVALID_SOCKET)
            ::closesocket(clientSocket);
        clientSocket = INVALID_SOCKET;
    }
    fill = 0;
    // Takes the count and clears it in one step; three lines beyond kMaxLogLines are reported as
    // 3.
    const LONG lines = ::InterlockedExchange(&logLines, 0);
    if (lines > kMaxLogLines)
        AddLog(LOG_ERROR, L"[Panel] %ld further lines about the panel's input were not logged",
               static_cast<long>(lines - kMaxLogLines));
    // The command thread ends after its current command, before anything it reads is cleared.
    ::InterlockedExchange(&commandRun, 0);
    ::SetEvent(frameReady.Get());
    // The flag falls before the event is set, so a woken thread sees 0 and returns. If it is busy
    // with a command, the event stays pending and the flag is seen afterwards.
    if (commandThread)
        ::WaitForSingleObject(commandThread.Get(), INFINITE);
    commandThread.Reset();
    {
        classlib::ScopedLock lock(valueLock);
        // The login ends with the connection, so the next panel has to send LOGIN itself.
        // everConnected and conferenceOpened are left alone and outlive the panel.
        loggedIn = false;
        id.clear();
        password.clear();
        title.clear();
        confPassword.clear();
        serverAddress.clear();
        serverPort.clear();
        webHost.clear();
        roomType = 0;
        connected = false;
        // Start of the grace period that PanelPresent measures.
        leftTick = ::GetTickCount();
    }
    {
        classlib::ScopedLock lock(frameLock);
        // Commands that the departed panel had queued but that were not yet run are dropped, so
        // they cannot run for the next one.
        frames.clear();
    }
    // The whole buffer is cleared, because fill is already 0 and no longer tells how much of it
    // was used.
    std::fill(receiveBuffer.begin(), receiveBuffer.end(), uint8_t{0});
}

unsigned __stdcall CVLControl::CommandThread(void *self) {
    static_cast<CVLControl *>(self)->ExecuteCommands();
    return 0;
}

void CVLControl::ExecuteCommands() {
    while (::InterlockedCompareExchange(&commandRun, 0, 0)) {
        ::WaitForSingleObject(frameReady.Get(), INFINITE);
        for (;;) {
            // Tested before every frame, so after Reset lowers the flag the rest of the queue is
            // not run.
            if (!::InterlockedCompareExchange(&commandRun, 0, 0))
                return;
            std::vector<uint8_t> frame;
            {
                classlib::ScopedLock lock(frameLock);
                // Going back to the wait loses no frame: QueueFrame adds under the same lock and
                // sets the event when the queue grows from 0 to 1, and the event stays set until
                // the wait takes it.
                if (frames.empty())
                    break;
                // The frame is moved out so that it runs without frameLock, and the reader can go
                // on queueing during a slow command.
                frame = std::move(frames.front());
                frames.pop_front();
                // The reader waiting for room is woken once half the queue is free, not per frame.
                if (frames.size() == kMaxQueuedFrames / 2)
                    ::SetEvent(frameTaken.Get());
            }
            ExecuteFrame(frame);
        }
    }
}

void CVLControl::ExecuteFrame(std::span<const uint8_t> frame) {
    const auto command = wire::ReadPanelCommand(frame);
    if (!command) {
        if (MayLogPanelInput())
            AddLog(LOG_ERROR, L"[Panel] a frame of %u bytes without a command word: dropped",
                   static_cast<unsigned>(frame.size()));
        return;
    }
    // Any type other than kPanelQuery is handled as a command.
    if (command->type == wire::kPanelQuery)
        OnQuery(command->word);
    else
        OnCommand(command->word, command->args);
}

void CVLControl::OnQuery(const std::string &word) {
    // All answers come from this one snapshot. Queries do not pass through kCommands, so its
    // login, server and room checks do not apply to them.
    const PanelSessionView v = host.ReadSession();
    // The four audio queries need the room's controls; without them the panel gets PanelErrNoRoom
    // instead of a value that means nothing.
    auto needRoomCtrl = [&](uint8_t value) {
        if (v.roomCtrl)
            SendAckByte(value, word);
        else
            SendNak(wire::PanelErrNoRoom, word);
    };
    // JOIN and VIEW answer with a word, the others with a byte. JOIN gives 0xFFFF for no room,
    // since 0 could be a room index, and PC gives 1 whatever the session's state.
    if (word == "LOGIN")
        SendAckByte(PanelLoggedIn() ? 1 : 0, word);
    else if (word == "CONNECT")
        SendAckByte(v.loggedIn ? 1 : 0, word);
    else if (word == "JOIN")
        SendAckWord(v.inRoom ? v.roomIndex : 0xFFFF, word);
    else if (word == "SHARE")
        SendAckByte(v.sharing ? 1 : 0, word);
    else if (word == "VIEW")
        SendAckWord(v.roomType, word);
    else if (word == "WHITEBOARD")
        SendAckByte(v.whiteBoard ? 1 : 0, word);
    else if (word == "PHONE")
        SendAckByte(v.phoneOpen ? 1 : 0, word);
    else if (word == "INVITE")
        SendAckByte(v.inviteOpen ? 1 : 0, word);
    else if (word == "CAM")
        SendAckByte(v.cameraOn ? 1 : 0, word);
    else if (word == "CAM-S")
        SendAckByte(static_cast<uint8_t>(v.crossbarPin), word);
    else if (word == "MIC")
        needRoomCtrl(v.talking ? 1 : 0);
    else if (word == "MIC-V")
        needRoomCtrl(v.micVolume);
    else if (word == "SPK")
        needRoomCtrl(v.speakerOn ? 1 : 0);
    else if (word == "SPK-V")
        needRoomCtrl(v.speakerVolume);
    else if (word == "PC")
        SendAckByte(1, word);
    // Every other word, known command or not, is no query: no answer.
}

// Runs on the command thread in fixed stages: find the rule, take the snapshot, run the checks,
// test the raw value, then act. Each stage that refuses returns, so the branches below rely on
// what their rule demanded.
void CVLControl::OnCommand(const std::string &word, std::span<const uint8_t> args) {
    const CommandRule *rule = nullptr;
    // Whole words are compared, so MIC does not match MIC-V, nor CAM match CAM-S.
    for (const CommandRule &c : kCommands)
        if (word == c.word) {
            rule = &c;
            break;
        }
    if (!rule) {
        if (MayLogPanelInput())
            AddLog(LOG_ERROR, L"[Panel] unknown command %s: no answer", Widen(word).c_str());
        return;
    }
    const PanelSessionView v = host.ReadSession();
    // CALL's two values (room index, user index) are read without a CR behind them.
    const auto callRoom = wire::PanelRawWord(args, 0, false);
    // The user index starts at byte 2, right behind the two-byte room index, so CALL needs at
    // least four bytes.
    const auto callUser = wire::PanelRawWord(args, 2, false);
    bool lobbyUser = false;
    if (rule->checks & CkLobbyUser) {
        if (!callRoom || !callUser) {
            // The missing values are reported only if both logins stand. Otherwise FailedCheck
            // below is certain to refuse, and names the missing login first.
            if (PanelLoggedIn() && v.loggedIn) {
                AddLog(LOG_ERROR, L"[Panel] CALL without its two values: refused");
                SendNak(wire::PanelErrNoCR, word);
                return;
            }
        } else {
            lobbyUser = host.LobbyUserExists(*callUser);
        }
    }
    if (const uint16_t error = FailedCheck(rule->checks, PanelLoggedIn(), v, lobbyUser)) {
        SendNak(error, word);
        return;
    }
    const auto byte = wire::PanelRawByte(args, 0, true);
    const auto value = wire::PanelRawWord(args, 0, true);
    // Tested after the checks, so a command that is both forbidden and malformed is refused for
    // the missing right.
    if ((rule->raw == Raw::Byte && !byte) || (rule->raw == Raw::Word && !value)) {
        SendNak(wire::PanelErrNoCR, word);
        return;
    }
    // The 0 stands in only for commands without a raw byte; each branch that uses b has a rule
    // with Raw::Byte, so there it is the panel's value.
    const uint8_t b = byte.value_or(0);

    if (word == "LOGIN") {
        const auto fields = wire::SplitPanelArguments(args);
        const std::wstring newId = Field(fields, 0), newPassword = Field(fields, 1);
        bool accepted = true;
        // Once the client is logged in, only the logged-in user may drive it.
        if (v.loggedIn && (newId != v.localId || newPassword != v.localPassword))
            accepted = false;
        {
            classlib::ScopedLock lock(valueLock);
            // A refused LOGIN also ends an earlier accepted one: the flag falls and the stored id
            // and password are emptied.
            id = accepted ? newId : std::wstring();
            password = accepted ? newPassword : std::wstring();
            loggedIn = accepted;
        }
        AddLog(LOG_INFO, L"[Panel] LOGIN %s: %s", newId.c_str(), accepted ? L"accepted" : L"refused");
        SendAckByte(accepted ? 1 : 0, word);
    } else if (word == "CONNECT") {
        const auto fields = wire::SplitPanelArguments(args);
        {
            // The address is stored before the request is posted, so that the host can read it
            // through the accessors when it handles the request.
            classlib::ScopedLock lock(valueLock);
            serverAddress = Field(fields, 0);
            serverPort = Field(fields, 1);
            webHost = fields.size() == 3 ? Field(fields, 2) : std::wstring();
        }
        // An existing login is confirmed at once; otherwise nothing is answered here and the host
        // gets the request.
        if (v.loggedIn)
            SendAckByte(1, word);
        else
            host.PostRequest(PanelReqConnect, 0);
    } else if (word == "CREATE") {
        const auto type = wire::PanelRawWord(args, 0, false);
        if (!type) {
            SendNak(wire::PanelErrNoCR, word);
            return;
        }
        // The texts begin behind the two-byte type. The test above has shown that those two bytes
        // exist, which subspan requires.
        const auto fields = wire::SplitPanelArguments(args.subspan(2));
        {
            classlib::ScopedLock lock(valueLock);
            roomType = *type;
            title = Field(fields, 0);
            confPassword = fields.size() == 2 ? Field(fields, 1) : std::wstring();
        }
        // The code is handed over before the request is posted, so it is in place when the host
        // creates the conference.
        host.SetPendingConfCode(MakeConferenceCode());
        host.PostRequest(PanelReqCreate, 0);
    } else if (word == "JOIN") {
        host.PostRequest(PanelReqJoin, static_cast<LPARAM>(*value));
    } else if (word == "QUIT") {
        host.PostRequest(PanelReqQuit, 0);
    } else if (word == "SHARE") {
        if (v.roomCtrl)
            host.PostRequest(PanelReqShare, b);
    } else if (word == "VIEW") {
        host.PostRequest(PanelReqView, static_cast<LPARAM>(*value));
    } else if (word == "WHITEBOARD") {
        host.PostRequest(PanelReqWhiteBoard, b);
    } else if (word == "DESKTOP") {
        // Posts the same request as VIEW with the fixed value 202, but its rule asks only for the
        // panel's login, not for a room or the control right.
        host.PostRequest(PanelReqView, 202);
    } else if (word == "CALL") {
        // Both values are present here: had one been missing, the CALL test or FailedCheck would
        // have returned earlier.
        host.Invite(*callRoom, *callUser);
        SendAckByte(0, word);
    } else if (word == "PHONE" || word == "INVITE") {
        // The message parameter is inverted: 1 from the panel is posted as 0, anything else as 1.
        // The answer repeats the panel's own value.
        host.PostToRoomFrame(word == "PHONE" ? WM_ROOM_CALLDLG : WM_ROOM_SHOWINVITE, b == 1 ? 0 : 1);
        SendAckByte(b, word);
    } else if (word == "CAM") {
        // Inverted as well: CAM 0 posts 1, and CAM with any other value posts 0.
        host.PostRequest(PanelReqCamera, b == 0 ? 1 : 0);
        SendAckByte(b, word);
    } else if (word == "CAM-S") {
        // The pin is set first because the request carries no value of its own.
        host.SetCrossbarPin(b);
        host.PostRequest(PanelReqCameraInput, 0);
    } else if (word == "MIC" || word == "MIC-V" || word == "SPK" || word == "SPK-V") {
        const WPARAM request = word == "MIC"     ? PanelReqMic
                               : word == "MIC-V" ? PanelReqMicVolume
                               : word == "SPK"   ? PanelReqSpeaker
                                                 : PanelReqSpeakerVolume;
        // The acknowledgement follows the posting directly; it confirms that the command was
        // accepted, not that the device has changed.
        host.PostRequest(request, b);
        SendAckByte(b, word);
    } else if (word == "PC") {
        // Only the value 0 acts; any other is ignored without an answer.
        if (b != 0)
            return;
        // Only the user the conference server accepted may switch the machine off.
        bool sameUser = false;
        {
            classlib::ScopedLock lock(valueLock);
            // An accepted LOGIN is not enough, since one sent before the client logged in was not
            // compared with anything. The stored pair is therefore compared with the session's
            // user now, and an empty user id matches nobody.
            sameUser = v.loggedIn && !v.localId.empty() && id == v.localId && password == v.localPassword;
        }
        if (!sameUser) {
            AddLog(LOG_ERROR, L"[Panel] PC 0 refused: the panel's login is not the server's accepted user");
            SendNak(wire::PanelErrNoPanelLogin, word);
            return;
        }
        AddLog(LOG_INFO, L"[Panel] PC 0: the computer is shut down");
        if (!host.PowerOff())
            AddLog(LOG_ERROR, L"[Panel] the computer could not be shut down (%d)",
                   static_cast<int>(::GetLastError()));
    } else if (word == "CONF") {
        SendConferenceList();
    } else if (word == "USER") {
        // Without an argument the filter is empty text.
        SendUserList(Field(wire::SplitPanelArguments(args), 0));
    } else if (word == "DRAWTOOL") {
        host.PostRequest(PanelReqDrawTool, b);
        SendAckByte(b, word);
    }
}

bool CVLControl::SendBytes(const std::vector<uint8_t> &frame) {
    if (frame.empty())
        return false;
    // Held for the whole frame, so two threads cannot mix their bytes and Reset cannot close the
    // socket between two parts.
    classlib::ScopedLock lock(sendLock);
    size_t sent = 0;
    // send may take only part: if it takes 4 of 10 bytes, the next round sends 6 from offset 4.
    // With no panel connected the loop is skipped and the result is false.
    while (sent < frame.size() && clientSocket != INVALID_SOCKET) {
        const int n = ::send(clientSocket, reinterpret_cast<const char *>(frame.data() + sent),
                             static_cast<int>(frame.size() - sent), 0);
        if (n <= 0) {
            AddLog(LOG_ERROR, L"[Panel] send Error %d", ::WSAGetLastError());
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return sent == frame.size();
}

void CVLControl::SendFrame(BYTE type, std::string_view command, std::span<const uint8_t> data) {
    SendBytes(wire::BuildPanelFrame(type, command, data));
}

void CVLControl::SendAckByte(BYTE value, std::string_view command) {
    SendBytes(wire::PanelAckByte(command, value));
}

void CVLControl::SendAckWord(WORD value, std::string_view command) {
    SendBytes(wire::PanelAckWord(command, value));
}

void CVLControl::SendNak(WORD code, std::string_view command) {
    // The budget limits only the log line; the refusal itself is sent every time.
    if (MayLogPanelInput())
        AddLog(LOG_INFO, L"[Panel] %s refused with %d", Widen(command).c_str(), static_cast<int>(code));
    SendBytes(wire::PanelNak(command, code));
}

void CVLControl::SendConferenceList() {
    // The list may take several frames, each sent under its own lock, so another answer can come
    // between two of them.
    for (const auto &frame : wire::BuildPanelConfFrames(host.Conferences()))
        SendBytes(frame);
}

void CVLControl::SendUserList(const std::wstring &idFilter) {
    SendBytes(wire::BuildPanelUserFrame(host.LobbyUsers(idFilter)));
}

std::wstring CVLControl::MakeConferenceCode() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    // Six zero-padded pairs, from the year modulo 100 down to the seconds, are followed by the
    // tick count padded to ten places: a count of 123456 ends the code with 0000123456.
    return classlib::Format(L"%02d%02d%02d%02d%02d%02d%010d", now.wYear % 100, now.wMonth, now.wDay,
                            now.wHour, now.wMinute, now.wSecond, static_cast<int>(::GetTickCount()));
}

BOOL CVLControl::PowerOff() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw))
        return FALSE;
    // Takes over the raw handle, so the token is closed on every return below.
    classlib::UniqueHandle token(raw);
    TOKEN_PRIVILEGES privileges{};
    if (!::LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid))
        return FALSE;
    // TOKEN_PRIVILEGES has room for exactly one entry, the one filled in above.
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges succeeds even when it assigned nothing; the last error tells.
    ::SetLastError(ERROR_SUCCESS);
    ::AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr);
    // If the account does not hold the privilege, the last error is ERROR_NOT_ALL_ASSIGNED, and
    // shutting down would fail anyway.
    if (::GetLastError() != ERROR_SUCCESS)
        return FALSE;
    // EWX_FORCE ends programs without letting them object, so their unsaved work is lost. Success
    // means only that the shutdown has begun.
    return ::ExitWindowsEx(EWX_SHUTDOWN | EWX_FORCE, 0);
}

bool CVLControl::PanelConnected() const {
    classlib::ScopedLock lock(valueLock);
    return connected;
}

bool CVLControl::PanelPresent(DWORD graceMs) const {
    classlib::ScopedLock lock(valueLock);
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives
    // 32 ms. everConnected keeps leftTick from being used before a panel has ever left.
    return connected || (everConnected && ::GetTickCount() - leftTick < graceMs);
}

bool CVLControl::PanelLoggedIn() const {
    classlib::ScopedLock lock(valueLock);
    return loggedIn;
}

// Each accessor returns a copy made while valueLock is held; a reference would be read after the
// lock is released, while the command thread may be replacing the text.
#define PANEL_VALUE(Name, member)                                                                            \
    std::wstring CVLControl::Name() const {                                                                  \
        classlib::ScopedLock lock(valueLock);                                                                \
        return member;                                                                                       \
    }
PANEL_VALUE(Id, id)
PANEL_VALUE(Password, password)
PANEL_VALUE(ServerAddress, serverAddress)
PANEL_VALUE(ServerPort, serverPort)
PANEL_VALUE(WebHost, webHost)
PANEL_VALUE(NewConfTitle, title)
PANEL_VALUE(NewConfPassword, confPassword)
#undef PANEL_VALUE

uint32_t CVLControl::NewConfRoomType() const {
    // Set by CREATE; 0 after Reset or ClearNewConfRoomType.
    classlib::ScopedLock lock(valueLock);
    return roomType;
}

void CVLControl::ClearNewConfRoomType() {
    // Only the type is cleared; the title and password of the last CREATE stay readable until the
    // next one or until the panel leaves.
    classlib::ScopedLock lock(valueLock);
    roomType = 0;
}

void CVLControl::SetConferenceOpened() {
    // Reset does not lower this flag, so it still holds after the panel has gone.
    classlib::ScopedLock lock(valueLock);
    conferenceOpened = true;
}

bool CVLControl::ConferenceOpened() const {
    classlib::ScopedLock lock(valueLock);
    return conferenceOpened;
}

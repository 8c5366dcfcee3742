// CVLControl: the TCP server a control panel (a meeting room's touch panel) drives the client
// through. It listens on 127.0.0.1 only, serves one panel at a time (a second one waits in the
// listen queue), cuts the panel's bytes into frames on its server thread and runs the commands
// one after the other on a command thread. Commands that touch windows, the connection or the
// room are posted to the main window as "Velmora_Control_Agent" requests; answers come from the
// command thread, the main window and the session, through one send lock.
// Owned by the session (panelServer) in panel mode, from start-up to the program's end.
#pragma once

#include "classlib/Lock.h"
#include "classlib/Unique.h"
#include "net/PanelHost.h"

#include <winsock2.h>

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// wParam of the requests posted to the main window.
enum PanelRequest : WPARAM {
    PanelReqCreate = 20480,
    PanelReqConnect = 20481,
    PanelReqView = 20482,
    PanelReqCameraInput = 20483,
    PanelReqWhiteBoard = 20484,
    PanelReqShare = 20485,
    PanelReqDrawTool = 20486,
    PanelReqQuit = 20487,
    PanelReqMic = 20488,
    PanelReqMicVolume = 20489,
    PanelReqSpeaker = 20496,
    PanelReqSpeakerVolume = 20497,
    PanelReqCamera = 20498,
    PanelReqJoin = 20499,
};

class CVLControl {
public:
    explicit CVLControl(IPanelHost &host);
    ~CVLControl();
    CVLControl(const CVLControl &) = delete;
    CVLControl &operator=(const CVLControl &) = delete;

    // Listens on 127.0.0.1 at the port (0: any free one) and starts the server thread. Failures
    // are logged and leave the server without a listening socket. Returns 0.
    int StartListen(WORD port);
    WORD ListenPort() const { return listenPort; }

    // Answers to the panel; nothing is sent while no panel is connected.
    void SendFrame(BYTE type, std::string_view command, std::span<const uint8_t> data);
    void SendAckByte(BYTE value, std::string_view command);
    void SendAckWord(WORD value, std::string_view command);
    void SendNak(WORD code, std::string_view command);
    void SendConferenceList();
    void SendUserList(const std::wstring &idFilter);

    // The local time "%y%m%d%H%M%S" and the tick count as a signed "%010d".
    static std::wstring MakeConferenceCode();
    // Enables the shutdown privilege and shuts the machine down; FALSE when refused.
    static BOOL PowerOff();

    // What the panel gave, read by the session (any thread).
    bool PanelConnected() const;
    // Connected now, or the last panel left less than graceMs ago (the next may be queued).
    bool PanelPresent(DWORD graceMs) const;
    bool PanelLoggedIn() const;
    std::wstring Id() const;
    std::wstring Password() const;
    std::wstring ServerAddress() const;
    std::wstring ServerPort() const;
    std::wstring WebHost() const;
    std::wstring NewConfTitle() const;
    std::wstring NewConfPassword() const;
    uint32_t NewConfRoomType() const;
    void ClearNewConfRoomType();
    // Set when the server announces a new conference; never cleared.
    void SetConferenceOpened();
    bool ConferenceOpened() const;

    // Runs one frame as the command thread does (the dispatcher's body).
    void ExecuteFrame(std::span<const uint8_t> frame);

private:
    static unsigned __stdcall ServerThread(void *self);
    // Waits a short slice for the socket to be readable; false when the slice passed.
    static bool WaitReadable(SOCKET s);
    static unsigned __stdcall CommandThread(void *self);
    void ServeOnePanel(SOCKET client);
    void ExecuteCommands();
    // The end of a panel connection: stops and waits for the command thread, then forgets
    // everything the panel gave.
    void Reset();
    bool SendBytes(const std::vector<uint8_t> &frame);
    // Queues a frame for the command thread; waits while the queue is full.
    void QueueFrame(std::span<const uint8_t> frame);
    // A line about the panel's bad input may be logged: at most kMaxLogLines per connection.
    bool MayLogPanelInput();

    void OnQuery(const std::string &word);
    void OnCommand(const std::string &word, std::span<const uint8_t> args);

    IPanelHost &host;
    SOCKET listenSocket = INVALID_SOCKET;
    SOCKET clientSocket = INVALID_SOCKET; // written under sendLock
    WORD listenPort = 0;
    bool winsockStarted = false;
    volatile LONG stopping = 0;
    volatile LONG commandRun = 0;
    classlib::UniqueHandle serverThread;
    classlib::UniqueHandle commandThread;
    classlib::UniqueHandle frameReady; // auto-reset: a frame was queued, or the thread must end
    classlib::UniqueHandle frameTaken; // auto-reset: the command thread took a frame from a full queue

    classlib::CriticalSection frameLock; // the frame queue
    std::deque<std::vector<uint8_t>> frames; // at most kMaxQueuedFrames: then reading pauses
    std::vector<uint8_t> receiveBuffer;
    size_t fill = 0;
    bool framed = false;     // the connection has sent a whole frame (server thread)
    volatile LONG logLines = 0; // lines a panel's bad input wrote on this connection
    static constexpr size_t kMaxQueuedFrames = 64;
    static constexpr LONG kMaxLogLines = 20;

    classlib::CriticalSection sendLock; // one frame at a time on the socket

    mutable classlib::CriticalSection valueLock; // what the panel gave
    bool loggedIn = false;
    std::wstring id, password, title, confPassword, serverAddress, serverPort, webHost;
    uint32_t roomType = 0;
    bool conferenceOpened = false;
    bool connected = false;
    DWORD leftTick = 0;
    bool everConnected = false;
};

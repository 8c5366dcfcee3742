// Fixtures of the connection tests: a hidden notify window that records what the connection
// sends and posts to it, a fake session host that records media frames, a voice recorder, a
// log capture, and a pump that lets this thread's window handle messages while it waits.
#pragma once

#include "TestSupport.h"
#include "classlib/Unique.h"
#include "net/ConnectionHost.h"
#include "net/NetMessages.h"
#include "shell/ClientLog.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nettest {

struct WindowMessage {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint32_t nExtra = 0;
    uint32_t nLength = 0;
    std::vector<BYTE> data; // S_SERVERMSG payload, board payload or sent-notice body
    uint32_t dataBytes = 0; // WM_PACKET_SENT
    uint16_t extra = 0;     // WM_PACKET_SENT
};

// A hidden top-level window on the test thread. onMessage runs before recording and may do
// anything a session handler would (block, disconnect, delete the connection).
class NotifyWindow {
public:
    NotifyWindow();
    ~NotifyWindow();
    HWND Hwnd() const { return hwnd; }
    const std::vector<WindowMessage> &Messages() const { return messages; }
    // The first recorded message of this kind (and code, unless any), or null.
    const WindowMessage *Find(UINT msg, WPARAM code = static_cast<WPARAM>(-1)) const;
    size_t Count(UINT msg, WPARAM code = static_cast<WPARAM>(-1)) const;
    std::function<void(UINT msg, WPARAM wParam, LPARAM lParam)> onMessage;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND hwnd = nullptr;
    std::vector<WindowMessage> messages;
};

// Handles this thread's messages until the condition holds or the time runs out.
bool PumpUntil(const std::function<bool()> &condition, DWORD timeoutMs);

// Holds each thread that passes through it until it is opened: a callback that does not return
// while the test looks at what its object does meanwhile.
class CallbackGate {
public:
    CallbackGate();
    // On the held thread: tells that it arrived, then waits until the gate is open.
    void Pass();
    bool WaitEntered(DWORD timeoutMs) const;
    void Open();

private:
    classlib::UniqueHandle entered, opened; // manual-reset events
};

struct MediaFrame {
    int route; // 0 video, 1 second video, 2 media share
    WORD code;
    uint32_t source;
    std::vector<BYTE> data;
};

class FakeHost : public IConnectionHost {
public:
    BOOL OnVideoData(WORD code, MediaPacketView *view) override { return Record(0, code, view); }
    BOOL OnSecondVideoData(MediaPacketView *view) override { return Record(1, 2040, view); }
    BOOL OnMediaShareData(MediaPacketView *view) override { return Record(2, 2201, view); }
    BOOL IsPlayerMode() override { return playerMode; }
    int GetReconnectCount() override { return 0; }
    WORD GetLocalUserIndex() override { return 0x0102; }
    DWORD GetChatColor() override { return 0x00332211; }
    DWORD GetAppVersion() override { return appVersion; }
    DWORD GetRoomRightsFlag() override { return 1; }
    HWND GetRoomCtrlWindow() override { return roomCtrl; }
    BOOL IsNetworkCongested() override { return congested; }
    std::wstring GetAgendaCacheFolder() override { return agendaFolder; }
    std::wstring GetAppName() override { return L"Velmora"; }
    std::wstring GetRecordConfCode() override { return recordConfCode; }
    std::wstring GetProgramFolder() override { return programFolder; }
    void OnPlayStart(uint32_t start, uint32_t end) override { playLength = end - start; }
    void OnPlayTime(DWORD ms) override { lastPlayTime = ms; }
    size_t GetInboundLimitBytes() override { return 0; }
    void GetRoomRights(wire::record::StateContext &ctx) override { ctx.talkForAll = talkForAll; }
    void SetRoomWideDrawTalk(BOOL, BOOL talk) override { talkForAll = talk != 0; }
    void GetSnapshotInput(wire::record::SnapshotInput &in) override { in.appName = u"Velmora"; }
    void BeginStateReplay(WORD ownChannel) override {
        replayOwnChannel = ownChannel;
        ++replays;
    }
    void SetReplayDrawRight(BOOL, BOOL) override {}
    void LockRoomUpdates(int) override {}
    // Counts the clears of a backward seek (a reload clears without asking for content).
    BOOL ClearBoardAndAgenda(BOOL onlyWithContent) override {
        if (onlyWithContent)
            ++boardClears;
        return TRUE;
    }
    void SetBoardRecordInfo(const std::wstring &code, BOOL) override { boardConfCode = code; }
    void SetConfStateRecord(const uint8_t *) override {}
    std::vector<MediaFrame> Frames();

    volatile BOOL playerMode = FALSE;
    volatile BOOL congested = FALSE;
    DWORD appVersion = 5203;
    HWND roomCtrl = nullptr;
    std::wstring agendaFolder;
    std::wstring recordConfCode;
    std::wstring programFolder;
    std::atomic<uint32_t> playLength{0};
    std::atomic<DWORD> lastPlayTime{0};
    std::atomic<bool> talkForAll{false};
    std::atomic<int> replays{0}, boardClears{0};
    WORD replayOwnChannel = 0xFFFF;
    std::wstring boardConfCode;
    std::atomic<CallbackGate *> frameGate{nullptr}; // holds the media forwarders when set

private:
    BOOL Record(int route, WORD code, MediaPacketView *view);
    std::mutex lock;
    std::vector<MediaFrame> frames;
};

// The voice callback is a plain function; it records into one shared list.
struct VoicePacket {
    WORD code;
    uint32_t source;
    std::vector<BYTE> data;
    DWORD threadId;
};
void VoiceCallback(WORD code, MediaPacketView *view);
std::vector<VoicePacket> TakeVoice();
// Signalled by every voice packet.
HANDLE VoiceEvent();
// Holds the voice callback at this gate while it is set (null: never).
void SetVoiceGate(CallbackGate *gate);

// Routes AddLog into a log file in a temporary folder for the life of the object.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::string Text() const;
    bool WaitFor(const std::string &what, DWORD timeoutMs) const;

private:
    testsupport::TempFolder folder;
    std::unique_ptr<ClientLog> log;
    ClientLog *previous;
};

} // namespace nettest

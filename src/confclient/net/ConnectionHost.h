// What the connection object needs of the session that owns it: the media forwarders, and the
// few session values the senders and the queue check read. The session object implements it;
// tests use a fake. Each method says the thread it is called on; defaults are neutral.
#pragma once

#include "net/NetMessages.h"

#include <windows.h>

#include <string>

class IConnectionHost {
public:
    virtual ~IConnectionHost() = default;

    // Dispatch thread: hand a received frame to its window. Non-zero when the window took it as
    // a key frame; 0 when the window does not exist.
    virtual BOOL OnVideoData(WORD code, MediaPacketView *view) = 0;
    virtual BOOL OnSecondVideoData(MediaPacketView *view) = 0;
    virtual BOOL OnMediaShareData(MediaPacketView *view) = 0;

    // Any thread; plain reads of session state.
    // A recorded conference is being played: recordable commands are not sent.
    virtual BOOL IsPlayerMode() { return FALSE; }
    // Reconnection attempts under way: a lost connection is then not reported.
    virtual int GetReconnectCount() { return 0; }
    virtual WORD GetLocalUserIndex() { return 0; }
    virtual DWORD GetChatColor() { return 0; }
    // The program's version as one number (the file version's four parts written one after the
    // other as decimal digits).
    virtual DWORD GetAppVersion() { return 0; }
    // The session rights flag that the room option set carries in bit 23 (bit 0 is used).
    virtual DWORD GetRoomRightsFlag() { return 0; }
    // The room control window, or null; and whether it shows the congested network state.
    virtual HWND GetRoomCtrlWindow() { return nullptr; }
    virtual BOOL IsNetworkCongested() { return FALSE; }
    // The board's agenda cache folder, scanned by the join command.
    virtual std::wstring GetAgendaCacheFolder();
    // Bytes of received packets that may wait for the dispatch thread; 0 keeps the
    // connection's own limit. Read once, when the connection is made.
    virtual size_t GetInboundLimitBytes() { return 0; }
};

// What the connection object needs of the session that owns it: the media forwarders, and the
// few session values the senders and the queue check read. The session object answers every
// query from its own state (no neutral defaults, so a query it forgot fails to build); tests use
// a fake. Each method says the thread it is called on.
#pragma once

#include "net/NetMessages.h"
#include "record/wire/RoomStateModel.h"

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
    virtual BOOL IsPlayerMode() = 0;
    // Reconnection attempts under way: a lost connection is then not reported.
    virtual int GetReconnectCount() = 0;
    virtual WORD GetLocalUserIndex() = 0;
    // The own chat colour as a COLORREF (red in the low byte).
    virtual DWORD GetChatColor() = 0;
    // The program's version as one number (the file version's four parts written one after the
    // other as decimal digits); 0 when it cannot be read.
    virtual DWORD GetAppVersion() = 0;
    // The session rights flag that the room option set carries in bit 23 (bit 0 is used).
    virtual DWORD GetRoomRightsFlag() = 0;
    // The room control window, or null; and whether it shows the congested network state.
    virtual HWND GetRoomCtrlWindow() = 0;
    virtual BOOL IsNetworkCongested() = 0;
    // The board's agenda cache folder, scanned by the join command.
    virtual std::wstring GetAgendaCacheFolder() = 0;
    // Bytes of received packets that may wait for the dispatch thread; 0 keeps the
    // connection's own limit. Read once, when the connection is made.
    virtual size_t GetInboundLimitBytes() = 0;

    // The record file's session values (user-interface thread): the program's application name
    // (the product check of record files), the conference code whose agenda documents a
    // recording carries, and the program folder (its skin folder).
    virtual std::wstring GetAppName() = 0;
    virtual std::wstring GetRecordConfCode() = 0;
    virtual std::wstring GetProgramFolder() = 0;
    // Playback of a record file: its start and end times when it opens (user-interface
    // thread), and the play time of each tick (timer thread: the host only posts it on).
    virtual void OnPlayStart(uint32_t startTime, uint32_t endTime) = 0;
    virtual void OnPlayTime(DWORD milliseconds) = 0;

    // The connection's copy of the room state. Any thread, plain reads: the session's room-wide
    // rights and whether the room is a document room.
    virtual void GetRoomRights(wire::record::StateContext &ctx) = 0;
    // A quiet room option set (a seek's replay) sets the session's room-wide draw and talk rights.
    virtual void SetRoomWideDrawTalk(BOOL draw, BOOL talk) = 0;
    // User-interface thread: the session's values a recording's snapshot is taken with.
    virtual void GetSnapshotInput(wire::record::SnapshotInput &in) = 0;
    // User-interface thread, the replay after a seek: the own channel is set, the room frame's
    // drawing locked and the room's participants and chat cleared; then the draw right.
    virtual void BeginStateReplay(WORD ownChannel) = 0;
    virtual void SetReplayDrawRight(BOOL enable, BOOL granted) = 0;
    // Window updates: 0 unlocks, 1 locks the room frame, 2 the room video view.
    virtual void LockRoomUpdates(int window) = 0;
    // Clears the room board and the agenda list; with onlyWithContent only when the board has
    // content (a backward seek). TRUE when cleared.
    virtual BOOL ClearBoardAndAgenda(BOOL onlyWithContent) = 0;
    // The file being played: its agenda's conference code and whether its names are UTF-16,
    // handed to the room board.
    virtual void SetBoardRecordInfo(const std::wstring &confCode, BOOL unicode) = 0;
    // Files before 5504: the conference state (12 bytes) fixed from 301, 532 and 533.
    virtual void SetConfStateRecord(const uint8_t *state) = 0;

    // The temporary folder's "BLBoard\\Agenda", where the board keeps its agenda documents.
    static std::wstring DefaultAgendaCacheFolder();
};

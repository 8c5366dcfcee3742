// What the connection's room state copy and the playback's seek ask of the session: its
// room-wide rights, the values a recording's snapshot is taken with, and the room windows a
// replay after a seek clears, locks and fills again.
#include "session/IConfDlg.h"

#include "board/RoomAgendaListDlg.h"
#include "media/RoomVideoViewDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"

#include <cstring>

void IConfDlg::GetRoomRights(wire::record::StateContext &ctx) {
    ctx.talkForAll = talkForAll != 0;
    ctx.drawForAll = drawForAll != 0;
    ctx.desktopShareForAll = desktopShareForAll != 0;
    ctx.shareForAll = shareForAll != 0;
    ctx.mediaShareForAll = mediaShareForAll != 0;
    ctx.documentRoom = IsDocumentRoom() != FALSE;
}

void IConfDlg::SetRoomWideDrawTalk(BOOL draw, BOOL talk) {
    drawForAll = draw ? 1 : 0;
    talkForAll = talk ? 1 : 0;
}

void IConfDlg::GetSnapshotInput(wire::record::SnapshotInput &in) {
    std::memcpy(in.confState.data(), confStateRecord.data(), in.confState.size());
    // The played room's clock counts from the own join: the join time, and the room clock's
    // starts (the conference's and the own).
    in.timeBase = ownJoinTime;
    if (roomCtrl) {
        in.startTime = roomCtrl->ownStartTime;
        in.secondStartTime = roomCtrl->confStartTime;
    }
    in.mediaShare = mediaShare;
    if (!roomFrame)
        return;
    const short size = roomFrame->board.GetSnapshotState();
    if (size <= 0)
        return;
    wire::record::Bytes board(static_cast<size_t>(size));
    if (roomFrame->board.GetSnapshot(board.data()) == 1)
        in.board = std::move(board);
}

void IConfDlg::BeginStateReplay(WORD ownChannel) {
    myChannel = static_cast<int16_t>(ownChannel);
    LockRoomUpdates(1);
    ResetPlayback(0, 0, 0);
}

void IConfDlg::SetReplayDrawRight(BOOL enable, BOOL granted) {
    SetDrawRight(enable, granted);
}

void IConfDlg::LockRoomUpdates(int window) {
    HWND target = nullptr;
    if (window == 1 && roomFrame)
        target = roomFrame->m_hWnd;
    else if (window == 2 && videoView)
        target = videoView->m_hWnd;
    if (window != 0 && !target)
        return;
    ::LockWindowUpdate(target);
}

BOOL IConfDlg::ClearBoardAndAgenda(BOOL onlyWithContent) {
    if (!roomFrame)
        return FALSE;
    if (onlyWithContent && (!agendaList || !roomFrame->board.HasContent()))
        return FALSE;
    roomFrame->board.Reset();
    if (agendaList)
        agendaList->DeleteAllItems();
    return TRUE;
}

void IConfDlg::SetBoardRecordInfo(const std::wstring &confCode, BOOL unicode) {
    pendingConfCode = confCode;
    if (!roomFrame)
        return;
    roomFrame->board.SetConfCode(confCode);
    roomFrame->board.SetUnicodeRecord(unicode);
}

void IConfDlg::SetConfStateRecord(const uint8_t *state) {
    if (state)
        std::memcpy(confStateRecord.data(), state, confStateRecord.size());
}

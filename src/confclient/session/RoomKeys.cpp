// The room's hot keys and key commands, and the room board's share of the session: the board
// data the server sends, whether the board is being edited, and the local user's draw right.
// User-interface thread.
#include "IConfDlg.h"

#include "board/FloatingBoardToolDlg.h"
#include "board/ShareDrawToolDlg.h"
#include "net/NetMessages.h"
#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "shell/ClientLog.h"

#include "classlib/WinApp.h"

namespace {
// Commands the hot keys post to the room control window.
constexpr UINT kCmdOpen = 1365;
constexpr UINT kCmdBoardSave = 1366;
constexpr UINT kCmdBoardPrint = 1367;
// The key command that the viewer program takes itself, as copy-data 5131.
constexpr UINT kViewerKeyCommand = 1032;
constexpr WORD kCdViewerKey = 5131;
// The first word of a board packet that starts and ends the board's own data run.
constexpr uint32_t kBoardDataStart = 20;
constexpr uint32_t kBoardDataEnd = 10;
constexpr short kBoardEditing = 5;
constexpr uint32_t kDrawToolKeyBody = 6;

// The German library prints with Ctrl+D, as its users know Ctrl+P for something else.
bool IsGermanLibrary() {
    wchar_t path[MAX_PATH] = {};
    const HMODULE library = classlib::AfxGetResourceHandle();
    if (!library || ::GetModuleFileNameW(library, path, MAX_PATH) == 0)
        return false;
    return IConfDlg::ContainsText(path, L"Dialex_Ger");
}
} // namespace

void IConfDlg::OnRoomHotKey(WORD key) {
    const BOOL control = HasControlRight(0xFFFF);
    const BOOL ownDrawRight =
        roomUsers && myChannel != -1 && roomUsers->GetDrawRight(static_cast<WORD>(myChannel)) != 0;
    const HWND ctrlWnd = roomCtrl ? roomCtrl->m_hWnd : nullptr;
    const WORD printKey = IsGermanLibrary() ? 'D' : 'P';
    if (key == printKey) {
        if (ctrlWnd && (control || drawRightGranted))
            ::PostMessageW(ctrlWnd, WM_COMMAND, kCmdBoardPrint, 0);
    } else if (key == 'E') {
        bool allowed = false;
        if (pageMoveAllowed)
            allowed = control || ownDrawRight;
        else
            allowed = floatingBoardTool && floatingBoardTool->CanMovePages();
        if (allowed && roomFrame && roomFrame->board.m_hWnd)
            roomFrame->board.EraseAll();
    } else if (key == 'O') {
        if (ctrlWnd && !playerMode && (control || ownDrawRight))
            ::PostMessageW(ctrlWnd, WM_COMMAND, kCmdOpen, 0);
    } else if (key == 'S') {
        if (ctrlWnd && (control || drawRightGranted))
            ::PostMessageW(ctrlWnd, WM_COMMAND, kCmdBoardSave, 0);
    }
}

void IConfDlg::OnKeyCommand(UINT command) {
    if (IsRemoteSharing()) {
        // The key belongs to the one who shares: the viewer takes its own, the sharer the rest.
        if (command == kViewerKeyCommand)
            SendCopyDataToViewer(kCdViewerKey, L"1");
        else if (conn)
            conn->SendDrawToolCommand(static_cast<WORD>(desktopSharer), command);
        return;
    }
    if (shareDrawTool)
        shareDrawTool->OnKeyCommand(command);
}

void IConfDlg::OnDrawToolKeyMessage(const BYTE *body, uint32_t length) {
    if (!body || length < kDrawToolKeyBody) {
        AddLog(LOG_ERROR, L"[INFO_CONF_DRAWTOOLKEY] %u bytes, below the %u of a key command: dropped", length,
               kDrawToolKeyBody);
        return;
    }
    const uint32_t target = body[0] | body[1] << 8;
    const UINT command =
        static_cast<UINT>(body[2] | body[3] << 8 | body[4] << 16 | static_cast<uint32_t>(body[5]) << 24);
    // The server does not say who sent it: it is taken only for the local user's own share.
    const bool ownShare = !playerMode && desktopSharer != 0xFFFF && desktopSharer == localUser.userIndex;
    if (!ownShare || target != localUser.userIndex) {
        AddLog(LOG_ERROR, L"[INFO_CONF_DRAWTOOLKEY] command %u for user %u while %s: dropped", command, target,
               ownShare ? L"another user is named" : L"the local user does not share");
        return;
    }
    if (shareDrawTool)
        shareDrawTool->OnKeyCommand(command);
}

void IConfDlg::OnBoardData(WPARAM code, LPARAM data) {
    const auto *packet = reinterpret_cast<const S_BOARDDATA *>(data);
    if (!packet || (!packet->data && packet->length != 0)) {
        AddLog(LOG_ERROR, L"[OnBoardData] board data %u without its bytes: dropped",
               static_cast<unsigned>(code));
        return;
    }
    if (!playerMode) {
        if (packet->length >= 4) {
            const BYTE *b = packet->data;
            const uint32_t first = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
            if (first == kBoardDataStart)
                boardDataFlag = 1;
            else if (first == kBoardDataEnd)
                boardDataFlag = 0;
        }
        if (!inRoom)
            return;
    }
    if (roomFrame && roomFrame->board.m_hWnd)
        roomFrame->board.ReceiveData(static_cast<long>(packet->length), packet->data);
}

BOOL IConfDlg::IsBoardEditing() const {
    if (!inRoom || !roomFrame || !roomFrame->board.m_hWnd || fullScreen)
        return FALSE;
    return roomFrame->board.GetMode() == kBoardEditing ? TRUE : FALSE;
}

void IConfDlg::SetDrawRight(BOOL enable, BOOL granted) {
    drawRightGranted = granted ? 1 : 0;
    // The chief and those with the control right always draw.
    if (!HasControlRight(0xFFFF) && roomFrame)
        roomFrame->UpdateBoardDrawRight(enable ? TRUE : FALSE);
}

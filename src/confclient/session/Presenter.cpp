// The room's presenter: who may drive the board pages and send the second video. A change (the
// server's 553 and 555, or the room tools) reaches every room window that shows it: the
// presenter button, the board palette's page button, the second-video view, the chat and the
// participant list. User-interface thread.
#include "IConfDlg.h"

#include "board/FloatingBoardToolDlg.h"
#include "net/VLInterface.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomSecondVideoDlg.h"
#include "shell/ClientLog.h"

namespace {
constexpr WORD kNone = 0xFFFF;
constexpr uint32_t kPresenterBody = 2;
// Second-video sources: the own second camera, or the receiver of the presenter's.
constexpr int kSourceSender = 0;
constexpr int kSourceReceiver = 1;

void ShowSecondVideo(CRoomSecondVideoDlg *view, int source) {
    if (!view)
        return;
    view->SetSourceMode(source);
    view->ShowSenderOrReceiver(source == kSourceSender ? TRUE : FALSE);
}
} // namespace

void IConfDlg::OnSetPresenterMessage(const BYTE *body, uint32_t length) {
    if (!body || length < kPresenterBody) {
        AddLog(LOG_ERROR, L"[INFO_CONF_SET_PRESENTER] %u bytes, below the %u of a presenter: dropped", length,
               kPresenterBody);
        return;
    }
    SetPresenter(static_cast<WORD>(body[0] | body[1] << 8));
}

void IConfDlg::SetPresenter(WORD user) {
    const WORD previous = presenter;
    presenter = user;
    if (!roomCtrl)
        return;
    const WORD own = localUser.userIndex;
    const BOOL control = HasControlRight(0xFFFF);
    const uint32_t mode = PresenterMode();
    std::wstring notice;
    if (user == kNone) {
        if (previous == own || mode == 3) {
            roomCtrl->EnablePresenterButton(TRUE, FALSE);
            if (!control)
                ShowSecondVideo(secondVideo, kSourceReceiver);
        } else if (control && IsSecondVideoAllowed()) {
            ShowSecondVideo(secondVideo, kSourceSender);
        }
        const std::wstring name = roomUsers ? roomUsers->GetNameByUserIndex(previous) : std::wstring();
        notice = FillText(LoadText(L"IDS_UNSET_PRESENTER"), {name});
    } else if (user == own) {
        // The second video the local user receives now would only lag behind his own.
        if (conn)
            conn->PurgeSecondVideoQueue();
        presenterRequestPending = 0;
        roomCtrl->EnablePresenterButton(TRUE, TRUE);
        if (IsSecondVideoAllowed())
            ShowSecondVideo(secondVideo, kSourceSender);
    } else {
        switch (mode) {
        case 1:
            // A request of his own still waits for the chief's answer: the button stays as it is.
            if (!presenterRequestPending)
                roomCtrl->EnablePresenterButton(TRUE, FALSE);
            break;
        case 2:
            roomCtrl->EnablePresenterButton(TRUE, FALSE);
            break;
        case 3:
            roomCtrl->EnablePresenterButton(FALSE, FALSE);
            break;
        default:
            break;
        }
        if (IsSecondVideoAllowed())
            ShowSecondVideo(secondVideo, kSourceReceiver);
    }
    if (user != kNone) {
        std::wstring name = roomUsers ? roomUsers->GetNameByUserIndex(user) : std::wstring();
        if (name.empty() && user == own)
            name = localUser.name;
        notice = FillText(LoadText(L"IDS_SET_PRESENTER"), {name});
    }
    // Who may move the pages changes with the presenter, whoever lost or took the role.
    if (floatingBoardTool)
        floatingBoardTool->UpdatePageButton();
    AddChatNotice(0, notice);
    AddLog(LOG_INFO, L"%s", notice.c_str());
    if (!chatForAll && txtChat)
        txtChat->RefreshChatPermission();
    if (userList)
        userList->MoveSpeakerRow(user == kNone || !roomUsers ? kNone : roomUsers->GetChannel(user));
}

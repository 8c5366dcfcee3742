// Session services that act on the room windows: the local and remote video-stop states, the
// window states the participants report, and the participant control menus.
#include "IConfDlg.h"

#include "DestroyOwned.h"

#include "board/ShareDrawToolDlg.h"
#include "board/WhiteBoardDlg.h"

#include "media/MediaWindows.h"
#include "net/VLInterface.h"
#include "people/PeopleWindows.h"
#include "people/RoomUserInfo.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomWindows.h"
#include "shell/ClientLog.h"

#include <memory>

namespace {
constexpr UINT kVideoStopItem = 32819;
constexpr UINT kRoomTypeItem = 32971;
// Writes to the channelVideoStop arrays and channel swaps are tested against this limit, so 499 is
// the highest channel accepted.
constexpr size_t kChannels = 500;

// Puts the value together byte by byte, so the field may lie at an odd address: the bytes 34 12
// give 0x1234. The caller must have checked that two bytes are there.
uint16_t LoadLE16(const BYTE *at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}
} // namespace

void IConfDlg::AddChatNotice(int kind, const std::wstring &text) {
    // Until a room is built there is no chat to add the line to.
    if (!txtChat)
        return;
    txtChat->AppendChatMessage(kind, text, L"", 0);
}

// ---------------------------------------------------------------------------------------------
// Video stop

int IConfDlg::OwnVideoSourceMode(BOOL stopped) const {
    // A stop wins over the head count: stopped gives 2 even for a lone user. Otherwise one user
    // gives 1, and two or more give 0.
    if (stopped)
        return 2;
    // Alone in the room the camera is not needed unless a conference record file is written,
    // which this connection object does not do.
    return roomUserCount < 2 ? 1 : 0;
}

void IConfDlg::ToggleMyVideoStop() {
    // Flipped before the send, because the message carries the new value together with the second
    // video's state. Without a connection the change is still applied locally, and outside a room
    // only the flag changes, since ApplyVideoStop returns at once.
    camState.ownVideoStop = camState.ownVideoStop ? 0 : 1;
    if (conn)
        conn->SendVideoStopState(static_cast<WORD>(myChannel), static_cast<int>(camState.ownVideoStop),
                                 camState.ownType, static_cast<int>(camState2.ownVideoStop),
                                 camState2.ownType);
    ApplyVideoStop(static_cast<WORD>(myChannel), camState.ownVideoStop);
}

void IConfDlg::ToggleMySecondVideoStop() {
    camState2.ownVideoStop = camState2.ownVideoStop ? 0 : 1;
    if (conn)
        conn->SendVideoStopState(static_cast<WORD>(myChannel), static_cast<int>(camState.ownVideoStop),
                                 camState.ownType, static_cast<int>(camState2.ownVideoStop),
                                 camState2.ownType);
    ApplySecondVideoStop(static_cast<WORD>(myChannel), camState2.ownVideoStop);
}

void IConfDlg::ApplyVideoStop(WORD channel, BOOL stopped) {
    if (!inRoom)
        return;
    // Reduced to 0 or 1, because the value is stored in the state flags and logged as a number.
    stopped = stopped ? TRUE : FALSE;
    // A negative myChannel means no channel. The sign is tested before the cast, since -1 would
    // turn into 0xFFFF and match a caller passing that number.
    const bool own = myChannel >= 0 && channel == static_cast<WORD>(myChannel);
    // The own channel in player mode, or before myVideo exists, takes the other branch and is
    // recorded like any remote channel.
    if (own && !playerMode && myVideo) {
        camState.ownVideoStop = static_cast<uint32_t>(stopped);
        if (roomCtrl && roomCtrl->menu)
            ::EnableMenuItem(roomCtrl->menu, kVideoStopItem,
                             MF_BYCOMMAND | (stopped ? MF_GRAYED : MF_ENABLED));
        myVideo->SetVideoSourceMode(OwnVideoSourceMode(stopped));
        // The camera button shows the camera off while it is stopped or the desktop is shared.
        if (roomCtrl)
            roomCtrl->SetCameraButton(stopped || desktopSharer != 0xFFFF ? FALSE : TRUE,
                                      roomCtrl->cameraError);
        AddLog(LOG_INFO, L"[MyVideoStop] ID:%s, Name:%s, CH:%d, VideoStop:%d", localUser.id.c_str(),
               localUser.name.c_str(), static_cast<int>(channel), static_cast<int>(stopped));
    } else {
        if (channel < kChannels)
            camState.channelVideoStop[channel] = static_cast<uint32_t>(stopped);
        if (roomUsers)
            AddLog(LOG_INFO, L"[VideoStop] ID:%s, Name:%s, CH:%d, VideoStop:%d",
                   roomUsers->GetId(channel).c_str(), roomUsers->GetName(channel).c_str(),
                   static_cast<int>(channel), static_cast<int>(stopped));
        // Panes are indexed by channel number, so a channel beyond the current pane count has its
        // state stored above but nothing to redraw.
        if (videoView && channel < videoView->PaneCount()) {
            videoView->SetPaneNoVideo(channel, stopped);
            // A phone or hardware terminal shows the stop as a picture of its own.
            const uint16_t terminal = roomUsers ? roomUsers->GetTerminalType(channel) : 0;
            CRVideoDlg *pane = videoView->GetVideoWindow(channel);
            // Type 0 also stands for a missing user list, so neither it nor 0xFFFF forces a
            // repaint.
            if (terminal != 0 && terminal != 0xFFFF && pane && pane->m_hWnd)
                ::InvalidateRect(pane->m_hWnd, nullptr, TRUE);
        }
    }
    // The 176x144 sub-stream serves phones and terminals of types 1 and 2, from the lowest
    // video channel only, and only while that is the local user's running video.
    if (roomUsers && myVideo) {
        // Worked out after the branches above, so it sees the new ownVideoStop, and on remote
        // changes too. With the own channel 2 and the lowest video channel 0 the sub-stream is
        // off; with both at 0 and the video running it is on if such a terminal is present.
        const bool on = roomUsers->HasTerminalType1or2() && myChannel >= 0 &&
                        roomUsers->GetLowestVideoChannel() == static_cast<uint16_t>(myChannel) &&
                        !camState.ownVideoStop;
        myVideo->EnableSubStream(on ? TRUE : FALSE, FALSE);
    }
}

void IConfDlg::ApplySecondVideoStop(WORD channel, BOOL stopped) {
    if (!inRoom)
        return;
    stopped = stopped ? TRUE : FALSE;
    const bool own = myChannel >= 0 && channel == static_cast<WORD>(myChannel);
    std::wstring id, name;
    // Unlike the first video, the window itself must exist here; until then even the own channel
    // is handled as a received one.
    if (own && !playerMode && secondVideo && secondVideo->m_hWnd) {
        camState2.ownVideoStop = static_cast<uint32_t>(stopped);
        secondVideo->SetSourceMode(OwnVideoSourceMode(stopped));
        id = localUser.id;
        name = localUser.name;
    } else {
        if (channel < kChannels)
            camState2.channelVideoStop[channel] = static_cast<uint32_t>(stopped);
        if (roomUsers) {
            id = roomUsers->GetId(channel);
            name = roomUsers->GetName(channel);
        }
        // The receiver is addressed by user index, not by channel, and 0xFFFF is passed when there
        // is no user list to translate with.
        if (secondVideo)
            secondVideo->SetReceiverState(roomUsers ? roomUsers->GetUserIndex(channel) : 0xFFFF, stopped);
    }
    AddLog(LOG_INFO, L"[MySecondVideoStop] ID:%s, Name:%s, CH:%d, VideoStop:%d", id.c_str(), name.c_str(),
           static_cast<int>(channel), static_cast<int>(stopped));
}

// ---------------------------------------------------------------------------------------------
// Window states

int IConfDlg::WindowStateSlot(WORD kind) {
    // Maps kinds 3, 4, 2, 1 to slots 0, 1, 2, 3. The -1 for anything else is also what keeps
    // OnWindowState from indexing with a kind outside 1 to 4.
    switch (kind) {
    case 3:
        return 0;
    case 4:
        return 1;
    case 2:
        return 2;
    case 1:
        return 3;
    default:
        return -1;
    }
}

void IConfDlg::SendWindowState(WORD kind, BOOL state) {
    if (playerMode || !conn)
        return;
    conn->SendWindowState(static_cast<WORD>(roomIndex), localUser.userIndex, static_cast<WORD>(myChannel),
                          kind, state);
}

void IConfDlg::SendMicState(DWORD *state, BOOL) {
    constexpr uint32_t kNoMicrophoneA = 100000, kNoMicrophoneB = 100002;
    const bool noMicrophone = roomCtrl && (roomCtrl->audioDeviceCode == kNoMicrophoneA ||
                                           roomCtrl->audioDeviceCode == kNoMicrophoneB);
    // A missing microphone implies not talking. Without roomCtrl the user counts as not talking,
    // but not as lacking a microphone.
    const bool notTalking = !roomCtrl || !roomCtrl->talking || noMicrophone;
    // Channel 5 without a microphone gives 0x30005, and with one but silent 0x20005. The 16-bit
    // cast keeps the sign bits of a negative channel out of flag bits 16 and 17.
    const DWORD value =
        static_cast<uint16_t>(myChannel) | (noMicrophone ? 1u << 16 : 0u) | (notTalking ? 1u << 17 : 0u);
    // The caller gets the value even in player mode or without a connection, when nothing is sent.
    if (state)
        *state = value;
    if (!playerMode && conn)
        conn->SendMicState(static_cast<WORD>(myChannel), notTalking ? 1 : 0, noMicrophone ? 1 : 0);
}

void IConfDlg::OnWindowState(const BYTE *body, uint32_t length) {
    constexpr uint32_t kBytes = 9;
    if (!body || length < kBytes) {
        AddLog(LOG_ERROR, L"[INFO_CONF_WINDOWSTATE] %u bytes, below the %u of a window state: dropped",
               length, kBytes);
        return;
    }
    // The user index is at offset 2, the kind at 6 and the state in byte 8, which is why nine
    // bytes are the minimum.
    const uint16_t userIndex = LoadLE16(body + 2);
    const uint16_t kind = LoadLE16(body + 6);
    const bool on = body[8] != 0;
    const int slot = WindowStateSlot(kind);
    // Must come before the stateFlags write: kind 0 would index element -1.
    if (slot < 0)
        return;
    if (roomUsers)
        if (S_ROOMUSERINFO *user = roomUsers->FindByUserIndex(userIndex))
            user->stateFlags[kind - 1] = on ? 1 : 0;
    // An on report sets the flag at once. An off report clears it only if OtherHasState finds
    // nobody else with this kind, so one participant closing a window does not hide another's open
    // one.
    bool any = on;
    if (!any && roomUsers && myChannel >= 0)
        any = roomUsers->OtherHasState(kind, static_cast<uint16_t>(myChannel));
    windowStateFlags[static_cast<size_t>(slot)] = any ? 1 : 0;
    if (desktopSharer != 0xFFFF && myVideo)
        myVideo->SetVideoSourceMode(0);
}

// ---------------------------------------------------------------------------------------------
// Menus

void IConfDlg::RebuildVideoMenu(BOOL hasRight) {
    // The old handle is destroyed before it is overwritten, otherwise the menu would leak with
    // each rebuild. In player mode the new menu stays empty.
    if (roomMenus[0])
        ::DestroyMenu(roomMenus[0]);
    roomMenus[0] = ::CreatePopupMenu();
    if (!playerMode)
        BuildUserControlMenu(roomMenus[0], hasRight, FALSE);
}

void IConfDlg::RefreshRightMenus() {
    const BOOL right = HasControlRight(0xFFFF);
    if (myVideo)
        myVideo->BuildContextMenu();
    RebuildVideoMenu(right);
    if (userList)
        userList->BuildUserMenus(0);
    // Bit 2 of option word 0 greys the item only for a user without the control right; the room
    // kind and player mode grey it for everyone.
    if (roomCtrl && roomCtrl->menu) {
        const bool grey =
            IsDocumentOrSeminarRoom(0) || playerMode || ((confOption.U32(0) & (1u << 2)) && !right);
        ::EnableMenuItem(roomCtrl->menu, kRoomTypeItem, MF_BYCOMMAND | (grey ? MF_GRAYED : MF_ENABLED));
    }
}

// ---------------------------------------------------------------------------------------------
// Video panes and the screen annotation palette

void IConfDlg::SwapSelectedChannels() {
    // The pair is taken and reset before it is checked, so a rejected selection cannot linger and
    // combine with the next one.
    const int16_t a = swapFrom, b = swapTo;
    swapFrom = -1;
    swapTo = -1;
    if (a < 0 || b < 0 || a == b || a >= static_cast<int16_t>(kChannels) ||
        b >= static_cast<int16_t>(kChannels))
        return;
    // The lower channel goes first whatever the order of selection: picking 7 and then 2 sends 2,
    // 7. Nothing is swapped locally here.
    if (conn)
        conn->SendSwapChannels(static_cast<WORD>(a < b ? a : b), static_cast<WORD>(a < b ? b : a));
}

void IConfDlg::OpenDrawTool(int show, int canvas) {
    if (!shareDrawTool) {
        auto tool = std::make_unique<CShareDrawToolDlg>(nullptr);
        // On failure the unique_ptr deletes the object and shareDrawTool stays null, so the next
        // call tries again. Ownership passes to the member only once the window exists.
        if (!tool->Create(CShareDrawToolDlg::kTemplate, nullptr)) {
            AddLog(LOG_ERROR, L"[OpenDrawTool] the annotation palette could not be created (%lu)",
                   ::GetLastError());
            return;
        }
        shareDrawTool = tool.release();
    }
    shareDrawTool->ShowTool(show, canvas);
}

void IConfDlg::CloseDrawTool(BOOL destroy) {
    if (!shareDrawTool)
        return;
    // Hiding happens on every call; destroy decides only whether the palette object is given up as
    // well.
    shareDrawTool->ShowTool(0, 0);
    // The white screen serves the annotation and goes with its palette.
    DestroyOwned(panelWhiteBoard);
    // While the board notification library is loaded the palette serves it and stays.
    if (destroy && !boardNotifyLib) {
        // The window goes before its object, and the pointer is then cleared so that OpenDrawTool
        // builds a new palette.
        if (shareDrawTool->m_hWnd)
            shareDrawTool->DestroyWindow();
        delete shareDrawTool;
        shareDrawTool = nullptr;
    }
}

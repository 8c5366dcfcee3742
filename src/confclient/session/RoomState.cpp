// Changes of the whole room: the chief's chair moving, the conference (lecture) starting and
// ending with its sounds, the room type changing with the frame re-laid out and the video panes
// given again, and the notice of a deleted conference. User-interface thread.
#include "IConfDlg.h"

#include "board/FloatingBoardToolDlg.h"
#include "classlib/Format.h"
#include "classlib/WinApp.h"
#include "media/RoomVideoViewDlg.h"
#include "media/SVideoDlg.h"
#include "media/SettingDlg.h"
#include "net/VLInterface.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"
#include "room/PropertyDlg.h"
#include "room/RoomCtrlDlg.h"
#include "room/RoomMainViewDlg.h"
#include "room/RoomSecondVideoDlg.h"
#include "session/RoomInfo.h"
#include "shell/ClientLog.h"
#include "shell/CopyDataCodes.h"

#include <mmsystem.h>

#include <cstring>

namespace {
// Channels run from 0 to 499. 0xFFFF lies outside that range and stands for no channel.
constexpr uint16_t kChannels = 500;
constexpr UINT kStartSound = 10701, kEndSound = 10702;
constexpr WORD kDocumentRoom = 8;

// Builds the number byte by byte, lowest first, so the pointer needs no alignment: 10 27 00 00
// (hex) gives 0x2710, which is 10000.
uint32_t LoadU32(const BYTE *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The room property dialog goes, when it is open (the toggle closes an open one).
void DestroyPropertyDlg(CRoomCtrlDlg *ctrl) {
    // The test matters: without an open dialog the toggle would open one instead.
    if (ctrl && ctrl->propertyDlg)
        ctrl->ToggleRoomPropertyDlg();
}
} // namespace

// Starts a wave resource and returns at once, because the sound plays asynchronously; a second
// call cuts off one still playing. SND_NODEFAULT keeps Windows from playing its default sound when
// the wave is not found.
void IConfDlg::PlayRoomSound(UINT resourceId) {
    const HMODULE library = classlib::AfxGetResourceHandle();
    if (!library)
        return;
    if (!::PlaySoundW(MAKEINTRESOURCEW(resourceId), library, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT))
        AddLog(LOG_ERROR, L"[PlayRoomSound] wave %u could not be played", resourceId);
}

// Moves the chair to newChief, where 0xFFFF empties it. Record, channel and user rights change
// first, because the menus, buttons and windows refreshed afterwards are set from them. With
// silent set, the state still changes, but the notices, the log and most of the control updates
// are left out.
void IConfDlg::OnPresiderChange(BOOL silent, WORD newChief) {
    if (!inRoom)
        return;
    // 0xFFFF passes this test on purpose, since an empty chair is a valid state; 500 to 0xFFFE are
    // dropped before anything has changed.
    if (newChief != 0xFFFF && newChief >= kChannels) {
        AddLog(LOG_ERROR, L"[INFO_CONF_PRESIDER] channel %u is out of range; dropped", newChief);
        return;
    }
    // 1. The conference record keeps the chief.
    S_CONFINFOEX *conf = playerMode ? &currentConf : FindConfInfo(static_cast<WORD>(roomIndex));
    // Without a conference record the whole change is dropped, so chiefChannel cannot run ahead of
    // the record.
    if (!conf)
        return;
    conf->SetU16(10, newChief);
    // 2.
    const WORD old = static_cast<WORD>(chiefChannel);
    // Has to be read before chiefChannel is overwritten in the next line; afterwards the former
    // chief could not be told from the new one.
    const bool wasMe = chiefChannel >= 0 && chiefChannel == myChannel;
    // The cast turns 0xFFFF into -1, and the WORD cast above turns -1 back into 0xFFFF, so an
    // empty chair survives both forms.
    chiefChannel = static_cast<int16_t>(newChief);
    // The sign test keeps a local user without a channel (-1, which casts to 0xFFFF) from being
    // taken for the chief when the chair is emptied.
    const bool isMe = myChannel >= 0 && newChief == static_cast<WORD>(myChannel);
    // 3, 4.
    if (!silent) {
        if (userList)
            userList->ChangePresiderRow(newChief, old);
        if (txtChat && roomUsers)
            txtChat->OnNewChief(roomUsers->GetName(newChief));
        // Requests asked of the former chief are his to answer no more.
        if (txtChat)
            txtChat->RedrawPresenterRequests();
    }
    if (roomUsers) {
        if (S_ROOMUSERINFO *chief = roomUsers->FindByChannel(newChief)) {
            chief->chiefFlag = 1;
            chief->shareRight = 1;
            chief->desktopShareRight = desktopShareForAll;
        }
        // A repeated notice for the same chief gives no former user here; otherwise the rights
        // just granted above would be reset to the room's defaults at once.
        if (S_ROOMUSERINFO *former = old != newChief ? roomUsers->FindByChannel(old) : nullptr) {
            former->chiefFlag = 0;
            former->shareRight = shareForAll;
            former->desktopShareRight = desktopShareForAll;
            former->mediaShareRight = mediaShareForAll;
        }
    }
    // Asked after chiefChannel has changed, so the answer is for the new chair. The || binds
    // tighter than the ?:, so either condition gives TRUE.
    const BOOL hasControl = isMe || HasControlRight(0xFFFF) ? TRUE : FALSE;
    // 5.
    if (!silent) {
        const std::wstring id = roomUsers ? roomUsers->GetId(newChief) : std::wstring();
        const std::wstring name = roomUsers ? roomUsers->GetName(newChief) : std::wstring();
        AddLog(LOG_DEBUG, L"[INFO_CONF_PRESIDER] NewChiefCH:%d, NewChiefID:%s, NewChiefName:%s", newChief,
               id.c_str(), name.c_str());
        if (old != 0xFFFF && roomUsers)
            AddLog(LOG_DEBUG, L"[INFO_CONF_PRESIDER] OldChiefCH:%d, OldChiefID:%s, OldChiefName:%s", old,
                   roomUsers->GetId(old).c_str(), roomUsers->GetName(old).c_str());
        // The chief is never the presenter, nor asks to be one.
        presenterRequestPending = 0;
        // presenter holds a user index, not a channel, so the new chief's channel is translated
        // before comparing. It is cleared ahead of the presenter button below, which is set from
        // it.
        if (roomUsers && presenter != 0xFFFF && roomUsers->GetUserIndex(newChief) == presenter)
            presenter = 0xFFFF;
        if (roomCtrl) {
            roomCtrl->EnablePresenterButton(1, presenter == localUser.userIndex);
            roomCtrl->OnUserCountChanged(hasControl, wasMe);
            roomCtrl->EnableRoomPropertyItems(hasControl);
            if (mp4Recording)
                roomCtrl->UpdateServerRecordItem();
        }
    }
    // 6.
    if (HasControlRight(0xFFFF))
        RebuildVideoMenu(TRUE);
    // 7. The local user became chief.
    if (isMe) {
        if (!silent) {
            if (userList)
                userList->BuildUserMenus(0);
            if (roomFrame) {
                roomFrame->UpdateBoardDrawRight(TRUE);
                roomFrame->EnableCallToTerminal(TRUE);
            }
            EnableAgendaDocumentControl(TRUE);
            if (floatingBoardTool)
                floatingBoardTool->UpdatePageButton();
            if (roomCtrl) {
                // Applies just while the room is not ready yet and the low two bits of this option
                // word equal 2.
                if (!roomReady && (confOption.U32(12) & 3u) == 2) {
                    roomCtrl->UpdateAutoMicOn(TRUE);
                    roomCtrl->SetTalkAllowed(1, 1, 1);
                }
                roomCtrl->EnableRecordControls(TRUE);
            }
        }
        // The shift binds tighter than the &, so this tests bit 1: a word of 2 passes, a word of 1
        // does not. It stands outside the silent test, so a silent change re-arranges the windows
        // too.
        if (confOption.U32(20) >> 1 & 1u)
            ArrangeRoomWindows(FALSE, FALSE, FALSE, FALSE);
        if (!silent) {
            RefreshMediaShareRight();
            if (roomCtrl)
                roomCtrl->VoiceAllUsersOut();
            // With no presenter, the second video falls to the chief if he can send it. This
            // relies on step 5 having cleared a presenter who has just become chief.
            if (presenter == 0xFFFF && CanSendSecondVideo() && secondVideo) {
                secondVideo->ShowSenderOrReceiver(TRUE);
                ApplySecondVideoSource(IsRecordFileWritten() || serverRecording ? TRUE : FALSE, 1);
            }
        }
    } else if (wasMe && !silent) {
        // 8. The local user lost the chair.
        if (userList)
            userList->BuildUserMenus(0);
        // A user who keeps control without the chair already had his menu rebuilt in step 6; the
        // reduced menu is for one who has lost control altogether.
        if (!HasControlRight(0xFFFF))
            RebuildVideoMenu(FALSE);
        if (floatingBoardTool)
            floatingBoardTool->UpdatePageButton();
        if (roomCtrl) {
            // From here the former chief falls back to what the room grants everyone: talkForAll
            // for speaking, drawForAll for the board and the agenda documents.
            roomCtrl->SetTalkAllowed(talkForAll, 0, 0);
            DestroyPropertyDlg(roomCtrl);
            if (roomCtrl->settingDlg)
                roomCtrl->settingDlg->EnableFrameRateControls(!IsDocumentRoom() && framerateChangeAllowed);
        }
        if (roomFrame)
            roomFrame->UpdateBoardDrawRight(drawForAll);
        EnableAgendaDocumentControl(drawForAll);
        // Where members may not record, the controls are disabled and a record still running is
        // ended as well, since it would otherwise go on without the right.
        if (!recordAllowed) {
            if (roomCtrl)
                roomCtrl->EnableRecordControls(FALSE);
            if (conn && conn->GetRecordState() != 0)
                NotifyRecordEnd();
        }
        if (!callAllowed && !HasControlRight(0xFFFF) && roomFrame)
            roomFrame->EnableCallToTerminal(FALSE);
        if (userList)
            userList->CloseRemoteAudioDialog(TRUE, 0);
        if (confOption.U32(20) >> 1 & 1u)
            ArrangeRoomWindows(FALSE, FALSE, FALSE, FALSE);
        // Has to follow the change of chair and rights above: it asks for the local user's right
        // anew and, if that is gone, stops a media share he is still playing.
        RefreshMediaShareRight();
        if (roomCtrl)
            roomCtrl->VoiceAllUsersOut();
    }
    // 9.
    if (presenter == 0xFFFF && secondVideo && !CanSendSecondVideo()) {
        // Undoes the sender role given in step 7 once the local user may no longer send and no
        // presenter is set. It runs for silent changes too.
        secondVideo->ShowSenderOrReceiver(FALSE);
        secondVideo->SetSourceMode(1);
    }
    // 10. A popped-out view of a ready room is laid out for its own size when the local user's
    // chair changed; otherwise its title controls are only refreshed.
    if (!silent && videoView) {
        RECT client{};
        if (roomReady && (isMe || wasMe) && videoView->poppedOut && videoView->m_hWnd &&
            ::GetClientRect(videoView->m_hWnd, &client))
            videoView->PlaceTitleControls(client.right, client.bottom);
        else
            videoView->UpdateTitleControls();
    }
    // 11.
    if (roomCtrl) {
        roomCtrl->UpdateShareButtons(desktopSharer != 0xFFFF);
        roomCtrl->UpdateViewModeButtons();
        if (roomReady)
            SendOwnSize(roomCtrl);
    }
    if (roomReady && txtChat)
        txtChat->RefreshChatPermission();
    if (userList)
        userList->UpdateRoomRightsMenu();
}

// Takes a little-endian record: state at byte 0, a second word at 2, start time at 4 and end time
// at 8. State 1 is the start and 100 the end. The body must hold at least twelve bytes and no
// fewer than confStateRecord, because no length is passed or checked.
void IConfDlg::OnConfState(const BYTE *body) {
    if (!body)
        return;
    const uint16_t state = static_cast<uint16_t>(body[0] | body[1] << 8);
    const bool autoRecord = ((confOption.U32(24) >> 12) & 3u) != 0;
    const wchar_t *key = nullptr;
    if (state == 1) {
        key = L"IDMS_CONF_START";
        // A startTrigger of 0xFFFF ties the automatic record to the conference start; stopTrigger
        // below does the same for the end, where a record file must also be in progress.
        if (autoRecord && autoRecordSettings.startTrigger == 0xFFFF && roomCtrl && inRoom)
            roomCtrl->StartAutoRecord();
    } else if (state == 100) {
        key = L"IDMS_CONF_END";
        if (autoRecord && autoRecordSettings.stopTrigger == 0xFFFF && roomCtrl && inRoom &&
            IsRecordFileWritten())
            roomCtrl->OnRecordEnd(4032);
    }
    // A state of 0 may not wipe out a start or end already kept. Over a kept 0 it is stored and
    // updates the menu, but goes no further.
    const uint16_t kept = static_cast<uint16_t>(confStateRecord[0] | confStateRecord[1] << 8);
    if (kept != 0 && state == 0)
        return;
    std::memcpy(confStateRecord.data(), body, confStateRecord.size());
    if (!playerMode && roomCtrl)
        roomCtrl->UpdateLectureMenu();
    if (state == 0)
        return;
    const uint32_t start = LoadU32(body + 4), end = LoadU32(body + 8);
    // Sounds are for events that happen while the user is present. Joining at 1000 a conference
    // that started at 900 plays nothing; a start at 1000 or later plays.
    if (state == 1 && start >= ownJoinTime)
        PlayRoomSound(kStartSound);
    else if (state == 100 && end >= ownJoinTime)
        PlayRoomSound(kEndSound);
    if (key) {
        const std::wstring text = LoadText(key);
        AddChatNotice(0, text);
        AddLog(LOG_INFO, L"[INFO_CONF_STATE] %s", text.c_str());
    }
    if (roomCtrl && (body[2] | body[3] << 8) != 0 && state == 1) {
        // The times are unsigned, so they are compared before subtracting. Joining at 1500 after a
        // start at 1200 shows 300 already elapsed; a start at or after the join shows 0.
        if (ownJoinTime > start) {
            roomCtrl->UpdateConfTimeDisplay(1, static_cast<int>(ownJoinTime - start));
            AutoStartServerRecord();
            AutoStartMp4Record();
        } else {
            roomCtrl->UpdateConfTimeDisplay(1, 0);
        }
    }
}

// Works in two stages: the conference list and the web page are updated unless this is a replay,
// then the entered room is laid out anew if the notice concerns it and the type really differs. A
// notice for another room ends after the first stage.
void IConfDlg::OnConfTypeChange(const S_CONFINFO *head, BOOL notify, int replay) {
    if (!head)
        return;
    const WORD index = head->U16(4);
    const WORD type = static_cast<WORD>(head->U32(14) & 0xFFu);
    // 1. The lobby's entry and the page.
    if (replay == 0) {
        S_CONFINFOEX *entry = FindConfInfo(index);
        if (!entry)
            return;
        // Replaces just the low byte, which is the type; the other bits must stay, as
        // ReapplyOwnSendProfile reads the room's frame rate from bits 15 to 19. A word of
        // 0x00078008 changed to type 30 becomes 0x0007801E.
        entry->SetU32(S_CONFINFOEX::kWord14, (entry->U32(S_CONFINFOEX::kWord14) & ~0xFFu) | type);
        entry->SetU16(S_CONFINFOEX::kMaxUsers, head->U16(6));
        SendCopyDataToWeb(382, FormatConfRecord(*entry));
    }
    // 2. The entered room follows.
    if (!inRoom || static_cast<int16_t>(index) != roomIndex || type == roomType)
        return;
    if (fullScreen && roomCtrl && roomCtrl->m_hWnd)
        ::ShowWindow(roomCtrl->m_hWnd, SW_HIDE);
    std::wstring name;
    // The type is passed explicitly because roomType still holds the old one here.
    GetRoomTypeName(name, type);
    if (roomCtrl && roomCtrl->roomTypeButton.m_hWnd) {
        ::SetWindowTextW(roomCtrl->roomTypeButton.m_hWnd, name.c_str());
        ::InvalidateRect(roomCtrl->roomTypeButton.m_hWnd, nullptr, TRUE);
    }
    // In player mode a notice that is not a replay changes the caption of the type button and
    // leaves the room's layout alone.
    if (playerMode && replay == 0)
        return;
    const WORD oldType = roomType;
    // ApplyRoomTypeLayout ignores its argument and reads the old type from this field, so it must
    // be set before that call and may be cleared only after it.
    previousRoomType = oldType;
    roomType = type;
    roomTypeChanging = 1;
    // View mode 2 survives the change. Coming from type 1, the 0 holds just while the layout is
    // applied, since OnRoomTypeChanged then sets mode 1.
    if ((oldType == kDocumentRoom || oldType == 1) && viewMode != 2 && type != kDocumentRoom)
        viewMode = 0;
    const HWND frame = roomFrame ? roomFrame->m_hWnd : nullptr;
    // Keeps the frame from painting the steps in between. Windows locks one window at a time, so
    // the unlock below is done only if this lock succeeded.
    const bool locked = frame && ::LockWindowUpdate(frame);
    // The order counts: the layout creates or deletes the video view, OnRoomTypeChanged then sizes
    // what is there, and the participants are put into its panes last.
    ApplyRoomTypeLayout(oldType);
    RefreshRightMenus();
    OnRoomTypeChanged(oldType);
    RefreshParticipantVideoPanes(oldType);
    if (locked)
        ::LockWindowUpdate(nullptr);
    roomTypeChanging = 0;
    previousRoomType = 0;
    if (notify) {
        std::wstring text = LoadText(L"IDS_ROOMTYPE_CHAGE");
        if (const size_t at = text.find(L"%s"); at != std::wstring::npos)
            text.replace(at, 2, name);
        AddLog(LOG_INFO, L"[INFO_CONF_CONFTYPE] %s", text.c_str());
    }
    if (roomReady)
        SendOwnSize(roomCtrl);
}

// Brings the windows and the own camera in line with roomType, which the caller has already set. A
// type without a layout record leaves everything as it was.
void IConfDlg::ApplyRoomTypeLayout(WORD) {
    // 1. The new type's layout record.
    const CRoomInfo *info = GetRoomInfo(roomType);
    if (!info)
        return;
    const WORD previous = previousRoomType;
    roomMaxUsers = GetRoomTypeMaxUser(roomType);
    if (userList)
        userList->UpdateCountTitle();
    const bool documentRoom = roomType == kDocumentRoom;
    // 2. A room that had no video view gets one.
    bool created = false;
    if (!videoView && !(confOption.U32(0) >> 12 & 1u) && roomFrame) {
        videoView = new (std::nothrow) CRoomVideoViewDlg(roomFrame);
        if (!videoView)
            return;
        // A view whose window could not be made is deleted and the pointer cleared, because the
        // rest of the class takes a non-null videoView as usable.
        if (!videoView->Create(CRoomVideoViewDlg::kTemplate, nullptr)) {
            AddLog(LOG_ERROR, L"[ApplyRoomTypeLayout] the video view could not be made");
            delete videoView;
            videoView = nullptr;
            return;
        }
        created = true;
        videoView->ownChannel = myChannel >= 0 ? static_cast<uint16_t>(myChannel) : 0xFFFF;
        roomFrame->AttachPanes();
        // The room control keeps its own copy of the pointer, so it has to be set here and cleared
        // again when the view goes in step 5.
        if (roomCtrl)
            roomCtrl->videoView = videoView;
    }
    // 3. Re-arranged for a document room, or between a 4:3 and a wide type.
    if (videoView) {
        if (documentRoom) {
            ArrangeRoomWindows(FALSE, FALSE, FALSE, FALSE);
            if (videoView->m_hWnd)
                ::ShowWindow(videoView->m_hWnd, SW_HIDE);
            if (roomFrame)
                roomFrame->ShowBoard(static_cast<int>(viewMode));
        } else if (IsWideRoomType(roomType) != IsWideRoomType(previous)) {
            ArrangeRoomWindows(FALSE, FALSE, FALSE, FALSE);
        }
        if (IsDocumentOrSeminarRoom(roomType) && videoView->floating)
            videoView->SetFloating(FALSE);
        videoView->CreatePanes(static_cast<uint16_t>(GetVideoCount(0)));
        // A saved floating position is loaded just for a view made in this call; an existing one
        // stays where the user has it.
        if (created)
            videoView->LoadFloatingVideoPos();
        if (videoView->m_hWnd)
            ::InvalidateRect(videoView->m_hWnd, nullptr, TRUE);
    }
    // 4. The own video for the new type.
    if (!playerMode) {
        DestroyPropertyDlg(roomCtrl);
        if (myVideo) {
            if (documentRoom) {
                // Closing the own video here is why a later change away from the document room
                // opens the camera again in the else branch below.
                CloseMyVideo();
            } else if (camState.ownType != 0 &&
                       ((captureSize == 1 && IsVgaOrWideRoomType(roomType)) || captureSize >= 3)) {
                // The camera is reopened where the capture size does not suit the new type: size 1
                // with a VGA or wide type, or size 3 and above with any but the document room.
                // Size 2 keeps running untouched.
                CloseMyVideo();
                OpenMyCamera(info->normalSendWidth, info->normalSendHeight, FALSE, FALSE);
                // myVideo is tested again because the reopening may have failed. The sub stream is
                // switched on when a terminal is present and the local user holds the lowest video
                // channel.
                if (myVideo && roomUsers && roomUsers->HasTerminal() && myChannel >= 0 &&
                    roomUsers->GetLowestVideoChannel() == static_cast<uint16_t>(myChannel) &&
                    !camState.ownVideoStop)
                    myVideo->EnableSubStream(TRUE, TRUE);
            }
        } else if (!documentRoom &&
                   !OpenMyCamera(info->normalSendWidth, info->normalSendHeight, FALSE, FALSE)) {
            // Leaving early skips nothing: step 5 serves the document room, and this branch is
            // reached only for other types.
            return;
        }
    }
    // 5. The document room has no video view.
    if (documentRoom && videoView) {
        // All holders let go of the view before its window is destroyed, so messages handled
        // during the destruction find no videoView instead of one half gone.
        CRoomVideoViewDlg *going = videoView;
        videoView = nullptr;
        if (roomCtrl)
            roomCtrl->videoView = nullptr;
        if (roomFrame)
            roomFrame->DetachVideoView();
        going->DestroyWindow();
        delete going;
    }
}

// Decides for each channel whether it gets a pane, adjusts what the local user sends to match, and
// then hands the user to the video view. In a document room the users are left alone.
void IConfDlg::RefreshParticipantVideoPanes(WORD oldType) {
    if (((confOption.U32(0) >> 3) & 0xFu) == 0 && videoView && !playerMode)
        videoView->SetVisibleVideoCount(0);
    if (conn)
        conn->PurgeVideoQueue();
    if (roomUsers && roomType != kDocumentRoom) {
        const bool anyFloating = roomUsers->CountState3() > 0;
        for (const uint16_t channel : roomUsers->Channels()) {
            S_ROOMUSERINFO *user = roomUsers->FindByChannel(channel);
            if (!user)
                continue;
            // Channels count from 0, so with a video count and a slot count of 5, channel 4 is
            // shown and channel 5 is not. One floating video or a presenter-only view shows
            // everyone.
            const bool shown = channel < GetVideoCount(0) || channel < GetVideoSlotCount(0) || anyFloating ||
                               IsPresenterOnlyView();
            const bool own = myChannel >= 0 && channel == static_cast<uint16_t>(myChannel);
            if (own && myVideo) {
                int source = 0;
                if (shown) {
                    if (oldType == kDocumentRoom && !playerMode)
                        ReapplyOwnSendProfile();
                    // A viewer's decoder can start a picture only from a key frame, so one is
                    // forced when the size update returns 0.
                    if (UpdateVideoSendSize(0xFFFF) == 0)
                        MakeKeyFrames();
                    // Source 1 applies when the own channel lies beyond the visible panes: in view
                    // mode 1 with 5 visible, channel 6 gets 1 and channel 4 gets 0. Floating
                    // videos, or coming from the document room, keep it at 0.
                    source = viewMode != 0 && oldType != kDocumentRoom &&
                                     myChannel >= GetVisibleVideoCount() && !anyFloating
                                 ? 1
                                 : 0;
                } else {
                    // A zero size makes ReapplyOwnSendProfile start again from the room type's
                    // normal size.
                    ownSendWidth = ownSendHeight = 0;
                    source = 1;
                }
                const bool localRecord = conn && conn->GetRecordState() != 0;
                if (roomUserCount >= 2 || camState.ownVideoStop || localRecord || serverRecording) {
                    // Alone with only a local record running, the camera runs for the file and
                    // nothing is sent.
                    if (roomUserCount < 2 && localRecord && !serverRecording)
                        myVideo->EnableSending(FALSE);
                    myVideo->SetVideoSourceMode(source);
                }
                // Reads hasVideoPane as it was before this change, so it must stand ahead of the
                // line that overwrites the flag.
                if (user->hasVideoPane && !shown && myVideo->m_hWnd)
                    ::ShowWindow(myVideo->m_hWnd, SW_HIDE);
            }
            user->hasVideoPane = shown ? 1 : 0;
            if (shown && videoView)
                videoView->ShowUserVideo(channel, user->name, 0xFFFF);
        }
    }
    // Comes after the loop, once the panes have been handed out, since it may pick the large pane
    // and ask for channels to be swapped.
    if (IsPipRoom(0))
        AutoSwapChannels();
}

// Needs a non-null myVideo, which the caller has tested. The frame rate comes from bits 15 to 19
// of the conference word, so 0x00078008 gives 15; a 0 there, or no record, falls back to the
// user's own setting.
void IConfDlg::ReapplyOwnSendProfile() {
    const S_CONFINFOEX *conf = FindConfInfo(static_cast<WORD>(roomIndex));
    const uint32_t roomFps = conf ? (conf->U32(S_CONFINFOEX::kWord14) >> 15) & 0x1Fu : 0u;
    const WORD fps = static_cast<WORD>(roomFps ? roomFps : frameRateSetting);
    // A size already chosen is kept; if either side is 0, both are taken from the room type.
    if (ownSendWidth == 0 || ownSendHeight == 0) {
        if (const CRoomInfo *info = GetRoomInfo(roomType)) {
            ownSendWidth = static_cast<uint32_t>(info->normalSendWidth);
            ownSendHeight = static_cast<uint32_t>(info->normalSendHeight);
        }
    }
    myVideo->ApplySendProfile(0, static_cast<int>(ownSendWidth), static_cast<int>(ownSendHeight), fps, 0xFFFF,
                              0);
}

// Shows the notice in a modeless box, so the caller does not wait for the user. The reason selects
// the text in parentheses, while code affects just the log, where 110 is recorded as a close and
// other values as a deletion.
void IConfDlg::NotifyConfDeleted(uint32_t code, WORD reason) {
    const wchar_t *reasonKey = reason == 20   ? L"IDS_CONF_DELETE_ADMIN"
                               : reason == 21 ? L"IDS_CONF_DELETE_OPENER"
                               : reason == 11 ? L"IDS_CONF_DELETE_ONLY_OB"
                               : reason == 12 ? L"IDS_CONF_DELETE_HOSTOUT_VL"
                                              : nullptr;
    // A reason not listed above leaves the parentheses empty.
    const std::wstring message = classlib::Format(L"%s (%s)", LoadText(L"IDS_CONF_DELETE_VL").c_str(),
                                                  reasonKey ? LoadText(reasonKey).c_str() : L"");
    AddLog(LOG_INFO, L"[%s] %s", code == 110 ? L"INFO_CONF_CLOSE" : L"INFO_CONF_DELETE", message.c_str());
    ShowMessageModeless(1, message, 1, MainWindow(), 0, 0xFFFF);
}

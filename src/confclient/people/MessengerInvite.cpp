// The messenger's invitations: inviting the peer into the own conference, and the Yes and No of
// the peer's invitation (the second click that leaves the own room first, the wait for it).
#include "MessangeDlg.h"

#include "RoomUserInfo.h"
#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

BOOL CMessangeDlg::InvitePeer(const std::wstring &ownId, const std::wstring &, const std::wstring &id,
                              const std::wstring &, uint16_t roomIndex) {
    IConfDlg *const s = g_pConfDlg;
    BOOL present = FALSE;
    if (s && s->inRoom && s->roomUsers)
        present = !id.empty() ? s->roomUsers->HasId(id) : s->roomUsers->HasUserIndex(peerIndex);
    if (present) {
        AddMessageLine(kEndNotice, peerName, SessionText(L"IDS_MSG_INVITE_NON_YOUR"), FALSE);
        FocusInput();
        return FALSE;
    }
    if (!s || !Wire().Connected()) {
        AddLog(LOG_ERROR, L"[CMessangeDlg] invitation of %s from %s with no connection", id.c_str(),
               ownId.c_str());
        FocusInput();
        return FALSE;
    }
    Wire().Invite(s->localUser.userIndex, peerIndex, roomIndex);
    AddMessageLine(kEndNotice, peerName, SessionText(L"IDS_MSG_INVITE_SEND"), FALSE);
    FocusInput();
    return TRUE;
}

void CMessangeDlg::OnInvitationYes() {
    IConfDlg *const s = g_pConfDlg;
    switch (messenger::OnInvitationYes(s && s->inRoom, room, invitedRoom, secondClickArmed)) {
    case messenger::YesStep::AlreadyInConference:
        AddMessageLine(kNotice, peerName, SessionText(L"IDS_MSG_MAM_INVITE_ALREADYCONF"), FALSE);
        return;
    case messenger::YesStep::NotTheRoomAnyMore:
        secondClickArmed = FALSE;
        AddMessageLine(kInviteAccepted, peerName, SessionText(L"IDS_MSG_INVITE_NON_ME"), FALSE);
        break;
    case messenger::YesStep::ArmSecondClick:
        secondClickArmed = TRUE;
        AddMessageLine(kInviteAccepted, peerName, SessionText(L"IDS_MSG_INVITE_INCONF"), FALSE);
        return;
    case messenger::YesStep::WaitForLeaving:
        secondClickArmed = FALSE;
        if (s)
            s->SaveRoomWindowRect(TRUE);
        joinWaitTicks = 0;
        if (m_hWnd)
            ::SetTimer(m_hWnd, kJoinWaitTimer, 1000, nullptr);
        return;
    case messenger::YesStep::Accept:
        break;
    }
    const bool listed = s && s->GetConfInfo(invitedRoom).U16(S_CONFINFOEX::kRoomIndex) != 0xFFFF;
    if (!listed) {
        secondClickArmed = FALSE;
        acceptFailed = TRUE;
        AddMessageLine(kInviteAccepted, peerName, SessionText(L"IDS_MSG_INVITE_ACCEPTFAILED"), FALSE);
        return;
    }
    AcceptInvitation();
}

void CMessangeDlg::AcceptInvitation() {
    const uint16_t target = invitedRoom;
    AddMessageLine(kInviteAccepted, peerName, L"", TRUE);
    if (g_pConfDlg)
        g_pConfDlg->RequestJoinConference(target);
}

void CMessangeDlg::OnInvitationNo() {
    secondClickArmed = FALSE;
    AddMessageLine(kInviteRefused, peerName, SessionText(L"IDS_MSG_INVITE_CANCLE"), TRUE);
}

void CMessangeDlg::OnLinkClicked(const messenger::Range &range) {
    const auto hits = [&](LinkGroup group, int word) {
        const Links &l = links[group];
        if (!l.shown || word >= static_cast<int>(l.words.size()))
            return false;
        const messenger::Range &r = l.words[static_cast<size_t>(word)];
        // The click's run may be reported whole or in part: it counts when it lies in the word.
        return !r.Empty() && range.min >= r.min && range.max <= r.max && range.max > range.min;
    };
    if (hits(kOfferLinks, 0))
        AnswerOffer(TRUE);
    else if (hits(kOfferLinks, 1))
        AnswerOffer(FALSE);
    else if (hits(kInviteLinks, 0))
        OnInvitationYes();
    else if (hits(kInviteLinks, 1))
        OnInvitationNo();
    else if (hits(kCancelLink, 0))
        CancelByLink();
    FocusInput();
}

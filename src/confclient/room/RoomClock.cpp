// The conference clock in the title text of the room control window: it counts up from the
// conference start, or in a time-limited lecture room down from the limit, announcing the end of
// the lecture once when the count-down reaches 0.
#include "RoomClock.h"
#include "RoomCtrlDlg.h"

#include "net/VLInterface.h"
#include "people/RoomUserInfo.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"

#include <ctime>

namespace roomclock {

// Works on a snapshot of the room, so the caller decides which moment it describes. With a
// 45-minute limit and 600 seconds elapsed, a running lecture gives 2700 - 600 = 2100, and one that
// has not started gives 2700 whatever the elapsed time. A lecture state other than 0, 1 and 100
// leaves the elapsed time as it is. Past the limit the result goes negative, and TimeText then
// shows it as 0.
int ShownSeconds(const ClockState &state, int seconds) {
    if (state.countDown) {
        const int limit = static_cast<int>(state.limitMinutes) * 60;
        if (state.lectureState == 1 || state.lectureState == 100)
            seconds = limit - seconds;
        else if (state.lectureState == 0)
            seconds = limit;
    }
    return seconds;
}

// The clamp comes before the modulo because % keeps the sign of a negative number in C++. For
// example 3725 becomes 01:02:05, and 90000 wraps to 3600 and becomes 01:00:00.
std::wstring TimeText(int seconds) {
    if (seconds < 0)
        seconds = 0;
    // A time of day: a day or more wraps.
    seconds %= 86400;
    return classlib::Format(L"%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

} // namespace roomclock

namespace {
IConfDlg *Session() {
    return g_pConfDlg;
}

// Decodes the state afresh from the session's record on each call. Without a session the defaults
// stand: no limit, counting up.
roomclock::ClockState CurrentClockState() {
    roomclock::ClockState c;
    const IConfDlg *s = Session();
    if (!s)
        return c;
    const auto &r = s->confStateRecord;
    // Both fields are stored low byte first: bytes 0x2C and 0x01 make a limit of 300 minutes.
    c.lectureState = static_cast<uint16_t>(r[0] | r[1] << 8);
    c.limitMinutes = static_cast<uint16_t>(r[2] | r[3] << 8);
    // The second edition runs the time-limited lecture rooms.
    c.countDown = c.limitMinutes > 0 && s->editionCode % 10 != 0;
    c.player = s->playerMode != 0;
    return c;
}

std::wstring ConferenceTitle() {
    const IConfDlg *s = Session();
    if (!s)
        return {};
    std::wstring title;
    s->GetCurrentConfTitle(title);
    return title;
}
} // namespace

uint32_t CRoomCtrlDlg::NowSeconds() const {
    return clockSeconds ? clockSeconds() : static_cast<uint32_t>(std::time(nullptr));
}

// Expects at least four readable bytes, the conference start time with the low byte first. Only a
// null pointer is turned away.
void CRoomCtrlDlg::OnConfTime(const BYTE *confHead) {
    if (!confHead)
        return;
    const IConfDlg *s = Session();
    // The top byte is widened to unsigned before the shift, so a value of 0x80 or more does not
    // run into the sign bit of an int.
    confStartTime = static_cast<uint32_t>(confHead[0] | confHead[1] << 8 | confHead[2] << 16 |
                                          static_cast<uint32_t>(confHead[3]) << 24);
    const roomclock::ClockState state = CurrentClockState();
    const uint32_t now = NowSeconds();
    int seconds = 0;
    if (state.limitMinutes > 0 && s) {
        const auto &r = s->confStateRecord;
        const uint32_t start =
            static_cast<uint32_t>(r[4] | r[5] << 8 | r[6] << 16) | static_cast<uint32_t>(r[7]) << 24;
        // Both branches compare before subtracting, since the times are unsigned and a start later
        // than the local clock would wrap to a huge number. Start 1000 and now 1600 give 600; a
        // start of 0 or one still ahead gives 0.
        seconds = start != 0 && start < now ? static_cast<int>(now - start) : 0;
    } else {
        seconds = confStartTime < now ? static_cast<int>(now - confStartTime) : 0;
    }
    UpdateConfTimeDisplay(TRUE, seconds);
    UpdatePreviewItem();
    UpdateLectureMenu();
}

void CRoomCtrlDlg::UpdateConfTimeDisplay(BOOL sync, int seconds) {
    IConfDlg *s = Session();
    const roomclock::ClockState state = CurrentClockState();
    const uint32_t now = NowSeconds();
    if (sync) {
        clockBase = seconds;
        if (clockStart == 0)
            clockStart = now;
        if (state.countDown && state.lectureState == 1 && lectureStart == 0)
            lectureStart = now;
    }
    const int shown = roomclock::ShownSeconds(state, seconds);
    // Time left on the count-down re-arms the announcement, so a later lecture in the same room
    // can be ended too.
    if (state.countDown && shown != 0)
        lectureEndSent = FALSE;
    if (state.countDown && shown == 0 && !state.player && state.lectureState == 1 && !lectureEndSent && s) {
        // With chiefChannel at -1, the user on the lowest channel may announce the end in place of
        // a holder of the control right.
        const bool lowest = s->chiefChannel == -1 && s->roomUsers && s->myChannel != -1 &&
                            s->roomUsers->IsLowestChannel(static_cast<uint16_t>(s->myChannel));
        if (s->HasControlRight(0xFFFF) || lowest) {
            // Once per lecture: the server's end notice follows.
            lectureEndSent = TRUE;
            if (s->conn)
                s->conn->SendConfState(100, state.limitMinutes);
            AddLog(LOG_INFO, L"[CRoomCtrlDlg] the lecture's time is up; its end is announced");
        }
    }
    conferenceRunning = sync;
    confSeconds = seconds;
    confTimeText = roomclock::TimeText(shown);
    if (m_hWnd) {
        // The title is the server's text: joined, never used as a format.
        const std::wstring caption = ConferenceTitle() + L" (" + confTimeText + L")";
        if (titleText.m_hWnd)
            titleText.SetText(caption.c_str());
        else
            ::SetDlgItemTextW(m_hWnd, IDC_RC_TITLE, caption.c_str());
    }
    if (state.player || !m_hWnd)
        return;
    // Setting a timer that already exists under this id restarts it, so repeated syncs do not pile
    // up timers. A count-down room gets its timer once the lecture runs.
    if (sync && (!state.countDown || state.lectureState == 1))
        ::SetTimer(m_hWnd, kConfClockTimer, kConfClockMs, nullptr);
    else if (state.countDown && state.lectureState == 100)
        ::KillTimer(m_hWnd, kConfClockTimer);
}

// Elapsed time is worked out from the clock rather than by adding one per tick, so late or dropped
// timer messages cause no drift. Before a count-down lecture starts, the base is passed on
// unchanged.
void CRoomCtrlDlg::OnConfClockTick() {
    const roomclock::ClockState state = CurrentClockState();
    const uint32_t now = NowSeconds();
    int seconds = clockBase;
    if (state.countDown && state.lectureState != 0)
        seconds += static_cast<int>(now - lectureStart);
    else if (!state.countDown)
        seconds += static_cast<int>(now - clockStart);
    UpdateConfTimeDisplay(FALSE, seconds);
}

void CRoomCtrlDlg::SetRoomTitle(const std::wstring &name) {
    const roomclock::ClockState state = CurrentClockState();
    // While the lecture runs the clock writes this same title, so the fixed limit must not
    // overwrite it. A limit of 90 minutes appends (01:30:00) to the name.
    if (state.limitMinutes == 0 || state.lectureState == 1 || !m_hWnd)
        return;
    const std::wstring caption =
        name + classlib::Format(L" (%02d:%02d:00)", state.limitMinutes / 60, state.limitMinutes % 60);
    if (titleText.m_hWnd)
        titleText.SetText(caption.c_str());
    else
        ::SetDlgItemTextW(m_hWnd, IDC_RC_TITLE, caption.c_str());
}

// The arithmetic of the room's conference clock (RoomClock.cpp holds the window's side).
#pragma once

#include <cstdint>
#include <string>

namespace roomclock {

// The room as the clock sees it.
struct ClockState {
    uint16_t limitMinutes = 0; // 0: no time limit
    uint16_t lectureState = 0; // 0 not started, 1 running, 100 ended
    bool countDown = false;    // a time-limited lecture room of the second edition
    bool player = false;
};

// The seconds to show for `seconds` elapsed: the remaining time in a count-down room (the whole
// limit before the lecture starts), else the elapsed time.
int ShownSeconds(const ClockState &state, int seconds);

// "%H:%M:%S" of the seconds as a time of day: negative shows 0, a day or more wraps.
std::wstring TimeText(int seconds);

} // namespace roomclock

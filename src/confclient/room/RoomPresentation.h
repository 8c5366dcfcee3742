// Geometry of the room frame's full-screen and windowed layouts and of its moves between
// monitors. The monitors come from a table that tests replace; the frame's own operations
// (CRoomMainViewDlg::SetPresentationMode and the others in RoomPresentation.cpp) use it.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

namespace presentation {

// The attached monitors: full rectangles with the primary first, their work areas, and the
// virtual screen.
struct ScreenTable {
    std::vector<RECT> monitors;
    std::vector<RECT> workAreas;
    RECT virtualScreen{};
};

// The system's monitors now.
ScreenTable SystemScreens();
// The table the frame uses: the system's unless a test put its own source.
ScreenTable CurrentScreens();
void SetScreenSource(std::function<ScreenTable()> source);

// The monitor holding the largest part of r; without any overlap the one nearest to r's centre.
size_t MonitorHoldingMost(const ScreenTable &screens, const RECT &r);

// Where a pane goes: position, size and SetWindowPos flags.
struct PanePlace {
    int x = 0, y = 0, cx = 0, cy = 0;
    UINT flags = 0;
    bool operator==(const PanePlace &) const = default;
};
struct PaneLayout {
    PanePlace board, grid, share;
};
// Full screen on monitor m: the side pane takes 212 pixels (the board 4 fewer in presentation).
PaneLayout FullScreenPanes(const RECT &monitor, bool sidePane, bool presentation, bool show);
// Windowed in a frame of rectangle r: the side pane takes 207 pixels.
PaneLayout WindowedPanes(const RECT &frame, bool sidePane, bool show);

// The first, full-screen-sized move of the frame before it covers its monitor: to the right of
// the primary screen when the saved rectangle lies on the right half of a wider virtual
// screen, to the virtual screen's negative left edge when the saved rectangle lies there.
RECT FullScreenPreMove(const ScreenTable &screens, const RECT &saved);

// The move of the frame to the second monitor before presentation: none when the frame already
// lies there; a maximised frame takes the whole second monitor, any other is centred on it.
std::optional<RECT> SecondMonitorTarget(const ScreenTable &screens, const RECT &frame, bool maximised);
// The offsets that centre a rectangle of that size on the second monitor (never negative).
POINT SecondMonitorCentring(const ScreenTable &screens, const RECT &window);

} // namespace presentation

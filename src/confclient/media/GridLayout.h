// The geometry of the room's video grid as one pure function: where each received-video pane and
// the own camera's window go for the room type, the largest 4:3 or 16:9 picture that fits, the
// column beside the board, and the picture-in-picture inset. No window is touched here: the grid
// (CRoomVideoViewDlg) gathers the input from its windows and the session and applies the answer.
// Integer divisions truncate toward zero; the board column is fitted in single precision.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gridlayout {

struct Rect {
    int x = 0, y = 0, cx = 0, cy = 0;
    bool operator==(const Rect &) const = default;
};

// The fields of a room type's layout record the grid reads.
struct Record {
    int32_t columns = 0;   // VideoWidthLineCount
    int32_t rows = 0;      // VideoHeightLineCount
    int32_t big = 0;       // BigVideoCount
    int32_t bigRemain = 0; // BigRemainVideoCount
};

struct Input {
    uint16_t roomType = 0;
    std::map<uint16_t, Record> records;    // by room type; a type without one has no layout
    int viewWidth = 0, viewHeight = 0;     // the grid's client size (its last WM_SIZE)
    int windowWidth = 0, windowHeight = 0; // the grid's window rectangle
    int workAreaWidth = 0;                 // of the grid's monitor
    uint32_t viewMode = 0;
    bool floating = false, poppedOut = false, presentation = false;
    bool boardToolDocked = false;
    bool presenterOnly = false;
    int headerHeight = 0;
    int ownChannel = -1; // -1 before the own join
    int participants = 0;
    int videoCount = 0;   // the room type's panes
    int visibleCount = 0; // the visible video count of the board column
    int openSidePanes = 0;
};

struct PanePlace {
    int pane = 0;
    Rect rect;
};

struct Result {
    // Every pane placed, in placing order.
    std::vector<PanePlace> panes;
    // Panes from this one up to the grid's pane count are hidden.
    int hideFrom = 0;
    // The pane whose rectangle the own window takes; -1 hides the own window.
    int ownPane = -1;
    // The pane (or the own window over it) brought to the top of the grid: the inset.
    int topPane = -1;
    // The large rectangle of a picture-in-picture room (left, top, right, bottom).
    Rect pipLarge;
    bool boardStrip = false;
    // Set when the layout stopped (no record, no columns or rows): nothing more is moved or hidden.
    bool stopped = false;
    std::string why;
};

// The title pad: the floating title strip's height while the grid floats outside presentation.
int TitlePad(const Input &in);
// True for the 16:9 room types 20 to 23.
bool IsWideType(uint16_t type);
// The content size the room-type layout gets for the view (the largest picture of the room's shape
// when its columns equal its rows, or in room types 30 and 31); false without a record.
bool ContentSize(const Input &in, int &w, int &h);
// The picture-in-picture inset at the bottom right of the large rectangle (left, top, right,
// bottom in x, y, cx, cy).
Rect PipInset(const Input &in, const Rect &large);
// The whole layout for the view size in the input.
Result Layout(const Input &in);

// The floating grid's saved place ("%d,%d,%d,%d,%d,%d": floating, state, left, top, width,
// height) read back against the screens of today.
struct FloatingPlace {
    bool floating = false;
    int state = 0; // 0 normal, 1 maximised, 2 presentation
    Rect rect;     // left, top, right, bottom in x, y, cx, cy
    bool usedDefault = false;
};
struct Screens {
    int virtualLeft = 0, virtualTop = 0, virtualWidth = 0, virtualHeight = 0;
    int workWidth = 0, workHeight = 0;
};
FloatingPlace ReadFloatingPlace(const std::wstring &value, const Screens &screens, bool playerMode,
                                bool boardToolDocked);

} // namespace gridlayout

// The arrangement of the room frame as a plain computation: from the frame's geometry, the side
// column's state, the panes' open, collapsed and popped-out states, the view mode and the visible
// video count to the place and visibility of every pane. The session gathers the input from its
// windows, runs this and applies the result (IConfDlg::ArrangeRoomWindows); keeping the rules
// here lets them run natively too. Portable: no windows.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace wire {

// A rectangle as the screen and window rectangles give it.
struct ArrangeBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

// A window's place as SetWindowPos takes it: position (relative to its parent, or the screen
// for a top-level window) and size.
struct ArrangePlace {
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    bool operator==(const ArrangePlace &) const = default;
};

// The side panes below the video list, in the order of paneStates.
enum SidePane : size_t {
    kPaneAgenda = 0,
    kPaneEbook = 1,
    kPaneUserList = 2,
    kPaneChat = 3,
    kSidePaneCount = 4
};

// The floating video window's "no position yet" left edge.
constexpr int32_t kNoFloatingPosition = 0xFFFF;

struct RoomArrangeInput {
    // The call's flags: refit the floating video window to the visible count; the side column's
    // show/hide command; the room went into or out of full screen; re-place the column only.
    bool refitVideo = false;
    bool sideColumnCommand = false;
    bool fullScreenChanged = false;
    bool keepSideColumn = false;

    ArrangeBox frame;           // the room frame's window rectangle
    ArrangeBox monitor;         // the rectangle of the monitor nearest to the frame
    int32_t workAreaHeight = 0; // height of the primary monitor's work area
    ArrangeBox virtualScreen;
    int32_t screenHeight = 0; // the primary screen's height
    bool fullScreen = false;
    uint32_t sidePaneShown = 1;
    uint32_t savedSidePaneShown = 1; // the column's state before the room went full screen
    uint32_t option0 = 0;            // option word 0
    bool ebookOffered = false;       // option word 20 bit 1
    bool controlRight = false;       // the local user's
    bool presenterOnlyView = false;
    uint32_t viewMode = 0;
    uint16_t roomType = 0;
    int32_t visibleCount = 0;
    uint32_t videoFullRect = 1; // the docked video list is expanded
    int32_t showHideButtonWidth = 7;
    int32_t stripBottom = 62; // bottom of the first fixed layout rectangle
    std::array<uint32_t, kSidePaneCount> paneStates{1, 1, 1, 1};

    struct Pane {
        bool exists = false;
        bool poppedOut = false;
    };
    std::array<Pane, kSidePaneCount> panes{};
    bool frameExists = false;
    bool columnExists = false;
    bool roomCtrlExists = false;
    bool mediaShareExists = false;
    bool secondVideoExists = false;

    struct Video {
        bool exists = false;
        bool floating = false;
        bool poppedOut = false;
        bool parentIsColumn = false;
        bool hasParent = false;
        bool hasPopupStyle = false;
        ArrangeBox floatingRect; // left kNoFloatingPosition: never placed
        int32_t savedWidth = 0;
        int32_t savedHeight = 0;
    } video;
    uint16_t lastVisibleCount = 0;
    // A video recording captures the conference window: the floating window hangs from the
    // room rectangle instead of the monitor.
    bool recordingConfWindow = false;
    ArrangeBox roomRect;
};

struct RoomArrangement {
    // State written back.
    uint32_t sidePaneShown = 0;
    uint32_t savedSidePaneShown = 0;
    uint32_t option0 = 0;
    std::array<uint32_t, kSidePaneCount> paneStates{};
    uint16_t lastVisibleCount = 0;

    // The side column (steps of the show/hide command and full screen, and the final re-place).
    bool placeColumn = false;
    ArrangePlace column;
    bool columnShown = true;
    bool redrawBoard = false;        // the column was shown by the command
    bool frameSetFullScreen = false; // the frame re-lays itself for the full-screen state
    bool updateShowHideButton = false;
    bool redrawColumn = false;

    // The docked video list.
    bool listPresent = false;
    bool listExpanded = false;
    int32_t listHeight = 0;
    int32_t openPanes = 0;
    int32_t paneHeight = 0;
    bool shrunk = false;

    // The video view: docked into the column, or refitted as a floating top-level window.
    enum class VideoAction { None, Dock, Float };
    VideoAction videoAction = VideoAction::None;
    bool videoToChild = false; // docking: it becomes a child of the column
    bool videoToPopup = false; // floating: it becomes a top-level window
    ArrangePlace video;
    ArrangeBox floatingRect; // floating: the window's rectangle kept by the view
    int32_t savedWidth = 0, savedHeight = 0;

    struct Pane {
        bool place = false;
        ArrangePlace rect;
        bool show = true;
        bool open = true; // updated when open, redrawn when collapsed
    };
    Pane mediaShare, secondVideo;
    std::array<Pane, kSidePaneCount> panes{};
};

// Height of the docked video list for n visible videos, its caption included.
int32_t DockedVideoListHeight(int32_t n, bool wideRoom);
// Row height of the floating video window for n visible videos, and its total height.
int32_t FloatingVideoRowHeight(int32_t n, bool presenterOnly, uint16_t roomType);
int32_t FloatingVideoHeight(int32_t n, int32_t rowHeight);

RoomArrangement ArrangeRoom(const RoomArrangeInput &in);

} // namespace wire

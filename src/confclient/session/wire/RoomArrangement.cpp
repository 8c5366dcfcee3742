/*
 * Computes where each part of the room frame goes, as one pass of numbered steps over a running
 * result that starts as a copy of the input state. The order matters. The side column's state is
 * settled first because widths and x positions depend on it, then the docked video list takes its
 * height, the open panes share what remains, and the panes are stacked from a y that each placed
 * one moves down. Nothing is kept between calls: whatever must survive, such as pane states, saved
 * column state and the last video count, leaves in the result and has to come back in the next
 * input.
 */
#include "RoomArrangement.h"

#include <algorithm>

namespace wire {

namespace {
constexpr int32_t kStripHeight = 58;  // the room control strip above the views
constexpr int32_t kCaption = 17;      // a collapsed pane shows only its caption
constexpr int32_t kColumnWidth = 208; // the side column when shown
// The show/hide button's width comes off this, so the default button of 7 leaves panes 199 wide.
constexpr int32_t kPaneWidthBase = 206;
constexpr int32_t kEbookHeight = 150;
constexpr int32_t kCollapsedFloatingHeight = 19;
constexpr uint32_t kNoVideo = 1u << 12;   // option word 0: the conference has no video
// A two-bit field: 1 means shown, 2 hidden, and 3 makes ArrangeRoom leave the field as it is.
constexpr uint32_t kColumnBits = 3u << 7; // option word 0: the column's state for the page
constexpr uint32_t kColumnShownBits = 1u << 7;
constexpr uint32_t kColumnHiddenBits = 2u << 7;
constexpr uint16_t kDocumentRoom = 8;
constexpr uint32_t kViewVideo = 0;
constexpr uint32_t kViewMediaShare = 2;
constexpr uint32_t kViewSecondVideo = 4;

bool IsWide(uint16_t type) {
    return type >= 20 && type <= 23;
}

ArrangePlace MakePlace(int32_t x, int32_t y, int32_t cx, int32_t cy) {
    // A frame too small for its panes gives empty panes, never negative sizes.
    return ArrangePlace{x, y, std::max(cx, 0), std::max(cy, 0)};
}

// A hidden column does not vanish: it shrinks to a strip at x 0 just wide enough for the show/hide
// button, which keeps the button reachable. Only full screen hides the strip as well, through
// columnShown.
ArrangePlace ColumnPlace(const RoomArrangeInput &in, bool shown, int32_t topY, int32_t sideX,
                         int32_t hColumn) {
    return MakePlace(shown ? sideX : 0, topY + 1, shown ? kColumnWidth : in.showHideButtonWidth, hColumn);
}
} // namespace

// One or two videos are stacked as full tiles; from three on they go in pairs at half height, and
// an odd count keeps one full tile. In a normal room 2 videos take 2 * 151 + 17 = 319, 3 take 75 +
// 151 + 17 = 243 and 4 take 2 * 75 + 17 = 167, so the height does not grow steadily with n. A
// negative count is treated as 0 and leaves the caption alone.
int32_t DockedVideoListHeight(int32_t n, bool wideRoom) {
    const int32_t tile = wideRoom ? 111 : 151;
    const int32_t half = wideRoom ? 55 : 75;
    n = std::max(n, 0);
    if (n <= 2)
        return tile * n + kCaption;
    if (n % 2)
        return ((n - 1) / 2) * half + tile + kCaption;
    return (n / 2) * half + kCaption;
}

// The result is meant for FloatingVideoHeight with the same n, which halves it for paired tiles.
// Type 22 has to be tested before IsWide, whose range also contains it.
int32_t FloatingVideoRowHeight(int32_t n, bool presenterOnly, uint16_t roomType) {
    if (roomType == 22)
        return 130;
    if (IsWide(roomType))
        return 120;
    if (presenterOnly)
        return 160;
    switch (n) {
    case 1:
        return 168;
    case 2:
    case 5:
    case 8:
        return 160;
    case 3:
        return 163;
    case 4:
        return 166;
    case 6:
        return 162;
    case 7:
    case 10:
        return 158;
    case 9:
        return 157;
    default:
        break;
    }
    if (n <= 0)
        return 0;
    // Above 10 the total is n rows of this height: each pane's share of two columns of the
    // 10-pane tiles (79 pixels a row), so the window grows by one tile row per two panes.
    return 79 * ((n + 1) / 2) / n;
}

// Up to 10 videos follow the pairing of the docked list, without a caption: 4 videos at row height
// 166 take 83 * 2 = 166, and 5 at 160 take 80 * 2 + 160 = 320. Other counts multiply the row
// height by n; for 11 the row height is 79 * 6 / 11 = 43, giving 473. The halves are integer
// divisions, so an odd row height loses a pixel per pair.
int32_t FloatingVideoHeight(int32_t n, int32_t rowHeight) {
    if (n == 3 || n == 5 || n == 7 || n == 9)
        return (rowHeight / 2) * (n / 2) + rowHeight;
    if (n == 4 || n == 6 || n == 8 || n == 10)
        return (rowHeight / 2) * (n / 2);
    return rowHeight * std::max(n, 0);
}

// Relies on the caller to say which windows exist; a missing one gets no placement or is flagged
// as absent. The input is never changed, and the steps after the first read the column and pane
// states from the result, where earlier steps may have altered them.
RoomArrangement ArrangeRoom(const RoomArrangeInput &in) {
    RoomArrangement out;
    out.sidePaneShown = in.sidePaneShown;
    out.savedSidePaneShown = in.savedSidePaneShown;
    out.option0 = in.option0;
    out.paneStates = in.paneStates;
    out.lastVisibleCount = in.lastVisibleCount;

    const bool fs = in.fullScreen;
    const int32_t topY = fs ? 0 : kStripHeight;
    const int32_t sideX = fs ? 0 : 5;
    // The height the panes share out. A frame 768 tall outside full screen gives 768 - 58 - 7 =
    // 703. In full screen the column itself is measured from the monitor instead, while the
    // sharing still uses the frame.
    const int32_t hSide = in.frame.Height() - topY - 7;
    const int32_t hColumn = fs ? in.monitor.Height() - 5 : hSide;
    const int32_t btnW = in.showHideButtonWidth;
    const int32_t paneW = kPaneWidthBase - btnW;
    const bool detached = in.video.exists && (in.video.floating || in.video.poppedOut);
    const bool wide = IsWide(in.roomType);

    // 1. The side column, on its show/hide command or a full-screen change.
    const bool columnStep = in.sideColumnCommand || in.fullScreenChanged;
    if (columnStep) {
        // A full-screen change wins over the show/hide command when both flags are set. Entering
        // saves the column's state before clearing it, and leaving restores that saved value, so a
        // column hidden beforehand stays hidden afterwards.
        if (in.fullScreenChanged) {
            if (fs) {
                out.savedSidePaneShown = out.sidePaneShown;
                out.sidePaneShown = 0;
            } else {
                out.sidePaneShown = out.savedSidePaneShown;
            }
        } else if (!in.keepSideColumn) {
            // With keepSideColumn set the command places the column again without toggling it.
            out.sidePaneShown = out.sidePaneShown ? 0 : 1;
        }
        // The page set 3 to keep the column's state its own.
        if ((out.option0 & kColumnBits) != kColumnBits)
            out.option0 =
                (out.option0 & ~kColumnBits) | (out.sidePaneShown ? kColumnShownBits : kColumnHiddenBits);
    }
    const bool shown = out.sidePaneShown != 0;
    const ArrangePlace columnPlace = ColumnPlace(in, shown, topY, sideX, hColumn);
    // The column window is hidden only in full screen with the side pane off; elsewhere a hidden
    // column still shows its button strip.
    const bool columnShown = !(fs && !shown);
    if (columnStep) {
        out.placeColumn = true;
        out.column = columnPlace;
        out.columnShown = columnShown;
        out.redrawBoard = shown;
        out.frameSetFullScreen = in.frameExists && !in.fullScreenChanged;
        out.updateShowHideButton = true;
    }

    // 2. The docked video list: outside video view mode, in a room with video.
    out.listPresent = in.video.exists && in.viewMode != kViewVideo && in.roomType != kDocumentRoom &&
                      !detached && !(in.option0 & kNoVideo);
    out.listExpanded = out.listPresent && in.videoFullRect;
    // The presenter-only view is laid out as two videos whatever the real count is, and this n
    // also becomes the remembered count when the window floats.
    const int32_t n = in.presenterOnlyView ? 2 : in.visibleCount;
    int32_t listH = out.listExpanded ? DockedVideoListHeight(n, wide) : 0;

    // 3. Open panes; a column with none open gets some opened again.
    const bool ebookWithRight = in.ebookOffered && in.controlRight;
    // Popped-out panes are top-level windows of their own, so they neither count as open here nor
    // take a place in the column.
    auto docked = [&in](size_t pane) { return in.panes[pane].exists && !in.panes[pane].poppedOut; };
    // An expanded video list counts as an open pane, so it alone is enough to keep the other panes
    // collapsed. The ebook pane counts only while it is offered and the local user has the control
    // right.
    int32_t count = out.listExpanded ? 1 : 0;
    count += docked(kPaneAgenda) && out.paneStates[kPaneAgenda];
    count += ebookWithRight && docked(kPaneEbook) && out.paneStates[kPaneEbook];
    count += docked(kPaneUserList) && out.paneStates[kPaneUserList];
    count += docked(kPaneChat) && out.paneStates[kPaneChat];
    const bool chatOut = in.panes[kPaneChat].poppedOut;
    const bool userOut = in.panes[kPaneUserList].poppedOut;
    // Opens the panes that are still in the column: with only chat popped out the user list opens,
    // with only the user list out chat opens, with both out the agenda opens, and with neither out
    // all three do. The new states are returned, so the next call starts from them.
    if (count == 0) {
        if (chatOut && userOut) {
            out.paneStates[kPaneAgenda] = 1;
            count = 1;
        } else if (chatOut) {
            out.paneStates[kPaneUserList] = 1;
            count = 1;
        } else if (userOut) {
            out.paneStates[kPaneChat] = 1;
            count = 1;
        } else {
            out.paneStates[kPaneChat] = out.paneStates[kPaneUserList] = out.paneStates[kPaneAgenda] = 1;
            count = 3;
        }
    }
    out.openPanes = count;

    // 4. Heights.
    const bool ebookOpen = ebookWithRight && out.paneStates[kPaneEbook];
    const int32_t ebookH = ebookOpen ? kEbookHeight : 0;
    const int32_t minimum = ebookWithRight ? 300 : 230;
    // Keeps room for the panes below the list. With hSide 400 and two normal videos, 400 - 319 =
    // 81 is under 230, so the list gets 400 - 230 + 17 = 187. In a very low frame the result can
    // be negative, which is why the docking step applies a lower limit of one caption.
    if (hSide - listH < minimum) {
        listH = hSide - minimum + kCaption;
        out.shrunk = true;
    }
    out.listHeight = listH;
    const int32_t noList = out.listPresent ? 0 : 1;
    const int32_t offered = ebookWithRight ? 1 : 0;
    // A single open pane gets everything but the captions of the others. With the list present and
    // the ebook offered, four captions and one pixel come off, 4 * 17 + 1 = 69; a missing list or
    // ebook gives its caption back.
    if (count == 1) {
        out.paneHeight = (noList + (1 - offered)) * kCaption + hSide - 69;
    } else {
        // The same sum for several open panes: one caption comes off for each section that is not
        // open, then the fixed ebook height and the list height. With hSide 703, a list of 319, no
        // ebook and agenda, user list and chat open, count is 4, total is 5 * 17 - 319 + 703 - 86
        // = 383 and each pane gets 383 / 3 = 127.
        const int32_t total = ((1 - offered) + count + noList) * kCaption - ebookH - listH + hSide - 86;
        // The ebook and the list have heights of their own and take no share. If they are the only
        // two open, the difference is 0, and the lower limit of 1 prevents a division by zero.
        const int32_t divisor = std::max(count - (ebookOpen ? 1 : 0) - (out.listExpanded ? 1 : 0), 1);
        out.paneHeight = total / divisor;
    }

    // 5. The video view, outside video view mode.
    int32_t y = 0;
    if (in.video.exists && in.roomType != kDocumentRoom && in.viewMode != kViewVideo) {
        if (out.listPresent) {
            out.videoAction = RoomArrangement::VideoAction::Dock;
            out.videoToChild = !in.video.parentIsColumn;
            // Never shorter than its caption, however small the frame.
            const int32_t height = out.listExpanded ? std::max(listH, kCaption) : kCaption;
            out.video = MakePlace(shown ? 0 : (fs ? 0 : 6), 0, paneW, height);
            // The next pane starts on the list's last pixel row, so their borders overlap by one.
            y = out.video.cy - 1;
        } else if (in.video.poppedOut && in.refitVideo) {
            out.videoAction = RoomArrangement::VideoAction::Float;
            out.videoToPopup = in.video.hasParent && !in.video.hasPopupStyle;
            const int32_t h = FloatingVideoRowHeight(n, in.presenterOnlyView, in.roomType);
            const int32_t total = FloatingVideoHeight(n, h);
            ArrangeBox rect = in.video.floatingRect;
            int32_t savedW = in.video.savedWidth, savedH = in.video.savedHeight;
            const bool countChanged = n != in.lastVisibleCount;
            // The kept rectangle is discarded when it was never set, when it reaches past the
            // left, right or bottom limit, as after a monitor is removed, or when the window is
            // about to become a popup with a different count.
            const bool replace = rect.left == kNoFloatingPosition || rect.left < in.virtualScreen.left ||
                                 rect.right > in.virtualScreen.right || rect.bottom > in.screenHeight ||
                                 (!in.video.hasPopupStyle && countChanged);
            if (replace) {
                // Puts the right and bottom edges 17 pixels inside the corner, whatever the button
                // width. With a monitor right edge of 1920 and a button of 7, left is 1920 + 7 -
                // 225 = 1702 and right is 1702 - 7 + 208 = 1903.
                rect.left = (in.recordingConfWindow ? in.roomRect.right : in.monitor.right) + btnW - 225;
                rect.top =
                    (in.recordingConfWindow ? in.roomRect.bottom : in.workAreaHeight) - total - kCaption;
                rect.right = rect.left - btnW + kColumnWidth;
                rect.bottom = rect.top + total;
                savedW = rect.Width();
                savedH = rect.Height();
            } else if (countChanged) {
                savedW = kColumnWidth - btnW;
                savedH = in.videoFullRect ? total : kCaption;
                // The window keeps its place and takes the new count's size.
                rect.right = rect.left + savedW;
                rect.bottom = rect.top + total;
            }
            // Clamped because the field has 16 bits; a plain cast would wrap a larger count and
            // the next comparison would see a false change.
            out.lastVisibleCount = static_cast<uint16_t>(std::clamp(n, 0, 0xFFFF));
            out.floatingRect = rect;
            out.savedWidth = savedW;
            out.savedHeight = savedH;
            // A collapsed window is placed 19 high while floatingRect keeps its full height, so
            // expanding it can restore the size.
            out.video = MakePlace(rect.left, rect.top, rect.Width(),
                                  in.videoFullRect ? rect.Height() : kCollapsedFloatingHeight);
        }
    }

    // 6. The media-share and second-video views right of the column, below the strip.
    {
        const int32_t x = shown ? (fs ? 208 : 213) : (fs ? 0 : 5);
        const int32_t top = fs ? 0 : in.stripBottom - 1;
        // Both views get the same rectangle, and the view mode decides which one shows. Outside
        // full screen x is 213 beside a shown column: its left edge 5 plus its width 208.
        const ArrangePlace place =
            MakePlace(x, top, in.frame.Width() - (fs ? 0 : 7) - x, in.frame.Height() - (fs ? 3 : 6) - top);
        out.mediaShare = {in.mediaShareExists, place, in.viewMode == kViewMediaShare, true};
        out.secondVideo = {in.secondVideoExists, place, in.viewMode == kViewSecondVideo, true};
    }

    // 7. The docked panes of the column, top to bottom.
    const int32_t paneX = shown ? 1 : 6;
    const int32_t bottom = hColumn - 1;
    const int32_t paneH = out.paneHeight;
    if (docked(kPaneAgenda)) {
        const bool open = out.paneStates[kPaneAgenda] != 0;
        int32_t height = open ? paneH : kCaption;
        // With user list and chat both popped out the agenda is the last pane and runs to the
        // bottom. With one of them out, its caption is still deducted from paneH, and the agenda
        // takes those 17 pixels unless both states are open.
        if (userOut && chatOut)
            height = bottom - y;
        else if (userOut != chatOut && !(out.paneStates[kPaneUserList] && out.paneStates[kPaneChat]))
            height += kCaption;
        out.panes[kPaneAgenda] = {true, MakePlace(paneX, y, paneW, height), true, open};
        y += open ? height : kCaption;
    }
    if (docked(kPaneEbook)) {
        const bool open = out.paneStates[kPaneEbook] != 0;
        // The height follows ebookOpen, not the stored state, since a pane marked open still gets
        // no room without the right. It is then hidden and y stays put, so the user list moves up
        // into its place.
        const int32_t height = ebookOpen ? ebookH : kCaption;
        out.panes[kPaneEbook] = {true, MakePlace(paneX, y, paneW, height), ebookWithRight, open};
        if (ebookWithRight)
            y += height;
    }
    if (docked(kPaneUserList)) {
        const bool open = out.paneStates[kPaneUserList] != 0;
        ArrangePlace place = MakePlace(paneX, y, paneW, open ? paneH : kCaption);
        // Without a docked chat below it the user list is the last pane: open it fills down to the
        // bottom, collapsed its caption sits on the bottom edge.
        if (chatOut)
            place = open ? MakePlace(paneX, y, paneW, bottom - y)
                         : MakePlace(paneX, bottom - kCaption, paneW, kCaption);
        out.panes[kPaneUserList] = {true, place, true, open};
        y += open ? paneH : kCaption;
    }
    if (docked(kPaneChat)) {
        const bool open = out.paneStates[kPaneChat] != 0;
        // Chat takes whatever is left rather than paneH, which absorbs the remainder of the
        // division. In the example above it starts at 318 + 127 + 127 = 572 and ends at 702, so it
        // is 130 high instead of 127.
        const ArrangePlace place = open ? MakePlace(paneX, y, paneW, bottom - y)
                                        : MakePlace(paneX, bottom - kCaption, paneW, kCaption);
        out.panes[kPaneChat] = {true, place, true, open};
    }

    // 8. Any other call places the column again from its current state.
    if (!columnStep && in.columnExists && in.frameExists && in.roomCtrlExists) {
        out.placeColumn = true;
        out.column = columnPlace;
        out.columnShown = columnShown;
        out.redrawColumn = true;
    }
    return out;
}

} // namespace wire

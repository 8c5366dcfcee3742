/*
 * Works out which rows are selected after a key, a click or a rubber band, purely on row positions
 * and without touching a window. The selected flags, the caret and the anchor carry the state from
 * one call to the next; a negative caret or anchor means there is none. Keys return an outcome
 * telling the caller whether to notify, post a delete or pass the key on. A click is a press
 * followed by its end, so a drag can come between them. A band runs from its begin through moves
 * to its end or escape.
 */
#include "TreeSelection.h"

#include <algorithm>
#include <utility>

// The size must be read before pages is moved from, so selected has to be declared ahead of
// pageIndex.
TreeSelection::TreeSelection(std::vector<int> pages)
    : selected(pages.size(), false), pageIndex(std::move(pages)) {}

// Needs at least one row, as std::clamp requires its limits in order; the callers return early on
// an empty list.
int TreeSelection::Clamp(int item) const {
    return std::clamp(item, 0, Count() - 1);
}

// Finds the row with the highest page index, not the lowest row: indexes -1, 2, 0, 1 give row 1.
// Without pages the result is -1.
int TreeSelection::LastPage() const {
    int last = -1;
    for (int i = 0; i < Count(); ++i)
        if (pageIndex[i] >= 0 && (last < 0 || pageIndex[i] > pageIndex[last]))
            last = i;
    return last;
}

int TreeSelection::SelectedCount() const {
    return static_cast<int>(std::count(selected.begin(), selected.end(), true));
}

void TreeSelection::SelectAll(bool on) {
    std::fill(selected.begin(), selected.end(), on);
}

// The ends may come in either order: from 3 to 1 selects rows 1 to 3. A negative start selects
// just the row at to; without only, rows outside keep their state.
void TreeSelection::SelectRange(int from, int to, bool only) {
    if (Count() == 0)
        return;
    if (from < 0)
        from = to;
    const int low = Clamp(std::min(from, to)), high = Clamp(std::max(from, to));
    for (int i = 0; i < Count(); ++i) {
        if (i >= low && i <= high)
            selected[i] = true;
        else if (only)
            selected[i] = false;
    }
}

// The common tail of the keys: the tree-view's own handling moves the caret (Home to the
// first item, End to the last, the others one on); next is the item beside the focus. Shift
// selects from the anchor to next, Ctrl makes next the caret, neither tells the owner.
TreeSelection::Outcome TreeSelection::Tail(Key key, int focus, bool shift, bool ctrl) {
    Outcome out;
    int next = focus;
    // With five rows and the focus on 2, End gives next = 3 but moved = 4, so Shift, Ctrl and
    // plain keys can end on different rows.
    if (focus >= 0)
        next = key == Key::Up ? std::max(focus - 1, 0) : std::min(focus + 1, Count() - 1);
    int moved = next;
    if (key == Key::Home)
        moved = 0;
    else if (key == Key::End)
        moved = Count() - 1;
    if (shift) {
        SelectRange(anchor, next, true);
        caret = moved;
    } else if (ctrl) {
        caret = next;
    } else {
        caret = moved;
        out.notify = true;
    }
    return out;
}

TreeSelection::Outcome TreeSelection::OnKey(Key key, bool shift, bool ctrl, int pageRows) {
    Outcome out;
    const int focus = caret;
    if (Count() == 0)
        return out;
    switch (key) {
    case Key::PageUp:
    case Key::PageDown: {
        // Found before the selection is cleared. With rows 2 to 4 selected, Page Up extends from
        // 4, the end of the first run, and Page Down from 2.
        int start = -1;
        for (int i = 0; i < Count() && start < 0; ++i)
            if (selected[i])
                start = i;
        if (key == Key::PageUp && start >= 0)
            while (start + 1 < Count() && selected[start + 1])
                ++start;
        SelectAll(false);
        if (!shift && focus >= 0)
            selected[focus] = true;
        // Without a focus the count starts at row 0, and Clamp stops at the ends: focus 7 plus 5
        // in ten rows gives 9.
        const int from = focus < 0 ? 0 : focus;
        caret = Clamp(key == Key::PageUp ? from - pageRows : from + pageRows);
        if (shift)
            SelectRange(start, caret, true);
        out.notify = true;
        return out;
    }
    case Key::End:
    case Key::Home: {
        // End aims at the last page, which need not be the last row, and has no target when there
        // are no pages.
        const int target = key == Key::End ? LastPage() : 0;
        if (shift && target >= 0) {
            SelectRange(focus, target, true);
            caret = target;
            anchor = focus;
            return out;
        }
        if (ctrl) {
            if (target >= 0) {
                caret = target;
                return out;
            }
            return Tail(key, focus, shift, ctrl);
        }
        SelectAll(false);
        if (target >= 0)
            selected[target] = true;
        return Tail(key, focus, shift, ctrl);
    }
    case Key::Left:
    case Key::Right:
        SelectAll(false);
        if (focus >= 0)
            selected[focus] = true;
        anchor = focus;
        out.notify = true;
        return out;
    case Key::Up:
    case Key::Down:
        // Nothing at all on the first item or the last page (the highest page index), not even
        // the tree-view's own handling.
        if ((key == Key::Up && focus == 0) || (key == Key::Down && focus >= 0 && focus == LastPage()))
            return out;
        // The first arrow with Shift or Ctrl fixes the anchor at the focus, so later Shift arrows
        // extend from there; a plain arrow drops it.
        if (anchor < 0)
            anchor = focus;
        if (!shift && !ctrl) {
            anchor = -1;
            SelectAll(false);
        }
        return Tail(key, focus, shift, ctrl);
    case Key::Delete:
        out.postDelete = SelectedCount() > 0;
        return out;
    case Key::A:
        if (ctrl) {
            SelectAll(true);
            caret = 0;
            return out;
        }
        // Letters never move the selection: the tree does not search its titles.
        break;
    case Key::Other:
        break;
    }
    out.passOn = true;
    return out;
}

TreeSelection::Outcome TreeSelection::OnClick(int item, bool shift, bool ctrl) {
    OnPress(item, shift, ctrl);
    return OnClickEnd(item, shift, ctrl);
}

void TreeSelection::OnPress(int item, bool shift, bool ctrl) {
    if (item < 0 || item >= Count())
        return;
    if (!shift && !ctrl) {
        // A press on a selected item keeps the selection, so that it can be dragged.
        if (!selected[item]) {
            SelectAll(false);
            selected[item] = true;
            caret = item;
        }
        // Without an anchor the next Shift press starts its range at the caret.
        anchor = -1;
    } else if (shift) {
        if (anchor < 0)
            anchor = caret;
        // Ctrl with Shift adds the range to the selection, Shift alone replaces it.
        SelectRange(anchor, item, !ctrl);
    }
}

TreeSelection::Outcome TreeSelection::OnClickEnd(int item, bool shift, bool ctrl) {
    Outcome out;
    if (item < 0 || item >= Count())
        return out;
    // With Shift the range was already set by the press, so the end only notifies.
    if (!shift) {
        if (ctrl) {
            selected[item] = !selected[item];
        } else {
            SelectAll(false);
            selected[item] = true;
        }
        caret = item;
    }
    out.notify = true;
    return out;
}

void TreeSelection::BeginBand(bool shift, bool ctrl) {
    bandShift = shift;
    bandCtrl = ctrl;
    bandStarted = false;
    // The state the band works against: the present selection with Shift or Ctrl, nothing without
    // them.
    before = shift || ctrl ? selected : std::vector<bool>(selected.size(), false);
}

void TreeSelection::MoveBand(const std::vector<int> &inBand) {
    if (!bandStarted) {
        bandStarted = true;
        if (!bandShift && !bandCtrl)
            SelectAll(false);
    }
    std::vector<bool> meets(selected.size(), false);
    for (int i : inBand)
        if (i >= 0 && i < Count())
            meets[i] = true;
    // Each move recomputes every row from before, so a row the band leaves goes back to its
    // earlier state.
    for (int i = 0; i < Count(); ++i) {
        if (meets[i]) {
            if (bandCtrl && before[i])
                selected[i] = false;
            else
                selected[i] = true;
            // With Shift a touched row forgets that it was selected, so it is deselected once the
            // band leaves it.
            if (bandShift)
                before[i] = false;
        } else {
            selected[i] = before[i];
        }
    }
}

void TreeSelection::EscapeBand() {
    SelectAll(false);
    bandStarted = false;
}

void TreeSelection::EndBand() {
    // A press beside the items without a band clears the selection, unless Shift or Ctrl was held.
    if (!bandStarted && !bandShift && !bandCtrl)
        SelectAll(false);
    bandStarted = false;
}

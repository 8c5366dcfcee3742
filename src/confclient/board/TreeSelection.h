// The agenda tree's own multi-selection rules over its visible items (positions 0 to n-1 in
// the tree-view's next-visible order): the caret (the focus) and the selected flags are
// independent; keys, clicks and the rubber band change them as the presenter expects. The tree
// reads its items into this model, runs the rule and writes the result back, so the rules are
// tested without a window. Moving the caret never selects an item by itself.
#pragma once

#include <vector>

class TreeSelection {
public:
    enum class Key { PageUp, PageDown, End, Home, Left, Right, Up, Down, Delete, A, Other };
    struct Outcome {
        bool notify = false;     // tell the owner (NotifySelection)
        bool postDelete = false; // ask the owner to delete the selection
        bool passOn = false;     // the tree-view's own handling only
    };

    // pageIndex[i]: the board's page index of item i, -1 for a folder.
    explicit TreeSelection(std::vector<int> pageIndex);

    std::vector<bool> selected;
    int caret = -1;  // -1: none
    int anchor = -1; // the remembered item of range selections; -1: none

    // pageRows: how far Page Up and Page Down move the caret.
    Outcome OnKey(Key key, bool shift, bool ctrl, int pageRows);
    // A left-button click on item (not a drag): the press, then the release without a drag.
    Outcome OnClick(int item, bool shift, bool ctrl);
    // The press alone: the selection a drag takes along (a selected item keeps the others).
    void OnPress(int item, bool shift, bool ctrl);
    // The release without a drag: Ctrl toggles the item, else it becomes the one selected.
    Outcome OnClickEnd(int item, bool shift, bool ctrl);
    // Selects the items from the first of the two met to the other; only: clears all others.
    void SelectRange(int from, int to, bool only);
    void SelectAll(bool on);

    // The rubber band: begins with the modifiers held; each move gives the items whose rows
    // meet it; Esc clears all; End erases it (clearing when no band began and no modifier).
    void BeginBand(bool shift, bool ctrl);
    void MoveBand(const std::vector<int> &inBand);
    void EscapeBand();
    void EndBand();

    int Count() const { return static_cast<int>(pageIndex.size()); }
    int SelectedCount() const;

private:
    int Clamp(int item) const;
    int LastPage() const;
    Outcome Tail(Key key, int focus, bool shift, bool ctrl);

    std::vector<int> pageIndex;
    std::vector<bool> before;
    bool bandShift = false, bandCtrl = false, bandStarted = false;
};

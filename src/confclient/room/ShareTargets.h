// What the room offers to share: the whole desktop and every visible top-level program window,
// without the client's own panes, at most 201 targets. Kept as a list of S_DSLIST records whose
// menu ids start at 1234 (the whole desktop).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct S_DSLIST {
    uint32_t menuId = 0;
    std::wstring title;    // at most 262 units
    HWND window = nullptr; // the program window found by the enumeration; none for the desktop
};

namespace sharetargets {

constexpr uint32_t kFirstMenuId = 1234;
constexpr uint32_t kMaxIndex = 200;
constexpr size_t kTitleUnits = 262;
constexpr size_t kReadUnits = 259;

// What the enumeration saw of one top-level window.
struct WindowFacts {
    HWND window = nullptr;
    bool visible = false;
    bool hasParent = false;
    std::wstring text;
};

// A window that may be offered: visible, without parent, with a text that is neither the
// shell's "Program Manager" nor the client's own name.
bool IsCandidate(const WindowFacts &w, const std::wstring &appName);

// The list as the popup builds it; Add refuses the client's own names (refused) and a target
// beyond index 200.
class TargetList {
public:
    TargetList(std::wstring appName, std::vector<std::wstring> refused);
    bool Add(const std::wstring &title, HWND window);
    const std::vector<S_DSLIST> &Targets() const { return targets; }
    const S_DSLIST *Find(uint32_t menuId) const;
    void Clear() { targets.clear(); }

private:
    std::wstring ownName; // the application name without a trailing "_D"
    std::vector<std::wstring> refused;
    std::vector<S_DSLIST> targets;
};

// The system's top-level windows in z order.
std::vector<WindowFacts> EnumerateTopWindows();

// A window left of the sharing monitor or at or beyond its right end is moved to its left edge.
bool NeedsMoveToMonitor(int windowLeft, int frameWidth, const RECT &monitor);

} // namespace sharetargets

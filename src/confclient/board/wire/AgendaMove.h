// The two records the agenda hands the whiteboard control to reorder and rename its pages, and
// the rules that decide whether a drag of pages and documents may be sent at all.
// Portable: no windows.h; texts are UTF-16 as char16_t, written little-endian.
// The planner works on copies of the tree's records: it reports the role and file-name changes
// a sent move implies, and the caller applies them only when the record goes out, so a refused
// move leaves every stored record as it was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

constexpr size_t kAgendaMoveHeaderSize = 8;
constexpr size_t kAgendaMoveEntrySize = 12;
constexpr size_t kAgendaRenameSize = 72;
// Page number units in a move entry (8 bytes: at most 3 units and zero fill).
constexpr size_t kAgendaPageNumberUnits = 3;
// Title units in a rename record (64 bytes: at most 31 units and a terminator).
constexpr size_t kAgendaRenameTitleUnits = 31;

// Group roles of the records: a stand-alone page (as a target also a closed document), a
// document folder, a page inside a document.
constexpr uint8_t kMoveRoleAlone = 0;
constexpr uint8_t kMoveRoleFolder = 1;
constexpr uint8_t kMoveRoleGrouped = 2;
// Page kinds the rules look at.
constexpr uint8_t kMoveKindWhiteboard = 8;
constexpr uint8_t kMoveKindSlideShow = 15;

// The second '_'-separated field of a page's file name, cut to 3 units ("" without one).
std::u16string AgendaPageNumber(std::u16string_view fileName);

struct AgendaMoveEntry {
    std::u16string pageNumber; // cut to 3 units when written
    uint8_t role = 0;
};

// 8 + 12 x count bytes: room index, user index, count, target role, placement, then the entries.
std::vector<uint8_t> BuildAgendaMoveRecord(uint16_t roomIndex, uint16_t userIndex, uint8_t targetRole,
                                           uint8_t placement, const std::vector<AgendaMoveEntry> &entries);

// 72 bytes: title (cut to 31 units), user index, room index, role. The index order differs from
// the move record's: the board reads them so.
std::array<uint8_t, kAgendaRenameSize> BuildAgendaRenameRecord(std::u16string_view title, uint16_t userIndex,
                                                               uint16_t roomIndex, uint8_t role);

// One item of the tree as the move rules see it: its record's page kind, role and file name;
// a folder also its first page's kind and file name.
struct AgendaMoveItem {
    bool folder = false;
    uint8_t kind = 0;
    uint8_t role = 0;
    std::u16string fileName;
    uint8_t firstPageKind = 0;
    std::u16string firstPageFileName;
};

// Where the items were dropped. kNone: below the last item; the caller resolves that to the
// item the board should take as the target (see AgendaMoveTarget::item) and the rules keep the
// target role 0.
struct AgendaMoveTarget {
    enum Kind { kNone, kPage, kFolder } kind = kNone;
    AgendaMoveItem item;
    bool expanded = false; // a folder shown open
    // The name a dropped folder goes after: the target's last child, or for a drop below the
    // last item the last top-level item; empty when there is none.
    std::u16string lastChildFileName;
};

enum class AgendaMoveRefusal {
    kNone,
    kDataReceiving,   // a page-list transfer is running
    kSlideShowTarget, // target is a slide-show page or an open slide-show document
    kMoveWhiteboard,  // the blank whiteboard page is among the items
    kFolderDrag,      // a folder dropped into a document
    kSlideShowMove,   // a single slide-show page dragged
};

// The text key a refusal shows; null for kNone.
const char *AgendaMoveRefusalKey(AgendaMoveRefusal refusal);

// A change of one stored record that a sent move implies; item is the index in the dragged
// list, or kTargetItem for the drop target.
struct AgendaRecordUpdate {
    static constexpr size_t kTargetItem = static_cast<size_t>(-1);
    size_t item = kTargetItem;
    uint8_t role = 0;
    std::optional<std::u16string> fileName;
};

struct AgendaMovePlan {
    AgendaMoveRefusal refusal = AgendaMoveRefusal::kNone;
    bool send = false;           // false: refused, or nothing to send (no items, no target)
    std::u16string targetName;   // the board's name of the target
    std::vector<uint8_t> record; // the AgendaMoveRecord to hand over
    std::vector<AgendaRecordUpdate> updates;
};

struct AgendaMoveContext {
    uint16_t roomIndex = 0;
    uint16_t userIndex = 0;
    bool boardReceiving = false;
    bool targetResolved = true; // kNone only: false when no item was left to take as the target
};

// Decides a drop of items (in visible order) on target.
AgendaMovePlan PlanAgendaMove(const AgendaMoveContext &context, const AgendaMoveTarget &target,
                              const std::vector<AgendaMoveItem> &items);

} // namespace wire

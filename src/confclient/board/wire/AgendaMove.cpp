/*
 * Turns a drop in the agenda tree into either a refusal or a byte record with the stored changes
 * that go with it. PlanAgendaMove judges the target first, then walks the items in order,
 * gathering updates and entries; BuildAgendaMoveRecord runs only once nothing has been refused.
 * The record builders write at fixed offsets into zero-filled buffers, so gaps and text
 * terminators need no code of their own. No state is kept between calls.
 */
#include "AgendaMove.h"

namespace wire {

namespace {

void StoreLE16(uint8_t *at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// Writes at most limit units of text; the caller's buffer is zero-filled, so the rest of the
// field and the terminator are zero already.
void StoreUnits(uint8_t *at, std::u16string_view text, size_t limit) {
    for (size_t i = 0; i < text.size() && i < limit; ++i)
        StoreLE16(at + 2 * i, static_cast<uint16_t>(text[i]));
}

} // namespace

std::u16string AgendaPageNumber(std::u16string_view fileName) {
    const size_t first = fileName.find(u'_');
    if (first == std::u16string_view::npos)
        return {};
    std::u16string_view rest = fileName.substr(first + 1);
    // Without a second underscore find gives npos and the whole rest is kept. "a_12_b" gives "12",
    // "a_1234" gives "123" and "a__b" gives an empty text.
    rest = rest.substr(0, rest.find(u'_'));
    return std::u16string(rest.substr(0, kAgendaPageNumberUnits));
}

std::vector<uint8_t> BuildAgendaMoveRecord(uint16_t roomIndex, uint16_t userIndex, uint8_t targetRole,
                                           uint8_t placement, const std::vector<AgendaMoveEntry> &entries) {
    std::vector<uint8_t> record(kAgendaMoveHeaderSize + kAgendaMoveEntrySize * entries.size(), 0);
    StoreLE16(record.data(), roomIndex);
    StoreLE16(record.data() + 2, userIndex);
    StoreLE16(record.data() + 4, static_cast<uint16_t>(entries.size()));
    record[6] = targetRole;
    record[7] = placement;
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t *entry = record.data() + kAgendaMoveHeaderSize + kAgendaMoveEntrySize * i;
        StoreUnits(entry, entries[i].pageNumber, kAgendaPageNumberUnits);
        // The page number fills bytes 0 to 5 at most, so 6 and 7 stay zero, as do 9 to 11 after
        // the role. Two entries make a record of 8 + 24 = 32 bytes.
        entry[8] = entries[i].role;
    }
    return record;
}

std::array<uint8_t, kAgendaRenameSize> BuildAgendaRenameRecord(std::u16string_view title, uint16_t userIndex,
                                                               uint16_t roomIndex, uint8_t role) {
    std::array<uint8_t, kAgendaRenameSize> record{};
    StoreUnits(record.data(), title, kAgendaRenameTitleUnits);
    // 31 title units end at byte 61, which leaves bytes 62 and 63 as the zero terminator in front
    // of the indices.
    StoreLE16(record.data() + 64, userIndex);
    StoreLE16(record.data() + 66, roomIndex);
    record[68] = role;
    return record;
}

const char *AgendaMoveRefusalKey(AgendaMoveRefusal refusal) {
    switch (refusal) {
    case AgendaMoveRefusal::kDataReceiving:
        return "IDMS_AGENDALIST_ERR_DATARECEIVING_ORDER";
    case AgendaMoveRefusal::kSlideShowTarget:
        return "IDMS_AGENDALIST_ERR_SLIDESHOWTARGET";
    case AgendaMoveRefusal::kMoveWhiteboard:
        return "IDMS_AGENDALIST_ERR_MOVEWHITEBOARD";
    case AgendaMoveRefusal::kFolderDrag:
        return "IDMS_AGENDALIST_ERR_FOLDERDRAG";
    case AgendaMoveRefusal::kSlideShowMove:
        return "IDMS_AGENDALIST_ERR_SLIDESHOWMOVE";
    case AgendaMoveRefusal::kNone:
        break;
    }
    return nullptr;
}

AgendaMovePlan PlanAgendaMove(const AgendaMoveContext &context, const AgendaMoveTarget &target,
                              const std::vector<AgendaMoveItem> &items) {
    AgendaMovePlan plan;
    // A refusal can come after the target or earlier items have already added updates, so they are
    // dropped here. send is still false and record still empty at that point, but targetName may
    // already be set.
    auto refuse = [&plan](AgendaMoveRefusal why) {
        plan.refusal = why;
        plan.updates.clear();
        return plan;
    };
    if (context.boardReceiving)
        return refuse(AgendaMoveRefusal::kDataReceiving);
    if (items.empty())
        return plan;

    // The target as stored after its own changes: its role decides where a folder may go.
    uint8_t targetRole = kMoveRoleAlone;
    // Kept apart from targetRole, which the first dragged folder raises to kMoveRoleFolder. The
    // folder check in the loop reads this one, so a second folder in the same drag is not refused
    // because of the first.
    uint8_t targetStoredRole = kMoveRoleAlone;
    // Stays 1 for every target except an open folder, which sets it to 0.
    uint8_t placement = 1;
    switch (target.kind) {
    case AgendaMoveTarget::kNone:
        // Leaves with send false and no refusal, so the caller has no message to show.
        if (!context.targetResolved)
            return plan;
        plan.targetName = target.item.fileName;
        break;
    case AgendaMoveTarget::kPage:
        plan.targetName = target.item.fileName;
        // A page stored with the folder role is treated as a page inside its document: its role
        // changes to grouped, and a folder dropped on it is refused in the loop.
        if (target.item.role == kMoveRoleFolder) {
            targetRole = targetStoredRole = kMoveRoleGrouped;
            plan.updates.push_back({AgendaRecordUpdate::kTargetItem, kMoveRoleGrouped, std::nullopt});
        } else if (target.item.kind == kMoveKindSlideShow) {
            return refuse(AgendaMoveRefusal::kSlideShowTarget);
        } else {
            targetRole = targetStoredRole = target.item.role;
        }
        break;
    case AgendaMoveTarget::kFolder:
        plan.targetName = target.item.firstPageFileName;
        // A closed folder counts as a single unit: the target role stays 0 and placement 1, so
        // another folder may be dropped on it.
        if (!target.expanded) {
            plan.updates.push_back({AgendaRecordUpdate::kTargetItem, kMoveRoleAlone, plan.targetName});
        } else if (target.item.firstPageKind == kMoveKindSlideShow) {
            return refuse(AgendaMoveRefusal::kSlideShowTarget);
        } else {
            targetRole = targetStoredRole = kMoveRoleFolder;
            placement = 0;
            plan.updates.push_back({AgendaRecordUpdate::kTargetItem, kMoveRoleFolder, plan.targetName});
        }
        break;
    }

    std::vector<AgendaMoveEntry> entries;
    entries.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const AgendaMoveItem &item = items[i];
        std::u16string fileName = item.fileName;
        uint8_t role = item.role;
        if (item.folder) {
            fileName = item.firstPageFileName;
            role = kMoveRoleFolder;
            plan.updates.push_back({i, role, fileName});
            // Stored roles 1 and 2 mean the drop lands inside a document, and documents do not
            // nest. The update pushed just before is cleared by refuse.
            if (targetStoredRole == kMoveRoleFolder || targetStoredRole == kMoveRoleGrouped)
                return refuse(AgendaMoveRefusal::kFolderDrag);
            // Replaces the name chosen in the switch, so that the folder follows the target's
            // whole content; without a last child that name stands.
            if (!target.lastChildFileName.empty())
                plan.targetName = target.lastChildFileName;
            targetRole = kMoveRoleFolder;
        } else if (item.kind == kMoveKindWhiteboard) {
            return refuse(AgendaMoveRefusal::kMoveWhiteboard);
        } else if (role == kMoveRoleFolder) {
            role = kMoveRoleGrouped;
            plan.updates.push_back({i, role, std::nullopt});
        } else if (item.kind == kMoveKindSlideShow) {
            return refuse(AgendaMoveRefusal::kSlideShowMove);
        }
        // Each accepted item adds one entry, so the record keeps the drag order. A folder is one
        // entry, under its first page's number.
        entries.push_back({AgendaPageNumber(fileName), role});
    }
    // One folder among the items is enough to make the target role 1 for the whole record.
    plan.record = BuildAgendaMoveRecord(context.roomIndex, context.userIndex, targetRole, placement, entries);
    plan.send = true;
    return plan;
}

} // namespace wire

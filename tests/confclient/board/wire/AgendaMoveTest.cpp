// The reorder and rename records the agenda hands the board, and the rules that refuse a drag.
#include "board/wire/AgendaMove.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using wire::AgendaMoveItem;
using wire::AgendaMoveRefusal;
using wire::AgendaMoveTarget;
using wire::AgendaRecordUpdate;

// Low byte first. at() throws past the end, so a record that is too short fails the test instead
// of reading foreign memory.
uint16_t LE16(const std::vector<uint8_t> &bytes, size_t at) {
    return static_cast<uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

// The page number text of entry i, read unit by unit up to its first zero, and whether the rest
// of the 8-byte field is zero.
std::u16string EntryText(const std::vector<uint8_t> &record, size_t i, bool *zeroFilled) {
    // With the 8-byte header and 12-byte entries the scenario test expects, entry 0 starts at byte
    // 8 and entry 1 at byte 20.
    const size_t at = wire::kAgendaMoveHeaderSize + wire::kAgendaMoveEntrySize * i;
    std::u16string text;
    size_t unit = 0;
    for (; unit < 4 && LE16(record, at + 2 * unit) != 0; ++unit)
        text.push_back(static_cast<char16_t>(LE16(record, at + 2 * unit)));
    *zeroFilled = true;
    // Goes on from the unit that ended the text, so the terminator is checked as well. Four
    // nonzero units leave nothing to check and the flag stays true; a missing terminator then
    // shows only in the returned text, which callers must compare too.
    for (; unit < 4; ++unit)
        *zeroFilled = *zeroFilled && LE16(record, at + 2 * unit) == 0;
    return text;
}

// The role byte follows the 8 bytes of page number text; bytes 9 to 11 of the entry are reserved.
uint8_t EntryRole(const std::vector<uint8_t> &record, size_t i) {
    return record.at(wire::kAgendaMoveHeaderSize + wire::kAgendaMoveEntrySize * i + 8);
}

// The roles in these tests are 0 for a stand-alone page, 1 for the first page of a document and 2
// for a further page. Kind 1 is the ordinary case; the refusal rows pass 15 for slide-show pages
// and 8 for the blank whiteboard page.
AgendaMoveItem Page(const std::u16string &fileName, uint8_t role, uint8_t kind = 1) {
    AgendaMoveItem item;
    item.kind = kind;
    item.role = role;
    item.fileName = fileName;
    return item;
}

// The folder's own name differs from its first page's name and its role starts at 0, so a test can
// tell whether a plan took the name from the first page and raised the role to 1.
AgendaMoveItem Folder(const std::u16string &firstPage, uint8_t firstKind = 1) {
    AgendaMoveItem item;
    item.folder = true;
    item.role = 0;
    item.fileName = u"Plan.doc";
    item.firstPageFileName = firstPage;
    item.firstPageKind = firstKind;
    return item;
}

AgendaMoveTarget PageTarget(const AgendaMoveItem &page) {
    AgendaMoveTarget target;
    target.kind = AgendaMoveTarget::kPage;
    target.item = page;
    return target;
}

// Both names are needed because the plan picks between them: pages dropped on a closed folder name
// its first page in targetName, while a folder dropped there names lastChild.
AgendaMoveTarget FolderTarget(const AgendaMoveItem &folder, bool expanded, const std::u16string &lastChild) {
    AgendaMoveTarget target;
    target.kind = AgendaMoveTarget::kFolder;
    target.item = folder;
    target.expanded = expanded;
    target.lastChildFileName = lastChild;
    return target;
}

// Room and user differ, and the user index has two different bytes, so swapped fields or a wrong
// byte order would show in the record. Tests that need another state change a copy.
const wire::AgendaMoveContext kRoom{7, 0x0102, false, true};

// Each row gives one drag and the header and entry roles it must produce. The header is room, user
// and entry count as 16-bit values, then target role and placement as single bytes; the entries
// follow in the order of the dragged items.
TEST(AgendaMoveRecord, ScenariosGiveTheBoardsBytes) {
    struct Row {
        const char *name;
        AgendaMoveTarget target;
        std::vector<AgendaMoveItem> items;
        // Placement 0 puts the items in front of the named target, 1 puts them after it. The
        // target role is the one sent, which may differ from the stored one: the last row's target
        // is stored with role 1 and sent with 2.
        uint8_t targetRole, placement;
        std::u16string targetName;
        std::vector<uint8_t> roles;
    };
    // The kind keeps its default here, which stands for a drop below the list; item is then the
    // last entry, and the moved pages go after it.
    AgendaMoveTarget below;
    below.item = Page(u"U_009_1", 0);
    const Row rows[] = {
        {"two pages of a document below the last item",
         below,
         {Page(u"D_002_1", 1), Page(u"D_003_1", 2)},
         0,
         1,
         u"U_009_1",
         {2, 2}},
        {"pages onto an open document: in front of its first page",
         FolderTarget(Folder(u"F_004_1"), true, u"F_006_1"),
         {Page(u"U_001_1", 0)},
         1,
         0,
         u"F_004_1",
         {0}},
        {"pages onto a closed document: after it as a page",
         FolderTarget(Folder(u"F_004_1"), false, u"F_006_1"),
         {Page(u"U_001_1", 0)},
         0,
         1,
         u"F_004_1",
         {0}},
        {"a folder onto a stand-alone page",
         PageTarget(Page(u"U_005_1", 0)),
         {Folder(u"F_004_1")},
         1,
         1,
         u"U_005_1",
         {1}},
        {"a folder onto a closed folder goes after its last page",
         FolderTarget(Folder(u"G_010_1"), false, u"G_012_1"),
         {Folder(u"F_004_1")},
         1,
         1,
         u"G_012_1",
         {1}},
        {"a document's first page as target counts as a further one",
         PageTarget(Page(u"F_004_1", 1)),
         {Page(u"U_001_1", 0)},
         2,
         1,
         u"F_004_1",
         {0}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const wire::AgendaMovePlan plan = wire::PlanAgendaMove(kRoom, r.target, r.items);
        ASSERT_TRUE(plan.send);
        EXPECT_EQ(plan.refusal, AgendaMoveRefusal::kNone);
        EXPECT_EQ(plan.targetName, r.targetName);
        const std::vector<uint8_t> &record = plan.record;
        // Asserted before the reads below, because record[6] and the reserved bytes are indexed
        // without a bounds check. Two items give 8 + 24 = 32 bytes.
        ASSERT_EQ(record.size(), 8 + 12 * r.items.size());
        EXPECT_EQ(LE16(record, 0), 7) << "room index first";
        EXPECT_EQ(LE16(record, 2), 0x0102) << "then the user index";
        EXPECT_EQ(LE16(record, 4), r.items.size());
        EXPECT_EQ(record[6], r.targetRole);
        EXPECT_EQ(record[7], r.placement);
        for (size_t i = 0; i < r.roles.size(); ++i) {
            EXPECT_EQ(EntryRole(record, i), r.roles[i]) << "entry " << i;
            for (size_t b = 9; b < 12; ++b)
                EXPECT_EQ(record[8 + 12 * i + b], 0) << "reserved byte " << b << " of entry " << i;
        }
    }
}

// The field lies between the first and the second underscore, or runs to the end of the name:
// Doc_007_2.png gives 007. Of 12345 only 123 is kept, since the fourth unit of the entry has to
// stay zero.
TEST(AgendaMoveRecord, PageNumberIsTheSecondFieldCutToThreeUnits) {
    struct Row {
        const char *fileName;
        std::u16string fileName16;
        std::u16string text;
    } rows[] = {
        {"007", u"Doc_007_2.png", u"007"},         {"longer field cut", u"Doc_12345_2", u"123"},
        {"field up to the end", u"Doc_42", u"42"}, {"no second field", u"Doc", u""},
        {"empty second field", u"Doc__1", u""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.fileName);
        const auto record =
            wire::BuildAgendaMoveRecord(1, 2, 0, 1, {{wire::AgendaPageNumber(r.fileName16), 0}});
        bool zeroFilled = false;
        EXPECT_EQ(EntryText(record, 0, &zeroFilled), r.text);
        EXPECT_TRUE(zeroFilled) << "the text is zero-terminated and the field zero-filled";
    }
    // A caller's text longer than the field still leaves a terminator.
    bool zeroFilled = false;
    // This text does not pass through AgendaPageNumber, so it shows that the record builder makes
    // the cut itself.
    const auto record = wire::BuildAgendaMoveRecord(1, 2, 0, 1, {{u"123456", 0}});
    EXPECT_EQ(EntryText(record, 0, &zeroFilled), u"123");
}

TEST(AgendaRenameRecord, TitleIsCutTo31UnitsAndIndexesComeUserFirst) {
    struct Row {
        const char *name;
        std::u16string title;
        size_t stored;
    } rows[] = {{"short", u"Budget", 6},
                {"31 units", std::u16string(31, u'x'), 31},
                {"40 units", std::u16string(40, u'y'), 31}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // User 0x0304 comes before room 0x0009 here, the reverse of the move record, whose header
        // starts with the room.
        const auto record = wire::BuildAgendaRenameRecord(r.title, 0x0304, 0x0009, 2);
        const std::vector<uint8_t> bytes(record.begin(), record.end());
        ASSERT_EQ(bytes.size(), 72u);
        // Walks all 32 units of the title field, so unit 31 must be zero even for the 40-unit
        // title. The title is read only below r.stored and never past its end.
        for (size_t i = 0; i < 32; ++i)
            EXPECT_EQ(LE16(bytes, 2 * i), i < r.stored ? r.title[i] : 0) << "unit " << i;
        EXPECT_EQ(LE16(bytes, 64), 0x0304) << "user index at 64";
        EXPECT_EQ(LE16(bytes, 66), 0x0009) << "room index at 66";
        EXPECT_EQ(bytes[68], 2);
        EXPECT_EQ(bytes[69] | bytes[70] | bytes[71], 0);
    }
}

// Each row breaks one rule and expects the text key of that refusal. The folder rows differ only
// in the target: an open document, a first page with role 1 and an inner page with role 2 all
// refuse a dragged folder, while the scenario test accepts a stand-alone page or a closed folder.
TEST(AgendaMovePlan, RefusalsNameTheirTextAndChangeNoStoredRecord) {
    struct Row {
        const char *name;
        bool receiving;
        AgendaMoveTarget target;
        std::vector<AgendaMoveItem> items;
        const char *key;
    };
    const Row rows[] = {
        {"a page-list transfer is running",
         true,
         PageTarget(Page(u"U_005_1", 0)),
         {Page(u"U_001_1", 0)},
         "IDMS_AGENDALIST_ERR_DATARECEIVING_ORDER"},
        {"target is a slide-show page",
         false,
         PageTarget(Page(u"S_005_1", 0, 15)),
         {Page(u"U_001_1", 0)},
         "IDMS_AGENDALIST_ERR_SLIDESHOWTARGET"},
        {"target is an open slide-show document",
         false,
         FolderTarget(Folder(u"S_004_1", 15), true, u"S_006_1"),
         {Page(u"U_001_1", 0)},
         "IDMS_AGENDALIST_ERR_SLIDESHOWTARGET"},
        {"the blank whiteboard page is dragged",
         false,
         PageTarget(Page(u"U_005_1", 0)),
         {Page(u"U_001_1", 0), Page(u"W_000_1", 0, 8)},
         "IDMS_AGENDALIST_ERR_MOVEWHITEBOARD"},
        {"a folder into an open document",
         false,
         FolderTarget(Folder(u"G_004_1"), true, u"G_006_1"),
         {Folder(u"F_001_1")},
         "IDMS_AGENDALIST_ERR_FOLDERDRAG"},
        {"a folder onto a document's first page",
         false,
         PageTarget(Page(u"G_004_1", 1)),
         {Folder(u"F_001_1")},
         "IDMS_AGENDALIST_ERR_FOLDERDRAG"},
        {"a folder onto a page inside a document",
         false,
         PageTarget(Page(u"G_005_1", 2)),
         {Folder(u"F_001_1")},
         "IDMS_AGENDALIST_ERR_FOLDERDRAG"},
        {"a stand-alone slide-show page dragged",
         false,
         PageTarget(Page(u"U_005_1", 0)),
         {Page(u"S_001_1", 0, 15)},
         "IDMS_AGENDALIST_ERR_SLIDESHOWMOVE"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        wire::AgendaMoveContext context = kRoom;
        // Only the transfer row sets this; its target and item would otherwise make a valid move,
        // so the flag alone causes the refusal.
        context.boardReceiving = r.receiving;
        const wire::AgendaMovePlan plan = wire::PlanAgendaMove(context, r.target, r.items);
        EXPECT_FALSE(plan.send);
        ASSERT_NE(wire::AgendaMoveRefusalKey(plan.refusal), nullptr);
        EXPECT_STREQ(wire::AgendaMoveRefusalKey(plan.refusal), r.key);
        EXPECT_TRUE(plan.updates.empty()) << "a refused move asks for no change of the stored records";
        EXPECT_TRUE(plan.record.empty());
    }
}

TEST(AgendaMovePlan, ASentMoveReportsTheRoleAndNameChangesOfItsRecords) {
    // A dragged document's first page becomes a further page; a dragged folder takes its first
    // page's name and role 1; an open folder as target takes role 1 and its first page's name.
    const std::vector<AgendaMoveItem> items = {Page(u"D_002_1", 1), Folder(u"F_007_1")};
    AgendaMoveTarget below;
    below.item = Page(u"U_009_1", 0);
    wire::AgendaMovePlan plan = wire::PlanAgendaMove(kRoom, below, items);
    ASSERT_TRUE(plan.send);
    ASSERT_EQ(plan.updates.size(), 2u);
    // item is the index into the dragged items, so the caller can find the stored record to
    // change.
    EXPECT_EQ(plan.updates[0].item, 0u);
    EXPECT_EQ(plan.updates[0].role, 2);
    // An absent name means the stored name stays as it is; only the role of a dragged page
    // changes.
    EXPECT_FALSE(plan.updates[0].fileName);
    EXPECT_EQ(plan.updates[1].item, 1u);
    EXPECT_EQ(plan.updates[1].role, 1);
    // value_or turns a missing name into an empty text, so the check fails with a message instead
    // of throwing.
    EXPECT_EQ(plan.updates[1].fileName.value_or(u""), u"F_007_1");
    bool zeroFilled = false;
    EXPECT_EQ(EntryText(plan.record, 1, &zeroFilled), u"007")
        << "a folder's entry is its first page's number";

    // The dragged page already has role 0 and needs no change, so the single update concerns the
    // target.
    plan = wire::PlanAgendaMove(kRoom, FolderTarget(Folder(u"G_004_1"), true, u"G_006_1"),
                                {Page(u"U_001_1", 0)});
    ASSERT_TRUE(plan.send);
    ASSERT_EQ(plan.updates.size(), 1u);
    // A marker in place of an index, since the target is not among the dragged items; it must be
    // tested before the value is used to index them.
    EXPECT_EQ(plan.updates[0].item, AgendaRecordUpdate::kTargetItem);
    EXPECT_EQ(plan.updates[0].role, 1);
    EXPECT_EQ(plan.updates[0].fileName.value_or(u""), u"G_004_1");
}

TEST(AgendaMovePlan, NothingToSendWithoutItemsOrWithoutATarget) {
    AgendaMoveTarget below;
    below.item = Page(u"U_009_1", 0);
    // A valid target alone is not enough: without dragged items nothing is sent.
    EXPECT_FALSE(wire::PlanAgendaMove(kRoom, below, {}).send);
    wire::AgendaMoveContext unresolved = kRoom;
    // An unresolved target ends the plan without sending, though there is a page to move. The
    // refusal stays kNone, so callers must look at send and not take kNone as success.
    unresolved.targetResolved = false;
    const wire::AgendaMovePlan plan =
        wire::PlanAgendaMove(unresolved, AgendaMoveTarget{}, {Page(u"U_001_1", 0)});
    EXPECT_FALSE(plan.send);
    EXPECT_EQ(plan.refusal, AgendaMoveRefusal::kNone) << "no message either";
}

} // namespace

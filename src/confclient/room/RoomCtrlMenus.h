// The six popups of the room control window as data: every item with its command id, text key,
// icon and the room condition under which it is appended, the media-share submenus built from
// the page's lists, and the pure conversions between choices and command ids. The window builds
// its menus from these tables once, when it initialises (RoomCtrlMenus.cpp).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace roommenus {

// What decides whether an item is appended: the room's options and the session's states at the
// moment the menus are built.
struct MenuContext {
    bool player = false;
    uint32_t option0 = 0, option20 = 0, option24 = 0, option32 = 0, option58 = 0;
    uint32_t mediaShareMode = 0; // bits 0..1 of the option byte at 46: 3 media, 2 audio, 0 none
    bool questionView = false;
    bool secondVideo = false;
    bool secondEdition = false; // the edition code modulo 10 is not 0
    uint32_t userRole = 0;      // the low byte of the local user's level, modulo 10
    bool hasInviteUrl = false;
    bool hasStudentUrl = false;
    bool mediaShareView = false;

    bool HasVideo() const { return (option0 & (1u << 12)) == 0; }
    bool LectureGroup() const { return secondEdition && userRole == 2; }
    bool StudentGroup() const { return (option20 & (1u << 20)) && hasStudentUrl && userRole == 2; }
};

using Condition = bool (*)(const MenuContext &);

struct MenuRow {
    UINT id; // 0: a separator, or a submenu when `sub` is not empty
    const wchar_t *key;
    UINT image; // icon resource of the language library, 0 none
    Condition present;
    std::span<const MenuRow> sub{};
};

// The popups in the order of the window's popup array.
enum Popup : size_t { kFile, kTool, kDraw, kView, kInvite, kConfCall, kPopupCount };

std::span<const MenuRow> Table(Popup popup);

// Appends the rows whose condition holds to `menu`; texts come from `text` (a key to its text).
// Returns the number of items (separators and submenus included) appended.
// The row with id kMediaShareSlot calls `slot` with the menu being filled.
using TextOf = std::wstring (*)(const wchar_t *key);
constexpr UINT kMediaShareSlot = 1;
int AppendRows(HMENU menu, std::span<const MenuRow> rows, const MenuContext &context, TextOf text,
               const std::function<void(HMENU)> &slot = {});
std::span<const MenuRow> MediaShareRows();

// The zoom items shared by the Draw popup's zoom submenu and the palette's zoom popup.
std::span<const MenuRow> ZoomRows();

// Media-share choices. A bitrate list is the page's list whose first value is the default; the
// result holds the values in menu order (at most ten: later ids clash with other commands) and
// the index of the default.
struct BitrateMenu {
    std::vector<uint16_t> values;
    size_t current = 0;
};
BitrateMenu OrderBitrates(std::span<const uint16_t> pageList);
constexpr UINT kFirstBitrateId = 32951;
constexpr size_t kMaxBitrates = 10;

// The frame-rate and send-size items present for the page's lists, in menu order.
std::vector<UINT> FpsItems(std::span<const uint16_t> pageList);
std::vector<UINT> SendSizeItems(std::span<const uint16_t> pageList);

UINT FpsToMenuId(uint16_t fps);
uint16_t MenuIdToFps(UINT id);
UINT SendSizeToMenuId(uint16_t height);
uint16_t MenuIdToSendSize(UINT id);

// The Invite popup's call item text key for the phone (bit 16) and terminal (bit 17) options
// of option word 58; null when neither is set.
const wchar_t *CallItemKey(uint32_t option58);

} // namespace roommenus

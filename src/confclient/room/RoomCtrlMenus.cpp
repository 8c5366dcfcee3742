/*
 * Builds the room window's menus from constant row tables and supplies the lookups for the
 * media-share choices. BuildRoomMenus takes one MenuContext from the session, AppendRows walks
 * each popup's table and appends the rows whose predicate holds, and a callback inserts the
 * media-share submenu with its bitrate, frame-rate and size choices. ApplyMenuImages then walks
 * the same tables to attach pictures, which needs the popups to be joined to the menu bar first.
 * The Update methods move the check marks later, and TrackMenuButton with its timer opens a popup
 * and lets the pointer slide from button to button.
 */
#include "RoomCtrlMenus.h"

#include "RoomCtrlDlg.h"

#include "media/MediaWindows.h"
#include "room/RoomMainViewDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "session/LanguageTextTable.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"
#include "classlib/WinApp.h"

#include <algorithm>
#include <array>

namespace roommenus {
namespace {

using C = const MenuContext &;
// These predicates run while a menu is being built. A row that fails is left out rather than
// greyed, so a later change of the options does not reach a menu that is already built.
bool Always(C) {
    return true;
}
bool NotPlayer(C c) {
    return !c.player;
}
bool PushItem(C c) {
    return !c.player && (c.option20 & (1u << 4));
}
bool RecordItem(C c) {
    return !c.player && (c.option24 & (1u << 23));
}
// One set bit among the low four is enough: 8 shows the item, 16 does not.
bool ServerRecordItem(C c) {
    return !c.player && (c.option24 & 15u) != 0;
}
bool DesktopShareItem(C c) {
    return !c.player && (c.option32 & (1u << 17));
}
bool HasVideo(C c) {
    return c.HasVideo();
}
bool BoardVideoItem(C c) {
    return !c.player && c.HasVideo();
}
bool EbookItem(C c) {
    return !c.player && (c.option20 & (1u << 1));
}
// The mode is a two-bit number, so this and AudioShareView exclude each other, and the rows that
// share id 1136 cannot both be present.
bool MediaShareView(C c) {
    return c.mediaShareMode == 3;
}
bool AudioShareView(C c) {
    return c.mediaShareMode == 2;
}
bool QuestionView(C c) {
    return c.questionView;
}
bool SecondVideoView(C c) {
    return c.secondVideo;
}
bool Figures(C c) {
    return (c.option20 & (1u << 26)) != 0;
}
bool LectureGroup(C c) {
    return c.LectureGroup();
}
bool BothToolGroups(C c) {
    return c.LectureGroup() && c.StudentGroup();
}
bool StudentGroup(C c) {
    return c.StudentGroup();
}
bool EitherToolGroup(C c) {
    return c.LectureGroup() || c.StudentGroup();
}
// Reversed sense: the set bit removes the item.
bool ConfInfoItem(C c) {
    return (c.option20 & (1u << 24)) == 0;
}
bool MediaShareMenu(C c) {
    return c.mediaShareMode != 0;
}
bool InviteItem(C c) {
    return c.hasInviteUrl && (c.option20 & (1u << 19));
}
// Tests the same bits 16 and 17 as CallItemKey, so a row that passes gets a key there.
bool CallItem(C c) {
    return (c.option58 & (3u << 16)) != 0;
}
bool ConfCallItem(C c) {
    return (c.option20 & (1u << 30)) != 0;
}

// Columns are command id, text key or literal, picture id (0 for none), predicate and optional
// nested table. Id 0 with a nested table makes a submenu, and without one a separator.
constexpr MenuRow kFileRows[] = {
    {32916, L"IDMS_MENU_FILE_OPEN", 10947, Always},
    {32917, L"IDMS_MENU_FILE_SAVE", 10949, Always},
    {32963, L"IDMS_MENU_FILE_PRINT", 10948, Always},
    {0, nullptr, 0, NotPlayer},
    {32904, L"IDMS_MENU_MEMO", 10950, NotPlayer},
    {32786, L"IDMS_MENU_PUSH", 0, PushItem},
    {1149, L"IDMS_RECORD_MENU", 10952, RecordItem},
    {32901, L"IDMS_MENU_SERVERRECORD", 10952, ServerRecordItem},
    {0, nullptr, 0, Always},
    {1003, L"IDCT_BTN_ROOMCLOSE", 0, Always},
};

constexpr MenuRow kViewModeRows[] = {
    {1137, L"IDMS_VIEWMODE_VIDEO", 10989, HasVideo},
    {1138, L"IDMS_VIEWMODE_BOARD", 10988, Always},
    {1136, L"IDMS_VIEWMODE_MEDIASHARE", 10990, MediaShareView},
    {1136, L"IDMS_VIEWMODE_AUDIOSHARE", 11353, AudioShareView},
    {1144, L"IDMS_VIEWMODE_QUESTION", 10995, QuestionView},
    {1145, L"IDMS_VIEWMODE_SECONDVIDEO", 11561, SecondVideoView},
};

constexpr MenuRow kViewRows[] = {
    {1142, L"IDMS_PREVIEW", 10951, Always},
    {1321, L"IDMS_SHARE_FLOATING", 10987, DesktopShareItem},
    {1426, L"IDMS_TOOL_LEFT", 0, Always},
    {32971, L"IDMS_VIDEO_FLOATING", 0, HasVideo},
    {1389, L"IDMS_BOARDVIDEO_FLOATING", 0, BoardVideoItem},
    {1007, L"IDMS_AGENDA_FLOATING", 0, NotPlayer},
    {1008, L"IDMS_EBOOK_FLOATING", 0, EbookItem},
    {32967, L"IDMS_USERLIST_FLOATING", 0, NotPlayer},
    {32966, L"IDMS_TXT_FLOATING", 0, NotPlayer},
    {32965, L"IDMS_INIT_CONFSIZE", 0, Always},
    {0, nullptr, 0, Always},
    {0, L"IDMS_VIEWMODE", 0, Always, kViewModeRows},
    {1414, L"IDCT_BTN_PRESENTATION", 10991, Always},
    {32968, L"IDMS_MENU_MAIN_LAYOUT", 10954, HasVideo},
    {0, nullptr, 0, Always},
    {1039, L"IDMS_BACKWARD", 11028, Always},
    {1038, L"IDMS_FORWARD", 11029, Always},
};

// The texts are formats, not keys: AppendRows puts the IDMS_BOARD_PIXEL text in place of %s.
constexpr MenuRow kPenWidthRows[] = {
    {32933, L"1 %s", 10910, Always},  {32934, L"3 %s", 10911, Always},  {32935, L"5 %s", 10912, Always},
    {32936, L"10 %s", 10913, Always}, {32937, L"20 %s", 10914, Always}, {32938, L"30 %s", 10915, Always},
};

constexpr MenuRow kFigureRows[] = {
    {32989, L"IDMS_BOARD_RECTANGLE", 11400, Always},   {32990, L"IDMS_BOARD_CIRCLE", 11398, Always},
    {32991, L"IDMS_BOARD_TRIANGLE", 11402, Always},    {32992, L"IDMS_BOARD_FILL_RECTANGLE", 11401, Always},
    {32993, L"IDMS_BOARD_FILL_CIRCLE", 11399, Always}, {32994, L"IDMS_BOARD_FILL_TRIANGLE", 11403, Always},
};

constexpr MenuRow kPenRows[] = {
    {32928, L"IDMS_BOARD_DRAW", 10904, Always},
    {32930, L"IDMS_BOARD_FLUORESCENCE", 10906, Always},
    {32929, L"IDMS_BOARD_LINE", 10908, Figures},
    {33005, L"IDMS_BOARD_HORIZ", 11526, Figures},
    {0, nullptr, 0, Always},
    {32932, L"IDMS_BOARD_PEN_COLOR", 10959, Always},
    {0, L"IDMS_BOARD_PEN_WIDTH", 0, Always, kPenWidthRows},
    {0, L"IDMS_BOARD_FIGURE", 0, Figures, kFigureRows},
};

constexpr MenuRow kCheckRows[] = {
    {32939, L"IDMS_BOARD_CHECK", 10903, Always},
    {32940, L"IDMS_BOARD_POINT", 10909, Always},
};
constexpr MenuRow kFontRows[] = {
    {1394, L"IDMS_BOARD_FONT", 10907, Always},
    {1399, L"IDMS_BOARD_SETFONT", 10955, Always},
};
constexpr MenuRow kEraserRows[] = {
    {1395, L"IDMS_BOARD_ERASER", 10905, Always},
    {1398, L"IDMS_BOARD_ALL_ERASER", 10916, Always},
};
// The zoom items carry literal percent texts; the three others are keys.
constexpr MenuRow kZoomRows[] = {
    {32941, L"25%", 0, Always},
    {32942, L"50%", 0, Always},
    {32943, L"75%", 0, Always},
    {32944, L"100%", 0, Always},
    {32945, L"125%", 0, Always},
    {32946, L"150%", 0, Always},
    {32947, L"200%", 0, Always},
    {32948, L"300%", 0, Always},
    {32949, L"IDMS_BOARD_ZOOM_WIDTH", 0, Always},
    {32950, L"IDMS_BOARD_ZOOM_PAGE", 0, Always},
    {32987, L"IDMS_BOARD_ZOOM_USERSET", 0, Always},
};

constexpr MenuRow kDrawRows[] = {
    {32964, L"IDMS_MENU_DRAW_SCROLL", 10957, Always},  {0, L"IDMS_BOARD_DRAW", 0, Always, kPenRows},
    {0, L"IDMS_BOARD_CHECK", 0, Always, kCheckRows},   {0, L"IDMS_BOARD_FONT", 0, Always, kFontRows},
    {0, L"IDMS_BOARD_ERASER", 0, Always, kEraserRows}, {0, L"IDMS_MENU_DRAW_ZOOM", 0, Always, kZoomRows},
};

// The media-share submenu's own items; the caption and the choice submenus are the window's.
constexpr MenuRow kMediaShareRows[] = {
    {20013, L"IDMS_MEDIASHARE_OPEN", 10997, Always},
    {0, nullptr, 0, Always},
    {20014, L"IDMS_MEDIASHARE_PLAY", 10998, Always},
    {20015, L"IDMS_MEDIASHARE_PAUSE", 10999, Always},
    {20016, L"IDMS_MEDIASHARE_STOP", 11000, Always},
    {20019, L"IDMS_MEDIASHARE_MUTE", 11003, Always},
    {0, nullptr, 0, Always},
    {20017, L"IDMS_MEDIASHARE_MOVEPRE", 11001, Always},
    {20018, L"IDMS_MEDIASHARE_MVOENEXT", 11002, Always},
};

// The Tool popup; the media-share submenu (id 20013's parent) is appended by the window at the
// row marked with id 1.
constexpr MenuRow kToolRows[] = {
    {32908, L"IDMS_VL_LECTURE_START", 0, LectureGroup},
    {32909, L"IDMS_VL_LECTURE_END", 0, LectureGroup},
    {0, nullptr, 0, BothToolGroups},
    {32910, L"IDMS_ZT_STUDENT_MANAGEMENT", 0, StudentGroup},
    {0, nullptr, 0, EitherToolGroup},
    {32918, L"IDMS_MENU_MANAGE_SETTING", 10953, Always},
    {32819, L"IDMS_VIDEO_SOURCE", 0, HasVideo},
    {32975, L"IDS_CONF_INFO", 0, ConfInfoItem},
    {32822, L"IDMS_CHANGE_ROOMPROPERTY", 0, Always},
    {0, nullptr, 0, MediaShareMenu},
    {kMediaShareSlot, nullptr, 0, MediaShareMenu},
    {1139, L"IDMS_SHARE_NAME", 10987, DesktopShareItem},
    {0, nullptr, 0, Always},
    {1368, L"IDMS_BOARD_WEB", 10986, Always},
    {1369, L"IDMS_BOARD_WEBDRAW", 10985, Always},
    {32927, L"IDMS_BOARD_CAPTURE", 10958, Always},
};

// The call item's key depends on the options; AppendRows asks CallItemKey for it.
constexpr MenuRow kInviteRows[] = {
    {32970, L"IDMS_INVITE", 11291, InviteItem},
    {32974, nullptr, 11491, CallItem},
};

// With the option bit clear this table yields nothing, yet BuildRoomMenus still puts the empty
// popup on the bar.
constexpr MenuRow kConfCallRows[] = {
    {32979, L"IDMS_CONFERENCE_CALL", 10969, ConfCallItem},
};

// Decides by prefix whether a row's text is looked up. A key with another prefix would appear in
// the menu as it is written, as 25% does.
bool IsKey(const wchar_t *text) {
    return std::wcsncmp(text, L"IDMS_", 5) == 0 || std::wcsncmp(text, L"IDS_", 4) == 0 ||
           std::wcsncmp(text, L"IDCT_", 5) == 0;
}

} // namespace

std::span<const MenuRow> Table(Popup popup) {
    switch (popup) {
    case kFile:
        return kFileRows;
    case kTool:
        return kToolRows;
    case kDraw:
        return kDrawRows;
    case kView:
        return kViewRows;
    case kInvite:
        return kInviteRows;
    case kConfCall:
        return kConfCallRows;
    default:
        return {};
    }
}

std::span<const MenuRow> ZoomRows() {
    return kZoomRows;
}

std::span<const MenuRow> MediaShareRows() {
    return kMediaShareRows;
}

// Returns the number of rows added at this level, separators and submenus included; nested items
// and whatever the slot callback adds are not counted. Each submenu becomes the property of the
// menu it is appended to and is destroyed with it.
int AppendRows(HMENU menu, std::span<const MenuRow> rows, const MenuContext &context, TextOf text,
               const std::function<void(HMENU)> &slot) {
    int appended = 0;
    for (const MenuRow &row : rows) {
        if (!row.present(context))
            continue;
        // Tested before the id, because submenu rows have id 0 too and would otherwise become
        // separators.
        if (!row.sub.empty()) {
            HMENU sub = ::CreatePopupMenu();
            if (!sub)
                continue;
            AppendRows(sub, row.sub, context, text, slot);
            ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text(row.key).c_str());
            ++appended;
        } else if (row.id == 0) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            ++appended;
        } else if (row.id == kMediaShareSlot) {
            // An empty std::function throws when called, and BuildDrawToolMenu leaves this
            // argument out.
            if (slot)
                slot(menu); // the window appends its media-share submenu here
        } else {
            const wchar_t *key = row.key ? row.key : CallItemKey(context.option58);
            std::wstring caption;
            if (!key)
                continue;
            // Three kinds of text: a key is looked up, a format such as 3 %s is filled, and a
            // literal such as 25% is used unchanged.
            if (IsKey(key))
                caption = text(key);
            else if (std::wcsstr(key, L"%s"))
                caption = FillText(key, {text(L"IDMS_BOARD_PIXEL")});
            else
                caption = key;
            ::AppendMenuW(menu, MF_STRING, row.id, caption.c_str());
            ++appended;
        }
    }
    return appended;
}

// The first value of the page's list is the current one. It is put before the first larger value
// among the rest, and its position becomes current: 512, 256, 768, 1024 turns into 256, 512, 768,
// 1024 with current 1. The rest is not sorted, so the result rises only if the rest does. An equal
// value stays in front of it and is kept as a duplicate.
BitrateMenu OrderBitrates(std::span<const uint16_t> pageList) {
    BitrateMenu menu;
    if (pageList.empty())
        return menu;
    const uint16_t fallback = pageList.front();
    bool placed = false;
    auto add = [&](uint16_t value) {
        if (menu.values.size() < kMaxBitrates)
            menu.values.push_back(value);
    };
    for (size_t i = 1; i < pageList.size(); ++i) {
        if (!placed && pageList[i] > fallback) {
            menu.current = menu.values.size();
            add(fallback);
            placed = true;
        }
        add(pageList[i]);
    }
    if (!placed) {
        menu.current = menu.values.size();
        add(fallback);
    }
    // If the list was full before the first value found its place, current points one past the end
    // and is moved back to the last value kept.
    if (menu.current >= menu.values.size())
        menu.current = menu.values.empty() ? 0 : menu.values.size() - 1;
    return menu;
}

// The order is fixed as 5, 15, 30 and then no limit, whatever the page's order; rates without an
// item are ignored and duplicates give one item. A list of 0, 30, 7 gives 32998, 32995.
std::vector<UINT> FpsItems(std::span<const uint16_t> pageList) {
    auto has = [&](uint16_t v) { return std::find(pageList.begin(), pageList.end(), v) != pageList.end(); };
    std::vector<UINT> items;
    if (has(5))
        items.push_back(32996);
    if (has(15))
        items.push_back(32997);
    if (has(30))
        items.push_back(32998);
    if (has(0))
        items.push_back(32995);
    return items;
}

// Works as FpsItems does, for the heights 480 and 720, with 0 as no limit last.
std::vector<UINT> SendSizeItems(std::span<const uint16_t> pageList) {
    auto has = [&](uint16_t v) { return std::find(pageList.begin(), pageList.end(), v) != pageList.end(); };
    std::vector<UINT> items;
    if (has(480))
        items.push_back(33000);
    if (has(720))
        items.push_back(33001);
    if (has(0))
        items.push_back(32999);
    return items;
}

// Both 0 and 65535 stand for no limit. A rate without an item gives 0, which matches no item.
UINT FpsToMenuId(uint16_t fps) {
    switch (fps) {
    case 0:
    case 65535:
        return 32995;
    case 5:
        return 32996;
    case 15:
        return 32997;
    case 30:
        return 32998;
    default:
        return 0;
    }
}

// Inverse of FpsToMenuId, except that an unknown id gives 65535, so 0 stays reserved for a real
// choice of no limit.
uint16_t MenuIdToFps(UINT id) {
    switch (id) {
    case 32995:
        return 0;
    case 32996:
        return 5;
    case 32997:
        return 15;
    case 32998:
        return 30;
    default:
        return 65535;
    }
}

UINT SendSizeToMenuId(uint16_t height) {
    switch (height) {
    case 0:
        return 32999;
    case 480:
        return 33000;
    case 720:
        return 33001;
    default:
        return 0;
    }
}

// The no-limit item and an unknown id both give 0 here, so the result alone cannot tell them apart
// as that of MenuIdToFps can.
uint16_t MenuIdToSendSize(UINT id) {
    switch (id) {
    case 33000:
        return 480;
    case 33001:
        return 720;
    default:
        return 0;
    }
}

// Bit 16 alone, bit 17 alone and both together each have their own text. The key for both differs
// from the bit-16 key by just an underscore, so take care when editing either.
const wchar_t *CallItemKey(uint32_t option58) {
    const bool phone = (option58 & (1u << 16)) != 0, terminal = (option58 & (1u << 17)) != 0;
    if (phone && terminal)
        return L"IDMS_CALLTOPHONE";
    if (phone)
        return L"IDMS_CALLTO_PHONE";
    if (terminal)
        return L"IDMS_CALLTO_HW";
    return nullptr;
}

} // namespace roommenus

// ====================================================================== the window's menus

namespace {
IConfDlg *Session() {
    return g_pConfDlg;
}

std::wstring KeyText(const wchar_t *key) {
    return Session() ? Session()->LoadText(key) : std::wstring();
}

roommenus::MenuContext GatherMenuContext() {
    roommenus::MenuContext c;
    const IConfDlg *s = Session();
    if (!s)
        return c;
    c.player = s->playerMode != 0;
    c.option0 = s->confOption.U32(0);
    c.option20 = s->confOption.U32(20);
    c.option24 = s->confOption.U32(24);
    c.option32 = s->confOption.U32(32);
    c.option58 = s->confOption.U32(58);
    c.mediaShareMode = s->confOption.U8(46) & 3u;
    c.questionView = s->questionAvailable != 0;
    c.secondVideo = s->secondVideoAvailable != 0;
    c.secondEdition = s->editionCode % 10 != 0;
    // The role is the last decimal digit of the low byte: 0x0217 has low byte 23 and gives 3.
    c.userRole = (s->localUser.userLevel & 0xFFu) % 10;
    c.hasInviteUrl = !s->webPageUrls[1].empty();
    c.hasStudentUrl = !s->webPageUrls[0].empty();
    c.mediaShareView = s->mediaShareView != nullptr;
    return c;
}

// Indexed by popup number beside Table and popups, so all three must keep the same order.
constexpr const wchar_t *kPopupCaptions[roommenus::kPopupCount] = {
    L"IDMS_MAIN_FILE", L"IDMS_MAIN_TOOL",   L"IDMS_MAIN_DRAW",
    L"IDMS_MAIN_VIEW", L"IDMS_MAIN_INVITE", L"IDMS_MAIN_CONFERENCE_CALL",
};

// The menu button of each popup, in the order of the popup array.
constexpr UINT kPopupButtons[roommenus::kPopupCount] = {IDC_RC_FILEMENU,   IDC_RC_TOOLMENU,
                                                        IDC_RC_DRAWMENU,   IDC_RC_VIEWMENU,
                                                        IDC_RC_INVITEMENU, IDC_RC_CONFCALLMENU};

// Goes over the ids from first up to, but not including, first + count. When disabling, the check
// marks stay as they were; when enabling, each id is checked or unchecked afresh, so an old mark
// inside the run is cleared. Ids with no item are passed over by the system calls.
void CheckRun(HMENU menu, UINT first, size_t count, BOOL enable, const std::function<bool(UINT)> &checked) {
    if (!menu)
        return;
    for (UINT id = first; id < first + count; ++id) {
        ::EnableMenuItem(menu, id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
        if (enable)
            ::CheckMenuItem(menu, id, MF_BYCOMMAND | (checked(id) ? MF_CHECKED : MF_UNCHECKED));
    }
}
} // namespace

void CRoomCtrlDlg::BuildRoomMenus() {
    menu = ::CreateMenu();
    for (HMENU &popup : popups)
        popup = ::CreatePopupMenu();
    if (!menu || std::find(popups.begin(), popups.end(), nullptr) != popups.end()) {
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the menus could not be made (%lu)", ::GetLastError());
        return;
    }
    const roommenus::MenuContext context = GatherMenuContext();
    // AppendRows calls this when it reaches the slot row in the Tool table. It captures locals by
    // reference, so it must not be kept beyond this method.
    auto mediaShare = [&](HMENU tool) {
        mediaShareMenu = ::CreatePopupMenu();
        if (!mediaShareMenu)
            return;
        // Appended by hand, since AppendRows has no way to fill the two seek texts. The predicates
        // are not consulted, so a condition added to this table would not take effect here.
        for (const roommenus::MenuRow &row : roommenus::MediaShareRows()) {
            if (row.id == 0) {
                ::AppendMenuW(mediaShareMenu, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            std::wstring text = KeyText(row.key);
            // The two seek texts are formats with the seek step; filled, never interpreted.
            if (row.id == 20017 || row.id == 20018)
                text = FillText(text, {L"10"});
            ::AppendMenuW(mediaShareMenu, MF_STRING, row.id, text.c_str());
        }
        ::AppendMenuW(mediaShareMenu, MF_SEPARATOR, 0, nullptr);
        if (context.mediaShareMode == 3 && !context.player && context.mediaShareView) {
            BuildMediaShareBitrateMenu(mediaShareMenu);
            BuildMediaShareFpsMenu(mediaShareMenu);
            BuildMediaShareSizeMenu(mediaShareMenu);
        }
        const wchar_t *caption = context.mediaShareMode == 3   ? L"IDMS_VIEWMODE_MEDIASHARE"
                                 : context.mediaShareMode == 2 ? L"IDMS_VIEWMODE_AUDIOSHARE"
                                                               : nullptr;
        ::AppendMenuW(tool, MF_POPUP, reinterpret_cast<UINT_PTR>(mediaShareMenu),
                      caption ? KeyText(caption).c_str() : L"");
    };
    for (size_t i = 0; i < roommenus::kPopupCount; ++i)
        roommenus::AppendRows(popups[i], roommenus::Table(static_cast<roommenus::Popup>(i)), context,
                              &KeyText, mediaShare);
    inviteHasItems = ::GetMenuItemCount(popups[roommenus::kInvite]) > 0;
    // The frame's call right may have been set before this menu existed.
    if (const IConfDlg *s = Session(); s && s->roomFrame)
        s->roomFrame->ApplyCallRight(popups[roommenus::kInvite]);
    for (size_t i = 0; i < roommenus::kPopupCount; ++i)
        ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popups[i]),
                      KeyText(kPopupCaptions[i]).c_str());
    // Comes last because GetMenuState and SetMenuItemInfoW search by command id through the bar's
    // submenus, which finds an item only once its popup is attached.
    ApplyMenuImages();
}

namespace {
// The command items with an image among the rows present in the room, submenus included.
void CollectImages(std::span<const roommenus::MenuRow> rows, const roommenus::MenuContext &context,
                   std::vector<std::pair<UINT, UINT>> &out) {
    for (const roommenus::MenuRow &row : rows) {
        if (!row.present(context))
            continue;
        // For a submenu row just its contents are collected, not its own picture. Separators and
        // the slot drop out because their ids are not above kMediaShareSlot.
        if (!row.sub.empty())
            CollectImages(row.sub, context, out);
        else if (row.id > roommenus::kMediaShareSlot && row.image != 0)
            out.emplace_back(row.id, row.image);
    }
}
} // namespace

// Loads a picture at first use and then serves it from menuImages. The menu items hold the bare
// handle, so the entries must outlive the menus that show them.
HBITMAP CRoomCtrlDlg::MenuImage(UINT image) {
    for (const auto &[id, picture] : menuImages)
        if (id == image)
            return picture.Get();
    HBITMAP loaded = static_cast<HBITMAP>(::LoadImageW(
        classlib::AfxGetResourceHandle(), MAKEINTRESOURCEW(image), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!loaded)
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg] menu picture %u is not in the resource library (%lu)", image,
               ::GetLastError());
    // A failed load is stored too, as null, so it is logged once and not tried again.
    menuImages.emplace_back(image, classlib::UniqueBitmap(loaded));
    return loaded;
}

void CRoomCtrlDlg::ApplyMenuImages() {
    if (!menu)
        return;
    // A fresh context, which may differ from the one the menu was built with; the state test in
    // the loop sorts out rows that were not appended.
    const roommenus::MenuContext context = GatherMenuContext();
    std::vector<std::pair<UINT, UINT>> items;
    for (size_t i = 0; i < roommenus::kPopupCount; ++i)
        CollectImages(roommenus::Table(static_cast<roommenus::Popup>(i)), context, items);
    // The Tool table has just the slot row for this submenu, so its items have to be collected
    // separately.
    if (mediaShareMenu)
        CollectImages(roommenus::MediaShareRows(), context, items);
    for (const auto &[id, image] : items) {
        if (::GetMenuState(menu, id, MF_BYCOMMAND) == static_cast<UINT>(-1))
            continue; // appended elsewhere or not at all
        const HBITMAP picture = MenuImage(image);
        if (!picture)
            continue;
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_BITMAP;
        info.hbmpItem = picture;
        ::SetMenuItemInfoW(menu, id, FALSE, &info);
    }
}

// This popup stands alone: it is not attached to the bar, so destroying the bar does not free it,
// and check marks set in it do not show in the Draw menu's zoom submenu.
void CRoomCtrlDlg::BuildDrawToolMenu() {
    zoomMenu = ::CreatePopupMenu();
    if (!zoomMenu) {
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg] the zoom popup could not be made (%lu)", ::GetLastError());
        return;
    }
    roommenus::AppendRows(zoomMenu, roommenus::ZoomRows(), GatherMenuContext(), &KeyText);
}

void CRoomCtrlDlg::BuildMediaShareBitrateMenu(HMENU parent) {
    IConfDlg *s = Session();
    if (!s)
        return;
    const roommenus::BitrateMenu order = roommenus::OrderBitrates(s->mediaShareBitrate.values);
    if (s->mediaShareBitrate.values.size() > roommenus::kMaxBitrates)
        AddLog(LOG_ERROR, L"[CRoomCtrlDlg] %u media-share bitrates offered; the first %u are kept",
               static_cast<unsigned>(s->mediaShareBitrate.values.size()),
               static_cast<unsigned>(roommenus::kMaxBitrates));
    bitrateMenu = ::CreatePopupMenu();
    if (!bitrateMenu)
        return;
    // Position ties these together: item kFirstBitrateId + i, mediaShareBitrates[i] and the view's
    // list must have the same order. With 256, 512, 768 the second item stands for 512.
    mediaShareBitrates = order.values;
    mediaShareBitrateIndex = order.current;
    if (s->mediaShareView)
        s->mediaShareView->TakeBitrates(order.values, static_cast<uint16_t>(order.current));
    for (size_t i = 0; i < order.values.size(); ++i)
        ::AppendMenuW(bitrateMenu, MF_STRING, roommenus::kFirstBitrateId + i,
                      classlib::Format(L"%d Kbps", static_cast<int>(order.values[i])).c_str());
    ::AppendMenuW(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(bitrateMenu),
                  KeyText(L"IDMS_MEDIASHARE_BITRATE").c_str());
}

void CRoomCtrlDlg::BuildMediaShareFpsMenu(HMENU parent) {
    IConfDlg *s = Session();
    if (!s)
        return;
    fpsMenu = ::CreatePopupMenu();
    if (!fpsMenu)
        return;
    // The view gets the current limit here, but no item is checked; that is left to
    // UpdateMediaShareFpsChecks.
    if (s->mediaShareView)
        s->mediaShareView->SetFrameRateLimit(s->mediaShareMaxFps.selection);
    for (UINT id : roommenus::FpsItems(s->mediaShareMaxFps.values)) {
        const std::wstring text = id == 32995 ? KeyText(L"IDMS_MEDIASHARE_NOLIMIT")
                                              : classlib::Format(L"%d fps", roommenus::MenuIdToFps(id));
        ::AppendMenuW(fpsMenu, MF_STRING, id, text.c_str());
    }
    ::AppendMenuW(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(fpsMenu),
                  KeyText(L"IDMS_MEDIASHARE_MAXIMUM_FPS").c_str());
}

void CRoomCtrlDlg::BuildMediaShareSizeMenu(HMENU parent) {
    IConfDlg *s = Session();
    if (!s)
        return;
    sendSizeMenu = ::CreatePopupMenu();
    if (!sendSizeMenu)
        return;
    if (s->mediaShareView)
        s->mediaShareView->SetSendSizeLimit(s->mediaShareMaxSize.selection);
    for (UINT id : roommenus::SendSizeItems(s->mediaShareMaxSize.values)) {
        const std::wstring text = id == 33000   ? std::wstring(L"SD(720x480)")
                                  : id == 33001 ? std::wstring(L"HD(1280x720)")
                                                : KeyText(L"IDMS_MEDIASHARE_NOLIMIT");
        ::AppendMenuW(sendSizeMenu, MF_STRING, id, text.c_str());
    }
    ::AppendMenuW(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(sendSizeMenu),
                  KeyText(L"IDMS_MEDIASHARE_MAXIMUM_SENDSIZE").c_str());
}

// The run covers the full id range whatever the number of items, so an old mark is cleared
// wherever it was. An index beyond the range checks nothing.
void CRoomCtrlDlg::UpdateMediaShareBitrateChecks(WORD index, BOOL enable) {
    CheckRun(bitrateMenu, roommenus::kFirstBitrateId, roommenus::kMaxBitrates, enable,
             [index](UINT id) { return id - roommenus::kFirstBitrateId == index; });
}

void CRoomCtrlDlg::UpdateMediaShareFpsChecks(UINT item, BOOL enable) {
    if (fpsMenu)
        CheckRun(fpsMenu, 32995, static_cast<size_t>(::GetMenuItemCount(fpsMenu)), enable,
                 [item](UINT id) { return id == item; });
}

void CRoomCtrlDlg::UpdateMediaShareSizeChecks(UINT item, BOOL enable) {
    if (sendSizeMenu)
        CheckRun(sendSizeMenu, 32999, static_cast<size_t>(::GetMenuItemCount(sendSizeMenu)), enable,
                 [item](UINT id) { return id == item; });
}

// heldMenuButton is the switch for OnMenuTrackTimer: 0 makes a tick do nothing, even one still
// waiting when the timer was stopped.
void CRoomCtrlDlg::HoldMenuButton(BOOL on, UINT button) {
    if (on) {
        heldMenuButton = button;
        if (m_hWnd)
            ::SetTimer(m_hWnd, kMenuTrackTimer, kMenuTrackMs, nullptr);
        return;
    }
    heldMenuButton = 0;
    if (m_hWnd)
        ::KillTimer(m_hWnd, kMenuTrackTimer);
}

// Returns the chosen command, or 0 both when the menu is dismissed and when it cannot be opened.
// This method does not end the hold itself; that takes HoldMenuButton with FALSE.
UINT CRoomCtrlDlg::TrackMenuButton(size_t popup, UINT button) {
    if (popup >= popups.size() || !popups[popup] || !m_hWnd)
        return 0;
    const HWND control = ::GetDlgItem(m_hWnd, static_cast<int>(button));
    RECT rect{};
    if (control)
        ::GetWindowRect(control, &rect);
    else
        ::GetWindowRect(m_hWnd, &rect);
    ::SendMessageW(control, BM_SETSTATE, TRUE, 0);
    // The timer has to run before TrackPopupMenu, which does not return until the menu closes; its
    // own message loop delivers the ticks.
    HoldMenuButton(TRUE, button);
    // TPM_RETURNCMD hands back the command instead of posting WM_COMMAND, so the caller must carry
    // it out. The menu overlaps the button by 2 pixels: a bottom edge at 60 asks for a top at 58.
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(popups[popup], TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                           rect.left, rect.bottom - 2, 0, m_hWnd, nullptr));
    // Messages were dispatched while the menu was open, so the control may have been destroyed
    // meanwhile.
    if (control && ::IsWindow(control))
        ::SendMessageW(control, BM_SETSTATE, FALSE, 0);
    return chosen;
}

// While a popup is open it holds the mouse, so the buttons do not see the pointer pass over them;
// the tick looks for it instead. On finding it over another menu button it simulates a click
// there, which dismisses the open popup.
void CRoomCtrlDlg::OnMenuTrackTimer() {
    POINT at{};
    if (!heldMenuButton || !m_hWnd || !::GetCursorPos(&at) || at.x < 0 || at.y < 0)
        return;
    const HWND under = ::WindowFromPoint(at);
    if (!under || ::GetParent(under) != m_hWnd)
        return;
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(under));
    // The conference-call button does not take part in sliding across the buttons.
    const bool menuButton = id == IDC_RC_FILEMENU || id == IDC_RC_TOOLMENU || id == IDC_RC_DRAWMENU ||
                            id == IDC_RC_VIEWMENU || id == IDC_RC_INVITEMENU;
    // Without the second test the tick would click the button whose popup is open and close it.
    if (!menuButton || id == heldMenuButton)
        return;
    // The events carry no move flag, so the click lands at the current pointer position.
    const ULONG_PTR extra = static_cast<ULONG_PTR>(::GetMessageExtraInfo());
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, extra);
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, extra);
}

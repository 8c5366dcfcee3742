// The room's board and bar: the six menus read back from the real window, the clock with an
// injected clock, the bar's keys through its own message loop, the menu commands and the board
// events fired through the stand-in board, and the two file dialogs driven from a second thread.
#include "RoomFixture.h"

#include "board/FileDialogs.h"
#include "room/RoomClock.h"
#include "room/RoomCtrlMenus.h"
#include "net/RegistryHelpers.h"

#include <commctrl.h>

#include <algorithm>

#include <atomic>
#include <thread>

using roomtest::RoomFixture;

namespace {

// A file dialog of this process with its file-name field, found within a few seconds.
struct FoundDialog {
    HWND dialog = nullptr;
    HWND name = nullptr;
};

FoundDialog FindFileDialog(DWORD timeoutMs) {
    const ULONGLONG until = ::GetTickCount64() + timeoutMs;
    struct Search {
        FoundDialog found;
    } search;
    while (::GetTickCount64() < until) {
        ::EnumWindows(
            [](HWND w, LPARAM param) -> BOOL {
                DWORD pid = 0;
                ::GetWindowThreadProcessId(w, &pid);
                if (pid != ::GetCurrentProcessId() || !::IsWindowVisible(w))
                    return TRUE;
                // The Explorer-style dialog's file-name combo box (1148) and its edit field; the
                // older edit 1152 where there is no combo.
                // The Explorer-style dialog's file-name combo box (1148) takes the text itself;
                // the older edit 1152 where there is no combo.
                HWND name = ::GetDlgItem(w, 1148);
                if (!name)
                    name = ::GetDlgItem(w, 1152);
                if (!name)
                    return TRUE;
                auto *s = reinterpret_cast<Search *>(param);
                s->found = {w, name};
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found.dialog)
            return search.found;
        ::Sleep(20);
    }
    return {};
}

// Runs `act` on a second thread once the file dialog shows; the thread ends on its own within
// the timeout whether or not a dialog came.
class DialogDriver {
public:
    explicit DialogDriver(std::function<void(const FoundDialog &)> act)
        : thread([this, act] {
              const FoundDialog found = FindFileDialog(5000);
              if (found.dialog) {
                  seen = true;
                  act(found);
              }
          }) {}
    ~DialogDriver() { thread.join(); }
    std::atomic<bool> seen{false};

private:
    std::thread thread;
};

void TypeAndPress(const FoundDialog &d, const std::wstring &text, int button) {
    ::SendMessageTimeoutW(d.name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                          2000, nullptr);
    ::PostMessageW(d.dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

} // namespace

// The open command shows the open dialog; a chosen document goes to the board as kind 3, number 1.
TEST_F(RoomFixture, OpenCommandPutsTheChosenDocumentOnTheBoard) {
    CreateRoom();
    const std::wstring path = folder->File(L"agenda.txt");
    testsupport::WriteFileBytes(path, "agenda");
    ClearJournal(frame->board);
    DialogDriver driver([&](const FoundDialog &d) { TypeAndPress(d, path, IDOK); });
    ::SendMessageW(ctrl->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_RC_OPEN, BN_CLICKED), 0);
    EXPECT_TRUE(driver.seen);
    EXPECT_NE(Journal(frame->board).find(L"1: bstr \"" + path + L"\", i2 3, i2 1\n"), std::wstring::npos)
        << Journal(frame->board);
}

namespace {
// The ids of a popup in order: 0 for a separator, ~0u for a submenu.
std::vector<UINT> PopupIds(HMENU menu) {
    std::vector<UINT> ids;
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
        ::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        ids.push_back((info.fType & MFT_SEPARATOR) ? 0u : info.hSubMenu ? ~0u : info.wID);
    }
    return ids;
}

std::wstring ItemText(HMENU menu, UINT id) {
    wchar_t text[128] = {};
    ::GetMenuStringW(menu, id, text, 128, MF_BYCOMMAND);
    return text;
}
} // namespace

// The popups hold what the room offers: the player's File popup, a room without video, audio
// sharing, and the Tool popup with both of its groups.
TEST_F(RoomFixture, MenusHoldWhatTheRoomOffers) {
    using roommenus::kFile;
    using roommenus::kTool;
    using roommenus::kView;
    {
        SCOPED_TRACE("player");
        session->playerMode = 1;
        session->confOption.SetU32(24, 3u | (1u << 23));
        CRoomCtrlDlg ctrl(nullptr);
        EXPECT_EQ(PopupIds(ctrl.popups[kFile]), (std::vector<UINT>{32916, 32917, 32963, 0, 1003}));
        const std::vector<UINT> tool = PopupIds(ctrl.popups[kTool]);
        EXPECT_EQ(std::count(tool.begin(), tool.end(), 1139u), 0);
        session->playerMode = 0;
    }
    {
        SCOPED_TRACE("no video, audio share");
        session->confOption.SetU32(0, 1u << 12);
        session->confOption.SetU8(46, 2);
        CRoomCtrlDlg ctrl(nullptr);
        for (UINT id : {1137u, 32971u, 1389u, 32968u, 32819u})
            EXPECT_EQ(::GetMenuState(ctrl.menu, id, MF_BYCOMMAND), static_cast<UINT>(-1)) << id;
        EXPECT_EQ(ItemText(ctrl.menu, 1136), session->LoadText(L"IDMS_VIEWMODE_AUDIOSHARE"));
        EXPECT_NE(ctrl.mediaShareMenu, nullptr);
        EXPECT_EQ(ctrl.bitrateMenu, nullptr);
        EXPECT_EQ(::GetMenuState(ctrl.menu, 32951, MF_BYCOMMAND), static_cast<UINT>(-1));
        // The seek texts are filled with the step, never read as formats.
        EXPECT_EQ(ItemText(ctrl.menu, 20017), L"Back 10 seconds");
        EXPECT_FALSE(MenuEnabled(ctrl.popups[kView], 1137));
        session->confOption.SetU32(0, 0);
        session->confOption.SetU8(46, 0);
    }
    {
        SCOPED_TRACE("both Tool groups");
        session->editionCode = 1;
        session->localUser.userLevel = 2;
        session->confOption.SetU32(20, 1u << 20);
        session->webPageUrls[0] = L"http://host/students";
        CRoomCtrlDlg ctrl(nullptr);
        const std::vector<UINT> tool = PopupIds(ctrl.popups[kTool]);
        ASSERT_GE(tool.size(), 6u);
        EXPECT_EQ(std::vector<UINT>(tool.begin(), tool.begin() + 6),
                  (std::vector<UINT>{32908, 32909, 0, 32910, 0, 32918}));
    }
}

// Media-share choices from the page's lists: the default takes its place among the bitrates and
// is current; only 5, 15, 30 and "no limit" are frame-rate items; ids and values convert both ways.
TEST(RoomMenus, MediaShareChoicesFromThePageLists) {
    struct Row {
        const char *name;
        std::vector<uint16_t> list;
        std::vector<uint16_t> values;
        size_t current;
    } rows[] = {
        {"default in the middle", {512, 256, 1024}, {256, 512, 1024}, 1},
        {"default alone", {512}, {512}, 0},
        {"default largest", {512, 128, 256}, {128, 256, 512}, 2},
        {"cut to ten", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const roommenus::BitrateMenu menu = roommenus::OrderBitrates(row.list);
        EXPECT_EQ(menu.values, row.values);
        EXPECT_EQ(menu.current, row.current);
    }
    EXPECT_EQ(roommenus::FpsItems(std::vector<uint16_t>{30, 5, 7}), (std::vector<UINT>{32996, 32998}));
    EXPECT_EQ(roommenus::SendSizeItems(std::vector<uint16_t>{0, 720, 480}),
              (std::vector<UINT>{33000, 33001, 32999}));
    for (uint16_t fps : {0, 5, 15, 30})
        EXPECT_EQ(roommenus::MenuIdToFps(roommenus::FpsToMenuId(fps)), fps);
    EXPECT_EQ(roommenus::FpsToMenuId(65535), 32995u);
    EXPECT_EQ(roommenus::FpsToMenuId(7), 0u);
    EXPECT_EQ(roommenus::MenuIdToFps(1), 65535);
    for (uint16_t height : {0, 480, 720})
        EXPECT_EQ(roommenus::MenuIdToSendSize(roommenus::SendSizeToMenuId(height)), height);
    EXPECT_EQ(roommenus::SendSizeToMenuId(1080), 0u);
    EXPECT_STREQ(roommenus::CallItemKey(1u << 16), L"IDMS_CALLTO_PHONE");
    EXPECT_STREQ(roommenus::CallItemKey(1u << 17), L"IDMS_CALLTO_HW");
    EXPECT_STREQ(roommenus::CallItemKey(3u << 16), L"IDMS_CALLTOPHONE");
}

// The clock's arithmetic: the limit before the lecture, the remaining time while it runs, a
// wrap at a day.
TEST(RoomClock, ShownTimes) {
    using roomclock::ClockState;
    struct Row {
        const char *name;
        ClockState state;
        int seconds;
        const wchar_t *shown;
    } rows[] = {
        {"90-minute limit before the start", {90, 0, true, false}, 0, L"01:30:00"},
        {"10 minutes into a 90-minute lecture", {90, 1, true, false}, 600, L"01:20:00"},
        {"count-down at its end", {90, 1, true, false}, 5400, L"00:00:00"},
        {"past the end shows 0", {90, 100, true, false}, 6000, L"00:00:00"},
        {"25 hours wrap", {0, 0, false, false}, 25 * 3600, L"01:00:00"},
        {"no limit counts up", {0, 1, false, false}, 3725, L"01:02:05"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(roomclock::TimeText(roomclock::ShownSeconds(row.state, row.seconds)), row.shown);
    }
}

// In a count-down room with a 90-minute limit the title shows the limit before the lecture
// starts, then the clock counts down by the injected clock.
TEST_F(RoomFixture, CountDownRoomShowsItsLimitThenCountsDown) {
    session->editionCode = 1;
    session->confStateRecord[2] = 90; // limit 90 minutes, lecture not started
    CreateRoom();
    uint32_t now = 1000;
    ctrl->clockSeconds = [&now] { return now; };
    ctrl->SetRoomTitle(L"Lecture");
    EXPECT_EQ(WindowText(::GetDlgItem(ctrl->m_hWnd, IDC_RC_TITLE)), L"Lecture (01:30:00)");
    session->confStateRecord[0] = 1; // running
    ctrl->UpdateConfTimeDisplay(TRUE, 600);
    EXPECT_EQ(ctrl->confTimeText, L"01:20:00");
    now += 60;
    ::SendMessageW(ctrl->m_hWnd, WM_TIMER, CRoomCtrlDlg::kConfClockTimer, 0);
    EXPECT_EQ(ctrl->confTimeText, L"01:19:00");
    EXPECT_TRUE(::KillTimer(ctrl->m_hWnd, CRoomCtrlDlg::kConfClockTimer));
}

// The bar's keys through its own message loop: Space is eaten outside a typing field, Enter in
// the empty address box opens a blank page on the board.
TEST_F(RoomFixture, BarKeysThroughItsOwnLoop) {
    CreateRoom();
    const HWND box = ::GetDlgItem(ctrl->m_hWnd, IDC_RC_URLBOX);
    ASSERT_NE(box, nullptr);
    const HWND edit = ::FindWindowExW(box, nullptr, L"Edit", nullptr);
    ASSERT_NE(edit, nullptr);
    MSG space = {::GetDlgItem(ctrl->m_hWnd, IDC_RC_OPEN), WM_KEYDOWN, VK_SPACE, 1, 0, {}};
    EXPECT_TRUE(ctrl->PreTranslateMessage(&space));
    ClearJournal(frame->board);
    ::ShowWindow(ctrl->m_hWnd, SW_SHOW);
    ::SetFocus(edit);
    // In the address box Space is typed: the filter leaves it to the dialog's own handling.
    MSG typed = {edit, WM_KEYDOWN, VK_SPACE, 1, 0, {}};
    EXPECT_FALSE(ctrl->FilterBarKey(typed));
    ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(testsupport::PumpRoutedUntil(
        [&] {
            return Journal(frame->board).find(L"1: bstr \"about:blank\", i2 1, i2 1") != std::wstring::npos;
        },
        3000))
        << Journal(frame->board);
}

// The address history keeps 30 addresses at most and never a copy.
TEST_F(RoomFixture, AddressHistoryIsCappedWithoutCopies) {
    CreateRoom();
    const HWND box = ::GetDlgItem(ctrl->m_hWnd, IDC_RC_URLBOX);
    for (int i = 0; i < 35; ++i)
        ctrl->AddUrlToHistory(L"http://host/" + std::to_wstring(i));
    EXPECT_EQ(::SendMessageW(box, CB_GETCOUNT, 0, 0), 30);
    ctrl->AddUrlToHistory(L"http://host/20");
    EXPECT_EQ(::SendMessageW(box, CB_GETCOUNT, 0, 0), 30);
    EXPECT_EQ(::SendMessageW(box, CB_GETCURSEL, 0, 0), 14); // newest first: 34 .. 5
}

// Board events fired by the stand-in: errors log with their text (an empty one for codes without),
// zoom values out of range change nothing and an unlisted one checks the user value item.
TEST_F(RoomFixture, BoardEventsFromTheControl) {
    CreateRoom();
    using classlib::DispArg;
    ctrl->SetZoomCheck(32944, 100, MF_CHECKED, FALSE);
    for (short zoom : {9, 301}) {
        frame->board.CallVoid(
            0x6002, {DispArg::Long(23), DispArg::Bool(FALSE), DispArg::Short(zoom), DispArg::Short(zoom)});
        EXPECT_TRUE(MenuChecked(ctrl->menu, 32944)) << zoom;
    }
    frame->board.CallVoid(
        0x6002, {DispArg::Long(23), DispArg::Bool(FALSE), DispArg::Short(175), DispArg::Short(175)});
    EXPECT_TRUE(MenuChecked(ctrl->menu, 32987));
    EXPECT_FALSE(MenuChecked(ctrl->menu, 32944));
    EXPECT_EQ(ctrl->actualZoom, 175);
    for (short code : {6, 9, 1})
        frame->board.CallVoid(0x6002, {DispArg::Long(4), DispArg::Short(code)});
    const std::string log = LogText();
    EXPECT_NE(log.find("[Conference Board]  (6)"), std::string::npos);
    EXPECT_NE(log.find("[Conference Board]  (9)"), std::string::npos);
    EXPECT_NE(log.find("[Conference Board] This kind of file cannot be opened on the board. (1)"),
              std::string::npos);
}

// Only web addresses and blank pages may be shown in the board's browser.
TEST(RoomBoardBrowser, OnlyWebAddressesAreShown) {
    for (const wchar_t *allowed : {L"http://host/a", L"HTTPS://host/", L"about:blank"})
        EXPECT_TRUE(CRoomMainViewDlg::NavigationAllowed(allowed)) << allowed;
    for (const wchar_t *refused :
         {L"file:///c:/windows", L"javascript:alert(1)", L"res://x.dll/1", L"", L"c:\\a.txt"})
        EXPECT_FALSE(CRoomMainViewDlg::NavigationAllowed(refused)) << refused;
}

// The open dialog's panel grows by one switch row (21 pixels) for each switch the room offers;
// cancelling still stores the file type and passes the switches to the session.
TEST_F(RoomFixture, OpenDialogPanelFollowsTheOptionsAndCancelStoresTheType) {
    CreateRoom();
    struct Row {
        const char *name;
        uint32_t option20;
        int height;
    } rows[] = {
        {"no switch", 1u << 23, 5},
        {"slide show", 0, 26},
        {"slide show and automation", 2u << 28, 47},
    };
    std::vector<int> heights;
    const std::wstring key = session->AppRegistryKey();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session->confOption.SetU32(20, row.option20);
        ASSERT_TRUE(WriteRegDword(HKEY_CURRENT_USER, key.c_str(), L"OpenFilterIndex", 2));
        CFileOpenDialog dialog(ctrl->m_hWnd, L"", L"", filedialogs::FilterWithNuls(L"Text|*.txt|All|*.*||"));
        std::atomic<int> height{-1};
        DialogDriver driver([&](const FoundDialog &d) {
            RECT rect{};
            ::GetClientRect(dialog.panel, &rect);
            height = rect.bottom - rect.top;
            WriteRegDword(HKEY_CURRENT_USER, key.c_str(), L"OpenFilterIndex", 7);
            ::PostMessageW(d.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(driver.seen);
        heights.push_back(height);
        // The type the dialog started with is written back when it closes.
        EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, key.c_str(), L"OpenFilterIndex", 0), 2u);
        if (row.option20 == (2u << 28)) {
            EXPECT_EQ(session->pptSlideShow, 0u); // the box was left unchecked
        }
    }
    // The dialog around the panel may add its own height; the panel's share is 5, 26 and 47.
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_EQ(heights[1] - heights[0], 21);
    EXPECT_EQ(heights[2] - heights[1], 21);
}

// Every file of a folder selected in the open dialog's list and confirmed: whether the folder
// and the names fit the standard buffer (260 characters with their NULs) or need one more, the
// dialog answers IDOK with every path, through the captured selection where it is too small.
TEST_F(RoomFixture, AllFilesOfALongSelectionAreOpened) {
    CreateRoom();
    for (const int extra : {0, 1}) {
        SCOPED_TRACE(extra ? "261 characters" : "260 characters");
        const std::wstring dir = folder->File(extra ? L"long1" : L"long0");
        ASSERT_TRUE(::CreateDirectoryW(dir.c_str(), nullptr));
        // The file box holds "a" "b" (names quoted, one blank between): names + 5, plus the
        // folder, plus a NUL after each.
        const int names = 260 + extra - 7 - static_cast<int>(dir.size());
        ASSERT_GT(names, 20);
        const std::wstring a = std::wstring(static_cast<size_t>(names / 2 - 4), L'a') + L".txt";
        const std::wstring b = std::wstring(static_cast<size_t>(names - names / 2 - 4), L'b') + L".txt";
        for (const std::wstring &name : {a, b})
            testsupport::WriteFileBytes(dir + L"\\" + name, "x");
        CFileOpenDialog dialog(ctrl->m_hWnd, L"", L"", filedialogs::FilterWithNuls(L"All|*.*||"));
        dialog.initialFolder = dir;
        DialogDriver driver([&](const FoundDialog &d) {
            HWND list = nullptr;
            for (int tries = 0; tries < 100 && !list; ++tries) {
                const HWND view = ::FindWindowExW(d.dialog, nullptr, L"SHELLDLL_DefView", nullptr);
                list = view ? ::FindWindowExW(view, nullptr, L"SysListView32", nullptr) : nullptr;
                if (!list || ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) < 2) {
                    list = nullptr;
                    ::Sleep(30);
                }
            }
            if (!list)
                return;
            LVITEMW all{};
            all.stateMask = LVIS_SELECTED;
            all.state = LVIS_SELECTED;
            ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&all));
            ::Sleep(100);
            ::PostMessageW(d.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(driver.seen);
        std::vector<std::wstring> paths = dialog.GetPathNames();
        std::sort(paths.begin(), paths.end());
        EXPECT_EQ(paths, (std::vector<std::wstring>{dir + L"\\" + a, dir + L"\\" + b}));
    }
}

// A selection longer than the standard buffer becomes the multi-select list: folder, names, two NULs.
TEST(FileDialogs, LongSelectionBecomesTheList) {
    const std::wstring a(150, L'a'), b(150, L'b');
    const std::wstring captured = L"\"" + a + L".txt\" \"" + b + L".txt\"\"";
    const std::vector<wchar_t> list = filedialogs::BuildMultiSelectList(L"C:\\docs", captured, 2 * 320);
    EXPECT_EQ(filedialogs::PathsOfFileBuffer(list.data(), list.size()),
              (std::vector<std::wstring>{L"C:\\docs\\" + a + L".txt", L"C:\\docs\\" + b + L".txt"}));
    // A buffer too small keeps its end NUL: the list is cut, never overrun.
    const std::vector<wchar_t> small = filedialogs::BuildMultiSelectList(L"C:\\docs", captured, 20);
    EXPECT_EQ(small.size(), 20u);
    EXPECT_EQ(small[18], L'\0');
    EXPECT_EQ(small[19], L'\0');
    EXPECT_EQ(filedialogs::PathsOfFileBuffer(L"C:\\docs\\one.txt\0\0", 18),
              std::vector<std::wstring>{L"C:\\docs\\one.txt"});
}

// The bar's share button and the Tool menu's share item both offer the share targets; the record
// item beside them in the command switch does not swallow the button.
TEST_F(RoomFixture, ShareButtonAndItemOfferTheShareTargets) {
    CreateRoom();
    for (UINT id : {IDC_RC_SHARE, IDM_RC_SHARE}) {
        SCOPED_TRACE(id);
        if (ctrl->shareTargetMenu)
            ::DestroyMenu(ctrl->shareTargetMenu);
        ctrl->shareTargetMenu = nullptr;
        ::SendMessageW(ctrl->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        ASSERT_NE(ctrl->shareTargetMenu, nullptr);
        EXPECT_EQ(::GetMenuItemID(ctrl->shareTargetMenu, 0), static_cast<UINT>(IDM_RC_SHARETARGET));
    }
}

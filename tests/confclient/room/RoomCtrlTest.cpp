// The room control window from template 129 over the room frame's stand-in board.
#include "RoomFixture.h"

#include "media/MediaWindows.h"
#include "net/RegistryHelpers.h"
#include "room/PropertyDlg.h"
#include "shell/InfoDlg2.h"
#include "shell/InputDlg.h"
#include "shell/WindowMessages.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using roomtest::RoomFixture;

namespace {
std::wstring ZoomLine(int value) {
    return L"24: i2 " + std::to_wstring(value) + L"\n";
}
} // namespace

// Every preset command zooms the board once, moves the mark of both zoom menus from the
// remembered item to the new one, and a repeat of the same value does not call the board again.
TEST_F(RoomFixture, ZoomCommandsZoomTheBoardAndMoveTheMark) {
    CreateRoom();
    ASSERT_TRUE(frame->board.HasControl());
    const HMENU drawZoom = ::GetSubMenu(ctrl->popups[2], 5); // the Draw popup's zoom submenu
    ASSERT_NE(drawZoom, nullptr);
    struct Row {
        UINT command;
        int value;
        uint16_t reported; // the board's actual zoom after the call
    } rows[] = {
        {32941, 25, 25},   {32942, 50, 50},   {32943, 75, 75},   {32944, 100, 100},  {32945, 125, 125},
        {32946, 150, 150}, {32947, 200, 200}, {32948, 300, 300}, {32949, 4096, 100}, {32950, 8192, 100},
    };
    UINT previous = ctrl->zoomItem;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.command);
        ClearJournal(frame->board);
        ::SendMessageW(ctrl->m_hWnd, WM_COMMAND, MAKEWPARAM(row.command, 0), 0);
        EXPECT_EQ(Journal(frame->board), ZoomLine(row.value));
        EXPECT_EQ(ctrl->zoomItem, row.command);
        EXPECT_EQ(ctrl->zoomPercent, row.value);
        EXPECT_EQ(ctrl->actualZoom, row.reported);
        for (HMENU menu : {ctrl->zoomMenu, drawZoom}) {
            EXPECT_TRUE(MenuChecked(menu, row.command));
            if (previous != row.command) {
                EXPECT_FALSE(MenuChecked(menu, previous));
            }
        }
        previous = row.command;
    }
    ClearJournal(frame->board);
    ctrl->OnZoomCommand(32950);
    EXPECT_EQ(Journal(frame->board), L""); // same value: the board is not asked again
    EXPECT_TRUE(MenuChecked(ctrl->zoomMenu, 32950));
}

// Unchecking (any state but MF_CHECKED) marks the remembered item and remembers nothing new.
TEST_F(RoomFixture, ZoomCheckWithoutCheckedStateUsesTheRememberedItem) {
    CreateRoom();
    ctrl->SetZoomCheck(32943, 75, MF_CHECKED, FALSE);
    ClearJournal(frame->board);
    ctrl->SetZoomCheck(32948, 300, MF_UNCHECKED, TRUE);
    EXPECT_EQ(ctrl->zoomItem, 32943u);
    EXPECT_EQ(ctrl->zoomPercent, 75);
    EXPECT_FALSE(MenuChecked(ctrl->zoomMenu, 32943));
    EXPECT_EQ(Journal(frame->board), L"");
    // Without apply the board keeps its zoom while the percentage is taken.
    ctrl->SetZoomCheck(32944, 100, MF_CHECKED, FALSE);
    EXPECT_EQ(Journal(frame->board), L"");
    EXPECT_EQ(ctrl->zoomPercent, 100);
}

// Custom zoom opens one zoom input window (template 499) owned by the control window; the
// board's reported zoom is written into it unless the custom item is the remembered one; the
// pointer goes when the window goes, by either side.
TEST_F(RoomFixture, CustomZoomOpensOneInputThatFollowsTheReportedZoom) {
    CreateRoom();
    ctrl->OnZoomCommand(32944);
    ctrl->OnZoomCommand(CRoomCtrlDlg::kCustomZoom);
    CInputDlg *input = ctrl->zoomInputDlg;
    ASSERT_NE(input, nullptr);
    ASSERT_NE(input->m_hWnd, nullptr);
    EXPECT_EQ(::GetWindow(input->m_hWnd, GW_OWNER), ctrl->m_hWnd);
    ctrl->OnZoomCommand(CRoomCtrlDlg::kCustomZoom);
    EXPECT_EQ(ctrl->zoomInputDlg, input); // no second window

    const HWND edit = ::GetDlgItem(input->m_hWnd, CInputDlg::kEdit);
    ctrl->SetActualZoom(137);
    EXPECT_EQ(WindowText(edit), L"137");
    EXPECT_EQ(ctrl->actualZoom, 137);
    ctrl->zoomItem = CRoomCtrlDlg::kCustomZoom;
    ctrl->SetActualZoom(80);
    EXPECT_EQ(WindowText(edit), L"137"); // the user's own figure stays
    EXPECT_EQ(ctrl->actualZoom, 80);

    ctrl->CloseZoomInputDlg();
    EXPECT_EQ(ctrl->zoomInputDlg, nullptr);
    ctrl->SetActualZoom(90); // no window: only kept

    ctrl->OnZoomCommand(CRoomCtrlDlg::kCustomZoom);
    ASSERT_NE(ctrl->zoomInputDlg, nullptr);
    ::SendMessageW(ctrl->zoomInputDlg->m_hWnd, WM_COMMAND, MAKEWPARAM(CInputDlg::kClose, BN_CLICKED), 0);
    EXPECT_EQ(ctrl->zoomInputDlg, nullptr);
}

namespace {

// What the timer sees while the zoom error box runs its modal loop: the box, and whether it
// was still there after the room control window had gone.
struct ZoomBoxWatch {
    HWND zoom = nullptr;
    classlib::CDialog *room = nullptr;
    HWND box = nullptr;
    HWND boxOwner = nullptr;
    std::wstring boxText;
    int ticks = 0;
    bool outlivedRoom = false;
};
ZoomBoxWatch *g_zoomBoxWatch = nullptr;

BOOL CALLBACK FindZoomErrorBox(HWND window, LPARAM) {
    ZoomBoxWatch &w = *g_zoomBoxWatch;
    if (window != w.zoom && ::IsWindowVisible(window) && ::GetDlgItem(window, CInfoDlg2::kMessageText)) {
        w.box = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK ZoomBoxTimer(HWND, UINT, UINT_PTR, DWORD) {
    ZoomBoxWatch &w = *g_zoomBoxWatch;
    if (++w.ticks == 1) {
        ::EnumThreadWindows(::GetCurrentThreadId(), &FindZoomErrorBox, 0);
        if (w.box) {
            w.boxOwner = ::GetWindow(w.box, GW_OWNER);
            const HWND text = ::GetDlgItem(w.box, CInfoDlg2::kMessageText);
            w.boxText.resize(static_cast<size_t>(::GetWindowTextLengthW(text)) + 1);
            w.boxText.resize(static_cast<size_t>(
                ::GetWindowTextW(text, w.boxText.data(), static_cast<int>(w.boxText.size()))));
        }
        // The room goes while the box is open.
        w.room->DestroyWindow();
    } else if (w.box && ::IsWindow(w.box)) {
        // Still there without its room: end it so that the test goes on.
        w.outlivedRoom = true;
        ::PostMessageW(w.box, WM_COMMAND, IDOK, 0);
    }
}

} // namespace

// The zoom input's error box belongs to the zoom window, which belongs to the room control
// window: when the room window goes while the box is open, the box goes with it, and the zoom
// window's object lives until the box's modal loop has returned to it.
TEST_F(RoomFixture, ZoomErrorBoxGoesWithTheRoomWindow) {
    CreateRoom();
    session->showBoxes = true;
    ctrl->OnZoomCommand(CRoomCtrlDlg::kCustomZoom);
    ASSERT_NE(ctrl->zoomInputDlg, nullptr);
    ZoomBoxWatch watch;
    watch.zoom = ctrl->zoomInputDlg->m_hWnd;
    watch.room = ctrl.get();
    g_zoomBoxWatch = &watch;
    ::SetDlgItemTextW(watch.zoom, CInputDlg::kEdit, L"5");
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &ZoomBoxTimer);
    ASSERT_NE(timer, 0u);
    // OK with 5 %: the error box runs its modal loop in here until it ends.
    ::SendMessageW(watch.zoom, WM_COMMAND, MAKEWPARAM(CInputDlg::kOk, BN_CLICKED), 0);
    ::KillTimer(nullptr, timer);
    g_zoomBoxWatch = nullptr;

    ASSERT_NE(watch.box, nullptr);
    EXPECT_EQ(watch.boxOwner, watch.zoom);
    // The box wraps its text; the words are what counts.
    const auto words = [](std::wstring text) {
        text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(c) != 0; }),
                   text.end());
        return text;
    };
    EXPECT_EQ(words(watch.boxText), words(session->LoadText(L"IDMS_BOARD_ZOOM_ERR")));
    EXPECT_FALSE(watch.outlivedRoom);
    EXPECT_FALSE(::IsWindow(watch.box));
    EXPECT_FALSE(::IsWindow(watch.zoom));
    EXPECT_EQ(ctrl->m_hWnd, nullptr);
    EXPECT_EQ(ctrl->zoomInputDlg, nullptr);
    session->roomCtrl = nullptr;
    ctrl.reset();
}

// The menus and the zoom state work before the window exists and without a room frame.
TEST_F(RoomFixture, ZoomWithoutWindowsKeepsStateAndLogs) {
    CRoomCtrlDlg alone(nullptr);
    ASSERT_NE(alone.menu, nullptr);
    alone.OnZoomCommand(32946);
    EXPECT_EQ(alone.zoomPercent, 150);
    EXPECT_TRUE(MenuChecked(alone.zoomMenu, 32946));
    alone.OnZoomCommand(CRoomCtrlDlg::kCustomZoom); // no owner window: still one modeless input
    alone.CloseZoomInputDlg();
    EXPECT_EQ(alone.zoomInputDlg, nullptr);
    EXPECT_NE(LogText().find("zoom 150: no room board"), std::string::npos);
}

TEST_F(RoomFixture, PlaceWindowShowsInPlaceOrMoves) {
    CreateRoom();
    ::SetWindowPos(ctrl->m_hWnd, nullptr, 40, 30, 300, 50, SWP_NOZORDER);
    ctrl->PlaceWindow(TRUE, 0, 0, 0, 0, 0);
    RECT rect{};
    ::GetWindowRect(ctrl->m_hWnd, &rect);
    EXPECT_TRUE(::IsWindowVisible(ctrl->m_hWnd));
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 30);
    EXPECT_EQ(rect.right - rect.left, 300);
    ctrl->PlaceWindow(FALSE, 0, 0, 0, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(ctrl->m_hWnd));
    ::GetWindowRect(ctrl->m_hWnd, &rect);
    EXPECT_EQ(rect.left, 40);

    ctrl->PlaceWindow(FALSE, 5, 6, 200, 40, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::GetWindowRect(ctrl->m_hWnd, &rect);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.top, 6);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(rect.bottom - rect.top, 40);
    EXPECT_TRUE(::IsWindowVisible(ctrl->m_hWnd)); // the flags decide, not show
}

TEST_F(RoomFixture, RecordControlsFollowEnableAndPlayerMode) {
    CreateRoom();
    const HWND button = ::GetDlgItem(ctrl->m_hWnd, IDC_RC_RECORD);
    struct Row {
        const char *name;
        BOOL enable;
        uint32_t player;
        bool enabled;
    } rows[] = {
        {"enabled", TRUE, 0, true},
        {"disabled", FALSE, 0, false},
        {"player mode", TRUE, 1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ::CheckDlgButton(ctrl->m_hWnd, IDC_RC_RECORD, BST_CHECKED);
        ::CheckMenuItem(ctrl->menu, IDM_RC_RECORD, MF_BYCOMMAND | MF_CHECKED);
        session->playerMode = row.player;
        ctrl->EnableRecordControls(row.enable);
        EXPECT_EQ(::IsWindowEnabled(button) != FALSE, row.enabled);
        EXPECT_EQ(MenuEnabled(ctrl->menu, IDM_RC_RECORD), row.enabled);
        // Disabling unchecks both; enabling leaves the checks alone.
        EXPECT_EQ(::IsDlgButtonChecked(ctrl->m_hWnd, IDC_RC_RECORD) == BST_CHECKED, row.enabled);
        EXPECT_EQ(MenuChecked(ctrl->menu, IDM_RC_RECORD), row.enabled);
    }
}

// The lamp shows 0 and 1 (good again) as normal and 2 as congested, holds a shown change for
// 20 seconds and shows the state that stands when the hold ends. The clock is the test's.
TEST_F(RoomFixture, NetworkLampHoldsAShownChangeAndLooksAgainWhenTheHoldEnds) {
    CreateRoom();
    uint32_t now = 1000;
    ctrl->lampClock = [&] { return now; };
    auto post = [&](int state) {
        ::SendMessageW(ctrl->m_hWnd, WM_NETWORK_STATE, static_cast<WPARAM>(state), 0);
    };
    auto holdEnds = [&] { ::SendMessageW(ctrl->m_hWnd, WM_TIMER, CRoomCtrlDlg::kLampTimer, 0); };
    struct Step {
        const char *name;
        uint32_t at;
        std::function<void()> act;
        UINT image;
    } steps[] = {
        {"good again before any change: still normal", 1000, [&] { post(1); }, IDB_RC_LAMP_NORMAL},
        {"congested: shown at once", 1001, [&] { post(2); }, IDB_RC_LAMP_WORST},
        {"good again 10 s later: held", 1011, [&] { post(1); }, IDB_RC_LAMP_WORST},
        {"the same state again changes nothing", 1012, [&] { post(1); }, IDB_RC_LAMP_WORST},
        {"a look before the hold ends keeps holding", 1015, holdEnds, IDB_RC_LAMP_WORST},
        {"the hold ends: the standing state shows", 1021, holdEnds, IDB_RC_LAMP_NORMAL},
        {"congested within the new hold: held", 1025, [&] { post(2); }, IDB_RC_LAMP_NORMAL},
        {"normal again before the hold ends: nothing left to show", 1030, [&] { post(0); },
         IDB_RC_LAMP_NORMAL},
        {"the hold ends with the shown state standing", 1042, holdEnds, IDB_RC_LAMP_NORMAL},
        {"an unknown state shows no picture", 1050, [&] { post(7); }, 0u},
        {"congested after the hold", 1071, [&] { post(2); }, IDB_RC_LAMP_WORST},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        now = step.at;
        step.act();
        EXPECT_EQ(ctrl->lampImage, step.image);
    }
    EXPECT_EQ(ctrl->lastNetworkState, 2);
    const std::string log = LogText();
    EXPECT_NE(log.find("network 2: The network is congested."), std::string::npos) << log;
    EXPECT_NE(log.find("network 1: The network is working normally."), std::string::npos) << log;
}

// The bar holds the 32 controls of its table with their window classes; the two sliders answer
// the trackbar messages and post their moves with the control id and the position.
TEST_F(RoomFixture, BarHoldsItsControlsAndSlidersPostTheirMoves) {
    CreateRoom();
    EXPECT_EQ(::GetWindow(ctrl->m_hWnd, GW_OWNER), frame->m_hWnd) << "the frame owns the bar";
    for (const CRoomCtrlDlg::ControlEntry &entry : CRoomCtrlDlg::kControls) {
        SCOPED_TRACE(entry.id);
        const HWND control = ::GetDlgItem(ctrl->m_hWnd, static_cast<int>(entry.id));
        ASSERT_NE(control, nullptr);
        wchar_t cls[64] = {};
        ::GetClassNameW(control, cls, 64);
        const wchar_t *want = entry.kind == CRoomCtrlDlg::ControlKind::ComboBox ? L"ComboBox"
                              : entry.kind == CRoomCtrlDlg::ControlKind::Slider ||
                                      entry.kind == CRoomCtrlDlg::ControlKind::Static
                                  ? L"Static"
                                  : L"Button";
        EXPECT_EQ(_wcsicmp(cls, want), 0) << std::wstring(cls);
    }
    const HWND slider = ::GetDlgItem(ctrl->m_hWnd, IDC_RC_SPEAKERSLIDER);
    ::SendMessageW(slider, TBM_SETPOS, TRUE, 40);
    EXPECT_EQ(::SendMessageW(slider, TBM_GETPOS, 0, 0), 40);
    ::SendMessageW(slider, TBM_SETPOS, TRUE, 400);
    EXPECT_EQ(::SendMessageW(slider, TBM_GETPOS, 0, 0), 100) << "kept in its range";
    // A drag from the left end to the right end: moving while held, moved on release.
    RECT client{};
    ::GetClientRect(slider, &client);
    std::vector<MSG> posted;
    ::SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 2));
    EXPECT_TRUE(ctrl->sliders[0].IsThumbHeld());
    ::SendMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.right / 2, 2));
    ::SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(client.right + 30, 2));
    EXPECT_FALSE(ctrl->sliders[0].IsThumbHeld());
    MSG msg{};
    while (::PeekMessageW(&msg, ctrl->m_hWnd, WM_BITMAPSLIDER_MOVING, WM_BITMAPSLIDER_MOVED, PM_REMOVE))
        posted.push_back(msg);
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].message, WM_BITMAPSLIDER_MOVING);
    EXPECT_EQ(posted[0].lParam, 0);
    EXPECT_EQ(posted[1].message, WM_BITMAPSLIDER_MOVING);
    EXPECT_EQ(posted[2].message, WM_BITMAPSLIDER_MOVED);
    EXPECT_EQ(posted[2].wParam, static_cast<WPARAM>(IDC_RC_SPEAKERSLIDER));
    EXPECT_EQ(posted[2].lParam, 100);
}

// User indexes 0 and 35 draw with the same default colour; the board takes it at start.
TEST_F(RoomFixture, PenColourFollowsTheUserIndexModulo35) {
    for (WORD userIndex : {WORD{0}, WORD{35}, WORD{36}}) {
        SCOPED_TRACE(userIndex);
        session->localUser.userIndex = userIndex;
        frame = std::make_unique<CRoomMainViewDlg>(&session->host);
        ASSERT_TRUE(frame->Create());
        session->roomFrame = frame.get();
        ASSERT_TRUE(frame->board.HasControl());
        ctrl = std::make_unique<CRoomCtrlDlg>(&session->host);
        ASSERT_TRUE(ctrl->Create());
        const COLORREF want = CRoomCtrlDlg::kPenColourTable[userIndex % 35];
        EXPECT_EQ(ctrl->penColour, want);
        EXPECT_EQ(ctrl->highlighterColour, want);
        EXPECT_NE(Journal(frame->board).find(L"26: i4 " + std::to_wstring(want)), std::wstring::npos)
            << Journal(frame->board);
        DestroyRoom();
    }
    EXPECT_EQ(CRoomCtrlDlg::kPenColourTable[0], 13667353u);
}

// With a failed microphone talking is refused and the button falls back; the audio status
// gives only the speaker's side, and the remote setting takes what needs no microphone.
TEST_F(RoomFixture, TalkIsRefusedWhenTheMicrophoneFails) {
    ::SetEnvironmentVariableW(L"VOBRENLO_INIT_ERROR", L"100000");
    CreateRoom();
    ::SetEnvironmentVariableW(L"VOBRENLO_INIT_ERROR", nullptr);
    ASSERT_EQ(ctrl->audioDeviceCode, 100000u);
    // A click has checked the button already; the refused start takes the check back.
    const HWND talk = ::GetDlgItem(ctrl->m_hWnd, IDC_RC_TALK);
    ::CheckDlgButton(ctrl->m_hWnd, IDC_RC_TALK, BST_CHECKED);
    ::SendMessageW(ctrl->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_RC_TALK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(talk));
    EXPECT_FALSE(ctrl->talking);
    EXPECT_NE(::IsDlgButtonChecked(ctrl->m_hWnd, IDC_RC_TALK), BST_CHECKED);
    EXPECT_FALSE(ctrl->SetTalk(FALSE, FALSE));
    // The session's own command (no control window) toggles the speaker button.
    ::SendMessageW(ctrl->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_RC_SPEAKERMUTE, BN_CLICKED), 0);
    EXPECT_TRUE(ctrl->speakerMuted);
    EXPECT_EQ(::IsDlgButtonChecked(ctrl->m_hWnd, IDC_RC_SPEAKERMUTE), BST_CHECKED);
    ::SendMessageW(ctrl->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_RC_SPEAKERMUTE, BN_CLICKED), 0);
    EXPECT_FALSE(ctrl->speakerMuted);

    std::array<uint8_t, 13> remote{};
    remote[6] = 30;  // microphone volume
    remote[7] = 120; // speaker volume out of range: no change
    remote[8] = 2;   // boost on: not for a failed engine
    remote[9] = 2;   // talk on: refused
    remote[10] = 2;  // mute on
    testsupport::RegistryValueGuard boost(HKEY_CURRENT_USER, session->AppRegistryKey(), L"MicBoost");
    ctrl->ApplyRemoteAudioSetting(remote);
    uint8_t status[13] = {};
    ctrl->GetAudioStatus(status);
    EXPECT_EQ(status[6], 0);  // the microphone side stays empty
    EXPECT_EQ(status[7], 50); // the speaker slider, the mixer being unreadable here
    EXPECT_EQ(status[8], 0);
    EXPECT_EQ(status[9], 0);
    EXPECT_EQ(status[10], 2);
    EXPECT_FALSE(ctrl->talking);
    EXPECT_TRUE(ctrl->speakerMuted);
    EXPECT_EQ(::SendDlgItemMessageW(ctrl->m_hWnd, IDC_RC_MICSLIDER, TBM_GETPOS, 0, 0), 30);
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, session->AppRegistryKey().c_str(), L"MicBoost", 9), 9u);
}

// Command 1148 opens the settings dialog (template 387) and closes it again, with its Tool item.
TEST_F(RoomFixture, SettingsCommandTogglesTheSettingsDialog) {
    CreateRoom();
    ::SendMessageW(ctrl->m_hWnd, WM_COMMAND, MAKEWPARAM(IDM_RC_SETTINGS, 0), 0);
    ASSERT_NE(ctrl->settingDlg, nullptr);
    const HWND settings = ctrl->settingDlg->m_hWnd;
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(MenuChecked(ctrl->menu, CRoomCtrlDlg::kSettingsItem));
    ::SendMessageW(ctrl->m_hWnd, WM_COMMAND, MAKEWPARAM(IDM_RC_SETTINGS, 0), 0);
    EXPECT_EQ(ctrl->settingDlg, nullptr);
    EXPECT_FALSE(::IsWindow(settings));
    EXPECT_FALSE(MenuChecked(ctrl->menu, CRoomCtrlDlg::kSettingsItem));
}

TEST_F(RoomFixture, PropertyDialogTogglesAndAMissingRecordIsShown) {
    CreateRoom();
    session->roomIndex = 4;
    ctrl->ToggleRoomPropertyDlg();
    EXPECT_EQ(ctrl->propertyDlg, nullptr);
    ASSERT_EQ(session->modalTexts.size(), 1u);
    EXPECT_EQ(session->modalTexts[0], session->LoadText(L"IDS_MSG_INVITE_ACCEPTFAILED"));
    EXPECT_FALSE(session->modalTexts[0].empty());

    S_CONFINFOEX conf;
    conf.SetU16(S_CONFINFOEX::kRoomIndex, 4);
    conf.SetU32(S_CONFINFOEX::kWord14, 1u << 20);
    conf.SetU32(S_CONFINFOEX::kWord22, 0x4);
    session->confList.push_back(conf);
    ctrl->ToggleRoomPropertyDlg();
    ASSERT_NE(ctrl->propertyDlg, nullptr);
    const HWND dialog = ctrl->propertyDlg->m_hWnd;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), ctrl->m_hWnd);
    EXPECT_TRUE(MenuChecked(ctrl->menu, IDM_RC_PROPERTY));
    // Bits 20 and 21 of word 14, bits 0 and 2 of word 22 of the listed record.
    EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_PR_OPTION1), BST_CHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_PR_OPTION2), BST_UNCHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_PR_OPTION3), BST_UNCHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_PR_OPTION4), BST_CHECKED);
    // A room-rights change of the listed record reaches the open dialog.
    session->FindConfInfo(4)->SetU32(S_CONFINFOEX::kWord22, 0x1);
    ctrl->propertyDlg->UpdateConfOptionChecks();
    EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_PR_OPTION3), BST_CHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_PR_OPTION4), BST_UNCHECKED);

    ctrl->ToggleRoomPropertyDlg();
    EXPECT_EQ(ctrl->propertyDlg, nullptr);
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_FALSE(MenuChecked(ctrl->menu, IDM_RC_PROPERTY));

    // Closed from its own button: the control window forgets it as well.
    ctrl->ToggleRoomPropertyDlg();
    ASSERT_NE(ctrl->propertyDlg, nullptr);
    ::SendMessageW(ctrl->propertyDlg->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(ctrl->propertyDlg, nullptr);
    EXPECT_FALSE(MenuChecked(ctrl->menu, IDM_RC_PROPERTY));
    EXPECT_EQ(session->modalTexts.size(), 1u);
}

// A file pushed by another participant: its name is cut to a bare file name, data beyond the
// announced size fails the receive and removes the half file, data with no receive is dropped.
TEST_F(RoomFixture, PushedFileNamesAndSizesFromOutsideAreChecked) {
    CreateRoom();
    session->savePath = folder->Path();
    const BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};

    ASSERT_TRUE(ctrl->BeginReceivePushedFile(L"..\\..\\evil\\notes.txt", 8, 3));
    EXPECT_EQ(ctrl->pushReceive.path, folder->File(L"notes.txt"));
    EXPECT_FALSE(MenuEnabled(ctrl->menu, IDM_RC_PUSHFILE));
    ctrl->OnPushedFileData(3, data, 5);
    ctrl->OnPushedFileData(3, data + 5, 3);
    EXPECT_EQ(testsupport::ReadFileBytes(folder->File(L"notes.txt")), std::string("\1\2\3\4\5\6\7\10", 8));
    EXPECT_EQ(ctrl->pushReceive.file, INVALID_HANDLE_VALUE);

    struct Row {
        const char *name;
        std::wstring fileName;
    } rejected[] = {{"parent reference", L"a/.."}, {"folder only", L"C:\\temp\\"}, {"empty", L""}};
    for (const Row &row : rejected) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(ctrl->BeginReceivePushedFile(row.fileName, 4, 3));
    }

    ASSERT_TRUE(ctrl->BeginReceivePushedFile(L"big.bin", 4, 3));
    ctrl->OnPushedFileData(3, data, 8);
    EXPECT_EQ(ctrl->pushReceive.file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(::GetFileAttributesW(folder->File(L"big.bin").c_str()), INVALID_FILE_ATTRIBUTES);
    ctrl->OnPushedFileData(3, data, 2); // nothing being received

    // The pusher leaving ends an unfinished receive.
    ASSERT_TRUE(ctrl->BeginReceivePushedFile(L"left.bin", 4, 9));
    S_CHANNELSTATE leaver;
    leaver.SetU16(12, 9);
    ctrl->OnUserLeft(&leaver);
    EXPECT_EQ(ctrl->pushReceive.file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(::GetFileAttributesW(folder->File(L"left.bin").c_str()), INVALID_FILE_ATTRIBUTES);

    const std::string log = LogText();
    EXPECT_NE(log.find("unusable file name"), std::string::npos);
    EXPECT_NE(log.find("8 bytes beyond the announced 4"), std::string::npos);
    EXPECT_NE(log.find("2 bytes without a file being received"), std::string::npos);
}

// A second push of a name the folder already holds leaves the first file as it was and stores
// the new one as "name(1).ext"; a failed receive removes only the file it made; a device name
// is refused with a logged error and makes no file.
TEST_F(RoomFixture, PushedFileNeverReplacesAStoredFileAndRefusesDeviceNames) {
    CreateRoom();
    testsupport::TempFolder pushFolder;
    session->savePath = pushFolder.Path();
    const BYTE first[3] = {'o', 'n', 'e'}, second[3] = {'t', 'w', 'o'};

    ASSERT_TRUE(ctrl->BeginReceivePushedFile(L"slides.pdf", 3, 3));
    ctrl->OnPushedFileData(3, first, 3);
    ASSERT_TRUE(ctrl->BeginReceivePushedFile(L"slides.pdf", 3, 4));
    EXPECT_EQ(ctrl->pushReceive.path, pushFolder.File(L"slides(1).pdf"));
    ctrl->OnPushedFileData(4, second, 3);
    EXPECT_EQ(testsupport::ReadFileBytes(pushFolder.File(L"slides.pdf")), "one");
    EXPECT_EQ(testsupport::ReadFileBytes(pushFolder.File(L"slides(1).pdf")), "two");

    // Too much data fails the third receive; its half file goes, the two stored ones stay.
    ASSERT_TRUE(ctrl->BeginReceivePushedFile(L"..\\slides.pdf", 2, 3));
    EXPECT_EQ(ctrl->pushReceive.path, pushFolder.File(L"slides(2).pdf"));
    ctrl->OnPushedFileData(3, first, 3);
    EXPECT_EQ(ctrl->pushReceive.file, INVALID_HANDLE_VALUE);

    EXPECT_FALSE(ctrl->BeginReceivePushedFile(L"CON.txt", 4, 3));
    EXPECT_EQ(ctrl->pushReceive.file, INVALID_HANDLE_VALUE);
    ctrl->OnPushedFileData(3, first, 3); // dropped: nothing is being received

    EXPECT_EQ(testsupport::FolderEntries(pushFolder.Path()),
              (std::vector<std::wstring>{L"slides(1).pdf", L"slides.pdf"}));
    EXPECT_EQ(testsupport::ReadFileBytes(pushFolder.File(L"slides.pdf")), "one");
    EXPECT_EQ(testsupport::ReadFileBytes(pushFolder.File(L"slides(1).pdf")), "two");
    EXPECT_NE(LogText().find("unusable file name \"CON.txt\" (a device name) from channel 3"),
              std::string::npos);
}

// The session ends the room by destroying the window and then deleting the object: the windows
// the control window owns go with its window, and it keeps no pointer to them.
TEST_F(RoomFixture, DestroyingTheControlWindowTakesItsOwnedWindowsAlong) {
    CreateRoom();
    S_CONFINFOEX conf;
    conf.SetU16(S_CONFINFOEX::kRoomIndex, 2);
    session->confList.push_back(conf);
    session->roomIndex = 2;
    ctrl->ToggleRoomPropertyDlg();
    ctrl->OnZoomCommand(CRoomCtrlDlg::kCustomZoom);
    ASSERT_NE(ctrl->propertyDlg, nullptr);
    ASSERT_NE(ctrl->zoomInputDlg, nullptr);
    const HWND property = ctrl->propertyDlg->m_hWnd;
    const HWND zoom = ctrl->zoomInputDlg->m_hWnd;
    ASSERT_EQ(::GetWindow(zoom, GW_OWNER), ctrl->m_hWnd);

    ctrl->DestroyWindow();
    EXPECT_FALSE(::IsWindow(property));
    EXPECT_FALSE(::IsWindow(zoom));
    EXPECT_EQ(ctrl->propertyDlg, nullptr);
    EXPECT_EQ(ctrl->zoomInputDlg, nullptr);
    session->roomCtrl = nullptr;
    ctrl.reset();
}

// Every method the session calls is safe on windows that were never created, with and without
// a session, and keeps the state it is given.
TEST(RoomWindowsUncreated, EveryMethodIsSafeWithoutWindows) {
    for (bool withSession : {false, true}) {
        SCOPED_TRACE(withSession ? "with a session" : "without a session");
        std::unique_ptr<roomtest::RoomSession> session;
        if (withSession)
            session = std::make_unique<roomtest::RoomSession>();
        CRoomMainViewDlg frame(nullptr);
        CRoomCtrlDlg ctrl(nullptr);
        if (session) {
            session->roomFrame = &frame;
            session->roomCtrl = &ctrl;
        }
        const BYTE head[26] = {};
        uint8_t status[13] = {};
        S_CHANNELSTATE leaver;
        ctrl.AddVoiceLogRtt(20);
        ctrl.ApplyRemoteAudioSetting({});
        ctrl.GetAudioStatus(status);
        ctrl.OnRecvVoice(head, 26);
        ctrl.OnUserLeft(&leaver);
        ctrl.SetMicVolume(140);
        ctrl.SetSpeakerOn(FALSE);
        ctrl.SetSpeakerVolume(20);
        EXPECT_FALSE(ctrl.SetTalk(TRUE, TRUE));
        ctrl.SetTalkAllowed(FALSE, FALSE, FALSE);
        ctrl.SetVoiceRecordFlag(TRUE);
        ctrl.SetVoiceSend(TRUE);
        ctrl.ShowTalkBalloon(TRUE);
        ctrl.StopAllVoiceChannels();
        ctrl.UpdateAutoMicOn(TRUE);
        ctrl.VoiceAllUsersOut();
        ctrl.EnableFilePushItem(TRUE, TRUE);
        ctrl.OnFilePushCanceledBySender(3);
        ctrl.OnPushDataSent(100);
        ctrl.OnPushedFileData(3, head, 4);
        ctrl.EnablePresenterButton(TRUE, TRUE);
        ctrl.EnableRecordControls(FALSE);
        ctrl.EnableRoomPropertyItems(TRUE);
        ctrl.EnableShareButton(TRUE);
        ctrl.LayoutControls(FALSE);
        ctrl.LoadSkinImages();
        ctrl.SetCameraButton(TRUE, FALSE);
        ctrl.SetShareFloatingCheck(TRUE);
        ctrl.SetViewModeChecks(2);
        ctrl.UpdateControlStates();
        ctrl.UpdateLectureMenu();
        ctrl.UpdateMediaShareMenu();
        ctrl.UpdateOpenButton(TRUE);
        ctrl.UpdateServerRecordItem();
        ctrl.UpdateShareButtons(TRUE);
        ctrl.UpdateVideoModeButton();
        ctrl.UpdateViewModeButtons();
        ctrl.OnUserCountChanged(TRUE, FALSE);
        ctrl.SetActualZoom(120);
        ctrl.OnZoomCommand(32947);
        ctrl.LeaveRoom();
        ctrl.MaximizeMainView();
        ctrl.RestoreMainView();
        ctrl.OnPresentationModeChanged(TRUE);
        ctrl.PlaceWindow(TRUE, 0, 0, 0, 0, 0);
        ctrl.TogglePresentationMode(TRUE, FALSE);
        ctrl.ToggleRoomPropertyDlg();
        ctrl.UpdateParent();
        ctrl.ShowRoomTypePopup(1, 2, TRUE);
        ctrl.DialFromWeb(L"2", L"55");
        ctrl.OnConfTime(head);
        ctrl.OnRecordEnd(4034);
        ctrl.StartAutoRecord();
        ctrl.StartRecordTimer();
        ctrl.UpdateConfTimeDisplay(TRUE, 3725);
        ctrl.ShowShareTargetMenu(FALSE, FALSE);
        ctrl.StartShare(1234);
        ctrl.StopDesktopShare();
        frame.AttachPanes();
        frame.DetachVideoView();
        frame.EnableCallToTerminal(FALSE);
        frame.FeedBoardData(head);
        frame.OnBoardSaveKey();
        frame.PlaceVirtualPrinterDlg();
        frame.RequestViewMode(1, 1); // the presentation stays as toggled above
        frame.SetFullScreen(TRUE, 0, 1);
        frame.SetTitle(L"Room");
        frame.SetViewMode(2);
        frame.ShowBoard(1);
        frame.UpdateBoardDrawRight(TRUE);
        EXPECT_EQ(ctrl.micVolume, 100);
        EXPECT_EQ(ctrl.zoomPercent, 200);
        EXPECT_EQ(ctrl.actualZoom, 120);
        EXPECT_EQ(ctrl.confTimeText, L"01:02:05");
        EXPECT_EQ(frame.title, L"Room");
        EXPECT_EQ(status[10], 0); // no audio start, no status
        if (session) {
            EXPECT_EQ(session->viewMode, 2u);
            EXPECT_EQ(session->fullScreen, 1u); // the presentation toggle took effect in the session
            session->roomFrame = nullptr;
            session->roomCtrl = nullptr;
        }
    }
}

// The dial-pad item is built with the frame's call right: what the room allows this user when
// the frame was made, or what the frame was told before the control window's menus existed.
TEST_F(RoomFixture, TheDialPadItemIsBuiltWithTheFramesCallRight) {
    session->confOption.SetU32(58, 3u << 16);
    session->confOption.SetU32(4, session->confOption.U32(4) & ~(3u << 10)); // only the chief controls
    session->myChannel = 2;
    const struct {
        uint32_t callAllowed;
        bool chief, player;
        int told; // -1: the frame was told nothing
        bool enabled;
    } rows[] = {
        {1, false, false, -1, true}, {0, false, false, -1, false}, {0, true, false, -1, true},
        {1, true, true, -1, false},  {1, false, false, 0, false},  {0, false, false, 1, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.callAllowed << r.chief << r.player << r.told);
        session->callAllowed = r.callAllowed;
        session->chiefChannel = r.chief ? 2 : 5;
        session->playerMode = r.player ? 1 : 0;
        CreateRoom();
        DestroyRoomCtrl();
        if (r.told >= 0)
            frame->EnableCallToTerminal(r.told);
        ctrl = std::make_unique<CRoomCtrlDlg>(&session->host);
        ASSERT_TRUE(ctrl->Create());
        session->roomCtrl = ctrl.get();
        ASSERT_NE(::GetMenuState(ctrl->menu, 32974, MF_BYCOMMAND), static_cast<UINT>(-1));
        EXPECT_EQ(MenuEnabled(ctrl->menu, 32974), r.enabled);
    }
    session->playerMode = 0;
    DestroyRoom();
}

// In a room that offers everything, every item of the six popups and of the zoom popup has its
// text from the library, and every command the menus are specified with is there.
TEST_F(RoomFixture, MenusHoldEveryItemWithItsText) {
    session->confOption.SetU32(20, (1u << 1) | (1u << 4) | (1u << 19) | (1u << 20) | (1u << 26) | (1u << 30));
    session->confOption.SetU32(24, 3u | (1u << 23));
    session->confOption.SetU32(32, 1u << 17);
    session->confOption.SetU32(58, 3u << 16);
    session->confOption.SetU8(46, 3);
    session->questionAvailable = 1;
    session->secondVideoAvailable = 1;
    session->editionCode = 1;
    session->localUser.userLevel = 2;
    session->webPageUrls[0] = L"http://host/students";
    session->webPageUrls[1] = L"http://host/invite";
    CRoomCtrlDlg alone(nullptr);
    std::vector<UINT> ids;
    std::function<void(HMENU)> walk = [&](HMENU menu) {
        for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
            wchar_t text[128] = {};
            MENUITEMINFOW info = {};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
            info.dwTypeData = text;
            info.cch = 127;
            ASSERT_TRUE(::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info));
            if (info.fType & MFT_SEPARATOR)
                continue;
            SCOPED_TRACE(info.wID);
            EXPECT_GT(std::wcslen(text), 0u);
            if (info.hSubMenu)
                walk(info.hSubMenu);
            else
                ids.push_back(info.wID);
        }
    };
    walk(alone.menu);
    walk(alone.zoomMenu);
    for (UINT id : std::initializer_list<UINT>{
             32916, 32917, 32963, 32904, 32786, 1149,  32901, 1003,  1142,  1321,  1426,  32971, 1389,
             1007,  1008,  32967, 32966, 32965, 1137,  1138,  1136,  1144,  1145,  1414,  32968, 1039,
             1038,  32964, 32928, 32930, 32929, 33005, 32932, 32933, 32938, 32989, 32994, 32939, 32940,
             1394,  1399,  1395,  1398,  32941, 32950, 32987, 32908, 32909, 32910, 32918, 32819, 32975,
             32822, 20013, 20017, 20018, 20019, 1139,  1368,  1369,  32927, 32970, 32974, 32979}) {
        SCOPED_TRACE(id);
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end());
    }
}

// After each written push chunk the sent count grows; the last (short) chunk starts timer 1250
// on the window's thread, also when the chunk was written on another thread.
// A sent-notice of a push chunk while no push of this window runs (a late notice after a
// cancel, another sender's) is neither counted nor ends a push.
TEST_F(RoomFixture, PushChunkNoticesWithoutAPushAreNotCounted) {
    CreateRoom();
    std::thread sender([this] {
        ctrl->OnPushDataSent(CRoomCtrlDlg::kPushBlock);
        ctrl->OnPushDataSent(500);
    });
    sender.join();
    ctrl->OnPushDataSent(10);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    EXPECT_FALSE(::KillTimer(ctrl->m_hWnd, CRoomCtrlDlg::kPushTimer));
    EXPECT_EQ(ctrl->pushSent, 0);
    EXPECT_EQ(ctrl->pushChunks, 0);
}

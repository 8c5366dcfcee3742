// The room control window's recording: the page's preset record path reduced to a name in the
// save folder, an automatic recording through the session's real connection, and leaving the
// room (the window going) closing the file whole.
#include "ConnectedRoomFixture.h"

#include "../record/wire/RecordFixture.h"
#include "media/MediaResourceIds.h"
#include "media/PlayerDlg.h"
#include "board/RoomAgendaListDlg.h"
#include "classlib/Wnd.h"
#include "net/RegistryHelpers.h"
#include "record/wire/RecordFile.h"
#include "room/RoomCtrlDlg.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

using roomtest::ConnectedRoomFixture;

namespace {
bool WriteRecording(const std::wstring &path, const std::vector<uint8_t> &bytes) {
    return testsupport::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

// The thumb's left edge inside the position bar.
int ThumbLeft(const CSliderDlg &slider) {
    RECT r = {};
    ::GetWindowRect(slider.thumb.m_hWnd, &r);
    POINT at{r.left, r.top};
    ::ScreenToClient(slider.m_hWnd, &at);
    return at.x;
}

// A click on a button run through the client's own message handling, as its loop would.
void Click(HWND button) {
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP}) {
        MSG msg = {};
        msg.hwnd = button;
        msg.message = message;
        msg.wParam = message == WM_LBUTTONDOWN ? WPARAM{MK_LBUTTON} : WPARAM{0};
        msg.lParam = MAKELPARAM(4, 4);
        if (!classlib::AfxPreTranslateMessage(&msg))
            ::DispatchMessageW(&msg);
    }
}
} // namespace

// The session in player mode with its connection object and the player, and a recording of
// the own product beginning with the conference's opening.
class PlayerRoom : public ConnectedRoomFixture {
protected:
    recordtest::FileBuilder StartPlayerSession(CPlayerDlg &player) {
        session->playerMode = 1;
        session->appName = L"Velmora";
        session->playerDlg = &player;
        conn = CVLInterface::Ptr(new CVLInterface(session.get(), notify.Hwnd(), &nettest::VoiceCallback));
        session->conn = conn.get();
        recordtest::FileBuilder f(5786, 1700000000u);
        f.AddProductName(std::u16string(session->appName.begin(), session->appName.end()));
        f.Add(wire::ACK_CONF_OPEN, std::vector<uint8_t>(674), 0);
        return f;
    }
};

TEST(RoomRecordPath, APresetPathIsKeptOnlyInsideTheSaveFolder) {
    testsupport::TempFolder save;
    const struct {
        const char *name;
        std::wstring preset, ext, want; // want relative to the save folder; empty = refused
    } rows[] = {
        {"plain name", L"rec", L"vl", L"rec"},
        {"a sub-folder with forward slashes", L"sub/rec", L"wmv", L"sub\\rec"},
        {"absolute inside", save.File(L"in"), L"MP4", L"in"},
        {"a climb that comes back", L"sub\\..\\rec", L"zt", L"rec"},
        {"absolute outside", L"C:\\Windows\\System32\\rec", L"vl", L""},
        {"climbing out", L"../../up/rec", L"zt", L""},
        {"other extension", L"rec", L"exe", L""},
        {"no extension", L"rec", L"", L""},
        {"device name", L"CON", L"vl", L""},
        {"stream part", L"rec:evil", L"vl", L""},
        {"the folder itself", L"..\\", L"vl", L""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const std::optional<std::wstring> got = CRoomCtrlDlg::PresetRecordBase(save.Path(), r.preset, r.ext);
        if (r.want.empty())
            EXPECT_FALSE(got.has_value()) << testing::PrintToString(got.value_or(L""));
        else
            EXPECT_EQ(got.value_or(L"(refused)"), save.File(r.want));
    }
    EXPECT_FALSE(CRoomCtrlDlg::PresetRecordBase(L"", L"rec", L"vl").has_value());
}

TEST_F(ConnectedRoomFixture, AutomaticRecordingStartsAndLeavingClosesTheFile) {
    CreateRoom();
    Connect();
    session->myChannel = 2;
    session->savePath = folder->Path();
    session->autoRecordSettings.fileName = L"rec";
    session->autoRecordSettings.fileExt = L"vl";
    ctrl->StartAutoRecord();
    ASSERT_EQ(conn->GetRecordState(), 1);
    EXPECT_EQ(::IsDlgButtonChecked(ctrl->m_hWnd, IDC_RC_RECORD), BST_CHECKED);
    // The room hears that this user records (490 on).
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_RECORD, 5000));
    DestroyRoomCtrl(); // the room is left: its window goes
    EXPECT_EQ(conn->GetRecordState(), 0);
    const std::string bytes = testsupport::ReadFileBytes(folder->File(L"rec.vl"));
    ASSERT_GE(bytes.size(), 16u);
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());
    const uint32_t indexOffset = wire::LoadLE32(p + 10); // written at the stop
    ASSERT_GT(indexOffset, 16u);
    ASSERT_LE(indexOffset, bytes.size());
    // The skin files of the program come first, counted in the head; then the snapshot.
    size_t at = 16, skins = 0;
    while (wire::record::LoadDataHeader(p + at).code == wire::record::REC_SKIN_FILE) {
        ++skins;
        at += wire::record::kDataHeaderSize + wire::record::LoadDataHeader(p + at).length;
        ASSERT_LT(at, indexOffset);
    }
    EXPECT_EQ(wire::LoadLE16(p + 14), skins);
    EXPECT_EQ(wire::record::LoadDataHeader(p + at).code, wire::record::REC_PRODUCT_NAME);
}

TEST_F(ConnectedRoomFixture, RefusedPresetEndsWithTheFailureText) {
    CreateRoom();
    Connect();
    session->savePath = folder->Path();
    session->autoRecordSettings.fileName = L"rec";
    session->autoRecordSettings.fileExt = L"bat";
    session->autoRecordSettings.startTrigger = 0xFFFF;
    ctrl->StartAutoRecord();
    EXPECT_EQ(conn->GetRecordState(), 0);
    EXPECT_EQ(::IsDlgButtonChecked(ctrl->m_hWnd, IDC_RC_RECORD), BST_UNCHECKED);
    EXPECT_EQ(testsupport::ReadFileBytes(folder->File(L"rec.bat")), "");
}

// The player window from its real template: its three display states, then a recording made by
// the real writer opened, its length shown, played to the end through the session's
// connection object (which never connects in player mode).
TEST_F(PlayerRoom, PlayerShowsItsStatesOpensAFileAndPlaysItToTheEnd) {
    CreateRoom();
    CPlayerDlg player(frame.get());
    ASSERT_TRUE(player.Create(CPlayerDlg::kTemplate, frame.get()));
    ::ShowWindow(frame->m_hWnd, SW_SHOW);
    auto visible = [&](int id) { return ::IsWindowVisible(::GetDlgItem(player.m_hWnd, id)) != FALSE; };
    const struct {
        BOOL playing;
        int state;
        bool play, pause, stopped, playingLamp, pausedLamp;
    } rows[] = {
        {TRUE, 0, false, true, false, true, false},
        {FALSE, 1, true, false, false, false, true},
        {FALSE, 2, true, false, true, false, false},
    };
    ::ShowWindow(player.m_hWnd, SW_SHOW);
    for (const auto &r : rows) {
        SCOPED_TRACE(r.state);
        player.SetPlayState(r.playing, r.state);
        EXPECT_EQ(visible(IDC_PLAYER_PLAY), r.play);
        EXPECT_EQ(visible(IDC_PLAYER_PAUSE), r.pause);
        EXPECT_EQ(visible(IDC_PLAYER_STOPPED), r.stopped);
        EXPECT_EQ(visible(IDC_PLAYER_PLAYING), r.playingLamp);
        EXPECT_EQ(visible(IDC_PLAYER_PAUSED), r.pausedLamp);
    }

    recordtest::FileBuilder f = StartPlayerSession(player);
    std::vector<uint8_t> participant(152, 0);
    participant[12] = 5;
    f.Add(wire::INFO_CONF_JOIN, participant, 20);
    const auto bytes = f.Finish(60, 1700000100u); // 100 s long
    const std::wstring path = folder->File(L"meeting.vl");
    ASSERT_TRUE(WriteRecording(path, bytes));
    player.OpenFile(path);
    EXPECT_EQ(player.title, L"meeting");
    EXPECT_EQ(player.totalSeconds, 100u);
    wchar_t text[8] = {};
    ::GetDlgItemTextW(player.m_hWnd, IDC_PLAYER_MINUTES, text, 8);
    EXPECT_STREQ(text, L"01");
    ::GetDlgItemTextW(player.m_hWnd, IDC_PLAYER_SECONDS, text, 8);
    EXPECT_STREQ(text, L"40");
    EXPECT_TRUE(visible(IDC_PLAYER_PAUSE));
    ASSERT_TRUE(nettest::PumpUntil([&] { return notify.Count(WM_RECORD_EVENT, wire::record::kPlayEnd) == 1; },
                                   10000));
    const nettest::WindowMessage *joined = notify.Find(WM_CONF_MESSAGE, wire::INFO_CONF_JOIN);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->data[12], 5);
    session->playerDlg = nullptr;
    session->conn = nullptr;
    conn.reset();
}

// The player's look and its position while a long recording plays: the window takes its
// picture's size, the painted time shows hours as one digit, the bar's thumb follows a seek and
// a paused choice, the selected speed cannot be unchecked by a click, and Stop shows 0:00:00,
// empties the board and its agenda and keeps the file for Play.
TEST_F(PlayerRoom, PlayerPaintsThePositionMovesTheBarAndStopEmptiesTheBoard) {
    CreateRoom();
    CRoomAgendaListDlg agenda(frame.get());
    session->agendaList = &agenda;
    CPlayerDlg player(frame.get());
    ASSERT_TRUE(player.Create(CPlayerDlg::kTemplate, frame.get()));
    ::ShowWindow(frame->m_hWnd, SW_SHOW);
    ::ShowWindow(player.m_hWnd, SW_SHOW);
    RECT client = {};
    ::GetClientRect(player.m_hWnd, &client);
    EXPECT_EQ(client.right, 233);
    EXPECT_EQ(client.bottom, 151);
    // Every button is drawn with its pictures, at the place and size of the picture.
    for (const auto &[id, x] : {std::pair{IDC_PLAYER_OPEN, 114},
                                {IDC_PLAYER_PLAY, 143},
                                {IDC_PLAYER_PAUSE, 143},
                                {IDC_PLAYER_STOP, 172},
                                {IDC_PLAYER_CONVERT, 201},
                                {IDC_PLAYER_SPEED1, 6},
                                {IDC_PLAYER_SPEED2, 34},
                                {IDC_PLAYER_SPEED4, 63}}) {
        SCOPED_TRACE(id);
        const HWND button = ::GetDlgItem(player.m_hWnd, id);
        EXPECT_EQ(::GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
        RECT r = {};
        ::GetWindowRect(button, &r);
        ::MapWindowPoints(nullptr, player.m_hWnd, reinterpret_cast<POINT *>(&r), 2);
        EXPECT_EQ(r.left, x);
        EXPECT_EQ(r.top, 117);
        EXPECT_EQ(r.right - r.left, 26);
        EXPECT_EQ(r.bottom - r.top, 22);
    }
    EXPECT_EQ(::IsDlgButtonChecked(player.m_hWnd, IDC_PLAYER_SPEED1), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(::IsDlgButtonChecked(player.m_hWnd, IDC_PLAYER_SPEED2), static_cast<UINT>(BST_UNCHECKED));
    ASSERT_NE(player.Slider(), nullptr);
    const CSliderDlg &bar = *player.Slider();
    const int track = bar.track.right - bar.track.left;
    ASSERT_GT(track, 0);

    recordtest::FileBuilder f = StartPlayerSession(player);
    f.Add(wire::ACK_CONF_OPEN, std::vector<uint8_t>(674), 95000); // keeps the playback running
    const std::wstring path = folder->File(L"long.vl");
    ASSERT_TRUE(WriteRecording(path, f.Finish(95000, 1700000100u))); // 100 s long
    player.OpenFile(path);
    ASSERT_TRUE(conn->IsPlaying());
    EXPECT_EQ(player.recordFolder, path.substr(0, path.rfind(L'\\')));

    const struct {
        DWORD ms;
        const wchar_t *text;
        int percent;
    } times[] = {{45296000, L"2:34:56", 100}, {59000, L"0:00:59", 59}, {0, L"0:00:00", 0}};
    for (const auto &t : times) {
        SCOPED_TRACE(t.text);
        player.UpdatePlayTime(t.ms);
        EXPECT_EQ(player.PositionText(), t.text);
        EXPECT_EQ(ThumbLeft(bar), track * t.percent / 100);
    }
    player.SeekTo(50u);
    EXPECT_EQ(player.PositionText(), L"0:00:50");
    EXPECT_EQ(ThumbLeft(bar), track / 2);

    // Paused, a choice only moves the display; Play performs it.
    ::SendMessageW(player.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PLAYER_PAUSE, BN_CLICKED), 0);
    player.SeekTo(80u);
    EXPECT_EQ(player.rememberedSeconds, 80u);
    EXPECT_EQ(ThumbLeft(bar), track * 80 / 100);

    // The checked speed stays checked when clicked; another takes over.
    Click(::GetDlgItem(player.m_hWnd, IDC_PLAYER_SPEED1));
    EXPECT_EQ(::IsDlgButtonChecked(player.m_hWnd, IDC_PLAYER_SPEED1), static_cast<UINT>(BST_CHECKED));
    Click(::GetDlgItem(player.m_hWnd, IDC_PLAYER_SPEED4));
    EXPECT_EQ(player.speedExponent, 2);
    EXPECT_EQ(::IsDlgButtonChecked(player.m_hWnd, IDC_PLAYER_SPEED1), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(::IsDlgButtonChecked(player.m_hWnd, IDC_PLAYER_SPEED4), static_cast<UINT>(BST_CHECKED));

    ClearJournal(frame->board);
    ::SendMessageW(player.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PLAYER_STOP, BN_CLICKED), 0);
    const std::wstring journal = Journal(frame->board);
    EXPECT_NE(journal.find(L"1: "), std::wstring::npos) << journal;
    EXPECT_NE(journal.find(L"17"), std::wstring::npos) << journal;
    EXPECT_EQ(player.PositionText(), L"0:00:00");
    EXPECT_EQ(player.rememberedSeconds, 0u);
    EXPECT_EQ(player.playState, 2);
    EXPECT_EQ(player.filePath, path);

    conn->StopPlayback(TRUE);
    session->playerDlg = nullptr;
    session->agendaList = nullptr;
    session->conn = nullptr;
    conn.reset();
}

// A recording of another product hands over only to "<name>.exe" in the folder registered for
// that name; a name with path parts, an unregistered name or a missing program shows the text.
TEST(PlayerOtherProduct, OnlyTheRegisteredProgramOfABareNameIsStarted) {
    testsupport::TempFolder installed, empty;
    installed.Touch(L"RecOtherA.exe");
    WriteRegString(HKEY_CURRENT_USER, L"Software\\BrenloSoft\\RecOtherA\\", L"ProgramFolder",
                   installed.Path().c_str());
    WriteRegString(HKEY_CURRENT_USER, L"Software\\BrenloSoft\\RecOtherB\\", L"ProgramFolder",
                   empty.Path().c_str());
    const struct {
        const wchar_t *name;
        std::wstring want;
    } rows[] = {
        {L"RecOtherA", installed.File(L"RecOtherA.exe")},
        {L"RecOtherB", L""},     // registered, program missing
        {L"RecOtherC", L""},     // not registered
        {L"..\\RecOtherA", L""}, // path parts
        {L"RecOtherA.exe", L""}, // a name, not a file name
        {L"", L""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(r.name)));
        EXPECT_EQ(CPlayerDlg::OtherProductProgram(r.name), r.want);
    }
    ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\BrenloSoft\\RecOtherA");
    ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\BrenloSoft\\RecOtherB");
}

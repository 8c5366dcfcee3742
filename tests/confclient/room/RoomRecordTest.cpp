// The room control window's recording: the page's preset record path reduced to a name in the
// save folder, an automatic recording through the session's real connection, and leaving the
// room (the window going) closing the file whole.
#include "ConnectedRoomFixture.h"

#include "../record/wire/RecordFixture.h"
#include "media/MediaResourceIds.h"
#include "media/PlayerDlg.h"
#include "net/RegistryHelpers.h"
#include "record/wire/RecordFile.h"
#include "room/RoomCtrlDlg.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

using roomtest::ConnectedRoomFixture;

TEST(RoomRecordPath, PresetPathBecomesAFreeNameInTheSaveFolder) {
    testsupport::TempFolder save;
    save.Touch(L"taken.vl");
    const struct {
        const char *name;
        std::wstring base, ext, want; // want relative to the save folder; empty = refused
    } rows[] = {
        {"plain name", L"rec", L"vl", L"rec.vl"},
        {"folder parts dropped", L"C:\\Windows\\System32\\rec", L"VL", L"rec.vl"},
        {"forward slashes", L"../../up/rec", L"zt", L"rec.zt"},
        {"taken name gets a number", L"taken", L"vl", L"taken_1.vl"},
        {"wmv and mp4 kept", L"movie", L"wmv", L"movie.wmv"},
        {"other extension", L"rec", L"exe", L""},
        {"no extension", L"rec", L"", L""},
        {"device name", L"CON", L"vl", L""},
        {"stream part", L"rec:evil", L"vl", L"evil.vl"},
        {"nothing left", L"..\\", L"vl", L""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const std::wstring got = CRoomCtrlDlg::AutoRecordPath(save.Path(), r.base, r.ext);
        EXPECT_EQ(got, r.want.empty() ? std::wstring() : save.File(r.want));
    }
    EXPECT_EQ(CRoomCtrlDlg::AutoRecordPath(L"", L"rec", L"vl"), L"");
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
    ctrl.reset(); // the room is left: its window goes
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
    ctrl->StartAutoRecord();
    EXPECT_EQ(conn->GetRecordState(), 0);
    EXPECT_EQ(::IsDlgButtonChecked(ctrl->m_hWnd, IDC_RC_RECORD), BST_UNCHECKED);
    EXPECT_EQ(testsupport::ReadFileBytes(folder->File(L"rec.bat")), "");
}

// The player window from its real template: its three display states, then a recording made by
// the real writer opened, its length shown, played to the end through the session's
// connection object (which never connects in player mode).
TEST_F(ConnectedRoomFixture, PlayerShowsItsStatesOpensAFileAndPlaysItToTheEnd) {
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

    session->playerMode = 1;
    session->appName = L"Velmora";
    session->playerDlg = &player;
    conn = CVLInterface::Ptr(new CVLInterface(session.get(), notify.Hwnd(), &nettest::VoiceCallback));
    session->conn = conn.get();
    recordtest::FileBuilder f(5786, 1700000000u);
    f.AddProductName(std::u16string(session->appName.begin(), session->appName.end()));
    f.Add(wire::ACK_CONF_OPEN, std::vector<uint8_t>(674), 0);
    std::vector<uint8_t> participant(152, 0);
    participant[12] = 5;
    f.Add(wire::INFO_CONF_JOIN, participant, 20);
    const auto bytes = f.Finish(60, 1700000100u); // 100 s long
    const std::wstring path = folder->File(L"meeting.vl");
    {
        HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(h);
    }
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

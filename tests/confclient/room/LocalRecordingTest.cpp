// The room's local recording with an injected clock and a temporary save folder: the proposed
// names and their free suffixes, the save dialog's filter and stored index, the record button's
// start and stop as 490 on the stand-in server, the observer's 544, and the automatic schedule
// driven through the window's own timer messages.
#include "ConnectedRoomFixture.h"

#include "net/RegistryHelpers.h"
#include "room/RoomCtrlDlg.h"

#include <gtest/gtest.h>

using roomtest::ConnectedRoomFixture;

namespace {

// SetUp and TearDown delete the whole registry tree under this name, so it must not be a name
// whose settings have to survive a test run.
constexpr wchar_t kApp[] = L"VelmoraLocalRecordingTest";

// Replaces three hooks of the control window (local time, tick count and the save dialog), so that
// file names, delays and answers depend only on the test.
class LocalRecording : public ConnectedRoomFixture {
protected:
    void SetUp() override {
        ConnectedRoomFixture::SetUp();
        ::RegDeleteTreeW(HKEY_CURRENT_USER, AppKey().c_str());
        session->appName = kApp;
        CreateRoom();
        Connect();
        // The same channel that Connect() uses by default; the two have to agree.
        session->myChannel = 2;
        session->savePath = folder->Path();
        // The clock stands still, so each recording is proposed as 202406151230 and a second one
        // in the same folder has to take a suffix.
        ctrl->recordLocalTime = [] {
            SYSTEMTIME t{};
            t.wYear = 2024;
            t.wMonth = 6;
            t.wDay = 15;
            t.wHour = 12;
            t.wMinute = 30;
            return t;
        };
        ctrl->recordTicks = [this] { return ticks; };
        // The choice is copied before it is changed, so asked holds what the window proposed, not
        // the answer. The answered filter index is written back even on a cancel, which the filter
        // test relies on.
        ctrl->askRecordFile = [this](CRoomCtrlDlg::RecordFileChoice &choice) {
            asked.push_back(choice);
            choice.filterIndex = answerFilter;
            if (!answerOk)
                return FALSE;
            choice.path = choice.folder + L"\\" + choice.name + L"." + choice.ext;
            return TRUE;
        };
    }
    void TearDown() override {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, AppKey().c_str());
        ConnectedRoomFixture::TearDown();
    }
    std::wstring AppKey() const { return std::wstring(L"Software\\BrenloSoft\\") + kApp; }
    // The argument is an absolute tick count, not a step. It is set before the message goes out,
    // and SendMessage returns after the timer has been handled, so the result can be checked on
    // the next line.
    void Tick(uint32_t ms) {
        ticks = ms;
        ::SendMessageW(ctrl->m_hWnd, WM_TIMER, CRoomCtrlDlg::kAutoRecordTimer, 0);
    }
    // A timer found running is left with a period of 1000 ms, whatever it had before.
    bool TimerRunning(UINT_PTR id) {
        // Killing reports whether the timer was there; it is set again when it was.
        if (!::KillTimer(ctrl->m_hWnd, id))
            return false;
        ::SetTimer(ctrl->m_hWnd, id, 1000, nullptr);
        return true;
    }
    // The on flags of the 490 messages the server has seen, in order.
    std::vector<uint32_t> RecordStates() {
        std::vector<uint32_t> states;
        for (const standin::ServerPacket &p : server.Received())
            if (p.code == wire::CMD_CONF_RECORD && p.body.size() == 3)
                states.push_back(p.body[0]);
        return states;
    }

    uint32_t ticks = 0;
    BOOL answerOk = TRUE;
    UINT answerFilter = 1;
    std::vector<CRoomCtrlDlg::RecordFileChoice> asked;
};

TEST_F(LocalRecording, TheButtonRecordsUnderFreeNamesAndTellsTheRoom) {
    // Each turn leaves its file in the folder, which is what pushes the next turn to the next
    // suffix; the order of the names matters.
    for (const wchar_t *want : {L"202406151230.vl", L"202406151230_1.vl", L"202406151230_2.vl"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(want)));
        ::SendMessageW(ctrl->m_hWnd, WM_COMMAND, IDC_RC_RECORD, 0);
        ASSERT_EQ(conn->GetRecordState(), 1);
        EXPECT_EQ(::IsDlgButtonChecked(ctrl->m_hWnd, IDC_RC_RECORD), BST_CHECKED);
        EXPECT_EQ(ctrl->recordFileName, want);
        ::SendMessageW(ctrl->m_hWnd, WM_COMMAND, IDC_RC_RECORD, 0); // the second press ends it
        EXPECT_EQ(conn->GetRecordState(), 0);
        EXPECT_EQ(::IsDlgButtonChecked(ctrl->m_hWnd, IDC_RC_RECORD), BST_UNCHECKED);
        EXPECT_NE(::GetFileAttributesW(folder->File(want).c_str()), INVALID_FILE_ATTRIBUTES);
    }
    // Six presses but three questions: the press that stops a recording asks for no file.
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].folder, folder->Path());
    // The server receives on its own time, so the states are compared only once all six have
    // arrived.
    ASSERT_TRUE(PumpUntil([&] { return RecordStates().size() == 6; }, 3000));
    EXPECT_EQ(RecordStates(), (std::vector<uint32_t>{1, 0, 1, 0, 1, 0}));
    const std::string log = LogText();
    EXPECT_NE(log.find("202406151230_2.vl"), std::string::npos);
}

TEST_F(LocalRecording, FilterIndexChoosesTheProposedExtension) {
    answerOk = FALSE;
    const struct {
        const char *name;
        DWORD stored;
        uint32_t mp4Server;
        const wchar_t *ext;
        bool onlyPlayer;
    } rows[] = {
        {"index 0", 0, 0, L"vl", false},
        {"index 1", 1, 0, L"vl", false},
        {"index 2", 2, 0, L"wmv", false},
        {"index 3", 3, 0, L"mp4", false},
        {"server MP4 running, index 2", 2, 1, L"wmv", true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        // Written anew for each row, because the cancelled dialog of the row before has stored 3.
        ASSERT_TRUE(WriteRegDword(HKEY_CURRENT_USER, AppKey().c_str(), L"RecordFilterIndex", r.stored));
        session->mp4Recording = r.mp4Server;
        answerFilter = 3;
        ctrl->OnRecordButton();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().ext, r.ext);
        EXPECT_EQ(asked.back().filterIndex, r.stored);
        // With the server's MP4 recording on, the WMV entry leaves the filter, yet a stored index
        // of 2 still proposes the wmv extension.
        EXPECT_EQ(asked.back().filter.find(L"WMV") == std::wstring::npos, r.onlyPlayer);
        EXPECT_NE(asked.back().filter.find(L"(*.vl)"), std::wstring::npos);
        // Cancelled: nothing records, and the dialog's index is kept for next time.
        EXPECT_EQ(conn->GetRecordState(), 0);
        EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, AppKey().c_str(), L"RecordFilterIndex", 0), 3u);
    }
    session->editionCode = 11; // the second edition's player files
    ctrl->OnRecordButton();
    EXPECT_NE(asked.back().filter.find(L"(*.zt)"), std::wstring::npos);
}

TEST_F(LocalRecording, ATimedScheduleStartsAfterTheDelayAndStopsOnce) {
    // The triggers count minutes: 5 gives a start at 300,000 ms, and 30 gives a stop 1,800,000 ms
    // after that start, at tick 2,100,000. Each limit is tried one millisecond early and then
    // exactly.
    session->autoRecordSettings.startTrigger = 5;
    session->autoRecordSettings.stopTrigger = 30;
    session->confOption.SetU32(24, 1u << 12);
    ctrl->StartRecordTimer();
    Tick(299999);
    EXPECT_EQ(conn->GetRecordState(), 0);
    Tick(300000);
    ASSERT_EQ(conn->GetRecordState(), 1);
    EXPECT_EQ(ctrl->recordFileName, L"202406151230.vl");
    Tick(300000 + 1799999);
    EXPECT_EQ(conn->GetRecordState(), 1);
    Tick(300000 + 1800000);
    EXPECT_EQ(conn->GetRecordState(), 0);
    EXPECT_FALSE(TimerRunning(CRoomCtrlDlg::kAutoRecordTimer)); // the stop ended the schedule
    const std::string log = LogText();
    EXPECT_NE(log.find("has been saved"), std::string::npos);
}

TEST_F(LocalRecording, AtConferenceStartNoScheduleAndAnObserverSends544Only) {
    // With this value recording begins inside StartAutoRecord itself, with no tick needed.
    session->autoRecordSettings.startTrigger = 0xFFFF;
    session->autoRecordSettings.stopTrigger = 30;
    session->localUser.userLevel = 4; // an observer
    ctrl->StartAutoRecord();
    ASSERT_EQ(conn->GetRecordState(), 1);
    EXPECT_FALSE(TimerRunning(CRoomCtrlDlg::kAutoRecordTimer));
    ctrl->OnRecordEnd(4032);
    // Waiting for the 544 first keeps the zero count below from passing merely because nothing had
    // arrived yet.
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_OBSERVER_RECORD, 3000));
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_RECORD), 0u);
}

TEST_F(LocalRecording, APresetOutsideTheSaveFolderIsRefusedWithTheFailureText) {
    session->autoRecordSettings.startTrigger = 0xFFFF;
    // Joined to the save folder, this name would put the file one level above it.
    session->autoRecordSettings.fileName = L"..\\escaped";
    session->autoRecordSettings.fileExt = L"vl";
    ctrl->StartAutoRecord();
    EXPECT_EQ(conn->GetRecordState(), 0);
    const std::string log = LogText();
    EXPECT_NE(log.find("preset record path refused"), std::string::npos);
    // Pins the wording behind the text ID, so the log search below is known to look for that same
    // text.
    EXPECT_EQ(session->LoadText(L"IDS_RECORD_END_FA"), L"The recording could not be written.");
    EXPECT_NE(log.find("[CMD_CONF_RECORD] The recording could not be written."), std::string::npos);
}

} // namespace

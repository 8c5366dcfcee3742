// The room's voice side over the stand-in engine: the saved devices matched against device
// tables, the failure table of the engine's start, the talk wish across a lost permission and
// the audio status, the automatic microphone level on a fake sound card, and level reports from
// the engine's threads reaching the participant list and the video grid.
#include "FakeMixer.h"
#include "RoomFixture.h"

#include "media/AudioDevices.h"
#include "media/Player.h"
#include "media/RoomVideoViewDlg.h"
#include "net/RegistryHelpers.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "people/RoomUserListDlg.h"

#include <commctrl.h>

using roomtest::RoomFixture;
using roomtest::RoomSession;

namespace {

constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";

// The device tables the room's audio start sees.
std::vector<std::wstring> g_microphones;
std::vector<SpeakerDevice> g_speakers;
// The lambdas read the globals when they are called and return copies, so the tables can be
// refilled after the functions are installed.
const AudioDeviceApi kFakeDevices = {[] { return g_microphones; }, [] { return g_speakers; }};

// The first three fields reappear in the journal as zero-padded hex, for example
// b0b0b0b0-000b-000b for the second one, which is how the tests tell which speaker the engine was
// given.
const GUID kSpeakerA = {0xA0A0A0A0, 0xA, 0xA, {1, 1, 1, 1, 1, 1, 1, 1}};
const GUID kSpeakerB = {0xB0B0B0B0, 0xB, 0xB, {2, 2, 2, 2, 2, 2, 2, 2}};

DWORD g_now = 0;
// Has the signature of GetTickCount, so a room can take it as its clock and a test can set the
// time through g_now.
DWORD WINAPI FakeTick() {
    return g_now;
}

// Gives each test known device tables and a journal of the engine's calls. SetUp runs after the
// base fixture's, and TearDown takes its own hooks out before the base fixture is torn down.
class RoomVoice : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        ::SetEnvironmentVariableW(L"VOBRENLO_JOURNAL", journalPath.c_str());
        SetAudioDeviceApi(&kFakeDevices);
        // The first two names are equal once the blanks are trimmed, yet the second still uses up
        // a number, so USB Array stays at index 2. The speaker table starts with an entry without
        // a GUID, which the room's list leaves out.
        g_microphones = {L"Headset", L" Headset ", L"USB Array"};
        g_speakers = {{false, {}, L"Primary Sound Driver"},
                      {true, kSpeakerA, L"Speakers A"},
                      {true, kSpeakerB, L" Speakers B"}};
    }
    void TearDown() override {
        SetAudioDeviceApi(nullptr);
        ::SetEnvironmentVariableW(L"VOBRENLO_JOURNAL", nullptr);
        ::SetEnvironmentVariableW(L"VOBRENLO_INIT_ERROR", nullptr);
        // The error code is removed above even if a test has already done so: an ASSERT that fails
        // halfway returns early and would otherwise pass its failure on to the next test.
        RoomFixture::TearDown();
    }
    // Reads the file afresh on each call; the text covers all engine starts of the test so far,
    // not just the latest.
    std::string Journal() const { return testsupport::ReadFileBytes(journalPath); }
    // The control window's audio start on its own, with the saved names given.
    std::unique_ptr<CRoomCtrlDlg> Start(const wchar_t *mic, const wchar_t *speaker) {
        WriteRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceMicName", mic);
        WriteRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceSpkName", speaker);
        auto room = std::make_unique<CRoomCtrlDlg>(nullptr);
        // Only the audio start runs, as no window is created. The 5 is the user number that the
        // journal shows as user=5.
        EXPECT_TRUE(room->InitAudioDevices(5));
        return room;
    }
    static std::wstring Saved(const wchar_t *name) {
        // The default differs from the device names used here, so a value that is absent cannot
        // pass for a saved one.
        return ReadRegString(HKEY_CURRENT_USER, kCommonKey, name, L"(none)");
    }

    // As members, the guards are constructed before SetUp and destroyed after TearDown, so they
    // enclose each write that Start makes to these two values.
    testsupport::RegistryValueGuard micGuard{HKEY_CURRENT_USER, kCommonKey, L"DeviceMicName"};
    testsupport::RegistryValueGuard speakerGuard{HKEY_CURRENT_USER, kCommonKey, L"DeviceSpkName"};
    testsupport::TempFolder journalFolder;
    // Has to stay below journalFolder: members are initialized in the order of their declaration,
    // and this one uses the folder.
    std::wstring journalPath = journalFolder.File(L"voice.journal");
};

} // namespace

// Names are compared with outer blanks trimmed on both sides: a saved " USB Array" finds "USB
// Array", and a saved "Speakers B" finds " Speakers B". The rows then check the index or GUID
// chosen and what is left in the registry.
TEST_F(RoomVoice, SavedDevicesAreMatchedAgainstTheDeviceTables) {
    const struct {
        const wchar_t *mic, *speaker;
        uint16_t level;
        int32_t micIndex;
        // Counted without the primary entry, so Speakers B is third in the table but at position
        // 1.
        uint32_t speakerPosition;
        const GUID *guid;
        // A match leaves the saved text exactly as it was, including the leading blank of " USB
        // Array". Only a failed match rewrites it.
        const wchar_t *savedMic, *savedSpeaker; // afterwards
    } rows[] = {
        // Equal names: the first device of a name is the only one; later names keep their number.
        {L"Headset", L"Speakers B", 1, 0, 1, &kSpeakerB, L"Headset", L"Speakers B"},
        {L" USB Array", L"Speakers A", 1, 2, 0, &kSpeakerA, L" USB Array", L"Speakers A"},
        // No match: the wave mapper and the default speaker this time, the first names saved.
        {L"Gone", L"Gone too", 1, -1, 0, nullptr, L"Headset", L"Speakers A"},
        // An observer has no microphone and keeps the saved name.
        {L"Gone", L"Speakers B", 4, -2, 1, &kSpeakerB, L"Gone", L"Speakers B"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.micIndex);
        session->localUser.userLevel = r.level;
        auto room = Start(r.mic, r.speaker);
        EXPECT_EQ(room->micIndex, r.micIndex);
        EXPECT_EQ(room->speakerPosition, r.speakerPosition);
        if (r.guid) {
            ASSERT_NE(room->speakerGuid, nullptr);
            EXPECT_TRUE(::IsEqualGUID(*room->speakerGuid, *r.guid));
        } else {
            // In the row without a match the position is 0, the same as for Speakers A, but the
            // GUID stays null. Position alone does not tell a matched first speaker from the
            // default one.
            EXPECT_EQ(room->speakerGuid, nullptr);
        }
        EXPECT_EQ(room->speakerList.front(), L"Speakers A"); // the primary entry never counts
        EXPECT_EQ(Saved(L"DeviceMicName"), r.savedMic);
        EXPECT_EQ(Saved(L"DeviceSpkName"), r.savedSpeaker);
        EXPECT_EQ(room->voiceInitResult, 1);
    }
    // The starts below expect microphone 0, which the observer level left by the last row would
    // not give.
    session->localUser.userLevel = 1;
    // What the engine was given, in order; the rewritten name matches at the next start.
    const std::string journal = Journal();
    EXPECT_NE(journal.find("InitVoice user=5 mic=0 speaker=b0b0b0b0-000b-000b"), std::string::npos);
    EXPECT_NE(journal.find("InitVoice user=5 mic=2 speaker=a0a0a0a0-000a-000a"), std::string::npos);
    EXPECT_NE(journal.find("InitVoice user=5 mic=-1 speaker=null"), std::string::npos);
    EXPECT_NE(journal.find("InitVoice user=5 mic=-2 speaker=b0b0b0b0"), std::string::npos);
    WriteRegString(HKEY_CURRENT_USER, kCommonKey, L"DeviceMicName", L"Gone");
    auto first = Start(L"Gone", L"Gone too");
    first.reset();
    // Built directly because Start would write the names again. This start reads what the
    // unmatched one saved, so it now gets index 0 and the GUID of Speakers A in place of -1 and
    // null.
    auto again = std::make_unique<CRoomCtrlDlg>(nullptr);
    ASSERT_TRUE(again->InitAudioDevices(5));
    EXPECT_EQ(again->micIndex, 0);
    EXPECT_EQ(again->speakerPosition, 0u);
    ASSERT_NE(again->speakerGuid, nullptr);
    EXPECT_TRUE(::IsEqualGUID(*again->speakerGuid, kSpeakerA));
}

TEST_F(RoomVoice, AFailedStartDisablesTheFailedSideAndSaysSo) {
    const struct {
        const wchar_t *code;
        // An empty list stands for four zeros, so the first row expects mute images that were not
        // set by the failure.
        std::array<UINT, 4> talk, mute;
        BOOL micSlider, speakerSide;
        const char *line;
    } rows[] = {
        {L"100000",
         {224, 224, 224, 224},
         {},
         FALSE,
         TRUE,
         "[Audio init Failed] The microphone could not be started. (100000)"},
        {L"100001",
         {217, 218, 219, 220},
         {216, 216, 216, 216},
         TRUE,
         FALSE,
         "[Audio init Failed] The speaker could not be started. (100001)"},
        {L"100002",
         {224, 224, 224, 224},
         {216, 216, 216, 216},
         FALSE,
         FALSE,
         "[Audio init Failed] Neither the microphone nor the speaker could be started. (100002)"},
    };
    CRoomTxtChatDlg chat(nullptr);
    session->txtChat = &chat;
    // Holds the windows until all rows have run, so that they can be destroyed in one place,
    // before the chat.
    std::vector<std::unique_ptr<CRoomCtrlDlg>> rooms;
    for (const auto &r : rows) {
        ::SetEnvironmentVariableW(L"VOBRENLO_INIT_ERROR", r.code);
        auto room = std::make_unique<CRoomCtrlDlg>(&session->host);
        ASSERT_TRUE(room->Create());
        EXPECT_EQ(room->voiceInitResult, 0);
        EXPECT_EQ(room->talkImages, r.talk) << r.line;
        EXPECT_EQ(room->muteImages, r.mute) << r.line;
        EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(room->m_hWnd, IDC_RC_MICSLIDER)), r.micSlider) << r.line;
        EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(room->m_hWnd, IDC_RC_SPEAKERSLIDER)), r.speakerSide)
            << r.line;
        EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(room->m_hWnd, IDC_RC_SPEAKERMUTE)), r.speakerSide) << r.line;
        // Talking needs the microphone; received voice needs the speaker.
        EXPECT_EQ(room->SetTalk(TRUE, FALSE), r.micSlider) << r.line;
        // With code 100001 the microphone works and talking really began, so it is stopped before
        // the next row.
        room->SetTalk(FALSE, FALSE);
        rooms.push_back(std::move(room));
    }
    ::SetEnvironmentVariableW(L"VOBRENLO_INIT_ERROR", nullptr);
    rooms.clear();
    // Cleared only after the windows are gone and before chat, a local, goes out of scope.
    session->txtChat = nullptr;
    // Each failure is an error line of the chat (kind 1: the text in brackets).
    EXPECT_EQ(chat.chatText, L"[" + session->LoadText(L"IDS_CANT_VOICEINIT_MIC") + L"]\r\n[" +
                                 session->LoadText(L"IDS_CANT_VOICEINIT_SPEAKER") + L"]\r\n[" +
                                 session->LoadText(L"IDS_CANT_VOICEINIT_BOTH") + L"]\r\n");
    // The log line ends with the engine's code; the chat line is the session's text with nothing
    // added but the brackets.
    const std::string log = LogText();
    for (const auto &r : rows)
        EXPECT_NE(log.find(r.line), std::string::npos) << r.line;
}

TEST_F(RoomVoice, TheTalkWishOutlastsALostPermissionAndTheStatusFollows) {
    uint8_t status[13] = {};
    {
        CRoomCtrlDlg notStarted(nullptr);
        // The filler shows which bytes GetAudioStatus writes: 6 to 11 become zero for a room that
        // was not started, while byte 12 keeps 0xEE.
        std::fill(std::begin(status), std::end(status), 0xEE);
        notStarted.GetAudioStatus(status);
        EXPECT_EQ(std::vector<uint8_t>(status + 6, status + 12), std::vector<uint8_t>(6, 0));
        EXPECT_EQ(status[12], 0xEE);
    }
    CreateRoom();
    ASSERT_EQ(ctrl->voiceInitResult, 1);
    ctrl->talkWish = TRUE;
    // No SetTalk is needed here: granting the right while the wish is set starts the talking.
    ctrl->SetTalkAllowed(TRUE, TRUE, FALSE);
    ASSERT_TRUE(ctrl->talking);
    ctrl->GetAudioStatus(status);
    EXPECT_EQ(status[9], 2);
    EXPECT_EQ(status[10], 3);

    // The chief takes the right away: talking stops, the wish stays.
    ctrl->talkWish = FALSE;
    // The wish was cleared by hand just above, so the TRUE found afterwards comes from this call,
    // which notes that talking was on when the right was withdrawn.
    ctrl->SetTalkAllowed(FALSE, FALSE, FALSE);
    EXPECT_FALSE(ctrl->talking);
    EXPECT_TRUE(ctrl->talkWish);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(ctrl->m_hWnd, IDC_RC_TALK)));
    ctrl->GetAudioStatus(status);
    EXPECT_EQ(status[9], 1);
    // A remote "talk on" while not allowed changes nothing.
    std::array<uint8_t, 13> remote{};
    // The remote setting uses the same byte positions as the status; the 2 in byte 9 is the value
    // the status showed while talking.
    remote[6] = 50;
    remote[7] = 50;
    remote[9] = 2;
    ctrl->ApplyRemoteAudioSetting(remote);
    EXPECT_FALSE(ctrl->talking);
    // The right comes back: talking resumes.
    ctrl->SetTalkAllowed(TRUE, FALSE, FALSE);
    // Nobody called SetTalk in between; the wish kept at the withdrawal is what starts the talking
    // again.
    EXPECT_TRUE(ctrl->talking);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(ctrl->m_hWnd, IDC_RC_TALK)));
    ctrl->SetTalk(FALSE, FALSE);
    const std::string journal = Journal();
    const size_t first = journal.find("TalkStart");
    ASSERT_NE(first, std::string::npos);
    // Requires start, stop, start in that order. If the stop were absent, the outer search would
    // begin at npos, find nothing and fail the check.
    EXPECT_NE(journal.find("TalkStart", journal.find("TalkStop", first)), std::string::npos);

    // With a failed speaker the microphone's side is reported, boost 0 as the engine failed.
    DestroyRoomCtrl();
    ::SetEnvironmentVariableW(L"VOBRENLO_INIT_ERROR", L"100001");
    // The engine meets the error code while the room is being created, so the variable is set
    // before this call and can be removed right after it. The old control has to be destroyed
    // first to get a new start.
    CreateRoom();
    ::SetEnvironmentVariableW(L"VOBRENLO_INIT_ERROR", nullptr);
    ctrl->GetAudioStatus(status);
    EXPECT_EQ(status[6], 50);
    EXPECT_EQ(status[7], 0);
    EXPECT_EQ(status[8], 0);
    // A third value of byte 9, beside the 2 seen while talking and the 1 seen without the right to
    // talk.
    EXPECT_EQ(status[9], 3);
    EXPECT_EQ(status[10], 0);
    EXPECT_EQ(status[11], 0);
}

// Feeds timed level reports to AdjustMicLevel and reads the resulting recording volume from the
// fake card. Ten reports of at most 40 in a row within 3 seconds raise it by 2 percent, a single
// one above 90 lowers it by 2, and the levels between do neither.
TEST_F(RoomVoice, TheAutomaticLevelFollowsTheOwnReportsOnTheRecordingVolume) {
    session->myChannel = 2;
    const struct {
        const char *name;
        DWORD start;                                 // microphone volume, percent
        // Left empty where the reports are generated in series below; the loop takes this list
        // only if the row's series is empty.
        std::vector<std::pair<DWORD, WORD>> reports; // (ms since the first, level)
        // The lower limit is tested before the step, not after it: 51 is still above 50 and drops
        // to 49, while 50 stays where it is.
        DWORD expected;
    } rows[] = {
        {"ten reports of 40 within 3 s raise by 2", 60, {}, 62},
        {"41 restarts the count", 60, {}, 60},
        {"90 neither lowers nor counts", 60, {{0, 90}}, 60},
        {"91 lowers by 2", 60, {{0, 91}}, 58},
        {"at 50 a loud report writes 50 again", 50, {{0, 91}}, 50},
        {"at 51 it becomes 49", 51, {{0, 91}}, 49},
        {"ten low reports spread over more than 3 s do not raise", 60, {}, 60},
        {"the raise stops at 100", 99, {}, 100},
        {"another channel changes nothing", 60, {}, 60},
    };
    // Indexed like rows, so a row inserted or moved above means changing the numbers used here and
    // the test for row 8 below.
    std::vector<std::vector<std::pair<DWORD, WORD>>> series(std::size(rows));
    for (DWORD i = 0; i < 10; ++i) {
        // The tenth report comes at 9 * 250 = 2250 ms, inside the 3 seconds. With the 400 ms steps
        // of series 6 it comes at 3600 ms, too late to raise.
        series[0].push_back({i * 250, 40});
        series[6].push_back({i * 400, 20});
        series[7].push_back({i * 100, 5});
        series[8].push_back({i * 100, 30});
    }
    for (DWORD i = 0; i < 9; ++i)
        series[1].push_back({i * 100, 40});
    // Nine low reports precede this one and one follows it. Without the restart that last report
    // would be the tenth and raise the volume to 62.
    series[1].push_back({1000, 41});
    series[1].push_back({1100, 40});
    for (size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(rows[r].name);
        fakemixer::Installed card(fakemixer::SoundCard());
        // One percent is 655 units on the card, so 60 is written as 39300 and the top is 65500.
        // Starting at 99, a raise by 2 would give 101 and is cut to 100.
        card.table.Find(22)->values = {rows[r].start * 655};
        // A new room for each row starts with no low reports counted, which also allows the clock
        // to jump back to 100000.
        CRoomCtrlDlg room(nullptr);
        room.autoLevel = TRUE;
        room.voiceTick = &FakeTick;
        const auto &reports = series[r].empty() ? rows[r].reports : series[r];
        for (const auto &[at, level] : reports) {
            g_now = 100000 + at;
            // Row 8 repeats a pattern that would raise the volume, but under channel 3 while the
            // own channel is 2.
            room.AdjustMicLevel(r == 8 ? 3 : 2, level);
        }
        EXPECT_EQ(card.table.Find(22)->values, std::vector<DWORD>{rows[r].expected * 655});
    }
}

TEST_F(RoomVoice, LevelsFromTheEnginesThreadsReachTheListAndTheGrid) {
    session->localUser.userIndex = 5;
    session->myChannel = 2;
    CRoomUserInfo users;
    // The engine names users by index while list and grid go by channel. This table links the two:
    // index 5 is channel 2, the own one, and index 7 is channel 3.
    for (const auto &[channel, index] : {std::pair<uint16_t, uint16_t>{2, 5}, {3, 7}}) {
        S_ROOMUSERINFO user;
        user.channel = channel;
        user.userIndex = index;
        ASSERT_TRUE(users.Add(user));
    }
    CRoomUserListDlg list(nullptr);
    list.AddUserRow(L"me", L"Me", 2, 0, TRUE, FALSE, 1, 0);
    list.AddUserRow(L"kim", L"Kim", 3, 0, TRUE, FALSE, 1, 0);
    CreateRoom();
    CRoomVideoViewDlg grid(frame.get());
    ASSERT_TRUE(grid.Create(CRoomVideoViewDlg::kTemplate, nullptr));
    // From here the session points to locals of this test, while the room control belongs to the
    // fixture and outlives them. Hence the clearing at the end.
    session->roomUsers = &users;
    session->userList = &list;
    session->videoView = &grid;
    session->inRoom = 1;
    session->roomReady = 1;

    ASSERT_TRUE(ctrl->SetTalk(TRUE, FALSE));
    // The 7 after the four letters is the speaking user's index, which leads through the user
    // table to channel 3 and so to Kim's row.
    std::vector<BYTE> heard = {'V', 'O', 'B', 'R', 7, 0, 1, 0, 0, 0};
    heard.resize(36, 0);
    ctrl->OnRecvVoice(heard.data(), static_cast<WORD>(heard.size()));
    // The stand-in reports 60 for the talking user and 50 for a user it heard.
    EXPECT_TRUE(PumpUntil(
        [&] { return list.rows[0].speakingLevel == 60 && list.rows[1].speakingLevel == 50; }, 5000));
    // Checked without a further wait, so the grid must have its levels by the time the list shows
    // them.
    EXPECT_EQ(grid.VoiceLevel(2), 60);
    EXPECT_EQ(grid.VoiceLevel(3), 50);

    // Muted, the grid is cleared and only the own level goes on.
    ctrl->SetSpeakerOn(FALSE);
    EXPECT_TRUE(ctrl->speakerMuted);
    EXPECT_EQ(grid.VoiceLevel(2), 0);
    // Reset by hand so that the 60 awaited next can only come from a report made after muting, not
    // from the one already shown.
    list.rows[0].speakingLevel = 0;
    EXPECT_TRUE(PumpUntil([&] { return list.rows[0].speakingLevel == 60; }, 5000));
    // By now a new own report has been handled, and the other user's cell is still clear.
    EXPECT_EQ(grid.VoiceLevel(3), 0);
    // Talking stops before the pointers are cleared, since the level reports reach the list and
    // the grid through the session.
    ctrl->SetTalk(FALSE, FALSE);
    session->videoView = nullptr;
    session->userList = nullptr;
    session->roomUsers = nullptr;
    session->inRoom = 0;
}

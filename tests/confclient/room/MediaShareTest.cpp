// The media-share pane in-process: its tool bar's buttons, sliders and keys as media commands to
// the sender window, and the sender's commands on the stand-in video control, with the state
// going to the in-process server as 564 and 566.
#include "ConnectedRoomFixture.h"

#include "media/SVideoDlg.h"
#include "people/RoomUserInfo.h"
#include "room/MediaShareToolDlg.h"
#include "room/RoomMediaShareViewDlg.h"
#include "net/wire/WireBytes.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using roomtest::ConnectedRoomFixture;

struct Command {
    WPARAM code;
    LPARAM lParam;
    bool operator==(const Command &) const = default;
};
std::vector<Command> g_commands;

// Keeps every media command the sender window gets and lets it through.
LRESULT CALLBACK RecordCommands(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == CMediaShareToolDlg::kMediaShareCmd)
        g_commands.push_back({wParam, wParam == 3 ? 0 : lParam});
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

class MediaShareTest : public ConnectedRoomFixture {
protected:
    void SetUp() override {
        ConnectedRoomFixture::SetUp();
        ASSERT_HRESULT_SUCCEEDED(
            testsupport::CallLibraryEntry(testsupport::BinFolder() + L"\\BLVideoU.ocx", "DllRegisterServer"));
        CreateRoom();
        users = std::make_unique<CRoomUserInfo>();
        session->roomUsers = users.get();
        session->inRoom = 1;
        session->localUser.userIndex = 11;
        session->myChannel = 0;
        session->chiefChannel = 0; // the chief has the media-share right
        session->roomUserCount = 1;
        session->confOption.SetU8(46, 3);
        pane = std::make_unique<CRoomMediaShareViewDlg>(frame.get());
        ASSERT_TRUE(pane->Create());
        ASSERT_TRUE(pane->CreateChildren()) << LogText();
        bar = pane->toolBar;
        ASSERT_NE(bar->m_hWnd, nullptr);
        ASSERT_NE(pane->sender, nullptr);
        ASSERT_NE(pane->sender->m_hWnd, nullptr);
        g_commands.clear();
        ::SetWindowSubclass(pane->sender->m_hWnd, &RecordCommands, 1, 0);
    }
    void TearDown() override {
        if (pane && pane->sender && pane->sender->m_hWnd)
            ::RemoveWindowSubclass(pane->sender->m_hWnd, &RecordCommands, 1);
        pane.reset();
        session->roomUsers = nullptr;
        users.reset();
        ConnectedRoomFixture::TearDown();
    }
    void Press(UINT id) { ::SendMessageW(bar->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    std::vector<Command> Codes() {
        PumpUntil([] { return false; }, 50); // posted commands land
        std::vector<Command> codes;
        for (const Command &c : g_commands)
            if (c.code != 8) // the sender's own refresh notices are not commands
                codes.push_back(c);
        g_commands.clear();
        return codes;
    }
    std::unique_ptr<CRoomUserInfo> users;
    std::unique_ptr<CRoomMediaShareViewDlg> pane;
    CMediaShareToolDlg *bar = nullptr;
};

// Without the media-share right the buttons look usable and ignore input; with it each button,
// slider release and key becomes one media command.
TEST_F(MediaShareTest, ToolBarTurnsInputIntoMediaCommands) {
    session->chiefChannel = 5;
    bar->UpdateControls();
    for (UINT id : {IDC_MS_OPEN, IDC_MS_PLAY, IDC_MS_PAUSE, IDC_MS_STOP})
        Press(id);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(bar->m_hWnd, IDC_MS_STOP)));
    EXPECT_EQ(Codes(), std::vector<Command>{});

    session->chiefChannel = 0;
    session->mediaShare.SetText(8, 260, u"clip.avi"); // the local user shares a file
    session->mediaShare.SetU16(4, 11);
    bar->UpdateControls();
    // Alone in the room, Play does not switch sending on; with a second participant it does.
    pane->sender->EnableSending(FALSE);
    Press(IDC_MS_PLAY);
    EXPECT_FALSE(pane->sender->sending);
    session->roomUserCount = 2;
    Press(IDC_MS_PLAY);
    EXPECT_TRUE(pane->sender->sending);
    Press(IDC_MS_PAUSE);
    Press(IDC_MS_STOP);
    EXPECT_EQ(Codes(), (std::vector<Command>{{2, 0}, {2, 0}, {1, 0}, {0, 0}}));

    // A drag of the seek slider is sent once, at the release.
    bar->seekSlider.SetRange(0, 600, FALSE);
    bar->seekSlider.SetPos(42);
    for (int i = 0; i < 3; ++i)
        ::SendMessageW(bar->m_hWnd, CBitmapSlider::kMsgMoving, IDC_MS_SEEK, 40 + i);
    ::SendMessageW(bar->m_hWnd, CBitmapSlider::kMsgMoved, IDC_MS_SEEK, 42);
    EXPECT_EQ(Codes(), (std::vector<Command>{{4, MAKELPARAM(0, 42)}}));

    // Volume steps from the slider, sent with the thumb released; bitrate index 10 is ignored.
    bar->volumeSlider.SetPos(95);
    EXPECT_EQ(bar->SetVolume(CMediaShareToolDlg::kOneStep, TRUE), 100);
    bar->volumeSlider.SetPos(5);
    EXPECT_EQ(bar->SetVolume(CMediaShareToolDlg::kOneStep, FALSE), 0);
    bar->bitrates = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
    bar->SelectBitrate(10);
    EXPECT_EQ(bar->bitrateIndex, 0);
    pane->SelectBitrate(3);
    EXPECT_EQ(pane->GetBitrate(), 400);
    // The Tool menu's previous, next and mute.
    pane->OnMediaCommand(IDM_RC_MEDIA_PREVIOUS);
    pane->OnMediaCommand(IDM_RC_MEDIA_NEXT);
    pane->OnMediaCommand(IDM_RC_MEDIA_MUTE);
    EXPECT_TRUE(bar->muted);
    // The bitrate is posted, the others sent.
    EXPECT_EQ(Codes(),
              (std::vector<Command>{
                  {6, MAKELPARAM(100, 1)}, {6, MAKELPARAM(0, 1)}, {11, 1}, {11, 2}, {5, 1}, {7, 400}}));
}

// The bar's bitrate menu gives the tool bar its table in menu order with the page's default
// current; a choice from the menu reaches the sender as code 7 with that bitrate.
TEST_F(MediaShareTest, TheBarsBitrateMenuFillsTheTableAndChoosesFromIt) {
    session->mediaShareView = pane.get();
    session->mediaShareBitrate.values = {512, 256, 1024};
    const HMENU parent = ::CreatePopupMenu();
    ctrl->BuildMediaShareBitrateMenu(parent);
    EXPECT_EQ(pane->GetBitrateIndex(), 1);
    EXPECT_EQ(pane->GetBitrate(), 512);
    EXPECT_EQ((std::vector<uint16_t>(bar->bitrates.begin(), bar->bitrates.begin() + 4)),
              (std::vector<uint16_t>{256, 512, 1024, 0}));
    ctrl->OnToolMenuCommand(32953); // chosen from the Tool popup
    EXPECT_EQ(pane->GetBitrate(), 1024);
    EXPECT_EQ(Codes(), (std::vector<Command>{{7, 1024}}));
    ::DestroyMenu(parent);
    session->mediaShareView = nullptr;
}

// The Tool menu's frame-rate and send-size items set the sender's limits, which its encoder
// takes at once; the page's defaults are the limits from the start. Another user's running share
// and player mode refuse the choice, and the Tool button greys the items then.
TEST_F(MediaShareTest, FrameRateAndSendSizeChoicesReachTheSendersEncoder) {
    session->mediaShareView = pane.get();
    session->mediaShareMaxFps = {15, {5, 15, 30, 0}};
    session->mediaShareMaxSize = {720, {480, 720, 0}};
    const HMENU parent = ::CreatePopupMenu();
    ctrl->BuildMediaShareFpsMenu(parent);
    ctrl->BuildMediaShareSizeMenu(parent);
    CSVideoDlg &sender = *pane->sender;
    EXPECT_EQ(pane->GetFrameRateLimit(), 15);
    EXPECT_EQ(pane->GetSendSizeLimit(), 720);

    // The stand-in plays any file at 25 fps; the page's limit holds from the opening on.
    const std::wstring path = folder->File(L"film.avi");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, "a pretend film"));
    ASSERT_EQ(::SendMessageW(sender.m_hWnd, 0xFD6, 3, reinterpret_cast<LPARAM>(path.c_str())), 1)
        << LogText();
    EXPECT_EQ(sender.MainEncoder().FrameRate(), 15);
    // Taken as a 1280 x 720 film, so that the send heights apply.
    sender.mediaInfo[3] = 1280;
    sender.mediaInfo[4] = 720;

    struct Row {
        UINT id;
        int fps, width, height; // the encoder's after the choice
    } rows[] = {
        {32996, 5, 1280, 720}, {32998, 25, 1280, 720}, // 30 is above the film's own 25
        {33000, 25, 864, 480},                         // 853 wide, kept in whole blocks of 16
        {32997, 15, 864, 480}, {32999, 15, 1280, 720}, {32995, 25, 1280, 720}, {33001, 25, 1280, 720},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        ctrl->OnToolMenuCommand(row.id);
        EXPECT_EQ(sender.MainEncoder().FrameRate(), row.fps);
        EXPECT_EQ(sender.MainEncoder().Width(), row.width);
        EXPECT_EQ(sender.MainEncoder().Height(), row.height);
        EXPECT_TRUE(MenuChecked(row.id < 32999 ? ctrl->fpsMenu : ctrl->sendSizeMenu, row.id));
    }
    // A bitrate change later keeps the frame rate chosen last.
    ctrl->OnToolMenuCommand(32996);
    ::SendMessageW(sender.m_hWnd, 0xFD6, 7, 300);
    EXPECT_EQ(sender.MainEncoder().FrameRate(), 5);

    // Another user plays a file: the choice is refused, and the Tool button greys the items.
    session->mediaShare.SetU16(4, 12);
    session->mediaShare.SetU32(0, 8);
    ctrl->OnToolMenuCommand(32998);
    EXPECT_EQ(sender.mediaMaxFps, 5);
    // The popup tracked by the button is closed at once; its items' states are set before it opens.
    const UINT_PTR closer = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ::EndMenu(); });
    ctrl->OnMenuCommand(IDC_RC_TOOLMENU);
    ::KillTimer(nullptr, closer);
    EXPECT_FALSE(MenuEnabled(ctrl->fpsMenu, 32996));
    EXPECT_FALSE(MenuEnabled(ctrl->sendSizeMenu, 33001));
    // The own share again: enabled, checked at the sender's limits.
    session->mediaShare.SetU16(4, 11);
    const UINT_PTR again = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ::EndMenu(); });
    ctrl->OnMenuCommand(IDC_RC_TOOLMENU);
    ::KillTimer(nullptr, again);
    EXPECT_TRUE(MenuEnabled(ctrl->fpsMenu, 32996));
    EXPECT_TRUE(MenuChecked(ctrl->fpsMenu, 32996));
    EXPECT_FALSE(MenuChecked(ctrl->fpsMenu, 32998));
    EXPECT_TRUE(MenuChecked(ctrl->sendSizeMenu, 33001));
    session->playerMode = 1;
    ctrl->OnToolMenuCommand(32998);
    EXPECT_EQ(sender.mediaMaxFps, 5);
    session->playerMode = 0;
    ::DestroyMenu(parent);
    session->mediaShareView = nullptr;
}

// Title and time in black in the default face, weight 500.
TEST_F(MediaShareTest, TitleAndTimeUseTheDefaultFace) {
    for (UINT id : {IDC_MS_TITLE, IDC_MS_TIME}) {
        LOGFONTW font{};
        const HWND text = ::GetDlgItem(bar->m_hWnd, static_cast<int>(id));
        ASSERT_NE(
            ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(text, WM_GETFONT, 0, 0)), sizeof font, &font), 0);
        EXPECT_EQ(font.lfWeight, 500);
        EXPECT_STREQ(font.lfFaceName, session->LoadText(L"IDS_DEFAULT_FONT").c_str());
    }
}

TEST(MediaShareTime, TimesShowAsHoursMinutesSeconds) {
    struct Row {
        uint32_t seconds;
        const wchar_t *text;
    } rows[] = {{0, L"00:00:00"}, {3725, L"01:02:05"}, {65535, L"18:12:15"}};
    for (const Row &row : rows)
        EXPECT_EQ(CMediaShareToolDlg::FormatTime(row.seconds), row.text) << row.seconds;
}

// Dropped files: audio extensions for every policy but 0, video ones only for policy 3.
TEST(MediaShareTime, DroppedFilesFollowTheRoomsPolicy) {
    struct Row {
        const wchar_t *path;
        uint32_t policy;
        bool allowed;
    } rows[] = {{L"C:\\a\\song.MP3", 1, true},   {L"C:\\a\\clip.avi", 2, false},
                {L"C:\\a\\clip.avi", 3, true},   {L"C:\\a\\song.mp3", 0, false},
                {L"C:\\a\\notes.txt", 3, false}, {L"C:\\a\\mp3", 3, false}};
    for (const Row &row : rows)
        EXPECT_EQ(CMediaShareToolDlg::ExtensionAllowed(row.path, row.policy), row.allowed) << row.policy;
}

// Open, play, pause, seek and stop on the sender: the stand-in control journals the media calls,
// the server gets the record (564) and every state (566).
TEST_F(MediaShareTest, SenderDrivesTheControlAndTellsTheServer) {
    Connect(0, 3);
    session->roomUserCount = 2;
    const std::wstring path = folder->File(L"clip.avi");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, "not really a film"));
    CSVideoDlg &sender = *pane->sender;
    sender.SendControl().CallVoid(0x6001);
    const HWND window = sender.m_hWnd;
    EXPECT_EQ(::SendMessageW(window, 0xFD6, 3, reinterpret_cast<LPARAM>(path.c_str())), 1);
    standin::ServerPacket record;
    ASSERT_TRUE(server.WaitForPacket(564, 5000, &record));
    ASSERT_EQ(record.body.size(), 532u);
    EXPECT_EQ(wire::LoadLE16(record.body.data() + 4), 11);
    EXPECT_EQ(wire::LoadLE16(record.body.data() + 6), 1);
    EXPECT_EQ(standin::TextField(record.body, 8, 260), u"clip.avi");
    EXPECT_EQ(wire::LoadLE32(record.body.data() + 528) & 1u, 1u); // the file has video

    struct Step {
        WPARAM code;
        LPARAM lParam;
        uint32_t state; // bits 0..3 of the state sent
    } steps[] = {{2, 0, 8}, {1, 0, 4}, {4, MAKELPARAM(0, 3), 4 | 1}, {0, 0, 0}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.code);
        server.ClearReceived();
        ::SendMessageW(window, 0xFD6, step.code, step.lParam);
        standin::ServerPacket state;
        ASSERT_TRUE(server.WaitForPacket(566, 5000, &state));
        ASSERT_EQ(state.body.size(), 4u);
        EXPECT_EQ(wire::LoadLE32(state.body.data()) & 0xFu, step.state);
    }
    const std::wstring journal = sender.SendControl().CallString(0x6000);
    for (const wchar_t *call : {L"17:", L"23:", L"24:", L"18:", L"25:"})
        EXPECT_NE(journal.find(call), std::wstring::npos) << call;
    EXPECT_EQ(session->mediaShare.U32(0) & 0xCu, 0u);
}

} // namespace

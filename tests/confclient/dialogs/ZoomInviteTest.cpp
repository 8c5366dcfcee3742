// The zoom input window and the invitation notice, each with a recording owner or session.
#include "ConfServer.h"
#include "DialogsFixture.h"

#include "net/ConnectionHost.h"
#include "net/VLInterface.h"
#include "net/wire/ProtocolCodes.h"
#include "net/wire/SenderBodies.h"
#include "shell/InputDlg.h"
#include "shell/InviteNoticeDlg.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace dialogstest;

namespace {

// Records each SetZoomCheck call and keeps track of the one open input window. OnZoomInputGone
// sets open to null, so a non-null open means that the window still exists; TearDown relies on
// that before it destroys anything.
class FakeZoomOwner : public IZoomInputOwner {
public:
    // One recorded call. An accepted choice makes two of them: first {0, 0, FALSE, FALSE}, then
    // the chosen command and value with check set. After n clicks the entry of interest is thus at
    // index 2n - 1, which explains the indexes 1, 3 and 5 in the tests.
    struct Check {
        UINT command;
        int value;
        BOOL check, apply;
        bool operator==(const Check &o) const {
            return command == o.command && value == o.value && check == o.check && apply == o.apply;
        }
    };
    void SetZoomCheck(UINT command, int value, BOOL check, BOOL apply) override {
        checks.push_back({command, value, check, apply});
    }
    int CurrentZoom() const override { return current; }
    int ReportedZoom() const override { return reported; }
    void OnZoomInputGone(CInputDlg *dialog) override {
        EXPECT_EQ(dialog, open);
        open = nullptr;
    }
    HWND OwnerWindow() const override { return window; }

    std::vector<Check> checks;
    int current = 100;
    // Differs from current on purpose of telling the two apart: a window opened on fit width shows
    // 87, so its text must come from the reported zoom.
    int reported = 87;
    CInputDlg *open = nullptr;
    HWND window = nullptr;
};

// Lets the test library print a readable entry when a comparison of checks fails. It has to be in
// the same namespace as the type to be found.
std::ostream &operator<<(std::ostream &out, const FakeZoomOwner::Check &c) {
    return out << "{" << c.command << ", " << c.value << ", " << c.check << ", " << c.apply << "}";
}

class ZoomFixture : public ::testing::Test {
protected:
    void SetUp() override {
        owner.window = session.window.Get();
        session.modalHook = [] { return 1; };
    }
    // A window closed during the test has already cleared owner.open, so only one that is still
    // there is destroyed. The dialog pointer must not be used once its window is gone.
    void TearDown() override {
        if (owner.open)
            owner.open->DestroyWindow();
    }
    CInputDlg *Open(UINT command, int percent) {
        auto *dialog = new CInputDlg(command, percent, &owner);
        owner.open = dialog;
        EXPECT_TRUE(dialog->Create());
        return dialog;
    }
    void Click(CInputDlg *dialog, UINT id) {
        const HWND hwnd = dialog->m_hWnd;
        ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, id)));
    }
    // The key is addressed to the edit box, where typing happens, but handed directly to the
    // dialog. TRUE means the dialog took it and the box would not get it.
    BOOL Key(CInputDlg *dialog, UINT message, WPARAM key) {
        MSG msg{::GetDlgItem(dialog->m_hWnd, CInputDlg::kEdit), message, key, 0, 0, {}};
        return dialog->PreTranslateMessage(&msg);
    }
    void Type(CInputDlg *dialog, const wchar_t *text) {
        ::SetDlgItemTextW(dialog->m_hWnd, CInputDlg::kEdit, text);
    }

    DialogSession session;
    FakeZoomOwner owner;
};

using Check = FakeZoomOwner::Check;

} // namespace

TEST_F(ZoomFixture, PresetZoomsAtOnceAndCancelRestoresTheOpeningState) {
    CInputDlg *dialog = Open(32944, 100);
    const HWND hwnd = dialog->m_hWnd;
    EXPECT_EQ(WindowText(::GetDlgItem(hwnd, CInputDlg::kEdit)), L"100");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, CInputDlg::kEdit)));
    EXPECT_EQ(WindowText(::GetDlgItem(hwnd, 1513)), L"Fit width");
    RECT rect{};
    ::GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.right - rect.left, 262);
    EXPECT_EQ(rect.bottom - rect.top, 300);

    Click(dialog, 1510); // 150 %
    EXPECT_EQ(owner.checks, (std::vector<Check>{{0, 0, FALSE, FALSE}, {32946, 150, TRUE, TRUE}}));
    EXPECT_EQ(WindowText(::GetDlgItem(hwnd, CInputDlg::kEdit)), L"150");
    owner.checks.clear();
    Click(dialog, CInputDlg::kCancel);
    // Cancel does more than close: it sends the opening command and value, 32944 and 100, through
    // the same two calls as a choice, because the 150 % was already applied on the click.
    EXPECT_EQ(owner.checks, (std::vector<Check>{{0, 0, FALSE, FALSE}, {32944, 100, TRUE, TRUE}}));
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(owner.open, nullptr); // the owner's pointer went with the window
}

TEST_F(ZoomFixture, FitPresetsPassTheirOwnValuesAndShowTheBoardsZoom) {
    CInputDlg *dialog = Open(32949, 4096); // opened on fit width
    EXPECT_EQ(WindowText(::GetDlgItem(dialog->m_hWnd, CInputDlg::kEdit)), L"87");
    Click(dialog, 1514); // fit page
    ASSERT_EQ(owner.checks.size(), 2u);
    EXPECT_EQ(owner.checks[1], (Check{32950, 8192, TRUE, TRUE}));
    Click(dialog, 1513); // fit width: 4096, never the internal 1000
    EXPECT_EQ(owner.checks[3], (Check{32949, 4096, TRUE, TRUE}));
    // The custom radio only marks its item and opens the edit box.
    Type(dialog, L"120");
    Click(dialog, CInputDlg::kCustomRadio);
    // The value 120 is read from the box, so the text has to be set before the click. The last
    // field is FALSE: the item is marked but the zoom is not applied yet.
    EXPECT_EQ(owner.checks[5], (Check{32987, 120, TRUE, FALSE}));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, CInputDlg::kEdit)));
    Click(dialog, CInputDlg::kClose);
    // The close button restores the opening state as Cancel does, here fit width with 4096, even
    // though another preset and the custom item were chosen in between.
    EXPECT_EQ(owner.checks.back(), (Check{32949, 4096, TRUE, TRUE}));
}

TEST_F(ZoomFixture, TypedPercentagesAreCheckedOnEnter) {
    CInputDlg *dialog = Open(32987, 100);
    struct Case {
        const wchar_t *typed;
        int applied; // 0: refused with the error box
    };
    // Both limits belong to the range: 10 and 300 are applied, 9 and 301 refused. Spaces around
    // the number are ignored, so " 55 " gives 55, while a trailing letter, a minus sign, an empty
    // box and a number too large for 32 bits are refused.
    const Case cases[] = {{L"5", 0}, {L"9", 0},   {L"10", 10}, {L"300", 300},       {L"301", 0},
                          {L"", 0},  {L"12a", 0}, {L"-20", 0}, {L"99999999999", 0}, {L" 55 ", 55}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
        owner.checks.clear();
        session.modalTexts.clear();
        Type(dialog, c.typed);
        EXPECT_TRUE(Key(dialog, WM_KEYDOWN, VK_RETURN));
        ASSERT_TRUE(::IsWindow(dialog->m_hWnd)); // Enter never closes the window
        if (c.applied) {
            EXPECT_EQ(owner.checks,
                      (std::vector<Check>{{0, 0, FALSE, FALSE}, {32987, c.applied, TRUE, TRUE}}));
            EXPECT_TRUE(session.modalTexts.empty());
        } else {
            EXPECT_TRUE(owner.checks.empty());
            ASSERT_EQ(session.modalTexts.size(), 1u);
            EXPECT_EQ(session.modalTexts[0], session.LoadText(L"IDMS_BOARD_ZOOM_ERR"));
        }
    }
    // Esc, Space and VK_CANCEL neither close the window nor press a button.
    for (WPARAM key : {VK_ESCAPE, VK_SPACE, VK_CANCEL}) {
        EXPECT_TRUE(Key(dialog, WM_KEYDOWN, key));
        // A button reacts to Space when the key is released, so the key-up has to be taken as well
        // as the key-down.
        EXPECT_TRUE(Key(dialog, WM_KEYUP, key));
    }
    EXPECT_TRUE(::IsWindow(dialog->m_hWnd));

    // OK with a refused value keeps the window; with the zoom in force it closes unchanged.
    Type(dialog, L"301");
    owner.checks.clear();
    Click(dialog, CInputDlg::kOk);
    EXPECT_TRUE(::IsWindow(dialog->m_hWnd));
    // The fake owner's zoom stays at 100 whatever was applied before, 55 being the last. Typing
    // 100 therefore changes nothing, and OK closes the window without a single SetZoomCheck call.
    Type(dialog, L"100");
    const HWND hwnd = dialog->m_hWnd;
    Click(dialog, CInputDlg::kOk);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_TRUE(owner.checks.empty());
}

TEST_F(ZoomFixture, OkAppliesANewCustomValue) {
    CInputDlg *dialog = Open(32987, 100);
    Type(dialog, L"250");
    const HWND hwnd = dialog->m_hWnd;
    Click(dialog, CInputDlg::kOk);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(owner.checks, (std::vector<Check>{{0, 0, FALSE, FALSE}, {32987, 250, TRUE, TRUE}}));
    // Leading zeros are read as decimal: "0300" is 300, not the octal value 192.
    EXPECT_EQ(CInputDlg::ParseZoom(L"0300"), 300);
}

namespace {

class QuietHost : public IConnectionHost {
public:
    BOOL OnVideoData(WORD, MediaPacketView *) override { return FALSE; }
    BOOL OnSecondVideoData(MediaPacketView *) override { return FALSE; }
    BOOL OnMediaShareData(MediaPacketView *) override { return FALSE; }
    BOOL IsPlayerMode() override { return FALSE; }
    int GetReconnectCount() override { return 0; }
    // Returns 0 while the session's user has index 5. The refusal packet is expected to carry 5,
    // so the sender's index must come from the session and not from this host.
    WORD GetLocalUserIndex() override { return 0; }
    DWORD GetChatColor() override { return 0; }
    DWORD GetAppVersion() override { return 0; }
    DWORD GetRoomRightsFlag() override { return 0; }
    HWND GetRoomCtrlWindow() override { return nullptr; }
    BOOL IsNetworkCongested() override { return FALSE; }
    std::wstring GetAgendaCacheFolder() override { return {}; }
    std::wstring GetAppName() override { return {}; }
    std::wstring GetRecordConfCode() override { return {}; }
    std::wstring GetProgramFolder() override { return {}; }
    void OnPlayStart(uint32_t, uint32_t) override {}
    void OnPlayTime(DWORD) override {}
    size_t GetInboundLimitBytes() override { return 0; }
    void GetRoomRights(wire::record::StateContext &) override {}
    void SetRoomWideDrawTalk(BOOL, BOOL) override {}
    void GetSnapshotInput(wire::record::SnapshotInput &) override {}
    void BeginStateReplay(WORD) override {}
    void SetReplayDrawRight(BOOL, BOOL) override {}
    void LockRoomUpdates(int) override {}
    BOOL ClearBoardAndAgenda(BOOL) override { return FALSE; }
    void SetBoardRecordInfo(const std::wstring &, BOOL) override {}
    void SetConfStateRecord(const uint8_t *) override {}
};

// One lobby user record: index at 0, name at 68.
S_ENTIRE_USER LobbyUser(WORD index, const std::wstring &name) {
    S_ENTIRE_USER user;
    // The index is stored low byte first: 12 becomes 0x0C, 0x00.
    user.bytes[0] = static_cast<uint8_t>(index);
    user.bytes[1] = static_cast<uint8_t>(index >> 8);
    // At most 32 UTF-16 units are copied, two bytes each and low byte first, so a full name fills
    // bytes 68 to 131 and a longer one is cut. For "Ada", byte 68 is 0x41 and byte 69 is 0.
    for (size_t i = 0; i < name.size() && i < 32; ++i) {
        user.bytes[68 + 2 * i] = static_cast<uint8_t>(name[i]);
        user.bytes[69 + 2 * i] = static_cast<uint8_t>(name[i] >> 8);
    }
    return user;
}

class InviteFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A static switch that would outlast the test, so TearDown turns it off again.
        CInviteNoticeDlg::SetQuiet(true);
        session.lobbyUsers.push_back(LobbyUser(12, L"Ada"));
        session.localUser.userIndex = 5;
    }
    void TearDown() override { CInviteNoticeDlg::SetQuiet(false); }
    HWND Open(WORD inviter, WORD room, const wchar_t *text) {
        // The list entry is made before the notice, with a null window, because the handle exists
        // only after Create; it is filled in below. Tests find a notice through this handle and
        // expect its entry to leave the list when a button closes it.
        session.invitations.push_back({nullptr, inviter, room});
        auto *notice = new CInviteNoticeDlg(inviter, room, text, session.mainDlg);
        EXPECT_TRUE(notice->Create());
        session.invitations.back().window = notice->m_hWnd;
        last = notice;
        return notice->m_hWnd;
    }
    void Click(HWND notice, UINT id) {
        ::SendMessageW(notice, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(notice, id)));
    }

    DialogSession session;
    CInviteNoticeDlg *last = nullptr;
};

} // namespace

TEST_F(InviteFixture, TextNamesTheInviterTheLobbyKnows) {
    const HWND known = Open(12, 3, L"Weekly review");
    const std::wstring knownText = WindowText(::GetDlgItem(known, CInviteNoticeDlg::kMessage));
    EXPECT_NE(knownText.find(L"Ada"), std::wstring::npos);
    EXPECT_NE(knownText.find(L"Weekly review"), std::wstring::npos);
    const HWND stranger = Open(99, 4, L"Budget");
    const std::wstring strangerText = WindowText(::GetDlgItem(stranger, CInviteNoticeDlg::kMessage));
    EXPECT_EQ(strangerText.find(L"Ada"), std::wstring::npos);
    EXPECT_EQ(last->shownText, L"You are invited to a conference.Budget\n\n");
    // Both notices stand at the work area's bottom-right corner, topmost.
    RECT work{}, rect{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ::GetWindowRect(stranger, &rect);
    EXPECT_EQ(rect.left, work.right - work.left - CInviteNoticeDlg::kWidth);
    EXPECT_EQ(rect.bottom - rect.top, CInviteNoticeDlg::kHeight);
    EXPECT_TRUE(::GetWindowLongPtrW(stranger, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // Esc, Enter and Alt+F4 leave the notice open.
    for (auto [message, key] : {std::pair<UINT, WPARAM>{WM_KEYDOWN, VK_ESCAPE},
                                {WM_KEYDOWN, VK_RETURN},
                                {WM_KEYDOWN, VK_CANCEL},
                                {WM_SYSKEYDOWN, VK_F4}}) {
        MSG msg{stranger, message, key, 0, 0, {}};
        // last is the notice opened most recently, the stranger's, and therefore matches the
        // window in the message. TRUE means the key was taken, so it cannot reach the default
        // handling that would close a dialog.
        EXPECT_TRUE(last->PreTranslateMessage(&msg));
    }
    ::SendMessageW(stranger, WM_SYSCOMMAND, SC_CLOSE, 0);
    ::SendMessageW(stranger, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(::IsWindow(stranger));
    Click(known, CInviteNoticeDlg::kRefuse);
    Click(stranger, CInviteNoticeDlg::kRefuse);
    EXPECT_TRUE(session.invitations.empty());
}

// A translation's text is shown as written: its stray conversions are not formats that would
// read arguments that are not there.
TEST_F(InviteFixture, ATextWithStrayConversionsIsShownLiterally) {
    // Of the four %s the first becomes the name, the next two together give the conference text
    // and two line breaks, and the fourth has nothing left to take and stays as typed. %n, %x and
    // the bare percent sign stay too.
    session.textTable[L"IDS_MSG_INVITENOTICE"] = L"%s asks you%n to %x (100%): %s%s%s%n";
    const HWND notice = Open(12, 3, L"Weekly review");
    const std::wstring expected = L"Ada asks you%n to %x (100%): Weekly review\n\n%s%n";
    EXPECT_EQ(last->shownText, expected);
    EXPECT_EQ(WindowText(::GetDlgItem(notice, CInviteNoticeDlg::kMessage)), expected);
    Click(notice, CInviteNoticeDlg::kRefuse);
}

TEST_F(InviteFixture, JoinGoesAtOnceFromTheLobbyAndAfterLeavingFromARoom) {
    const HWND lobbyNotice = Open(12, 3, L"a");
    Open(13, 4, L"b");
    Click(lobbyNotice, CInviteNoticeDlg::kJoin);
    EXPECT_FALSE(::IsWindow(lobbyNotice));
    EXPECT_EQ(session.joins, std::vector<WORD>{3});
    ASSERT_EQ(session.invitations.size(), 1u); // only its own entry left the list
    EXPECT_EQ(session.invitations.front().roomIndex, 4);

    // A room index that is set makes the same button behave differently: the notice stores room 4
    // as pending and asks the main window to leave room 8 first, so joins still holds only the
    // earlier 3.
    session.roomIndex = 8; // in another room now
    const HWND roomNotice = session.invitations.front().window;
    Click(roomNotice, CInviteNoticeDlg::kJoin);
    EXPECT_FALSE(::IsWindow(roomNotice));
    EXPECT_EQ(session.joins.size(), 1u); // no join yet
    EXPECT_EQ(session.pendingRoom, 4);
    MSG quit{};
    // The filter picks out just this one message for the session's window. PeekMessageW returns
    // posted messages, so this also shows that leaving is requested by a post and not carried out
    // inside the click.
    EXPECT_TRUE(::PeekMessageW(&quit, session.window.Get(), WM_QUIT_ROOM, WM_QUIT_ROOM, PM_REMOVE));
    EXPECT_TRUE(session.invitations.empty());
}

TEST_F(InviteFixture, RefuseSendsTheAnswerThroughTheConnection) {
    standin::ConfServer server;
    ASSERT_TRUE(server.Start());
    classlib::UniqueWindow notify(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                                    ::GetModuleHandleW(nullptr), nullptr));
    // The host and the notify window are declared before the connection that is given their
    // addresses, so they are destroyed after it. Keep this order.
    QuietHost host;
    auto conn = CVLInterface::Ptr(new CVLInterface(&host, notify.Get(), nullptr));
    ASSERT_TRUE(conn->Connect(L"127.0.0.1", server.Port()));
    // The wait time of 0 only asks whether the packet is there. The waiting is done by PumpUntil,
    // which keeps this thread's messages moving for up to 5000 ms; a blocking wait would hold up
    // the handshake's messages.
    ASSERT_TRUE(PumpUntil([&] { return server.WaitForPacket(wire::CMD_SEED_KEY, 0); }, 5000));
    // The server's round keys arrive before anything is sent under them.
    ASSERT_TRUE(PumpUntil(
        [&] {
            const uint32_t *keys = conn->ServerRoundKeys();
            return std::any_of(keys, keys + wire::kSeedRoundKeyWords,
                               [](uint32_t word) { return word != 0; });
        },
        5000));
    session.conn = conn.get();

    const HWND notice = Open(12, 3, L"a");
    Click(notice, CInviteNoticeDlg::kRefuse);
    EXPECT_FALSE(::IsWindow(notice));
    EXPECT_TRUE(session.invitations.empty());
    standin::ServerPacket got;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_MSG_INVITE_ANSWER, 5000, &got));
    // The body is built from the user index 5 set in SetUp, the inviter 12 and FALSE for the
    // refusal.
    EXPECT_EQ(got.body, wire::body::InviteAnswer(5, 12, FALSE));

    // The session only borrows the connection, so its pointer is cleared before the connection is
    // taken down and the server stops last.
    session.conn = nullptr;
    conn->Disconnect();
    server.Stop();
}

TEST(InviteSound, TheLibraryCarriesAPlayableChime) {
    const HMODULE library = DialogsEnvironment::Library();
    const HRSRC found = ::FindResourceW(library, MAKEINTRESOURCEW(CInviteNoticeDlg::kSound), L"WAVE");
    ASSERT_NE(found, nullptr);
    const auto *bytes = static_cast<const char *>(::LockResource(::LoadResource(library, found)));
    const DWORD size = ::SizeofResource(library, found);
    // 44 bytes is the size of a plain wave header: 12 for the RIFF part, 24 for the format chunk
    // and 8 for the start of the data chunk. The check comes first because the reads below go up
    // to byte 43.
    ASSERT_GT(size, 44u);
    EXPECT_EQ(std::string(bytes, 4), "RIFF");
    EXPECT_EQ(std::string(bytes + 8, 8), "WAVEfmt ");
    uint32_t riffSize = 0, dataSize = 0;
    memcpy(&riffSize, bytes + 4, 4);
    memcpy(&dataSize, bytes + 40, 4);
    // The RIFF size does not count its own tag and size field, 4 + 4 bytes, hence the 8. A cut or
    // padded resource would fail here.
    EXPECT_EQ(riffSize + 8, size);
    EXPECT_GT(dataSize, 1000u); // a quarter second at 11025 samples a second
}

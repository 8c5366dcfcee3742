// The room property dialog on its real template in a room entered through the session, with a
// connection to the in-process stand-in server that records what OK sends.
#include "ParticipantRig.h"

#include "media/CaptureSizeManager.h"
#include "net/wire/SenderBodies.h"
#include "net/wire/WireBytes.h"
#include "room/PropertyDlg.h"
#include "room/RoomCtrlDlg.h"

#include "classlib/Wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {
using namespace roomtest;

constexpr wchar_t kAppName[] = L"VelmoraPropertyDlgTest";

class PropertyDialog : public ParticipantRoom {
protected:
    PropertyDialog() : ParticipantRoom(kAppName) {}
    // Enters as chief with the room's record holding "Review" and the password.
    // before: changes the session's state before the dialog opens.
    void Open(const std::u16string &password = u"", uint32_t w18 = 0,
              const std::function<void(S_CONFINFOEX &)> &before = {}) {
        Enter(2);
        if (HasFatalFailure())
            return;
        S_CONFINFOEX *room = session->FindConfInfo(kRoom);
        ASSERT_NE(room, nullptr);
        room->SetText(S_CONFINFOEX::kPrivatePassword, S_CONFINFOEX::kPasswordUnits, password);
        if (!password.empty())
            room->SetU32(S_CONFINFOEX::kWord14, room->U32(S_CONFINFOEX::kWord14) | (1u << 11));
        room->SetU32(S_CONFINFOEX::kWord18, w18);
        session->roomMaxUsers = session->GetRoomTypeMaxUser(0);
        session->roomUserCount = 3;
        if (before)
            before(*room);
        server.ClearReceived();
        session->roomCtrl->ToggleRoomPropertyDlg();
        ASSERT_NE(session->roomCtrl->propertyDlg, nullptr);
        dlg = session->roomCtrl->propertyDlg;
        window = dlg->m_hWnd;
        ASSERT_NE(window, nullptr);
    }
    void SetText(int id, const wchar_t *text) { ::SetDlgItemTextW(window, id, text); }
    void Toggle(int id) {
        ::CheckDlgButton(window, id,
                         ::IsDlgButtonChecked(window, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    }
    void Choose(int id, int index) {
        ::SendDlgItemMessageW(window, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    void Ok() { ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
    // Everything OK sent, in order: a hang-up sent afterwards marks the end of it.
    std::vector<standin::ServerPacket> SentByOk() {
        session->conn->SendPhoneHangup();
        EXPECT_TRUE(server.WaitForPacket(wire::CMD_PHONE_HANGUP, 3000));
        std::vector<standin::ServerPacket> sent;
        for (const standin::ServerPacket &p : server.Received())
            if (p.code == wire::CMD_CONF_CHGINFO || p.code == wire::CMD_CONF_ROOMRIGHT)
                sent.push_back(p);
        return sent;
    }
    static uint32_t U32At(const std::vector<uint8_t> &b, size_t at) { return wire::LoadLE32(b.data() + at); }

    CPropertyDlg *dlg = nullptr;
    HWND window = nullptr;
};

// A new title puts 370 (the record with the new title) first, then 420 for the changed right.
TEST_F(PropertyDialog, ANewTitleAndARightPut370Then420) {
    Open(u"pw", 3u << 7);
    const S_CONFINFOEX record = *session->FindConfInfo(kRoom);
    SetText(IDC_PR_TITLE, L"Weekly");
    Toggle(IDC_PR_DRAW);
    Ok();
    const auto sent = SentByOk();
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[0].code, wire::CMD_CONF_CHGINFO);
    EXPECT_EQ(sent[0].body, wire::body::ConfInfoChange(record.bytes.data(), u"Weekly", u"pw"));
    EXPECT_TRUE(U32At(sent[0].body, 14) & (1u << 11));
    // The lobby record with the new title at 418 and the password at 154, zero-filled behind.
    std::vector<uint8_t> golden(record.bytes.begin(), record.bytes.end());
    ASSERT_EQ(golden.size(), 674u);
    std::fill(golden.begin() + 154, golden.begin() + 354, 0);
    std::fill(golden.begin() + 418, golden.end(), 0);
    for (size_t i = 0; i < 6; ++i)
        golden[418 + 2 * i] = static_cast<uint8_t>("Weekly"[i]);
    golden[154] = 'p';
    golden[156] = 'w';
    golden[15] |= 1u << 3; // bit 11 of the word at 14
    EXPECT_EQ(sent[0].body, golden);
    ASSERT_EQ(sent[1].code, wire::CMD_CONF_ROOMRIGHT);
    const std::vector<uint8_t> &rights = sent[1].body;
    ASSERT_EQ(rights.size(), 26u);
    const CPropertyDlg::RoomSettings room = CPropertyDlg::SessionSettings(*session, 3);
    EXPECT_EQ(wire::LoadLE16(rights.data() + 6), room.maxUsers);
    const uint32_t w14 = U32At(rights, 14), recordW14 = record.U32(S_CONFINFOEX::kWord14);
    EXPECT_EQ((w14 >> 21) & 1u, ((recordW14 >> 21) & 1u) ^ 1u); // the toggled right
    EXPECT_EQ((w14 >> 20) & 1u, (recordW14 >> 20) & 1u);
    EXPECT_EQ((U32At(rights, 18) >> 7) & 7u, 0u) << "the capture size in force is sent as 0";
}

TEST_F(PropertyDialog, EqualTitleAndPasswordPutOnly420AndTheChosenCaptureSize) {
    Open(u"", 3u << 7);
    Choose(IDC_PR_CAPTURE, 4); // items: automatic, 320x240, 640x480, 720x480, 1280x720 (index 5)
    Ok();
    const auto sent = SentByOk();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, wire::CMD_CONF_ROOMRIGHT);
    EXPECT_EQ((U32At(sent[0].body, 18) >> 7) & 7u, 5u);
}

// The record has no capture size (shown as automatic) and the room a frame-rate limit this
// chief, without a camera of its own, cannot show: neither reads as a change.
TEST_F(PropertyDialog, UnchangedOkSendsNothingAndCloses) {
    Open(u"pw", 0, [this](S_CONFINFOEX &) {
        session->roomFramerate = 12;
        session->CloseMyVideo();
    });
    EXPECT_EQ(WindowText(::GetDlgItem(window, IDC_PR_TITLE)), L"Review");
    EXPECT_EQ(WindowText(::GetDlgItem(window, IDC_PR_PASSWORD)), L"pw");
    Ok();
    EXPECT_TRUE(SentByOk().empty());
    EXPECT_EQ(session->roomCtrl->propertyDlg, nullptr);
    EXPECT_FALSE(::IsWindow(window));
}

TEST_F(PropertyDialog, AnEmptyPasswordClearsBit11) {
    Open(u"old");
    SetText(IDC_PR_PASSWORD, L"");
    Ok();
    const auto sent = SentByOk();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].code, wire::CMD_CONF_CHGINFO);
    EXPECT_EQ(U32At(sent[0].body, 14) & (1u << 11), 0u);
    EXPECT_EQ(wire::LoadLE16(sent[0].body.data() + 154), 0u);
}

// Every field of 420 from what the dialog shows and what was chosen in it, byte for byte.
TEST_F(PropertyDialog, RoomRightsGoOutBitForBit) {
    Open(u"", 0, [this](S_CONFINFOEX &room) {
        room.SetU32(S_CONFINFOEX::kWord14, room.U32(S_CONFINFOEX::kWord14) | (1u << 21)); // draw
        room.SetU32(S_CONFINFOEX::kWord22, 1u);                                           // share
        session->chatForAll = 1;
        session->recordAllowed = 0;
        session->drawRightGranted = 1; // print
        session->framerateMode = 1;
        session->rightFlag14 = 0;
        session->rightFlag12 = 1; // notice log
        session->pageMoveAllowed = 0;
        session->framerateChangeAllowed = 1;
        session->roomType = 3; // 500 seats
        session->roomMaxUsers = 20;
        session->confOption.SetU32(0, (session->confOption.U32(0) & ~0x1F8u) | (4u << 3) | (1u << 7));
        session->confOption.SetU32(20, session->confOption.U32(20) & ~0x3C0u);
        session->confOption.SetU32(22, session->confOption.U32(22) | (1u << 10));
    });
    Choose(IDC_PR_MAXUSER, 9);
    Choose(IDC_PR_QUALITY, 2);
    Choose(IDC_PR_PRESENTER, 2);
    Choose(IDC_PR_PRESENTERPOS, 3); // the third place: value 2
    Choose(IDC_PR_CAPTURE, 2);      // 640x480: index 3
    Toggle(IDC_PR_ERASEALL);
    Toggle(IDC_PR_CLOSEWITHHOST);
    Ok();
    const auto sent = SentByOk();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].code, wire::CMD_CONF_ROOMRIGHT);
    // 14: draw 21, flag 23, print 24, quality 2 at 25, chat 27, close 28; 18: four videos, side
    // pane open, capture 3; 22: share, policy 2, place 2, notice log, erase all, chat on.
    const std::vector<uint8_t> golden = {0,    0,    0,    0,    0,    0,    10,   0,    0,
                                         0,    0,    0,    0,    0,    0x00, 0x00, 0xA0, 0x1D,
                                         0x94, 0x01, 0x00, 0x00, 0xD1, 0x06, 0x00, 0x00};
    EXPECT_EQ(sent[0].body, golden);
}

// Each section header is as wide as its text in the default font and its margin.
TEST_F(PropertyDialog, HeadersAreAsWideAsTheirTexts) {
    Open();
    const HDC dc = ::GetDC(window);
    const HGDIOBJ old = ::SelectObject(dc, session->defaultFont.Get());
    for (const auto &[id, margin] : {std::pair{IDC_PR_GENERALHEAD, 30}, std::pair{IDC_PR_VIDEOHEAD, 30},
                                     std::pair{IDC_PR_RIGHTSHEAD, 25}}) {
        const HWND header = ::GetDlgItem(window, id);
        const std::wstring text = WindowText(header);
        ASSERT_FALSE(text.empty()) << id;
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        RECT r{};
        ::GetWindowRect(header, &r);
        EXPECT_EQ(r.right - r.left, extent.cx + margin) << id;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
}

// A refused input keeps the dialog open with its text, and sends nothing.
TEST_F(PropertyDialog, RefusedInputKeepsTheDialogOpen) {
    Open();
    SetText(IDC_PR_TITLE, L"Bob's room");
    Ok();
    ASSERT_EQ(session->modalTexts.size(), 1u);
    EXPECT_EQ(session->modalTexts[0], L"[']"
                                      L" " +
                                          session->LoadText(L"IDS_CONF_NONCHARACTER"));
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_TRUE(SentByOk().empty());
    // The edit takes 127 characters: the 128-unit field keeps its terminator.
    EXPECT_EQ(::SendDlgItemMessageW(window, IDC_PR_TITLE, EM_GETLIMITTEXT, 0, 0), CPropertyDlg::kTitleLimit);
}

// A key as the client's loop gives it: the windows' pre-translation first, then the window.
void Key(HWND to, WPARAM key) {
    MSG msg{};
    msg.hwnd = to;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    if (!classlib::AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// For an observer the room's shortcuts take Esc, Space, the arrows and 'V' and do nothing; in
// the dialog they still reach its edits and boxes, Enter does nothing and Esc closes it.
TEST_F(PropertyDialog, EscSpaceArrowsAndVStayWithTheDialog) {
    Open();
    session->localUser.userLevel = 4;
    for (const UINT key :
         std::initializer_list<UINT>{VK_ESCAPE, VK_SPACE, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, 'V'})
        ASSERT_EQ(dlg->OnShortcutKey(key), CVLConfDialog::kTaken) << key;
    const HWND title = ::GetDlgItem(window, IDC_PR_TITLE), policy = ::GetDlgItem(window, IDC_PR_PRESENTER);
    ::SendMessageW(title, EM_SETSEL, 6, 6);
    Key(title, VK_LEFT);
    DWORD from = 0, to = 0;
    ::SendMessageW(title, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 5u);
    Key(title, VK_RIGHT);
    ::SendMessageW(title, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 6u);
    Key(title, VK_SPACE);
    Key(title, 'V');
    EXPECT_TRUE(PumpUntil([&] { return WindowText(title).size() == 8; }, 2000)) << WindowText(title);
    EXPECT_EQ(_wcsicmp(WindowText(title).c_str(), L"Review v"), 0) << WindowText(title);
    Choose(IDC_PR_PRESENTER, 1);
    Key(policy, VK_DOWN);
    EXPECT_EQ(::SendMessageW(policy, CB_GETCURSEL, 0, 0), 2);
    Key(policy, VK_UP);
    EXPECT_EQ(::SendMessageW(policy, CB_GETCURSEL, 0, 0), 1);
    Key(title, VK_RETURN);
    EXPECT_TRUE(::IsWindow(window));
    Key(title, VK_ESCAPE);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(session->roomCtrl->propertyDlg, nullptr);
    EXPECT_TRUE(SentByOk().empty());
}

// Other keys are the room's: F12 in the dialog is the room's toggle, which closes it for a user
// with the control right and leaves it open for one without.
TEST_F(PropertyDialog, F12InTheDialogIsTheRoomsToggle) {
    Open();
    EXPECT_TRUE(MenuChecked(session->roomCtrl->menu, 32822));
    Key(::GetDlgItem(window, IDC_PR_TITLE), VK_F12);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(session->roomCtrl->propertyDlg, nullptr);
    EXPECT_FALSE(MenuChecked(session->roomCtrl->menu, 32822));
    // The chief's seat passes to someone else: F12 no longer toggles.
    ChiefAloneControls();
    session->chiefChannel = 7;
    session->roomCtrl->ToggleRoomPropertyDlg();
    ASSERT_NE(session->roomCtrl->propertyDlg, nullptr);
    window = session->roomCtrl->propertyDlg->m_hWnd;
    Key(::GetDlgItem(window, IDC_PR_TITLE), VK_F12);
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_NE(session->roomCtrl->propertyDlg, nullptr);
}

TEST(PropertyRules, RefusalsInOrder) {
    static const std::wstring kLongTitle(128, L't');
    const auto lookUp = [](const wchar_t *key) { return std::wstring(key); };
    struct Case {
        const wchar_t *title, *password;
        int maxUsers, currentMax, participants;
        std::optional<std::wstring> refused;
    } cases[] = {
        {L"", L"", 5, 5, 3, L"IDS_CONF_NULLTITLE"},
        {L"Room", L"a'b", 5, 5, 3, L"['] IDS_CONF_NONCHARACTER"},
        {L"R\u00FF", L"'", 5, 5, 3, L"[\u00FF] IDS_CONF_NONCHARACTER"}, // the title is scanned first
        {L"Room", L"", 3, 5, 3, std::nullopt},                          // at the count: accepted
        {L"Room", L"", 2, 5, 3, L"IDMS_NON_MAXUSER"},                   // below it: refused
        {L"Room", L"", 2, 2, 3, std::nullopt},                          // unless it is the current one
        {kLongTitle.c_str(), L"", 5, 5, 3, L""},                        // silently
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.title) + L"|" + c.password));
        EXPECT_EQ(
            CPropertyDlg::Refusal(c.title, c.password, c.maxUsers, c.currentMax, c.participants, lookUp),
            c.refused);
    }
}

TEST(PropertyRules, RightsGridFillsTwoColumnsAndShortensBelowSeven) {
    const auto all = CPropertyDlg::RightsGrid(true, true, true, 424);
    ASSERT_EQ(all.cells.size(), 8u);
    EXPECT_EQ(all.removed, 0);
    EXPECT_EQ(all.cells[3].control, static_cast<UINT>(IDC_PR_RECORD));
    EXPECT_EQ(all.cells[3].x, 200);
    EXPECT_EQ(all.cells[7].y, 424 + 75);
    // Talk, draw, chat, print and erase all: three rows, the dialog 25 shorter.
    const auto five = CPropertyDlg::RightsGrid(false, false, false, 294);
    ASSERT_EQ(five.cells.size(), 5u);
    EXPECT_EQ(five.removed, 25);
    EXPECT_EQ(five.cells[3].control, static_cast<UINT>(IDC_PR_PRINT));
    EXPECT_EQ(five.cells[3].x, 200);
    EXPECT_EQ(five.cells[4].control, static_cast<UINT>(IDC_PR_ERASEALL));
    EXPECT_EQ(five.cells[4].y, 294 + 50);
    EXPECT_EQ(CPropertyDlg::RightsGrid(true, true, false, 0).removed, 0);
}

// A room without video loses the video section (130) and, with only five rights, 25 more.
TEST_F(PropertyDialog, HeightsFollowTheRoomsOptions) {
    Enter(2);
    session->confOption.SetU32(0, session->confOption.U32(0) | (1u << 12));
    session->confOption.SetU32(24, session->confOption.U32(24) & ~(1u << 23));
    session->confOption.SetU32(32, session->confOption.U32(32) & ~(1u << 17));
    session->confOption.bytes[46] = 0;
    session->roomCtrl->ToggleRoomPropertyDlg();
    ASSERT_NE(session->roomCtrl->propertyDlg, nullptr);
    const HWND w = session->roomCtrl->propertyDlg->m_hWnd;
    RECT r{};
    ::GetWindowRect(w, &r);
    EXPECT_EQ(r.bottom - r.top, 590 - 130 - 25);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(w, IDC_PR_FRAMERATETEXT)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(w, IDC_PR_RECORD)));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(w, IDC_PR_ERASEALL)));
    session->roomCtrl->propertyDlg->UpdateFrameRateControls(TRUE);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(w, IDC_PR_FRAMERATETEXT)));
}

TEST(PropertyRules, CaptureSizeTable) {
    const struct {
        int index;
        LONG cx, cy;
    } rows[] = {{1, 0, 0},      {2, 320, 240},   {3, 640, 480}, {4, 720, 480},
                {5, 1280, 720}, {6, 1920, 1080}, {7, 0, 0}};
    for (const auto &r : rows) {
        const SIZE size = CaptureSizeFromIndex(r.index);
        EXPECT_EQ(size.cx, r.cx) << r.index;
        EXPECT_EQ(size.cy, r.cy) << r.index;
    }
}
} // namespace

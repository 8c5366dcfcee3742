// Opening, joining and leaving a room with the session's real room entry against the stand-in
// server: the open record the server receives, the join answer that ties the connection to its
// channel and tells the pages, the leave that tells the server and stores the room's place, the
// refusals by reason, and answers too short or out of range for what they are read for.
#include "ConnectedRoomFixture.h"
#include "WebPageWindow.h"

#include "net/NetMessages.h"
#include "room/RoomResourceIds.h"
#include "shell/WindowMessages.h"
#include "net/RegistryHelpers.h"
#include "net/wire/WireBytes.h"
#include "session/wire/ConfRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

using namespace roomtest;
using testsupport::WebPageWindow;

namespace {

constexpr wchar_t kAppName[] = L"VelmoraDispatchTest";

std::u16string U16(const std::wstring &text) {
    return std::u16string(text.begin(), text.end());
}

// The participant record of a join answer: channel, user index and room index.
std::vector<uint8_t> ChannelState(uint16_t channel, uint16_t userIndex, uint16_t room) {
    std::vector<uint8_t> body(sizeof(S_CHANNELSTATE), 0);
    wire::StoreLE16(body.data() + 12, channel);
    wire::StoreLE16(body.data() + 14, userIndex);
    wire::StoreLE16(body.data() + 16, room);
    const std::u16string name = u"Me";
    for (size_t i = 0; i < name.size(); ++i)
        wire::StoreLE16(body.data() + 88 + 2 * i, name[i]);
    return body;
}

class ConfDispatch : public DispatchFixture {
protected:
    ConfDispatch() : DispatchFixture(kAppName) {}
    void SetUp() override {
        DispatchFixture::SetUp();
        session->webWindows = {page.Handle(), other.Handle()};
    }
    static size_t Notices(const WebPageWindow &w, WPARAM code) {
        return w.CountNotices(WebPageWindow::kWebEvent, code);
    }
    // The skinned box showing this text (which it wraps), when one is open on the test's thread.
    static std::wstring WithoutSpace(std::wstring text) {
        text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(c); }),
                   text.end());
        return text;
    }
    static HWND BoxWithText(const std::wstring &wanted) {
        const std::wstring text = WithoutSpace(wanted);
        struct Search {
            const std::wstring *text;
            HWND found;
        } search{&text, nullptr};
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND window, LPARAM param) -> BOOL {
                auto *s = reinterpret_cast<Search *>(param);
                HWND child = nullptr;
                while ((child = ::FindWindowExW(window, child, nullptr, nullptr)) != nullptr)
                    if (::IsWindowVisible(window) &&
                        WithoutSpace(WindowText(child)).find(*s->text) != std::wstring::npos) {
                        s->found = window;
                        return FALSE;
                    }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    WebPageWindow page, other;
};

// The page's opening goes on once its agenda is locked: the room is built, the open record
// carries the page's fields cut to their sizes with a terminator; the join answer ties the
// connection to its channel and tells every page once (a replayed answer tells none); leaving
// tells the server, stores the room's place and leaves no room window.
TEST_F(ConfDispatch, AnOpeningBuildsTheRoomSendsItsRecordJoinsAndLeaves) {
    const std::wstring title(200, L't'), password(150, L'p'), code(40, L'c');
    session->localUser.id = std::wstring(40, L'i');
    session->localUser.name = std::wstring(40, L'n');
    session->pendingOpenText = L"4\n" + code + L"\n" + title + L"\n" + password;
    session->pendingConfCode = code;
    session->CompleteOpenJoin(code);
    ASSERT_NE(session->roomFrame, nullptr);
    ASSERT_NE(session->roomCtrl, nullptr);
    EXPECT_EQ(session->roomType, 4);
    // Entered only with the join answer: the frame waits hidden.
    EXPECT_EQ(session->inRoom, 0u);

    standin::ServerPacket open;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_OPEN, 3000, &open));
    ASSERT_EQ(open.body.size(), sizeof(S_CONFINFOEX));
    S_CONFINFOEX sent;
    std::memcpy(sent.bytes.data(), open.body.data(), sent.bytes.size());
    using C = S_CONFINFOEX;
    EXPECT_EQ(sent.U32(C::kWord14) & 0xFFu, 4u);
    EXPECT_EQ((sent.U32(C::kWord14) >> 11) & 1u, 1u); // a password is set
    const struct {
        size_t at, units;
        std::wstring whole;
    } fields[] = {{C::kOpenerId, C::kIdUnits, session->localUser.id},
                  {C::kOpenerName, C::kNameUnits, session->localUser.name},
                  {C::kPrivatePassword, C::kPasswordUnits, password},
                  {C::kConfCode, C::kCodeUnits, code},
                  {C::kTitle, C::kTitleUnits, title}};
    for (const auto &f : fields) {
        SCOPED_TRACE(f.at);
        EXPECT_EQ(sent.Text(f.at, f.units), U16(f.whole.substr(0, f.units - 1)));
        EXPECT_EQ(wire::LoadLE16(open.body.data() + f.at + 2 * (f.units - 1)), 0u);
    }

    Message(wire::ACK_CONF_OPEN, open.body, 0);
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_STATE, 3000));

    Message(wire::ACK_CONF_JOIN, ChannelState(3, 11, 7), 0);
    EXPECT_EQ(session->inRoom, 1u);
    EXPECT_EQ(session->myChannel, 3);
    EXPECT_EQ(session->roomIndex, 7);
    // The own video of the room windows is opened again under the answer's user level: a
    // participant keeps a camera, an observer (level 4) has none.
    EXPECT_NE(session->myVideo, nullptr);
    std::vector<uint8_t> observer = ChannelState(3, 11, 7);
    wire::StoreLE16(observer.data(), 4);
    Message(wire::ACK_CONF_JOIN, observer, 1); // replayed
    EXPECT_EQ(session->myVideo, nullptr);
    Message(wire::ACK_CONF_JOIN, ChannelState(3, 11, 7), 1); // replayed
    EXPECT_NE(session->myVideo, nullptr);
    EXPECT_TRUE(page.WaitFor([&] { return Notices(page, 321) == 1; }, 3000));
    EXPECT_TRUE(other.WaitFor([&] { return Notices(other, 321) == 1; }, 3000));
    for (const auto &n : page.Notices())
        if (n.code == 321) {
            EXPECT_EQ(n.value, 7);
        }

    // The close button asks first: refused, nothing happens; agreed, the main window is told to
    // leave, which it does as the program's main window would.
    server.ClearReceived();
    const HWND main = session->MainWindow();
    const HWND closeButton = ::GetDlgItem(session->roomCtrl->m_hWnd, IDC_RC_CLOSE);
    ASSERT_NE(closeButton, nullptr);
    MSG quit{};
    session->modalAnswer = 2;
    ::SendMessageW(session->roomCtrl->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_RC_CLOSE, BN_CLICKED),
                   reinterpret_cast<LPARAM>(closeButton));
    EXPECT_FALSE(::PeekMessageW(&quit, main, WM_QUIT_ROOM, WM_QUIT_ROOM, PM_REMOVE));
    ASSERT_EQ(session->modalTexts.size(), 1u);
    EXPECT_EQ(session->modalTexts[0], session->LoadText(L"IDS_CONF_CLOSE"));
    session->modalAnswer = 1;
    ::SendMessageW(session->roomCtrl->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_RC_CLOSE, BN_CLICKED),
                   reinterpret_cast<LPARAM>(closeButton));
    ASSERT_TRUE(::PeekMessageW(&quit, main, WM_QUIT_ROOM, WM_QUIT_ROOM, PM_REMOVE));
    session->LeaveRoom(210);
    EXPECT_TRUE(server.WaitForPacket(wire::CMD_CONF_QUIT, 3000));
    EXPECT_EQ(session->roomFrame, nullptr);
    EXPECT_EQ(session->roomCtrl, nullptr);
    EXPECT_EQ(session->videoView, nullptr);
    EXPECT_EQ(session->inRoom, 0u);
    EXPECT_EQ(session->roomIndex, -1);
    const std::wstring position =
        ReadRegString(HKEY_CURRENT_USER, (std::wstring(L"Software\\BrenloSoft\\") + kAppName).c_str(),
                      L"Room_Position", L"");
    EXPECT_EQ(std::count(position.begin(), position.end(), L','), 4) << position.c_str();
    EXPECT_TRUE(page.WaitFor([&] { return Notices(page, 330) == 1; }, 3000));
    for (const auto &n : page.Notices()) {
        if (n.code == 330) {
            EXPECT_EQ(n.value, 210);
        }
    }
    EXPECT_EQ(Notices(page, 321), 1u);
}

// A refusal shows its reason's text (none for an unlisted reason) and leaves the half-built
// room; only the page that asked hears it; a document room stays.
TEST_F(ConfDispatch, RefusalsShowTheirTextLeaveTheRoomAndTellTheAskingPage) {
    const struct {
        uint16_t reason;
        const wchar_t *text; // of the language library, or none
        WORD type;
    } rows[] = {
        {1002, L"IDS_NAK_LOBY_MAXUSEROVERFLOW", 4},
        {1009, L"IDS_DESKTOP_16BIT", 4},
        {1201, L"IDS_MSG_INVITE_ACCEPTFAILED", 4},
        {1202, L"IDS_CONF_NOSEAT", 4},
        {1205, L"IDS_EXCEED_MAXUSER", 4},
        {1206, L"IDS_SERVERERROR_OPEN", 4},
        {4242, nullptr, 4},
        {1202, L"IDS_CONF_NOSEAT", 8},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.reason);
        SCOPED_TRACE(row.type);
        page.Clear();
        other.Clear();
        ASSERT_TRUE(session->EnterRoomUI(row.type, TRUE));
        ASSERT_NE(session->roomFrame, nullptr);
        session->agendaRequester = page.Handle();
        Message(wire::NAK_CONF_JOIN, {}, row.reason);
        const std::wstring text = row.text ? session->LoadText(row.text) : std::wstring();
        if (row.text) {
            ASSERT_FALSE(text.empty());
            const HWND box = BoxWithText(text);
            EXPECT_NE(box, nullptr);
            if (box)
                ::DestroyWindow(box);
        }
        EXPECT_EQ(session->roomFrame != nullptr, row.type == 8);
        EXPECT_TRUE(page.WaitFor([&] { return Notices(page, 322) == 1; }, 3000));
        EXPECT_EQ(Notices(other, 322), 0u);
        if (session->roomFrame)
            session->LeaveRoom(0);
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("[NAK_CONF_JOIN]  (4242)"), std::string::npos);
    EXPECT_NE(log.find("(1206)"), std::string::npos);
}

// Answers too short for what is read from them, or naming a channel beyond the 500-entry
// tables, are logged and dropped; a join answer outside any room does nothing; a refused join
// by code reaches the page as the join-by-code result with an impossible room.
TEST_F(ConfDispatch, ShortOrOutOfRangeAnswersAreDroppedWithALogLine) {
    Message(wire::ACK_CONF_JOIN, ChannelState(3, 11, 7), 0); // no room entered: nothing
    EXPECT_EQ(session->myChannel, -1);

    ASSERT_TRUE(session->EnterRoomUI(4, TRUE));
    session->agendaRequester = page.Handle();
    Message(wire::ACK_CONF_OPEN, std::vector<uint8_t>(sizeof(S_CONFINFOEX) - 1), 0);
    Message(wire::ACK_CONF_JOIN, std::vector<uint8_t>(sizeof(S_CHANNELSTATE) - 1), 0);
    Message(wire::INFO_CONF_JOIN, std::vector<uint8_t>(sizeof(S_CHANNELSTATE) - 1), 151);
    Message(wire::INFO_CONF_JOIN, ChannelState(600, 22, 7), 152);
    Message(wire::ACK_CONF_JOIN_CONFCODE, {7}, 0);
    EXPECT_EQ(session->myChannel, -1);
    EXPECT_NE(session->roomFrame, nullptr);

    // A channel of 500 turns the join into a refusal.
    Message(wire::ACK_CONF_JOIN, ChannelState(500, 11, 7), 0);
    EXPECT_EQ(session->roomFrame, nullptr);
    EXPECT_EQ(session->myChannel, -1);
    EXPECT_TRUE(page.WaitFor([&] { return Notices(page, 322) == 1; }, 3000));

    Message(wire::NAK_CONF_JOIN_CONFCODE, {}, 0);
    EXPECT_TRUE(page.WaitFor([&] { return Notices(page, 326) == 1; }, 3000));
    for (const auto &n : page.Notices())
        if (n.code == 326) {
            EXPECT_EQ(static_cast<uint32_t>(n.value), 0xFFFFFFFFu);
        }

    const std::string log = LogText();
    for (const char *line :
         {"[ACK_CONF_OPEN] 673 bytes are short", "[ACK_CONF_JOIN] 151 bytes are short",
          "[INFO_CONF_JOIN] 151 bytes are short", "[INFO_CONF_JOIN] channel 600 is out of range",
          "[ACK_CONF_JOIN_CONFCODE] short body", "[ACK_CONF_JOIN] channel 500 is out of range"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// The stored place of the room frame is used only when it lies on the screen; otherwise the
// default box centred in the work area, or the whole work area when that is smaller.
TEST(RoomPosition, StoredPlaceOrDefaultBox) {
    const struct {
        const char *name;
        RECT stored;
        int workW, workH;
        RECT expected;
    } rows[] = {
        {"on the screen", {100, 80, 1300, 880}, 1920, 1040, {100, 80, 1300, 880}},
        {"left edge 0", {0, 0, 1024, 738}, 1920, 1040, {448, 151, 1472, 889}},
        {"nothing stored", {0, 0, 0, 0}, 1024, 738, {0, 0, 1024, 738}},
        {"narrow work area", {0, 0, 0, 0}, 800, 600, {0, 0, 800, 600}},
        {"off the screen", {3000, 80, 3500, 600}, 1920, 1040, {448, 151, 1472, 889}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RECT rect = row.stored;
        IConfDlg::PlaceRoomRect(&rect, 0, 0, 1920, 1080, row.workW, row.workH);
        EXPECT_EQ(rect.left, row.expected.left);
        EXPECT_EQ(rect.top, row.expected.top);
        EXPECT_EQ(rect.right, row.expected.right);
        EXPECT_EQ(rect.bottom, row.expected.bottom);
    }
}

} // namespace

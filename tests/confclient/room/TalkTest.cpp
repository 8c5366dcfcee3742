// What others say and do in the room and beside it, through the session's conference dispatch on
// the real room windows and a connection to the stand-in server: chat lines and the chief's word,
// pushed files under bare free names, one-to-one texts, offers, refusals and invitations, call
// results, the phone book, presenter requests, recording notices, camera, popup, maximise and
// remote settings; lengths and names from outside that do not fit are dropped with a log line.
#include "ConnectedRoomFixture.h"

#include "net/wire/WireBytes.h"
#include "people/MessangeDlg.h"
#include "people/RoomTxtChatDlg.h"
#include "people/RoomUserInfo.h"
#include "shell/InviteNoticeDlg.h"
#include "session/wire/ConfRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

using namespace roomtest;

namespace {

constexpr wchar_t kAppName[] = L"VelmoraTalkTest";
constexpr uint16_t kRoom = 7;
constexpr uint16_t kOwnIndex = 11;

// A body written field by field, little-endian.
struct Body {
    std::vector<uint8_t> b;
    Body &U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Body &U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
    Body &U32(uint32_t v) { return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16)); }
    // The text in a field of that many units (0: just the text).
    Body &Text(const std::wstring &text, size_t units = 0) {
        const size_t n = units ? units : text.size();
        for (size_t i = 0; i < n; ++i)
            U16(i < text.size() && (units == 0 || i + 1 < units) ? static_cast<uint16_t>(text[i]) : 0);
        return *this;
    }
    operator std::vector<uint8_t>() const { return b; }
};

// A participant of an ordinary class (2: neither administrator, operator nor observer), whom no
// control-right policy gives the control right.
std::vector<uint8_t> State(uint16_t channel, uint16_t userIndex, const std::u16string &id,
                           const std::u16string &name) {
    S_CHANNELSTATE r;
    r.Clear();
    r.SetU32(0, 2);
    r.SetU16(12, channel);
    r.SetU16(14, userIndex);
    r.SetU16(16, kRoom);
    r.SetText(24, 32, id);
    r.SetText(88, 32, name);
    return {r.bytes.begin(), r.bytes.end()};
}

std::vector<uint8_t> Head(uint16_t type) {
    S_CONFINFO h;
    h.Clear();
    h.SetU16(4, kRoom);
    h.SetU32(14, type);
    return {h.bytes.begin(), h.bytes.end()};
}

S_ENTIRE_USER LobbyUser(uint16_t index, const std::u16string &id, const std::u16string &name) {
    S_ENTIRE_USER u;
    u.SetU16(S_ENTIRE_USER::kUserIndex, index);
    u.SetText(S_ENTIRE_USER::kIdOffset, S_ENTIRE_USER::kTextUnits, id);
    u.SetText(S_ENTIRE_USER::kNameOffset, S_ENTIRE_USER::kTextUnits, name);
    return u;
}

std::wstring WithoutSpace(std::wstring text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(c); }),
               text.end());
    return text;
}

// Visible windows of the test's thread one of whose children shows the text.
int WindowsShowing(const std::wstring &wanted) {
    struct Search {
        std::wstring text;
        int count;
    } search{WithoutSpace(wanted), 0};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            auto *s = reinterpret_cast<Search *>(param);
            if (!::IsWindowVisible(window))
                return TRUE;
            for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
                wchar_t text[512] = {};
                ::GetWindowTextW(child, text, 512);
                if (WithoutSpace(text).find(s->text) != std::wstring::npos) {
                    ++s->count;
                    break;
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.count;
}

class Talk : public DispatchFixture {
protected:
    Talk() : DispatchFixture(kAppName) {}
    void SetUp() override {
        DispatchFixture::SetUp();
        CInviteNoticeDlg::SetQuiet(true);
        session->savePath = folder->Path();
        session->lobbyUsers.push_back(LobbyUser(12, u"bob", u"Bob Marsh"));
        session->lobbyUsers.push_back(LobbyUser(13, u"cy", u"Cy Tanaka"));
    }
    void TearDown() override {
        for (CMessangeDlg *window : session->messengers)
            if (window && window->m_hWnd)
                ::DestroyWindow(window->m_hWnd);
        for (const S_INVITENOTICE_LIST &n :
             std::vector<S_INVITENOTICE_LIST>(session->invitations.begin(), session->invitations.end()))
            if (::IsWindow(n.window))
                ::DestroyWindow(n.window);
        DispatchFixture::TearDown();
    }
    // Enters room kRoom (type 2) on channel 0 as user 11, the chief, with Ben (21) on channel 1
    // and Cy (22) on channel 2; the room is ready.
    void EnterWithTwoOthers() {
        S_CONFINFOEX conf;
        conf.SetU16(S_CONFINFOEX::kRoomIndex, kRoom);
        conf.SetU32(S_CONFINFOEX::kWord14, 2);
        conf.SetText(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits, u"Review");
        session->confList.push_back(conf);
        ASSERT_TRUE(session->EnterRoomUI(2, TRUE));
        const auto own = State(0, kOwnIndex, u"me", u"Me");
        Message(wire::ACK_CONF_JOIN, own);
        Join(own);
        Message(wire::INFO_CONF_PRESIDER, Body().U16(0));
        Message(wire::INFO_CONF_VIEWMODE, Head(2));
        ASSERT_EQ(session->roomReady, 1u);
        Join(State(1, 21, u"ben", u"Ben"));
        Join(State(2, 22, u"cy", u"Cy"));
    }
    void Join(const std::vector<uint8_t> &state) {
        Message(wire::INFO_CONF_JOIN, state, static_cast<uint32_t>(state.size()));
    }
    void Chat(uint16_t sender, const std::wstring &text) {
        Message(wire::INFO_CONF_CHAT,
                Body().U16(sender).U16(static_cast<uint16_t>(2 * text.size())).U32(0).Text(text));
    }
    // The chat's "cancelled" lines so far.
    size_t CancelLines() const {
        const std::wstring line = L"The file transfer has been cancelled.";
        size_t n = 0;
        if (session->txtChat)
            for (size_t at = session->txtChat->chatText.find(line); at != std::wstring::npos;
                 at = session->txtChat->chatText.find(line, at + 1))
                ++n;
        return n;
    }
    bool ChatHas(const std::wstring &text) const {
        return session->txtChat && session->txtChat->chatText.find(text) != std::wstring::npos;
    }
    CMessangeDlg *Messenger(const std::wstring &id, WORD index) const {
        const WORD slot = session->FindMessengerSlot(id, index);
        return slot < session->messengers.size() ? session->messengers[slot] : nullptr;
    }
    static bool HasLine(const CMessangeDlg *window, const std::wstring &part) {
        return window && std::any_of(window->lines.begin(), window->lines.end(), [&](const std::wstring &l) {
                   return l.find(part) != std::wstring::npos;
               });
    }
    std::wstring ReadFileText(const std::wstring &name) const {
        const std::string bytes = testsupport::ReadFileBytes(folder->Path() + L"\\" + name);
        return std::wstring(bytes.begin(), bytes.end());
    }
};

// Lines reach the chat with the sender's name; in a room that gives the word to the chief a line
// of an ordinary participant is shown to the chief, and dropped for a participant without control
// while the chief's and the own still show. A text longer than its body is dropped with a log line.
TEST_F(Talk, ChatLinesAndTheChiefsWord) {
    EnterWithTwoOthers();
    Chat(21, L"hello all");
    EXPECT_TRUE(ChatHas(L"Ben > hello all"));

    session->confOption.SetU32(20, session->confOption.U32(20) | 0x80000000u);
    session->openChat = 0;
    Chat(22, L"to the chief");
    EXPECT_TRUE(ChatHas(L"Cy > to the chief")) << "the chief sees every line";

    Message(wire::INFO_CONF_PRESIDER, Body().U16(1)); // Ben is the chief now
    Chat(22, L"from cy");
    Chat(21, L"from the chief");
    Chat(kOwnIndex, L"my own");
    EXPECT_FALSE(ChatHas(L"from cy"));
    EXPECT_TRUE(ChatHas(L"Ben > from the chief"));
    EXPECT_TRUE(ChatHas(L"Me > my own"));

    session->openChat = 1;
    Message(wire::INFO_CONF_CHAT, Body().U16(22).U16(10).U32(0).Text(L"abcd")); // 10 bytes said, 8 there
    Message(wire::INFO_CONF_CHAT, Body().U16(22).U16(0).U16(0).U8(0));          // 7 bytes
    Chat(22, L"open again");
    EXPECT_FALSE(ChatHas(L"abcd"));
    EXPECT_TRUE(ChatHas(L"Cy > open again"));
    const std::string log = LogText();
    EXPECT_NE(log.find("[INFO_CONF_CHAT] a text of 10 bytes in a body of 16: dropped"), std::string::npos);
    EXPECT_NE(log.find("[INFO_CONF_CHAT] 7 bytes, below the 8"), std::string::npos);
}

// A pushed file lands in the save folder under its bare name and never replaces a file there;
// hostile names are refused, and data longer than its body or from a channel beyond the tables
// is dropped.
TEST_F(Talk, PushedFilesTakeABareFreeName) {
    EnterWithTwoOthers();
    {
        const HANDLE old = ::CreateFileW((folder->Path() + L"\\evil.bat").c_str(), GENERIC_WRITE, 0, nullptr,
                                         CREATE_NEW, 0, nullptr);
        ASSERT_NE(old, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(old, "old", 3, &written, nullptr);
        ::CloseHandle(old);
    }
    Message(wire::INFO_CONF_FILEPUSH, Body().U16(1).U32(5).Text(L"..\\..\\evil.bat", 260));
    Message(wire::INFO_CONF_FILEPUSH_DATA, Body().U16(1).U8('h').U8('e').U8('l').U8('l').U8('o'), 5);
    EXPECT_EQ(ReadFileText(L"evil.bat"), L"old");
    EXPECT_EQ(ReadFileText(L"evil(1).bat"), L"hello");
    EXPECT_TRUE(ChatHas(L"Ben:")) << std::string(session->txtChat->chatText.begin(),
                                                 session->txtChat->chatText.end());
    EXPECT_TRUE(ChatHas(L"sends the file evil.bat (1 KB)"));

    for (const wchar_t *name : {L"NUL", L"..", L"C:\\folder\\", L"com1.txt"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        Message(wire::INFO_CONF_FILEPUSH, Body().U16(1).U32(2500).Text(name, 260));
    }
    Message(wire::INFO_CONF_FILEPUSH, Body().U16(500).U32(3).Text(L"far.txt", 260));
    Message(wire::INFO_CONF_FILEPUSH, Body().U16(1).U32(3).Text(L"short.txt", 100));
    Message(wire::INFO_CONF_FILEPUSH_DATA, Body().U16(1).U8('x'), 9);
    EXPECT_EQ(::GetFileAttributesW((folder->Path() + L"\\far.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    const std::string log = LogText();
    for (const char *line :
         {"[INFO_CONF_FILEPUSH] unusable file name \"NUL\"", "[INFO_CONF_FILEPUSH] unusable file name \"..\"",
          "[INFO_CONF_FILEPUSH] unusable file name \"C:\\folder\\\"",
          "[INFO_CONF_FILEPUSH] unusable file name \"com1.txt\"",
          "[INFO_CONF_FILEPUSH] channel 500 is out of range", "[INFO_CONF_FILEPUSH] 206 bytes, below the 526",
          "[INFO_CONF_FILEPUSH_DATA] 9 data bytes in a body of 3: dropped"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// An offer the save volume cannot hold with 256 MiB to spare is not taken: no file, and the chat
// says the transfer is cancelled. The free space is stated through the test build's seam.
TEST_F(Talk, APushBeyondTheFreeSpaceLeavesNoFileAndIsCancelled) {
    EnterWithTwoOthers();
    struct Case {
        const char *name;
        const wchar_t *free;
        uint32_t size;
        bool taken;
    };
    const Case cases[] = {
        {"4 GiB on a small volume", L"1000000000", 0xFFFFFFFFu, false},
        {"one byte beyond the spare", L"268435460", 5, false},
        {"just within", L"268435461", 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ::SetEnvironmentVariableW(L"VELMORA_TEST_FREE_BYTES", c.free);
        const std::wstring name = std::wstring(L"offer") + c.free + L".bin";
        const size_t before = CancelLines();
        Message(wire::INFO_CONF_FILEPUSH, Body().U16(1).U32(c.size).Text(name, 260));
        ::SetEnvironmentVariableW(L"VELMORA_TEST_FREE_BYTES", nullptr);
        const bool exists = ::GetFileAttributesW((folder->Path() + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
        EXPECT_EQ(exists, c.taken);
        EXPECT_EQ(CancelLines() - before, c.taken ? 0u : 1u);
        if (c.taken)
            Message(wire::INFO_CONF_FILEPUSH_DATA, Body().U16(1).U8('a').U8('b').U8('c').U8('d').U8('e'), 5);
    }
}

// One-to-one: a text of 3000 bytes arrives as its first 1005 characters; offers give their size
// in kilobytes (at least 1) and the bare file name; refusals show the absence only for reasons
// 1000 and 1204; lengths beyond the body are dropped.
TEST_F(Talk, OneToOneTextsOffersAndRefusals) {
    const std::wstring long1500(1500, L'x');
    Message(wire::INFO_MSG_TEXT, Body().U32(3000).U16(12).U16(kOwnIndex).Text(long1500));
    CMessangeDlg *bob = Messenger(L"bob", 12);
    ASSERT_NE(bob, nullptr);
    ASSERT_FALSE(bob->lines.empty());
    // The first six characters are the sender's colour; the rest is the message.
    EXPECT_EQ(bob->lines.back(), L"Bob Marsh > " + std::wstring(999, L'x'));
    Message(wire::INFO_MSG_TEXT, Body().U32(3000).U16(12).U16(kOwnIndex).Text(L"short"));
    EXPECT_FALSE(HasLine(bob, L"short"));
    Message(wire::INFO_MSG_TEXT, Body().U32(22).U16(12).U16(kOwnIndex).Text(L"00ff00hello"));
    EXPECT_EQ(bob->lines.back(), L"Bob Marsh > hello");
    EXPECT_EQ(bob->lastPeerColour, RGB(0, 0xFF, 0));

    const struct {
        uint32_t size;
        const wchar_t *name, *line;
    } offers[] = {{999, L"a.txt", L"a.txt (1 KB)"},
                  {2500, L"b.txt", L"b.txt (2 KB)"},
                  {0, L"..\\..\\evil.bat", L"File offered: evil.bat (1 KB)"}};
    for (const auto &o : offers) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(o.line)));
        Message(wire::INFO_MSG_FILE, Body().U32(o.size).U16(12).U16(kOwnIndex).Text(o.name, 260));
        EXPECT_TRUE(HasLine(bob, o.line));
    }
    EXPECT_EQ(session->offeredFileName, L"evil.bat");
    EXPECT_EQ(bob->incomingName, L"evil.bat");
    EXPECT_FALSE(HasLine(bob, L"..\\"));

    const struct {
        uint32_t code, reason;
        bool shown;
    } refusals[] = {{wire::NAK_MSG_TEXT, 1000, true},
                    {wire::NAK_MSG_FILE, 1204, true},
                    {wire::NAK_MSG_INVITE, 1201, false},
                    {wire::NAK_MSG_FILEDATA, 0, false}};
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.reason);
        const size_t before = bob->lines.size();
        Message(r.code, Body().U16(12), r.reason);
        EXPECT_EQ(session->loginRefusal, r.reason);
        EXPECT_EQ(bob->lines.size(), before + (r.shown ? 1u : 0u));
        if (r.shown) {
            EXPECT_EQ(bob->lines.back(), L"Bob Marsh is not online.");
        }
    }
    Message(wire::INFO_MSG_FILEDATA, Body().U32(50).U16(12).U16(kOwnIndex).U8(1));
    Message(wire::INFO_MSG_FILE, Body().U32(5).U16(12).U16(kOwnIndex).Text(L"NUL.txt", 260));
    const std::string log = LogText();
    for (const char *line : {"[INFO_MSG_TEXT] a text of 3000 bytes in a body of 18: dropped",
                             "[INFO_MSG_FILEDATA] 50 data bytes in a body of 9: dropped",
                             "[INFO_MSG_FILE] unusable file name \"NUL.txt\""})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// An invitation opens one notice; the same invitation while it is open opens none; a room not
// in the list or 0xFFFF is ignored; with an open conversation it becomes a messenger line.
TEST_F(Talk, InvitationsOpenOneNoticeOrAMessengerLine) {
    S_CONFINFOEX conf;
    conf.SetU16(S_CONFINFOEX::kRoomIndex, 40);
    conf.SetText(S_CONFINFOEX::kTitle, S_CONFINFOEX::kTitleUnits, u"Planning");
    session->confList.push_back(conf);
    for (int i = 0; i < 2; ++i)
        Message(wire::INFO_MSG_INVITE, Body().U16(40).U16(0).U16(13));
    Message(wire::INFO_MSG_INVITE, Body().U16(0xFFFF).U16(0).U16(13));
    Message(wire::INFO_MSG_INVITE, Body().U16(41).U16(0).U16(13));
    ASSERT_EQ(session->invitations.size(), 1u);
    EXPECT_EQ(session->invitations.front().userIndex, 13);
    EXPECT_TRUE(::IsWindow(session->invitations.front().window));

    Message(wire::INFO_MSG_TEXT, Body().U32(4).U16(12).U16(kOwnIndex).Text(L"hi"));
    Message(wire::INFO_MSG_INVITE, Body().U16(40).U16(0).U16(12));
    EXPECT_EQ(session->invitations.size(), 1u);
    EXPECT_TRUE(HasLine(Messenger(L"bob", 12), L"invites you to the conference Planning"));
}

// Call refusals show the text of their reason, 105 none; the phone book is cut to 3999
// characters; a load refusal shows its reason, a save refusal of 1406 is ignored.
TEST_F(Talk, CallResultsAndThePhoneBook) {
    const struct {
        uint32_t reason;
        const wchar_t *key;
    } reasons[] = {{0, L"IDS_DIFFER_INVITE_ERROR_UNKNOWN"},
                   {1, L"IDS_DIFFER_INVITE_ERROR_KGINFO"},
                   {99, L"IDS_DIFFER_INVITE_ERROR_UNKNOWN"},
                   {104, L"IDS_DIFFER_INVITE_ERROR_SSCTO"},
                   {105, L""},
                   {109, L"IDS_DIFFER_INVITE_ERROR_EXCEED_MAX"},
                   {110, L"IDS_DIFFER_INVITE_ERROR_UNKNOWN"}};
    for (const auto &r : reasons) {
        SCOPED_TRACE(r.reason);
        EXPECT_EQ(IConfDlg::PhoneRefusalKey(r.reason), r.key);
    }
    const std::wstring unknown = session->LoadText(L"IDS_DIFFER_INVITE_ERROR_UNKNOWN");
    ASSERT_FALSE(unknown.empty());
    Message(wire::NAK_PHONE_CALL, {}, 105);
    EXPECT_EQ(WindowsShowing(unknown), 0);
    Message(wire::NAK_PHONE_CALL, {}, 0);
    EXPECT_EQ(WindowsShowing(unknown), 1);

    std::wstring book;
    for (int i = 0; book.size() < 4200; ++i)
        book += L"Name" + std::to_wstring(i) + L"=0101;1\r\n";
    Message(wire::ACK_PRIVATE_LOADDATA, Body().U16(2).U16(static_cast<uint16_t>(2 * book.size())).Text(book));
    EXPECT_EQ(session->phoneBookText, book.substr(0, 3999));
    Message(wire::ACK_PRIVATE_LOADDATA, Body().U16(2).U16(20).Text(L"A=1"));
    EXPECT_EQ(session->phoneBookText, book.substr(0, 3999)) << "a length beyond the body keeps the book";

    Message(wire::NAK_PRIVATE_SAVEDATA, {}, 1406);
    Message(wire::NAK_PRIVATE_LOADDATA, {}, 5);
    const std::wstring loadFailed = session->LoadText(L"IDS_MSG_PHONE_LOADFAIL") + L" (5)";
    EXPECT_EQ(WindowsShowing(loadFailed), 1);
    const std::string log = LogText();
    EXPECT_EQ(log.find("[NAK_PRIVATE_SAVEDATA]"), std::string::npos);
    EXPECT_NE(log.find("[NAK_PRIVATE_LOADDATA] The phone book could not be loaded. (5)"), std::string::npos);
    EXPECT_NE(log.find("[ACK_PRIVATE_LOADDATA] a text of 20 bytes in a body of 10: dropped"),
              std::string::npos);
}

// Presenter: a refusal for another user changes nothing, the own clears the request; 554 acts
// only on 1203 and 1204.
TEST_F(Talk, PresenterRequestsAndRefusals) {
    EnterWithTwoOthers();
    session->presenterRequestPending = 1;
    Message(wire::INFO_CONF_PRESENTER, Body().U16(21).U8(1));
    EXPECT_EQ(session->presenterRequestPending, 1u);
    EXPECT_FALSE(ChatHas(session->LoadText(L"IDS_REQ_PRESENTER_DENY")));
    Message(wire::INFO_CONF_PRESENTER, Body().U16(kOwnIndex).U8(1));
    EXPECT_EQ(session->presenterRequestPending, 0u);
    EXPECT_TRUE(ChatHas(session->LoadText(L"IDS_REQ_PRESENTER_DENY")));
    Message(wire::INFO_CONF_PRESENTER, Body().U16(22).U8(0));
    EXPECT_TRUE(ChatHas(L"Cy asks to present"));
    ASSERT_EQ(session->txtChat->presenterRequests.size(), 1u);
    EXPECT_EQ(session->txtChat->presenterRequests[0].userIndex, 22);

    const std::wstring failed = session->LoadText(L"IDS_SET_PRESENTER_FAILED");
    Message(wire::NAK_CONF_SET_PRESENTER, {}, 5);
    EXPECT_FALSE(ChatHas(failed));
    Message(wire::NAK_CONF_SET_PRESENTER, {}, 1203);
    EXPECT_FALSE(ChatHas(failed));
    Message(wire::NAK_CONF_SET_PRESENTER, {}, 1204);
    EXPECT_TRUE(ChatHas(failed));
    EXPECT_NE(LogText().find("[NAK_CONF_SET_PRESENTER] ERR_CONF_EXISTUSER"), std::string::npos);
}

// The file and the MP4 server recordings keep each other's start and end out of the chat (a
// failure is told); 504 without an MP4 flag is ignored; alone in the room a recording turns the
// own voice sending on and its end off again.
TEST_F(Talk, RecordingNoticesSuppressEachOther) {
    EnterWithTwoOthers();
    const std::wstring started = L"[Server]recording started.", ended = L"[Server]recording ended.",
                       failed = L"[Server]recording failed.";
    auto lines = [&](const std::wstring &t) {
        size_t n = 0;
        for (size_t at = session->txtChat->chatText.find(t); at != std::wstring::npos;
             at = session->txtChat->chatText.find(t, at + 1))
            ++n;
        return n;
    };
    const struct {
        const char *name;
        uint32_t code, word, mp4, file;
        const std::wstring *line; // null: no line
    } rows[] = {
        {"file start alone", wire::INFO_CONF_SERVERRECORD, 1, 0, 0, &started},
        {"file start under MP4", wire::INFO_CONF_SERVERRECORD, 1, 1, 0, nullptr},
        {"file end under MP4", wire::INFO_CONF_SERVERRECORD, 0x10, 1, 0, nullptr},
        {"file failure under MP4", wire::INFO_CONF_SERVERRECORD, 0, 1, 0, &failed},
        {"MP4 start under file", wire::INFO_CONF_SERVERRECORD_MP4, 1, 0, 1, nullptr},
        {"MP4 end alone", wire::INFO_CONF_SERVERRECORD_MP4, 0, 1, 0, &ended},
        {"504 without MP4 flags", wire::NAK_CONF_SERVERRECORD_MP4, 0, 0, 0, nullptr},
        {"504 while MP4 runs", wire::NAK_CONF_SERVERRECORD_MP4, 0, 1, 0, &failed},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        session->mp4Recording = r.mp4;
        session->serverRecording = r.file;
        const size_t before[3] = {lines(started), lines(ended), lines(failed)};
        Message(r.code, Body().U32(r.word));
        const size_t after[3] = {lines(started), lines(ended), lines(failed)};
        for (int i = 0; i < 3; ++i) {
            const std::wstring *which = i == 0 ? &started : i == 1 ? &ended : &failed;
            EXPECT_EQ(after[i], before[i] + (r.line == which ? 1u : 0u)) << i;
        }
    }
    EXPECT_EQ(session->mp4Recording, 0u);

    // Alone: the recording needs the own voice; its end stops it again.
    Message(wire::INFO_CONF_QUIT, State(1, 21, u"ben", u"Ben"));
    Message(wire::INFO_CONF_QUIT, State(2, 22, u"cy", u"Cy"));
    ASSERT_EQ(session->roomUserCount, 1);
    session->mp4Recording = 0;
    Message(wire::INFO_CONF_SERVERRECORD, Body().U32(1));
    EXPECT_TRUE(session->roomCtrl->voiceSend);
    Message(wire::INFO_CONF_SERVERRECORD, Body().U32(0x10));
    EXPECT_FALSE(session->roomCtrl->voiceSend);
}

// Camera words for channel 0xFFFF or beyond the tables change nothing; a maximise while the room
// is full screen does nothing.
TEST_F(Talk, CameraWordsAndMaximise) {
    EnterWithTwoOthers();
    const uint32_t typeFive = 5u << 18;
    Message(wire::INFO_CONF_CAMINFO, Body().U32(0xFFFFu | typeFive));
    Message(wire::INFO_CONF_CAMINFO, Body().U32(600u | typeFive));
    EXPECT_EQ(std::count(session->camState.channelType.begin(), session->camState.channelType.end(), 5), 0);
    Message(wire::INFO_CONF_CAMINFO, Body().U32(1u | typeFive));
    EXPECT_EQ(session->camState.channelType[1], 5);

    session->fullScreen = 1;
    Message(wire::INFO_CONF_MAXIMIZE, Body().U16(1).U8(1));
    EXPECT_FALSE(session->roomCtrl->mainViewMaximized);
    session->fullScreen = 0;
    Message(wire::INFO_CONF_MAXIMIZE, Body().U16(2).U8(1));
    EXPECT_FALSE(session->roomCtrl->mainViewMaximized);
    Message(wire::INFO_CONF_MAXIMIZE, Body().U16(1).U8(1));
    EXPECT_TRUE(session->roomCtrl->mainViewMaximized);
    Message(wire::INFO_CONF_VIDEOPOPUP, Body().U8(1).U16(2));
    EXPECT_EQ(session->roomUsers->FindByChannel(2)->stateFlags[2], 1u);
    EXPECT_EQ(session->windowStateFlags[0], 1u);
    Message(wire::INFO_CONF_VIDEOPOPUP, Body().U8(1).U16(700));
    EXPECT_NE(LogText().find("[INFO_CONF_CAMINFO] channel 600 is out of range"), std::string::npos);
}

// The chief's request for the own settings is answered with 534: kind 1, the audio state of the
// control window and no video without a camera window. Settings of kind 2 apply only from a user
// with the control right and to the own user; asking for the current video state toggles nothing.
TEST_F(Talk, RemoteSettingsAnsweredAndAppliedOnlyWithTheRight) {
    EnterWithTwoOthers();
    Message(wire::INFO_CONF_PRESIDER, Body().U16(1)); // Ben is the chief
    // Cy, without the control right, asks first: he gets no answer, the chief's comes first.
    Message(wire::INFO_CONF_REMOTESETTING, Body().U16(0).U16(22).U16(kOwnIndex).U32(0).U8(0).U8(0).U8(0));
    Message(wire::INFO_CONF_REMOTESETTING, Body().U16(0).U16(21).U16(kOwnIndex).U32(0).U8(0).U8(0).U8(0));
    standin::ServerPacket answer;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_REMOTESETTING, 3000, &answer));
    ASSERT_EQ(answer.body.size(), 13u);
    uint8_t audio[13] = {};
    session->roomCtrl->GetAudioStatus(audio);
    EXPECT_EQ(wire::LoadLE16(answer.body.data()), 1);
    EXPECT_EQ(wire::LoadLE16(answer.body.data() + 2), 21);
    EXPECT_TRUE(std::equal(audio + 6, audio + 11, answer.body.begin() + 6));
    EXPECT_EQ(answer.body[11], 0);
    EXPECT_TRUE(ChatHas(L"Ben asked for your audio settings."));

    // Kind 2: mute (byte 10 = 2), video state asked (byte 11).
    auto settings = [&](uint16_t from, uint16_t to, uint8_t video) {
        Message(wire::INFO_CONF_REMOTESETTING,
                Body().U16(2).U16(from).U16(to).U8(200).U8(200).U8(0).U8(0).U8(2).U8(video).U8(
                    session->framerate));
    };
    const BOOL muted = session->roomCtrl->speakerMuted;
    settings(22, kOwnIndex, 3); // Cy has no control right
    settings(21, 30, 3);        // for another participant
    EXPECT_EQ(session->roomCtrl->speakerMuted, muted);
    EXPECT_EQ(session->camState.ownVideoStop, 0u);
    settings(21, kOwnIndex, 2); // the video runs already
    EXPECT_EQ(session->camState.ownVideoStop, 0u);
    EXPECT_NE(session->roomCtrl->speakerMuted, muted) << "the chief's mute applies";
    settings(21, kOwnIndex, 3);
    EXPECT_EQ(session->camState.ownVideoStop, 1u);
    Message(wire::INFO_CONF_REMOTESETTING, Body().U16(0).U16(21).U16(kOwnIndex).U32(0));
    const std::string log = LogText();
    EXPECT_NE(log.find("[INFO_CONF_REMOTESETTING] request from user 22, who has no control right: ignored"),
              std::string::npos);
    EXPECT_NE(log.find("[INFO_CONF_REMOTESETTING] settings from user 22, who has no control right: ignored"),
              std::string::npos);
    size_t toggles = 0;
    for (size_t at = log.find("VideoStop old"); at != std::string::npos;
         at = log.find("VideoStop old", at + 1))
        ++toggles;
    EXPECT_EQ(toggles, 1u) << "asking for the running video toggles nothing";
    EXPECT_NE(log.find("[INFO_CONF_REMOTESETTING] VideoStop old:0, new:1"), std::string::npos);
    EXPECT_NE(log.find("[INFO_CONF_REMOTESETTING] 10 bytes, below the 13"), std::string::npos);
}

// The MP4 recording's file takes the conference code only when it is a plain file-name prefix;
// other notices add their lines; short bodies and channels beyond the tables are logged and
// dropped.
TEST_F(Talk, Mp4NameOtherNoticesAndShortBodies) {
    EnterWithTwoOthers();
    const struct {
        const wchar_t *code, *stem;
    } names[] = {{L"C-7", L"C-7.mp4"}, {L"..\\up", L"VelmoraMP4.mp4"}, {L"a:b", L"VelmoraMP4.mp4"}};
    for (const auto &n : names) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(n.code)));
        session->pendingConfCode = n.code;
        session->mp4RecordRequested = 1;
        Message(wire::INFO_CONF_SERVERRECORD_MP4, Body().U32(1));
        const std::wstring &path = session->mp4FilePath;
        ASSERT_GE(path.size(), std::wcslen(n.stem));
        EXPECT_EQ(path.substr(path.size() - std::wcslen(n.stem)), n.stem);
        EXPECT_EQ(path.find(L".."), std::wstring::npos);
        EXPECT_EQ(session->mp4RecordRequested, 0u);
    }
    Message(wire::INFO_CONF_RECORD, Body().U8(1).U16(1));
    EXPECT_TRUE(ChatHas(L"Ben: recording started."));
    Message(wire::INFO_CONF_BOARDCOMPLETE, {});
    EXPECT_TRUE(ChatHas(L"The board documents have arrived."));

    const struct {
        uint32_t code;
        std::vector<uint8_t> body;
        const char *line;
    } rows[] = {
        {wire::INFO_CONF_RECORD, Body().U8(1).U16(500), "[INFO_CONF_RECORD] channel 500 is out of range"},
        {wire::INFO_CONF_MICSTATE, Body().U32(0x20000u | 777u),
         "[INFO_CONF_MICSTATE] channel 777 is out of range"},
        {wire::INFO_CONF_VIDEOPOPUP, Body().U8(1).U16(500),
         "[INFO_CONF_VIDEOPOPUP] channel 500 is out of range"},
        {wire::INFO_CONF_MEDIASHARE, std::vector<uint8_t>(531, 0),
         "[INFO_CONF_MEDIASHARE] 531 bytes, below the 532"},
        {wire::INFO_CONF_CAMCONTROL, std::vector<uint8_t>(9, 0),
         "[INFO_CONF_CAMCONTROL] 9 bytes, below the 10"},
        {wire::INFO_CONF_SERVERRECORD, Body().U16(1), "[INFO_CONF_SERVERRECORD] 2 bytes, below the 4"},
        {wire::INFO_CONF_PRESENTER, Body().U16(21), "[INFO_CONF_PRESENTER] 2 bytes, below the 3"},
        {wire::INFO_MSG_INVITE, Body().U16(40), "[INFO_MSG_INVITE] 2 bytes, below the 6"},
        {wire::INFO_MSG_FILE_ANSWER, std::vector<uint8_t>(527, 0),
         "[INFO_MSG_FILE_ANSWER] 527 bytes, below the 528"},
        {wire::NAK_MSG_TEXT, Body().U8(1), "[NAK_MSG] 1 bytes, below the 2"},
    };
    for (const auto &r : rows)
        Message(r.code, r.body);
    EXPECT_EQ(session->roomUsers->Count(), 3u);
    const std::string log = LogText();
    // The answer to the own MP4 start starts the connection's MP4 writer on the named file.
    EXPECT_NE(log.find("[INFO_CONF_SERVERRECORD_MP4] writing "), std::string::npos);
    for (const auto &r : rows)
        EXPECT_NE(log.find(r.line), std::string::npos) << r.line;
}

} // namespace

// End to end: the real Velmora.exe as the chief of its own room with a scripted participant.
// A participant dragged from the list onto a video pane swaps the two channels (440), while a
// pane dropped on the chat ends its drag there and swaps nothing, then or at a later release on
// the list. Keys typed into the chat's input reach it in the video and the board view, with and
// without the chair. The permit and deny links of a presenter request answer once, and not at
// all once the requester left or the chair moved. The chat's output holds a thousand long lines,
// the list's options button takes its picture's size, and the conference page's dialog sizes to
// the body the stand-in browser gives it, or waits for its timer when there is none.
#include "ParticipantRoomFixture.h"

#include "net/wire/ProtocolCodes.h"
#include "net/wire/WireBytes.h"

#include "classlib/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
using namespace people_e2e;

constexpr int kChatInput = 1019, kChatOutput = 1017;
constexpr uint16_t kSecondPeer = 10;

LPARAM KeyLParam(UINT key, bool up) {
    const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    LPARAM l = 1 | static_cast<LPARAM>(scan) << 16;
    // The cursor and paging keys are extended keys on a real keyboard.
    if (key >= VK_PRIOR && key <= VK_DOWN)
        l |= 1 << 24;
    if (up)
        l |= static_cast<LPARAM>(0xC0000000u);
    return l;
}

void PostKey(HWND target, UINT key) {
    ::PostMessageW(target, WM_KEYDOWN, key, KeyLParam(key, false));
    ::PostMessageW(target, WM_KEYUP, key, KeyLParam(key, true));
}

void PostClick(HWND target, LPARAM at) {
    ::PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(target, WM_LBUTTONUP, 0, at);
}

class ListAndChat : public ParticipantActions {
protected:
    // The room with its participant, and the chat's input and output found.
    void EnterRoomWithChat() {
        EnterRoomWithParticipant();
        if (!HasFatalFailure())
            FindChat();
    }
    void FindChat() {
        ASSERT_TRUE(page.WaitFor(
            [&] {
                input = FindControl(client.Id(), kChatInput, kChatOutput);
                output = input ? ::GetDlgItem(::GetParent(input), kChatOutput) : nullptr;
                return output != nullptr;
            },
            kTimeout));
    }
    std::wstring OutputText() const { return ClientProcess::WindowText(output); }
    uint16_t ChiefChannel() const { return rooms.Snapshot().at(0).chiefChannel; }
    // The chair moves to the participant; the chat has announced him.
    void MoveChairToPeer() {
        ASSERT_TRUE(rooms.SetChief(roomIndex, peerChannel));
        ASSERT_TRUE(page.WaitFor(
            [&] { return OutputText().find(L"Bo Lind is now the chief.") != std::wstring::npos; }, kTimeout))
            << Log();
    }

    // The client point of a character of the output's last occurrence of the text, as the
    // rich edit counts characters (one for each line end that WM_GETTEXT gives as "\r\n").
    LPARAM PointOfLast(const std::wstring &text) const {
        const std::wstring all = OutputText();
        const size_t at = all.rfind(text);
        if (at == std::wstring::npos)
            return -1;
        size_t breaks = 0;
        for (size_t p = all.find(L"\r\n"); p != std::wstring::npos && p < at; p = all.find(L"\r\n", p + 2))
            ++breaks;
        const LRESULT point = ::SendMessageW(output, EM_POSFROMCHAR, at - breaks + 1, 0);
        return MAKELPARAM(LOWORD(point) + 1, HIWORD(point) + 3);
    }

    // Every message posted to the client before this has been handled once two chat lines
    // posted after it reached the server: a link's click posts its answer to the pane, behind
    // whatever was queued with it.
    void Settle() {
        for (int round = 0; round < 2; ++round) {
            // A line typed while the input changes hands may be emptied first: typed again.
            bool sent = false;
            for (int attempt = 0; attempt < 5 && !sent; ++attempt) {
                const size_t before = server.CountOf(wire::CMD_CONF_CHAT);
                ::SendMessageW(input, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"sync"));
                PostKey(input, VK_RETURN);
                sent = page.WaitFor([&] { return server.CountOf(wire::CMD_CONF_CHAT) > before; }, 6000);
            }
            ASSERT_TRUE(sent) << Log();
        }
    }
    // Clicks into the input until its thread reports the focus there.
    bool FocusInput() {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        const DWORD thread = ::GetWindowThreadProcessId(input, nullptr);
        for (int attempt = 0; attempt < 5; ++attempt) {
            PostClick(input, MAKELPARAM(4, 4));
            if (page.WaitFor([&] { return ::GetGUIThreadInfo(thread, &info) && info.hwndFocus == input; },
                             4000))
                return true;
        }
        return false;
    }

    // A presenter request of the user, as the server relays it to the chief.
    void RequestToPresent(uint16_t user, const std::wstring &name) {
        std::vector<uint8_t> body(3, 0);
        wire::StoreLE16(body.data(), user);
        const size_t shown = Count(OutputText(), name + L" asks to present");
        ASSERT_TRUE(server.Send(wire::INFO_CONF_PRESENTER, body));
        ASSERT_TRUE(
            page.WaitFor([&] { return Count(OutputText(), name + L" asks to present") > shown; }, kTimeout))
            << Log();
    }
    static size_t Count(const std::wstring &text, const std::wstring &part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    HWND input = nullptr;
    HWND output = nullptr;
};

TEST_F(ListAndChat, ARowDroppedOnAPaneSwapsAndAPaneDroppedOnTheChatSwapsNothing) {
    EnterRoomWithChat();
    if (HasFatalFailure())
        return;
    HWND own = nullptr, peerPane = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            own = ClientProcess::FindWindowWithText(client.Id(), L"SVideo", true);
            peerPane = ClientProcess::FindWindowWithText(client.Id(),
                                                         L"RVideo" + std::to_wstring(peerChannel), true);
            return own && peerPane;
        },
        kTimeout))
        << Log();
    // The first row's name, below the list's header and right of the icon columns.
    RECT header{};
    ::GetWindowRect(reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0)), &header);
    const LPARAM firstRow = MAKELPARAM(70, header.bottom - header.top + 4);

    // The own pane dragged onto the chat: the drag ends there and nothing is swapped, nor at a
    // later press and release on the list.
    ::PostMessageW(own, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    ::PostMessageW(output, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    PostClick(list, firstRow);
    Settle();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_CHGCHANNEL), 0u) << Log();

    // The list's first row (the local user) dropped on the participant's pane.
    ::PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, firstRow);
    ::PostMessageW(peerPane, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    standin::ServerPacket swap;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_CHGCHANNEL, kTimeout, &swap)) << Log();
    ASSERT_EQ(swap.body.size(), 4u);
    // The local user's channel and the pane's, the lower first.
    const uint16_t low = wire::LoadLE16(swap.body.data()), high = wire::LoadLE16(swap.body.data() + 2);
    EXPECT_LT(low, high);
    EXPECT_EQ(high == peerChannel ? low : high, 0u)
        << low << ", " << high << "; the peer is on " << peerChannel;
    EXPECT_TRUE(low == peerChannel || high == peerChannel);
    Settle();
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_CHGCHANNEL), 1u);
}

TEST_F(ListAndChat, TypingKeysReachTheChatInputInEveryViewWithAndWithoutTheChair) {
    EnterRoomWithChat();
    if (HasFatalFailure())
        return;
    const struct {
        const char *name;
        uint8_t viewMode;
        bool chief;
    } cases[] = {
        {"video view, chief", 0, true},
        {"board view, chief", 1, true},
        {"board view, participant", 1, false},
        {"video view, participant", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.chief && ChiefChannel() != peerChannel) {
            MoveChairToPeer();
            if (HasFatalFailure())
                return;
        }
        std::vector<uint8_t> view(26, 0);
        wire::StoreLE32(view.data() + 22, static_cast<uint32_t>(c.viewMode) << 12);
        ASSERT_TRUE(server.Send(wire::INFO_CONF_VIEWMODE, view));
        Settle();
        if (HasFatalFailure())
            return;
        // A click puts the focus into the input, as the user's would.
        ASSERT_TRUE(FocusInput()) << Log();
        // The cursor and paging keys first, on the empty input, then letters of the room's
        // shortcuts and blanks: nothing of it is taken by the room.
        for (const int key : {VK_END, VK_HOME, VK_RIGHT, VK_LEFT, VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, int{'D'},
                              VK_SPACE, int{'T'}, VK_SPACE, int{'V'}})
            PostKey(input, static_cast<UINT>(key));
        EXPECT_TRUE(page.WaitFor([&] { return ClientProcess::WindowText(input) == L"d t v"; }, kTimeout))
            << "the input reads \""
            << std::string(ClientProcess::WindowText(input).begin(), ClientProcess::WindowText(input).end())
            << "\"";
        ::SendMessageW(input, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    }
}

TEST_F(ListAndChat, PresenterLinksAnswerOnceAndDieWithTheRequesterOrTheChair) {
    EnterRoomWithChat();
    if (HasFatalFailure())
        return;
    // A pending request: its permit link makes the requester the presenter, once.
    RequestToPresent(kPeer, L"Bo Lind");
    if (HasFatalFailure())
        return;
    const LPARAM permit = PointOfLast(L"Permit");
    ASSERT_NE(permit, -1);
    PostClick(output, permit);
    standin::ServerPacket set;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_CONF_SET_PRESENTER, kTimeout, &set)) << Log();
    ASSERT_GE(set.body.size(), 2u);
    EXPECT_EQ(wire::LoadLE16(set.body.data()), kPeer);
    PostClick(output, permit);
    Settle();
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_SET_PRESENTER), 1u);

    // A requester who left: neither link answers.
    const uint16_t second = rooms.AddTestMember(roomIndex, {kSecondPeer, 0, 0, u"cy", u"Cy Moss"});
    ASSERT_NE(second, 0xFFFF);
    ASSERT_TRUE(page.WaitFor([&] { return ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 3; }, kTimeout));
    RequestToPresent(kSecondPeer, L"Cy Moss");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(rooms.RemoveMember(roomIndex, second));
    ASSERT_TRUE(page.WaitFor([&] { return ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 2; }, kTimeout));
    const LPARAM leftPermit = PointOfLast(L"Permit"), leftDeny = PointOfLast(L"Deny");
    PostClick(output, leftPermit);
    PostClick(output, leftDeny);
    Settle();
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_SET_PRESENTER), 1u);
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_PRESENTER), 0u);

    // A request pending when the chair moves: neither link answers.
    RequestToPresent(kPeer, L"Bo Lind");
    if (HasFatalFailure())
        return;
    MoveChairToPeer();
    if (HasFatalFailure())
        return;
    const LPARAM lastPermit = PointOfLast(L"Permit"), lastDeny = PointOfLast(L"Deny");
    PostClick(output, lastPermit);
    PostClick(output, lastDeny);
    Settle();
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_SET_PRESENTER), 1u) << Log();
    EXPECT_EQ(server.CountOf(wire::CMD_CONF_PRESENTER), 0u) << Log();
}

TEST_F(ListAndChat, TheOutputHasRoomForAThousandLongLinesAndTheOptionsButtonItsPicturesSize) {
    EnterRoomWithChat();
    if (HasFatalFailure())
        return;
    const HWND listPane = ::GetParent(list);
    // The output keeps a thousand of the longest lines: the trim, not the limit, drops them.
    EXPECT_EQ(::SendMessageW(output, EM_GETLIMITTEXT, 0, 0), 1001 * (32767 + 512));
    // The options button takes its picture's size.
    const HMODULE library =
        ::LoadLibraryExW((program.Path() + L"\\Dialex_Eng.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(library, nullptr);
    classlib::UniqueBitmap picture(
        static_cast<HBITMAP>(::LoadImageW(library, MAKEINTRESOURCEW(11470), IMAGE_BITMAP, 0, 0, 0)));
    ::FreeLibrary(library);
    BITMAP bits{};
    ASSERT_NE(::GetObjectW(picture.Get(), sizeof(bits), &bits), 0);
    RECT options{};
    ::GetWindowRect(::GetDlgItem(listPane, 1409), &options);
    EXPECT_EQ(options.right - options.left, bits.bmWidth);
    EXPECT_EQ(options.bottom - options.top, bits.bmHeight);
}

// The conference-information page in its dialog, with the stand-in browser shaping the page as
// its address asks: a body is measured with its scroll bars off; a page without one leaves the
// dialog waiting, then 765 by 500 once timer 1259 has run its 5 seconds.
TEST_F(ListAndChat, AConferencePageSizesToItsBodyOrWaitsForTheTimer) {
    const std::wstring journal = program.Path() + L"\\browser.journal";
    client.SetEnvironment(L"VELMORA_STANDIN_JOURNAL", journal);
    EnterRoomWithParticipant();
    if (HasFatalFailure())
        return;
    const HWND frame = ::GetAncestor(list, GA_ROOT);
    const int caption = ::GetSystemMetrics(SM_CYCAPTION);
    const auto open = [&](const wchar_t *shape) {
        page.SendCommand(main, 1010,
                         std::wstring(L"3\nhttp://127.0.0.1/User/Room_info.asp?standin=") + shape +
                             L"\n\n0\n0\n");
        ::PostMessageW(frame, 0xFCF, 0, 0); // WM_ROOM_SHOWCONFINFO
        HWND dialog = nullptr;
        page.WaitFor(
            [&] {
                dialog = ClientProcess::FindWindowWithText(client.Id(), L"Conference information", true);
                return dialog != nullptr;
            },
            kTimeout);
        return dialog;
    };
    const auto size = [](HWND w) {
        RECT r{};
        ::GetWindowRect(w, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };

    const HWND measured = open(L"640x480");
    ASSERT_NE(measured, nullptr) << Log();
    EXPECT_TRUE(page.WaitFor([&] { return size(measured).cx == 640 && size(measured).cy == 480 + caption; },
                             kTimeout));
    EXPECT_NE(testsupport::ReadFileBytes(journal).find("WebBrowser\tbody scroll = NO"), std::string::npos);
    ::PostMessageW(measured, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(page.WaitFor([&] { return !::IsWindow(measured); }, kTimeout));

    const ULONGLONG opened = ::GetTickCount64();
    const HWND bodiless = open(L"nobody");
    ASSERT_NE(bodiless, nullptr) << Log();
    ASSERT_TRUE(page.WaitFor(
        [&] {
            // Never the whole screen, as a page measured without a body would make it.
            EXPECT_NE(size(bodiless).cx, ::GetSystemMetrics(SM_CXSCREEN));
            return size(bodiless).cx == 765 && size(bodiless).cy == 500 + caption;
        },
        kTimeout));
    EXPECT_GE(::GetTickCount64() - opened, 4000u);
}

} // namespace

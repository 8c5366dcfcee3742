// End to end: the real Velmora.exe logged in with a scripted second user on the stand-in
// server. The user's text (612) opens a message window whose input, typed into and sent with
// Enter, puts 610 with the own colour in front on the server; the user's file offer (622) is
// taken by a click on the window's Yes link (630 accept) and the blocks (642) make the file in
// "SavePath" byte for byte; the window wears its drawn pictures and tool tips, and names a peer
// the server reports absent.
#include "ClientFixture.h"

#include "Lobby.h"

#include "net/RegistryHelpers.h"
#include "net/wire/ProtocolCodes.h"
#include "net/wire/SenderBodies.h"
#include "net/wire/WireBytes.h"

#include <commctrl.h>
#include <richedit.h>

#include <gtest/gtest.h>

namespace {
constexpr DWORD kTimeout = 20000;
constexpr uint16_t kOwn = 1, kPeer = 9;

std::wstring Text(HWND hwnd) {
    return ClientProcess::WindowText(hwnd);
}

class MessengerClient : public RealClientTest {
protected:
    void SetUp() override {
        RealClientTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteRegString(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"SavePath", saved.Path().c_str());
        WriteRegString(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"MessageWindow_Pos", L"");
        WriteRegDword(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"TxtChat_COLOR", RGB(0x12, 0xab, 0x0f));
        lobby.Install();
        lobby.AddUser({kPeer, u"bo", u"Bo Lind"});
        main = LogIn(kTimeout);
        ASSERT_NE(main, nullptr) << Log();
    }
    std::string Log() { return ClientProcess::ReadTodaysLog(program.Path()); }
    // The message window: the one holding the history's neighbour, the input line.
    HWND Messenger() const {
        const HWND holder = ClientProcess::FindHolderOf(client.Id(), 1064);
        return holder && ::GetDlgItem(holder, 1017) && ::IsWindowVisible(holder) ? holder : nullptr;
    }
    // The peer's text as the server relays it: the colour first.
    void PeerSays(const std::u16string &text) {
        server.Send(wire::INFO_MSG_TEXT, wire::body::MessengerText(kPeer, kOwn, text));
    }
    // The character index of the last occurrence of the word in a rich edit's text, counted as
    // the control counts (a line break is one character).
    static long LastIndexOf(HWND edit, const std::wstring &word) {
        std::wstring text = Text(edit);
        for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at))
            text.erase(at, 1);
        const size_t at = text.rfind(word);
        return at == std::wstring::npos ? -1 : static_cast<long>(at);
    }

    testsupport::RegistryValueGuard saveGuard{HKEY_CURRENT_USER, ClientProcess::kAppKey, L"SavePath"};
    testsupport::RegistryValueGuard posGuard{HKEY_CURRENT_USER, ClientProcess::kAppKey, L"MessageWindow_Pos"};
    testsupport::RegistryValueGuard colourGuard{HKEY_CURRENT_USER, ClientProcess::kAppKey, L"TxtChat_COLOR"};
    testsupport::TempFolder saved;
    standin::Lobby lobby{server};
    HWND main = nullptr;
};

TEST_F(MessengerClient, APeersTextOpensTheWindowWhoseEnterSendsTheTypedTextInTheOwnColour) {
    PeerSays(u"ff0000Hello from Bo");
    HWND window = nullptr;
    ASSERT_TRUE(page.WaitFor([&] { return (window = Messenger()) != nullptr; }, kTimeout)) << Log();
    const HWND history = ::GetDlgItem(window, 1017);
    ASSERT_TRUE(page.WaitFor(
        [&] { return Text(history).find(L"Bo Lind > Hello from Bo") != std::wstring::npos; }, kTimeout));
    const HWND input = ::GetDlgItem(window, 1064);
    for (const wchar_t *c = L"Hi Bo"; *c; ++c)
        ::PostMessageW(input, WM_CHAR, *c, 1);
    ASSERT_TRUE(page.WaitFor([&] { return Text(input) == L"Hi Bo"; }, kTimeout));
    ::PostMessageW(input, WM_KEYDOWN, VK_RETURN, 1);
    standin::ServerPacket sent;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_MSG_TEXT, kTimeout, &sent)) << Log();
    EXPECT_EQ(sent.body, wire::body::MessengerText(kOwn, kPeer, u"12ab0fHi Bo"));
    EXPECT_TRUE(page.WaitFor([&] { return Text(input).empty(); }, kTimeout));
    EXPECT_NE(Text(history).find(L"> Hi Bo"), std::wstring::npos);
}

TEST_F(MessengerClient, AnOfferTakenWithTheYesLinkStoresTheBlocksInTheSaveFolder) {
    std::string bytes(3000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 31 + 7);
    server.Send(wire::INFO_MSG_FILE,
                wire::body::FileOffer(kPeer, kOwn, u"report.bin", static_cast<uint32_t>(bytes.size())));
    HWND window = nullptr;
    ASSERT_TRUE(page.WaitFor([&] { return (window = Messenger()) != nullptr; }, kTimeout)) << Log();
    const HWND history = ::GetDlgItem(window, 1017);
    long yes = -1;
    ASSERT_TRUE(page.WaitFor([&] { return (yes = LastIndexOf(history, L"Yes")) >= 0; }, kTimeout)) << Log();
    // A click on the middle of the word's first letter.
    const LRESULT at = ::SendMessageW(history, EM_POSFROMCHAR, static_cast<WPARAM>(yes), 0);
    const LPARAM point = MAKELPARAM(LOWORD(at) + 3, HIWORD(at) + 4);
    ::PostMessageW(history, WM_LBUTTONDOWN, MK_LBUTTON, point);
    ::PostMessageW(history, WM_LBUTTONUP, 0, point);
    standin::ServerPacket answer;
    ASSERT_TRUE(server.WaitForPacket(wire::CMD_MSG_FILE_ANSWER, kTimeout, &answer)) << Log();
    EXPECT_EQ(answer.body, wire::body::FileAnswer(kOwn, kPeer, 1));
    for (size_t at = 0; at < bytes.size(); at += 1366) {
        const size_t n = std::min<size_t>(1366, bytes.size() - at);
        server.Send(
            wire::INFO_MSG_FILEDATA,
            wire::body::FileData(kPeer, kOwn, reinterpret_cast<const uint8_t *>(bytes.data() + at), n));
    }
    const std::wstring stored = saved.File(L"report.bin");
    EXPECT_TRUE(page.WaitFor([&] { return testsupport::ReadFileBytes(stored) == bytes; }, kTimeout)) << Log();
    EXPECT_TRUE(page.WaitFor([&] { return Text(history).find(stored) != std::wstring::npos; }, kTimeout));
}

TEST_F(MessengerClient, TheWindowWearsItsPicturesAndNamesAPeerTheServerFindsAbsent) {
    PeerSays(u"ff0000Are you there?");
    HWND window = nullptr;
    ASSERT_TRUE(page.WaitFor([&] { return (window = Messenger()) != nullptr; }, kTimeout)) << Log();
    RECT button{}, whole{};
    ::GetWindowRect(::GetDlgItem(window, 1065), &button);
    EXPECT_EQ(button.right - button.left, 75); // the save button takes its picture's size
    EXPECT_EQ(button.bottom - button.top, 49);
    ::GetWindowRect(window, &whole);
    EXPECT_EQ(whole.right - whole.left, 3 * 75 + 100); // first run: the button row and the bar
    const HWND tip = testsupport::FindToolTipOf(window);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 4);
    const uint8_t peer[2] = {static_cast<uint8_t>(kPeer), 0};
    server.Send(wire::NAK_MSG_TEXT, std::vector<uint8_t>(std::begin(peer), std::end(peer)), 1000);
    const HWND history = ::GetDlgItem(window, 1017);
    EXPECT_TRUE(page.WaitFor(
        [&] { return Text(history).find(L"Bo Lind is not online.") != std::wstring::npos; }, kTimeout))
        << Log();
}

} // namespace

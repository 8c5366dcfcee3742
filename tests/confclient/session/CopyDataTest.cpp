#include "ForeignWindowProcess.h"
#include "TestSupport.h"
#include "net/RegistryHelpers.h"
#include "session/ConfClientDlg.h"
#include "session/PageWindowRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The main dialog without its window; page commands are recorded as the handler sees them.
class RecordingDlg : public CConfClientDlg {
public:
    struct Seen {
        UINT code;
        uint32_t bytes;
        std::wstring text;
    };
    void OnWebCommand(UINT code, LPARAM value) override {
        const auto *copy = reinterpret_cast<const CopyDataText *>(value);
        seen.push_back({code, copy->bytes, copy->text});
    }
    int ShowMessageModal(const std::wstring &text, WORD, WORD, int, HWND) override {
        boxes.push_back(text);
        return 1;
    }
    BOOL Send(ULONG_PTR code, const std::wstring &text, DWORD bytes = ~0u, bool nullData = false) {
        COPYDATASTRUCT data = {};
        data.dwData = code;
        data.cbData = bytes == ~0u ? static_cast<DWORD>(text.size() * sizeof(wchar_t)) : bytes;
        data.lpData = nullData ? nullptr : const_cast<wchar_t *>(text.data());
        return OnCopyData(sender, &data);
    }
    // Page commands name a registered window of another program as their sender.
    void RegisterPage(HWND page) {
        sender = page;
        RegisterWebWindow(page);
    }
    HWND sender = nullptr;
    std::vector<Seen> seen;
    std::vector<std::wstring> boxes;
};
} // namespace

namespace {
// A registered page window of another program sends.
class CopyData : public ::testing::Test {
protected:
    void SetUp() override {
        AllowOwnProcessPageWindows(false); // the program's own rule
        ASSERT_NE(page.Window(), nullptr);
        dialog.RegisterPage(page.Window());
    }
    testsupport::TempFolder folder;
    testsupport::ForeignWindowProcess page{folder.File(L"page.journal")};
    RecordingDlg dialog;
};
} // namespace

TEST_F(CopyData, TextsAreCopiedTerminatedAndCutToTheirBuffers) {
    const std::wstring long2000(2000, L'a');
    struct Case {
        const char *name;
        ULONG_PTR code;
        size_t sentUnits;
        size_t seenUnits;
    } cases[] = {
        {"login, 2000-byte buffer", 1, 2000, 999},      {"join, short", 401, 3, 3},
        {"open, 1000-byte buffer", 400, 2000, 499},     {"agenda path, allocated whole", 409, 2000, 2000},
        {"address, allocated whole", 1010, 2000, 2000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialog.seen.clear();
        EXPECT_FALSE(dialog.Send(c.code, long2000.substr(0, c.sentUnits)));
        ASSERT_EQ(dialog.seen.size(), 1u);
        EXPECT_EQ(dialog.seen[0].code, c.code);
        EXPECT_EQ(dialog.seen[0].text.size(), c.seenUnits);
        EXPECT_EQ(dialog.seen[0].bytes, 2 * c.seenUnits);
    }
}

TEST_F(CopyData, MalformedAndIgnoredMessagesAreDropped) {
    dialog.Send(1010, L"");            // an empty address: nothing happens
    dialog.Send(402, L"3");            // arrives as WM_USER+337 only
    dialog.Send(999, L"unknown");      // no such code
    dialog.Send(401, L"12", 40, true); // a byte count without data
    EXPECT_EQ(dialog.seen.size(), 1u); // only the last reaches the page handler, empty
    EXPECT_TRUE(dialog.seen[0].text.empty());
    dialog.Send(401, L"abc", 3); // an odd byte count: one whole character and a half
    ASSERT_EQ(dialog.seen.size(), 2u);
    EXPECT_EQ(dialog.seen[1].text.substr(0, 1), L"a");
    EXPECT_EQ(dialog.seen[1].bytes, 3u);
}

TEST_F(CopyData, StoredTextsAndASecondStartsLogin) {
    IConfDlg::ParseTextTable(dialog.textTable, L"[IDS]\nMUTEX=already running\n");
    dialog.Send(420, L"Physics\n2\nx\n7");
    EXPECT_EQ(dialog.ebookTitle, L"Physics");
    EXPECT_EQ(dialog.ebookLevel, 2);
    EXPECT_EQ(dialog.ebookStep, 0); // not a number
    EXPECT_EQ(dialog.ebookPage, 7);
    dialog.Send(414, std::wstring(600, L'z'));
    EXPECT_EQ(dialog.text414.size(), 259u);
    dialog.Send(7025, L"42");
    EXPECT_EQ(dialog.value7025, 42);

    // A second start's login while this instance runs normally: refused with the mutex text.
    dialog.Send(4041, L"h,1,id,n,p,0,1,0,");
    ASSERT_EQ(dialog.boxes.size(), 1u);
    EXPECT_EQ(dialog.boxes[0], L"already running");
    EXPECT_TRUE(dialog.commandLine.empty());
    // Accepted by a player: it becomes the login.
    dialog.playerMode = 1;
    dialog.Send(4041, L"h,1,id,n,p,0,1,0,");
    EXPECT_EQ(dialog.commandLine, L"h,1,id,n,p,0,1,0,");
    EXPECT_EQ(dialog.sessionStarted, 1u);
}

namespace {
// The main dialog without its window, whose page commands go to the session's own handlers.
class SettingsDlg : public CConfClientDlg {
public:
    BOOL Send(ULONG_PTR code, const std::wstring &text) {
        COPYDATASTRUCT data = {};
        data.dwData = code;
        data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        data.lpData = const_cast<wchar_t *>(text.data());
        return OnCopyData(page.Window(), &data);
    }
    testsupport::TempFolder folder;
    testsupport::ForeignWindowProcess page{folder.File(L"page.journal")};
};
} // namespace

// The page's setting commands reach the session's handlers through the main dialog's copy-data
// routing: an option key, a page address with its size, and the unpacked skin package.
TEST(CopyDataSettings, ThePagesSettingCommandsChangeTheSession) {
    SettingsDlg dialog;
    ASSERT_NE(dialog.page.Window(), nullptr);
    dialog.RegisterWebWindow(dialog.page.Window());
    dialog.Send(417, L"129\n1"); // media share "1" is kept as 3
    EXPECT_EQ(dialog.confOption.U8(46) & 3u, 3u);
    dialog.Send(417, L"187\n1"); // above the last key: ignored
    dialog.Send(1010, L"3\nhttp://service.test/room\n0\n800\n600");
    EXPECT_EQ(dialog.webPageUrls[3], L"http://service.test/room");
    EXPECT_EQ(dialog.webPageSizes[3].cx, 800);
    EXPECT_EQ(dialog.webPageSizes[3].cy, 600);
    dialog.Send(1010, L"9\nhttp://service.test/other"); // no such type
    for (const std::wstring &url : dialog.webPageUrls)
        EXPECT_NE(url, L"http://service.test/other");

    const std::wstring key = dialog.AppRegistryKey();
    testsupport::RegistryValueGuard nameGuard{HKEY_CURRENT_USER, key.c_str(), L"szSkinFileName"};
    testsupport::RegistryValueGuard pathGuard{HKEY_CURRENT_USER, key.c_str(), L"SkinFilePath"};
    testsupport::TempFolder program, unpacked;
    dialog.programFolder = program.Path();
    ASSERT_TRUE(testsupport::WriteFileBytes(unpacked.File(L"button.gif"), "GIF89a"));
    ASSERT_TRUE(testsupport::WriteFileBytes(unpacked.File(L"ebook.txt"), "book"));
    std::wstring last = unpacked.Path().substr(unpacked.Path().find_last_of(L"\\/") + 1);
    ASSERT_TRUE(::CreateDirectoryW(program.File(L"skin").c_str(), nullptr));
    ASSERT_TRUE(testsupport::WriteFileBytes(program.File(L"skin\\old.gif"), "old"));
    // Only the folder the control recorded, holding its package's marker, is moved: without the
    // record, with another folder recorded, or without the marker nothing changes.
    struct Refused {
        const char *name;
        std::wstring recorded;
        bool marker;
    };
    const Refused refused[] = {{"nothing recorded", L"", true},
                               {"another folder recorded", program.Path(), true},
                               {"no package marker", unpacked.Path(), false}};
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        WriteRegString(HKEY_CURRENT_USER, key.c_str(), L"SkinFilePath", r.recorded.c_str());
        if (r.marker) {
            ASSERT_TRUE(testsupport::WriteFileBytes(unpacked.File(last + L".zip"), ""));
        } else {
            ::DeleteFileW(unpacked.File(last + L".zip").c_str());
        }
        dialog.Send(419, unpacked.Path());
        EXPECT_EQ(testsupport::ReadFileBytes(unpacked.File(L"button.gif")), "GIF89a");
        EXPECT_EQ(testsupport::ReadFileBytes(program.File(L"skin\\old.gif")), "old");
    }
    WriteRegString(HKEY_CURRENT_USER, key.c_str(), L"SkinFilePath", (unpacked.Path() + L"/").c_str());
    ASSERT_TRUE(testsupport::WriteFileBytes(unpacked.File(last + L".zip"), ""));
    dialog.Send(419, unpacked.Path());
    EXPECT_EQ(testsupport::ReadFileBytes(program.Path() + L"/skin\\button.gif"), "GIF89a");
    EXPECT_EQ(::GetFileAttributesW(unpacked.File(L"button.gif").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(testsupport::ReadFileBytes(program.File(L"ebook.txt")), "book");
    EXPECT_EQ(::GetFileAttributesW(program.File(L"skin\\old.gif").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, key.c_str(), L"szSkinFileName", L""), last + L".zip");
}

// Page commands are heard only from a registered live window of another program; a login may
// register its own sender, never a window it names for someone else.
TEST_F(CopyData, PageCommandsNeedARegisteredWindowOfAnotherProgram) {
    testsupport::ForeignWindowProcess stranger{folder.File(L"stranger.journal")};
    ASSERT_NE(stranger.Window(), nullptr);
    const HWND own = ::CreateWindowExW(0, L"STATIC", L"own", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    struct Case {
        const char *name;
        HWND sender;
    };
    const Case refused[] = {{"no sender", nullptr}, {"a window of this program", own},
                            {"an unregistered window of another", stranger.Window()},
                            {"no window at all", reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7FFF0))}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        dialog.seen.clear();
        dialog.sender = c.sender;
        for (ULONG_PTR code : {401ul, 407ul, 417ul, 419ul, 1010ul})
            dialog.Send(code, L"1");
        EXPECT_TRUE(dialog.seen.empty());
        if (c.sender != stranger.Window()) {
            EXPECT_FALSE(dialog.RegisterWebWindow(c.sender));
        }
    }
    ::DestroyWindow(own);

    // A login naming another window registers nothing; naming its sender, the sender.
    testsupport::ForeignWindowProcess second{folder.File(L"second.journal")};
    ASSERT_NE(second.Window(), nullptr);
    auto login = [](HWND window) {
        return L"127.0.0.1,9000,demo,Demo,pw," + std::to_wstring(reinterpret_cast<ULONG_PTR>(window)) +
               L",7,0,Dialex_Eng.dll";
    };
    dialog.seen.clear();
    dialog.sender = second.Window();
    dialog.Send(1, login(page.Window()));
    EXPECT_TRUE(dialog.seen.empty());
    EXPECT_FALSE(dialog.IsRegisteredWebWindow(second.Window()));
    dialog.Send(1, login(second.Window()));
    EXPECT_EQ(dialog.seen.size(), 1u);
    EXPECT_TRUE(dialog.IsRegisteredWebWindow(second.Window()));
}

TEST_F(CopyData, AtMostSixteenPagesAreRegisteredAndGoneOnesMakeRoom) {
    // The fixture's page and 15 more fill the list; the 17th is refused.
    testsupport::ForeignWindowProcess many{folder.File(L"many.journal"), 16};
    ASSERT_EQ(many.Windows().size(), 16u);
    for (size_t i = 0; i < 15; ++i)
        EXPECT_TRUE(dialog.RegisterWebWindow(many.Windows()[i]));
    EXPECT_FALSE(dialog.RegisterWebWindow(many.Windows()[15]));
    EXPECT_EQ(dialog.webWindows.size(), 16u);
    // One page goes: its place is free again.
    ::SendMessageTimeoutW(many.Windows()[0], WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, nullptr);
    for (int i = 0; i < 100 && ::IsWindow(many.Windows()[0]); ++i)
        ::Sleep(20);
    ASSERT_FALSE(::IsWindow(many.Windows()[0]));
    EXPECT_TRUE(dialog.RegisterWebWindow(many.Windows()[15]));
    EXPECT_EQ(dialog.webWindows.size(), 16u);
}

// A link (junction) is never followed: the skin folder that links elsewhere is left as it is by the
// page's skin package, and a tree being deleted loses the link, not what it points at.
TEST(CopyDataSettings, ALinkedSkinFolderIsLeftAndLinksInATreeGoAsThemselves) {
    SettingsDlg dialog;
    ASSERT_NE(dialog.page.Window(), nullptr);
    dialog.RegisterWebWindow(dialog.page.Window());
    const std::wstring key = dialog.AppRegistryKey();
    testsupport::RegistryValueGuard nameGuard{HKEY_CURRENT_USER, key.c_str(), L"szSkinFileName"};
    testsupport::RegistryValueGuard pathGuard{HKEY_CURRENT_USER, key.c_str(), L"SkinFilePath"};
    testsupport::TempFolder program, unpacked, elsewhere;
    dialog.programFolder = program.Path();
    ASSERT_TRUE(testsupport::WriteFileBytes(elsewhere.File(L"keep.txt"), "keep"));
    if (!testsupport::MakeJunction(program.File(L"skin"), elsewhere.Path()))
        GTEST_SKIP() << "this file system makes no junction (" << ::GetLastError() << ")";

    ASSERT_TRUE(testsupport::WriteFileBytes(unpacked.File(L"button.gif"), "GIF89a"));
    const std::wstring last = unpacked.Path().substr(unpacked.Path().find_last_of(L"\\/") + 1);
    ASSERT_TRUE(testsupport::WriteFileBytes(unpacked.File(last + L".zip"), ""));
    WriteRegString(HKEY_CURRENT_USER, key.c_str(), L"SkinFilePath", unpacked.Path().c_str());
    dialog.Send(419, unpacked.Path());
    EXPECT_EQ(testsupport::ReadFileBytes(elsewhere.File(L"keep.txt")), "keep");
    EXPECT_EQ(testsupport::ReadFileBytes(unpacked.File(L"button.gif")), "GIF89a");
    IConfDlg::DeleteDirectoryTree(program.File(L"skin").c_str());
    EXPECT_EQ(testsupport::ReadFileBytes(elsewhere.File(L"keep.txt")), "keep");

    // Inside a tree the link goes, its target stays.
    const std::wstring tree = program.File(L"skinplay");
    ASSERT_TRUE(::CreateDirectoryW(tree.c_str(), nullptr));
    ASSERT_TRUE(testsupport::MakeJunction(tree + L"\\inner", elsewhere.Path()));
    IConfDlg::DeleteDirectoryTree(tree.c_str());
    EXPECT_EQ(::GetFileAttributesW(tree.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(testsupport::ReadFileBytes(elsewhere.File(L"keep.txt")), "keep");
}

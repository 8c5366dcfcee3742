#include "TestSupport.h"
#include "net/RegistryHelpers.h"
#include "session/ConfClientDlg.h"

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
        return OnCopyData(nullptr, &data);
    }
    std::vector<Seen> seen;
    std::vector<std::wstring> boxes;
};
} // namespace

TEST(CopyData, TextsAreCopiedTerminatedAndCutToTheirBuffers) {
    RecordingDlg dialog;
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

TEST(CopyData, MalformedAndIgnoredMessagesAreDropped) {
    RecordingDlg dialog;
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

TEST(CopyData, StoredTextsAndASecondStartsLogin) {
    RecordingDlg dialog;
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
        return OnCopyData(nullptr, &data);
    }
};
} // namespace

// The page's setting commands reach the session's handlers through the main dialog's copy-data
// routing: an option key, a page address with its size, and the unpacked skin package.
TEST(CopyData, ThePagesSettingCommandsChangeTheSession) {
    SettingsDlg dialog;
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
    dialog.Send(419, unpacked.Path());
    EXPECT_EQ(testsupport::ReadFileBytes(program.Path() + L"/skin\\button.gif"), "GIF89a");
    EXPECT_EQ(::GetFileAttributesW(unpacked.File(L"button.gif").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(testsupport::ReadFileBytes(program.File(L"ebook.txt")), "book");
    std::wstring last = unpacked.Path().substr(unpacked.Path().find_last_of(L"\\/") + 1);
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, key.c_str(), L"szSkinFileName", L""), last + L".zip");
}

// The session's shared services: chat colour prefix, saved chat text, version text, the save
// folder and the release of a messenger slot.
#include "DialogsFixture.h"

#include "TestSupport.h"

#include "net/RegistryHelpers.h"

#include "classlib/Format.h"

#include <gtest/gtest.h>

#include <richedit.h>

#include <algorithm>

using namespace dialogstest;

TEST(SessionServices, ColourPrefixAndTextExtension) {
    DialogSession session;
    std::wstring text = L"hello";
    session.AddColorPrefix(text, RGB(255, 0, 16));
    EXPECT_EQ(text, L"ff0010hello");
    session.chatColour = {0x0A, 0xB0, 0x01};
    text = L"x";
    session.AddColorPrefix(text, 0); // 0 is the own chat colour
    EXPECT_EQ(text, L"0ab001x");

    struct Case {
        const wchar_t *chosen, *used;
    };
    for (const Case &c :
         {Case{L"C:\\a\\chat.txt", L"C:\\a\\chat.txt"}, Case{L"C:\\a\\chat.TXT", L"C:\\a\\chat.TXT"},
          Case{L"C:\\a\\chat.log", L"C:\\a\\chat.log.txt"}, Case{L"txt", L"txt.txt"},
          Case{L"C:\\a\\chattxt", L"C:\\a\\chattxt.txt"}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.chosen)));
        EXPECT_EQ(IConfDlg::WithTxtExtension(c.chosen), c.used);
    }
}

TEST(SessionServices, RichEditTextIsSavedAsUtf16WithItsMark) {
    DialogSession session;
    ASSERT_NE(::LoadLibraryW(L"riched20.dll"), nullptr);
    classlib::UniqueWindow edit(::CreateWindowExW(0, RICHEDIT_CLASSW, L"", WS_POPUP | ES_MULTILINE, 0, 0, 200,
                                                  100, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                                                  nullptr));
    ASSERT_TRUE(edit);
    testsupport::TempFolder folder;
    // UTF-16 with a byte-order mark: a name outside the ANSI code page survives.
    ::SetWindowTextW(edit.Get(), L"first line \x4E2D\x6587");
    ASSERT_TRUE(session.SaveRichEditText(edit.Get(), folder.File(L"chat.txt")));
    const std::string bytes = testsupport::ReadFileBytes(folder.File(L"chat.txt"));
    const std::wstring wide = L"first line \x4E2D\x6587";
    std::string expected = "\xFF\xFE";
    for (wchar_t c : wide) {
        expected.push_back(static_cast<char>(c & 0xFF));
        expected.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    EXPECT_EQ(bytes, expected);
    // A file that cannot be created is reported, not written.
    EXPECT_FALSE(session.SaveRichEditText(edit.Get(), folder.File(L"missing\\chat.txt")));
}

TEST(SessionServices, VersionTextOfAProgramFile) {
    wchar_t system[MAX_PATH] = {};
    ::GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring path = std::wstring(system) + L"\\kernel32.dll";
    std::wstring dotted, plain;
    ASSERT_TRUE(IConfDlg::GetFileVersionText(path, TRUE, dotted));
    ASSERT_TRUE(IConfDlg::GetFileVersionText(path, FALSE, plain));
    // The same four numbers, with and without the dots.
    std::wstring joined;
    for (wchar_t c : dotted)
        if (c != L'.')
            joined.push_back(c);
    EXPECT_EQ(joined, plain);
    EXPECT_EQ(std::count(dotted.begin(), dotted.end(), L'.'), 3);
    // No version block: FALSE and the text unchanged.
    std::wstring kept = L"kept";
    EXPECT_FALSE(IConfDlg::GetFileVersionText(testsupport::BinFolder() + L"\\no-such.exe", TRUE, kept));
    EXPECT_EQ(kept, L"kept");
}

TEST(SessionServices, SavePathIsCreatedAndStored) {
    DialogSession session;
    session.appName = L"VelmoraDialogsTest";
    const std::wstring key = L"Software\\BrenloSoft\\VelmoraDialogsTest\\";
    testsupport::RegistryValueGuard guard(HKEY_CURRENT_USER, key, L"SavePath");
    testsupport::TempFolder folder;
    const std::wstring deep = folder.File(L"a\\b\\c");
    session.SetSavePath(TRUE, deep);
    EXPECT_EQ(session.savePath, deep);
    EXPECT_NE(::GetFileAttributesW(deep.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, key.c_str(), L"SavePath", L""), deep);
    // Not given: the stored folder stays.
    session.savePath.clear();
    session.SetSavePath(FALSE, L"Velmora");
    EXPECT_EQ(session.savePath, deep);
}

TEST(SessionServices, ReleaseMessengerSlotByIdThenByIndex) {
    DialogSession session;
    auto peer = [](const wchar_t *id, uint16_t slot, uint16_t index) {
        S_MESSAGEINFO p;
        p.id = id;
        p.slot = slot;
        p.userIndex = index;
        return p;
    };
    auto *marker = reinterpret_cast<CMessangeDlg *>(&session);
    session.messengerPeers = {peer(L"ann", 2, 10), peer(L"bob", 5, 11), peer(L"cy", 0xFFFF, 12)};
    session.messengers[2] = marker;
    session.messengers[5] = marker;

    session.ReleaseMessengerSlot(L"nobody", 99); // unknown id and index: nothing changes
    EXPECT_EQ(session.messengerPeers.size(), 3u);
    EXPECT_EQ(session.messengers[2], marker);

    session.ReleaseMessengerSlot(L"bob", 10); // the id wins over the index
    EXPECT_EQ(session.messengers[5], nullptr);
    EXPECT_EQ(session.messengers[2], marker);
    ASSERT_EQ(session.messengerPeers.size(), 2u);

    session.ReleaseMessengerSlot(L"", 10); // no id: by index
    EXPECT_EQ(session.messengers[2], nullptr);
    session.ReleaseMessengerSlot(L"cy", 0); // a peer without a window slot
    EXPECT_TRUE(session.messengerPeers.empty());
    session.messengers = {};
}

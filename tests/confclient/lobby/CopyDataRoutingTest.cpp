// The main dialog's copy-data entry for the page's commands: the size of the copy each code
// gets, codes that are dropped, and the value commands that come only by WM_WEB_EVENT; and the
// setup run, in which the page's login is taken.
#include "ForeignWindowProcess.h"
#include "NetFixture.h"
#include "SessionFixture.h"
#include "TestSupport.h"

#include "session/ConfClientDlg.h"
#include "net/RegistryHelpers.h"
#include "shell/CopyDataCodes.h"
#include "shell/WindowMessages.h"

#include <gtest/gtest.h>

namespace {

// The main dialog without its window: every command the routing hands on is recorded.
class RecordingDlg : public CConfClientDlg {
public:
    struct Call {
        UINT code;
        uint32_t bytes;
        std::wstring text;
        LPARAM value;
    };
    void OnWebCommand(UINT code, LPARAM value) override {
        Call call{code, 0, {}, value};
        if (code != 402 && code != 403 && code != 404) {
            const auto *view = reinterpret_cast<const CopyDataText *>(value);
            call.bytes = view->bytes;
            call.text = view->text; // up to the terminator the copy must have
        }
        calls.push_back(call);
    }
    void OnKeyCommand(UINT command) override { keyCommands.push_back(command); }
    std::vector<Call> calls;
    std::vector<UINT> keyCommands;
};

// A page window of another program, which the page commands name as their sender.
HWND PageWindow() {
    static testsupport::TempFolder folder;
    static testsupport::ForeignWindowProcess page{folder.File(L"page.journal")};
    return page.Window();
}

LRESULT SendCopy(RecordingDlg &dlg, ULONG_PTR code, const std::wstring &text) {
    dlg.RegisterWebWindow(PageWindow());
    COPYDATASTRUCT data{code, static_cast<DWORD>(text.size() * 2), const_cast<wchar_t *>(text.data())};
    return dlg.OnCopyData(PageWindow(), &data);
}

TEST(CopyDataRouting, EachCodeGetsItsCopy) {
    nettest::LogCapture log;
    const struct {
        const char *name;
        ULONG_PTR code;
        size_t characters;
        size_t handedCharacters; // 0: not handed on
    } rows[] = {
        {"login longer than its buffer", 1, 2000, 999},
        {"open longer than its buffer", 400, 2000, 499},
        {"join", 401, 3, 3},
        {"setting at its limit", 417, 999, 999},
        {"setting one over", 417, 1000, 999},
        {"agenda path of any length", 409, 3000, 3000},
        {"address of any length", 1010, 5000, 5000},
        {"empty address", 1010, 0, 0},
        {"delete by copy-data", 402, 4, 0},
        {"participants by copy-data", 403, 4, 0},
        {"list by copy-data", 404, 4, 0},
        {"pagination code", 415, 4, 0},
        {"unknown code", 9999, 4, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        RecordingDlg dlg;
        std::wstring text(r.characters, L'a');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<wchar_t>(L'a' + i % 26);
        EXPECT_EQ(SendCopy(dlg, r.code, text), FALSE);
        if (r.handedCharacters == 0) {
            EXPECT_TRUE(dlg.calls.empty());
            continue;
        }
        ASSERT_EQ(dlg.calls.size(), 1u);
        EXPECT_EQ(dlg.calls[0].code, r.code);
        EXPECT_EQ(dlg.calls[0].bytes, 2 * r.handedCharacters);
        EXPECT_EQ(dlg.calls[0].text, text.substr(0, r.handedCharacters));
    }
}

TEST(CopyDataRouting, ValueCommandsComeOnlyByWebEvent) {
    nettest::LogCapture log;
    RecordingDlg dlg;
    dlg.OnWebEvent(402, 7);
    dlg.OnWebEvent(403, 8);
    dlg.OnWebEvent(404, 0x1234);
    // Text commands have no text in this form: their value is never read as one.
    dlg.OnWebEvent(401, 0x10);
    dlg.OnWebEvent(1, 0x10);
    dlg.OnWebEvent(415, 0);
    ASSERT_EQ(dlg.calls.size(), 3u);
    EXPECT_EQ(dlg.calls[0].code, 402u);
    EXPECT_EQ(dlg.calls[0].value, 7);
    EXPECT_EQ(dlg.calls[2].value, 0x1234);
}

TEST(KeyRouting, FunctionKeysBecomeKeyCommandsAndTheHiddenDialogNeverEndsByKey) {
    nettest::LogCapture log;
    const struct {
        const char *name;
        WPARAM key;
        std::vector<UINT> commands;
        bool consumed; // checked only where the key must stop here
    } rows[] = {
        {"F14", VK_F14, {1025}, false},        {"F18", VK_F18, {1030}, false},
        {"F22", VK_F22, {1029, 20484}, false}, {"F23", VK_F23, {1040, 1029}, true},
        {"F24", VK_F24, {1041, 1029}, true},   {"Enter", VK_RETURN, {}, true},
        {"Space", VK_SPACE, {}, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        RecordingDlg dlg;
        MSG msg = {};
        msg.message = WM_KEYDOWN;
        msg.wParam = r.key;
        const BOOL consumed = dlg.PreTranslateMessage(&msg);
        EXPECT_EQ(dlg.keyCommands, r.commands);
        if (r.consumed) {
            EXPECT_TRUE(consumed);
        }
    }
}

// A session whose modeless boxes are recorded instead of shown.
class SetupSession : public TestConfDlg {
public:
    void ShowMessageModeless(int, const std::wstring &text, WORD, HWND, WORD, WORD) override {
        boxes.push_back(text);
    }
    std::vector<std::wstring> boxes;
};

// The stand-in library has no setup wizard: a run for the setup alone still waits for the
// page's login, and a first-login setup ends at once so that the login goes on.
TEST(SetupRun, WaitsForThePagesLoginOrLetsAFirstLoginGoOn) {
    nettest::LogCapture log;
    constexpr wchar_t kCommon[] = L"Software\\BrenloSoft\\Common\\";
    testsupport::RegistryValueGuard guard(HKEY_CURRENT_USER, kCommon, L"AV_Setting");
    struct Case {
        const char *name;
        uint32_t firstLogin, inRoom, alreadyInSetup;
        uint32_t modeAfter;
        const wchar_t *refusal; // null: none
    } cases[] = {
        {"setup alone", 0, 0, 0, 1, nullptr},
        {"first login", 1, 0, 0, 0, nullptr},
        {"in a room", 0, 1, 0, 0, L"IDS_CONF_AVSETTING"},
        {"already in the setup", 0, 0, 1, 1, L"IDS_MUTEX"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteRegDword(HKEY_CURRENT_USER, kCommon, L"AV_Setting", 0);
        SetupSession session;
        session.textTable[L"IDS_CONF_AVSETTING"] = L"IDS_CONF_AVSETTING";
        session.textTable[L"IDS_MUTEX"] = L"IDS_MUTEX";
        session.firstLoginSetup = c.firstLogin;
        session.inRoom = c.inRoom;
        session.avSettingMode = c.alreadyInSetup;
        session.RunAVSettingMode();
        EXPECT_EQ(session.avSettingMode, c.modeAfter);
        EXPECT_EQ(session.firstLoginSetup, 0u);
        EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kCommon, L"AV_Setting", 0), 1u);
        if (c.refusal)
            EXPECT_EQ(session.boxes, std::vector<std::wstring>{c.refusal});
        else
            EXPECT_TRUE(session.boxes.empty());
        MSG msg;
        EXPECT_FALSE(::PeekMessageW(&msg, session.window.Get(), WM_CLIENT_EXIT, WM_CLIENT_EXIT, PM_REMOVE));
    }
    EXPECT_TRUE(log.WaitFor("[Execute Mode] the setup wizard (template 390) could not be created", 2000));
}

} // namespace

// End to end: the real Velmora.exe started from its own program folder under Wine.
#include "ClientProcess.h"
#include "ConfServer.h"
#include "TestSupport.h"
#include "net/RegistryHelpers.h"
#include "shell/ControlRegistration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::TempFolder;

namespace {
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common\\";
constexpr DWORD kTimeout = 30000;

struct Received {
    ULONG_PTR code;
    std::wstring text;
    DWORD bytes;
};
std::vector<Received> received;
WNDPROC dialogProc = nullptr;

LRESULT CALLBACK Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        received.push_back(
            {data->dwData,
             std::wstring(static_cast<const wchar_t *>(data->lpData), data->cbData / sizeof(wchar_t)),
             data->cbData});
        return TRUE;
    }
    return ::CallWindowProcW(dialogProc, hwnd, message, wParam, lParam);
}

// The test plays the running instance: it owns the mutex and a "#32770" window titled like the
// application.
class RunningInstance {
public:
    RunningInstance() {
        mutex.Reset(::CreateMutexW(nullptr, TRUE, L"TWX_CONF_SYSTEM"));
        window.Reset(::CreateWindowExW(0, L"#32770", L"Velmora", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr));
        dialogProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(window.Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Recorder)));
        received.clear();
    }
    ~RunningInstance() {
        window.Reset();
        if (mutex)
            ::ReleaseMutex(mutex.Get());
    }
    classlib::UniqueHandle mutex;
    classlib::UniqueWindow window;
};

class ClientEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ClientProcess::PrepareProgramFolder(program.Path()));
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"Logout_State", 0);
        // Not a first start: that would open the setup wizard and log in only once it closes.
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"AV_Setting", 1);
        // The login's server: it takes the connection and never answers, so a started client
        // stays connected and waits (a failed first connect would end it).
        server.SetAutoKeyAnswer(false);
        ASSERT_TRUE(server.Start()); // a free port of its own
        port = std::to_string(server.Port());
        login =
            L"127.0.0.1," + std::to_wstring(server.Port()) + L",demo,Demo User,secret,0,1,0,Dialex_Eng.dll";
    }
    void TearDown() override {
        client.Kill();
        server.Stop();
    }
    standin::ConfServer server;
    std::string port;   // the server's, as the log writes it
    std::wstring login; // the page's login text naming the server

    std::string Log() const {
        SYSTEMTIME now;
        ::GetLocalTime(&now);
        wchar_t name[64];
        ::swprintf(name, 64, L"Log\\Velmora_%04d%02d%02d.log", now.wYear, now.wMonth, now.wDay);
        return testsupport::ReadFileBytes(program.File(name));
    }

    // Closes the client's hidden main window and waits for the process to end.
    void CloseClient(HWND main) {
        ::PostMessageW(main, WM_CLOSE, 0, 0);
        ASSERT_TRUE(client.WaitForExit(kTimeout));
    }

    testsupport::RegistryValueGuard logoutGuard{HKEY_CURRENT_USER, kCommonKey, L"Logout_State"};
    testsupport::RegistryValueGuard avGuard{HKEY_CURRENT_USER, kCommonKey, L"AV_Setting"};
    TempFolder program;
    ClientProcess client;
};

void Unregister(const std::wstring &progId) {
    std::wstring classId;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, (progId + L"\\CLSID").c_str(), 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        wchar_t buffer[64] = {};
        DWORD size = sizeof(buffer) - sizeof(wchar_t);
        if (::RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE *>(buffer), &size) == 0)
            classId = buffer;
        ::RegCloseKey(key);
    }
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, progId.c_str());
    if (!classId.empty())
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + classId).c_str());
}

bool RegisterFrom(const std::wstring &path) {
    return testsupport::RegisterControlLibrary(path, true);
}
} // namespace

TEST_F(ClientEndToEnd, SecondStartHandsItsCommandLineOver) {
    struct Case {
        const wchar_t *commandLine;
        ULONG_PTR code;
    } cases[] = {{L"vlplayer", 4040}, {L"AVSetting", 4042}, {login.c_str(), 4041}};
    RunningInstance first;
    ASSERT_TRUE(first.window);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        received.clear();
        ClientProcess second;
        ASSERT_TRUE(second.Start(program.Path(), c.commandLine));
        ASSERT_TRUE(second.WaitForExit(kTimeout));
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].code, c.code);
        EXPECT_EQ(received[0].text, c.commandLine);
        EXPECT_EQ(received[0].bytes, 2 * wcslen(c.commandLine)); // no terminator
    }
    EXPECT_EQ(received.back().bytes, 2 * login.size());
}

TEST_F(ClientEndToEnd, WhileTheFirstIsLoggingOutTheSecondStartsFully) {
    RunningInstance first;
    WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"Logout_State", 1);
    ASSERT_TRUE(client.Start(program.Path(), login));
    const HWND main = client.WaitForWindow(L"Velmora", kTimeout);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(received.empty());
    CloseClient(main);
    EXPECT_NE(Log().find("the previous instance is still logging out"), std::string::npos);
}

TEST_F(ClientEndToEnd, UnreachableInstanceLeavesTheMutexProblemToShow) {
    classlib::UniqueHandle mutex(::CreateMutexW(nullptr, TRUE, L"TWX_CONF_SYSTEM")); // no window
    ASSERT_TRUE(client.Start(program.Path(), login));
    HWND box = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return (box = client.FindWindowWithText(L"already running")) != nullptr; }, kTimeout));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(client.WaitForExit(kTimeout));
    ::ReleaseMutex(mutex.Get());
    const std::string log = Log();
    EXPECT_NE(log.find("[ERROR]    The program is already running."), std::string::npos);
    EXPECT_NE(log.find("[INFO]     [LOGOUT] Error"), std::string::npos);
}

TEST_F(ClientEndToEnd, RegistersTheControlsFromItsOwnFolder) {
    Unregister(L"BLVideo.BLVideoSendCtrl.1");
    Unregister(L"BLBoard2.BLBoard2Ctrl.1");
    ASSERT_FALSE(IsComServerRegisteredHere(L"BLVideoU", program.Path()));

    ASSERT_TRUE(client.Start(program.Path(), login));
    HWND main = client.WaitForWindow(L"Velmora", kTimeout);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(IsComServerRegisteredHere(L"BLVideoU", program.Path()));
    EXPECT_TRUE(IsComServerRegisteredHere(L"BLBoardU", program.Path()));
    CloseClient(main);

    // Registered from another folder: the program registers both from its own again.
    TempFolder other;
    ASSERT_TRUE(ClientProcess::PrepareProgramFolder(other.Path()));
    ASSERT_TRUE(RegisterFrom(other.File(L"BLVideoU.ocx")));
    ASSERT_TRUE(RegisterFrom(other.File(L"BLBoardU.ocx")));
    ASSERT_FALSE(IsComServerRegisteredHere(L"BLVideoU", program.Path()));
    ClientProcess again;
    ASSERT_TRUE(again.Start(program.Path(), login));
    main = again.WaitForWindow(L"Velmora", kTimeout);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(IsComServerRegisteredHere(L"BLVideoU", program.Path()));
    EXPECT_TRUE(IsComServerRegisteredHere(L"BLBoardU", program.Path()));
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(again.WaitForExit(kTimeout));
}

// Field 8 of a login names a language library of the program folder: a path to any other library
// is taken as no name, and the folder's own English library is loaded by its full path.
TEST_F(ClientEndToEnd, ALanguageLibraryOutsideTheProgramFolderIsNeverLoaded) {
    ASSERT_TRUE(::CreateDirectoryW(program.File(L"Skin").c_str(), nullptr));
    const std::wstring marker = testsupport::BinFolder() + L"\\test_marker_library.dll";
    const std::wstring planted = program.File(L"Skin\\Dialex_x.dll");
    ASSERT_TRUE(testsupport::CopyFileTo(marker, planted));
    const wchar_t *fields[] = {L"Skin\\Dialex_x.dll", L"..\\..\\x\\Dialex_x.dll", L"\\\\host\\s\\Dialex_x.dll"};
    for (const wchar_t *field : fields) {
        SCOPED_TRACE(std::string(field, field + ::wcslen(field)));
        const std::wstring line = login.substr(0, login.rfind(L',') + 1) + field;
        ASSERT_TRUE(client.Start(program.Path(), line));
        const HWND main = client.WaitForWindow(L"Velmora", kTimeout);
        ASSERT_NE(main, nullptr) << Log();
        CloseClient(main);
        EXPECT_NE(Log().find("library Dialex_Eng.dll, command line"), std::string::npos) << Log();
        EXPECT_EQ(::GetFileAttributesW((planted + L".loaded").c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST_F(ClientEndToEnd, LogsCopyDataAndNeverThePassword) {
    // Quoted as a shell quotes an argument with a space in it.
    ASSERT_TRUE(client.Start(program.Path(), L"\"" + login + L"\""));
    const HWND main = client.WaitForWindow(L"Velmora", kTimeout);
    ASSERT_NE(main, nullptr);
    std::wstring text = L"page command";
    COPYDATASTRUCT data = {401, static_cast<DWORD>(text.size() * 2), text.data()};
    // Page commands answer with the default result, FALSE; only print jobs report the board's.
    EXPECT_EQ(::SendMessageW(main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), FALSE);
    CloseClient(main);
    const std::string log = Log();
    EXPECT_NE(log.find("[INFO]     [WM_COPYDATA] code 401, 24 bytes"), std::string::npos);
    EXPECT_NE(log.find("command line: 127.0.0.1," + port + ",demo,Demo User,****,0,1,0,Dialex_Eng.dll"),
              std::string::npos);
    EXPECT_EQ(log.find("secret"), std::string::npos);
}

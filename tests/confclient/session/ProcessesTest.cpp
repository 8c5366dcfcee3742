/*
 * Runs real processes to check which copies of a program are ended, and checks which names may be
 * used to start another program. One idle executable is copied under several names and folders, so
 * that file name and full path can be told apart. The second test needs no process: it covers the
 * name rule first and then the registry lookup behind it.
 */
#include "TestSupport.h"

#include "session/ConfClientDlg.h"

#include <gtest/gtest.h>

#include <vector>

using testsupport::TempFolder;

namespace {
// Owns the process handle. A wait of zero length only asks for the state, and a timeout means that
// the process has not ended.
struct Started {
    classlib::UniqueHandle process;
    bool Running() const { return ::WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT; }
};

Started StartProgram(const std::wstring &path) {
    // The quotes keep a path with spaces together as one argument. The string is a local copy
    // because CreateProcessW may write into the command line it is given.
    std::wstring line = L"\"" + path + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    Started started;
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &info)) {
        ::CloseHandle(info.hThread);
        started.process.Reset(info.hProcess);
    }
    // If the start failed, the handle is still empty, which the caller must check.
    return started;
}
} // namespace

TEST(KillOtherInstances, EndsOnlyCopiesOfTheSameFile) {
    TempFolder program, elsewhere;
    const std::wstring idle = testsupport::BinFolder() + L"\\test_idle.exe";
    const std::wstring own = program.File(L"Velmora.exe");
    ASSERT_TRUE(testsupport::CopyFileTo(idle, own));
    ASSERT_TRUE(testsupport::CopyFileTo(idle, elsewhere.File(L"Velmora.exe"))); // same name, other folder
    ASSERT_TRUE(testsupport::CopyFileTo(idle, program.File(L"Other.exe")));     // other program, same folder

    Started first = StartProgram(own);
    Started second = StartProgram(own);
    Started sameName = StartProgram(elsewhere.File(L"Velmora.exe"));
    Started other = StartProgram(program.File(L"Other.exe"));
    ASSERT_TRUE(first.process && second.process && sameName.process && other.process);

    // The first copy plays this process: it is never ended.
    const DWORD firstId = ::GetProcessId(first.process.Get());
    // Four processes run, but just two come from this path and one of those is excluded by its id,
    // so exactly one is ended.
    EXPECT_EQ(CConfClientDlg::KillInstancesOf(own, firstId), 1);
    EXPECT_TRUE(first.Running());
    EXPECT_FALSE(second.Running());
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(second.process.Get(), &code);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(sameName.Running());
    EXPECT_TRUE(other.Running());

    // Windows does not delete the file of a running program, and TerminateProcess returns before
    // the process is gone. The wait therefore comes before the temporary folders go out of scope.
    for (Started *s : {&first, &sameName, &other}) {
        ::TerminateProcess(s->process.Get(), 1);
        ::WaitForSingleObject(s->process.Get(), 5000);
    }
}

// Inner spaces are fine, but separators, a drive colon, quotes, wildcards, control characters and
// a trailing dot are refused, as are the empty name and the dot names.
TEST(OtherProgram, OnlyABareNameOfARegisteredProgramFolderIsStarted) {
    struct Case {
        const wchar_t *name;
        bool bare;
    } cases[] = {
        {L"ZTPlayer", true},
        {L"Velmora Lite", true},
        {L"", false},
        {L".", false},
        {L"..", false},
        {L"..\\evil", false},
        {L"C:\\x\\evil", false},
        {L"dir/evil", false},
        {L"C:evil", false},
        {L"evil\"quoted", false},
        {L"a*b", false},
        {L"trailing.", false},
        {L"\tcontrol", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
        EXPECT_EQ(CConfClientDlg::IsBareProgramName(c.name), c.bare);
    }
    // A bare name whose program folder is not registered, or lacks the program, is not started.
    testsupport::RegistryValueGuard guard(HKEY_CURRENT_USER, L"Software\\BrenloSoft\\VelmoraTestOther\\",
                                          L"ProgramFolder");
    EXPECT_FALSE(CConfClientDlg::StartOtherProgram(L"VelmoraTestOther", L""));
    TempFolder folder;
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\BrenloSoft\\VelmoraTestOther\\", 0, nullptr, 0,
                                KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(key, L"ProgramFolder", 0, REG_SZ, reinterpret_cast<const BYTE *>(folder.Path().c_str()),
                     static_cast<DWORD>(folder.Path().size() * sizeof(wchar_t)));
    ::RegCloseKey(key);
    // The folder is registered by now but empty, so the refusal comes from the missing program.
    // The next call is refused for its name, although the path in it leads to a similar key.
    EXPECT_FALSE(CConfClientDlg::StartOtherProgram(L"VelmoraTestOther", L""));
    EXPECT_FALSE(CConfClientDlg::StartOtherProgram(L"..\\VelmoraTestOther", L""));
}

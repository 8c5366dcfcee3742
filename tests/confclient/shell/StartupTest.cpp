/*
 * Table-driven checks of the decisions a start makes before a main window exists: which language
 * library to load, which code hands a command line to a running instance, and how a login text is
 * split, masked and unquoted. The functions are called directly, with no process started. Where
 * the result depends on files, a test builds a temporary folder holding just the names the case
 * needs. The browser language test writes a real per-user registry value, so it sets up a guard
 * before its first write. The last two tests cover path pieces and the keys and arguments for
 * registering controls.
 */
#include "TestSupport.h"
#include "shell/ControlRegistration.h"
#include "shell/CopyDataCodes.h"
#include "shell/InstanceHandover.h"
#include "shell/LoginText.h"
#include "shell/StartupHelpers.h"
#include "net/RegistryHelpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using testsupport::TempFolder;

namespace {
// Cuts each wide character to one char, which keeps ASCII only. That is enough here, since the
// result is used just for trace labels and not in a comparison.
std::string Narrow(const std::wstring &w) {
    return std::string(w.begin(), w.end());
}
} // namespace

TEST(ResourceDllChoice, ByFieldEditionLanguageAndFallbacks) {
    struct Case {
        const char *name;
        const wchar_t *commandLine;
        // A Windows language id: 1033 is US English, 1041 Japanese, 1042 Korean, 1031 German and
        // 1036 French.
        LANGID language;
        std::vector<const wchar_t *> files;
        // nullopt means that no library is found, which differs from an empty name.
        std::optional<std::wstring> expected;
    };
    // The German library has no ZT counterpart, and the German row depends on that gap.
    const wchar_t *all[] = {L"Dialex_Eng.dll",   L"Dialex_Kor.dll",   L"Dialex_Jpn.dll",  L"Dialex_Ger.dll",
                            L"DialexZT_Eng.dll", L"DialexZT_Kor.dll", L"DialexZT_Jpn.dll"};
    const std::vector<const wchar_t *> every(std::begin(all), std::end(all));
    // Fields count from 0, so field 7 is the edition and field 8 the library. A refused name falls
    // through to the choice by language: the Skin row names the Korean library, but with language
    // 1033 it gets Dialex_Eng.dll. Edition 11 picks the ZT set just as 1 does.
    const Case cases[] = {
        {"field 8 names a present library", L"h,1,id,n,p,0,1,0,Dialex_Kor.dll", 1033, every,
         L"Dialex_Kor.dll"},
        {"a ZT name is chosen by language, edition 0", L"h,1,id,n,p,0,1,0,DialexZT_Eng.dll", 1042, every,
         L"Dialex_Kor.dll"},
        {"empty field 8, edition 1, Korean", L"h,1,id,n,p,0,1,1,", 1042, every, L"DialexZT_Kor.dll"},
        {"German has no ZT library", L"h,1,id,n,p,0,1,1,", 1031, every, L"Dialex_Ger.dll"},
        {"Japanese edition 0", L"h,1,id,n,p,0,1,0,", 1041, every, L"Dialex_Jpn.dll"},
        {"other language, edition 1", L"h,1,id,n,p,0,1,11,", 1036, every, L"DialexZT_Eng.dll"},
        {"ztplayer selects edition 1", L"ztplayer", 1033, every, L"DialexZT_Eng.dll"},
        {"vlplayer selects edition 0", L"vlplayer", 1041, every, L"Dialex_Jpn.dll"},
        {"missing language library falls back to English",
         L"h,1,id,n,p,0,1,0,",
         1042,
         {L"Dialex_Eng.dll"},
         L"Dialex_Eng.dll"},
        {"named library missing falls back to English",
         L"h,1,id,n,p,0,1,0,Dialex_Jpn.dll",
         1033,
         {L"Dialex_Eng.dll"},
         L"Dialex_Eng.dll"},
        {"ZT English missing: any Dialex file",
         L"h,1,id,n,p,0,1,1,",
         1033,
         {L"readme.txt", L"DialexOld.dll"},
         L"DialexOld.dll"},
        {"a library in a sub-folder is no name", L"h,1,id,n,p,0,1,0,Skin\\Dialex_Kor.dll", 1033, every,
         L"Dialex_Eng.dll"},
        {"a library above the folder", L"h,1,id,n,p,0,1,0,..\\..\\x\\Dialex_Kor.dll", 1042, every,
         L"Dialex_Kor.dll"},
        {"a library on a share", L"h,1,id,n,p,0,1,0,\\\\host\\s\\Dialex_Jpn.dll", 1033, every,
         L"Dialex_Eng.dll"},
        {"prefix is case-sensitive", L"h,1,id,n,p,0,1,0,", 1033, {L"dialex_eng.dll.bak"}, std::nullopt},
        {"nothing at all", L"", 1033, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so files of an earlier row can't satisfy a fallback.
        TempFolder folder;
        for (const wchar_t *f : c.files)
            folder.Touch(f);
        EXPECT_EQ(ChooseResourceDll(c.commandLine, folder.Path(), c.language), c.expected);
    }
}

TEST(ResourceDllChoice, BrowserLanguageFromAcceptLanguage) {
    const wchar_t kKey[] = L"Software\\Microsoft\\Internet Explorer\\International";
    testsupport::RegistryValueGuard guard(HKEY_CURRENT_USER, kKey, L"AcceptLanguage");
    struct Case {
        const wchar_t *value;
        LANGID expected;
    } cases[] = {{L"ko-KR", 1042}, {L"ja", 1041}, {L"de-DE", 1031}, {L"en-US", 1033}, {L"KO-kr", 1033}};
    // The match is on exact case: ko-KR gives 1042, but KO-kr matches nothing and ends at English.
    // A bare ja without a region is enough.
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.value));
        ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kKey, L"AcceptLanguage", c.value));
        EXPECT_EQ(GetBrowserLanguage(), c.expected);
    }
    // An empty value is not the same as an unknown one: it yields the user's Windows language
    // instead of English.
    ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kKey, L"AcceptLanguage", L""));
    EXPECT_EQ(GetBrowserLanguage(), ::GetUserDefaultLangID());
}

TEST(Handover, CodeForEachCommandLineForm) {
    TempFolder folder;
    folder.Touch(L"meeting,1,a,b,c.vlr"); // an existing file whose name splits like a short login
    // The comma-named recording would also parse as a five-field login with port 1, so a path must
    // be recognised as a recording before the text is tried as a login. The slash rows guard the
    // opposite mistake.
    struct Case {
        std::wstring commandLine;
        DWORD code;
    } cases[] = {
        {L"vlplayer", CD_OPENFILE},
        {L"ZTPLAYER", CD_OPENFILE},
        {L"C:\\Records\\meeting.vlr", CD_OPENFILE},
        {L"D:/records/meeting.ztr", CD_OPENFILE},
        {folder.File(L"meeting,1,a,b,c.vlr"), CD_OPENFILE},
        {L"AVSetting", CD_AVSETTING},
        {L"avsetting", CD_AVSETTING},
        {L"10.0.0.5,9000,demo,Demo,secret,0,1,0,Dialex_Eng.dll", CD_COMMANDLINE},
        // Login fields may hold path characters: still a login, not a recording.
        {L"10.0.0.5,9000,demo,Demo/Team,pa\\ss/word,0,1,0,Dialex_Eng.dll", CD_COMMANDLINE},
        {L"10.0.0.5,9000,demo,pa/ss,0", CD_COMMANDLINE},
        {L"VelmoraPort 7000", CD_COMMANDLINE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.commandLine));
        EXPECT_EQ(ChooseHandoverCode(c.commandLine), c.code);
    }
}

TEST(LoginText, FormsAndPasswordMasking) {
    const auto full = ParseLoginText(L"srv,9000,demo,Demo User,secret,1234,5,11,Dialex_Eng.dll");
    ASSERT_TRUE(full);
    EXPECT_FALSE(full->shortForm);
    EXPECT_EQ(full->password, L"secret");
    EXPECT_EQ(full->executeMode, L"11");
    EXPECT_EQ(full->library, L"Dialex_Eng.dll");
    // With five fields there is no display name, so the password moves from field 4 to field 3 and
    // the mode is the last field.
    const auto brief = ParseLoginText(L"srv,9000,demo,secret,1");
    ASSERT_TRUE(brief);
    EXPECT_TRUE(brief->shortForm);
    EXPECT_EQ(brief->password, L"secret");
    EXPECT_EQ(brief->executeMode, L"1");
    // The port must be a number, and three fields fit neither form.
    EXPECT_FALSE(ParseLoginText(L"srv,port,demo,secret,1"));
    EXPECT_FALSE(ParseLoginText(L"srv,9000,demo"));

    // The mask has a fixed width: six letters become four stars, so the log doesn't give away the
    // length.
    EXPECT_EQ(MaskLoginPassword(L"srv,9000,demo,Demo,secret,0,1,0,x.dll"),
              L"srv,9000,demo,Demo,****,0,1,0,x.dll");
    EXPECT_EQ(MaskLoginPassword(L"srv,9000,demo,secret,1"), L"srv,9000,demo,****,1");
    // Masking is looser than parsing: a port that is no number and a tenth field still get the
    // password hidden, because a malformed login can reach the log too.
    EXPECT_EQ(MaskLoginPassword(L"srv,x,demo,Demo,secret,0,1,0,x.dll,extra"),
              L"srv,x,demo,Demo,****,0,1,0,x.dll,extra");
    EXPECT_EQ(MaskLoginPassword(L"vlplayer"), L"vlplayer");
}

TEST(LoginText, CommandLineLosesOuterBlanksAndOneQuotePair) {
    EXPECT_EQ(NormalizeCommandLine(L"  \"srv,1,id,Demo User,p,0,1,0,x.dll\" "),
              L"srv,1,id,Demo User,p,0,1,0,x.dll");
    EXPECT_EQ(NormalizeCommandLine(L"vlplayer"), L"vlplayer");
    // Two quoted arguments stay as they are. Removing the first and last quote here would leave an
    // unmatched pair in the middle.
    EXPECT_EQ(NormalizeCommandLine(L"\"C:\\a b\\x.vlr\" \"y\""), L"\"C:\\a b\\x.vlr\" \"y\"");
    EXPECT_EQ(NormalizeCommandLine(L"   "), L"");
}

TEST(StartupHelpers, PathPieces) {
    EXPECT_EQ(GetFolderPath(L"C:/Program Files/Velmora/Velmora.exe"), L"C:\\Program Files\\Velmora");
    // A path without a separator comes back whole, not empty.
    EXPECT_EQ(GetFolderPath(L"Velmora.exe"), L"Velmora.exe");
    EXPECT_EQ(GetFileTitleOf(L"C:\\a.b\\BLVideoU.ocx"), L"BLVideoU");
    // A leading dot does not start an extension, and otherwise only the text after the last dot is
    // cut.
    EXPECT_EQ(GetFileTitleOf(L"C:/x/.profile"), L".profile");
    EXPECT_EQ(GetFileTitleOf(L"archive.tar.gz"), L"archive.tar");
}

TEST(ControlRegistration, ProgIdKeysAndArguments) {
    EXPECT_EQ(ProgIdKeyFor(L"BLVideoU"), L"BLVideo.BLVideoSendCtrl.1\\CLSID");
    EXPECT_EQ(ProgIdKeyFor(L"BLBoardU"), L"BLBoard2.BLBoard2Ctrl.1\\CLSID");
    EXPECT_EQ(ProgIdKeyFor(L"BLOtherUDU"), L"BLOther.BLOtherCtrl.1\\CLSID");
    // Each path is quoted because the folder may contain blanks, and a blank follows the last one
    // too.
    EXPECT_EQ(BuildRegisterArguments(L"BLVideoU.ocx BLBoardU.ocx", L"C:\\V"),
              L"\"C:\\V\\BLVideoU.ocx\" \"C:\\V\\BLBoardU.ocx\" ");
}

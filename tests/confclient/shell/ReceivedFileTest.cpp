// The store of a file another participant sends: names from outside against a folder that
// already holds files, a file in the way, a folder in the way and names Windows keeps for devices.
#include "TestSupport.h"
#include "shell/ReceivedFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::TempFolder;

namespace {

// Turns each character outside ASCII into '?', for readable test messages. The names compared
// through it below are all ASCII, so nothing is lost in the comparison.
std::string Narrow(const std::wstring &w) {
    std::string out;
    for (wchar_t c : w)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace

// The rows share one folder and depend on their order, since each stored file is in the way of the
// next. "report.txt" skips the two prepared files and takes (3), "REPORT.TXT" then gets (4) and
// the name with a folder part (5). The offered spelling is kept, even where the comparison ignores
// case.
TEST(ReceivedFile, TakesTheFirstFreeNameAndNeverOpensAFileThatIsThere) {
    TempFolder folder;
    for (const wchar_t *name : {L"report.txt", L"report (2).txt", L".profile", L"readme"})
        ASSERT_TRUE(testsupport::WriteFileBytes(folder.File(name), "kept"));
    ASSERT_TRUE(::CreateDirectoryW(folder.File(L"photo.jpg").c_str(), nullptr));

    struct Row {
        const char *name;
        std::wstring offered;
        std::wstring stored; // the file made in the folder
    } rows[] = {
        {"a free name is taken as it is", L"minutes.doc", L"minutes.doc"},
        {"the number goes before the extension, past the taken ones", L"report.txt", L"report (3).txt"},
        {"names are compared as the file system does", L"REPORT.TXT", L"REPORT (4).TXT"},
        {"a folder part from outside is cut off", L"..\\..\\Windows\\report.txt", L"report (5).txt"},
        {"slashes, drives and streams are cut as well", L"C:/temp/data:plan.xls", L"plan.xls"},
        {"trailing dots and spaces are dropped", L"agenda.pdf. . ", L"agenda.pdf"},
        {"a folder of that name is in the way", L"photo.jpg", L"photo (2).jpg"},
        {"a name that starts with a dot has no extension", L".profile", L".profile (2)"},
        {"a name without extension", L"readme", L"readme (2)"},
        {"device-like names that are none", L"CONSOLE.txt", L"CONSOLE.txt"},
        {"ten is no port number", L"COM10.log", L"COM10.log"},
        {"a device name inside a longer name", L"my con.txt", L"my con.txt"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The folder is passed with a trailing backslash here and without one in the next test;
        // both forms must work.
        ReceivedFile made = CreateReceivedFile(folder.Path() + L"\\", row.offered);
        ASSERT_TRUE(made.file) << "error " << made.error;
        EXPECT_EQ(made.refusal, nullptr);
        EXPECT_EQ(Narrow(made.path), Narrow(folder.File(row.stored)));
        DWORD written = 0;
        // Writing through the returned handle shows that the file is already open for writing, so
        // nobody has to open it again by name.
        ASSERT_TRUE(::WriteFile(made.file.Get(), "new", 3, &written, nullptr));
        // Closes the file before it is read back by name.
        made.file.Reset();
        EXPECT_EQ(testsupport::ReadFileBytes(folder.File(row.stored)), "new");
    }
    // The files prepared at the start must still hold their old bytes, which shows that no row
    // opened or emptied one of them.
    for (const wchar_t *name : {L"report.txt", L"report (2).txt", L".profile", L"readme"}) {
        SCOPED_TRACE(Narrow(name));
        EXPECT_EQ(testsupport::ReadFileBytes(folder.File(name)), "kept");
    }
}

// A device name counts whatever its case and extension, with a space before the dot or trailing
// dots ignored, and also after a folder part is cut off. Names of which nothing remains, such as
// "C:\temp\", are refused in the same way: no file, a refusal text and ERROR_INVALID_NAME.
TEST(ReceivedFile, DeviceNamesAndEmptyNamesMakeNoFile) {
    TempFolder folder;
    struct Row {
        const char *name;
        std::wstring offered;
    } rows[] = {
        {"console", L"CON"},
        {"with an extension", L"CON.txt"},
        {"lower case", L"con.txt"},
        {"two extensions", L"Con.tar.gz"},
        {"printer", L"PRN"},
        {"auxiliary with a space before the dot", L"aux .log"},
        {"null device, mixed case", L"nUl.dat"},
        {"first and last serial port", L"COM1"},
        {"last serial port with extension", L"com9.bin"},
        {"port zero", L"COM0.txt"},
        {"parallel port", L"LPT1.prn"},
        {"last parallel port", L"lpt9"},
        {"superscript port", L"COM\u00B9.txt"},
        {"trailing dots and spaces", L"PRN. . "},
        {"console input", L"CONIN$"},
        {"console output with extension", L"conout$.txt"},
        {"a device behind a folder part", L"..\\nul.txt"},
        {"empty", L""},
        {"parent reference", L".."},
        {"folder only", L"C:\\temp\\"},
        {"dots and spaces only", L" . ."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const ReceivedFile made = CreateReceivedFile(folder.Path(), row.offered);
        EXPECT_FALSE(made.file);
        EXPECT_NE(made.refusal, nullptr);
        EXPECT_EQ(made.error, static_cast<DWORD>(ERROR_INVALID_NAME));
    }
    // One look after all the rows is enough, as any file made by mistake would still be there.
    EXPECT_TRUE(testsupport::FolderEntries(folder.Path()).empty());
    // Without a folder nothing is made in the current one.
    const ReceivedFile nowhere = CreateReceivedFile(L"", L"notes.txt");
    EXPECT_FALSE(nowhere.file);
    EXPECT_NE(nowhere.refusal, nullptr);
}

// Unlike CreateReceivedFile, which cuts a name down to a usable one, this check only answers yes
// or no. Dots and blanks inside a name are fine, but not at its end, where Windows drops them.
// "Com3" is a device, while "COM10" is an ordinary name.
TEST(SafeFileName, APlainNameHasNoFolderDeviceOrWildcard) {
    struct Case {
        const wchar_t *name;
        bool plain;
    };
    const Case cases[] = {
        {L"Velmora Room", true},
        {L"notes.v2.txt", true},
        {L"..\\Escaped", false},
        {L"a/b", false},
        {L"C:x", false},
        {L"what?", false},
        {L"tab\there", false},
        {L"trailing.", false},
        {L"blank ", false},
        {L"..", false},
        {L"", false},
        {L"nul.url", false},
        {L"Com3", false},
        {L"COM10", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsPlainFileName(c.name), c.plain) << testing::PrintToString(std::wstring(c.name));
}

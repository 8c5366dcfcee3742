// The installer's texts: version order (with the forbid-delete rule), the addresses it may
// download from, the local names of downloads, registration names, and the package entry names
// that stay below their target folder.
#include "webcontrol/wire/InstallText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace webwire;

std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

// The result is 1 when the installed version is older than the required one, 0 when they count as
// equal and -1 when it is newer. With forbid delete, a newer one gives 1 too.
TEST(InstallText, VersionsCompareAsTheirHighAndLowPairs) {
    struct Case {
        const char16_t *installed;
        const char16_t *required;
        bool forbidDelete;
        int want;
    };
    const Case cases[] = {
        {u"2.9.65535.0", u"3.0.0.0", false, 1}, // 2*65536+9 < 3*65536
        {u"3.0.0.0", u"3.0.0.0", false, 0},
        {u"3.0.0.0", u"3", false, 0}, // missing parts are 0
        {u"3.0.0.1", u"3.0.0.0", false, -1},
        {u"3.0.0.1", u"3.0.0.0", true, 1}, // any difference counts with forbid delete
        {u"3.0.0.0", u"3.0.0.0", true, 0},
        {u"3.0.1.0", u"3.0.0.65535", false, -1},
        {u"2.0.0.0", u"2.65536.0.0", false, 0}, // the second part is taken mod 65536
        {u"1.2.3.4", u"1.2.3.5", false, 1},
        {u"", u"0.0.0.1", false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.installed) + " vs " + Narrow(c.required));
        EXPECT_EQ(CompareVersion(c.installed, c.required, c.forbidDelete), c.want);
    }
    EXPECT_EQ(FormatVersion(3, 0, 65535, 7), u"3.0.65535.7");
    // The pairs are 1*65536 + 2 = 65538 and 3*65536 + 4 = 196612.
    EXPECT_EQ(ParseVersion(u"1.2.3.4"), (ClientVersion{65538u, 196612u}));
}

TEST(InstallText, DownloadsComeOnlyFromTheServicesHostOverHttpHttpsOrFtp) {
    struct Case {
        const char16_t *address;
        bool allowed;
    };
    // Unlike the page's check, this one also lets ftp through. User information is refused even
    // when the real host is the right one, and so is a port above 65535 such as 99999.
    const Case cases[] = {
        {u"http://127.0.0.1:8080/setup/Velmora_Setup.exe", true},
        {u"HTTPS://127.0.0.1/x.exe", true},
        {u"ftp://127.0.0.1/pub/x.exe", true},
        {u"http://127.0.0.2/x.exe", false},
        {u"http://127.0.0.1.evil.example/x.exe", false},
        {u"http://user@127.0.0.1/x.exe", false},
        {u"ftp://user:pw@127.0.0.1/x.exe", false},
        {u"file://127.0.0.1/c$/x.exe", false},
        {u"gopher://127.0.0.1/x.exe", false},
        {u"\\\\127.0.0.1\\share\\x.exe", false},
        {u"127.0.0.1/x.exe", false},
        {u"http://127.0.0.1:99999/x.exe", false},
        {u"http://127.0.0.1\\@other/x.exe", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.address));
        EXPECT_EQ(IsDownloadFromHost(c.address, u"127.0.0.1"), c.allowed);
    }
    // With no host set, nothing may be downloaded, rather than everything.
    EXPECT_FALSE(IsDownloadFromHost(u"http://127.0.0.1/x.exe", u""));

    const auto ftp = ParseDownloadAddress(u"ftp://Files.Example:2121/pub/skin.zip");
    // The lines below read through the result, so the test must end here if the address was not
    // parsed.
    ASSERT_TRUE(ftp);
    EXPECT_EQ(ftp->scheme, u"ftp");
    EXPECT_EQ(ftp->host, u"files.example");
    EXPECT_EQ(ftp->port, 2121);
    EXPECT_EQ(ftp->path, u"/pub/skin.zip");
    // A missing path becomes "/", and port 0 means the address named none; the scheme's usual port
    // is not filled in.
    EXPECT_EQ(ParseDownloadAddress(u"http://h")->path, u"/");
    EXPECT_EQ(ParseDownloadAddress(u"http://h")->port, 0);
}

TEST(InstallText, DownloadNamesArePlainFileNames) {
    EXPECT_EQ(DownloadFileName(u"http://h/a/Velmora_Setup.exe"), u"Velmora_Setup.exe");
    // A backslash ends a folder just as a slash does, so the local name can't carry one along.
    EXPECT_EQ(DownloadFileName(u"http://h/a\\skin.zip"), u"skin.zip");
    // These give no name at all, rather than a repaired one: nothing after the last slash, the
    // parent folder, a device name despite its extension, and a colon.
    for (const char16_t *bad : {u"http://h/", u"http://h/a/..", u"http://h/CON.exe", u"http://h/a:b"}) {
        SCOPED_TRACE(Narrow(bad));
        EXPECT_FALSE(DownloadFileName(bad));
    }
}

TEST(InstallText, RegistrationNamesLeaveOutPathsAndQuotes) {
    // The list is split at spaces and each name is judged alone, so a bad one is dropped while the
    // others stay in order. The double space adds no empty name, and "up..x.dll" falls for its two
    // dots in a row even without a slash.
    EXPECT_EQ(
        RegistrationNames(u"BLVideoU.ocx  BLBoardU.ocx ..\\x.dll a/b.ocx q\".dll up..x.dll VOBrenlo.dll"),
        (std::vector<std::u16string>{u"BLVideoU.ocx", u"BLBoardU.ocx", u"VOBrenlo.dll"}));
    EXPECT_TRUE(RegistrationNames(u"   ").empty());
    // regsvr32 reads a leading '-' or '/' as a switch, and ':' names a drive or a stream.
    EXPECT_EQ(RegistrationNames(u"-u -n -i:http C:evil.dll D:x.ocx a..b.dll ok.ocx \\\\srv\\x.dll /s x.ocx:s"),
              (std::vector<std::u16string>{u"ok.ocx"}));
}

TEST(InstallText, EntryNamesThatWouldLeaveTheTargetAreRefused) {
    struct Case {
        const char16_t *name;
        EntryNameFault want;
    };
    // Both slashes separate components, and each component is checked, not just the last: "dir.
    // \a.txt" fails on its folder. One closing separator marks a folder and is accepted, but an
    // empty component in the middle is not. Windows drops trailing dots and spaces from names, so
    // "evil." would land under another name than the one checked. ".." is reported as Parent, not
    // as a trailing dot.
    const Case cases[] = {
        {u"skin/button.bmp", EntryNameFault::None},
        {u"skin\\sub\\", EntryNameFault::None},
        {u"ebook.txt", EntryNameFault::None},
        {u"", EntryNameFault::Empty},
        {u"..\\evil.txt", EntryNameFault::Parent},
        {u"a/../../evil.txt", EntryNameFault::Parent},
        {u"\\evil.txt", EntryNameFault::Absolute},
        {u"/etc/evil.txt", EntryNameFault::Absolute},
        {u"C:\\x", EntryNameFault::Drive},
        {u"C:x", EntryNameFault::Drive},
        {u"a:b", EntryNameFault::Drive},
        {u"file.txt:stream", EntryNameFault::Drive},
        {u"CON.txt", EntryNameFault::BadComponent},
        {u"sub/nul", EntryNameFault::BadComponent},
        {u"LPT9.bmp", EntryNameFault::BadComponent},
        {u"com1", EntryNameFault::BadComponent},
        {u"a//b", EntryNameFault::BadComponent},
        {u"./a", EntryNameFault::BadComponent},
        {u"a?.txt", EntryNameFault::BadComponent},
        {u"evil.", EntryNameFault::TrailingDotOrSpace},
        {u"dir. \\a.txt", EntryNameFault::TrailingDotOrSpace},
        {u"evil.txt ", EntryNameFault::TrailingDotOrSpace},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        EXPECT_EQ(CheckEntryName(c.name), c.want);
    }
    // The name is made of plain letters, so its length alone can be the reason for the refusal.
    EXPECT_EQ(CheckEntryName(std::u16string(261, u'a')), EntryNameFault::TooLong);
}

} // namespace

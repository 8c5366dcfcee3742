// The installer: skin packages unpacked (and hostile ones refused), the install check against a
// client's version resource, registration checks, downloads from a loopback HTTP server and a
// fake FTP server, the setup run only when trusted, and the one program a page may start.
#include "LoopbackHttpServer.h"
#include "RegistryAccess.h"
#include "SetupRunner.h"
#include "Unzipper.h"
#include "WebControlFixture.h"

#include "classlib/Format.h"

#include <map>
#include <memory>

namespace {

using classlib::DispArg;
using testsupport::LoopbackHttpServer;
using testsupport::PageContainer;
using testsupport::RegistryValueGuard;
using testsupport::TempFolder;
namespace method = webctl::method;
namespace event = webctl::event;

// The key ends in the product's name. The page hands over that name alone, and the control finds
// the values planted under this key for it, so the two constants must change together.
constexpr wchar_t kProduct[] = L"VelmoraInstallTest";
constexpr wchar_t kProductKey[] = L"Software\\BrenloSoft\\VelmoraInstallTest";

std::wstring Fixture(const wchar_t *name) {
    return testsupport::BinFolder() + L"\\zipfixtures\\" + name;
}

// A folder counts as well as a file; a path whose attributes cannot be read counts as absent.
bool Exists(const std::wstring &path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The size is in bytes and includes the closing null that REG_SZ data carries: "abc" makes (3 + 1)
// * 2 = 8.
void WriteValue(HKEY root, const wchar_t *key, const wchar_t *name, const std::wstring &text) {
    ::RegSetKeyValueW(root, key, name, REG_SZ, text.c_str(),
                      static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// ---------------------------------------------------------------------------------------------
// CUnzipper

TEST(Unzipper, UnpacksNestedFilesWithoutFolderEntriesAndSetsTheirTimes) {
    TempFolder target;
    webctl::CUnzipper zipper(Fixture(L"skin.zip"));
    ASSERT_TRUE(zipper.IsOpen());
    // The default output folder is the archive's path without its extension. The test unpacks into
    // its own folder instead, which leaves the fixtures as they are.
    EXPECT_EQ(zipper.OutputFolder(), Fixture(L"skin"));
    ASSERT_TRUE(zipper.UnzipTo(target.Path()));
    EXPECT_EQ(testsupport::ReadFileBytes(target.File(L"img\\back.bmp")), "BM back");
    // The archive has no entry for img or img\buttons, so this file comes out only if the unzipper
    // makes the missing parent folders itself, here two levels of them.
    EXPECT_EQ(testsupport::ReadFileBytes(target.File(L"img\\buttons\\ok.bmp")).size(), 202u);
    EXPECT_EQ(testsupport::ReadFileBytes(target.File(L"ebook.txt")), "chapter one\r\n");

    // 2021-06-15 10:30:42 local time, the entries' stamp.
    SYSTEMTIME stamp = {2021, 6, 0, 15, 10, 30, 42, 0};
    FILETIME local = {}, want = {};
    ASSERT_TRUE(::SystemTimeToFileTime(&stamp, &local));
    // This conversion applies the present offset from UTC and not the one in force on the file's
    // date. The expected time has to go through the same rule as the unpacked file's, or the two
    // could be an hour apart with summer time.
    ASSERT_TRUE(::LocalFileTimeToFileTime(&local, &want));
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(::GetFileAttributesExW(target.File(L"img\\back.bmp").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(::CompareFileTime(&data.ftLastWriteTime, &want), 0);
    EXPECT_EQ(::CompareFileTime(&data.ftCreationTime, &want), 0);
}

TEST(Unzipper, FailsOnNoEntriesAnUnreadableArchiveAndABadCrc) {
    TempFolder target;
    {
        // An archive without entries is a failure and not an unpacking of nothing, so an empty
        // package cannot pass for an installed one.
        webctl::CUnzipper empty(Fixture(L"empty.zip"));
        EXPECT_FALSE(empty.UnzipTo(target.File(L"empty")));
    }
    // One file that is no archive and one that does not exist. In both cases UnzipTo has to give
    // up before it makes the target folder.
    for (const wchar_t *path : {L"notazip.zip", L"missing.zip"}) {
        webctl::CUnzipper broken(Fixture(path));
        EXPECT_FALSE(broken.IsOpen());
        EXPECT_FALSE(broken.UnzipTo(target.File(L"broken")));
        EXPECT_FALSE(Exists(target.File(L"broken")));
    }
    // Declared before the unzipper, whose log callback holds a reference to it and so must not
    // outlive it.
    std::vector<std::wstring> log;
    webctl::CUnzipper damaged(Fixture(L"badcrc.zip"),
                              [&](webctl::LogLevel, const std::wstring &line) { log.push_back(line); });
    EXPECT_FALSE(damaged.UnzipTo(target.File(L"crc")));
    EXPECT_FALSE(Exists(target.File(L"crc\\data.bin"))); // no damaged file is left behind
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(L"bad CRC"), std::wstring::npos);
}

TEST(Unzipper, HostileEntryNamesFailAndWriteNothingOutsideTheTarget) {
    for (const wchar_t *key : {L"parent", L"parent_slash", L"absolute", L"drive", L"colon", L"device",
                               L"device_dir", L"trailing_dot", L"trailing_space"}) {
        SCOPED_TRACE(std::string(key, key + ::lstrlenW(key)));
        TempFolder outer;
        // The target lies two levels down, so an entry that climbs one or two folders lands in a
        // place whose listing is compared below.
        const std::wstring target = outer.File(L"a\\b");
        webctl::CUnzipper zipper(Fixture((std::wstring(L"hostile_") + key + L".zip").c_str()));
        // The archives open normally, so the failure that follows comes from the entry's name and
        // not from a broken file.
        ASSERT_TRUE(zipper.IsOpen());
        EXPECT_FALSE(zipper.UnzipTo(target));
        EXPECT_EQ(testsupport::FolderEntries(outer.Path()), std::vector<std::wstring>{L"a"});
        EXPECT_EQ(testsupport::FolderEntries(outer.File(L"a")), std::vector<std::wstring>{L"b"});
        // The harmless entry stays: a failed unpack does not take back what it has already
        // written. Comparing the whole listing also catches a file written under an altered name.
        EXPECT_EQ(testsupport::FolderEntries(target), std::vector<std::wstring>{L"fine.txt"});
        EXPECT_FALSE(Exists(L"C:\\evil.txt"));
    }
}

// ---------------------------------------------------------------------------------------------
// The control's installer, made from the library's code

// A fake FTP server: files by path; records the account it was given.
struct FakeFtp {
    // Keyed by the path part of the address with its leading slash, as in "/skins/skin.zip".
    std::map<std::wstring, std::string> files;
    webctl::FtpAccount account;
    int connections = 0;

    // Holds its own copy of the bytes, so a reader already open is not affected when a test
    // changes the map.
    class Reader final : public webctl::IRemoteFile {
    public:
        explicit Reader(std::string data) : data(std::move(data)) {}
        bool Read(void *buffer, DWORD size, DWORD *got) override {
            // The last read may be short: of 202 bytes with 4096 asked for, 202 are given. The
            // next read succeeds with 0 bytes, which is how InternetReadFile reports the end of a
            // file too.
            const size_t n = std::min<size_t>(size, data.size() - at);
            ::CopyMemory(buffer, data.data() + at, n);
            at += n;
            *got = static_cast<DWORD>(n);
            return true;
        }

    private:
        std::string data;
        size_t at = 0;
    };
    class Connection final : public webctl::IFtpConnection {
    public:
        explicit Connection(FakeFtp &server) : server(server) {}
        // Accepts any folder without recording it, so a file is found by its full path alone.
        bool SetCurrentDirectory(const std::wstring &) override { return true; }
        // An empty optional stands for an unknown file, which keeps it apart from a file of 0
        // bytes.
        std::optional<uint64_t> FindSize(const std::wstring &path) override {
            const auto it = server.files.find(path);
            return it == server.files.end() ? std::nullopt : std::optional<uint64_t>(it->second.size());
        }
        std::unique_ptr<webctl::IRemoteFile> OpenRead(const std::wstring &path) override {
            const auto it = server.files.find(path);
            return it == server.files.end() ? nullptr : std::make_unique<Reader>(it->second);
        }

    private:
        FakeFtp &server;
    };
};

class Installer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(ole.Result()));
        ASSERT_TRUE(http.Start());
        // The temp folder, the host, the account and the FTP connection are replaced before
        // Create, which is handed the finished set.
        webctl::ControlServices services = probe.Services();
        services.install.tempFolder = temp.Path();
        services.install.serviceHost = [] { return std::wstring(webtest::kServiceHost); };
        services.install.ftpAccount = [] { return webctl::FtpAccount{L"skins", L"s3cret"}; };
        // An attempt is counted and its account recorded even when the host is a foreign one; null
        // then stands for a connection that failed.
        services.install.connectFtp = [this](HINTERNET, const std::wstring &host, uint16_t,
                                             const webctl::FtpAccount &account, DWORD *) {
            ++ftp.connections;
            ftp.account = account;
            return host == L"127.0.0.1" ? std::make_unique<FakeFtp::Connection>(ftp) : nullptr;
        };
        webctl::CBLWebManagerCtrl::Create(services, IID_IUnknown, control.ReceiveVoid());
        ASSERT_TRUE(control);
        ASSERT_EQ(page.Create(control.Get()), S_OK);
        // Drops what fired while the control was created and placed. The values deleted next go
        // for a similar reason: a digest, publisher or skin path left on the machine could change
        // the outcome.
        page.ClearEvents();
        ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, webctl::kControlKey, webctl::kSetupSha256Value);
        ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, webctl::kControlKey, webctl::kSetupPublisherValue);
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kProductKey, L"SkinFilePath");
    }
    // Installs a client program of this version resource ("old" or "new") into the folder.
    void InstallClient(const wchar_t *which) {
        // Wrapping the literal in a string compares the text and not two pointers. A word other
        // than "old" selects the new client.
        const std::wstring from =
            testsupport::BinFolder() +
            (which == std::wstring(L"old") ? L"\\test_old_client.exe" : L"\\test_stub_setup.exe");
        ASSERT_TRUE(testsupport::CopyFileTo(from, program.File(L"Velmora.exe")));
        // "Path" holds the full path of the program file, "ProgramFolder" the folder alone. One
        // test below changes the second and leaves the first.
        WriteValue(HKEY_CURRENT_USER, kProductKey, L"Path", program.File(L"Velmora.exe"));
        WriteValue(HKEY_CURRENT_USER, kProductKey, L"ProgramFolder", program.Path());
    }
    // The tests see three answers: 0 when nothing is to be done, 1 when the client has to be
    // installed, and 3 when the skin alone is pending. The call also names the product to the
    // control, so it comes before StartInstall and Regsvr32.
    short CheckInstall(const wchar_t *version) {
        EXPECT_EQ(
            page.Call(method::SetCheckInstallProgram, {DispArg::String(kProduct), DispArg::String(version)}),
            S_OK);
        return page.CallShort(method::CheckInstall);
    }
    // SetRegsvr32 with the list; its result.
    bool Regsvr32(const wchar_t *names) {
        classlib::Variant result;
        EXPECT_EQ(page.Call(method::SetRegsvr32, {DispArg::String(names)}, &result), S_OK);
        return result.Get()->boolVal == VARIANT_TRUE;
    }
    // True means that the install was started, not that it worked. Even a refused address gives
    // true; the outcome comes later as FinishInstall or OnOCXError.
    bool StartInstall(const std::wstring &url) {
        classlib::Variant result;
        EXPECT_EQ(page.Call(method::StartInstall, {DispArg::String(url)}, &result), S_OK);
        return result.Get()->vt == VT_BOOL && result.Get()->boolVal == VARIANT_TRUE;
    }
    // Pumps messages while it waits, so events can be delivered on this thread. An event recorded
    // earlier satisfies it at once, so clear the events before an action whose own event is
    // wanted.
    bool WaitFor(DISPID id, DWORD ms = 15000) {
        return testsupport::PumpUntil([&] { return page.Count(id) > 0; }, ms);
    }
    // The code is the first argument of the latest error event. "(none)" equals no code, so a
    // comparison made without an event fails and says why.
    std::wstring ErrorCode() const {
        const PageContainer::Event *e = page.Last(event::OnOCXError);
        return e ? e->args[0] : L"(none)";
    }

    // Destruction runs from the bottom up: the page and the control go before the probe, the two
    // servers and the folders they work with, and the COM scope goes last.
    webtest::OleScope ole;
    webtest::ServiceHostSetting serviceHost{webtest::kServiceHost};
    RegistryValueGuard pathGuard{HKEY_CURRENT_USER, kProductKey, L"Path"};
    RegistryValueGuard folderGuard{HKEY_CURRENT_USER, kProductKey, L"ProgramFolder"};
    RegistryValueGuard skinPathGuard{HKEY_CURRENT_USER, kProductKey, L"SkinFilePath"};
    RegistryValueGuard digestGuard{HKEY_LOCAL_MACHINE, webctl::kControlKey, webctl::kSetupSha256Value};
    RegistryValueGuard publisherGuard{HKEY_LOCAL_MACHINE, webctl::kControlKey, webctl::kSetupPublisherValue};
    TempFolder temp;
    TempFolder program;
    LoopbackHttpServer http;
    FakeFtp ftp;
    webtest::ServiceProbe probe;
    classlib::ComPtr<IUnknown> control;
    PageContainer page{webtest::kServicePage};
};

TEST_F(Installer, CheckInstallComparesTheClientsVersionResource) {
    InstallClient(L"old"); // 2.9.65535.0
    // The fields are compared from the left, so 2 against 3 decides and the 65535 in the third
    // field does not count.
    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 1);
    InstallClient(L"new"); // 3.0.0.0
    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 0);
    EXPECT_EQ(CheckInstall(L"2.9.0.0"), 0); // newer than required is fine...
    EXPECT_EQ(page.Call(method::InstallFile_ForbidDelete, {DispArg::Short(1)}), S_OK);
    EXPECT_EQ(CheckInstall(L"2.9.0.0"), 1); // ...unless the page forbids deleting the setup
    // The flag stays with the control from one check to the next, so it is set back before the
    // language and skin checks.
    EXPECT_EQ(page.Call(method::InstallFile_ForbidDelete, {DispArg::Short(0)}), S_OK);

    EXPECT_EQ(page.Call(method::SetCheckInstallLanguage, {DispArg::String(L"Dialex_Eng.dll")}), S_OK);
    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 1); // the language file is missing beside the program
    // An empty file will do: the check looks at whether the language file is there, not at what it
    // holds.
    program.Touch(L"Dialex_Eng.dll");
    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 0);

    ::CreateDirectoryW(program.File(L"Skin").c_str(), nullptr);
    // The marker is a file in the Skin folder named like the package, so the package counts as in
    // place without being opened.
    program.Touch(L"Skin\\skin.zip");
    EXPECT_EQ(
        page.Call(method::SetSkinFileInfo, {DispArg::String(L"skin.zip"), DispArg::String(http.Url("/"))}),
        S_OK);
    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 0); // the marker says this package is in place
    EXPECT_EQ(
        page.Call(method::SetSkinFileInfo, {DispArg::String(L"skin2.zip"), DispArg::String(http.Url("/"))}),
        S_OK);
    // The client and its language file are in order, so the answer is 3 and not 1; skin2.zip has
    // no marker yet.
    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 3); // only the skin is pending

    // A "Path" of 200 characters counts as missing.
    WriteValue(HKEY_CURRENT_USER, kProductKey, L"Path", L"C:\\" + std::wstring(197, L'p'));
    // The planted path has 3 + 197 = 200 characters. The skin is still pending here, but a missing
    // client outranks it, so the answer is 1 and not 3.
    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 1);
    // The checks answer through their return values and fire no event.
    EXPECT_TRUE(page.Events().empty());
}

TEST_F(Installer, SetRegsvr32RegistersOnlyWhatIsNotRegisteredBesideTheClient) {
    InstallClient(L"new");
    // Names the product to the control, which SetRegsvr32 needs to find the client's folder.
    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 0);
    // A name that is neither an .ocx nor a .dll is passed over. An empty remainder counts as
    // success and starts nothing.
    EXPECT_TRUE(Regsvr32(L"readme.txt"));
    EXPECT_TRUE(probe.starts.empty());

    // Registered beside the client: keys planted in the user's classes.
    const std::wstring clsid = L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
    const std::wstring classes = L"Software\\Classes\\";
    struct Planted {
        std::wstring key;
        const wchar_t *name;
        std::wstring value;
    };
    // The user's classes show through in HKEY_CLASSES_ROOT. For BLInstTestU.ocx the trail leads
    // from its program id to the class id and on to the InprocServer32 path; for BLInstTestLib.dll
    // from its AppID entry to the class and the path inside LocalizedString.
    const Planted planted[] = {
        {classes + L"BLInstTestU.BLInstTestUCtrl.1\\CLSID", nullptr, clsid},
        {classes + L"CLSID\\" + clsid + L"\\InprocServer32", nullptr, program.File(L"BLInstTestU.ocx")},
        {classes + L"AppID\\BLInstTestLib", L"AppID", clsid},
        {classes + L"CLSID\\" + clsid, L"LocalizedString",
         L"@" + program.File(L"BLInstTestLib.dll") + L",-101"},
    };
    for (const Planted &p : planted)
        WriteValue(HKEY_CURRENT_USER, p.key.c_str(), p.name, p.value);
    // The first two names are already registered beside the client. The other two, one climbing
    // out of the folder and one holding a quote, are dropped, so nothing is left to run.
    EXPECT_TRUE(Regsvr32(L"BLInstTestU.ocx BLInstTestLib.dll ..\\evil.ocx \"q.ocx"));
    EXPECT_TRUE(probe.starts.empty());

    // Not registered: the system folder's regsvr32, with the quoted names beside the client.
    EXPECT_TRUE(Regsvr32(L"BLInstTestU.ocx BLOther.ocx x\\y.ocx"));
    ASSERT_EQ(probe.starts.size(), 1u);
    wchar_t system[MAX_PATH] = {};
    ::GetSystemDirectoryW(system, MAX_PATH);
    // The verb "runas" asks Windows to start the program elevated.
    EXPECT_EQ(probe.starts[0].verb, L"runas");
    EXPECT_TRUE(
        ::lstrcmpiW(probe.starts[0].file.c_str(), (std::wstring(system) + L"\\regsvr32.exe").c_str()) == 0);
    // The quotes keep a path with spaces in one piece, and /s makes regsvr32 run silently.
    EXPECT_EQ(probe.starts[0].parameters,
              classlib::Format(L"\"%s\" \"%s\" /s", program.File(L"BLInstTestU.ocx").c_str(),
                               program.File(L"BLOther.ocx").c_str()));
    // Left behind, the planted keys would make these libraries look registered to a later run.
    for (const std::wstring &key : {classes + L"BLInstTestU.BLInstTestUCtrl.1", classes + L"CLSID\\" + clsid,
                                    classes + L"AppID\\BLInstTestLib"})
        webctl::DeleteRegTree(HKEY_CURRENT_USER, key);
    EXPECT_TRUE(page.Events().empty());
}

TEST_F(Installer, SetRegsvr32RunsNoSwitchNoDriveAndNothingWithoutTheClientsFolder) {
    InstallClient(L"new");
    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 0);
    // The first three would reach regsvr32 as switches, the next two are relative to a drive, the
    // sixth holds two dots in a row, and the last names a network share. Only ok.ocx is a plain
    // file name.
    const wchar_t *hostile = L"-u -n -i:http C:evil.dll D:x.ocx a..b.dll ok.ocx \\\\srv\\x.dll";
    EXPECT_TRUE(Regsvr32(hostile));
    ASSERT_EQ(probe.starts.size(), 1u);
    EXPECT_EQ(probe.starts[0].parameters, classlib::Format(L"\"%s\" /s", program.File(L"ok.ocx").c_str()));

    // No "Path" recorded: a bare name would be found wherever regsvr32 looks, so nothing runs.
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kProductKey, L"Path");
    // Without this the wait below could be satisfied by an older event.
    page.ClearEvents();
    EXPECT_FALSE(Regsvr32(L"ok.ocx"));
    // The one start is that of the first call; the second added none.
    EXPECT_EQ(probe.starts.size(), 1u);
    ASSERT_TRUE(WaitFor(event::OnOCXError));
    EXPECT_EQ(ErrorCode(), L"220");
}

TEST_F(Installer, DownloadsComeOnlyFromTheServicesHostAndFailuresLeaveNothing) {
    InstallClient(L"old");
    // The setup is really served, so the count of 0 at the end shows that the foreign address was
    // refused and not merely that nothing was there.
    http.Serve("/setup/Velmora_Setup.exe",
               {200, testsupport::ReadFileBytes(testsupport::BinFolder() + L"\\test_stub_setup.exe")});
    http.Serve("/missing.exe", {404, "not here", 0, 0});
    struct Case {
        const char *name;
        std::wstring url;
        const wchar_t *code;
        const char *requested; // the path the server must have seen, or null for none
    };
    const Case cases[] = {
        {"another host", L"http://127.0.0.2:" + std::to_wstring(http.Port()) + L"/setup/Velmora_Setup.exe",
         L"202", nullptr},
        {"another scheme", L"file://127.0.0.1/setup/Velmora_Setup.exe", L"202", nullptr},
        {"a 404", http.Url("/missing.exe"), L"204", "/missing.exe"},
        {"unknown to the fake FTP server", L"ftp://127.0.0.1/pub/none.exe", L"203", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page.ClearEvents();
        // Still 1 in each round, because no failed case has installed anything.
        EXPECT_EQ(CheckInstall(L"3.0.0.0"), 1);
        EXPECT_TRUE(StartInstall(c.url));
        ASSERT_TRUE(WaitFor(event::OnOCXError));
        EXPECT_EQ(ErrorCode(), c.code);
        EXPECT_EQ(page.Count(event::FinishInstall), 0u);
        EXPECT_TRUE(testsupport::FolderEntries(temp.Path()).empty()); // nothing left behind
        if (c.requested) {
            EXPECT_EQ(http.Requests(c.requested), 2); // the size, then the download
        }
    }
    EXPECT_EQ(http.Requests("/setup/Velmora_Setup.exe"), 0); // the foreign addresses were never reached
    EXPECT_TRUE(probe.Logged(L"only http, https or ftp on the service's host"));
}

TEST_F(Installer, ASetupAlreadyHereWithTheRemoteSizeIsNotFetchedAndAnUntrustedOneIsNeverRun) {
    InstallClient(L"old");
    const std::string stub = testsupport::ReadFileBytes(testsupport::BinFolder() + L"\\test_stub_setup.exe");
    http.Serve("/Velmora_Setup.exe", {200, stub});
    // The file holds the same bytes as the served one, so its size matches the remote size, and
    // that match is what spares the download.
    ASSERT_TRUE(testsupport::WriteFileBytes(temp.File(L"Velmora_Setup.exe"), stub));
    // The value has the shape of a SHA-256 digest, 64 hex digits for 32 bytes, so the check has
    // one to compare with and must still refuse the stub.
    WriteValue(HKEY_LOCAL_MACHINE, webctl::kControlKey, webctl::kSetupSha256Value, std::wstring(64, L'0'));
    ::SetEnvironmentVariableW(L"VELMORA_STUB_RECORD", temp.File(L"ran.txt").c_str());

    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 1);
    EXPECT_TRUE(StartInstall(http.Url("/Velmora_Setup.exe")));
    ASSERT_TRUE(WaitFor(event::OnOCXError));
    EXPECT_EQ(ErrorCode(), L"205");
    EXPECT_EQ(http.Requests("/Velmora_Setup.exe"), 1); // the size only
    ASSERT_GE(page.Count(event::Status), 1u);
    EXPECT_EQ(page.Last(event::Status)->args, (std::vector<std::wstring>{L"1", L"0"}));
    // The environment variable set above hands this path to the stub for recording a run, so a
    // missing file means that the stub was not started.
    EXPECT_FALSE(Exists(temp.File(L"ran.txt")));           // never run
    EXPECT_FALSE(Exists(temp.File(L"Velmora_Setup.exe"))); // and deleted
    EXPECT_TRUE(probe.Logged(L"nor of an accepted digest; not run"));

    // A page that asks the control to run a program gets nothing run.
    page.ClearEvents();
    EXPECT_EQ(page.Call(method::ExecuteFile,
                        {DispArg::Long(1), DispArg::String(L"cmd.exe\n/c echo x > C:\\x.txt")}),
              S_OK);
    // The call itself returns S_OK and the refusal comes as events. The exact sequence requires
    // the result event before the error and no other event around them.
    EXPECT_EQ(page.Sequence(), (std::vector<DISPID>{event::OnResultLoginComplete, event::OnOCXError}));
    EXPECT_EQ(ErrorCode(), L"113");
    EXPECT_TRUE(probe.starts.empty());
    ::SetEnvironmentVariableW(L"VELMORA_STUB_RECORD", nullptr);
}

TEST_F(Installer, DestroyingTheControlStopsADownloadAtTheNextChunk) {
    InstallClient(L"old");
    // 2 MiB is far above the 512 KiB tolerated after the destroy, so a download that ran on could
    // show in the byte count.
    const std::string big(2 * 1024 * 1024, 'x');
    http.Serve("/slow.exe", {200, big, 4096, 20});
    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 1);
    EXPECT_TRUE(StartInstall(http.Url("/slow.exe")));
    // Two progress events show that the transfer is under way, so the destroy hits it in the
    // middle and not before its start.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return page.Count(event::Status) >= 2; }, 15000));
    page.Destroy();
    const size_t sentAtDestroy = http.BodyBytesSent("/slow.exe");
    // The condition is never true, which makes this a plain pause of 500 ms in which a download
    // that was not stopped would go on.
    testsupport::WaitUntil([] { return false; }, 500);
    // The socket's buffers take a little more; the rest is never asked for.
    EXPECT_LT(http.BodyBytesSent("/slow.exe"), sentAtDestroy + 512 * 1024);
    EXPECT_LT(http.BodyBytesSent("/slow.exe"), big.size());
    // Polled for up to 3 seconds, since the partial file may disappear a little after Destroy has
    // returned.
    EXPECT_TRUE(
        testsupport::WaitUntil([&] { return testsupport::FolderEntries(temp.Path()).empty(); }, 3000));
    EXPECT_TRUE(probe.Logged(L"cancelled after"));
}

TEST_F(Installer, AProgressWithNoTotalFiresNoPercentage) {
    // Nothing started: the installer's total is 0.
    ::SendMessageW(page.ControlWindow(), webctl::WM_INSTALL_STATUS, webctl::INSTALL_PROGRESS, 4096);
    // SendMessageW returns after the window has handled the message, so no wait is needed. With a
    // total of 0, a percentage of the 4096 bytes would divide by zero.
    EXPECT_EQ(page.Count(event::Status), 0u);
}

TEST_F(Installer, ASkinPackageFromTheFtpServerUnpacksIntoTheSkinFolderWithItsMarker) {
    InstallClient(L"new");
    ftp.files[L"/skins/skin.zip"] = testsupport::ReadFileBytes(Fixture(L"skin.zip"));
    EXPECT_EQ(page.Call(method::SetSkinFileInfo,
                        {DispArg::String(L"skin.zip"), DispArg::String(L"ftp://127.0.0.1/skins/")}),
              S_OK);
    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 3);
    // The address is empty because the client itself is up to date; the package's address came
    // with SetSkinFileInfo.
    EXPECT_TRUE(StartInstall(L""));
    ASSERT_TRUE(WaitFor(event::FinishInstall)) << ErrorCode();
    EXPECT_EQ(ftp.account.user, L"skins");
    EXPECT_EQ(ftp.account.password, L"s3cret");
    EXPECT_TRUE(Exists(program.File(L"Skin\\skin.zip")));
    EXPECT_EQ(testsupport::ReadFileBytes(program.File(L"Skin\\img\\back.bmp")), "BM back");
    EXPECT_EQ(testsupport::ReadFileBytes(program.File(L"ebook.txt")),
              "chapter one\r\n"); // moved beside the client
    EXPECT_FALSE(Exists(temp.File(L"skin.zip")));
    EXPECT_EQ(page.Count(event::OnOCXError), 0u);
    // The marker left by the install answers the same check that gave 3 before it.
    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 0);
    // The account is in use during this install, so this is where its password could slip into a
    // log line.
    for (const std::wstring &line : probe.log)
        EXPECT_EQ(line.find(L"s3cret"), std::wstring::npos);
}

TEST_F(Installer, AHostilePackageFailsWith245AndAProgramFolderAtARootDeletesNothing) {
    InstallClient(L"new");
    ftp.files[L"/skins/evil.zip"] = testsupport::ReadFileBytes(Fixture(L"hostile_parent.zip"));
    // Stands beside the client, where a failed skin install has no business, and has to outlast
    // it.
    program.Touch(L"keep.txt");
    EXPECT_EQ(page.Call(method::SetSkinFileInfo,
                        {DispArg::String(L"evil.zip"), DispArg::String(L"ftp://127.0.0.1/skins/")}),
              S_OK);
    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 3);
    EXPECT_TRUE(StartInstall(L""));
    ASSERT_TRUE(WaitFor(event::OnOCXError));
    EXPECT_EQ(ErrorCode(), L"245");
    // An entry that climbs one level out of the Skin folder would land here.
    EXPECT_FALSE(Exists(program.File(L"evil.txt")));
    EXPECT_TRUE(Exists(program.File(L"keep.txt")));

    // "ProgramFolder" naming a drive's root: nothing is deleted there, and 245 fires.
    page.ClearEvents();
    // "Path" still names the installed client, so the check goes on finding it and answers 3; just
    // the folder to install the skin into has changed.
    WriteValue(HKEY_CURRENT_USER, kProductKey, L"ProgramFolder", L"C:\\");
    ftp.files[L"/skins/skin.zip"] = testsupport::ReadFileBytes(Fixture(L"skin.zip"));
    EXPECT_EQ(
        page.Call(method::SetSkinFileInfo2, {DispArg::String(L"skin.zip"),
                                             DispArg::String(L"ftp://127.0.0.1/skins/"), DispArg::Short(1)}),
        S_OK);
    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 3);
    EXPECT_TRUE(StartInstall(L""));
    ASSERT_TRUE(WaitFor(event::OnOCXError));
    EXPECT_EQ(ErrorCode(), L"245");
    EXPECT_FALSE(Exists(L"C:\\Skin\\img"));
    EXPECT_TRUE(probe.Logged(L"is not an absolute existing folder below a root"));
}

// A skin folder that links elsewhere (a junction) is neither emptied nor filled: 245, and the
// folder it points at keeps its file.
TEST_F(Installer, ASkinFolderThatLinksElsewhereIsLeftWith245) {
    InstallClient(L"new");
    testsupport::TempFolder elsewhere;
    ASSERT_TRUE(testsupport::WriteFileBytes(elsewhere.File(L"keep.txt"), "keep"));
    // The link is in place before the install begins, so the installer finds a Skin folder that
    // already exists. Where no junction can be made, the test is skipped and does not fail.
    if (!testsupport::MakeJunction(program.File(L"Skin"), elsewhere.Path()))
        GTEST_SKIP() << "this file system makes no junction (" << ::GetLastError() << ")";
    ftp.files[L"/skins/skin.zip"] = testsupport::ReadFileBytes(Fixture(L"skin.zip"));
    EXPECT_EQ(page.Call(method::SetSkinFileInfo,
                        {DispArg::String(L"skin.zip"), DispArg::String(L"ftp://127.0.0.1/skins/")}),
              S_OK);
    // The folder behind the link holds no skin.zip, so the package counts as pending and the
    // install gets as far as the link check.
    EXPECT_EQ(CheckInstall(L"3.0.0.0"), 3);
    EXPECT_TRUE(StartInstall(L""));
    ASSERT_TRUE(WaitFor(event::OnOCXError));
    EXPECT_EQ(ErrorCode(), L"245");
    // Emptying the skin folder through the link would have removed this file, and filling it would
    // have left the marker that the next check looks for.
    EXPECT_EQ(testsupport::ReadFileBytes(elsewhere.File(L"keep.txt")), "keep");
    EXPECT_FALSE(Exists(elsewhere.File(L"skin.zip")));
    EXPECT_TRUE(probe.Logged(L"is a link to elsewhere"));
}

} // namespace

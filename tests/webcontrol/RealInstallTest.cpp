// End to end through the registered library: the test container on the service's page finds an
// old client installed, downloads the setup stand-in from a loopback HTTP server, runs it
// silently once its digest is accepted, unpacks the skin package into the new program folder
// with its marker, and fires FinishInstall; the client then counts as current.
#include "LoopbackHttpServer.h"
#include "SetupRunner.h"
#include "WebControlFixture.h"

namespace {

using classlib::DispArg;
using testsupport::PageContainer;
using testsupport::RegistryValueGuard;
using testsupport::TempFolder;
namespace method = webctl::method;
namespace event = webctl::event;

// The last part of kProductKey repeats this name. Keep the two in step, so that the product the
// page names is the one whose key the test fills.
constexpr wchar_t kProduct[] = L"VelmoraRealInstall";
constexpr wchar_t kProductKey[] = L"Software\\BrenloSoft\\VelmoraRealInstall";

// REG_SZ data is sized in bytes with its terminating null, so "abc" is written as (3 + 1) * 2 = 8
// bytes.
void WriteValue(HKEY root, const wchar_t *key, const wchar_t *name, const std::wstring &text) {
    ::RegSetKeyValueW(root, key, name, REG_SZ, text.c_str(),
                      static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// Takes the bytes as UTF-16 units just as stored. The division drops an odd last byte: 7 bytes
// give 3 characters.
std::wstring ReadText(const std::wstring &path) {
    const std::string bytes = testsupport::ReadFileBytes(path);
    return std::wstring(reinterpret_cast<const wchar_t *>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

TEST(RealInstall, TheServicesPageUpdatesAnOldClientWithTheTrustedSetupAndItsSkin) {
    webtest::OleScope ole;
    ASSERT_TRUE(SUCCEEDED(ole.Result()));
    webtest::ServiceHostSetting serviceHost{webtest::kServiceHost};
    // Each registry value the test writes has its guard here, declared before the first write. A
    // further write needs a guard of its own.
    RegistryValueGuard pathGuard{HKEY_CURRENT_USER, kProductKey, L"Path"};
    RegistryValueGuard folderGuard{HKEY_CURRENT_USER, kProductKey, L"ProgramFolder"};
    RegistryValueGuard digestGuard{HKEY_LOCAL_MACHINE, webctl::kControlKey, webctl::kSetupSha256Value};
    // Separate folders let the checks tell the old client's place from the one the setup fills.
    TempFolder old, installed, records;
    const std::wstring bin = testsupport::BinFolder();
    ASSERT_TRUE(testsupport::CopyFileTo(bin + L"\\test_old_client.exe", old.File(L"Velmora.exe")));
    WriteValue(HKEY_CURRENT_USER, kProductKey, L"Path", old.File(L"Velmora.exe"));
    WriteValue(HKEY_CURRENT_USER, kProductKey, L"ProgramFolder", old.Path());

    // The deployment trusts the stand-in's digest; the stand-in installs into its own folder.
    const classlib::UniqueHandle stub(::CreateFileW((bin + L"\\test_stub_setup.exe").c_str(), GENERIC_READ,
                                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    // The handle stays open to the end of the test and shares reading only, so the file can be
    // read again for the server but not rewritten after its digest is taken.
    ASSERT_TRUE(stub);
    WriteValue(HKEY_LOCAL_MACHINE, webctl::kControlKey, webctl::kSetupSha256Value,
               L"0000000000000000000000000000000000000000000000000000000000000000;" +
                   webctl::Sha256Hex(stub.Get()));
    ::SetEnvironmentVariableW(L"VELMORA_STUB_RECORD", records.File(L"command-lines.txt").c_str());
    ::SetEnvironmentVariableW(L"VELMORA_STUB_INSTALL_DIR", installed.Path().c_str());
    ::SetEnvironmentVariableW(L"VELMORA_STUB_PRODUCT", kProduct);

    testsupport::LoopbackHttpServer http;
    ASSERT_TRUE(http.Start());
    http.Serve("/setup/Velmora_Setup.exe",
               {200, testsupport::ReadFileBytes(bin + L"\\test_stub_setup.exe"), 16384, 0});
    // The page passes the file name and the "/skins/" address separately; joined, they must give
    // this path.
    http.Serve("/skins/skin.zip", {200, testsupport::ReadFileBytes(bin + L"\\zipfixtures\\skin.zip")});

    ASSERT_EQ(webtest::CallLibrary("DllRegisterServer"), S_OK);
    {
        PageContainer page{webtest::kServicePage};
        ASSERT_EQ(page.Create(webctl::kControlClsid), S_OK);
        ASSERT_EQ(page.Call(method::SetCheckInstallProgram,
                            {DispArg::String(kProduct), DispArg::String(L"3.0.0.0")}),
                  S_OK);
        ASSERT_EQ(page.Call(method::SetSkinFileInfo,
                            {DispArg::String(L"skin.zip"), DispArg::String(http.Url("/skins/"))}),
                  S_OK);
        EXPECT_EQ(page.CallShort(method::CheckInstall), 1);
        // The counts and the first Status checked below must come from the install alone.
        page.ClearEvents();
        ASSERT_EQ(page.Call(method::StartInstall, {DispArg::String(http.Url("/setup/Velmora_Setup.exe"))}),
                  S_OK);
        // Waiting for either event lets a failed install end the wait at once instead of using up
        // the 30 seconds.
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] { return page.Count(event::FinishInstall) > 0 || page.Count(event::OnOCXError) > 0; },
            30000));
        // The message is evaluated only when the check fails, and then an OnOCXError exists for
        // Last to return.
        ASSERT_EQ(page.Count(event::OnOCXError), 0u) << page.Last(event::OnOCXError)->args[0];
        EXPECT_EQ(page.Count(event::FinishInstall), 1u);

        // Status(0, n) as the downloads grow, then Status(1, 0).
        std::vector<std::vector<std::wstring>> status;
        for (const PageContainer::Event &e : page.Events())
            if (e.id == event::Status)
                status.push_back(e.args);
        // With three entries, the first, the next to last and the last are distinct, and size() -
        // 2 stays in range.
        ASSERT_GE(status.size(), 3u);
        EXPECT_EQ(status.front()[0], L"0");
        EXPECT_EQ(status.back(), (std::vector<std::wstring>{L"1", L"0"}));
        EXPECT_EQ(status[status.size() - 2], (std::vector<std::wstring>{L"0", L"100"}));

        // The stand-in ran silently, and the skin is in the folder it installed to.
        const std::wstring ran = ReadText(records.File(L"command-lines.txt"));
        EXPECT_NE(ran.find(L" /S"), std::wstring::npos) << ran;
        // One run gives "a /S\n", where the first newline is at 4 = 5 - 1; a second run would make
        // the size 10. Empty text would pass too, as both sides become npos, but the check above
        // rules that out.
        EXPECT_EQ(ran.find(L"\n"), ran.size() - 1) << ran; // exactly once
        EXPECT_TRUE(::GetFileAttributesW(installed.File(L"Skin\\skin.zip").c_str()) !=
                    INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(testsupport::ReadFileBytes(installed.File(L"Skin\\img\\back.bmp")), "BM back");
        // The same control answered 1 before the install, so its answer has to follow the new
        // state.
        EXPECT_EQ(page.CallShort(method::CheckInstall), 0);
        page.Destroy();
    }
    for (const wchar_t *name : {L"VELMORA_STUB_RECORD", L"VELMORA_STUB_INSTALL_DIR", L"VELMORA_STUB_PRODUCT"})
        ::SetEnvironmentVariableW(name, nullptr);
    webtest::CallLibrary("DllUnregisterServer");
}

} // namespace

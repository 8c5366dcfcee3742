// Through the real program: Velmora.exe logged in to the stand-in server takes a print job as
// copy-data 4134 (as its printer-pipe reader hands it on). The lobby board's print view appears
// with the job's counts, OK uploads the pages and the transfer strip follows; all read from
// outside: windows, their texts, the board's journal file and the registry.
#include "ClientFixture.h"
#include "Lobby.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeout = 20000;

std::string ReadText(const std::wstring &path) {
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PrintViewClient : public RealClientTest {
protected:
    void SetUp() override {
        RealClientTest::SetUp();
        if (!HasFatalFailure())
            lobby.Install(); // the lobby's lists complete the login
    }
    standin::Lobby lobby{server};
    testsupport::RegistryValueGuard position{HKEY_CURRENT_USER, ClientProcess::kAppKey,
                                             L"BoardOpen_PreviewPos"};
};

TEST_F(PrintViewClient, APrintedJobIsReviewedAcceptedAndUploaded) {
    const std::wstring journal = program.Path() + L"\\boards.journal";
    client.SetEnvironment(L"VELMORA_STANDIN_JOURNAL", journal);
    ASSERT_TRUE(client.Start(program.Path(), Login()));
    ASSERT_TRUE(page.WaitFor(
        [&] { return page.CountNotices(testsupport::WebPageWindow::kWebEvent, 242) > 0; }, kTimeout))
        << ClientProcess::ReadTodaysLog(program.Path());
    const HWND main = client.WaitForWindow(L"Velmora", kTimeout);
    ASSERT_NE(main, nullptr);

    // A job record of three pages, as the printer pipe delivers it.
    std::vector<uint8_t> record(1012, 0);
    record[0] = 7;
    record[4] = 3;
    COPYDATASTRUCT job = {4134, static_cast<DWORD>(record.size()), record.data()};
    DWORD_PTR answer = 0;
    ASSERT_NE(::SendMessageTimeoutW(main, WM_COPYDATA, reinterpret_cast<WPARAM>(page.Handle()),
                                    reinterpret_cast<LPARAM>(&job), SMTO_NORMAL, kTimeout, &answer),
              0);
    HWND view = nullptr;
    ASSERT_TRUE(page.WaitFor(
        [&] {
            return (view = ClientProcess::FindWindowWithText(client.Id(), L"Virtual Image Printer")) !=
                   nullptr;
        },
        kTimeout))
        << ClientProcess::ReadTodaysLog(program.Path());
    EXPECT_TRUE(::IsWindowVisible(view));
    EXPECT_EQ(ClientProcess::WindowText(::GetDlgItem(view, 1047)), L"Page: 1 / 3  (Document: 1 / 1)");

    // OK: the board takes the pages, the view goes and the strip tells of the upload.
    const HWND ok = ::GetDlgItem(view, IDOK);
    ASSERT_TRUE(::IsWindowEnabled(ok));
    ASSERT_NE(::SendMessageTimeoutW(ok, BM_CLICK, 0, 0, SMTO_NORMAL, kTimeout, &answer), 0);
    EXPECT_NE(ReadText(journal).find("BLBoard2\t45: bool 1"), std::string::npos) << ReadText(journal);
    EXPECT_TRUE(page.WaitFor([&] { return !::IsWindow(view); }, kTimeout));
    EXPECT_NE(ClientProcess::FindWindowOf(client.Id(), L"", L"Uploading the document"), nullptr)
        << ClientProcess::ReadTodaysLog(program.Path());

    // It was never moved: the centred default, not maximised.
    const std::wstring stored =
        ReadRegString(HKEY_CURRENT_USER, ClientProcess::kAppKey, L"BoardOpen_PreviewPos", L"");
    long fields[5] = {-1, -1, -1, -1, -1};
    ASSERT_EQ(::swscanf(stored.c_str(), L"%ld,%ld,%ld,%ld,%ld", &fields[0], &fields[1], &fields[2],
                        &fields[3], &fields[4]),
              5)
        << std::string(stored.begin(), stored.end());
    EXPECT_EQ(fields[0], 0);
    EXPECT_EQ(fields[3], 420);
    EXPECT_EQ(fields[4], 350);

    // The board ends the transfer a moment later and the strip goes with it.
    EXPECT_TRUE(page.WaitFor(
        [&] { return ClientProcess::FindWindowOf(client.Id(), L"", L"Uploading the document") == nullptr; },
        kTimeout));
}

} // namespace

// Through the real program: Velmora.exe logged in to the stand-in server takes a print job from
// the printer pipe, served by this test as the stand-in spooler. The lobby board's print view
// appears with the job's counts, OK uploads the pages and the transfer strip follows; all read
// from outside: windows, their texts, the board's journal file and the registry. A pipe served by
// any other program, and a job sent by copy-data, are refused.
#include "ClientFixture.h"
#include "Lobby.h"
#include "PrinterPipeServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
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
    client.SetEnvironment(L"VELMORA_TEST_SPOOLER", testsupport::OwnProgramPath());
    ASSERT_NE(LogIn(kTimeout), nullptr) << ClientProcess::ReadTodaysLog(program.Path());

    // A job record of three pages, served on the printer pipe.
    std::vector<uint8_t> record(1012, 0);
    record[0] = 7;
    record[4] = 3;
    testsupport::PrinterPipeServer printer;
    ASSERT_TRUE(printer.Serve(page, record, kTimeout)) << ClientProcess::ReadTodaysLog(program.Path());
    DWORD_PTR answer = 0;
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

TEST_F(PrintViewClient, OnlyTheSpoolersPipeHandsOverAJobAndCopyDataJobsAreRefused) {
    const std::wstring journal = program.Path() + L"\\boards.journal";
    client.SetEnvironment(L"VELMORA_STANDIN_JOURNAL", journal);
    // The spooler is some other program: this test squats the pipe.
    const std::wstring spooler = program.Path() + L"\\spoolsv.exe";
    client.SetEnvironment(L"VELMORA_TEST_SPOOLER", spooler);
    const HWND main = LogIn(kTimeout);
    ASSERT_NE(main, nullptr) << ClientProcess::ReadTodaysLog(program.Path());

    std::vector<uint8_t> record(1012, 0);
    record[0] = 9;
    record[4] = 2;
    {
        testsupport::PrinterPipeServer squatter;
        squatter.Serve(page, record, 3000); // the client reads nothing, so the write may not finish
        const std::wstring image = testsupport::OwnProgramPath();
        const std::wstring file = image.substr(image.find_last_of(L"\\/") + 1);
        const std::string logged = "not the spooler: refused";
        ASSERT_TRUE(page.WaitFor(
            [&] { return ClientProcess::ReadTodaysLog(program.Path()).find(logged) != std::string::npos; },
            kTimeout))
            << ClientProcess::ReadTodaysLog(program.Path());
        // The log names the squatter's program.
        const std::string log = ClientProcess::ReadTodaysLog(program.Path());
        const std::string name(file.begin(), file.end());
        EXPECT_NE(log.find(name), std::string::npos) << log;
        // The reader opens its end for identification only; Wine grants impersonation whatever the
        // reader asks, so the level a squatter gets is not checked here.
    }

    // A job by copy-data is someone else's, whatever its sender or size; 4124 must be a whole record.
    struct Case {
        const char *name;
        ULONG_PTR code;
        size_t bytes;
        const char *logged;
    };
    const Case cases[] = {
        {"4134 from a page", 4134, 1012, "[CD_PRINTJOB] a print job by copy-data"},
        {"4124 of 600 bytes", 4124, 600, "[CD_PRINTJOB] 600 bytes are short"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(c.bytes, 0);
        bytes[4] = 2;
        EXPECT_EQ(ClientProcess::SendCopyData(main, page.Handle(), c.code, bytes.data(), bytes.size(), kTimeout),
                  std::optional<LRESULT>(FALSE));
        EXPECT_TRUE(page.WaitFor(
            [&] { return ClientProcess::ReadTodaysLog(program.Path()).find(c.logged) != std::string::npos; },
            kTimeout))
            << ClientProcess::ReadTodaysLog(program.Path());
    }
    // No print view came, and no board was handed a job.
    page.WaitFor([] { return false; }, 1000);
    EXPECT_EQ(ClientProcess::FindWindowWithText(client.Id(), L"Virtual Image Printer"), nullptr);
    EXPECT_EQ(ReadText(journal).find("print job"), std::string::npos) << ReadText(journal);
}

} // namespace

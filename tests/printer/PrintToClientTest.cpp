// End to end: the real Velmora.exe under Wine, logged in to the stand-in server, and this test in
// the spooler's place driving the test copies of both printer libraries through one job, as the
// spooler and the graphics engine would: the client takes the job's record from the real pipe.
#include "FakeEngine.h"
#include "FakeSpooler.h"
#include "PipeReader.h"
#include "PrinterLibraries.h"

#include "ClientFixture.h"
#include "ClientProcess.h"
#include "ConfServer.h"
#include "TestSupport.h"
#include "WebPageWindow.h"

#include "net/RegistryHelpers.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using printertest::FakeEngine;
using printertest::FakeSpooler;
using printertest::GraphicsLibrary;
using printertest::UiLibrary;
using testsupport::RegistryValueGuard;
using testsupport::TempFolder;
using testsupport::WebPageWindow;

namespace {

constexpr const wchar_t *kCommonKey = ClientProcess::kCommonKey;
constexpr wchar_t kPrinter[] = L"VL Virtual Image Printer";
constexpr DWORD kTimeout = 30000;

class PrintToClient : public RealClientTest {
protected:
    void SetUp() override {
        RealClientTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteRegDword(HKEY_CURRENT_USER, kCommonKey, L"RemoveMargin", 0);
        FakeEngine::Instance().Reset();
    }

    RegistryValueGuard modeGuard{HKEY_CURRENT_USER, kCommonKey, L"RemoveMargin"};
};

} // namespace

TEST_F(PrintToClient, APrintedJobReachesTheRunningClientThroughThePipe) {
    // The interface library serves the pipe from this program, the test's stand-in spooler.
    client.SetEnvironment(L"VELMORA_TEST_SPOOLER", testsupport::OwnProgramPath());
    ASSERT_TRUE(client.Start(program.Path(), Login()));
    // Logged in: the client's pipe reader runs from now on.
    ASSERT_TRUE(
        page.WaitFor([&] { return page.CountNotices(WebPageWindow::kWebEvent, 201) >= 1; }, kTimeout));

    FakeSpooler spooler;
    spooler.InstallPrinter({kPrinter, L"VL Virtual Image Driver", PRINTER_ATTRIBUTE_LOCAL, {}, {}});
    spooler.QueueJob(
        {42, "VL Virtual Image Printer", "Quarterly report.docx", printertest::CurrentUserName()});
    const vip::EngineTable engine = FakeEngine::Instance().Table();
    UiLibrary ui(&spooler);
    GraphicsLibrary graphics(&engine);
    ASSERT_TRUE(ui.Loaded());
    ASSERT_TRUE(graphics.Loaded());
    const HANDLE printer = spooler.Open(kPrinter, 0);
    const HDC dc = reinterpret_cast<HDC>(0x7301);

    // CreateDC: the interface library makes the job's device mode, the graphics library's
    // device is enabled with it, and the context is made.
    DOCEVENT_CREATEDCPRE create = {};
    DEVMODEW *jobDevMode = nullptr;
    ui.documentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(create), &create, sizeof(jobDevMode),
                     &jobDevMode);
    ASSERT_NE(jobDevMode, nullptr);
    GDIINFO info;
    DEVINFO devInfo;
    const DHPDEV device = graphics.EnablePDEV(jobDevMode, info, devInfo);
    ASSERT_NE(device, nullptr);
    graphics.Entry<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(device, reinterpret_cast<HDEV>(0x4343));
    ASSERT_NE(graphics.Entry<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(device), nullptr);
    ui.documentEvent(printer, dc, DOCUMENTEVENT_CREATEDCPOST, sizeof(jobDevMode), &jobDevMode, 0, nullptr);

    // The job: StartDoc with the spooler's job id, three pages.
    SURFOBJ surface = {};
    surface.dhpdev = device;
    ASSERT_TRUE(graphics.Entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(&surface, nullptr, 42));
    for (int page = 0; page < 3; ++page)
        ASSERT_TRUE(graphics.Entry<PFN_DrvSendPage>(INDEX_DrvSendPage)(&surface));
    // GDI routes the interface library's escape to the graphics library's device.
    const auto escape = graphics.Entry<PFN_DrvEscape>(INDEX_DrvEscape);
    spooler.SetEscape([&](HDC of, int code, int outBytes, char *out) {
        return of == dc ? static_cast<int>(escape(&surface, static_cast<ULONG>(code), 0, nullptr,
                                                  static_cast<ULONG>(outBytes), out))
                        : 0;
    });

    // ENDDOC waits for the client's next poll; the page window is served meanwhile.
    std::atomic<bool> ended = false;
    std::thread endDoc([&] {
        ui.documentEvent(printer, dc, DOCUMENTEVENT_ENDDOC, 0, nullptr, 0, nullptr);
        ended = true;
    });
    const bool handedOver = page.WaitFor([&] { return ended.load(); }, kTimeout);
    endDoc.join();
    ASSERT_TRUE(handedOver);
    EXPECT_TRUE(graphics.Entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(&surface, 0));
    graphics.Entry<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(device);
    graphics.Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(device);
    ui.documentEvent(printer, dc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);

    // The client took the whole record from the spooler's pipe and opened it on its main window's
    // thread.
    std::string log;
    EXPECT_TRUE(page.WaitFor(
        [&] {
            log = ClientProcess::ReadTodaysLog(program.Path());
            return log.find("[PrinterPipe] a job record of 1012 bytes") != std::string::npos;
        },
        kTimeout))
        << log;
    EXPECT_EQ(spooler.EscapeCalls(), 1);
    // Delivered: no message, and the job stays in the queue for the client.
    EXPECT_TRUE(spooler.Messages().empty());
    EXPECT_TRUE(spooler.DeletedJobs().empty());
    EXPECT_TRUE(spooler.HasJob(42));
}

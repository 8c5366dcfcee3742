// The printer graphics library through DrvEnableDriver's table, with stand-in engine services:
// the entry table, the page it describes for each page mode, job counting and the escape.
#include "FakeEngine.h"
#include "PrinterLibraries.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using printertest::FakeEngine;
using printertest::GraphicsLibrary;

namespace {

constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common";

// The one dpi value goes into both resolution fields, so a negative quality such as DMRES_HIGH
// reaches dmYResolution too. dmFields stays 0: the rows below expect paper, orientation and scale
// to count all the same.
DEVMODEW PageDevMode(short paper, short orientation, short dpi, short scale = 100) {
    DEVMODEW dm = {};
    dm.dmSpecVersion = 0x401;
    dm.dmDriverVersion = 0x400;
    dm.dmSize = 220;
    dm.dmDriverExtra = 0;
    dm.dmPaperSize = paper;
    dm.dmOrientation = orientation;
    dm.dmPrintQuality = dpi;
    dm.dmYResolution = dpi;
    dm.dmScale = scale;
    return dm;
}

class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine is one instance shared by the tests, and some of them expect counts such as
        // palettesMade to be exactly 1.
        FakeEngine::Instance().Reset();
        ASSERT_TRUE(library.Loaded());
        ASSERT_EQ(library.Table().c, 26u);
        // Mode 0 is written before each test, so neither the user's own settings nor an earlier
        // test decide the page.
        SetPageMode(0, 0, 0);
    }
    void SetPageMode(DWORD mode, DWORD width, DWORD height) {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kCommonKey, L"RemoveMargin", REG_DWORD, &mode, sizeof(mode));
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kCommonKey, L"PPTPageWidth", REG_DWORD, &width, sizeof(width));
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kCommonKey, L"PPTPageHeight", REG_DWORD, &height,
                          sizeof(height));
    }
    DHPDEV Enable(DEVMODEW *devMode, GDIINFO &info, DEVINFO &devInfo) {
        return library.EnablePDEV(devMode, info, devInfo);
    }
    void Disable(DHPDEV device) { library.Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(device); }

    testsupport::RegistryValueGuard modeGuard{HKEY_CURRENT_USER, kCommonKey, L"RemoveMargin"};
    testsupport::RegistryValueGuard widthGuard{HKEY_CURRENT_USER, kCommonKey, L"PPTPageWidth"};
    testsupport::RegistryValueGuard heightGuard{HKEY_CURRENT_USER, kCommonKey, L"PPTPageHeight"};
    vip::EngineTable engine = FakeEngine::Instance().Table();
    GraphicsLibrary library{&engine};
};

} // namespace

TEST_F(Graphics, DriverReportsItsEntriesInOrder) {
    // The position in this list is compared as well as the index, so a reordered table fails even
    // when it is complete.
    const ULONG expected[] = {INDEX_DrvEnablePDEV,
                              INDEX_DrvCompletePDEV,
                              INDEX_DrvDisablePDEV,
                              INDEX_DrvEnableSurface,
                              INDEX_DrvDisableSurface,
                              INDEX_DrvResetPDEV,
                              INDEX_DrvDisableDriver,
                              INDEX_DrvRealizeBrush,
                              INDEX_DrvStrokePath,
                              INDEX_DrvFillPath,
                              INDEX_DrvStrokeAndFillPath,
                              INDEX_DrvPaint,
                              INDEX_DrvLineTo,
                              INDEX_DrvBitBlt,
                              INDEX_DrvCopyBits,
                              INDEX_DrvStretchBlt,
                              INDEX_DrvStretchBltROP,
                              INDEX_DrvTextOut,
                              INDEX_DrvEscape,
                              INDEX_DrvDrawEscape,
                              INDEX_DrvStartBanding,
                              INDEX_DrvNextBand,
                              INDEX_DrvStartDoc,
                              INDEX_DrvEndDoc,
                              INDEX_DrvStartPage,
                              INDEX_DrvSendPage};
    const DRVENABLEDATA &table = library.Table();
    EXPECT_EQ(table.iDriverVersion, 0x30000u);
    for (ULONG i = 0; i < 26; ++i) {
        EXPECT_EQ(table.pdrvfn[i].iFunc, expected[i]) << "entry " << i;
        EXPECT_NE(table.pdrvfn[i].pfn, nullptr) << "entry " << i;
    }

    DRVENABLEDATA data = {};
    // 0x20000 is the lowest engine version accepted, and 0x1FFFF is one below it. The record size
    // is likewise tried on both sides of its limit: 16 bytes are two 4-byte numbers and an 8-byte
    // pointer.
    EXPECT_FALSE(library.enableDriver(0x1FFFF, sizeof(data), &data)); // an engine older than NT 4
    EXPECT_FALSE(library.enableDriver(0x20000, 15, &data));           // a table record too small
    EXPECT_TRUE(library.enableDriver(0x20000, 16, &data));
    EXPECT_EQ(data.c, 26u);

    DWORD value = 0, needed = 0;
    EXPECT_TRUE(library.queryDriverInfo(DRVQUERY_USERMODE, &value, sizeof(value), &needed));
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(needed, 4u);
    // Cleared so that the 4 left by the call before cannot satisfy the check below; the size must
    // be reported again on failure.
    needed = 0;
    ::SetLastError(0);
    EXPECT_FALSE(library.queryDriverInfo(DRVQUERY_USERMODE, &value, 3, &needed));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, 4u);
    EXPECT_FALSE(library.queryDriverInfo(2, &value, sizeof(value), &needed));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Graphics, PageOfEachPageMode) {
    struct Row {
        const char *name;
        DWORD mode, slideWidth, slideHeight;
        SIZE screen;
        const wchar_t *program;
        DEVMODEW devMode;
        // Whole millimetres, and the printable pixels that follow from them, rounded to the
        // nearest: 210 mm at 96 dpi are 210 * 96 / 25.4 = 793.7, so 794. The corrected slide is
        // the exception: its millimetres stay uncorrected and only its pixels shrink.
        ULONG sizeMm[2], resolution[2];
        // With margins the offsets are 10 and 2, and the physical size is the printable one plus
        // 20 across and minus 4 down: A4 gives 794 + 20 = 814 and 1123 - 4 = 1119. Where the
        // offsets are 0, both sizes agree.
        LONG offset[2], physical[2];
        ULONG dpi;
        // qualityAfter shows whether the resolution was written back: the 1440 x 810 slide turns
        // 300 into 96, while DMRES_HIGH prints at 96 but stays in the device mode. The orientation
        // changes only in the last row, from 2 to 1.
        short qualityAfter, orientationAfter; // the device mode as the library leaves it
    };
    // How some expected values come about. A 720 x 540 slide has the 4:3 shape of the 1024 x 768
    // screen and fills it; at 96 dpi that is 270.9 x 203.2 mm, cut to 270 x 203. Scale 50 turns A4
    // into 420 x 594 mm, and in mode 0 the pixels follow: 420 * 96 / 25.4 = 1587. In mode 2 the
    // size doubles to 380 x 508 mm, yet the pixels stay at 718 x 960.
    const wchar_t *spooler = L"C:\\Windows\\System32\\spoolsv.exe";
    // clang-format off
    const Row rows[] = {
        {"A3 portrait, mode 0", 0, 0, 0, {1024, 768}, spooler, PageDevMode(DMPAPER_A3, 1, 96),
         {297, 420}, {1123, 1587}, {10, 2}, {1143, 1583}, 96, 96, 1},
        {"A4 landscape, mode 2", 2, 0, 0, {1024, 768}, spooler, PageDevMode(DMPAPER_A4, 2, 96),
         {254, 190}, {960, 718}, {0, 0}, {960, 718}, 96, 96, 2},
        // 1020 x 767 pixels corrected by the factor of row 768, column 540 (0.062).
        {"slide 720x540 on 1024x768, mode 1", 1, 720, 540, {1024, 768}, spooler,
         PageDevMode(DMPAPER_A4, 1, 96), {270, 203}, {966, 727}, {0, 0}, {966, 727}, 96, 96, 1},
        // Fitted height 1080 and slide height 810 have the factor 0: A4 at 96 dpi.
        {"slide 1440x810 on 1920x1080: no correction", 1, 1440, 810, {1920, 1080}, spooler,
         PageDevMode(DMPAPER_A4, 1, 300), {210, 297}, {794, 1123}, {0, 0}, {794, 1123}, 96, 96, 1},
        {"slide without a height: mode 0", 1, 720, 0, {1024, 768}, spooler, PageDevMode(DMPAPER_A4, 1, 96),
         {210, 297}, {794, 1123}, {10, 2}, {814, 1119}, 96, 96, 1},
        {"scale 50 doubles the page and, in mode 0, the resolution", 0, 0, 0, {1024, 768}, spooler,
         PageDevMode(DMPAPER_A4, 1, 96, 50), {420, 594}, {1587, 2245}, {10, 2}, {1607, 2241}, 96, 96, 1},
        {"scale 50 in mode 2 doubles only the page", 2, 0, 0, {1024, 768}, spooler,
         PageDevMode(DMPAPER_A4, 1, 96, 50), {380, 508}, {718, 960}, {0, 0}, {718, 960}, 96, 96, 1},
        {"negative print quality prints at 96 dpi", 0, 0, 0, {1024, 768}, spooler,
         PageDevMode(DMPAPER_A4, 1, DMRES_HIGH), {210, 297}, {794, 1123}, {10, 2}, {814, 1119}, 96,
         DMRES_HIGH, 1},
        {"Acrobat has no margins", 0, 0, 0, {1024, 768}, L"C:\\Adobe\\Reader\\AcroRd32.exe",
         PageDevMode(DMPAPER_A4, 1, 300), {210, 297}, {2480, 3508}, {0, 0}, {2480, 3508}, 300, 300, 1},
        {"mode 3 landscape", 3, 0, 0, {1024, 768}, spooler, PageDevMode(DMPAPER_A4, 2, 96),
         {249, 187}, {941, 707}, {0, 0}, {941, 707}, 96, 96, 2},
        {"mode 3 landscape through splwow64 turns portrait", 3, 0, 0, {1024, 768},
         L"C:\\Windows\\SplWow64.exe", PageDevMode(DMPAPER_A4, 2, 96), {210, 297}, {794, 1123}, {0, 0},
         {794, 1123}, 96, 96, 1},
    };
    // clang-format on
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SetPageMode(row.mode, row.slideWidth, row.slideHeight);
        FakeEngine::Instance().screen = row.screen;
        FakeEngine::Instance().processPath = row.program;
        // A copy, since the library changes the device mode it is given.
        DEVMODEW devMode = row.devMode;
        GDIINFO info;
        DEVINFO devInfo;
        // A field the library leaves unset now fails its check, where a zeroed record would hide
        // the mistake for the offsets that are expected to be 0.
        std::memset(&info, 0xCC, sizeof(info));
        const DHPDEV device = Enable(&devMode, info, devInfo);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(info.ulHorzSize, row.sizeMm[0]);
        EXPECT_EQ(info.ulVertSize, row.sizeMm[1]);
        EXPECT_EQ(info.ulHorzRes, row.resolution[0]);
        EXPECT_EQ(info.ulVertRes, row.resolution[1]);
        EXPECT_EQ(info.ptlPhysOffset.x, row.offset[0]);
        EXPECT_EQ(info.ptlPhysOffset.y, row.offset[1]);
        EXPECT_EQ(info.szlPhysSize.cx, row.physical[0]);
        EXPECT_EQ(info.szlPhysSize.cy, row.physical[1]);
        EXPECT_EQ(info.ulLogPixelsX, row.dpi);
        EXPECT_EQ(info.ulLogPixelsY, row.dpi);
        EXPECT_EQ(info.ulDevicePelsDPI, row.dpi);
        // Whole-number division: 96 dpi give 3 and 300 dpi give 12.
        EXPECT_EQ(info.denStyleStep, row.dpi / 25);
        EXPECT_EQ(devMode.dmPrintQuality, row.qualityAfter);
        EXPECT_EQ(devMode.dmYResolution, row.qualityAfter);
        EXPECT_EQ(devMode.dmOrientation, row.orientationAfter);
        Disable(device);
    }
}

TEST_F(Graphics, DescribesItselfAsA24BitRasterPrinter) {
    DEVMODEW devMode = PageDevMode(DMPAPER_A4, 1, 96);
    GDIINFO info;
    DEVINFO devInfo;
    const DHPDEV device = Enable(&devMode, info, devInfo);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(info.ulVersion, 0x400u);
    EXPECT_EQ(info.ulTechnology, static_cast<ULONG>(DT_RASPRINTER));
    EXPECT_EQ(info.cBitsPixel, 24u);
    EXPECT_EQ(info.cPlanes, 1u);
    EXPECT_EQ(info.ulNumColors, 0x1000000u);
    EXPECT_EQ(info.ulAspectX, 10u);
    // The diagonal of a square of side 10 is 14.1, cut to 14.
    EXPECT_EQ(info.ulAspectXY, 14u);
    EXPECT_EQ(info.ulHTPatternSize, 15u);
    EXPECT_EQ(info.ulHTOutputFormat, 6u);
    EXPECT_EQ(info.flHTFlags, 2u);
    // Samples of the colour record: its first member, one from the middle and its last, so a
    // shifted table shows up.
    EXPECT_EQ(info.ciDevice.Red.x, 6810);
    EXPECT_EQ(info.ciDevice.AlignmentWhite.y, 3474);
    EXPECT_EQ(info.ciDevice.MagentaInYellowDye, 248);
    EXPECT_EQ(devInfo.flGraphicsCaps, 0x3DDu);
    EXPECT_EQ(devInfo.lfDefaultFont.lfCharSet, 129);
    EXPECT_EQ(devInfo.lfAnsiFixFont.lfPitchAndFamily, 0x22);
    EXPECT_STREQ(devInfo.lfAnsiVarFont.lfFaceName, L"System");
    EXPECT_EQ(devInfo.iDitherFormat, static_cast<ULONG>(BMF_24BPP));
    EXPECT_EQ(FakeEngine::Instance().palettesMade, 1);
    EXPECT_NE(devInfo.hpalDefault, nullptr);

    // The surface: the printable size at 24 bits, with the eight hooked drawing calls.
    library.Entry<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(device, reinterpret_cast<HDEV>(0x4242));
    // DrvCompletePDEV has to come first, as it hands over the HDEV that the surface is tied to.
    // 0x4242 is just a value to recognise in the check below.
    const HSURF surface = library.Entry<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(device);
    ASSERT_NE(surface, nullptr);
    const FakeEngine &engine = FakeEngine::Instance();
    EXPECT_EQ(engine.surfaceSize.cx, 794);
    EXPECT_EQ(engine.surfaceSize.cy, 1123);
    EXPECT_EQ(engine.surfaceFormat, static_cast<ULONG>(BMF_24BPP));
    // 0x24EB has eight bits set, one for each hooked call.
    EXPECT_EQ(engine.surfaceHooks, 0x24EBu);
    EXPECT_EQ(engine.surfaceDevice, reinterpret_cast<HDEV>(0x4242));
    // The surface goes before its device, the reverse of the setup. The counts below are read
    // through a reference to the shared engine, so they include both calls.
    library.Entry<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(device);
    Disable(device);
    EXPECT_EQ(engine.surfacesDeleted, 1);
    EXPECT_EQ(engine.palettesDeleted, 1);
}

TEST_F(Graphics, CountsTheJobAndAnswersTheEscape) {
    DEVMODEW devMode = PageDevMode(DMPAPER_A4, 1, 96);
    GDIINFO info;
    DEVINFO devInfo;
    const DHPDEV device = Enable(&devMode, info, devInfo);
    ASSERT_NE(device, nullptr);
    // These entries get no device argument; they find the device, and with it the job, through
    // dhpdev of the surface.
    SURFOBJ surface = {};
    surface.dhpdev = device;
    auto startDoc = library.Entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
    auto sendPage = library.Entry<PFN_DrvSendPage>(INDEX_DrvSendPage);
    auto endDoc = library.Entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
    auto escape = library.Entry<PFN_DrvEscape>(INDEX_DrvEscape);
    // Passes a 12-byte output filled with 0xEE but names only the given size, so bytes written
    // past that size can be seen. Each call asks anew, so the checks below see the state at that
    // moment.
    const auto jobInfo = [&](ULONG bytes) {
        std::vector<BYTE> out(12, 0xEE);
        const ULONG answer = escape(&surface, 0x303EB8EF, 0, nullptr, bytes, out.data());
        return std::make_pair(answer, out);
    };

    EXPECT_TRUE(startDoc(&surface, nullptr, 42));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sendPage(&surface));
    auto [answer, out] = jobInfo(8);
    EXPECT_EQ(answer, 1u);
    // Job id and page count as little-endian 4-byte numbers, then the four bytes the escape must
    // leave alone.
    const BYTE expected[12] = {42, 0, 0, 0, 3, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(std::memcmp(out.data(), expected, 12), 0);

    // A second StartDoc without EndDoc keeps the first job and its pages.
    EXPECT_TRUE(startDoc(&surface, nullptr, 77));
    EXPECT_EQ(jobInfo(8).second[0], 42);
    EXPECT_EQ(jobInfo(8).second[4], 3);

    // An output below 8 bytes and any other escape are not answered.
    EXPECT_EQ(jobInfo(7).first, 0u);
    EXPECT_EQ(jobInfo(7).second[0], 0xEE);
    std::vector<BYTE> other(8, 0);
    // One below the code that is answered, with an output large enough, so the code alone is the
    // reason for the refusal.
    EXPECT_EQ(escape(&surface, 0x303EB8EE, 0, nullptr, 8, other.data()), 0u);
    EXPECT_EQ(library.Entry<PFN_DrvDrawEscape>(INDEX_DrvDrawEscape)(&surface, 0x303EB8EF, nullptr, nullptr, 0,
                                                                    nullptr),
              0u);

    // ResetDC makes a new instance that carries the job on.
    DEVMODEW again = PageDevMode(DMPAPER_A3, 1, 96);
    // Both instances exist side by side until DrvResetPDEV has passed the job from the old to the
    // new; only then may the old one be disabled, and the surface must name the new one before the
    // next call.
    const DHPDEV reset = Enable(&again, info, devInfo);
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(library.Entry<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(device, reset));
    Disable(device);
    surface.dhpdev = reset;
    EXPECT_EQ(jobInfo(8).second[0], 42);
    EXPECT_EQ(jobInfo(8).second[4], 3);

    // EndDoc ends the job: no job (9999) and no pages, and the next StartDoc starts afresh.
    EXPECT_TRUE(endDoc(&surface, 0));
    // 9999 is 39 * 256 + 15, so the low byte is 15 and the high byte 39.
    EXPECT_EQ(jobInfo(8).second[0], 9999 & 0xFF);
    EXPECT_EQ(jobInfo(8).second[1], 9999 >> 8);
    EXPECT_EQ(jobInfo(8).second[4], 0);
    // Accepted this time, unlike 77 above, because no job is running.
    EXPECT_TRUE(startDoc(&surface, nullptr, 43));
    EXPECT_EQ(jobInfo(8).second[0], 43);
    Disable(reset);
}

// Uses no fixture, because each part needs a library of its own with another engine table. The
// failure has to show in the entry that needs the service, not when the library is loaded.
TEST(GraphicsEngine, AMissingEngineServiceFailsItsEntryPoint) {
    FakeEngine::Instance().Reset();
    DEVMODEW devMode = PageDevMode(DMPAPER_A4, 1, 96);
    GDIINFO info;
    DEVINFO devInfo;
    {
        const vip::EngineTable engine = FakeEngine::Instance().Table("EngCreatePalette");
        // Declared after its table, so the library is gone before the table it was given.
        GraphicsLibrary library(&engine);
        ASSERT_TRUE(library.Loaded());
        EXPECT_EQ(library.EnablePDEV(&devMode, info, devInfo), nullptr);
    }
    {
        const vip::EngineTable engine = FakeEngine::Instance().Table("EngCreateBitmap");
        GraphicsLibrary library(&engine);
        // The bitmap is needed only for the surface, so the device is still made, and it must be
        // disabled although DrvEnableSurface fails.
        const DHPDEV device = library.EnablePDEV(&devMode, info, devInfo);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(library.Entry<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(device), nullptr);
        library.Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(device);
    }
    // The library's own table comes from gdi32: where gdi32 lacks the engine services (Wine),
    // the device cannot be enabled; where it has them, it can.
    GraphicsLibrary real(nullptr);
    ASSERT_TRUE(real.Loaded());
    // Worked out when the test runs, with one service standing for the rest, so the same test
    // holds on Windows and on Wine.
    const bool gdiHasEngine =
        ::GetProcAddress(::GetModuleHandleW(L"gdi32.dll"), "EngCreatePalette") != nullptr;
    const DHPDEV device = real.EnablePDEV(&devMode, info, devInfo);
    EXPECT_EQ(device != nullptr, gdiHasEngine);
    if (device)
        real.Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(device);
}

// The printer interface library through its exports: capabilities, device mode conversion and
// service, the job device mode of each page mode, the printer attributes it enforces, and the
// two settings pages shown through a stand-in of the common property sheet service.
#include "FakeSpooler.h"
#include "PrinterLibraries.h"

#include "TestSupport.h"

#include <commctrl.h>
#include <prsht.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using printertest::FakeSpooler;
using printertest::UiLibrary;

namespace {

constexpr wchar_t kPrinter[] = L"VL Virtual Image Printer";
constexpr wchar_t kDriver[] = L"VL Virtual Image Driver";
constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common";

// A device mode of this printer as the library makes it, with some fields of the caller.
std::vector<BYTE> OurDevMode(short orientation, short paper, DWORD fields) {
    // 220 public bytes and 4 private ones. The private part starts at offset dmSize, so its bytes
    // are 220 to 223.
    std::vector<BYTE> bytes(224, 0);
    auto *dm = reinterpret_cast<DEVMODEW *>(bytes.data());
    dm->dmSpecVersion = 0x401;
    dm->dmDriverVersion = 0x400;
    dm->dmSize = 220;
    dm->dmDriverExtra = 4;
    dm->dmFields = fields;
    dm->dmOrientation = orientation;
    dm->dmPaperSize = paper;
    dm->dmCopies = 5; // not a field the library takes over
    // Marks the first and last private byte, so that a test can tell private data that was carried
    // over from zeroed memory.
    bytes[220] = 0xA1;
    bytes[223] = 0xA4;
    return bytes;
}

// Views the vector's own memory: the pointer holds only while the vector lives and is not resized.
DEVMODEW *AsDevMode(std::vector<BYTE> &bytes) {
    return reinterpret_cast<DEVMODEW *>(bytes.data());
}

// Gives each test a new fake spooler with one installed printer, a library that works on it, and
// an open printer handle. The tests set up registry, screen or program path first and then call an
// export, since the result depends on what is set at the time of the call.
class PrinterUi : public ::testing::Test {
protected:
    void SetUp() override {
        // Loaded covers every export pointer the tests call. When this fails, googletest skips the
        // test body, so no test calls through a null pointer.
        ASSERT_TRUE(ui.Loaded());
        // The printer's stored device mode carries dmCopies 5 and the private marks as well, so a
        // test can tell the library's defaults from values taken out of the stored mode.
        spooler.InstallPrinter(
            {kPrinter, kDriver, PRINTER_ATTRIBUTE_LOCAL, OurDevMode(1, DMPAPER_A4, 0), {}});
        printer = spooler.Open(kPrinter, 0);
    }
    // Writes the three values the library's page mode depends on. The guards for the same values
    // are fixture members, so they exist before the first write here and go after the last one.
    void SetPageMode(DWORD mode, DWORD width, DWORD height) {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kCommonKey, L"RemoveMargin", REG_DWORD, &mode, sizeof(mode));
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kCommonKey, L"PPTPageWidth", REG_DWORD, &width, sizeof(width));
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kCommonKey, L"PPTPageHeight", REG_DWORD, &height,
                          sizeof(height));
    }
    // CREATEDCPRE with this input device mode: a copy of the job device mode handed out, which
    // CREATEDCPOST then hands back.
    std::vector<BYTE> JobDevModeFor(DEVMODEW *input) {
        // Local arrays, because the event structure takes pointers to writable text.
        wchar_t driver[] = L"VLVIPdr";
        wchar_t device[] = L"VL Virtual Image Printer";
        DOCEVENT_CREATEDCPRE create = {driver, device, input, FALSE};
        // The output of this event is a pointer to a device mode and not the device mode itself,
        // so the size passed along is that of the pointer.
        DEVMODEW *out = nullptr;
        EXPECT_EQ(ui.documentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(create), &create,
                                   sizeof(out), &out),
                  DOCUMENTEVENT_SUCCESS);
        // The checks in this helper do not end the test. The empty result lets the caller stop at
        // its own size check before it reads any field.
        if (!out)
            return {};
        // Copied before CREATEDCPOST gives the memory back to the library; out is not read after
        // that. The 224 bytes are the 220 public and 4 private ones.
        std::vector<BYTE> copy(reinterpret_cast<BYTE *>(out), reinterpret_cast<BYTE *>(out) + 224);
        ui.documentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof(out), &out, 0, nullptr);
        return copy;
    }

    testsupport::RegistryValueGuard modeGuard{HKEY_CURRENT_USER, kCommonKey, L"RemoveMargin"};
    testsupport::RegistryValueGuard widthGuard{HKEY_CURRENT_USER, kCommonKey, L"PPTPageWidth"};
    testsupport::RegistryValueGuard heightGuard{HKEY_CURRENT_USER, kCommonKey, L"PPTPageHeight"};
    // Declared before ui, so it is built first and destroyed last: the library works on this
    // object until it is unloaded.
    FakeSpooler spooler;
    UiLibrary ui{&spooler};
    HANDLE printer = nullptr;
};

} // namespace

// Asks each capability without an output first, then checks what the list capabilities write.
// Papers, paper sizes and paper names are parallel lists, so index 0 has to be A4, 1 A3 and 2 the
// user-defined size in all of them.
TEST_F(PrinterUi, CapabilitiesAnswerTheirTable) {
    struct Row {
        WORD capability;
        DWORD result;
    };
    // The extents pack the width in the low word and the height in the high word, in tenths of a
    // millimetre: 0x0B9A0834 is 0x0834 = 2100 wide and 0x0B9A = 2970 high. Two kinds of refusal
    // are kept apart: 0 for a known capability such as DC_DUPLEX, and 0xFFFFFFFF, which is -1 as a
    // DWORD, for DC_NUP, DC_MEDIATYPES and the number 999.
    const Row rows[] = {
        {DC_FIELDS, 0x4A13},
        {DC_PAPERS, 3},
        {DC_PAPERSIZE, 3},
        {DC_MINEXTENT, 0x000A000A},
        {DC_MAXEXTENT, 0x0B9A0834},
        {DC_BINS, 1},
        {DC_BINNAMES, 1},
        {DC_PAPERNAMES, 3},
        {DC_MEDIAREADY, 3},
        {DC_ENUMRESOLUTIONS, 1},
        {DC_PERSONALITY, 1},
        {DC_ORIENTATION, 90},
        {DC_SIZE, 220},
        {DC_EXTRA, 4},
        {DC_VERSION, 0x401},
        {DC_DRIVER, 0x400},
        {DC_TRUETYPE, 1},
        {DC_PRINTRATEUNIT, 1},
        {DC_COLORDEVICE, 1},
        {DC_PRINTRATE, 60},
        {DC_PRINTRATEPPM, 60},
        {DC_PRINTERMEM, 4096},
        {DC_DUPLEX, 0},
        {DC_FILEDEPENDENCIES, 0},
        {DC_COPIES, 0},
        {DC_COLLATE, 0},
        {DC_STAPLE, 0},
        {DC_NUP, 0xFFFFFFFF},
        {DC_MEDIATYPES, 0xFFFFFFFF},
        {999, 0xFFFFFFFF},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.capability);
        // A null output only counts.
        EXPECT_EQ(ui.deviceCapabilities(printer, nullptr, row.capability, nullptr, nullptr), row.result);
    }

    // The fourth element is a guard: three papers are announced, so nothing may be written at
    // index 3.
    WORD papers[4] = {0, 0, 0, 0xEEEE};
    EXPECT_EQ(ui.deviceCapabilities(printer, nullptr, DC_PAPERS, papers, nullptr), 3u);
    EXPECT_EQ(papers[0], 9);
    EXPECT_EQ(papers[1], 8);
    EXPECT_EQ(papers[2], 256);
    EXPECT_EQ(papers[3], 0xEEEE);

    // Tenths of a millimetre: 2100 by 2970 is A4 at 210 x 297 mm. Of the user-defined size only
    // the width is checked.
    POINT sizes[3] = {};
    ui.deviceCapabilities(printer, nullptr, DC_PAPERSIZE, sizes, nullptr);
    EXPECT_EQ(sizes[0].x, 2100);
    EXPECT_EQ(sizes[0].y, 2970);
    EXPECT_EQ(sizes[1].x, 2970);
    EXPECT_EQ(sizes[1].y, 4200);
    EXPECT_EQ(sizes[2].x, 2100);

    // The bin's name fills its 24 units exactly: no terminator is written behind it.
    wchar_t bin[25];
    // Filled with a visible character, so that a terminator written at index 24 would show. For
    // the same reason the name is read back below with an explicit length of 24.
    std::fill(std::begin(bin), std::end(bin), L'#');
    EXPECT_EQ(ui.deviceCapabilities(printer, nullptr, DC_BINNAMES, bin, nullptr), 1u);
    EXPECT_EQ(std::wstring(bin, 24), L"VL Virtual Image Printer");
    EXPECT_EQ(bin[24], L'#');

    for (WORD capability : {DC_PAPERNAMES, DC_MEDIAREADY}) {
        SCOPED_TRACE(capability);
        wchar_t names[3][64];
        // Turns every unit into 0x2323. With zeroed memory the empty A3 name would pass even if
        // the library had never written it.
        std::memset(names, 0x23, sizeof(names));
        EXPECT_EQ(ui.deviceCapabilities(printer, nullptr, capability, names, nullptr), 3u);
        EXPECT_STREQ(names[0], L"A4 (210x297mm)");
        EXPECT_STREQ(names[1], L""); // A3 has an empty name
        EXPECT_STREQ(names[2], L"User define");
    }

    // One resolution is a pair of LONGs, x and then y, so a count of 1 fills two elements.
    LONG resolution[2] = {};
    ui.deviceCapabilities(printer, nullptr, DC_ENUMRESOLUTIONS, resolution, nullptr);
    EXPECT_EQ(resolution[0], 96);
    EXPECT_EQ(resolution[1], 96);
    wchar_t personality[32];
    ui.deviceCapabilities(printer, nullptr, DC_PERSONALITY, personality, nullptr);
    EXPECT_STREQ(personality, L"EMF");
    WORD bins[1] = {};
    ui.deviceCapabilities(printer, nullptr, DC_BINS, bins, nullptr);
    EXPECT_EQ(bins[0], 7);
}

// Runs the conversion over a table of modes and buffer sizes. The caller gives the buffer's size
// in a count that the library may change, and the output's own dmSize and dmDriverExtra say which
// layout is wanted.
TEST_F(PrinterUi, ConvertsDevModesWithinTheCallersBuffer) {
    struct Row {
        const char *name;
        DWORD mode;
        bool withOutput;
        WORD outSize; // the output device mode's own size and extra as the caller set them
        WORD outExtra;
        LONG bytes; // the size the caller gives
        BOOL result;
        DWORD error; // last error on failure
        // The count after the call: the size needed when the buffer was reported as insufficient,
        // or the size used on success, as when 300 comes back as 224.
        LONG bytesAfter;
        WORD sizeAfter;
        // 0 means the spec version is not checked in this row.
        WORD specAfter;
    };
    // A short buffer is answered in two ways. The default and the 3.51 mode fail with
    // ERROR_INSUFFICIENT_BUFFER and put the needed size in the count: 220 + 4 = 224 and 188 + 4 =
    // 192. CDM_CONVERT fails with ERROR_INVALID_PARAMETER and leaves the count at 223; its row
    // also expects the spec version 0x401 in the output although the call failed. On success the
    // spec version follows the public size: 188 gives 0x320, 212 gives 0x400 and 220 gives 0x401.
    const Row rows[] = {
        {"default, buffer short", CDM_DRIVER_DEFAULT, true, 0, 0, 100, FALSE, ERROR_INSUFFICIENT_BUFFER, 224,
         0, 0},
        {"default", CDM_DRIVER_DEFAULT, true, 0, 0, 224, TRUE, 0, 224, 220, 0x401},
        {"default, no output", CDM_DRIVER_DEFAULT, false, 0, 0, 224, FALSE, ERROR_INVALID_PARAMETER, 224, 0,
         0},
        {"convert, no output", CDM_CONVERT, false, 0, 0, 224, FALSE, ERROR_INVALID_PARAMETER, 224, 0, 0},
        {"convert to 188", CDM_CONVERT, true, 188, 0, 188, TRUE, 0, 188, 188, 0x320},
        {"convert to 212", CDM_CONVERT, true, 212, 4, 216, TRUE, 0, 216, 212, 0x400},
        {"convert to 220", CDM_CONVERT, true, 220, 4, 300, TRUE, 0, 224, 220, 0x401},
        {"convert, buffer short", CDM_CONVERT, true, 220, 4, 223, FALSE, ERROR_INVALID_PARAMETER, 223, 220,
         0x401},
        {"to 3.51, buffer short", CDM_CONVERT351, true, 220, 4, 100, FALSE, ERROR_INSUFFICIENT_BUFFER, 192,
         220, 0},
        {"to 3.51", CDM_CONVERT351, true, 220, 4, 192, TRUE, 0, 192, 188, 0x320},
        {"unknown mode", 8, true, 220, 4, 224, FALSE, ERROR_INVALID_PARAMETER, 224, 220, 0},
    };
    std::vector<BYTE> input = OurDevMode(DMORIENT_LANDSCAPE, DMPAPER_A3, DM_ORIENTATION | DM_PAPERSIZE);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The output sits in a buffer of exactly the size given, followed by guard bytes.
        std::vector<BYTE> buffer(static_cast<size_t>(row.bytes) + 64, 0xCC);
        auto *out = reinterpret_cast<DEVMODEW *>(buffer.data());
        // Clears just the caller's part and leaves the 64 guard bytes at 0xCC. It has to come
        // before the fields below, which it would wipe; they end at byte 72 and so fit even the
        // row with 100 bytes.
        std::memset(buffer.data(), 0, static_cast<size_t>(row.bytes));
        out->dmSize = row.outSize;
        out->dmDriverExtra = row.outExtra;
        // Differs from the input's 0x400, so the check after the call shows whose driver version
        // was kept.
        out->dmDriverVersion = 0x123;
        // A copy, because the call changes the count while the checks still need the row's size.
        LONG bytes = row.bytes;
        ::SetLastError(0);
        const BOOL result =
            ui.convertDevMode(nullptr, AsDevMode(input), row.withOutput ? out : nullptr, &bytes, row.mode);
        EXPECT_EQ(result, row.result);
        if (!result) {
            EXPECT_EQ(::GetLastError(), row.error);
        }
        EXPECT_EQ(bytes, row.bytesAfter);
        if (row.withOutput) {
            EXPECT_EQ(out->dmSize, row.sizeAfter);
            if (row.specAfter) {
                EXPECT_EQ(out->dmSpecVersion, row.specAfter);
            }
        }
        // Runs for failed calls too. It stops at the first changed byte, so one overrun is not
        // reported up to 64 times.
        for (size_t i = static_cast<size_t>(row.bytes); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xCC) << "written past the caller's buffer at " << i;
        // The default mode is left out, because its result does not come from the input.
        if (result && row.mode != CDM_DRIVER_DEFAULT) {
            // The public part came over; the output kept its own driver version and extra.
            EXPECT_EQ(out->dmOrientation, DMORIENT_LANDSCAPE);
            EXPECT_EQ(out->dmPaperSize, DMPAPER_A3);
            EXPECT_EQ(out->dmDriverVersion, 0x123);
            EXPECT_EQ(out->dmDriverExtra, row.outExtra);
            // With no extra bytes, as in the 188-byte row, the offset dmSize is already the first
            // guard byte.
            if (row.outExtra) {
                // The private part moves with the public size. In the successful 3.51 row dmSize
                // drops from 220 to 188, so the mark is looked for at 188.
                EXPECT_EQ(buffer[out->dmSize], 0xA1); // the first private byte
            }
        }
        // The input was passed here too, but its A3 landscape has to be ignored in favour of the
        // defaults. No printer name was given, and the device name is the driver's.
        if (result && row.mode == CDM_DRIVER_DEFAULT) {
            EXPECT_STREQ(out->dmDeviceName, L"VL Virtual Image Driver");
            EXPECT_EQ(out->dmPaperSize, DMPAPER_A4);
            EXPECT_STREQ(out->dmFormName, L"A4 (210x297mm)");
        }
    }
    LONG bytes = 224;
    // Without a count the call has to fail instead of writing through the null pointer.
    EXPECT_FALSE(ui.convertDevMode(nullptr, nullptr, nullptr, nullptr, CDM_DRIVER_DEFAULT));
    EXPECT_FALSE(
        ui.convertDevMode(nullptr, nullptr, reinterpret_cast<DEVMODEW *>(input.data()), &bytes, CDM_CONVERT));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)); // no input to convert
}

// Calls the document entry without property sheet information, which makes it answer from the
// header alone and show no page. The answer is -1 for a refusal, 224 for a question about the size
// and 1 when a device mode was written.
TEST_F(PrinterUi, DocumentDevModeServiceRefusesWhatIsNotOurs) {
    std::vector<BYTE> ours = OurDevMode(DMORIENT_LANDSCAPE, DMPAPER_A3, DM_ORIENTATION);
    std::vector<BYTE> foreign = OurDevMode(DMORIENT_LANDSCAPE, DMPAPER_A3, DM_ORIENTATION);
    // The only difference from ours is the public size, so the refusal in the first row can only
    // come from that.
    AsDevMode(foreign)->dmSize = 188;
    struct Row {
        const char *name;
        DEVMODEW *input;
        bool withOutput;
        DWORD mode;
        DWORD outBytes;
        LONG result;
    };
    // The last row passes the same foreign device mode as the first but without DM_IN_BUFFER. It
    // is then not looked at, and the call succeeds with the defaults. A missing output counts as a
    // question about the size even with DM_OUT_BUFFER set, while an output without that bit is
    // refused.
    const Row rows[] = {
        {"188-byte input in the buffer", AsDevMode(foreign), true, DM_IN_BUFFER | DM_OUT_BUFFER, 224, -1},
        {"no out-buffer bit", AsDevMode(ours), true, DM_IN_BUFFER, 224, -1},
        {"output smaller than a device mode", AsDevMode(ours), true, DM_IN_BUFFER | DM_OUT_BUFFER, 220, -1},
        {"mode 0 asks the size", nullptr, true, 0, 0, 224},
        {"no output asks the size", nullptr, false, DM_OUT_BUFFER, 0, 224},
        {"our input merged", AsDevMode(ours), true, DM_IN_BUFFER | DM_OUT_BUFFER, 224, 1},
        {"foreign input not flagged", AsDevMode(foreign), true, DM_OUT_BUFFER, 224, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Filled with 0xCC, so that an untouched output can be told from a written one; a refusal
        // must leave it as it is.
        std::vector<BYTE> output(224, 0xCC);
        wchar_t name[] = L"VL Virtual Image Printer";
        DOCUMENTPROPERTYHEADER header = {
            sizeof(header), 0,       printer, name, row.input, row.withOutput ? AsDevMode(output) : nullptr,
            row.outBytes,   row.mode};
        EXPECT_EQ(ui.documentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), row.result);
        // The needed size comes back twice, as the result and in the header.
        if (row.result == 224) {
            EXPECT_EQ(header.cbOut, 224u);
        }
        if (row.result == -1) {
            EXPECT_EQ(output[0], 0xCC); // nothing written
        }
        if (row.result == 1) {
            const DEVMODEW &dm = *AsDevMode(output);
            EXPECT_EQ(dm.dmSize, 220);
            EXPECT_EQ(dm.dmCopies, 1); // the default: dmCopies is not merged
            // Landscape comes over only where DM_IN_BUFFER lets the input count. The foreign input
            // is landscape too, yet its row has to give portrait.
            EXPECT_EQ(dm.dmOrientation, row.mode & DM_IN_BUFFER ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
            EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4); // not marked in the input's fields
        }
    }
    EXPECT_EQ(ui.documentPropertySheets(nullptr, 0), -1);
}

// Makes a job device mode for each page mode and checks its resolution, which is 96 or 300 dpi.
// Mode 1 depends on the slide size and the screen, the others on the mode and on the program that
// prints.
TEST_F(PrinterUi, JobDevModeFollowsThePageMode) {
    struct Row {
        const char *name;
        DWORD mode, width, height;
        SIZE screen;
        const wchar_t *program;
        short dpi;
    };
    // A slide is fitted to the screen's width and bounded by its height. 720 x 540 on 1024 x 768
    // gives 1024 * 540 / 720 = 768, and on 1366 x 768 it gives 1024.5, cut to 768; both expect 300
    // dpi. On 1000 x 1000 it gives 750, which expects 96. A slide side of 0 leaves nothing to fit
    // and expects 96 as well. The two rows with other programs show that the path alone raises
    // modes 0 and 2 to 300.
    const Row rows[] = {
        {"slide on 1024x768: fitted 768",
         1,
         720,
         540,
         {1024, 768},
         L"C:\\Windows\\System32\\spoolsv.exe",
         300},
        {"slide on 1366x768: the screen height bounds it",
         1,
         720,
         540,
         {1366, 768},
         L"C:\\w\\spoolsv.exe",
         300},
        {"slide on 1920x1200: fitted 1200", 1, 720, 540, {1920, 1200}, L"C:\\w\\spoolsv.exe", 300},
        {"slide on 1000x1000: fitted 750 is no known height",
         1,
         720,
         540,
         {1000, 1000},
         L"C:\\w\\spoolsv.exe",
         96},
        {"slide height 0", 1, 720, 0, {1024, 768}, L"C:\\w\\spoolsv.exe", 96},
        {"slide width 0", 1, 0, 540, {1024, 768}, L"C:\\w\\spoolsv.exe", 96},
        {"normal page", 0, 0, 0, {1024, 768}, L"C:\\w\\spoolsv.exe", 96},
        {"reduced page", 2, 0, 0, {1024, 768}, L"C:\\w\\spoolsv.exe", 96},
        {"reduced page kept portrait", 3, 0, 0, {1024, 768}, L"C:\\w\\spoolsv.exe", 300},
        {"Acrobat Reader", 0, 0, 0, {1024, 768}, L"C:\\Program Files\\Adobe\\Reader\\AcroRd32.exe", 300},
        {"Acrobat", 2, 0, 0, {1024, 768}, L"C:\\Program Files\\Adobe\\acrobat.exe", 300},
        {"mode out of range", 9, 0, 0, {1024, 768}, L"C:\\w\\spoolsv.exe", 96},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Registry, screen and program path are set again for every row, before the device mode is
        // made, so no row depends on the one before it.
        SetPageMode(row.mode, row.width, row.height);
        spooler.SetScreen(row.screen);
        spooler.SetProcessPath(row.program);
        // No input device mode, so the resolution can come only from the settings of the row.
        const std::vector<BYTE> job = JobDevModeFor(nullptr);
        ASSERT_EQ(job.size(), 224u);
        const auto &dm = *reinterpret_cast<const DEVMODEW *>(job.data());
        EXPECT_EQ(dm.dmPrintQuality, row.dpi);
        EXPECT_EQ(dm.dmYResolution, row.dpi);
        // The resolution fields are marked only for 300 dpi. With 96 the values are filled in, but
        // neither field bit may be set.
        EXPECT_EQ((dm.dmFields & (DM_PRINTQUALITY | DM_YRESOLUTION)) != 0, row.dpi == 300);
        EXPECT_EQ(dm.dmSize, 220);
        EXPECT_EQ(dm.dmDriverExtra, 4);
    }
}

// Compares the same input twice, first as this driver's and then with a foreign driver version,
// which has to drop its fields and its private bytes together.
TEST_F(PrinterUi, JobDevModeTakesOnlyOurInput) {
    // Fixes the page mode, so that values already in the registry cannot influence the result.
    SetPageMode(0, 0, 0);
    std::vector<BYTE> ours = OurDevMode(DMORIENT_LANDSCAPE, DMPAPER_A3, DM_ORIENTATION | DM_PAPERSIZE);
    std::vector<BYTE> job = JobDevModeFor(AsDevMode(ours));
    ASSERT_EQ(job.size(), 224u);
    EXPECT_EQ(reinterpret_cast<DEVMODEW *>(job.data())->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(reinterpret_cast<DEVMODEW *>(job.data())->dmPaperSize, DMPAPER_A3);
    EXPECT_EQ(reinterpret_cast<DEVMODEW *>(job.data())->dmCopies, 1);
    EXPECT_EQ(job[220], 0xA1);                // the private bytes always come over
    AsDevMode(ours)->dmDriverVersion = 0x300; // another driver's
    job = JobDevModeFor(AsDevMode(ours));
    ASSERT_EQ(job.size(), 224u);
    EXPECT_EQ(reinterpret_cast<DEVMODEW *>(job.data())->dmOrientation, DMORIENT_PORTRAIT);
    // Zero and not 0xA1: the private bytes do not come from the printer's stored device mode
    // either, which carries that mark.
    EXPECT_EQ(job[220], 0);
}

// Creating a device context may change the printer itself. The test follows its attributes through
// create and reset and counts the updates sent to the spooler.
TEST_F(PrinterUi, MakingADcKeepsJobsInTheQueue) {
    spooler.InstallPrinter({L"Direct", kDriver, PRINTER_ATTRIBUTE_DIRECT | PRINTER_ATTRIBUTE_SHARED, {}, {}});
    HANDLE direct = spooler.Open(L"Direct", 0);
    DEVMODEW *out = nullptr;
    DOCEVENT_CREATEDCPRE create = {};
    ui.documentEvent(direct, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(create), &create, sizeof(out), &out);
    ui.documentEvent(direct, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof(out), &out, 0, nullptr);
    // DIRECT is gone, QUEUED and KEEPPRINTEDJOBS are added, and SHARED is kept although nothing
    // asked for it.
    EXPECT_EQ(spooler.AttributesOf(L"Direct"),
              static_cast<DWORD>(PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS | PRINTER_ATTRIBUTE_QUEUED |
                                 PRINTER_ATTRIBUTE_SHARED));
    const auto updates = spooler.Updates();
    ASSERT_EQ(updates.size(), 1u);
    // The test opened its handle with access 0, so the library has to open the printer again with
    // the right to administer it.
    EXPECT_TRUE(updates[0].openedWith & PRINTER_ACCESS_ADMINISTER);
    EXPECT_TRUE(updates[0].securityLeftOut);

    // A printer that keeps its jobs already is left as it is.
    const DWORD keeping = spooler.AttributesOf(L"Direct");
    DEVMODEW **held = &out;
    ui.documentEvent(direct, nullptr, DOCUMENTEVENT_RESETDCPRE, sizeof(held), held, sizeof(out), &out);
    ui.documentEvent(direct, nullptr, DOCUMENTEVENT_RESETDCPOST, sizeof(out), &out, 0, nullptr);
    // Still the single update from CREATEDCPRE: the reset found the attributes as wanted and sent
    // none.
    EXPECT_EQ(spooler.Updates().size(), 1u);
    EXPECT_EQ(spooler.AttributesOf(L"Direct"), keeping);

    // Every other event, the printer event and the job query answer success and change nothing.
    for (int event : {DOCUMENTEVENT_STARTDOC, DOCUMENTEVENT_STARTPAGE, DOCUMENTEVENT_ENDPAGE,
                      DOCUMENTEVENT_ABORTDOC, DOCUMENTEVENT_ESCAPE, 77})
        EXPECT_EQ(ui.documentEvent(direct, nullptr, event, 0, nullptr, 0, nullptr), DOCUMENTEVENT_SUCCESS);
    EXPECT_TRUE(ui.printerEvent(nullptr, PRINTER_EVENT_INITIALIZE, 0, 0));
    EXPECT_TRUE(ui.devQueryPrintEx(nullptr));
    EXPECT_EQ(spooler.Updates().size(), 1u);
}

namespace {

// The common property sheet service as far as the library uses it: pages are really created
// from the library's templates and shown in a modeless sheet; results are recorded.
struct SheetService {
    // A static function, since the library calls it through a plain pointer. It finds its object
    // through the service handle, which Info sets to this.
    static LONG_PTR CALLBACK Call(HANDLE service, UINT function, LPARAM lParam1, LPARAM lParam2) {
        auto *self = static_cast<SheetService *>(service);
        if (function == CPSFUNC_ADD_PROPSHEETPAGEW) {
            const HPROPSHEETPAGE page =
                ::CreatePropertySheetPageW(reinterpret_cast<PROPSHEETPAGEW *>(lParam1));
            self->pages.push_back(page);
            // The library names the page by this handle when it reports a result later, which is
            // how a result is matched to its page.
            return reinterpret_cast<LONG_PTR>(page);
        }
        if (function == CPSFUNC_SET_RESULT)
            self->results.push_back({reinterpret_cast<HANDLE>(lParam1), static_cast<ULONG_PTR>(lParam2)});
        return 0;
    }
    // Shows the added pages in a modeless sheet; the page window, or nullptr.
    HWND Show() {
        PROPSHEETHEADERW header = {};
        header.dwSize = sizeof(header);
        // Modeless, so PropertySheetW returns the window at once instead of running a message loop
        // until the sheet is closed. The test can then send the sheet its messages itself.
        header.dwFlags = PSH_MODELESS;
        header.pszCaption = L"Printer";
        header.nPages = static_cast<UINT>(pages.size());
        header.phpage = pages.data();
        sheet = reinterpret_cast<HWND>(::PropertySheetW(&header));
        return sheet ? reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) : nullptr;
    }
    // A modeless sheet has to be destroyed by its owner. The tests create the service after the
    // library object, so the window goes before the library with the page's code is unloaded.
    ~SheetService() {
        if (sheet)
            ::DestroyWindow(sheet);
    }
    // Builds the information block the library gets with each call. It holds the address of this
    // object, so the service must stay in place while the block is used. UserData starts at 0.
    PROPSHEETUI_INFO Info(WORD reason, LPARAM header) {
        PROPSHEETUI_INFO info = {};
        info.cbSize = sizeof(info);
        info.Version = PROPSHEETUI_INFO_VERSION;
        info.Flags = PSUIINFO_UNICODE;
        info.Reason = reason;
        info.hComPropSheet = this;
        info.pfnComPropSheet = &Call;
        info.lParamInit = header;
        return info;
    }

    std::vector<HPROPSHEETPAGE> pages;
    std::vector<std::pair<HANDLE, ULONG_PTR>> results;
    HWND sheet = nullptr;
};

std::wstring TextOf(HWND window) {
    // Zeroed, so a window that does not exist gives an empty text and a failed comparison.
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}

} // namespace

// Takes the document page through its whole life: INIT adds it, the sheet shows it, applying
// reports a result, and DESTROY releases what INIT set up.
TEST_F(PrinterUi, DocumentPageIsTemplate107AndApplyReportsOk) {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    SheetService service;
    wchar_t name[] = L"VL Virtual Image Printer";
    std::vector<BYTE> input = OurDevMode(DMORIENT_LANDSCAPE, DMPAPER_A3, DM_ORIENTATION);
    DOCUMENTPROPERTYHEADER header = {sizeof(header), 0, printer, name, AsDevMode(input), nullptr, 0, 0};
    PROPSHEETUI_INFO info = service.Info(PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&header));
    // With an information block the same entry adds a page, where without one it answers from the
    // header.
    ASSERT_EQ(ui.documentPropertySheets(&info, reinterpret_cast<LPARAM>(&header)), 1);
    ASSERT_EQ(service.pages.size(), 1u);
    ASSERT_NE(service.pages[0], nullptr);
    // The library keeps its own state for the page here, so the same block has to be used again
    // for DESTROY.
    EXPECT_NE(info.UserData, 0u);

    const HWND page = service.Show();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TextOf(::GetDlgItem(page, 1001)), L"Virtual Printer Driver");
    ::SendMessageW(service.sheet, PSM_APPLY, 0, 0);
    // SendMessageW returns only after the page has handled the apply, so the result is already
    // recorded.
    ASSERT_EQ(service.results.size(), 1u);
    EXPECT_EQ(service.results[0].first, service.pages[0]);
    EXPECT_EQ(service.results[0].second, static_cast<ULONG_PTR>(CPSUI_OK));

    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(ui.documentPropertySheets(&info, 0), 1);
    EXPECT_EQ(info.UserData, 0u);
}

// A printer found shared gets unshared when the device settings page is applied (the first
// printer of the driver) or closed (the header's printer).
TEST(PrinterUiDevicePage, UnsharesOnApplyAndOnClose) {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    FakeSpooler spooler;
    // Three shared printers for three roles: one of another driver that must stay untouched, the
    // first of this driver, which applying unshares, and the one named in the header, which
    // closing unshares.
    spooler.InstallPrinter({L"Office laser", L"Other Driver", PRINTER_ATTRIBUTE_SHARED, {}, {}});
    spooler.InstallPrinter({kPrinter, kDriver, PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_LOCAL, {}, {}});
    spooler.InstallPrinter({L"Second virtual", kDriver, PRINTER_ATTRIBUTE_SHARED, {}, {}});
    UiLibrary ui(&spooler);
    ASSERT_TRUE(ui.Loaded());

    ::SetLastError(0);
    EXPECT_EQ(ui.devicePropertySheets(nullptr, 0), -1);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));

    SheetService service;
    wchar_t name[] = L"Second virtual";
    DEVICEPROPERTYHEADER header = {sizeof(header), 0, nullptr, name};
    PROPSHEETUI_INFO info = service.Info(PROPSHEETUI_REASON_INIT, reinterpret_cast<LPARAM>(&header));
    // The second argument is 0, so the header can reach the library only through lParamInit in the
    // block.
    ASSERT_EQ(ui.devicePropertySheets(&info, 0), 1);
    ASSERT_EQ(service.pages.size(), 1u);
    const HWND page = service.Show();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TextOf(::GetDlgItem(page, 1001)), L"VL Virtual Image Driver");

    ::SendMessageW(service.sheet, PSM_APPLY, 0, 0);
    // Only the shared bit is removed and LOCAL stays. The header's printer is still shared here,
    // because its turn comes with DESTROY.
    EXPECT_EQ(spooler.AttributesOf(kPrinter), static_cast<DWORD>(PRINTER_ATTRIBUTE_LOCAL));
    EXPECT_EQ(spooler.AttributesOf(L"Second virtual"), static_cast<DWORD>(PRINTER_ATTRIBUTE_SHARED));
    const auto updates = spooler.Updates();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_TRUE(updates[0].securityLeftOut);

    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(ui.devicePropertySheets(&info, 0), 1);
    // Shared was its only attribute, so 0 remains.
    EXPECT_EQ(spooler.AttributesOf(L"Second virtual"), 0u);
    EXPECT_EQ(spooler.AttributesOf(L"Office laser"), static_cast<DWORD>(PRINTER_ATTRIBUTE_SHARED));
}

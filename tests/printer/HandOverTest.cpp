// The hand-over of a finished job through the real printer pipe: the interface library's test
// copy acts inside a stand-in spooler, a reader thread of the test plays the client.
#include "FakeSpooler.h"
#include "PipeReader.h"
#include "PrinterLibraries.h"

#include "printer/PrintJobRecord.h"

#include "TestSupport.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using printertest::FakeSpooler;
using printertest::PipeReader;
using printertest::UiLibrary;

namespace {

constexpr wchar_t kPrinter[] = L"VL Virtual Image Printer";
constexpr wchar_t kDriver[] = L"VL Virtual Image Driver";
constexpr DWORD kReaderTimeout = 10000;
constexpr char kSendFailed[] = "Error occurred while sending a printed-data to the program (";

uint32_t U32At(const std::vector<BYTE> &bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

std::string TextAt(const std::vector<BYTE> &bytes, size_t at) {
    return std::string(reinterpret_cast<const char *>(bytes.data() + at));
}

std::string Narrow(const std::wstring &text) {
    return std::string(text.begin(), text.end());
}

class HandOver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui.Loaded());
        spooler.InstallPrinter(
            {kPrinter, kDriver, PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS | PRINTER_ATTRIBUTE_QUEUED, {}, {}});
        printer = spooler.Open(kPrinter, 0);
        // A failed hand-over is not waited for as long as the client would be.
        spooler.SetWaits({3000, 300, 10});
    }
    void QueueJob(DWORD id, const std::string &document = "Quarterly report.docx") {
        spooler.QueueJob({id, Narrow(kPrinter), document, printertest::CurrentUserName()});
    }
    // Makes a device context with a device mode of this orientation and paper, as CreateDC does.
    void MakeDc(HDC dc, short orientation, short paper) {
        DEVMODEW input = {};
        input.dmDriverVersion = 0x400;
        input.dmSize = 220;
        input.dmDriverExtra = 4;
        input.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
        input.dmOrientation = orientation;
        input.dmPaperSize = paper;
        BYTE inputWithPrivate[224] = {};
        std::memcpy(inputWithPrivate, &input, sizeof(input));
        inputWithPrivate[220] = 0x5A;
        DOCEVENT_CREATEDCPRE create = {nullptr, nullptr, reinterpret_cast<DEVMODEW *>(inputWithPrivate),
                                       FALSE};
        DEVMODEW *out = nullptr;
        ui.documentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(create), &create, sizeof(out),
                         &out);
        ASSERT_NE(out, nullptr);
        ui.documentEvent(printer, dc, DOCUMENTEVENT_CREATEDCPOST, sizeof(out), &out, 0, nullptr);
    }
    void EndDoc(HDC dc) { ui.documentEvent(printer, dc, DOCUMENTEVENT_ENDDOC, 0, nullptr, 0, nullptr); }
    // The job is gone from the queue, and the deletion thread is done with the spooler.
    bool JobDeleted(DWORD id) {
        return testsupport::WaitUntil([&] { return !spooler.HasJob(id) && spooler.OpenAnsiHandles() == 0; },
                                      5000);
    }

    FakeSpooler spooler;
    UiLibrary ui{&spooler};
    HANDLE printer = nullptr;
    const HDC dc = reinterpret_cast<HDC>(0x7001);
};

} // namespace

TEST_F(HandOver, OneRecordReachesTheReader) {
    QueueJob(42, std::string(300, 'D')); // a document name longer than its field
    spooler.AnswerJobInfo(42, 3);
    MakeDc(dc, DMORIENT_LANDSCAPE, DMPAPER_A3);
    PipeReader reader(1, kReaderTimeout);
    EndDoc(dc);
    reader.Join();

    ASSERT_EQ(reader.records.size(), 1u);
    const std::vector<BYTE> &record = reader.records[0];
    ASSERT_EQ(record.size(), 1012u); // one message, whole
    EXPECT_EQ(U32At(record, 0), 42u);
    EXPECT_EQ(U32At(record, 4), 3u);
    EXPECT_EQ(TextAt(record, 8), "C:\\Windows\\System32\\spool\\PRINTERS\\00042.spl");
    EXPECT_EQ(TextAt(record, 268), "VL Virtual Image Printer");
    EXPECT_EQ(TextAt(record, 528), std::string(259, 'D'));
    EXPECT_EQ(record[787], 0); // the document's terminator, last byte of its field
    const auto *devMode = reinterpret_cast<const DEVMODEW *>(record.data() + 788);
    EXPECT_EQ(devMode->dmSize, 220);
    EXPECT_EQ(devMode->dmDriverExtra, 4);
    EXPECT_EQ(devMode->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(devMode->dmPaperSize, DMPAPER_A3);
    EXPECT_EQ(record[1008], 0x5A); // the private bytes
    for (size_t i = 8 + 44; i < 268; ++i)
        ASSERT_EQ(record[i], 0) << "behind the spool file's terminator at " << i;

    EXPECT_TRUE(spooler.Messages().empty());
    EXPECT_TRUE(spooler.DeletedJobs().empty());
    EXPECT_TRUE(spooler.HasJob(42)); // the printer keeps the job for the client

    // Only SYSTEM, the Administrators and the job's owner may read the pipe.
    ASSERT_EQ(reader.readers.size(), 3u);
    EXPECT_EQ(reader.readers[0].sid, L"S-1-5-18");
    EXPECT_EQ(reader.readers[1].sid, L"S-1-5-32-544");
    EXPECT_EQ(reader.readers[2].sid, printertest::CurrentUserSid());
    for (const auto &allowed : reader.readers)
        EXPECT_EQ(allowed.access, static_cast<ACCESS_MASK>(FILE_GENERIC_READ));
}

TEST_F(HandOver, SpoolFileNamesTheJobUnsigned) {
    struct Row {
        DWORD job;
        std::string folder;
        std::string spoolFile;
    };
    const Row rows[] = {
        {7, "C:\\spool", "C:\\spool\\00007.spl"},
        {123456, "C:\\spool", "C:\\spool\\123456.spl"},
        {3000000000u, "C:\\spool", "C:\\spool\\3000000000.spl"}, // above the signed range
        {42, std::string(300, 'F'), std::string(259, 'F')},      // cut to its field
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.spoolFile);
        QueueJob(row.job);
        spooler.AnswerJobInfo(row.job, 1);
        spooler.SetSpoolFolder(row.folder);
        PipeReader reader(1, kReaderTimeout);
        EndDoc(dc);
        reader.Join();
        ASSERT_EQ(reader.records.size(), 1u);
        EXPECT_EQ(U32At(reader.records[0], 0), row.job);
        EXPECT_EQ(TextAt(reader.records[0], 8), row.spoolFile);
        EXPECT_EQ(reader.records[0][267], 0);
    }
}

TEST_F(HandOver, AJobNoGraphicsLibraryAnsweredCarriesNoIdAndNoPages) {
    QueueJob(0);
    PipeReader reader(1, kReaderTimeout);
    EndDoc(dc); // the stand-in escape answers nothing, as when no graphics library is there
    reader.Join();
    ASSERT_EQ(reader.records.size(), 1u);
    EXPECT_EQ(U32At(reader.records[0], 0), 0u);
    EXPECT_EQ(U32At(reader.records[0], 4), 0u);
    EXPECT_EQ(TextAt(reader.records[0], 8), "C:\\Windows\\System32\\spool\\PRINTERS\\00000.spl");
    // A context the library did not see made carries the printer's default device mode.
    const auto *devMode = reinterpret_cast<const DEVMODEW *>(reader.records[0].data() + 788);
    EXPECT_STREQ(devMode->dmDeviceName, L"VL Virtual Image Driver");
    EXPECT_EQ(devMode->dmPaperSize, DMPAPER_A4);
}

TEST_F(HandOver, WithoutAReaderTheJobIsReportedAndDeleted) {
    QueueJob(42);
    spooler.AnswerJobInfo(42, 3);
    spooler.SetWaits({300, 300, 10});
    const ULONGLONG start = ::GetTickCount64();
    EndDoc(dc);
    EXPECT_GE(::GetTickCount64() - start, 250u); // it waited for a reader
    const auto messages = spooler.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, L"Print Error");
    EXPECT_EQ(messages[0].text, L"Failed to find the program");
    ASSERT_TRUE(JobDeleted(42));
    EXPECT_EQ(spooler.DeletedJobs().front(), 42u);
}

TEST_F(HandOver, APipeMadeFirstByAnotherPartyGetsNothing) {
    QueueJob(42);
    spooler.AnswerJobInfo(42, 3);
    spooler.SetWaits({300, 300, 10});
    // Somebody made the pipe first, to serve forged records or to take ours.
    const HANDLE squatter = ::CreateNamedPipeW(printjob::kPipeName, PIPE_ACCESS_INBOUND, PIPE_TYPE_MESSAGE,
                                               PIPE_UNLIMITED_INSTANCES, 0, 4096, 0, nullptr);
    ASSERT_NE(squatter, INVALID_HANDLE_VALUE);
    EndDoc(dc);
    const auto messages = spooler.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(Narrow(messages[0].text).rfind(kSendFailed, 0), 0u) << Narrow(messages[0].text);
    ASSERT_TRUE(JobDeleted(42));
    // Nobody ever connected to the squatter's pipe: it has nothing to read (Windows says the
    // pipe is still listening, Wine that it is no usable pipe; both refuse to peek).
    DWORD available = 0;
    EXPECT_FALSE(::PeekNamedPipe(squatter, nullptr, 0, nullptr, &available, nullptr));
    EXPECT_EQ(available, 0u);
    ::CloseHandle(squatter);
}

TEST_F(HandOver, AReaderThatDoesNotReadCannotHoldTheSpooler) {
    QueueJob(42);
    spooler.AnswerJobInfo(42, 3);
    PipeReader reader(1, 1800, 1500); // connects, then reads only after 1.5 s
    const ULONGLONG start = ::GetTickCount64();
    EndDoc(dc);
    EXPECT_LT(::GetTickCount64() - start, 1400u);
    reader.Join();
    const auto messages = spooler.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(Narrow(messages[0].text).rfind(kSendFailed, 0), 0u) << Narrow(messages[0].text);
    ASSERT_TRUE(JobDeleted(42));
    // The job is gone, and so is its record: the late read finds nothing.
    EXPECT_TRUE(reader.records.empty());
    EXPECT_GE(reader.failedReads, 1);
}

TEST_F(HandOver, EachJobCarriesTheDevModeOfItsOwnDc) {
    const HDC portrait = reinterpret_cast<HDC>(0x7101);
    const HDC landscape = reinterpret_cast<HDC>(0x7102);
    QueueJob(42);
    spooler.AnswerJobInfo(42, 1);
    MakeDc(portrait, DMORIENT_PORTRAIT, DMPAPER_A4);
    MakeDc(landscape, DMORIENT_LANDSCAPE, DMPAPER_A3); // made before the first job ends
    for (HDC dcOfJob : {portrait, landscape}) {
        PipeReader reader(1, kReaderTimeout);
        EndDoc(dcOfJob);
        reader.Join();
        ASSERT_EQ(reader.records.size(), 1u);
        const auto *devMode = reinterpret_cast<const DEVMODEW *>(reader.records[0].data() + 788);
        EXPECT_EQ(devMode->dmOrientation, dcOfJob == portrait ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
        EXPECT_EQ(devMode->dmPaperSize, dcOfJob == portrait ? DMPAPER_A4 : DMPAPER_A3);
    }
    // A deleted context forgets its device mode.
    ui.documentEvent(printer, portrait, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
    PipeReader reader(1, kReaderTimeout);
    EndDoc(portrait);
    reader.Join();
    ASSERT_EQ(reader.records.size(), 1u);
    EXPECT_EQ(reinterpret_cast<const DEVMODEW *>(reader.records[0].data() + 788)->dmOrientation,
              DMORIENT_PORTRAIT);
    EXPECT_EQ(reader.records[0][1008], 0); // the default's private bytes, not the context's
}

TEST_F(HandOver, JobsEndingTogetherAreHandedOverInTurn) {
    const HDC first = reinterpret_cast<HDC>(0x7201);
    const HDC second = reinterpret_cast<HDC>(0x7202);
    QueueJob(42);
    QueueJob(43);
    // Both jobs reach their hand-over together (each escape waits until the other has come), and
    // the client polls late: the first job's pipe is still there when the second job ends.
    std::atomic<int> arrived = 0;
    spooler.SetEscape([&](HDC of, int, int outBytes, char *out) {
        ++arrived;
        testsupport::WaitUntil([&] { return arrived.load() == 2; }, 2000);
        const DWORD info[2] = {of == first ? 42u : 43u, 2u};
        std::memcpy(out, info, outBytes >= 8 ? 8 : 0);
        return 1;
    });
    PipeReader reader(2, kReaderTimeout, 0, 300);
    std::thread other([&] { EndDoc(second); });
    EndDoc(first);
    other.join();
    reader.Join();
    ASSERT_EQ(reader.records.size(), 2u);
    EXPECT_EQ(U32At(reader.records[0], 0) + U32At(reader.records[1], 0), 85u);
    EXPECT_NE(U32At(reader.records[0], 0), U32At(reader.records[1], 0));
    EXPECT_TRUE(spooler.Messages().empty());
    EXPECT_TRUE(spooler.DeletedJobs().empty());
}

TEST_F(HandOver, OnlyTheSpoolerHandsJobsOver) {
    struct Row {
        const wchar_t *program;
        bool handsOver;
    };
    const Row rows[] = {
        {L"C:\\Windows\\System32\\spoolsv.exe", true},      {L"C:\\WINDOWS\\SYSTEM32\\SPOOLSV.EXE", true},
        {L"c:\\windows\\system32\\SpoolSv.Exe", true}, // Windows paths ignore case
        {L"C:\\Program Files\\Office\\winword.exe", false}, {L"C:\\Windows\\splwow64.exe", false},
    };
    QueueJob(42);
    spooler.AnswerJobInfo(42, 1);
    for (const Row &row : rows) {
        SCOPED_TRACE(Narrow(row.program));
        spooler.SetProcessPath(row.program);
        const int escapesBefore = spooler.EscapeCalls();
        PipeReader reader(1, row.handsOver ? kReaderTimeout : 300);
        EndDoc(dc);
        reader.Join();
        EXPECT_EQ(reader.records.size(), row.handsOver ? 1u : 0u);
        EXPECT_EQ(spooler.EscapeCalls() - escapesBefore, row.handsOver ? 1 : 0);
    }
    EXPECT_TRUE(spooler.Messages().empty());
}

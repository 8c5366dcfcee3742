/*
 * Checks the byte layout of a print job record by writing through its setters and reading back
 * both the raw bytes and the getters.
 */
#include "printer/PrintJobRecord.h"

#include <gtest/gtest.h>

using printjob::PrintJobRecord;

TEST(PrintJobRecord, FieldsAtTheirOffsetsAndTextsCutToTheirFields) {
    PrintJobRecord record;
    // The job number is stored with its lowest byte first: 0x04 at offset 0 and 0x01 at offset 3,
    // with the page count following at offset 4.
    record.SetJobInfo(0x01020304, 12);
    EXPECT_EQ(record.bytes[0], 0x04);
    EXPECT_EQ(record.bytes[3], 0x01);
    EXPECT_EQ(record.bytes[4], 12);
    record.SetText(printjob::kSpoolFileOffset, "C:\\spool\\00042.spl");
    // The field holds 260 bytes, so 400 characters are cut to 259 plus the terminator.
    record.SetText(printjob::kPrinterNameOffset, std::string(400, 'P'));
    record.SetText(printjob::kDocumentNameOffset, "report.doc");
    EXPECT_EQ(record.SpoolFile(), "C:\\spool\\00042.spl");
    EXPECT_EQ(record.PrinterName(), std::string(259, 'P'));
    EXPECT_EQ(record.bytes[printjob::kPrinterNameOffset + 259], 0); // the terminator stays inside
    EXPECT_EQ(record.DocumentName(), "report.doc");
    EXPECT_EQ(record.bytes[printjob::kDocumentNameOffset - 1], 0);
    // A shorter text written over a longer one leaves no tail behind it.
    record.SetText(printjob::kPrinterNameOffset, "VL");
    EXPECT_EQ(record.bytes[printjob::kPrinterNameOffset + 2], 0);
    EXPECT_EQ(record.bytes[printjob::kPrinterNameOffset + 258], 0);
    EXPECT_EQ(record.JobId(), 0x01020304u);
    EXPECT_EQ(record.PageCount(), 12u);
}

// The job record's byte image as both sides of the printer pipe rely on it, stated in literal
// numbers (not the header's own constants), so a changed constant cannot move a field unseen.
#include "printer/PrintJobRecord.h"

#include <gtest/gtest.h>

#include <string>

using printjob::PrintJobRecord;

TEST(PrintJobRecordLayout, FieldsSitAtTheirFixedOffsets) {
    EXPECT_EQ(sizeof(PrintJobRecord), 1012u);
    EXPECT_EQ(printjob::VIP_ESCAPE_GETJOBINFO, 809416943u);
    EXPECT_EQ(std::u16string(printjob::kPipeName16), u"\\\\.\\pipe\\VLVirtualPrinter");

    PrintJobRecord record;
    record.SetJobInfo(0x0A0B0C0D, 0x01020304);
    const uint8_t expected[8] = {0x0D, 0x0C, 0x0B, 0x0A, 0x04, 0x03, 0x02, 0x01};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(record.bytes[i], expected[i]) << "byte " << i;

    struct Field {
        size_t offset;
        char mark;
    };
    const Field texts[] = {{8, 'S'}, {268, 'P'}, {528, 'D'}};
    for (const Field &field : texts)
        record.SetText(field.offset, std::string(400, field.mark));
    for (const Field &field : texts) {
        SCOPED_TRACE(field.mark);
        EXPECT_EQ(record.bytes[field.offset - 1], field.offset == 8 ? 0x01 : 0);
        EXPECT_EQ(record.bytes[field.offset], static_cast<uint8_t>(field.mark));
        EXPECT_EQ(record.bytes[field.offset + 258], static_cast<uint8_t>(field.mark));
        EXPECT_EQ(record.bytes[field.offset + 259], 0); // the terminator, last byte of the field
    }
    EXPECT_EQ(record.SpoolFile(), std::string(259, 'S'));
    EXPECT_EQ(record.PrinterName(), std::string(259, 'P'));
    EXPECT_EQ(record.DocumentName(), std::string(259, 'D'));
    EXPECT_EQ(printjob::kDevModeOffset, 788u);
    EXPECT_EQ(printjob::kDevModePrivateOffset, 1008u);
    EXPECT_EQ(record.bytes[787], 0);
    for (size_t i = 788; i < 1012; ++i)
        EXPECT_EQ(record.bytes[i], 0) << "the device mode is not written by the texts, byte " << i;
}

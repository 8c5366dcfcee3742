// The record of one printed job that the printer interface library hands to the running client
// through the printer pipe, and the private escape by which it learns the job id and page count
// from the graphics library. Shared by the printer libraries and the client's pipe reader, which
// passes the record on unread. Fixed byte image, little-endian; portable: no windows.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace printjob {

// "\\.\pipe\VLVirtualPrinter": the printer side is the server, one record per connection.
constexpr wchar_t kPipeName[] = L"\\\\.\\pipe\\VLVirtualPrinter";
constexpr char16_t kPipeName16[] = u"\\\\.\\pipe\\VLVirtualPrinter";
// The reader reads once, at most this many bytes; a record fits whole.
constexpr size_t kReadBufferBytes = 2048;
// How long the printer side waits for a reader, and for its write to complete.
constexpr uint32_t kConnectWaitMs = 5000;
constexpr uint32_t kWriteWaitMs = 1000;

// The private escape: no input; the graphics library writes job id and page count into the first
// 8 bytes of a record-sized output buffer and returns 1.
constexpr uint32_t VIP_ESCAPE_GETJOBINFO = 0x303EB8EF;

constexpr size_t kRecordSize = 1012;
constexpr size_t kJobIdOffset = 0;
constexpr size_t kPageCountOffset = 4;
constexpr size_t kSpoolFileOffset = 8;
constexpr size_t kPrinterNameOffset = 268;
constexpr size_t kDocumentNameOffset = 528;
constexpr size_t kTextBytes = 260; // 8-bit texts of the system code page, zero-terminated
constexpr size_t kDevModeOffset = 788;
constexpr size_t kDevModePublicBytes = 220;
constexpr size_t kDevModePrivateOffset = 1008;
constexpr size_t kDevModeBytes = 224; // public part and the 4 driver-private bytes

static_assert(kSpoolFileOffset + kTextBytes == kPrinterNameOffset, "texts follow each other");
static_assert(kPrinterNameOffset + kTextBytes == kDocumentNameOffset, "texts follow each other");
static_assert(kDocumentNameOffset + kTextBytes == kDevModeOffset, "the device mode follows the texts");
static_assert(kDevModeOffset + kDevModePublicBytes == kDevModePrivateOffset, "private bytes follow");
static_assert(kDevModeOffset + kDevModeBytes == kRecordSize, "the record ends with the device mode");

struct PrintJobRecord {
    std::array<uint8_t, kRecordSize> bytes{};

    uint32_t U32(size_t at) const {
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
               static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    }
    void SetU32(size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    uint32_t JobId() const { return U32(kJobIdOffset); }
    uint32_t PageCount() const { return U32(kPageCountOffset); }
    void SetJobInfo(uint32_t jobId, uint32_t pages) {
        SetU32(kJobIdOffset, jobId);
        SetU32(kPageCountOffset, pages);
    }

    // A text field up to its terminator (the whole field holds at most 259 bytes of text).
    std::string Text(size_t offset) const {
        std::string text;
        for (size_t i = 0; i < kTextBytes - 1 && bytes[offset + i] != 0; ++i)
            text.push_back(static_cast<char>(bytes[offset + i]));
        return text;
    }
    // Cut to 259 bytes so the terminator stays inside the field; every byte behind it is 0.
    void SetText(size_t offset, std::string_view text) {
        for (size_t i = 0; i < kTextBytes; ++i)
            bytes[offset + i] = i < text.size() && i < kTextBytes - 1 ? static_cast<uint8_t>(text[i]) : 0;
    }
    std::string SpoolFile() const { return Text(kSpoolFileOffset); }
    std::string PrinterName() const { return Text(kPrinterNameOffset); }
    std::string DocumentName() const { return Text(kDocumentNameOffset); }
};
static_assert(sizeof(PrintJobRecord) == kRecordSize, "PrintJobRecord is 1012 bytes");

} // namespace printjob

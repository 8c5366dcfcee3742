/*
 * Reads printers, jobs and printer data from the spooler, and changes printer attributes. The
 * reads share one template that sizes the block from the spooler's first answer; an empty block
 * stands for failure, so callers test only the block. The two attribute changes read a level 2
 * record, alter it in place and write the same record back. Strings in such a record point into
 * its block, so the block must outlive their use.
 */
#include "printer/ui/PrinterQueries.h"

#include "printer/common/DebugLog.h"
#include "printer/common/VipDevMode.h"

#include <winspool.h>

#include <cstring>

namespace vip {
namespace {

// No answer of the spooler to these queries comes near this; a larger size is no answer.
constexpr DWORD kLargestAnswer = 16u << 20;

// The two-call pattern: ask for the size, then for the data in a block of that size.
template <class Query> HeapBytes Fetch(Query &&query) {
    // Zero at the start, so a query that fails without reporting a size ends as an empty block.
    // The first call's result is ignored: without a buffer it is expected to fail and still give
    // the size.
    DWORD needed = 0;
    query(nullptr, 0, &needed);
    if (needed == 0 || needed > kLargestAnswer)
        return HeapBytes();
    HeapBytes block(needed);
    // An answer that has grown since the first call makes this one fail, and the result is empty;
    // there is no retry.
    if (!block || !query(block.Get(), needed, &needed))
        return HeapBytes();
    return block;
}

HeapBytes CopyName(const wchar_t *name) {
    // The terminator is copied too: 3 characters take (3 + 1) * 2 = 8 bytes.
    const size_t bytes = (static_cast<size_t>(::lstrlenW(name)) + 1) * sizeof(wchar_t);
    HeapBytes copy(bytes);
    if (copy)
        std::memcpy(copy.Get(), name, bytes);
    return copy;
}

} // namespace

HeapBytes FetchPrinterInfo(ISpooler &spooler, HANDLE printer, DWORD level) {
    return Fetch([&](BYTE *buffer, DWORD bytes, DWORD *needed) {
        return spooler.QueryPrinter(printer, level, buffer, bytes, needed) != FALSE;
    });
}

HeapBytes FetchJobInfoAnsi(ISpooler &spooler, HANDLE printer, DWORD jobId, DWORD level) {
    return Fetch([&](BYTE *buffer, DWORD bytes, DWORD *needed) {
        return spooler.QueryJobAnsi(printer, jobId, level, buffer, bytes, needed) != FALSE;
    });
}

HeapBytes FetchPrinterData(ISpooler &spooler, HANDLE printer, const wchar_t *value) {
    return Fetch([&](BYTE *buffer, DWORD bytes, DWORD *needed) {
        // Printer data queries return an error code, zero for success, where the other queries
        // return a BOOL.
        return spooler.QueryPrinterData(printer, value, buffer, bytes, needed) == ERROR_SUCCESS;
    });
}

HeapBytes FetchPrinterDataAnsi(ISpooler &spooler, HANDLE printer, const char *value) {
    return Fetch([&](BYTE *buffer, DWORD bytes, DWORD *needed) {
        return spooler.QueryPrinterDataAnsi(printer, value, buffer, bytes, needed) == ERROR_SUCCESS;
    });
}

void EnforcePrinterAttributes(ISpooler &spooler, HANDLE printer) {
    HeapBytes block = FetchPrinterInfo(spooler, printer, 2);
    if (!block)
        return;
    auto *info = block.As<PRINTER_INFO_2W>();
    constexpr DWORD kWanted = PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS | PRINTER_ATTRIBUTE_QUEUED;
    if ((info->Attributes & kWanted) == kWanted)
        return;
    // Attributes 0x42 (local, direct) become 0x42 | 0x101 = 0x143, then 0x141 once the direct bit
    // 0x2 is cleared.
    info->Attributes = (info->Attributes | kWanted) & ~static_cast<DWORD>(PRINTER_ATTRIBUTE_DIRECT);
    info->pSecurityDescriptor = nullptr; // leaves the printer's security as it is
    // The caller's handle serves only for reading, as it may lack the right to administer; the
    // change goes through a second handle.
    PrinterHandle admin(spooler, spooler.Open(info->pPrinterName, PRINTER_ACCESS_ADMINISTER));
    if (!admin || !spooler.UpdatePrinter(admin.Get(), 2, block.Get()))
        Log(L"[VIP] the printer \"%s\" keeps its attributes 0x%x: %u", info->pPrinterName, info->Attributes,
            ::GetLastError());
}

void RemovePrinterSharing(ISpooler &spooler, const wchar_t *printerName) {
    PrinterHandle printer(spooler, spooler.Open(printerName, PRINTER_ALL_ACCESS));
    if (!printer)
        return;
    HeapBytes block = FetchPrinterInfo(spooler, printer.Get(), 2);
    if (!block)
        return;
    auto *info = block.As<PRINTER_INFO_2W>();
    if (!(info->Attributes & PRINTER_ATTRIBUTE_SHARED))
        return;
    info->Attributes &= ~static_cast<DWORD>(PRINTER_ATTRIBUTE_SHARED);
    info->pSecurityDescriptor = nullptr;
    if (!spooler.UpdatePrinter(printer.Get(), 2, block.Get()))
        Log(L"[VIP] the printer \"%s\" stays shared: %u", printerName, ::GetLastError());
}

HeapBytes FindVirtualPrinter(ISpooler &spooler) {
    DWORD count = 0;
    constexpr DWORD kFlags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    HeapBytes block = Fetch([&](BYTE *buffer, DWORD bytes, DWORD *needed) {
        return spooler.ListPrinters(kFlags, 2, buffer, bytes, needed, &count) != FALSE;
    });
    // Keeps the loop inside the block: with records of 136 bytes (64-bit), a block of 4096 bytes
    // admits a count of at most 30.
    if (!block || count > block.Size() / sizeof(PRINTER_INFO_2W))
        return HeapBytes();
    const auto *printers = block.As<const PRINTER_INFO_2W>();
    // The match is copied because its name lies in the block, which is freed on return.
    for (DWORD i = 0; i < count; ++i)
        if (printers[i].pDriverName && printers[i].pPrinterName &&
            ::lstrcmpW(printers[i].pDriverName, kDriverName) == 0)
            return CopyName(printers[i].pPrinterName);
    return HeapBytes();
}

} // namespace vip

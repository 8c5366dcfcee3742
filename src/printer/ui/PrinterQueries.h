// Reading printers, printer data and jobs through the spooler interface, each answer in a heap
// block of its own size, and the two changes the library makes to its printer's settings.
#pragma once

#include "printer/common/Owners.h"
#include "printer/ui/Spooler.h"

namespace vip {

// An open printer, closed through the spooler that opened it.
class PrinterHandle {
public:
    PrinterHandle(ISpooler &spooler, HANDLE handle) : spooler(spooler), handle(handle) {}
    ~PrinterHandle() {
        if (handle)
            spooler.Close(handle);
    }
    PrinterHandle(const PrinterHandle &) = delete;
    PrinterHandle &operator=(const PrinterHandle &) = delete;

    HANDLE Get() const { return handle; }
    explicit operator bool() const { return handle != nullptr; }

private:
    ISpooler &spooler;
    HANDLE handle;
};

// GetPrinterW at that level; an empty block when it fails.
HeapBytes FetchPrinterInfo(ISpooler &spooler, HANDLE printer, DWORD level);
// GetJobA at that level; an empty block when it fails.
HeapBytes FetchJobInfoAnsi(ISpooler &spooler, HANDLE printer, DWORD jobId, DWORD level);
// GetPrinterDataW / GetPrinterDataA of the value; an empty block when it fails.
HeapBytes FetchPrinterData(ISpooler &spooler, HANDLE printer, const wchar_t *value);
HeapBytes FetchPrinterDataAnsi(ISpooler &spooler, HANDLE printer, const char *value);

// Printed jobs stay in the queue for the client, and jobs are spooled rather than sent directly:
// when the printer lacks either attribute, both are set and "direct" is cleared.
void EnforcePrinterAttributes(ISpooler &spooler, HANDLE printer);

// The virtual printer is not shared: clears the shared attribute of the named printer.
void RemovePrinterSharing(ISpooler &spooler, const wchar_t *printerName);

// The first local or connected printer whose driver is the virtual printer's; an empty block when
// there is none, else the printer's name.
HeapBytes FindVirtualPrinter(ISpooler &spooler);

} // namespace vip

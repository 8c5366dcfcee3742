// The printer interface library's one object, made when the library is attached to a process:
// every entry point but the printer event hands its arguments to it. It keeps the job device
// modes it has handed to GDI until they come back, and, inside the spooler, the device mode each
// device context was made with, for the hand-over at the end of its jobs.
// Used from every spooler thread; its lists are guarded by one lock.
#pragma once

#include "printer/common/VipDevMode.h"
#include "printer/ui/PrinterUiDdi.h"
#include "printer/ui/Spooler.h"

#include <atomic>

namespace vip {

class CPrinterUiHandler {
public:
    CPrinterUiHandler(HMODULE module, ISpooler *spooler) : module(module), spooler(spooler) {}
    ~CPrinterUiHandler();
    CPrinterUiHandler(const CPrinterUiHandler &) = delete;
    CPrinterUiHandler &operator=(const CPrinterUiHandler &) = delete;

    // The test copy of the library hands in a stand-in of the spooler this way.
    void UseSpooler(ISpooler *replacement) { spooler.store(replacement); }

    DWORD DeviceCapabilities(WORD capability, void *output);
    int DocumentEvent(HANDLE printer, HDC dc, int event, ULONG inBytes, void *in, ULONG outBytes, void *out);
    LONG DocumentPropertySheets(PROPSHEETUI_INFO *info, LPARAM param);
    LONG DevicePropertySheets(PROPSHEETUI_INFO *info);
    BOOL ConvertDevMode(const DEVMODEW *input, DEVMODEW *output, LONG *bytes, DWORD mode);

private:
    // A job device mode: handed to GDI at a PRE event (key: its own address) until the matching
    // POST event; then, inside the spooler, kept for the device context (key: the context).
    struct JobDevModeNode {
        JobDevModeNode *next;
        const void *key;
        VipDevMode devMode;
    };

    ISpooler &Spooler() const { return *spooler.load(); }
    bool InsideSpooler() const;
    void HandOutJobDevMode(const DEVMODEW *input, ULONG outBytes, void *out);
    void TakeBackJobDevMode(ULONG inBytes, void *in, HDC keepFor);
    void KeptDevMode(HDC dc, VipDevMode &devMode);
    void ForgetDc(HDC dc);
    static JobDevModeNode *Unlink(JobDevModeNode *&list, const void *key);

    HMODULE module;
    std::atomic<ISpooler *> spooler;
    SRWLOCK lock = SRWLOCK_INIT;
    JobDevModeNode *handedOut = nullptr;
    JobDevModeNode *keptForDc = nullptr;
};

} // namespace vip

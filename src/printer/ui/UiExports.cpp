// The printer interface library's entry points: each hands its arguments to the library's one
// handler object, made when the library is attached to a process.
#include "printer/common/Owners.h"
#include "printer/ui/PrinterUiDdi.h"
#include "printer/ui/PrinterUiHandler.h"
#include "printer/ui/WinSpooler.h"

namespace {

constinit vip::CWinSpooler winSpooler;
constinit vip::CPrinterUiHandler *handler = nullptr;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        ::DisableThreadLibraryCalls(instance);
        handler = vip::New<vip::CPrinterUiHandler>(instance, &winSpooler);
        return handler != nullptr;
    }
    // At process exit (reserved non-null) other threads are gone mid-call: nothing is freed then.
    if (reason == DLL_PROCESS_DETACH && !reserved) {
        vip::Delete(handler);
        handler = nullptr;
    }
    return TRUE;
}

extern "C" {

DWORD WINAPI DrvDeviceCapabilities(HANDLE, PWSTR, WORD capability, PVOID output, PDEVMODEW) {
    return handler->DeviceCapabilities(capability, output);
}

int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inBytes, PVOID in, ULONG outBytes,
                            PVOID out) {
    return handler->DocumentEvent(printer, dc, event, inBytes, in, outBytes, out);
}

LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM param) {
    return handler->DocumentPropertySheets(info, param);
}

LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM) {
    return handler->DevicePropertySheets(info);
}

WINBOOL WINAPI DrvPrinterEvent(LPWSTR, INT, DWORD, LPARAM) {
    return TRUE;
}

BOOL WINAPI DevQueryPrintEx(DEVQUERYPRINT_INFO *) {
    return TRUE;
}

BOOL WINAPI DrvConvertDevMode(LPWSTR, PDEVMODEW input, PDEVMODEW output, PLONG bytes, DWORD mode) {
    return handler->ConvertDevMode(input, output, bytes, mode);
}

#ifdef VLVIP_TEST_COPY
// The test copy's one more export: a stand-in of the spooler, or nullptr for the real one.
void WINAPI VipTestUseSpooler(vip::ISpooler *spooler) {
    handler->UseSpooler(spooler ? spooler : &winSpooler);
}
#endif

} // extern "C"

// The printer graphics library's entry points: the driver's enable and query calls, and the
// entry table through which the graphics engine reaches everything else (PrinterDevice.cpp).
#include "printer/graphics/EngineTable.h"
#include "printer/graphics/PrinterDevice.h"

namespace {

constinit DRVFN entries[vip::kEntryCount] = {};

} // namespace

extern "C" {

// Everything the library keeps is filled here, under the loader lock, before any call: the
// table needs no constructor and the entry points need no lock.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ::DisableThreadLibraryCalls(instance);
        vip::FillEntryTable(entries);
        vip::LoadEngineFromGdi32();
    }
    return TRUE;
}

BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG bytes, DRVENABLEDATA *data) {
    if (engineVersion < DDI_DRIVER_VERSION_NT4 || bytes < sizeof(DRVENABLEDATA) || !data)
        return FALSE;
    data->iDriverVersion = DDI_DRIVER_VERSION_NT5;
    data->c = vip::kEntryCount;
    data->pdrvfn = entries;
    return TRUE;
}

// The library runs in user mode.
BOOL APIENTRY DrvQueryDriverInfo(DWORD query, PVOID buffer, DWORD bytes, PDWORD needed) {
    if (query != DRVQUERY_USERMODE || !needed) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *needed = sizeof(DWORD);
    if (!buffer || bytes < sizeof(DWORD)) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *static_cast<DWORD *>(buffer) = TRUE;
    return TRUE;
}

#ifdef VLVIP_TEST_COPY
// The test copy's one more export: a table of stand-in engine services, or nullptr for gdi32's.
void WINAPI VipTestUseEngine(const vip::EngineTable *table) {
    vip::UseEngine(table);
}
#endif

} // extern "C"

#include "PrinterLibraries.h"

#include "TestSupport.h"

namespace printertest {
namespace {

template <class Function> void Resolve(HMODULE module, const char *name, Function &slot) {
    slot = module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)))
                  : nullptr;
}

HMODULE LoadFromBin(const wchar_t *name) {
    // Windows counts the loads of a module, so two objects alive at once share its state; a load
    // starts afresh only after the last FreeLibrary.
    return ::LoadLibraryW((testsupport::BinFolder() + L"\\" + name).c_str());
}

} // namespace

UiLibrary::UiLibrary(vip::ISpooler *spooler) : module(LoadFromBin(L"VLVIPui_test.dll")) {
    Resolve(module, "DrvDeviceCapabilities", deviceCapabilities);
    Resolve(module, "DrvDocumentEvent", documentEvent);
    Resolve(module, "DrvDocumentPropertySheets", documentPropertySheets);
    Resolve(module, "DrvDevicePropertySheets", devicePropertySheets);
    Resolve(module, "DrvPrinterEvent", printerEvent);
    Resolve(module, "DevQueryPrintEx", devQueryPrintEx);
    Resolve(module, "DrvConvertDevMode", convertDevMode);
    Resolve(module, "VipTestUseSpooler", useSpooler);
    if (useSpooler)
        useSpooler(spooler);
}

UiLibrary::~UiLibrary() {
    if (module)
        ::FreeLibrary(module);
}

bool UiLibrary::Loaded() const {
    return module && deviceCapabilities && documentEvent && documentPropertySheets && devicePropertySheets &&
           printerEvent && devQueryPrintEx && convertDevMode && useSpooler;
}

GraphicsLibrary::GraphicsLibrary(const vip::EngineTable *engine) : module(LoadFromBin(L"VLVIPdr_test.dll")) {
    Resolve(module, "DrvEnableDriver", enableDriver);
    Resolve(module, "DrvQueryDriverInfo", queryDriverInfo);
    Resolve(module, "VipTestUseEngine", useEngine);
    if (useEngine)
        useEngine(engine);
    // The emptied table has c = 0, so Entry finds nothing and returns nullptr. Loaded does not
    // tell this case apart.
    if (enableDriver && !enableDriver(DDI_DRIVER_VERSION_NT5, sizeof(table), &table))
        table = {};
}

DHPDEV GraphicsLibrary::EnablePDEV(DEVMODEW *devMode, GDIINFO &info, DEVINFO &devInfo) const {
    // Null when the driver was not enabled or lacks the entry; info and devInfo then stay
    // unwritten.
    const auto enable = Entry<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
    return enable ? enable(devMode, nullptr, 0, nullptr, sizeof(info), &info, sizeof(devInfo), &devInfo,
                           nullptr, nullptr, nullptr)
                  : nullptr;
}

GraphicsLibrary::~GraphicsLibrary() {
    if (module)
        ::FreeLibrary(module);
}

} // namespace printertest

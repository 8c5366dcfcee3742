// The test copies of the two printer libraries, loaded from the build's bin folder and driven
// through their exports, as the spooler and the graphics engine drive the delivered ones. Each
// object loads its library afresh and unloads it at the end, so no test sees another's state.
#pragma once

#include "printer/graphics/EngineTable.h"
#include "printer/ui/PrinterUiDdi.h"
#include "printer/ui/Spooler.h"

#include <windows.h>

namespace printertest {

class UiLibrary {
public:
    // With a stand-in of the spooler (nullptr: the real one).
    explicit UiLibrary(vip::ISpooler *spooler);
    ~UiLibrary();
    UiLibrary(const UiLibrary &) = delete;
    UiLibrary &operator=(const UiLibrary &) = delete;

    bool Loaded() const;
    HMODULE Module() const { return module; }

    decltype(&DrvDeviceCapabilities) deviceCapabilities = nullptr;
    decltype(&DrvDocumentEvent) documentEvent = nullptr;
    decltype(&DrvDocumentPropertySheets) documentPropertySheets = nullptr;
    decltype(&DrvDevicePropertySheets) devicePropertySheets = nullptr;
    decltype(&DrvPrinterEvent) printerEvent = nullptr;
    decltype(&DevQueryPrintEx) devQueryPrintEx = nullptr;
    decltype(&DrvConvertDevMode) convertDevMode = nullptr;

private:
    HMODULE module = nullptr;
    void(WINAPI *useSpooler)(vip::ISpooler *) = nullptr;
};

class GraphicsLibrary {
public:
    // With a table of stand-in engine services (nullptr: gdi32's).
    explicit GraphicsLibrary(const vip::EngineTable *engine);
    ~GraphicsLibrary();
    GraphicsLibrary(const GraphicsLibrary &) = delete;
    GraphicsLibrary &operator=(const GraphicsLibrary &) = delete;

    bool Loaded() const { return module && enableDriver && queryDriverInfo && useEngine; }
    // DrvEnableDriver's table, enabled once here for the engine version of Windows 2000 and later.
    const DRVENABLEDATA &Table() const { return table; }
    // The entry the table holds for the index, as the function type the engine calls it with.
    template <class Function> Function Entry(ULONG index) const {
        for (ULONG i = 0; i < table.c; ++i)
            if (table.pdrvfn[i].iFunc == index)
                return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(table.pdrvfn[i].pfn));
        return nullptr;
    }

    // EnablePDEV through the table: the new instance (nullptr when it fails) and what it reported.
    DHPDEV EnablePDEV(DEVMODEW *devMode, GDIINFO &info, DEVINFO &devInfo) const;

    decltype(&DrvEnableDriver) enableDriver = nullptr;
    decltype(&DrvQueryDriverInfo) queryDriverInfo = nullptr;

private:
    HMODULE module = nullptr;
    void(WINAPI *useEngine)(const vip::EngineTable *) = nullptr;
    DRVENABLEDATA table = {};
};

} // namespace printertest

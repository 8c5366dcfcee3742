// The printer's two settings pages, added through the common property sheet service: the
// document settings page (template 107) and the device settings page (template 108).
// Run on the thread that shows the printer's settings.
#pragma once

#include "printer/ui/PrinterUiDdi.h"
#include "printer/ui/Spooler.h"

namespace vip {

// DrvDocumentPropertySheets with sheet information (lParamInit: the document header).
LONG DocumentPropertySheets(ISpooler &spooler, PROPSHEETUI_INFO &info, HMODULE module);

// DrvDevicePropertySheets (lParamInit: the device header); without information -1 and an
// invalid-data error.
LONG DevicePropertySheets(ISpooler &spooler, PROPSHEETUI_INFO *info, HMODULE module);

} // namespace vip

#include "printer/ui/PropertyPages.h"

#include "printer/common/DebugLog.h"
#include "printer/common/Owners.h"
#include "printer/common/VipDevMode.h"
#include "printer/ui/PrinterQueries.h"
#include "printer/ui/resource.h"

#include <prsht.h>
#include <winspool.h>

#include <cstring>

namespace vip {
namespace {

// What a page keeps from its creation to the sheet's end (PROPSHEETUI_REASON_DESTROY).
struct PageData {
    ISpooler *spooler;
    HANDLE comPropSheet;
    PFNCOMPROPSHEET comPropSheetFn;
    HANDLE page;        // the page as the service knows it
    VipDevMode devMode; // document page: the settings it shows
};

// Lets the service create the page.
UINT CALLBACK PageCallback(HWND, UINT, PROPSHEETPAGEW *) {
    return 1;
}

// Keeps the page's data at WM_INITDIALOG and runs the page's apply on PSN_APPLY.
INT_PTR PageMessage(HWND page, UINT message, LPARAM lParam, void (*apply)(PageData &data)) {
    if (message == WM_INITDIALOG) {
        const auto *sheetPage = reinterpret_cast<const PROPSHEETPAGEW *>(lParam);
        ::SetWindowLongPtrW(page, DWLP_USER, sheetPage ? sheetPage->lParam : 0);
        return TRUE;
    }
    if (message != WM_NOTIFY || reinterpret_cast<const NMHDR *>(lParam)->code != PSN_APPLY)
        return FALSE;
    if (auto *data = reinterpret_cast<PageData *>(::GetWindowLongPtrW(page, DWLP_USER)))
        apply(*data);
    ::SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
}

// The document page shows the settings; applying them changes nothing but tells the service OK.
void ReportOk(PageData &data) {
    data.comPropSheetFn(data.comPropSheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(data.page), CPSUI_OK);
}

// Applying the device page unshares the virtual printer.
void UnshareVirtualPrinter(PageData &data) {
    const HeapBytes name = FindVirtualPrinter(*data.spooler);
    if (name)
        RemovePrinterSharing(*data.spooler, name.As<const wchar_t>());
}

INT_PTR CALLBACK DocumentPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    return PageMessage(page, message, lParam, &ReportOk);
}

INT_PTR CALLBACK DevicePageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    return PageMessage(page, message, lParam, &UnshareVirtualPrinter);
}

// Adds the page of the template through the service; the data goes to the sheet's user data and
// is freed at its end.
LONG AddPage(PROPSHEETUI_INFO &info, HMODULE module, WORD templateId, DLGPROC proc, PageData *data) {
    data->comPropSheet = info.hComPropSheet;
    data->comPropSheetFn = info.pfnComPropSheet;
    PROPSHEETPAGEW page = {};
    page.dwSize = sizeof(page);
    page.dwFlags = PSP_USECALLBACK;
    page.hInstance = module;
    page.pszTemplate = MAKEINTRESOURCEW(templateId);
    page.pfnDlgProc = proc;
    page.lParam = reinterpret_cast<LPARAM>(data);
    page.pfnCallback = &PageCallback;
    const LONG_PTR added = info.pfnComPropSheet
                               ? info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                                      reinterpret_cast<LPARAM>(&page), 0)
                               : 0;
    if (added <= 0) {
        Log(L"[VIP] the settings page %u was not added (%d)", templateId, static_cast<int>(added));
        Delete(data);
        return -1;
    }
    data->page = reinterpret_cast<HANDLE>(added);
    info.UserData = reinterpret_cast<ULONG_PTR>(data);
    info.Result = CPSUI_OK;
    return 1;
}

void FreePageData(PROPSHEETUI_INFO &info) {
    Delete(reinterpret_cast<PageData *>(info.UserData));
    info.UserData = 0;
}

// The page's settings: the stored "PrinterSettings" when they can be read, else the printer's own
// device mode; a valid input of the document merged into them.
void LoadDocumentSettings(ISpooler &spooler, const DOCUMENTPROPERTYHEADER *header, VipDevMode &devMode) {
    SetDefaultDevMode(devMode);
    PrinterHandle printer(spooler, header && header->pszPrinterName
                                       ? spooler.Open(header->pszPrinterName, PRINTER_ALL_ACCESS)
                                       : nullptr);
    if (printer) {
        const HeapBytes stored = FetchPrinterData(spooler, printer.Get(), L"PrinterSettings");
        const HeapBytes info = stored ? HeapBytes() : FetchPrinterInfo(spooler, printer.Get(), 2);
        const DEVMODEW *own = stored && stored.Size() >= kDevModeBytes ? stored.As<const DEVMODEW>()
                              : info ? info.As<const PRINTER_INFO_2W>()->pDevMode
                                     : nullptr;
        if (IsVipDevMode(own))
            std::memcpy(&devMode, own, kDevModeBytes);
    }
    if (header && IsVipDevMode(header->pdmIn))
        MergeDevMode(devMode, *header->pdmIn);
}

} // namespace

LONG DocumentPropertySheets(ISpooler &spooler, PROPSHEETUI_INFO &info, HMODULE module) {
    switch (info.Reason) {
    case PROPSHEETUI_REASON_INIT: {
        PageData *data = New<PageData>();
        if (!data)
            return -1;
        data->spooler = &spooler;
        LoadDocumentSettings(spooler, reinterpret_cast<const DOCUMENTPROPERTYHEADER *>(info.lParamInit),
                             data->devMode);
        return AddPage(info, module, IDD_DOCUMENT_PAGE, &DocumentPageProc, data);
    }
    case PROPSHEETUI_REASON_DESTROY:
        FreePageData(info);
        return 1;
    default:
        return 1;
    }
}

LONG DevicePropertySheets(ISpooler &spooler, PROPSHEETUI_INFO *info, HMODULE module) {
    if (!info) {
        ::SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        PageData *data = New<PageData>();
        if (!data)
            return -1;
        data->spooler = &spooler;
        return AddPage(*info, module, IDD_DEVICE_PAGE, &DevicePageProc, data);
    }
    case PROPSHEETUI_REASON_DESTROY: {
        const auto *header = reinterpret_cast<const DEVICEPROPERTYHEADER *>(info->lParamInit);
        if (header && header->pszPrinterName)
            RemovePrinterSharing(spooler, header->pszPrinterName);
        FreePageData(*info);
        return 1;
    }
    default:
        return 1;
    }
}

} // namespace vip

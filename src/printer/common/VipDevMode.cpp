/*
 * Builds, recognises and merges the printer's 224-byte device mode. SetDefaultDevMode gives a
 * complete starting point; an incoming DEVMODEW has to pass IsVipDevMode before MergeDevMode lays
 * its marked fields over that, because the merge also reads the private bytes behind the public
 * part.
 */
#include "printer/common/VipDevMode.h"

#include <cstring>

namespace vip {

void SetDefaultDevMode(VipDevMode &devMode) {
    // Whatever is not set below stays zero, including the private bytes and the rest of both name
    // arrays.
    std::memset(&devMode, 0, sizeof(devMode));
    DEVMODEW &dm = devMode.dm;
    std::memcpy(dm.dmDeviceName, kDriverName, sizeof(kDriverName));
    dm.dmSpecVersion = kSpecVersion;
    dm.dmDriverVersion = kDriverVersion;
    dm.dmSize = kPublicBytes;
    dm.dmDriverExtra = kPrivateBytes;
    dm.dmFields = kDefaultFields;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmScale = 100;
    dm.dmCopies = 1;
    dm.dmDefaultSource = DMBIN_AUTO;
    dm.dmPrintQuality = 96;
    dm.dmYResolution = 96;
    dm.dmColor = DMCOLOR_COLOR;
    dm.dmDuplex = DMDUP_SIMPLEX;
    dm.dmTTOption = DMTT_BITMAP;
    dm.dmCollate = DMCOLLATE_FALSE;
    constexpr wchar_t kFormName[] = L"A4 (210x297mm)";
    std::memcpy(dm.dmFormName, kFormName, sizeof(kFormName));
    dm.dmNup = DMNUP_ONEUP;
    dm.dmICMMethod = DMICMMETHOD_SYSTEM;
    dm.dmICMIntent = DMICM_SATURATE;
    dm.dmMediaType = DMMEDIA_STANDARD;
    dm.dmDitherType = DMDITHER_NONE;
}

bool IsVipDevMode(const DEVMODEW *devMode) {
    // The exact sizes matter: MergeDevMode expects 4 private bytes at offset 220 of the input.
    return devMode && devMode->dmDriverVersion == kDriverVersion && devMode->dmSize == kPublicBytes &&
           devMode->dmDriverExtra == kPrivateBytes;
}

void MergeDevMode(VipDevMode &into, const DEVMODEW &from) {
    DEVMODEW &dm = into.dm;
    const DWORD fields = from.dmFields;
    if (fields & DM_ORIENTATION)
        dm.dmOrientation = from.dmOrientation;
    if (fields & DM_PAPERSIZE)
        dm.dmPaperSize = from.dmPaperSize;
    if (fields & DM_PAPERLENGTH)
        dm.dmPaperLength = from.dmPaperLength;
    if (fields & DM_PAPERWIDTH)
        dm.dmPaperWidth = from.dmPaperWidth;
    if (fields & DM_PRINTQUALITY)
        dm.dmPrintQuality = from.dmPrintQuality;
    if (fields & DM_YRESOLUTION)
        dm.dmYResolution = from.dmYResolution;
    if (fields & DM_COLOR)
        dm.dmColor = from.dmColor;
    if (fields & DM_SCALE)
        dm.dmScale = from.dmScale;
    // Marks just the fields that can have been copied above. Another flag of the input, such as
    // DM_COPIES, is dropped with its value, and flags already set in the target stay.
    dm.dmFields |= fields & (DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH |
                             DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR | DM_SCALE);
    std::memcpy(into.driverPrivate, reinterpret_cast<const BYTE *>(&from) + kPublicBytes, kPrivateBytes);
}

} // namespace vip

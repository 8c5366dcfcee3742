// The page that the virtual printer describes to applications: size, resolution, printable area
// and margins for the page mode of the registry (see PageSettings.h).
#pragma once

#include "printer/common/PageSettings.h"
#include "printer/graphics/EngineTable.h"

namespace vip {

// The page mode, and for a slide page the page fitted to the screen, in screen pixels.
struct MarginSettings {
    uint32_t mode = kPageNormal;
    uint32_t slideHeight = 0;
    SlideFit fitted;
};
MarginSettings ReadMarginSettings(const EngineTable &engine);

// The correction factor of a slide page fitted to this height for this slide height
// (PptOffsetTable); 0 when the table has no entry.
double PptOffset(uint32_t fittedHeight, uint32_t slideHeight);

// The device description for the device mode. The device mode is written to as well: a
// landscape page printed by splwow64 in mode 3 turns portrait, and a slide page the table cannot
// correct falls back to A4 at 96 dpi.
void FillGdiInfo(GDIINFO &info, DEVMODEW &devMode, const EngineTable &engine);

// The capabilities, fonts and palette reported with it.
void FillDevInfo(DEVINFO &info, HPALETTE palette);

} // namespace vip

// One device instance of the printer graphics library per device context, from EnablePDEV to
// DisablePDEV: the page it describes and the job it counts. Each instance is used by one device
// context at a time; the library has no other mutable state.
#pragma once

#include "printer/graphics/EngineTable.h"

#include <cstdint>

namespace vip {

// The job id of an instance with no job.
constexpr uint32_t kNoJob = 9999;

struct PrinterDevice {
    HPALETTE palette;
    HDEV engineDevice;
    HSURF surface;
    uint32_t jobId;
    uint32_t pageCount;
    GDIINFO gdiInfo;
};

// The graphics entry points in the order DrvEnableDriver reports them.
constexpr ULONG kEntryCount = 26;
void FillEntryTable(DRVFN (&entries)[kEntryCount]);

} // namespace vip

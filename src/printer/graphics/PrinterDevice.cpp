/*
 * Gives the graphics engine a device instance for a device context, a bitmap surface to go with
 * it, and a record of the job's id and page count. The PrinterDevice pointer travels through the
 * engine as the opaque DHPDEV and returns directly or inside a surface, where DeviceOf recovers
 * it. The engine enables the device, completes it with its own handle, then enables the surface,
 * which needs that handle; teardown runs the other way. The job calls update the id and count, a
 * reset carries them to the next instance, and the private escape reports them. Drawing calls
 * report success without touching the surface.
 */
#include "printer/graphics/PrinterDevice.h"

#include "printer/PrintJobRecord.h"
#include "printer/common/DebugLog.h"
#include "printer/common/Owners.h"
#include "printer/common/VipDevMode.h"
#include "printer/graphics/GdiInfo.h"

#include <cstring>

namespace vip {
namespace {

// The surface hooks: BitBlt, StretchBlt, TextOut, StrokePath, FillPath, StrokeAndFillPath,
// CopyBits and StretchBltROP (0x24EB).
constexpr FLONG kSurfaceHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH |
                                HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_COPYBITS | HOOK_STRETCHBLTROP;
// The engine sends a hooked call to the driver's own entry, so a hook added here needs its
// function in FillEntryTable too.
static_assert(kSurfaceHooks == 0x24EB, "the hooked drawing calls");

PrinterDevice *DeviceOf(DHPDEV device) {
    return reinterpret_cast<PrinterDevice *>(device);
}
// A null surface and a surface whose dhpdev is null both give nullptr, so callers have one pointer
// to test.
PrinterDevice *DeviceOf(SURFOBJ *surface) {
    return surface ? DeviceOf(surface->dhpdev) : nullptr;
}

// The engine's device mode is read, and written where FillGdiInfo changes it, only as far as
// its own size reaches; a shorter one is replaced by the printer's defaults.
constexpr WORD kDevModeBytesRead = offsetof(DEVMODEW, dmYResolution) + sizeof(short);

// Returns true when the service is absent, so that callers can chain several checks in one
// condition and leave at the first gap.
bool ServiceMissing(const void *service, const wchar_t *name, const wchar_t *entry) {
    if (service)
        return false;
    Log(L"[PD] the graphics engine has no %s: %s fails", name, entry);
    return true;
}

// The low byte goes first, and the bytes are written singly so that the target needs no alignment:
// 9999 (0x270F) is stored as 0F 27 00 00.
void StoreLE32(BYTE *at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<BYTE>(value >> (8 * i));
}

} // namespace
} // namespace vip

using vip::PrinterDevice;

extern "C" {

// Returns the new instance as the DHPDEV of all later calls, or nullptr with nothing left
// allocated. The palette service is checked before the allocation, so that failure has nothing to
// undo.
DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW *devMode, LPWSTR, ULONG, HSURF *, ULONG capsBytes, ULONG *caps,
                              ULONG devInfoBytes, DEVINFO *devInfo, HDEV, LPWSTR, HANDLE) {
    const vip::EngineTable &engine = vip::Engine();
    if (vip::ServiceMissing(reinterpret_cast<const void *>(engine.createPalette), L"EngCreatePalette",
                            L"EnablePDEV"))
        return nullptr;
    PrinterDevice *device = vip::New<PrinterDevice>();
    if (!device)
        return nullptr;
    // DrvStartDoc accepts a job only while this value stands here, so it has to be set before the
    // engine sees the instance.
    device->jobId = vip::kNoJob;

    vip::VipDevMode defaults;
    // When the defaults stand in, any change FillGdiInfo makes goes to the local copy and the
    // caller's structure stays as it was.
    DEVMODEW *pageDevMode = devMode;
    if (!devMode || devMode->dmSize < vip::kDevModeBytesRead) {
        vip::SetDefaultDevMode(defaults);
        pageDevMode = &defaults.dm;
    }
    vip::FillGdiInfo(device->gdiInfo, *pageDevMode, engine);

    // The palette belongs to this instance until DrvDisablePDEV deletes it. It has to exist before
    // FillDevInfo, which reports its handle to the engine.
    device->palette = engine.createPalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    if (!device->palette) {
        vip::Log(L"[PD] EnablePDEV: no palette");
        vip::Delete(device);
        return nullptr;
    }
    DEVINFO info;
    vip::FillDevInfo(info, device->palette);
    // The copy stops at the smaller of both sizes: an engine that knows a shorter structure gets
    // its leading part, and bytes of a longer buffer past our structure are left untouched. The
    // DEVINFO below follows the same rule.
    if (caps)
        std::memcpy(caps, &device->gdiInfo, capsBytes < sizeof(GDIINFO) ? capsBytes : sizeof(GDIINFO));
    if (devInfo)
        std::memcpy(devInfo, &info, devInfoBytes < sizeof(DEVINFO) ? devInfoBytes : sizeof(DEVINFO));
    return reinterpret_cast<DHPDEV>(device);
}

// The engine's handle for the device arrives here, after DrvEnablePDEV has returned.
// DrvEnableSurface passes it on when it associates the surface.
VOID APIENTRY DrvCompletePDEV(DHPDEV device, HDEV engineDevice) {
    if (PrinterDevice *d = vip::DeviceOf(device))
        d->engineDevice = engineDevice;
}

// Deletes the palette while its handle can still be read, then frees the instance, which happens
// even when the engine offers no way to delete a palette. The surface is DrvDisableSurface's to
// delete and has to be gone by now, because its handle is lost with the instance.
VOID APIENTRY DrvDisablePDEV(DHPDEV device) {
    PrinterDevice *d = vip::DeviceOf(device);
    if (!d)
        return;
    const vip::EngineTable &engine = vip::Engine();
    if (d->palette && !vip::ServiceMissing(reinterpret_cast<const void *>(engine.deletePalette),
                                           L"EngDeletePalette", L"DisablePDEV"))
        engine.deletePalette(d->palette);
    vip::Delete(d);
}

// Makes a 24-bit bitmap of the page size in gdiInfo and ties it to the device. Both services are
// checked first, so that no bitmap is made that could not be associated for want of the call.
HSURF APIENTRY DrvEnableSurface(DHPDEV device) {
    PrinterDevice *d = vip::DeviceOf(device);
    const vip::EngineTable &engine = vip::Engine();
    if (!d ||
        vip::ServiceMissing(reinterpret_cast<const void *>(engine.createBitmap), L"EngCreateBitmap",
                            L"EnableSurface") ||
        vip::ServiceMissing(reinterpret_cast<const void *>(engine.associateSurface), L"EngAssociateSurface",
                            L"EnableSurface"))
        return nullptr;
    const SIZEL size = {static_cast<LONG>(d->gdiInfo.ulHorzRes), static_cast<LONG>(d->gdiInfo.ulVertRes)};
    // Bitmap rows take three bytes per pixel, rounded up to a multiple of four: 794 pixels need
    // 2382 bytes, and (2382 + 3) & ~3 gives 2384.
    const LONG stride = (size.cx * 3 + 3) & ~3;
    // With a null bits pointer the engine allocates the pixel memory itself, and deleting the
    // surface releases it.
    const HSURF surface = engine.createBitmap(size, stride, BMF_24BPP, BMF_TOPDOWN, nullptr);
    if (!surface) {
        vip::Log(L"[PD] EnableSurface: no surface of %d x %d", size.cx, size.cy);
        return nullptr;
    }
    // This call names the hooked drawing calls and links the surface to the device, which is how
    // DeviceOf later finds the instance from a SURFOBJ. A surface that cannot be linked is deleted
    // again.
    if (!engine.associateSurface(surface, d->engineDevice, vip::kSurfaceHooks)) {
        vip::Log(L"[PD] EnableSurface: the surface cannot be associated");
        if (engine.deleteSurface)
            engine.deleteSurface(surface);
        return nullptr;
    }
    // The handle is stored last, so DrvDisableSurface cannot meet one that a failed association
    // has already deleted.
    d->surface = surface;
    return surface;
}

// Does nothing for an instance without a surface. Clearing the handle after the deletion means
// that a second call finds nothing to delete.
VOID APIENTRY DrvDisableSurface(DHPDEV device) {
    PrinterDevice *d = vip::DeviceOf(device);
    const vip::EngineTable &engine = vip::Engine();
    if (!d || !d->surface ||
        vip::ServiceMissing(reinterpret_cast<const void *>(engine.deleteSurface), L"EngDeleteSurface",
                            L"DisableSurface"))
        return;
    engine.deleteSurface(d->surface);
    d->surface = nullptr;
}

// A new instance made for the same device context (ResetDC) carries on the job.
BOOL APIENTRY DrvResetPDEV(DHPDEV oldDevice, DHPDEV newDevice) {
    PrinterDevice *from = vip::DeviceOf(oldDevice);
    PrinterDevice *to = vip::DeviceOf(newDevice);
    if (from && to) {
        // The count moves together with the id: after three sent pages, the next page on the new
        // instance is the fourth. The id is copied even when it is kNoJob, which leaves the new
        // instance free to start a job.
        to->jobId = from->jobId;
        to->pageCount = from->pageCount;
    }
    return TRUE;
}

// Nothing was acquired in DrvEnableDriver: the entry table is static and stays filled for as long
// as the library is loaded.
VOID APIENTRY DrvDisableDriver(VOID) {}

// The printer's data type is EMF: the pages are the spool file, so nothing is drawn here.
BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ *, SURFOBJ *, SURFOBJ *, SURFOBJ *, XLATEOBJ *, ULONG) {
    return TRUE;
}
// TRUE tells the engine that the path is dealt with. FALSE would make it break the stroke down
// into simpler drawing calls or treat the drawing as failed.
BOOL APIENTRY DrvStrokePath(SURFOBJ *, PATHOBJ *, CLIPOBJ *, XFORMOBJ *, BRUSHOBJ *, POINTL *, LINEATTRS *,
                            MIX) {
    return TRUE;
}
BOOL APIENTRY DrvFillPath(SURFOBJ *, PATHOBJ *, CLIPOBJ *, BRUSHOBJ *, POINTL *, MIX, FLONG) {
    return TRUE;
}
BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ *, PATHOBJ *, CLIPOBJ *, XFORMOBJ *, BRUSHOBJ *, LINEATTRS *,
                                   BRUSHOBJ *, POINTL *, MIX, FLONG) {
    return TRUE;
}
BOOL APIENTRY DrvPaint(SURFOBJ *, CLIPOBJ *, BRUSHOBJ *, POINTL *, MIX) {
    return TRUE;
}
BOOL APIENTRY DrvLineTo(SURFOBJ *, CLIPOBJ *, BRUSHOBJ *, LONG, LONG, LONG, LONG, RECTL *, MIX) {
    return TRUE;
}
BOOL APIENTRY DrvBitBlt(SURFOBJ *, SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, RECTL *, POINTL *, POINTL *,
                        BRUSHOBJ *, POINTL *, ROP4) {
    return TRUE;
}
BOOL APIENTRY DrvCopyBits(SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, RECTL *, POINTL *) {
    return TRUE;
}
BOOL APIENTRY DrvStretchBlt(SURFOBJ *, SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, COLORADJUSTMENT *,
                            POINTL *, RECTL *, RECTL *, POINTL *, ULONG) {
    return TRUE;
}
BOOL APIENTRY DrvStretchBltROP(SURFOBJ *, SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, COLORADJUSTMENT *,
                               POINTL *, RECTL *, RECTL *, POINTL *, ULONG, BRUSHOBJ *, DWORD) {
    return TRUE;
}
BOOL APIENTRY DrvTextOut(SURFOBJ *, STROBJ *, FONTOBJ *, CLIPOBJ *, RECTL *, RECTL *, BRUSHOBJ *, BRUSHOBJ *,
                         POINTL *, MIX) {
    return TRUE;
}
BOOL APIENTRY DrvStartBanding(SURFOBJ *, POINTL *) {
    return TRUE;
}
BOOL APIENTRY DrvNextBand(SURFOBJ *, POINTL *) {
    return TRUE;
}
// Pages are counted when they are sent, in DrvSendPage, so starting one changes nothing.
BOOL APIENTRY DrvStartPage(SURFOBJ *) {
    return TRUE;
}
// Zero is the answer for an escape that is not supported.
ULONG APIENTRY DrvDrawEscape(SURFOBJ *, ULONG, CLIPOBJ *, RECTL *, ULONG, PVOID) {
    return 0;
}

// The private escape of the interface library: the job id and the page count, in that order,
// as two little-endian 32-bit values.
ULONG APIENTRY DrvEscape(SURFOBJ *surface, ULONG escape, ULONG, PVOID, ULONG outBytes, PVOID out) {
    // The surface is the only way to the instance here. A wrong escape, a null or short buffer or
    // a missing device answers 0 and leaves the buffer unwritten.
    PrinterDevice *d = vip::DeviceOf(surface);
    if (escape != printjob::VIP_ESCAPE_GETJOBINFO || outBytes < 8 || !out || !d)
        return 0;
    // An instance without a job still succeeds, and the caller then reads 9999 as the id. For job
    // 12 with three pages sent it reads 12 and 3.
    vip::StoreLE32(static_cast<BYTE *>(out), d->jobId);
    vip::StoreLE32(static_cast<BYTE *>(out) + 4, d->pageCount);
    return 1;
}

// A job starts counting only on an instance without one: a second StartDoc keeps the first job.
BOOL APIENTRY DrvStartDoc(SURFOBJ *surface, LPWSTR, DWORD jobId) {
    if (PrinterDevice *d = vip::DeviceOf(surface); d && d->jobId == vip::kNoJob) {
        d->pageCount = 0;
        d->jobId = jobId;
    }
    return TRUE;
}

// Forgets the job, so its id and count have to be fetched through DrvEscape before the document
// ends. Afterwards the instance can take a new job.
BOOL APIENTRY DrvEndDoc(SURFOBJ *surface, FLONG) {
    if (PrinterDevice *d = vip::DeviceOf(surface)) {
        d->jobId = vip::kNoJob;
        d->pageCount = 0;
    }
    return TRUE;
}

// The count rises even on an instance without a job; DrvStartDoc sets it back to zero when it
// accepts one.
BOOL APIENTRY DrvSendPage(SURFOBJ *surface) {
    if (PrinterDevice *d = vip::DeviceOf(surface))
        ++d->pageCount;
    return TRUE;
}

} // extern "C"

namespace vip {
namespace {

// The engine calls each entry with its own signature; the table holds them all as PFN. The cast
// goes through void (*)(), the one function type the compiler accepts as a pass-through.
template <class Function> PFN Entry(Function *function) {
    return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

} // namespace

// Fills the caller's array in place, because DrvEnableDriver later hands the engine a pointer to
// that same array. The array's length is part of the parameter type, so an array of another size
// does not compile.
void FillEntryTable(DRVFN (&entries)[kEntryCount]) {
    // Every row carries its own index, so the order is free, but kEntryCount must match the number
    // of rows. Too many rows do not compile, while too few leave zeroed rows at the end: a null
    // function under index 0, which is DrvEnablePDEV's.
    const DRVFN table[kEntryCount] = {
        {INDEX_DrvEnablePDEV, Entry(&DrvEnablePDEV)},
        {INDEX_DrvCompletePDEV, Entry(&DrvCompletePDEV)},
        {INDEX_DrvDisablePDEV, Entry(&DrvDisablePDEV)},
        {INDEX_DrvEnableSurface, Entry(&DrvEnableSurface)},
        {INDEX_DrvDisableSurface, Entry(&DrvDisableSurface)},
        {INDEX_DrvResetPDEV, Entry(&DrvResetPDEV)},
        {INDEX_DrvDisableDriver, Entry(&DrvDisableDriver)},
        {INDEX_DrvRealizeBrush, Entry(&DrvRealizeBrush)},
        {INDEX_DrvStrokePath, Entry(&DrvStrokePath)},
        {INDEX_DrvFillPath, Entry(&DrvFillPath)},
        {INDEX_DrvStrokeAndFillPath, Entry(&DrvStrokeAndFillPath)},
        {INDEX_DrvPaint, Entry(&DrvPaint)},
        {INDEX_DrvLineTo, Entry(&DrvLineTo)},
        {INDEX_DrvBitBlt, Entry(&DrvBitBlt)},
        {INDEX_DrvCopyBits, Entry(&DrvCopyBits)},
        {INDEX_DrvStretchBlt, Entry(&DrvStretchBlt)},
        {INDEX_DrvStretchBltROP, Entry(&DrvStretchBltROP)},
        {INDEX_DrvTextOut, Entry(&DrvTextOut)},
        {INDEX_DrvEscape, Entry(&DrvEscape)},
        {INDEX_DrvDrawEscape, Entry(&DrvDrawEscape)},
        {INDEX_DrvStartBanding, Entry(&DrvStartBanding)},
        {INDEX_DrvNextBand, Entry(&DrvNextBand)},
        {INDEX_DrvStartDoc, Entry(&DrvStartDoc)},
        {INDEX_DrvEndDoc, Entry(&DrvEndDoc)},
        {INDEX_DrvStartPage, Entry(&DrvStartPage)},
        {INDEX_DrvSendPage, Entry(&DrvSendPage)},
    };
    std::memcpy(entries, table, sizeof(table));
}

} // namespace vip

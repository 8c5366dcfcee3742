/*
 * Converts device modes between layouts and answers document requests that need no dialog.
 * ConvertDevMode works out how many bytes the mode needs, compares that with the caller's size,
 * and then writes the defaults or copies the input into the output's layout through CopyDevMode.
 * ServeDocumentDevMode answers a size query first, then checks the input and writes the defaults
 * with that input merged in.
 */
#include "printer/ui/DevModeServices.h"

#include "printer/common/DebugLog.h"
#include "printer/common/VipDevMode.h"

#include <cstring>

namespace vip {
namespace {

// The public sizes of the device mode's versions and the dmSpecVersion each carries.
constexpr WORD kSize351 = 188;
constexpr WORD kSize400 = 212;
constexpr WORD kSpec351 = 0x320;
constexpr WORD kSpec400 = 0x400;

BOOL Fail(DWORD error) {
    ::SetLastError(error);
    return FALSE;
}

// The public part (the smaller of both sizes) and the private part (the smaller of both extras)
// from input to output; the output keeps its own versions, size and extra.
void CopyDevMode(const DEVMODEW &input, DEVMODEW &output) {
    // The first copy overwrites these four fields with the input's values, so they are saved here
    // and put back at the end.
    const WORD specVersion = output.dmSpecVersion;
    const WORD driverVersion = output.dmDriverVersion;
    const WORD size = output.dmSize;
    const WORD extra = output.dmDriverExtra;
    std::memcpy(&output, &input, input.dmSize < size ? input.dmSize : size);
    // The private part begins right after the public part, whose length differs between layouts:
    // from a 212-byte input to a 188-byte output, it moves from offset 212 to offset 188.
    std::memcpy(reinterpret_cast<BYTE *>(&output) + size,
                reinterpret_cast<const BYTE *>(&input) + input.dmSize,
                input.dmDriverExtra < extra ? input.dmDriverExtra : extra);
    output.dmSpecVersion = specVersion;
    output.dmDriverVersion = driverVersion;
    output.dmSize = size;
    output.dmDriverExtra = extra;
}

} // namespace

BOOL ConvertDevMode(const DEVMODEW *input, DEVMODEW *output, LONG *bytes, DWORD mode) {
    if (!bytes)
        return Fail(ERROR_INVALID_PARAMETER);
    LONG needed = 0;
    switch (mode) {
    case CDM_CONVERT:
        if (!output)
            return Fail(ERROR_INVALID_PARAMETER);
        // The caller chooses the target layout through the output's dmSize, and the version
        // follows from it. An output of another size keeps the version it came with.
        if (output->dmSize == kSize351)
            output->dmSpecVersion = kSpec351;
        else if (output->dmSize == kSize400)
            output->dmSpecVersion = kSpec400;
        else if (output->dmSize == kPublicBytes)
            output->dmSpecVersion = kSpecVersion;
        needed = static_cast<LONG>(output->dmSize) + output->dmDriverExtra;
        break;
    case CDM_CONVERT351:
        if (!output)
            return Fail(ERROR_INVALID_PARAMETER);
        // The output's dmDriverExtra has to be set by the caller; with 4 private bytes the need is
        // 192.
        needed = static_cast<LONG>(output->dmDriverExtra) + kSize351;
        break;
    case CDM_DRIVER_DEFAULT:
        needed = static_cast<LONG>(kDevModeBytes);
        break;
    default:
        return Fail(ERROR_INVALID_PARAMETER);
    }

    // A plain conversion already states its size in the output, so a smaller buffer contradicts it
    // and counts as an invalid parameter, with *bytes unchanged. The other modes report the size
    // needed.
    if (*bytes < needed) {
        if (mode == CDM_CONVERT)
            return Fail(ERROR_INVALID_PARAMETER);
        *bytes = needed;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }

    if (mode == CDM_DRIVER_DEFAULT) {
        // The output is tested only after the size, so a caller can pass a null output with zero
        // bytes to learn how much to allocate.
        if (!output)
            return Fail(ERROR_INVALID_PARAMETER);
        VipDevMode defaults;
        SetDefaultDevMode(defaults);
        std::memcpy(output, &defaults, sizeof(defaults));
        return TRUE;
    }
    if (!input)
        return Fail(ERROR_INVALID_PARAMETER);
    // Size and version have to be set before CopyDevMode, which takes the output's dmSize as the
    // target layout and preserves both.
    if (mode == CDM_CONVERT351) {
        // The 3.51 layout is the 188-byte public part: the buffer was sized for that and no more.
        output->dmSize = kSize351;
        output->dmSpecVersion = kSpec351;
    }
    *bytes = needed;
    CopyDevMode(*input, *output);
    return TRUE;
}

LONG ServeDocumentDevMode(DOCUMENTPROPERTYHEADER *header) {
    if (!header)
        return -1;
    if (header->fMode == 0 || !header->pdmOut) {
        header->cbOut = kDevModeBytes;
        return static_cast<LONG>(kDevModeBytes);
    }
    // The flag without a pointer counts as no input, and the answer is then built from the
    // defaults alone.
    const bool inputGiven = (header->fMode & DM_IN_BUFFER) && header->pdmIn;
    if (inputGiven && !IsVipDevMode(header->pdmIn)) {
        Log(L"[VIP] document device mode of %u bytes, driver version 0x%x: refused", header->pdmIn->dmSize,
            header->pdmIn->dmDriverVersion);
        return -1;
    }
    if (!(header->fMode & DM_OUT_BUFFER))
        return -1;
    if (header->pdmIn == header->pdmOut)
        return 1;
    if (header->cbOut < kDevModeBytes) {
        Log(L"[VIP] document device mode output of %u bytes is below %u: refused", header->cbOut,
            kDevModeBytes);
        return -1;
    }
    VipDevMode devMode;
    SetDefaultDevMode(devMode);
    // Merging over the defaults, rather than copying the input, leaves a complete device mode in
    // the output.
    if (inputGiven)
        MergeDevMode(devMode, *header->pdmIn);
    std::memcpy(header->pdmOut, &devMode, sizeof(devMode));
    return 1;
}

} // namespace vip

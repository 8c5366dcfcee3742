/*
 * Answers capability queries from fixed tables. Single numbers come from kValues and are returned
 * as they are; the switch handles lists and names, copies them to the caller's buffer and returns
 * the number of items. The buffer's size is not passed in, so the caller has to ask for the count
 * with a null output first and allocate by it.
 */
#include "printer/ui/DeviceCapabilities.h"

#include "printer/common/VipDevMode.h"

#include <cstring>
#include <initializer_list>

namespace vip {
namespace {

// Names fill fixed slots of wide characters; a name as long as its slot has no terminator.
constexpr size_t kBinNameUnits = 24;
constexpr size_t kPaperNameUnits = 64;
constexpr size_t kPersonalityUnits = 32;

// Clearing the slot first ends a shorter name with zeros, and a longer one is cut at the slot's
// length. The output must hold slotUnits characters for each name: three paper names take 3 * 64 =
// 192.
void PutNames(void *output, size_t slotUnits, std::initializer_list<const wchar_t *> names) {
    auto *slot = static_cast<wchar_t *>(output);
    for (const wchar_t *name : names) {
        std::memset(slot, 0, slotUnits * sizeof(wchar_t));
        const size_t length = static_cast<size_t>(::lstrlenW(name));
        std::memcpy(slot, name, (length < slotUnits ? length : slotUnits) * sizeof(wchar_t));
        slot += slotUnits;
    }
}

// The count comes from the array's type, so it follows the table when items are added.
template <class T, size_t N> DWORD PutArray(void *output, const T (&items)[N]) {
    if (output)
        std::memcpy(output, items, sizeof(items));
    return N;
}

struct ValueCapability {
    WORD capability;
    DWORD value;
};

// The extents hold the width in the low word and the length in the high word, in tenths of a
// millimetre: 2100 by 2970 is A4.
constexpr ValueCapability kValues[] = {
    {DC_FIELDS, kDefaultFields},
    {DC_MINEXTENT, MAKELONG(10, 10)},
    {DC_MAXEXTENT, MAKELONG(2100, 2970)},
    {DC_ORIENTATION, 90},
    {DC_SIZE, kPublicBytes},
    {DC_EXTRA, kPrivateBytes},
    {DC_VERSION, kSpecVersion},
    {DC_DRIVER, kDriverVersion},
    {DC_TRUETYPE, 1},
    {DC_PRINTRATEUNIT, 1},
    {DC_COLORDEVICE, 1},
    {DC_PRINTRATE, 60},
    {DC_PRINTRATEPPM, 60},
    {DC_PRINTERMEM, 4096},
    {DC_DUPLEX, 0},
    {DC_FILEDEPENDENCIES, 0},
    {DC_COPIES, 0},
    {DC_COLLATE, 0},
    {DC_STAPLE, 0},
};

} // namespace

DWORD QueryDeviceCapability(WORD capability, void *output) {
    for (const ValueCapability &entry : kValues)
        if (entry.capability == capability)
            return entry.value;

    switch (capability) {
    // Paper ids, sizes and names are matched by position, so these lists must keep the same order
    // and length.
    case DC_PAPERS: {
        constexpr WORD kPapers[] = {DMPAPER_A4, DMPAPER_A3, DMPAPER_USER};
        return PutArray(output, kPapers);
    }
    case DC_PAPERSIZE: {
        // Tenths of a millimetre; the user-defined size is shown as A4.
        constexpr POINT kSizes[] = {{2100, 2970}, {2970, 4200}, {2100, 2970}};
        return PutArray(output, kSizes);
    }
    case DC_BINS: {
        constexpr WORD kBins[] = {DMBIN_AUTO};
        return PutArray(output, kBins);
    }
    case DC_ENUMRESOLUTIONS: {
        constexpr LONG kResolutions[] = {96, 96};
        // One resolution is a pair of values, horizontal and vertical, so PutArray's count of 2 is
        // dropped and 1 is returned.
        PutArray(output, kResolutions);
        return 1;
    }
    case DC_BINNAMES:
        if (output)
            PutNames(output, kBinNameUnits, {L"VL Virtual Image Printer"});
        return 1;
    case DC_PAPERNAMES:
    case DC_MEDIAREADY:
        if (output)
            PutNames(output, kPaperNameUnits, {L"A4 (210x297mm)", L"", L"User define"});
        return 3;
    case DC_PERSONALITY:
        if (output)
            PutNames(output, kPersonalityUnits, {L"EMF"});
        return 1;
    default:
        return GDI_ERROR;
    }
}

} // namespace vip

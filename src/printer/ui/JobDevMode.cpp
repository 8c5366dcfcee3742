/*
 * Builds a job's device mode in layers: the defaults, then a valid input, then 300 dpi where the
 * program or the page mode calls for it. The resolution comes last so that the merged input cannot
 * override it.
 */
#include "printer/ui/JobDevMode.h"

#include "printer/common/PageSettings.h"
#include "printer/common/ProcessPath.h"

namespace vip {
namespace {

// Screen heights at which a slide page keeps its own page mode.
constexpr uint32_t kSlideHeights[] = {720,  768,  800,  853,  886,  900,  945,  960,
                                      1000, 1024, 1050, 1066, 1080, 1107, 1200, 240};

// A slide page keeps its mode only when its fitted height is exactly one of the listed ones: 1080
// stays a slide page, 1079 becomes a normal page.
uint32_t JobPageMode(ISpooler &spooler) {
    const PageSettings settings = ReadPageSettings();
    if (settings.mode != kPageSlide)
        return settings.mode;
    const SlideFit fit = FitSlide(settings.slideWidth, settings.slideHeight, spooler.PrimaryScreenSize());
    for (uint32_t height : kSlideHeights)
        if (fit.height == height)
            return kPageSlide;
    return kPageNormal;
}

bool IsAcrobat(ISpooler &spooler) {
    const HeapBytes path = ReadProcessPath(
        [&](wchar_t *buffer, DWORD units) { return spooler.ProcessImagePath(buffer, units); });
    // A path that cannot be read counts as a program other than Acrobat.
    return path && IsAcrobatProcess(path.As<wchar_t>());
}

} // namespace

void BuildJobDevMode(ISpooler &spooler, const DEVMODEW *input, VipDevMode &out) {
    const uint32_t mode = JobPageMode(spooler);
    SetDefaultDevMode(out);
    if (IsVipDevMode(input))
        MergeDevMode(out, *input);
    if (IsAcrobat(spooler) || mode == kPageSlide || mode == kPageReducedKeepPortrait) {
        out.dm.dmPrintQuality = 300;
        out.dm.dmYResolution = 300;
        // These flags mark both resolution fields as set; readers of a device mode go by them.
        out.dm.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
    }
}

} // namespace vip

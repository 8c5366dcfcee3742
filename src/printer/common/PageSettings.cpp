#include "printer/common/PageSettings.h"

#include "printer/common/DebugLog.h"

namespace vip {
namespace {

constexpr wchar_t kCommonKey[] = L"Software\\BrenloSoft\\Common";

bool ReadDword(const wchar_t *name, uint32_t *value) {
    DWORD data = 0;
    DWORD bytes = sizeof(data);
    if (::RegGetValueW(HKEY_CURRENT_USER, kCommonKey, name, RRF_RT_REG_DWORD, nullptr, &data, &bytes) !=
        ERROR_SUCCESS)
        return false;
    *value = data;
    return true;
}

uint32_t Gcd(uint32_t a, uint32_t b) {
    while (b != 0) {
        const uint32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

} // namespace

PageSettings ReadPageSettings() {
    PageSettings settings;
    settings.modeStored = ReadDword(L"RemoveMargin", &settings.mode);
    ReadDword(L"PPTPageWidth", &settings.slideWidth);
    ReadDword(L"PPTPageHeight", &settings.slideHeight);
    if (settings.mode > kPageReducedKeepPortrait) {
        Log(L"[VIP] page mode %u is no page mode: printing as mode 0", settings.mode);
        settings.mode = kPageNormal;
    }
    if (settings.mode == kPageSlide && (settings.slideWidth == 0 || settings.slideHeight == 0)) {
        Log(L"[VIP] slide size %u x %u has no proportion: printing as mode 0", settings.slideWidth,
            settings.slideHeight);
        settings.mode = kPageNormal;
    }
    return settings;
}

uint32_t SlideDivisor(uint32_t width, uint32_t height) {
    const uint32_t smaller = width < height ? width : height;
    const uint32_t common = Gcd(width, height);
    if (common == 0)
        return 1;
    if (common < smaller)
        return common;
    // The greatest common divisor is the smaller side itself: the next common divisor below it
    // is that side divided by its smallest prime factor.
    for (uint32_t factor = 2; factor <= common / factor; ++factor)
        if (common % factor == 0)
            return common / factor;
    return 1; // a prime (or 1) has no divisor below it but 1
}

SlideFit FitSlide(uint32_t slideWidth, uint32_t slideHeight, SIZE screen) {
    const uint64_t divisor = SlideDivisor(slideWidth, slideHeight);
    const uint64_t across = slideWidth / divisor;
    const uint64_t down = slideHeight / divisor;
    const uint64_t screenWidth = screen.cx > 0 ? static_cast<uint64_t>(screen.cx) : 0;
    const uint64_t screenHeight = screen.cy > 0 ? static_cast<uint64_t>(screen.cy) : 0;
    // Compared and divided in whole numbers: a floating quotient multiplied back can fall just
    // short of a whole number and lose a pixel when truncated.
    SlideFit fit;
    if (screenHeight * across > screenWidth * down) {
        fit.width = static_cast<uint32_t>(screenWidth);
        fit.height = static_cast<uint32_t>(screenWidth * down / across);
    } else {
        fit.width = static_cast<uint32_t>(screenHeight * across / down);
        fit.height = static_cast<uint32_t>(screenHeight);
    }
    return fit;
}

} // namespace vip

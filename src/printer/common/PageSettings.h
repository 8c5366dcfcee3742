// The page mode that both printer libraries read from the current user's registry
// ("Software\\BrenloSoft\\Common": "RemoveMargin", "PPTPageWidth", "PPTPageHeight"), and the
// fitting of a presentation slide to the screen that page mode 1 is about.
#pragma once

#include <windows.h>

#include <cstdint>

namespace vip {

// 0 a normal printer page with margins; 1 a page sized like a presentation slide; 2 and 3
// reduced pages without margins.
enum PageMode : uint32_t { kPageNormal = 0, kPageSlide = 1, kPageReduced = 2, kPageReducedKeepPortrait = 3 };

struct PageSettings {
    uint32_t mode = kPageNormal;
    bool modeStored = false; // "RemoveMargin" was there to read
    uint32_t slideWidth = 0;
    uint32_t slideHeight = 0;
};

// Missing values count as 0. A slide mode without a slide size has nothing to fit (and the
// fitting would divide by it), and a mode outside 0..3 describes no page: both become mode 0.
PageSettings ReadPageSettings();

// The largest number that divides both sides and is smaller than the smaller of them; 1 when
// there is none. The slide's sides divided by it give its proportion (720 x 540: 180, so 4 : 3).
uint32_t SlideDivisor(uint32_t width, uint32_t height);

struct SlideFit {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The largest page of the slide's proportion that the screen holds, in whole pixels: as wide as
// the screen when that is low enough, else as high as the screen. Both sides must be non-zero.
SlideFit FitSlide(uint32_t slideWidth, uint32_t slideHeight, SIZE screen);

} // namespace vip

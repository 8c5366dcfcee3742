/*
 * Works out the page size, resolution and colour data reported to GDI for the printer, and its
 * default fonts and palette. FillGdiInfo takes the page mode from ReadMarginSettings, chooses a
 * paper size in millimetres, converts it to pixels and, for a slide page, corrects it by a factor
 * from PptOffset. The screen size and program path come through the engine table. The device mode
 * is both input and output, since some page modes rewrite its orientation or resolution.
 * FillDevInfo is independent of all this and reads no settings.
 */
#include "printer/graphics/GdiInfo.h"

#include "printer/common/DebugLog.h"
#include "printer/common/ProcessPath.h"

#include <cstring>

namespace vip {
namespace {

constexpr double kMmPerInch = 25.4;
constexpr LONG kScreenDpi = 96;

// PptOffsetTable: rows by fitted height, columns by slide height; kNo where there is no entry.
constexpr double kNo = 100.0;
// A column's position here is its index in OffsetRow::factors, so a new slide height needs a value
// at the same place in each row.
constexpr uint32_t kSlideColumns[] = {283, 405, 423, 450, 540, 564, 576, 623,
                                      639, 720, 756, 780, 810, 850, 852, 1008};

// Two fitted heights can share one row, as 765 and 768 do; a row for a single height repeats it.
struct OffsetRow {
    uint32_t fittedHeights[2];
    double factors[16];
};

constexpr OffsetRow kOffsetRows[] = {
    {{720, 720},
     {0.48, 0.25, 0.22, 0.17, 0.01, -0.045, kNo, kNo, -0.15, -0.32, -0.39, -0.41, -0.5, -0.58, -0.58, -0.89}},
    {{765, 768},
     {0.51, 0.295, 0.27, 0.22, 0.062, 0.017, kNo, kNo, -0.1, -0.25, -0.31, -0.36, -0.4, -0.48, -0.48, -0.75}},
    {{800, 800},
     {0.53, 0.345, 0.295, 0.25, 0.1, 0.06, kNo, kNo, -0.05, -0.2, -0.25, -0.3, -0.35, -0.43, -0.43, -0.68}},
    {{853, 853}, {kNo, kNo, kNo, kNo, 0.16, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo}},
    {{886, 886}, {kNo, kNo, kNo, kNo, 0.19, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo}},
    {{899, 900},
     {0.58, 0.4, 0.375, 0.335, 0.2, 0.164, kNo, kNo, 0.055, -0.062, -0.115, -0.16, -0.2, -0.265, -0.265,
      -0.5}},
    {{945, 945}, {kNo, 0.4, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo}},
    {{960, 960},
     {0.61, 0.4, 0.415, 0.335, 0.25, 0.22, kNo, kNo, 0.12, 0.005, -0.05, -0.08, -0.125, -0.18, -0.18, -0.4}},
    {{1000, 1000}, {kNo, kNo, kNo, 0.4, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo}},
    {{1024, 1024},
     {0.63, 0.54, 0.45, 0.428, 0.3, 0.265, kNo, kNo, 0.17, 0.062, 0.015, -0.02, -0.058, -0.1, -0.1, -0.31}},
    {{1050, 1050},
     {0.64, 0.54, 0.463, 0.428, 0.314, 0.282, kNo, kNo, 0.19, 0.086, 0.04, 0.01, -0.031, -0.08, -0.08,
      -0.28}},
    {{1066, 1066}, {kNo, kNo, kNo, kNo, 0.325, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo}},
    {{1080, 1080},
     {kNo, 0.5, 0.478, 0.445, 0.3335, 0.303, 0.29, 0.23, 0.212, 0.115, 0.07, 0.036, 0, -0.052, -0.055,
      -0.24}},
    {{1107, 1107}, {kNo, kNo, kNo, kNo, 0.35, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo}},
    {{1200, 1200},
     {0.685, 0.54, 0.53, 0.5, 0.4, 0.38, 0.36, 0.21, 0.29, 0.2, 0.16, 0.135, 0.1, 0.055, 0.055, -0.12}},
};

// The one entry outside the table's columns.
constexpr uint32_t kSmallFittedHeight = 240;
// This pair is tested before the table is searched, which has neither a row for 240 nor a column
// for 72.
constexpr uint32_t kSmallSlideHeight = 72;
constexpr double kSmallFactor = 0.6;

// Pixels of a length in millimetres at a resolution, rounded; the product is taken in floating
// point, where no size and resolution a device mode can hold overflows it.
LONG Pixels(LONG mm, LONG dpi) {
    // Adding 0.5 before the cast rounds a positive length: 210 mm at 96 dpi is 793.7 and gives
    // 794, 297 mm gives 1123.
    return static_cast<LONG>(static_cast<double>(mm) * dpi / kMmPerInch + 0.5);
}

LONG MmOfScreenPixels(uint32_t pixels) {
    // The cast drops the fraction: 1080 pixels are 285.75 mm and give 285.
    return static_cast<LONG>(pixels / static_cast<double>(kScreenDpi) * kMmPerInch);
}

void Swap(LONG &a, LONG &b) {
    const LONG t = a;
    a = b;
    b = t;
}

// The paper's size in millimetres: A3, a user-defined size (tenths of a millimetre), else A4.
void PaperMm(const DEVMODEW &devMode, LONG &width, LONG &height) {
    width = 210;
    height = 297;
    if (devMode.dmPaperSize == DMPAPER_A3) {
        width = 297;
        height = 420;
    } else if (devMode.dmPaperSize == DMPAPER_USER) {
        // At least 10 tenths, so that the whole-number division below cannot give a side of 0 mm.
        if (devMode.dmPaperWidth >= 10 && devMode.dmPaperLength >= 10) {
            width = devMode.dmPaperWidth / 10;
            height = devMode.dmPaperLength / 10;
        } else {
            Log(L"[PD] user-defined paper of %d x %d tenths of a millimetre: printing on A4",
                devMode.dmPaperWidth, devMode.dmPaperLength);
        }
    }
}

bool ProgramIs(const EngineTable &engine, bool (*test)(const wchar_t *)) {
    if (!engine.processImagePath)
        return false;
    // The path is read afresh on each call, and its block is freed on return. A failed read gives
    // an empty block, which counts as not being the program.
    const HeapBytes path = ReadProcessPath(engine.processImagePath);
    return path && test(path.As<const wchar_t>());
}

// The GDIINFO sizes are unsigned: a negative length, possible when a reduced mode subtracts more
// than a small paper has, would turn into a huge one. Zero and below become 1.
ULONG Positive(LONG value) {
    return value > 0 ? static_cast<ULONG>(value) : 1;
}

} // namespace

MarginSettings ReadMarginSettings(const EngineTable &engine) {
    const PageSettings settings = ReadPageSettings();
    if (settings.modeStored)
        Log(L"[PD] nRemoveMargin szSetting :%d", static_cast<int>(settings.mode));
    MarginSettings margins;
    margins.mode = settings.mode;
    margins.slideHeight = settings.slideHeight;
    // FitSlide divides by the slide's sides; ReadPageSettings has already turned a slide mode with
    // a zero side into mode 0. A missing screenSize gives a 0 x 0 screen and so a fitted size of 0
    // x 0, which FillGdiInfo ends up printing as A4.
    if (settings.mode == kPageSlide) {
        const SIZE screen = engine.screenSize ? engine.screenSize() : SIZE{0, 0};
        margins.fitted = FitSlide(settings.slideWidth, settings.slideHeight, screen);
    }
    return margins;
}

// Both heights must match exactly; nothing is interpolated. Fitted height 768 with slide height
// 540 finds the second row and fifth column, 0.062. No row, no column or a kNo entry all give 0.
double PptOffset(uint32_t fittedHeight, uint32_t slideHeight) {
    if (fittedHeight == kSmallFittedHeight && slideHeight == kSmallSlideHeight)
        return kSmallFactor;
    for (const OffsetRow &row : kOffsetRows) {
        if (row.fittedHeights[0] != fittedHeight && row.fittedHeights[1] != fittedHeight)
            continue;
        for (size_t column = 0; column < sizeof(kSlideColumns) / sizeof(kSlideColumns[0]); ++column)
            if (kSlideColumns[column] == slideHeight)
                return row.factors[column] == kNo ? 0.0 : row.factors[column];
        return 0.0;
    }
    return 0.0;
}

void FillGdiInfo(GDIINFO &info, DEVMODEW &devMode, const EngineTable &engine) {
    std::memset(&info, 0, sizeof(info));
    Log(L"\n[PD] Start==================================");
    const MarginSettings margins = ReadMarginSettings(engine);
    const uint32_t mode = margins.mode;

    // A device mode without a resolution (0, or a negative DMRES_ quality) prints at screen dpi.
    LONG dpiX = devMode.dmPrintQuality > 0 ? devMode.dmPrintQuality : kScreenDpi;
    LONG dpiY = devMode.dmYResolution > 0 ? devMode.dmYResolution : kScreenDpi;
    info.ulVersion = 0x400;
    info.ulTechnology = DT_RASPRINTER;
    Log(L"[PD] dmPaperWidth: %d, dmPaperWidth: %d", devMode.dmPaperWidth, devMode.dmPaperLength);

    LONG width = 0, height = 0;
    PaperMm(devMode, width, height);
    const bool landscape = devMode.dmOrientation == DMORIENT_LANDSCAPE;
    if (mode == kPageReducedKeepPortrait) {
        // Pages of 32-bit programs come through splwow64 already turned: keep them portrait.
        if (ProgramIs(engine, &IsSplwow64Process))
            devMode.dmOrientation = DMORIENT_PORTRAIT;
        // The margins are taken off the portrait sides before the swap: A4 becomes 187 x 249 and
        // then 249 x 187. The orientation is read again here because the splwow64 case above may
        // just have changed it.
        if (devMode.dmOrientation == DMORIENT_LANDSCAPE) {
            width -= 23;
            height -= 48;
            Swap(width, height);
        }
    } else {
        if (mode == kPageSlide) {
            width = MmOfScreenPixels(margins.fitted.width);
            height = MmOfScreenPixels(margins.fitted.height);
        } else if (mode == kPageReduced) {
            width -= 20;
            height -= 43;
        }
        // A slide page already has its shape from the fitting, so turning it would undo that.
        if (landscape && mode != kPageSlide)
            Swap(width, height);
    }

    LONG horizontal = 0, vertical = 0;
    // Mode 0 gets its pixels further down, after scaling; the slide correction needs them now.
    if (mode != kPageNormal) {
        horizontal = Pixels(width, dpiX);
        vertical = Pixels(height, dpiY);
    }
    if (mode == kPageSlide) {
        // A positive factor shrinks the page and a negative one enlarges it. A 720 x 540 slide on
        // a 1920 x 1080 screen fits as 1440 x 1080, which is 381 x 285 mm or 1440 x 1077 pixels at
        // 96 dpi. The factor 0.3335 gives dx 480 and dy 359, so the page becomes 969 x 725.
        const double factor = PptOffset(margins.fitted.height, margins.slideHeight);
        const LONG dx = static_cast<LONG>(horizontal * factor);
        const LONG dy = static_cast<LONG>(vertical * factor);
        horizontal += 9 - dx;
        vertical += 7 - dy;
        // The stored 0 for fitted height 1080 and slide height 810 leads here just as a missing
        // entry does. The resolution is also written back to the device mode, so that it agrees
        // with what info reports.
        if (dx == 0 && dy == 0) {
            // No correction known for this slide: an A4 page at screen resolution.
            dpiX = dpiY = kScreenDpi;
            devMode.dmPrintQuality = static_cast<short>(kScreenDpi);
            devMode.dmYResolution = static_cast<short>(kScreenDpi);
            width = 210;
            height = 297;
            if (devMode.dmOrientation == DMORIENT_LANDSCAPE)
                Swap(width, height);
            horizontal = Pixels(width, dpiX);
            vertical = Pixels(height, dpiY);
        }
    }
    // A scale of 50 doubles the paper, A4 becoming 420 x 594 mm. Only mode 0 derives its pixels
    // from the scaled size; in the other modes the pixel counts are already fixed and just the
    // millimetres change.
    if (devMode.dmScale > 0 && devMode.dmScale != 100) {
        width = width * 100 / devMode.dmScale;
        height = height * 100 / devMode.dmScale;
    }
    // Only mode 0 outside Acrobat has margins; its printable area starts 10 pixels across and 2
    // down.
    const bool margins0 = mode != kPageNormal || ProgramIs(engine, &IsAcrobatProcess);
    const LONG offsetX = margins0 ? 0 : 10;
    const LONG offsetY = margins0 ? 0 : 2;
    if (mode == kPageNormal) {
        horizontal = Pixels(width, dpiX);
        vertical = Pixels(height, dpiY);
    }
    const LONG physicalWidth = mode == kPageNormal ? horizontal + 2 * offsetX : horizontal - 2 * offsetX;
    const LONG physicalHeight = vertical - 2 * offsetY;

    info.ulHorzSize = Positive(width);
    info.ulVertSize = Positive(height);
    info.ulHorzRes = Positive(horizontal);
    info.ulVertRes = Positive(vertical);
    info.ulLogPixelsX = static_cast<ULONG>(dpiX);
    info.ulLogPixelsY = static_cast<ULONG>(dpiY);
    info.ptlPhysOffset = {offsetX, offsetY};
    info.szlPhysSize = {static_cast<LONG>(Positive(physicalWidth)),
                        static_cast<LONG>(Positive(physicalHeight))};
    info.ulAspectX = 10;
    info.ulAspectY = 10;
    // The diagonal of the 10 by 10 aspect, 14.14, as a whole number.
    info.ulAspectXY = 14;

    // These values carry four implied decimals: 6810 stands for 0.6810 and a gamma of 10000 for
    // 1.0.
    COLORINFO &colors = info.ciDevice;
    colors.Red = {6810, 3050, 0};
    colors.Green = {2260, 6550, 0};
    colors.Blue = {1810, 500, 0};
    colors.Cyan = {2000, 2450, 0};
    colors.Magenta = {5210, 2100, 0};
    colors.Yellow = {4750, 5100, 0};
    colors.AlignmentWhite = {3324, 3474, 0};
    colors.RedGamma = colors.GreenGamma = colors.BlueGamma = 10000;
    colors.MagentaInCyanDye = 1422;
    colors.YellowInCyanDye = 952;
    colors.CyanInMagentaDye = 787;
    colors.YellowInMagentaDye = 495;
    colors.CyanInYellowDye = 324;
    colors.MagentaInYellowDye = 248;

    info.ulNumPalReg = 0;
    info.ulHTOutputFormat = HT_FORMAT_24BPP;
    info.ulHTPatternSize = HT_PATSIZE_16x16_M;
    info.ulDevicePelsDPI = static_cast<ULONG>(dpiX);
    info.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
    info.ulPrimaryOrder = PRIMARY_ORDER_ABC;
    // 2 to the power of 24, in step with the 24 bits per pixel below.
    info.ulNumColors = 0x1000000;
    info.cBitsPixel = 24;
    info.cPlanes = 1;
    info.xStyleStep = 1;
    info.yStyleStep = 1;
    info.denStyleStep = static_cast<ULONG>(dpiX / 25);
}

void FillDevInfo(DEVINFO &info, HPALETTE palette) {
    std::memset(&info, 0, sizeof(info));
    info.flGraphicsCaps = 0x3DD;
    LOGFONTW font = {};
    font.lfHeight = 16;
    font.lfWidth = 8;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = HANGUL_CHARSET;
    font.lfOutPrecision = OUT_STRING_PRECIS;
    font.lfClipPrecision = CLIP_STROKE_PRECIS;
    font.lfQuality = PROOF_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    constexpr wchar_t kFace[] = L"System";
    // Copies the terminator too; the name takes 7 of the 32 characters of lfFaceName.
    std::memcpy(font.lfFaceName, kFace, sizeof(kFace));
    info.lfDefaultFont = font;
    info.lfAnsiVarFont = font;
    info.lfAnsiFixFont = font;
    info.iDitherFormat = BMF_24BPP;
    // The handle is only stored: creating and deleting the palette is left to the caller.
    info.hpalDefault = palette;
}

} // namespace vip

/*
 * Builds a memory DC and bitmap the size of the target rectangle and copies the bitmap to the
 * target on destruction. The members are filled only when both objects exist, so an empty memory
 * DC marks the pass-through case.
 */
#include "MemDC.h"

#include <utility>

namespace classlib {

CMemDC::CMemDC(HDC targetDc, const RECT &rect) : target(targetDc), area(rect) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return;
    UniqueDC dc(::CreateCompatibleDC(target));
    UniqueBitmap bits(::CreateCompatibleBitmap(target, width, height));
    if (!dc || !bits)
        return;
    // Kept for the destructor: GDI will not delete a bitmap while it is selected into a DC.
    previousBitmap = ::SelectObject(dc.Get(), bits.Get());
    // Drawing code uses the target's coordinates; shift them onto the bitmap's origin.
    ::SetWindowOrgEx(dc.Get(), area.left, area.top, &previousOrigin);
    memory = std::move(dc);
    bitmap = std::move(bits);
}

CMemDC::~CMemDC() {
    if (!memory)
        return;
    ::BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, memory.Get(),
             area.left, area.top, SRCCOPY);
    ::SetWindowOrgEx(memory.Get(), previousOrigin.x, previousOrigin.y, nullptr);
    ::SelectObject(memory.Get(), previousBitmap);
}

} // namespace classlib

// Off-screen drawing: paints into a compatible bitmap of the target rectangle and copies it to
// the target in one blit when it goes out of scope, so a control repaints without flicker.
// Lives on the stack of one paint handler; the target DC must outlive it.
#pragma once

#include "Gdi.h"

namespace classlib {

class CMemDC {
public:
    CMemDC(HDC target, const RECT &area);
    ~CMemDC();
    CMemDC(const CMemDC &) = delete;
    CMemDC &operator=(const CMemDC &) = delete;

    // The DC to draw into, in the target's coordinates; the target itself when no memory DC
    // could be made (drawing then goes straight through).
    HDC Get() const { return memory ? memory.Get() : target; }
    operator HDC() const { return Get(); }

private:
    HDC target;
    RECT area;
    UniqueDC memory;
    UniqueBitmap bitmap;
    HGDIOBJ previousBitmap = nullptr;
    POINT previousOrigin = {};
};

} // namespace classlib

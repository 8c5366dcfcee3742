// Owners for GDI objects and device contexts, in the manner of Unique<>: one traits struct per
// release call, so a bitmap is never freed with DestroyIcon nor a window DC with DeleteDC.
#pragma once

#include "Unique.h"

#include <windows.h>

namespace classlib {

template <typename T> struct GdiObjectTraits {
    static T Invalid() { return nullptr; }
    static bool IsValid(T h) { return h != nullptr; }
    static void Close(T h) { ::DeleteObject(h); }
};
struct IconTraits {
    static HICON Invalid() { return nullptr; }
    static bool IsValid(HICON h) { return h != nullptr; }
    static void Close(HICON h) { ::DestroyIcon(h); }
};
struct CursorTraits {
    static HCURSOR Invalid() { return nullptr; }
    static bool IsValid(HCURSOR h) { return h != nullptr; }
    static void Close(HCURSOR h) { ::DestroyCursor(h); }
};
// A DC from CreateCompatibleDC or CreateDC; window DCs use WindowDC below.
struct CreatedDcTraits {
    static HDC Invalid() { return nullptr; }
    static bool IsValid(HDC h) { return h != nullptr; }
    static void Close(HDC h) { ::DeleteDC(h); }
};

using UniqueBitmap = Unique<HBITMAP, GdiObjectTraits<HBITMAP>>;
using UniqueFont = Unique<HFONT, GdiObjectTraits<HFONT>>;
using UniqueBrush = Unique<HBRUSH, GdiObjectTraits<HBRUSH>>;
using UniquePen = Unique<HPEN, GdiObjectTraits<HPEN>>;
using UniqueRgn = Unique<HRGN, GdiObjectTraits<HRGN>>;
using UniqueIcon = Unique<HICON, IconTraits>;
using UniqueCursor = Unique<HCURSOR, CursorTraits>;
using UniqueDC = Unique<HDC, CreatedDcTraits>;

// Selects an object into a DC and puts the previous one back, so nothing is deleted while
// it is still selected.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : dc(dc), previous(object ? ::SelectObject(dc, object) : nullptr) {}
    ~SelectGuard() {
        if (previous)
            ::SelectObject(dc, previous);
    }
    SelectGuard(const SelectGuard &) = delete;
    SelectGuard &operator=(const SelectGuard &) = delete;

private:
    HDC dc;
    HGDIOBJ previous;
};

// GetDC / ReleaseDC of one window (null: the screen).
class WindowDC {
public:
    explicit WindowDC(HWND hwnd) : hwnd(hwnd), dc(::GetDC(hwnd)) {}
    ~WindowDC() {
        if (dc)
            ::ReleaseDC(hwnd, dc);
    }
    WindowDC(const WindowDC &) = delete;
    WindowDC &operator=(const WindowDC &) = delete;
    HDC Get() const { return dc; }
    operator HDC() const { return dc; }

private:
    HWND hwnd;
    HDC dc;
};

// BeginPaint / EndPaint, one per WM_PAINT.
class PaintDC {
public:
    explicit PaintDC(HWND hwnd) : hwnd(hwnd), dc(::BeginPaint(hwnd, &ps)) {}
    ~PaintDC() { ::EndPaint(hwnd, &ps); }
    PaintDC(const PaintDC &) = delete;
    PaintDC &operator=(const PaintDC &) = delete;
    HDC Get() const { return dc; }
    operator HDC() const { return dc; }
    const PAINTSTRUCT &Info() const { return ps; }

private:
    HWND hwnd;
    PAINTSTRUCT ps = {};
    HDC dc;
};

// A memory DC holding one bitmap selected for as long as the DC lives; for blitting a bitmap
// out (source DCs of BitBlt and StretchBlt).
class BitmapDC {
public:
    BitmapDC(HDC compatibleWith, HBITMAP bitmap)
        : dc(::CreateCompatibleDC(compatibleWith)), select(dc.Get(), dc ? bitmap : nullptr) {}
    HDC Get() const { return dc.Get(); }
    operator HDC() const { return dc.Get(); }

private:
    UniqueDC dc;
    SelectGuard select;
};

// Size of a bitmap in pixels; {0, 0} for none.
inline SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info = {};
    if (!bitmap || ::GetObjectW(bitmap, sizeof(info), &info) == 0)
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

} // namespace classlib

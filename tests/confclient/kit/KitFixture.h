// Fixtures of the kit's tests: the stand-in language library as resource module, a hidden host
// window that reflects its children's notices to them (as the client's dialogs do) and records
// the commands it receives, and a canvas that a control is printed into for pixel checks.
#pragma once

#include "classlib/Gdi.h"
#include "classlib/Unique.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kittest {

// 32-bit top-down DIB in a memory DC, filled with a sentinel colour.
class Canvas {
public:
    static constexpr COLORREF kSentinel = RGB(0xFF, 0x00, 0xFF);

    Canvas(int width, int height, COLORREF fill = kSentinel);
    HDC Dc() const { return dc.Get(); }
    COLORREF Pixel(int x, int y) const;
    int Width() const { return width; }
    int Height() const { return height; }
    void Fill(COLORREF color);
    // Pixels of a colour within the rectangle.
    int Count(const RECT &area, COLORREF color) const;

private:
    int width;
    int height;
    classlib::UniqueDC dc;
    classlib::UniqueBitmap bitmap;
    HGDIOBJ previous = nullptr;
    const uint32_t *bits = nullptr;
};

// The control's client area as it paints it (WM_PRINTCLIENT), on a sentinel background.
Canvas PrintClient(HWND control, COLORREF fill = Canvas::kSentinel);

// The colour at the middle of a bitmap resource of the resource module.
COLORREF BitmapCentreColour(UINT id);

// The top-level host window: children's notices go through classlib::ReflectChildMessage.
class Host {
public:
    Host(int width = 400, int height = 300);
    ~Host();
    HWND Hwnd() const { return hwnd.Get(); }
    HWND AddChild(const wchar_t *className, DWORD style, int x, int y, int cx, int cy, UINT id,
                  const wchar_t *text = L"");

    struct Command {
        UINT id;
        UINT code;
    };
    std::vector<Command> commands;
    // Private messages (WM_USER to 0x7FFF) that reached the host: message and wParam.
    std::vector<std::pair<UINT, WPARAM>> userMessages;
    // Dispatches what is queued for this thread.
    static void Pump();
    COLORREF background = RGB(0xFF, 0xFF, 0xFF);

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    classlib::UniqueWindow hwnd;
};

// Loads Dialex_Eng.dll as the resource module for the whole test program.
class KitEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

} // namespace kittest

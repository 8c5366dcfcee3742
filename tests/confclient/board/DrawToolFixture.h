// Fixtures of the annotation canvas and palette tests: the system calls of the hooks and the
// cursors replaced by a recorder (so no test installs a real system-wide hook or changes the
// prefix's cursors), and a stand-in palette owner with a real window that records its commands.
#pragma once

#include "board/ScreenDrawCanvas.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace drawtest {

// What the canvas asked of the system. Hook results passed on come back as kPassedOn, so a
// test tells "passed on" from "0, not passed on".
struct SystemRecorder {
    static constexpr LRESULT kPassedOn = 77;
    int hooksSet = 0;
    int hooksRemoved = 0;
    int cursorsSet = 0;
    int cursorsRestored = 0;
    bool controlDown = false;
    bool altDown = false;
};

SystemRecorder &Recorder();
// Puts the recorder in place of the system calls for the life of the object.
class FakeSystem {
public:
    FakeSystem();
    ~FakeSystem();
    FakeSystem(const FakeSystem &) = delete;
    FakeSystem &operator=(const FakeSystem &) = delete;

private:
    ScreenDrawSystem saved;
};

// The palette as the canvas sees it: a hidden window recording the WM_COMMAND it receives, a
// pointer-over flag and an optional notice bar window.
class FakeOwner : public IScreenDrawOwner {
public:
    FakeOwner();
    ~FakeOwner();
    HWND OwnerWindow() const override { return window; }
    void SetCanvasActive(int active) override { canvasActive = active; }
    int PointerOverPalette() const override { return pointerOver; }
    HWND NoticeBarWindow() const override { return bar; }
    int PointerOverNoticeBar() const override { return barPointerOver; }

    std::vector<WPARAM> Commands() const;
    int canvasActive = -1;
    int pointerOver = 0;
    HWND window = nullptr;
    HWND bar = nullptr; // a popup from (200, 100) to (400, 130), hidden until a test shows it
    int barPointerOver = 0; // the bar's pointer-over flag
};

// A picture file read back by GDI+ (Wine's own decoder, independent of our writers): its size
// and, when asked for, its pixels as 0xAARRGGBB, top row first. False when GDI+ cannot read it.
bool DecodePicture(const std::wstring &path, int &width, int &height, std::vector<uint32_t> *pixels);

LRESULT Mouse(WPARAM message, int x, int y, int code = HC_ACTION);
LRESULT Key(WPARAM message, DWORD vk, int code = HC_ACTION);

} // namespace drawtest

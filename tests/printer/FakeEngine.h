// Stand-in graphics engine services for the graphics library's test copy, with the screen and
// program it should see, recording what the library asked of them. The table holds plain
// functions, so the state is one object for the test program; Reset() before each test.
#pragma once

#include "printer/graphics/EngineTable.h"

#include <string>

namespace printertest {

struct FakeEngine {
    static FakeEngine &Instance();
    // The table with all five services, or without the one named (to see its entry point fail).
    vip::EngineTable Table(const char *missing = nullptr) const;
    void Reset();

    SIZE screen = {1024, 768};
    std::wstring processPath = L"C:\\Windows\\System32\\spoolsv.exe";

    int palettesMade = 0;
    int palettesDeleted = 0;
    int surfacesMade = 0;
    int surfacesDeleted = 0;
    SIZEL surfaceSize = {};
    ULONG surfaceFormat = 0;
    FLONG surfaceHooks = 0;
    HDEV surfaceDevice = nullptr;
};

} // namespace printertest

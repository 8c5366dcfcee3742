// The graphics engine's services that the printer graphics library calls, and the two facts of
// the machine it reads (the primary screen's size and the program it runs in), in one table.
// The engine services are looked up in gdi32 when the library is attached: Windows exports them
// there for user-mode printer drivers, Wine's gdi32 does not, and an entry point whose service is
// missing fails (and says so in the log). The test copy of the library takes a table of stand-ins.
#pragma once

#include <windows.h>

#include <winddi.h>

namespace vip {

struct EngineTable {
    HSURF(APIENTRY *createBitmap)(SIZEL size, LONG width, ULONG format, FLONG options, PVOID bits);
    BOOL(APIENTRY *associateSurface)(HSURF surface, HDEV device, FLONG hooks);
    BOOL(APIENTRY *deleteSurface)(HSURF surface);
    HPALETTE(APIENTRY *createPalette)
    (ULONG mode, ULONG count, ULONG *colors, FLONG red, FLONG green, FLONG blue);
    BOOL(APIENTRY *deletePalette)(HPALETTE palette);
    SIZE(WINAPI *screenSize)();
    // As GetModuleFileNameW of the program: the length written, 0 on failure.
    DWORD(WINAPI *processImagePath)(wchar_t *buffer, DWORD units);
};

// The table in use: gdi32's services, unless a test handed in stand-ins.
const EngineTable &Engine();

// Looks the engine services up in gdi32 (at attach time, under the loader lock: only
// GetModuleHandle and GetProcAddress, no loading).
void LoadEngineFromGdi32();

// nullptr: back to gdi32's table.
void UseEngine(const EngineTable *table);

} // namespace vip

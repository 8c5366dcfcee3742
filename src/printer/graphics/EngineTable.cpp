/*
 * Keeps the gdi32 table and a pointer to the table in use. LoadEngineFromGdi32 fills the first and
 * UseEngine moves the second, so loading does not displace a table that was handed in.
 */
#include "printer/graphics/EngineTable.h"

#include "printer/common/ProcessPath.h"

namespace vip {
namespace {

SIZE WINAPI PrimaryScreenSize() {
    return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

DWORD WINAPI ProgramPath(wchar_t *buffer, DWORD units) {
    return CurrentProcessPath(buffer, units);
}

// Constant-initialised, so it needs no constructor run; the five engine services stay null until
// LoadEngineFromGdi32.
constinit EngineTable gdiEngine = {nullptr,     nullptr, nullptr, nullptr, nullptr, &PrimaryScreenSize,
                                   &ProgramPath};
constinit const EngineTable *engine = &gdiEngine;

template <class Fn> void Resolve(HMODULE gdi, const char *name, Fn &slot) {
    slot = gdi ? reinterpret_cast<Fn>(reinterpret_cast<void *>(::GetProcAddress(gdi, name))) : nullptr;
}

} // namespace

const EngineTable &Engine() {
    return *engine;
}

void LoadEngineFromGdi32() {
    const HMODULE gdi = ::GetModuleHandleW(L"gdi32.dll");
    Resolve(gdi, "EngCreateBitmap", gdiEngine.createBitmap);
    Resolve(gdi, "EngAssociateSurface", gdiEngine.associateSurface);
    Resolve(gdi, "EngDeleteSurface", gdiEngine.deleteSurface);
    Resolve(gdi, "EngCreatePalette", gdiEngine.createPalette);
    Resolve(gdi, "EngDeletePalette", gdiEngine.deletePalette);
}

void UseEngine(const EngineTable *table) {
    // Only the address is kept: the table must outlive its use.
    engine = table ? table : &gdiEngine;
}

} // namespace vip

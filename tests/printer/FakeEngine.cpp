/*
 * Plain functions stand in for the engine's services and write what they were asked into one
 * shared FakeEngine, which also supplies the screen size and program path they report. Table()
 * hands their addresses to the library under test, and Reset() puts the shared state back between
 * tests.
 */
#include "FakeEngine.h"

#include <cstring>

namespace printertest {
namespace {

HSURF APIENTRY CreateBitmap(SIZEL size, LONG, ULONG format, FLONG, PVOID) {
    FakeEngine &engine = FakeEngine::Instance();
    engine.surfaceSize = size;
    engine.surfaceFormat = format;
    // Counting up first makes the handle non-null and distinct: 0x5001, then 0x5002.
    return reinterpret_cast<HSURF>(static_cast<ULONG_PTR>(0x5000 + ++engine.surfacesMade));
}

BOOL APIENTRY AssociateSurface(HSURF, HDEV device, FLONG hooks) {
    FakeEngine &engine = FakeEngine::Instance();
    engine.surfaceHooks = hooks;
    engine.surfaceDevice = device;
    return TRUE;
}

// The handle is not looked at; only the number of calls is kept.
BOOL APIENTRY DeleteSurface(HSURF) {
    ++FakeEngine::Instance().surfacesDeleted;
    return TRUE;
}

HPALETTE APIENTRY CreatePalette(ULONG, ULONG, ULONG *, FLONG, FLONG, FLONG) {
    return reinterpret_cast<HPALETTE>(static_cast<ULONG_PTR>(0x6000 + ++FakeEngine::Instance().palettesMade));
}

BOOL APIENTRY DeletePalette(HPALETTE) {
    ++FakeEngine::Instance().palettesDeleted;
    return TRUE;
}

SIZE WINAPI ScreenSize() {
    return FakeEngine::Instance().screen;
}

DWORD WINAPI ProcessPath(wchar_t *buffer, DWORD units) {
    const std::wstring &path = FakeEngine::Instance().processPath;
    // The terminator needs room too: the default path has 31 characters and fits 32 units. With 31
    // the buffer stays untouched and the returned 31 equals the size given, which signals the
    // failure.
    if (path.size() + 1 > units)
        return units;
    std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    return static_cast<DWORD>(path.size());
}

} // namespace

FakeEngine &FakeEngine::Instance() {
    static FakeEngine engine;
    return engine;
}

vip::EngineTable FakeEngine::Table(const char *missing) const {
    vip::EngineTable table = {&CreateBitmap,  &AssociateSurface, &DeleteSurface, &CreatePalette,
                              &DeletePalette, &ScreenSize,       &ProcessPath};
    // A std::string must not be built from null; an empty name matches no branch and leaves the
    // table whole.
    const std::string name = missing ? missing : "";
    if (name == "EngCreateBitmap")
        table.createBitmap = nullptr;
    else if (name == "EngAssociateSurface")
        table.associateSurface = nullptr;
    else if (name == "EngDeleteSurface")
        table.deleteSurface = nullptr;
    else if (name == "EngCreatePalette")
        table.createPalette = nullptr;
    else if (name == "EngDeletePalette")
        table.deletePalette = nullptr;
    return table;
}

void FakeEngine::Reset() {
    *this = FakeEngine();
}

} // namespace printertest

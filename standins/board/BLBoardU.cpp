// Stand-in of the closed board control: registers under the programmatic id the client checks.
// Its control behaviour is added where the client starts to host it.
#include "ComRegistration.h"

#include <windows.h>

namespace {
HMODULE thisModule = nullptr;
constexpr wchar_t kProgId[] = L"BLBoard2.BLBoard2Ctrl.1";
constexpr wchar_t kClassId[] = L"{5A1C3E10-7B0D-4F4B-9E61-0C2D6A3B7201}";
} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        thisModule = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() {
    return RegisterComServer(thisModule, kProgId, kClassId, L"Velmora stand-in whiteboard control");
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return UnregisterComServer(kProgId, kClassId);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID, REFIID, void **object) {
    if (object)
        *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return S_OK;
}

// Stand-in of the camera-control library (QuoltCAMControl.dll), test equipment (README.md): it
// answers which device is one of its cameras by an environment switch and journals every call to
// "QuoltCAMControl.journal" beside its own file.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

// Set by DllMain at process attach. While it is null, GetModuleFileNameW names the host program's
// file, and the journal would land beside that one.
HMODULE g_module = nullptr;

std::wstring JournalPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(g_module, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        // A result equal to the buffer size means the path was cut, so the buffer doubles, from
        // 260 to 520 characters at first, and the call is repeated.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return path.substr(0, slash == std::wstring::npos ? 0 : slash + 1) + L"QuoltCAMControl.journal";
}

void Journal(const std::string &line) {
    const std::wstring path = JournalPath();
    if (path.empty())
        return;
    // Append access puts each line at the end of the file, and the sharing flags let a test read
    // the journal meanwhile.
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string text = line + "\r\n";
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

// The device index the environment names as this library's camera, -1 for none.
int SwitchedDevice() {
    wchar_t value[16] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"VELMORA_QUOLTCAM_DEVICE", value, 16);
    // Zero covers an unset or empty variable. A value of 16 or more characters does not fit with
    // its terminator, and the call then returns the size it needs.
    if (n == 0 || n >= 16)
        return -1;
    wchar_t *end = nullptr;
    const long device = std::wcstol(value, &end, 10);
    // The whole value must be a number: "3" gives 3, while "3x" and "-2" give -1.
    return end != value && *end == L'\0' && device >= 0 ? static_cast<int>(device) : -1;
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        g_module = instance;
    return TRUE;
}

extern "C" BYTE __cdecl GETQUOLTCAM(int device) {
    // The sign check keeps a query for -1 from matching the -1 that stands for no camera.
    const BYTE answer = device >= 0 && device == SwitchedDevice() ? 1 : 0;
    Journal("GETQUOLTCAM " + std::to_string(device) + " " + std::to_string(answer));
    return answer;
}

extern "C" void __cdecl DELQUOLTCAM() {
    Journal("DELQUOLTCAM");
}

extern "C" void __cdecl MOVETOSCREEN(short camera, int x, int y, int width, int height) {
    Journal("MOVETOSCREEN " + std::to_string(camera) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
            std::to_string(width) + " " + std::to_string(height));
}

// A stand-in for the client's setup program, for the installer's tests. It appends its command
// line to the file named by VELMORA_STUB_RECORD and, as a setup would, copies itself into the
// folder VELMORA_STUB_INSTALL_DIR as the client program "Velmora.exe" and writes "Path" and
// "ProgramFolder" under HKCU "Software\BrenloSoft\" + VELMORA_STUB_PRODUCT. Its version
// resource carries STUB_VERSION (the same source also serves as an old installed client).
#include <windows.h>

#include <string>

namespace {
std::wstring Env(const wchar_t *name) {
    wchar_t buffer[1024] = {};
    const DWORD n = ::GetEnvironmentVariableW(name, buffer, 1024);
    return n > 0 && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    const std::wstring record = Env(L"VELMORA_STUB_RECORD");
    const std::wstring folder = Env(L"VELMORA_STUB_INSTALL_DIR");
    const std::wstring product = Env(L"VELMORA_STUB_PRODUCT");
    if (record.empty() || folder.empty() || product.empty())
        return 2;
    const HANDLE file = ::CreateFileW(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    const std::wstring line = std::wstring(::GetCommandLineW()) + L"\n";
    DWORD written = 0;
    ::WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
    ::CloseHandle(file);

    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring program = folder + L"\\Velmora.exe";
    if (!::CopyFileW(self, program.c_str(), FALSE))
        return 4;
    const std::wstring key = L"Software\\BrenloSoft\\" + product;
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Path", REG_SZ, program.c_str(),
                      static_cast<DWORD>((program.size() + 1) * sizeof(wchar_t)));
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"ProgramFolder", REG_SZ, folder.c_str(),
                      static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    return 0;
}

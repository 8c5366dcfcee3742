/*
 * Builds the path of the board's agenda cache folder below the system's temporary folder, without
 * creating it; an empty string means that the lookup failed.
 */
#include "net/ConnectionHost.h"

#include <vector>

std::wstring IConnectionHost::DefaultAgendaCacheFolder() {
    const DWORD n = ::GetTempPathW(0, nullptr);
    if (n == 0)
        return {};
    std::vector<wchar_t> buffer(n + 1, 0);
    const DWORD got = ::GetTempPathW(n + 1, buffer.data());
    if (got == 0 || got > n)
        return {};
    std::wstring folder(buffer.data(), got);
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    return folder + L"BLBoard\\Agenda";
}

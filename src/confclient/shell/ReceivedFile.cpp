#include "shell/ReceivedFile.h"

#include "shell/SafeFileName.h"

#include <string_view>

namespace {

// Enough for any folder a user keeps; beyond it the folder is taken as full.
constexpr unsigned kLastNumber = 9999;

bool SomethingIsThere(const std::wstring &path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

std::wstring NumberedFileName(const std::wstring &bareName, unsigned number) {
    // A leading dot starts the name, not an extension (".profile" -> ".profile (2)").
    const size_t dot = bareName.find_last_of(L'.');
    const size_t split = dot == std::wstring::npos || dot == 0 ? bareName.size() : dot;
    return bareName.substr(0, split) + L" (" + std::to_wstring(number) + L")" + bareName.substr(split);
}

ReceivedFile CreateReceivedFile(const std::wstring &folder, const std::wstring &name) {
    ReceivedFile made;
    const std::wstring bare = BareFileName(name);
    if (bare.empty()) {
        made.refusal = L"no file name";
    } else if (IsReservedDeviceName(bare)) {
        made.refusal = L"a device name";
    } else if (folder.empty()) {
        made.refusal = L"no folder to store it in";
    }
    if (made.refusal) {
        made.error = ERROR_INVALID_NAME;
        return made;
    }
    std::wstring base = folder;
    if (base.back() != L'\\' && base.back() != L'/')
        base += L'\\';
    for (unsigned number = 1; number <= kLastNumber; ++number) {
        made.path = base + (number == 1 ? bare : NumberedFileName(bare, number));
        // CREATE_NEW: the file is ours only when this call made it, so a file that appears
        // between a look and the creation is never replaced.
        made.file.Reset(::CreateFileW(made.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (made.file) {
            made.error = ERROR_SUCCESS;
            return made;
        }
        made.error = ::GetLastError();
        // A folder of that name gives "access denied" rather than "exists": taken all the same.
        if (made.error != ERROR_FILE_EXISTS && made.error != ERROR_ALREADY_EXISTS &&
            !SomethingIsThere(made.path))
            return made;
    }
    return made;
}

#include "printer/common/DebugLog.h"

#include <windows.h>

#include <cstdarg>

namespace vip {

void Log(const wchar_t *format, ...) {
    // wvsprintfW writes at most 1024 characters and its terminator.
    wchar_t line[1025];
    va_list args;
    va_start(args, format);
    ::wvsprintfW(line, format, args);
    va_end(args);
    ::OutputDebugStringW(line);
}

} // namespace vip

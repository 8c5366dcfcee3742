// The printer libraries' log: lines for a debugger attached to the spooler (OutputDebugStringW),
// the only output a library inside the spooler has. Formats as wsprintfW (%s is a wide text).
#pragma once

namespace vip {

void Log(const wchar_t *format, ...);

} // namespace vip

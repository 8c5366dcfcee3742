// What the virtual printer can do, as DrvDeviceCapabilities answers it.
#pragma once

#include <windows.h>

namespace vip {

// The answer to one capability; a null output only returns the count. Unknown capabilities
// answer GDI_ERROR (-1).
DWORD QueryDeviceCapability(WORD capability, void *output);

} // namespace vip

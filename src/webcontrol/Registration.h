// Self-registration of the web control library: its type library, the control class (ProgID,
// in-process server with apartment threading, miscellaneous status, toolbox bitmap, type
// library and version) and the property page. The control is never entered in the
// safe-for-scripting or safe-for-initializing categories: its safety is decided per page.
#pragma once

#include <windows.h>

namespace webctl {

HRESULT RegisterServer();
HRESULT UnregisterServer();

} // namespace webctl

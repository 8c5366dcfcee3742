// The lock that keeps the control to the service's own pages. The control is safe for scripting
// only on pages whose address is http or https on the deployment's service host (value
// "ServiceHost" under HKEY_LOCAL_MACHINE "Software\\BrenloSoft\\BLWebManager", which neither a
// page nor a user process can change; without it no page is trusted).
#pragma once

#include <oleidl.h>

#include <string>

namespace webctl {

// The address of the page that holds the control, as its site tells it: the display name of
// the container's moniker, else the location of the web browser the site serves; empty when
// the site tells neither.
std::wstring PageAddressOf(IOleClientSite *site);

// The deployment's service host; empty when not set.
std::wstring ServiceHost();

// True when the page of this site is one of the service's.
bool IsServicePage(const std::wstring &pageAddress);

} // namespace webctl

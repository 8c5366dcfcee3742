// The device mode each print job gets, from the page mode of the registry.
#pragma once

#include "printer/common/VipDevMode.h"
#include "printer/ui/Spooler.h"

namespace vip {

// The default device mode with a valid input merged into it (an invalid or missing input is
// ignored), at 300 dpi when the program is Acrobat or the page mode is a slide page (1) that
// fits the screen at one of the known heights, or a reduced page that keeps portrait (3).
void BuildJobDevMode(ISpooler &spooler, const DEVMODEW *input, VipDevMode &out);

} // namespace vip

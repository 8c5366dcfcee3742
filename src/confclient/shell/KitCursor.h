// The hand cursor of the bitmap buttons, made from built-in 32 by 32 masks with its hot spot at
// the finger tip (7, 1). Each button makes its own, so a button can tell that the current
// cursor is its own; the caller owns the cursor.
#pragma once

#include <windows.h>

HCURSOR CreateKitHandCursor();

// Included by the toolchain's winddi.h, not shipped with it; the printer graphics library uses
// nothing of Direct3D (see ddrawint.h beside this file).
#pragma once

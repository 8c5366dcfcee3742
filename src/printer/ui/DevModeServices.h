// The device mode services of the printer interface: conversion between device mode versions
// (DrvConvertDevMode) and the document's device mode without a property sheet
// (DrvDocumentPropertySheets without sheet information).
#pragma once

#include "printer/ui/PrinterUiDdi.h"

namespace vip {

// DrvConvertDevMode: mode 1 converts between versions, mode 2 to the 3.51 layout, mode 4 gives
// the default. *bytes is the output's size; it is set to what the mode needs. Failures set the
// last error (invalid parameter, or insufficient buffer with the needed size).
BOOL ConvertDevMode(const DEVMODEW *input, DEVMODEW *output, LONG *bytes, DWORD mode);

// The device mode service: -1 on a refused request, 1 when the output was written, and the
// device mode's size (224) when the caller asks for it.
LONG ServeDocumentDevMode(DOCUMENTPROPERTYHEADER *header);

} // namespace vip

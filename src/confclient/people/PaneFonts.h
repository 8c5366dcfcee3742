// Fonts the participant list, the room chat and the message window share: the main dialog's
// default font for their text fields, and fonts made from the language texts' face and sizes.
// User-interface thread only.
#pragma once

#include "classlib/Gdi.h"

#include <windows.h>

#include <initializer_list>

class IConfDlg;

namespace panefonts {

// Each control gets the main dialog's font (the session's default font, else the main window's);
// nothing changes while there is none.
void UseMainDialogFont(const IConfDlg *s, std::initializer_list<HWND> controls);

// The face of "IDS_DEFAULT_FONT" at the height the text of sizeKey names, of the given weight;
// empty when the session, the face or the height is missing.
classlib::UniqueFont MakeTextFont(const IConfDlg *s, const wchar_t *sizeKey, int weight);

} // namespace panefonts

/*
 * Supplies fonts for text fields in two ways: one passes an existing font to controls, which do
 * not come to own it, and the other creates a new font that its caller owns.
 */
#include "PaneFonts.h"

#include "session/IConfDlg.h"

#include <cwchar>
#include <string>

namespace panefonts {

void UseMainDialogFont(const IConfDlg *s, std::initializer_list<HWND> controls) {
    if (!s)
        return;
    // The session's default font, else the one the main window's controls were given.
    WPARAM font = reinterpret_cast<WPARAM>(s->defaultFont.Get());
    if (const HWND main = s->MainWindow(); !font && main)
        font = static_cast<WPARAM>(::SendMessageW(main, WM_GETFONT, 0, 0));
    if (!font)
        return;
    for (const HWND control : controls)
        if (control)
            ::SendMessageW(control, WM_SETFONT, font, FALSE);
}

classlib::UniqueFont MakeTextFont(const IConfDlg *s, const wchar_t *sizeKey, int weight) {
    if (!s)
        return classlib::UniqueFont();
    const std::wstring face = s->LoadText(L"IDS_DEFAULT_FONT");
    // Text without a leading number gives 0, which counts as no height; a negative value passes,
    // and CreateFontW reads -12 as a character height of 12.
    const int height = _wtoi(s->LoadText(sizeKey).c_str());
    if (face.empty() || height == 0)
        return classlib::UniqueFont();
    return classlib::UniqueFont(::CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                              0, 0, 0, 0, face.c_str()));
}

} // namespace panefonts

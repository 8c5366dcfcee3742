// The text of every skinned dialog: a static control with its own colours, font and
// transparency, and a word-wrapping setter. The parent passes WM_CTLCOLORSTATIC to
// classlib::ReflectChildMessage. Owned by its dialog; UI thread.
#pragma once

#include "classlib/Gdi.h"
#include "classlib/SubclassWnd.h"

#include <string>

class CBLStatic : public classlib::CSubclassWnd {
public:
    CBLStatic();
    ~CBLStatic() override = default;

    void SetTextColor(COLORREF color);
    // Also replaces the background brush by a solid brush of the colour.
    void SetBkColor(COLORREF color);
    // TRANSPARENT (1) also replaces the brush by the null brush.
    void SetBkMode(int mode);
    void SetColors(COLORREF text, COLORREF background, int mode);
    // Weight = the code rounded down to a hundred; of the rest, 2 italic, 4 underline, 8 strike-out.
    void SetFont(int height, const wchar_t *face, int weightCode);
    void SetFontWeight(int height, const wchar_t *face, int weight, int unused);
    // Shows the text as it is: every '&' is doubled so it is no mnemonic prefix.
    void SetText(const wchar_t *text);
    // Breaks the text into lines at spaces to fit the client width, in the control's font.
    void SetWrappedText(const wchar_t *text);
    // Redraws the parent under this control, so a transparent static shows the parent's background.
    void RedrawParentArea() const;
    HBRUSH CtlColor(HDC dc) const;

    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

    // The wrapping rule on its own: lines of the text no wider than the width by the measure.
    template <typename Measure>
    static std::wstring WrapText(const std::wstring &text, int width, Measure measure);

private:
    void ApplyFont(HFONT font);

    int bkMode = OPAQUE;
    HBRUSH bkBrush = nullptr; // the stock null brush or solidBrush
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(0xFF, 0xFF, 0xFF);
    classlib::UniqueFont font;
    classlib::UniqueBrush solidBrush;
};

template <typename Measure>
std::wstring CBLStatic::WrapText(const std::wstring &text, int width, Measure measure) {
    std::wstring result;
    std::wstring line;
    std::wstring rest = text;
    while (!rest.empty()) {
        const size_t space = rest.find(L' ');
        std::wstring word = rest.substr(0, space);
        if (measure(line + word) > width) {
            if (line.empty()) {
                // A word wider than the line stands alone; it is not cut.
                line = word;
                rest.erase(0, word.size());
            }
            result += line;
            result += L"\n";
            rest.erase(0, rest.find_first_not_of(L' ') == std::wstring::npos ? rest.size()
                                                                             : rest.find_first_not_of(L' '));
            line.clear();
        } else {
            word += L' ';
            line += word;
            if (rest.size() <= word.size()) {
                result += line;
                break;
            }
            rest.erase(0, word.size());
        }
    }
    return result;
}

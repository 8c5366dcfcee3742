#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>

#include <string>

// The printed-document window (template 11051).
class CVirtualPrinterDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 11051;
    explicit CVirtualPrinterDlg(classlib::CWnd *owner);

    // Reads "BoardOpen_PreviewPos" ("%d,%d,%d,%d": left, top, right, bottom) of the application
    // key and keeps it inside the work area. FALSE, rect unchanged, when there is none.
    BOOL LoadWindowRect(RECT *rect);
    static void ClampToWorkArea(RECT &rect, const RECT &workArea);
    void SetPageScroll(BOOL range, long value);
    void UpdateDocPageLabel(long page, long pages, long document, long documents, BOOL converting,
                            short rotationLock);

    BOOL hide = FALSE;
    BOOL scrollRange = FALSE;
    long scrollValue = 0;
    long page = 0, pages = 0, document = 0, documents = 0;
    std::wstring appKey; // "Software\\BrenloSoft\\<application>"
};

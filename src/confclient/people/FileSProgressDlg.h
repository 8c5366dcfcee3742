// The bar laid over the messenger's button row while a file goes to or comes from the peer
// (template 382): the file name under a bar that counts the bytes. User-interface thread.
#pragma once

#include "shell/BLPictureEx.h"
#include "shell/BLProgress.h"

#include "classlib/Dialog.h"
#include "classlib/Gdi.h"

#include <windows.h>

#include <cstdint>
#include <string>

class CFileSProgressDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 382;
    static constexpr int kNameControl = 1075, kBarControl = 382;
    // The width the messenger keeps free for the bar beside its buttons.
    static constexpr int kBarBackWidth = 100;

    explicit CFileSProgressDlg(classlib::CWnd *parent);

    // The background picture (skin file, else the library's) gives the bar its size; without
    // one the bar is not set up (FALSE).
    BOOL OnInitDialog() override;

    // The label's font; the bar at (8, 13) of (width + 1) x (height + 3), the label below it.
    void SetLayout(const std::wstring &fontFace, int fontHeight, int width, int height);
    // A total of 0 counts as one block; a name over 14 characters shows its first 12 and "...".
    void Begin(uint32_t totalBytes, const std::wstring &fileName);
    // Before Begin the offset is kept as the bytes already there; after it the bytes count.
    void AddProgress(uint32_t offset, uint32_t bytes);

    int64_t total = -1;
    uint32_t startOffset = 0, done = 0;
    int range = 100;
    std::wstring shownName;
    CBLPictureEx background;
    // The template's progress control, painted as a dark blue gradient with its percentage.
    CProgressCtrlX bar;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    // The bar's range and position from the bytes counted so far.
    void ShowPosition();

    classlib::UniqueFont font;
};

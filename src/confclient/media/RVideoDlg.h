// The receive window of one video pane of the video view. User-interface thread.
#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>
#include <string>

// Posted by a pane to itself so that its control is re-fitted after the layout has settled.
constexpr UINT WM_VIDEO_REFIT = WM_APP + 1;

class CRVideoDlg : public classlib::CDialog {
public:
    explicit CRVideoDlg(classlib::CWnd *parent) : CDialog(0, parent) {}
    // Re-fits the receive control in its window. The pane hosts no receive control yet: it says
    // so and nothing moves.
    void RefitControl();
    // Posts WM_VIDEO_REFIT to itself; without a window the refit runs at once.
    void PostRefit(WPARAM wParam);
    // Counts a received video packet; the result the pane's decoder gave (0 with none).
    BOOL OnVideoData(const BYTE *data, UINT length);

    uint16_t channel = 0xFFFF;
    std::wstring caption;
    BOOL noVideo = FALSE;
    unsigned long packets = 0;
};

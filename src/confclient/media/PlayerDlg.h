// The player of recorded conferences (template 388, child of the room frame).
#pragma once

#include "classlib/Dialog.h"

#include <cstdint>

class CPlayerDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 388;
    explicit CPlayerDlg(classlib::CWnd *roomFrame) : CDialog(kTemplate, roomFrame) {}

    // The play and pause buttons and the state text (0, 1, 2).
    void SetPlayState(BOOL playing, int state);
    // The shown position becomes milliseconds / 1000 when a time field changed.
    void UpdatePlayTime(DWORD milliseconds);

    uint32_t totalSeconds = 0;
    uint32_t shownSeconds = 0;
    BOOL playing = FALSE;
    int playState = 0;
};

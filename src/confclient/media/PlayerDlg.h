// The player of recorded conferences (template 388, child of the room frame): the play state,
// the time of the recording and the seeks. User-interface thread; every method is safe while
// the window does not exist. The record playback itself is the connection's; while it has no
// playback the seeks only move the shown position and log that nothing plays.
#pragma once

#include "classlib/Dialog.h"

#include <cstdint>
#include <string>

class CPlayerDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 388;
    explicit CPlayerDlg(classlib::CWnd *roomFrame) : CDialog(kTemplate, roomFrame) {}

    // The player's background picture. Not built yet: it says so and the window keeps its
    // template's look.
    void LoadBackground();
    // Opens a conference record file; nothing the session reads comes back.
    void OpenFile(const std::wstring &path);
    // Backward: position - 10 s, or 0 below 11 s; forward: position + 10 s, at most total - 1.
    void SeekStep(BOOL backward);
    // Nothing while a seek runs; while paused only the remembered position and the shown time
    // change; otherwise the playback moves.
    void SeekTo(UINT seconds);
    // Keeps the play state (0, 1, 2) for the play and pause buttons and the state text, which
    // are not built yet: it says so.
    void SetPlayState(BOOL playing, int state);
    // The shown position becomes milliseconds / 1000 when a time field changed.
    void UpdatePlayTime(DWORD milliseconds);

    uint32_t totalSeconds = 0;
    uint32_t shownSeconds = 0;
    uint32_t rememberedSeconds = 0;
    BOOL playing = FALSE;
    BOOL paused = FALSE;
    BOOL seeking = FALSE;
    int playState = 0;
    std::wstring filePath;
};

// The player's conversion of a playback into a WMV or MP4 file.
#pragma once

#include <windows.h>

// The player's conversion of a playback into a file.
class CConvert {
public:
    BOOL IsRunning() const { return running; }
    void StopRecording() { running = FALSE; }
    void SetConverting(BOOL on) { running = on; }
    BOOL running = FALSE;
};

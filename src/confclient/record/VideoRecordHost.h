// What the record keeper needs of the session to start a local video recording: the capture
// area and quality from the room's options and windows, the window that handles the recorders'
// events, and whether an MP4 recorder streams the server's recording.
// User-interface thread.
#pragma once

#include "record/MP4File.h"

#include <windows.h>

class IVideoRecordHost {
public:
    struct Setup {
        HWND captureWindow = nullptr; // the room frame
        HWND eventWindow = nullptr;   // the main window, the only handler of WM_RECORD_EVENT
        int quality = 0;              // option bits 14..17
        WORD area = 0;                // option bits 18..21: 0 the room frame, 1 and 2 a monitor
        int width = 0, height = 0, x = 0, y = 0;
    };
    // FALSE when there is no room frame to record.
    virtual BOOL GetVideoRecordSetup(Setup &out) = 0;
    // The server's MP4 recording runs or was asked for: an MP4 recorder started now streams.
    virtual BOOL IsServerMp4Recording() = 0;
    // The voice engine hands its blocks for recording (TRUE) or stops (FALSE).
    virtual void SetVoiceRecordFlag(BOOL on) = 0;
    // A playback ended or was stopped: a conversion that recorded it ends with it.
    virtual void OnPlaybackEnded() = 0;

protected:
    ~IVideoRecordHost() = default;
};

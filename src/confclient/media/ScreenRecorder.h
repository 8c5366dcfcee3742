// The local WMV recorder.
#pragma once

#include <windows.h>

// The local WMV recorder and the MP4 recorder: the session only starts and deletes them.
class CScreenRecorder {
public:
    CScreenRecorder() = default;
    virtual ~CScreenRecorder() = default;
    virtual BOOL Start(const wchar_t *path, HWND roomFrame, HWND captureWindow, int quality, int width,
                       int height, int x, int y, int area, int speedExponent);
    BOOL recording = FALSE;
};

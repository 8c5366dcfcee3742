// Captures the desktop and sends it as video to terminal participants.
#pragma once

#include "classlib/Wnd.h"

#include <windows.h>

// Sends the desktop as video to terminal participants.
class DesktopVideoSender {
public:
    explicit DesktopVideoSender(classlib::CWnd *owner) : owner(owner) {}
    ~DesktopVideoSender() { Stop(); }
    DesktopVideoSender(const DesktopVideoSender &) = delete;
    DesktopVideoSender &operator=(const DesktopVideoSender &) = delete;

    BOOL Start(int preset, BOOL terminals3to5);
    void Stop() { running = FALSE; }
    // Records an error when the encoder is not open.
    BOOL ForceKeyFrame();
    BOOL OpenEncoder(int preset, BOOL compatible);

    classlib::CWnd *owner;
    BOOL running = FALSE;
    BOOL encoderOpen = FALSE;
    int preset = 0;
};

#include "DesktopVideoSender.h"

#include "shell/ClientLog.h"

BOOL DesktopVideoSender::Start(int quality, BOOL terminals3to5) {
    preset = quality;
    // Without an encoder there is nothing to send.
    running = OpenEncoder(quality, terminals3to5);
    return running;
}

BOOL DesktopVideoSender::ForceKeyFrame() {
    if (!encoderOpen) {
        AddLog(LOG_ERROR, L"[DesktopVideoSender] key frame asked with no encoder open");
        return FALSE;
    }
    return TRUE;
}

BOOL DesktopVideoSender::OpenEncoder(int quality, BOOL compatible) {
    preset = quality;
    // The desktop video encoder is not part of this program.
    AddLog(LOG_ERROR, L"[DesktopVideoSender] no encoder available (preset %d%s)", quality,
           compatible ? L", compatible" : L"");
    encoderOpen = FALSE;
    return FALSE;
}

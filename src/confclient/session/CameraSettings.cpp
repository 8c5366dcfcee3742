// The local camera's capture size, frame rates and the second camera's format: kept in the
// session, saved under the program's key, and handed to the video windows when they exist.
#include "IConfDlg.h"

#include "net/RegistryHelpers.h"
#include "shell/ClientLog.h"

void IConfDlg::CaptureSizeIndexToSize(SIZE *size, int index) {
    if (!size)
        return;
    switch (index) {
    case 2:
        *size = SIZE{320, 240};
        break;
    case 3:
        *size = SIZE{640, 480};
        break;
    case 4:
        *size = SIZE{720, 480};
        break;
    case 5:
        *size = SIZE{1280, 720};
        break;
    case 6:
        *size = SIZE{1920, 1080};
        break;
    default:
        break; // any other index leaves the size as it was
    }
}

void IConfDlg::SetCaptureSize(int index, BOOL noSave) {
    captureSize = static_cast<uint32_t>(index);
    if (!noSave)
        WriteRegDword(HKEY_CURRENT_USER, AppRegistryKey().c_str(), L"CaptureSize", captureSize);
    AddLog(LOG_INFO, L"[SetCaptureSize] %d", index);
}

void IConfDlg::SetSecondVideoCaptureSize(int index) {
    captureSizeSecond = static_cast<uint32_t>(index);
    WriteRegDword(HKEY_CURRENT_USER, AppRegistryKey().c_str(), L"CaptureSizeSecondVideo", captureSizeSecond);
    SIZE size{static_cast<LONG>(secondWidth), static_cast<LONG>(secondHeight)};
    CaptureSizeIndexToSize(&size, index);
    secondWidth = static_cast<uint32_t>(size.cx);
    secondHeight = static_cast<uint32_t>(size.cy);
}

void IConfDlg::SetFramerate(BOOL noSave, WORD fps, int) {
    if (IsDocumentRoom())
        return;
    framerate = fps;
    if (!noSave) {
        frameRateSetting = fps;
        WriteRegDword(HKEY_CURRENT_USER, AppRegistryKey().c_str(), L"Framerate", fps);
    }
}

void IConfDlg::SetSecondVideoFormat(BOOL noSave, int width, int height, int fps, WORD bitrateIndex) {
    if (IsDocumentRoom())
        return;
    // Zero (or 0xFFFF for the index) keeps the stored value; an index above 3 keeps it too.
    if (width != 0)
        secondWidth = static_cast<uint32_t>(width);
    if (height != 0)
        secondHeight = static_cast<uint32_t>(height);
    if (fps != 0)
        framerateSecond = static_cast<uint16_t>(fps);
    if (bitrateIndex != 0xFFFF && bitrateIndex <= 3)
        secondBitrateIndex = bitrateIndex;
    if (!noSave) {
        const std::wstring key = AppRegistryKey();
        WriteRegDword(HKEY_CURRENT_USER, key.c_str(), L"FramerateSecondVideo", framerateSecond);
        WriteRegDword(HKEY_CURRENT_USER, key.c_str(), L"BitrateIndex_SecondVideo", secondBitrateIndex);
    }
}

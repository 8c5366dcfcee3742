// The lobby whiteboard of the main dialog (control 1023): converts lobby agenda documents and
// printed jobs while no room is open. The control wrapper of the board is joined here; until it
// is, every call answers with the failure value, as a wrapper of a control that did not
// create does, and logs.
#pragma once

#include <windows.h>

#include <string>

class CLobbyBoard {
public:
    void Initialize(long owner, long hwnd, long lobby, const std::wstring &appName);
    void SetOptions(long options);
    void SetViewRect(long *result, long x, long y, long cx, long cy, long flags, short mode);
    BOOL CopyLobbyAgenda(const std::wstring &confCode, const std::wstring &path);
    BOOL OpenPrintJob(const COPYDATASTRUCT *data);
    void EndPrintView(BOOL accept);
    void SetPptSlideShow(BOOL on);
    void SetHwpAutomation(BOOL on, int mode);
    void SetEditPreview(BOOL on);

    static constexpr int kControlId = 1023;
};

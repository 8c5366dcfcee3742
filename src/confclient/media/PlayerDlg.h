// The player of recorded conferences (template 388, child of the room frame): opens a record
// file through the connection object, shows its length and play time, pauses, stops, changes
// the speed and seeks (arrow keys: 10 s back or on). User-interface thread; every method is
// safe while the window does not exist. The play time arrives posted from the playback timer's
// thread (WM_PLAY_TIME to the main dialog, which calls UpdatePlayTime).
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
    // Opens a conference record file and plays it; a refusal is shown with its text.
    void OpenFile(const std::wstring &path);
    // Backward: position - 10 s, or 0 below 11 s; forward: position + 10 s, at most total - 1.
    void SeekStep(BOOL backward);
    // Nothing while a seek runs; while paused only the remembered position and the shown time
    // change; otherwise the playback moves.
    void SeekTo(UINT seconds);
    // Play and pause buttons and the state indicators: (TRUE, 0) playing, (FALSE, 1) paused,
    // (FALSE, 2) stopped.
    void SetPlayState(BOOL playing, int state);
    // The shown position becomes milliseconds / 1000 when a time field changed.
    void UpdatePlayTime(DWORD milliseconds);
    // The recording's length, shown as hours, minutes and seconds.
    void SetTotalLength(uint32_t seconds);
    // The program of another product of the family that plays its recordings: "<name>.exe" in
    // the folder registered for it ("ProgramFolder" under its key), when it exists; else empty.
    static std::wstring OtherProductProgram(const std::wstring &productName);
    // Windows 6 or later with a screen of fewer than 32 bits per pixel.
    static BOOL RefusesScreenDepth();
    // The text of a refused open (4036, 4037, 4055 or another result).
    std::wstring OpenErrorText(uint32_t result, const std::wstring &productName) const;

    uint32_t totalSeconds = 0;
    uint32_t shownSeconds = 0;
    uint32_t rememberedSeconds = 0;
    BOOL playing = FALSE;
    BOOL paused = FALSE;
    BOOL seeking = FALSE;
    int playState = 0;
    int speedExponent = 0;
    std::wstring filePath;
    std::wstring title;

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG *msg) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void OnCommand(UINT id);
    void SetText(int id, const std::wstring &text);
    void Show(int id, bool show);
};

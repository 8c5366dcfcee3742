#include "PlayerDlg.h"

#include "classlib/Format.h"
#include "shell/ClientLog.h"

void CPlayerDlg::LoadBackground() {
    LogNotAvailable(L"CPlayerDlg::LoadBackground", L"the player's background picture is not built yet");
}

void CPlayerDlg::OpenFile(const std::wstring &path) {
    filePath = path;
    AddLog(LOG_ERROR, L"[CPlayerDlg] no record playback to open %s", path.c_str());
}

void CPlayerDlg::SeekStep(BOOL backward) {
    UINT target;
    if (backward)
        target = shownSeconds < 11 ? 0 : shownSeconds - 10;
    else
        target = totalSeconds == 0
                     ? shownSeconds + 10
                     : (shownSeconds + 10 < totalSeconds ? shownSeconds + 10 : totalSeconds - 1);
    SeekTo(target);
}

void CPlayerDlg::SeekTo(UINT seconds) {
    if (seeking)
        return;
    rememberedSeconds = seconds;
    shownSeconds = seconds;
    if (paused)
        return;
    AddLog(LOG_ERROR, L"[CPlayerDlg] no record playback to move to %u s", seconds);
}

void CPlayerDlg::SetPlayState(BOOL isPlaying, int state) {
    playing = isPlaying;
    playState = state;
    LogNotAvailable(L"CPlayerDlg::SetPlayState",
                    classlib::Format(L"the play buttons and state text (state %d) are not built yet", state));
}

void CPlayerDlg::UpdatePlayTime(DWORD milliseconds) {
    shownSeconds = milliseconds / 1000;
}

#include "PlayerDlg.h"

void CPlayerDlg::SetPlayState(BOOL isPlaying, int state) {
    playing = isPlaying;
    playState = state;
}

void CPlayerDlg::UpdatePlayTime(DWORD milliseconds) {
    shownSeconds = milliseconds / 1000;
}

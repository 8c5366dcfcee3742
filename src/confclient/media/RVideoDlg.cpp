#include "RVideoDlg.h"

#include "shell/ClientLog.h"

void CRVideoDlg::RefitControl() {
    LogNotAvailable(L"CRVideoDlg::RefitControl", L"the pane's receive control is not built yet");
}

void CRVideoDlg::PostRefit(WPARAM wParam) {
    // The refit runs later, after the layout that asked for it has settled.
    if (m_hWnd)
        ::PostMessageW(m_hWnd, WM_VIDEO_REFIT, wParam, 0);
    else
        RefitControl();
}

BOOL CRVideoDlg::OnVideoData(const BYTE *data, UINT length) {
    if (!data || length == 0)
        return FALSE;
    ++packets;
    // No decoder is hosted in the pane: nothing is taken as a key frame.
    return FALSE;
}

// CFileUploadStateDlg: the strip that shows a whiteboard document transfer (upload or download
// between the board control and the server): the state, a percentage bar, the remaining time
// with the rate, and Cancel for uploads. The room frame makes one for the room board (a child of
// the room main view), the main dialog one for the lobby board (a top-level popup), both from the
// board's transfer events; each owner destroys and deletes it. UI thread.
#pragma once

#include "shell/BLProgress.h"
#include "shell/BLStatic.h"
#include "shell/BLToolTipCtrl.h"
#include "shell/HBitmapButton.h"

#include "classlib/Dialog.h"
#include "classlib/Gdi.h"

#include <windows.h>

#include <cstdint>
#include <string>

class CBLBoard2;

class CFileUploadStateDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 453;
    static constexpr UINT kCancel = 1419, kTimeText = 1417, kStateText = 1420, kBar = 1418;
    // Each block crosses the wire with this many bytes of framing besides its own.
    static constexpr uint64_t kBlockOverhead = 48;

    // The clock of every strip (milliseconds); tests put their own in place, null restores it.
    using TickSource = DWORD (*)();
    static void SetTickSource(TickSource source);

    // ownerKind 0: the room board's strip; otherwise the lobby board's.
    CFileUploadStateDlg(int ownerKind, BOOL download, classlib::CWnd *parent);

    // A transfer of totalBytes begins: counts cleared, the clock starts. A negative total from
    // the board counts as 0 (no percentage is shown then).
    void Begin(long totalBytes);
    // File index of count: "title (index/count)"; the first file of an upload enables Cancel.
    void SetFileCount(long index, long count);
    // The lobby's upload is done: only "IDS_BOARD_LOBBY_UPLOAD" stays.
    void ShowLobbyUpload();
    // The board converts a printed document: done of total pages.
    void ShowPrinterConvert(long done, long total);
    // WM_TRANSFER_PROGRESS: another block of that many bytes went.
    void OnProgress(uint64_t blockBytes);

    // The time label's text for these values, as OnProgress shows it.
    std::wstring TimeLabel(double elapsedSeconds) const;

    int ownerKind;
    BOOL download;
    uint32_t total = 0;
    uint64_t done = 0;
    uint64_t wireBytes = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG *msg) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    CBLBoard2 *Board() const;
    void OnSize(int cx);
    void OnPaint();
    std::wstring Text(const wchar_t *key) const;

    CHBitmapButton cancelButton;
    CBLStatic timeText;
    CBLStatic stateText;
    CProgressCtrlX bar;
    DWORD startTick = 0;
    DWORD lastUpdateTick = 0;
    std::wstring remainText, hourText, minuteText, secondText, bandwidthText;
    std::wstring title;
    classlib::UniqueBrush whiteBrush;
    CBLToolTipCtrl toolTip;
};

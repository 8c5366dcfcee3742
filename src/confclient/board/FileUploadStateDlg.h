#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>

#include <string>

// The lobby's file-upload progress window (template 453).
class CFileUploadStateDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 453;
    CFileUploadStateDlg(int ownerKind, BOOL download, classlib::CWnd *owner);

    void Begin(long totalBytes);
    void SetFileCount(long index, long count);
    void ShowPrinterConvert(long done, long total);
    // Shows "IDS_BOARD_LOBBY_UPLOAD" as the label.
    void ShowLobbyUpload();
    // Message 2032: bytes done.
    void OnProgress(WPARAM bytesDone);
    // The label the window shows now.
    std::wstring Label() const { return label; }

    int ownerKind;
    BOOL download;
    long total = 0;
    long done = 0;
    long fileIndex = 0;
    long fileCount = 0;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void ShowLabel();
    std::wstring label;
};

// The program's main window and the owner of the session: a dialog that is never seen (moved off
// screen, hidden, a tool window with no taskbar button). It starts the session, routes every
// message that reaches the main window to the session or the room window that handles it, hosts
// the lobby whiteboard, and shuts the session down. The application builds it on its stack and
// runs it modally; its modal loop is the program's main loop. User-interface thread.
#pragma once

#include "session/IConfDlg.h"
#include "board/BLBoard2.h"

#include "classlib/Dialog.h"

#include <string>

class CConfClientDlg : public classlib::CDialog, public IConfDlg, public CBLBoard2Events {
public:
    explicit CConfClientDlg(classlib::CWnd *parent = nullptr);
    ~CConfClientDlg() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG *msg) override;
    void InitLobbyBoard() override;
    CBLBoard2 *LobbyBoard() override { return &lobbyBoard; }

    void OnQuitRoom();
    void OnRecordEvent(WPARAM code);
    void OnClientDisconnect(WPARAM cleanup, LPARAM reason);
    LRESULT OnWebEvent(WPARAM code, LPARAM value);
    BOOL OnCopyData(HWND sender, const COPYDATASTRUCT *data);
    // The copy and routing of every code but the print jobs.
    BOOL RouteCopyData(ULONG_PTR code, const COPYDATASTRUCT *data);
    // A job record (4124 from outside, 4134 from the pipe thread) to the room's board or the
    // lobby's; FALSE when refused.
    BOOL OpenPrintJob(ULONG_PTR code, const COPYDATASTRUCT *data);
    // WM_PRINT_JOB_READY: takes the record the pipe thread left and opens it.
    void OnPrintJobReady();
    void OnTimer(UINT_PTR id);
    LRESULT OnControlAgent(WPARAM wParam, LPARAM lParam);
    // The panel's VIEW and DESKTOP requests, and its camera input.
    void OnPanelView(LPARAM view);
    void OnPanelCameraInput();
    // 0 outside a full-screen room; 1 when an edit window of the room frame has the focus; else 2.
    int GetFocusState() const;

    // Ends every other process of this program's own file; -1 when no snapshot can be taken,
    // 0 when the first process cannot be read, a system error code when an end fails, else 1.
    static int KillOtherInstances(const std::wstring &appName, DWORD ownProcessId);
    static int KillInstancesOf(const std::wstring &programPath, DWORD ownProcessId);
    // A program named by a recorded conference is started at exit only under these rules.
    static bool IsBareProgramName(const std::wstring &name);
    static BOOL StartOtherProgram(const std::wstring &name, const std::wstring &arguments);

    // The lobby board's events (control 1023).
    void OnBoardSendData(long length, const void *data) override;
    void OnBoardUploadComplete() override;
    void OnBoardError(short code) override;
    void OnBoardTransferStart(BOOL download) override;
    void OnBoardTransferEnd() override;
    void OnBoardTransferSize(long total) override;
    void OnBoardTransferFile(long index, long count) override;
    void OnBoardTransferProgress(long done) override;
    void OnBoardPrintScroll(BOOL range, long value) override;
    void OnBoardPrintViewOpen(short status) override;
    void OnBoardPrintState(BOOL converting, long a, long b, long c, long d, BOOL e, short f) override;
    void OnBoardGetText(const std::wstring &key, const classlib::EventTextBuffer &text) override;
    // The text the board's GetText event answers with: the key's text, empty for an empty key.
    std::wstring BoardText(const std::wstring &key) const;
    void OnCopyLobbyAgenda(WPARAM slideShow);
    void CopyLobbyAgenda(const std::wstring &confCode, const std::wstring &path);
    // The agenda the page names must be a file on a local drive: no folder, device, pipe or share
    // of another host.
    static bool IsLocalRegularFile(const std::wstring &path);
    // The printed-document window of the lobby goes; a room frame's is only forgotten.
    void DestroyLobbyPrintView();
    static const wchar_t *BoardErrorKey(short code);

    static constexpr UINT kLobbyBoardId = 1023;
    CBLBoard2 lobbyBoard;
    BOOL boardErrorShown = FALSE;
    HCURSOR handCursor = nullptr;
    HICON appIcon = nullptr;
    UINT controlAgentMessage = 0;

    // The copy of a text handed to a page command: byte count and the terminated copy.
    struct CopyDataText {
        uint32_t bytes;
        const wchar_t *text;
    };

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    void PostNcDestroy() override;

private:
    void OnPaint();
    void StartLog();
    void LoadTextTable();
    void RestoreDefaultPrinter();
    bool ownsLog = false;
};

// The hidden main window until the session host replaces it: it takes the application title so
// a second start and the web control find it, loads the text table, starts the log, shows a
// pending start-up problem, logs each WM_COPYDATA it receives, and ends on WM_CLOSE or
// WM_CLIENT_EXIT. Built on the application's stack and run modally.
#pragma once

#include "classlib/Dialog.h"
#include "session/LanguageTextTable.h"

#include <memory>
#include <string>

class CConfClientApp;
class ClientLog;

class CStartupDlg : public classlib::CDialog {
public:
    explicit CStartupDlg(CConfClientApp &app);
    ~CStartupDlg() override;

    BOOL OnInitDialog() override;

    std::wstring programFolder;
    std::wstring commandLine;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void LoadTextTable();
    void StartLog();

    CConfClientApp &app;
    LanguageTextTable textTable;
    std::unique_ptr<ClientLog> log;
};

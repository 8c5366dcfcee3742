/*
 * Gives board calls fixed answers and keeps no state, so they may come in any order. The agenda
 * copy and the print job log an error and return FALSE, and the view switches do nothing.
 */
#include "LobbyBoard.h"

#include "shell/ClientLog.h"

void CLobbyBoard::Initialize(long, long, long lobby, const std::wstring &appName) {
    AddLog(LOG_DEBUG, L"[LobbyBoard] Initialize lobby %ld for %s", lobby, appName.c_str());
}

void CLobbyBoard::SetOptions(long options) {
    AddLog(LOG_DEBUG, L"[LobbyBoard] SetOptions 0x%lx", options);
}

void CLobbyBoard::SetViewRect(long *result, long, long, long, long, long, short) {
    // The caller may pass no result; otherwise it reads 0.
    if (result)
        *result = 0;
}

BOOL CLobbyBoard::CopyLobbyAgenda(const std::wstring &confCode, const std::wstring &) {
    AddLog(LOG_ERROR, L"[LobbyBoard] no board control to copy the agenda of %s", confCode.c_str());
    return FALSE;
}

BOOL CLobbyBoard::OpenPrintJob(const COPYDATASTRUCT *data) {
    // A null job is logged as 0 bytes.
    AddLog(LOG_ERROR, L"[LobbyBoard] no board control for the print job of %lu bytes",
           data ? static_cast<unsigned long>(data->cbData) : 0ul);
    return FALSE;
}

void CLobbyBoard::EndPrintView(BOOL) {}
void CLobbyBoard::SetPptSlideShow(BOOL) {}
void CLobbyBoard::SetHwpAutomation(BOOL, int) {}
void CLobbyBoard::SetEditPreview(BOOL) {}

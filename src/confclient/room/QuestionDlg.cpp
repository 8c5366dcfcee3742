#include "QuestionDlg.h"

#include "session/IConfDlg.h"
#include "shell/ClientLog.h"

#include "classlib/Format.h"

CQuestionDlg::CQuestionDlg(classlib::CWnd *roomFrame) : CVLConfDialog(kTemplate, roomFrame) {}

BOOL CQuestionDlg::Create() {
    if (m_hWnd)
        return TRUE;
    if (!CDialog::Create()) {
        AddLog(LOG_ERROR, L"[CQuestionDlg] the question pane could not be created (%lu)", ::GetLastError());
        return FALSE;
    }
    return TRUE;
}

std::wstring CQuestionDlg::QuestionPageUrl(const std::wstring &host, const std::wstring &path,
                                           const std::wstring &confCode, BOOL chief) {
    return classlib::Format(L"http://%s%s?confcode=%s&auth=%d", host.c_str(), path.c_str(), confCode.c_str(),
                            chief ? 1 : 0);
}

void CQuestionDlg::Navigate() {
    const IConfDlg *s = g_pConfDlg;
    if (!s || s->playerMode)
        return;
    const std::u16string code16 = s->currentConf.Text(S_CONFINFOEX::kConfCode, S_CONFINFOEX::kCodeUnits);
    const std::wstring code(code16.begin(), code16.end());
    const BOOL chief = s->myChannel != -1 && s->myChannel == s->chiefChannel;
    lastUrl = QuestionPageUrl(s->webPageHost, s->webPageUrls[4], code, chief);
    LogNotAvailable(L"CQuestionDlg::Navigate", L"the question page's browser is not built yet: " + lastUrl);
}

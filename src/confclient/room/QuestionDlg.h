// The question pane of the room (template 510, child of the room frame): the conference's
// question page in the web browser control 1020, shown only in the question view mode. Created
// by the session when the room offers questions; user-interface thread.
#pragma once

#include "room/RoomResourceIds.h"
#include "shell/VLConfDialog.h"

#include "classlib/WebBrowser.h"

#include <string>

class CQuestionDlg : public CVLConfDialog {
public:
    static constexpr UINT kTemplate = IDD_QUESTION;
    static constexpr int kQuestionViewMode = 3;
    explicit CQuestionDlg(classlib::CWnd *roomFrame);

    BOOL Create();
    BOOL OnInitDialog() override;
    // Unless in player mode, loads the question page of the current conference (the address
    // the page set as its type-4 page) with the conference code and whether the own user is
    // the chief.
    void Navigate();
    // The page's address; the conference code is URL-encoded, as it comes from the server.
    static std::wstring QuestionPageUrl(const std::wstring &host, const std::wstring &path,
                                        const std::wstring &confCode, BOOL chief);
    static std::wstring UrlEncode(const std::wstring &text);
    // Shown in the question view mode only, unless another user's docked desktop share keeps it.
    void UpdateVisibility(int viewMode);
    void PlaceWindow(int x, int y, int cx, int cy, UINT flags);

    std::wstring lastUrl;
    classlib::CWebBrowser browser;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    // Another user's desktop share is docked in the frame.
    static bool OtherShareDocked();
};

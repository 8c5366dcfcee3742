// The question pane of the room (template 510, child of the room frame): the conference's
// question page in a browser control. Created by the session when the room offers questions.
// User-interface thread.
#pragma once

#include "room/RoomResourceIds.h"
#include "shell/VLConfDialog.h"

#include <string>

class CQuestionDlg : public CVLConfDialog {
public:
    static constexpr UINT kTemplate = IDD_QUESTION;
    explicit CQuestionDlg(classlib::CWnd *roomFrame);

    BOOL Create();
    // Unless in player mode, loads the question page of the current conference (the address
    // the page set as its type-4 page) with the conference code and whether the own user is
    // the chief. The pane's browser control is not built yet: the address is kept and the pane
    // says it cannot show it.
    void Navigate();
    static std::wstring QuestionPageUrl(const std::wstring &host, const std::wstring &path,
                                        const std::wstring &confCode, BOOL chief);

    std::wstring lastUrl;
};

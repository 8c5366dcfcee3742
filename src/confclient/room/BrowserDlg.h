// The web-page dialog (template 397): one page of the service beside the room (invitation,
// conference information, conference call, student management) in a web browser control. The
// room frame makes one per page kind, navigates it and destroys it; the dialog sizes itself to
// the first page it can measure and tells the frame when the user closes it. UI thread.
#pragma once

#include "classlib/Dialog.h"
#include "classlib/WebBrowser.h"

#include <string>
#include <vector>

class CBrowserDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 397;
    static constexpr UINT kSizeTimer = 1259;
    static constexpr UINT kSizeTimerMs = 5000;
    static constexpr int kDefaultWidth = 765;
    static constexpr int kDefaultHeight = 500;
    static constexpr UINT kIcon = 128;
    enum Mode { kStudents = 0, kInvite = 1, kConfInfo = 2, kConfCall = 3 };

    CBrowserDlg(int mode, classlib::CWnd *parent);
    ~CBrowserDlg() override;

    BOOL Create();
    // Navigates to an http or https address; anything else is refused and logged.
    BOOL NavigateTo(const std::wstring &address);
    // The student-management address from the session's pattern, the students' IDs (the own
    // one left out), the own ID and the conference code; then navigates to it.
    void NavigateStudentManagement();
    BOOL PreTranslateMessage(MSG *msg) override;

    // The pattern's "%s" places (three at most) take the IDs joined by ';', the own ID and the
    // code, each URL-encoded; any other '%' stays as it is.
    static std::wstring StudentAddress(const std::wstring &pattern,
                                       const std::vector<std::wstring> &studentIds, const std::wstring &ownId,
                                       const std::wstring &code);
    // UTF-8 percent-encoding of everything but letters, digits and "-_.~".
    static std::wstring UrlEncode(const std::wstring &text);
    // The centred place of a w x h window: on the primary screen's full-screen area when the
    // dual-monitor setting is on and there are two monitors, else over the parent's rectangle.
    static POINT CentreOf(int w, int h, const RECT &parent, bool primaryScreen, SIZE fullScreen);

    int mode;
    BOOL sized = FALSE;
    classlib::CWebBrowser browser;
    std::wstring lastAddress;
    HICON icon; // a shared resource icon: never destroyed

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

private:
    void OnNavigateComplete();
    void SizeTo(int w, int h);
    void NotifyClosed();
    void PaintMinimised();
};

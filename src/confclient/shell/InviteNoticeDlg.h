// The popup that slides up in the corner of the screen, with a sound, when another user invites
// the local user into a conference: join takes the user there (leaving the current room first),
// refuse answers the inviter. One per invitation; each removes its entry from the session's list
// when it closes and deletes itself once its window is gone. User-interface thread.
#pragma once

#include "shell/BLPictureEx.h"
#include "shell/BLStatic.h"
#include "shell/HBitmapButton.h"

#include "classlib/Dialog.h"

#include <string>

class CVLInterface;

class CInviteNoticeDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 509;
    static constexpr UINT kTitle = 1033;
    static constexpr UINT kJoin = 1523;
    static constexpr UINT kRefuse = 1524;
    static constexpr UINT kMessage = 1525;
    static constexpr UINT kSound = 10701;
    static constexpr int kWidth = 230;
    static constexpr int kHeight = 170;

    CInviteNoticeDlg(WORD inviterIndex, WORD roomIndex, const std::wstring &message, classlib::CWnd *parent);
    ~CInviteNoticeDlg() override;

    BOOL DestroyWindow() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG *msg) override;

    // The text the notice shows: with the inviter's name when the lobby knows him.
    static std::wstring NoticeText(WORD inviterIndex, const std::wstring &message);
    // Off: no slide-in animation and no sound (tests).
    static void SetQuiet(bool quiet);

    std::wstring shownText;
    WORD roomIndex;
    WORD inviterIndex;
    std::wstring message;

protected:
    bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    void PostNcDestroy() override;

private:
    void OnJoin();
    void OnRefuse();
    void EraseBackground(HDC dc);

    CBLStatic messageText;
    CBLStatic titleText;
    CHBitmapButton refuseButton;
    CHBitmapButton joinButton;
    CVLInterface *conn;
    CBLPictureEx titleLeft;
    CBLPictureEx titleMiddle;
    CBLPictureEx titleRight;
    bool skinLoaded = false;
    bool entryRemoved = false;
};

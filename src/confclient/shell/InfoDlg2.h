// The program's own message box: a borderless skinned window (title strip and body picture), a
// word-wrapped message and one to three image buttons, run modally (modes 0 and 4) or living on
// by itself and deleting itself (modes 1 to 3). Mode 4 counts the seconds of its timeout down in
// the message; mode 3 answers a peer's request to control the local shared desktop.
// User-interface thread.
#pragma once

#include "shell/BLPictureEx.h"
#include "shell/BLStatic.h"
#include "shell/HBitmapButton.h"

#include "classlib/Dialog.h"

#include <cstdint>
#include <functional>
#include <string>

class CInfoDlg2 : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 290;
    static constexpr UINT kThirdButton = 1040;
    static constexpr UINT kMessageText = 1046;
    static constexpr UINT kTitleText = 1033;
    static constexpr UINT_PTR kTimeoutTimer = 1550;
    static constexpr UINT_PTR kCountdownTimer = 1551;
    static constexpr int kButtonY = 129;

    enum Mode { kModal = 0, kModeless = 1, kModelessSingle = 2, kRemoteControlQuestion = 3, kCountdown = 4 };

    CInfoDlg2(int mode, const std::wstring &message, WORD timeoutSeconds, WORD extra, classlib::CWnd *parent);
    ~CInfoDlg2() override;

    // Before the window is created: the button count (3 or more lets Esc act as the third
    // button) and the x of each button; 0 for Cancel or the third leaves it hidden.
    void SetButtonLayout(int count, int okX, int cancelX, int thirdX);
    // Modeless: the window from template 290 owned by the given window.
    BOOL CreateWithOwner(HWND owner);
    // Mode 2: the caller's flag that allows one such box at a time; cleared when the box goes.
    void SetSingleBoxFlag(uint32_t *flag) { singleBoxFlag = flag; }
    // Modeless: told the user's answer (1 OK, 2 Cancel or closed, 3 the third button) after the
    // box is gone; a box destroyed with its owner answers nothing.
    void SetAnswerHandler(std::function<void(int answer)> handler) { answerHandler = std::move(handler); }

    // The clock of the countdown (GetTickCount by default), so its text can be checked.
    using TickSource = DWORD (*)();
    static void SetTickSource(TickSource source);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG *msg) override;
    void OnOK() override;
    void OnCancel() override;

    // The seconds left of a countdown started at startTick.
    static int SecondsLeft(WORD timeoutSeconds, DWORD startTick, DWORD now);

    CHBitmapButton thirdButton;
    CHBitmapButton cancelButton;
    CHBitmapButton okButton;
    CBLStatic messageText;
    std::wstring message;
    int boxMode;
    CBLPictureEx titleLeft;
    CBLPictureEx titleMiddle;
    CBLPictureEx titleRight;
    CBLPictureEx body;
    int okX = 0;
    int cancelX = 0;
    int thirdX = 0;
    DWORD countdownStart = 0;
    int buttonCount = 1;
    WORD timeout;
    WORD extra;
    CBLStatic titleText;
    bool skinLoaded = false;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    void PostNcDestroy() override;

private:
    void DoDataExchange();
    bool LoadPictures();
    void PlaceButtons();
    void SetMessageText();
    void PlaceBox();
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnThirdButton();
    void BringRoomFrameForward() const;
    // Modeless: destroys the box, then hands the answer to the handler, if any.
    void EndModeless(int answer);
    bool IsModal() const { return boxMode == kModal || boxMode == kCountdown; }

    classlib::CWnd ownerWnd; // the window a modeless box is created for
    uint32_t *singleBoxFlag = nullptr;
    std::function<void(int)> answerHandler;
};

// Loads a skin picture: the skin folder's file first, else the "BACKIMAGE" resource of that id.
BOOL LoadSkinPicture(CBLPictureEx &picture, const wchar_t *fileName, UINT resourceId);

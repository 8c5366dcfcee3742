// The add-number panel (template 479) under the dial pad's phone book: a name, a number and the
// add button. A child of the dial pad, which keeps the one pointer to it; the panel deletes
// itself once its window is gone and clears that pointer. User-interface thread.
#pragma once

#include "shell/BLToolTipCtrl.h"
#include "shell/HBitmapButton.h"

#include "classlib/Dialog.h"

#include <array>
#include <string>

class CCallToHTerminal;

class CPhoneAddDlg : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 479;
    explicit CPhoneAddDlg(CCallToHTerminal *pad);

    BOOL Create();
    // The name and number in the edits become a row of the phone book (voice call unless the
    // kind box says otherwise); a number or name with a character the book cannot hold is
    // refused with that character shown. FALSE when nothing was added.
    BOOL AddEntry();
    BOOL PreTranslateMessage(MSG *msg) override;

    CCallToHTerminal *pad;
    std::array<std::wstring, 3> kindTexts; // voice, video, hardware terminal

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    void OnOK() override {}
    void OnCancel() override {}
    void PostNcDestroy() override;

private:
    CHBitmapButton addButton, closeButton;

public:
    CBLToolTipCtrl toolTip; // the add button's tip
};

// The dial pad (template 11050, a child of the room frame, which keeps the one instance): the
// user enters a phone number or a terminal address and asks the server to call it into the
// room as a voice or a video call (command 800), or hangs up a pending request (810). Three
// tabs: the keypad, the own phone book and the service's web phone book. User-interface thread;
// every method is safe while the window does not exist.
#pragma once

#include "shell/BLPictureEx.h"
#include "shell/BLStatic.h"
#include "shell/BLToolTipCtrl.h"
#include "shell/BitmapCheckButton.h"
#include "shell/HBitmapButton.h"
#include "shell/SortListCtrl.h"
#include "people/PhoneBook.h"

#include "classlib/WebBrowser.h"

#include "classlib/Dialog.h"

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CPhoneAddDlg;

class CCallToHTerminal : public classlib::CDialog {
public:
    static constexpr UINT kTemplate = 11050;
    static constexpr size_t kMaxKeyDigits = 30;   // from the digit keys
    static constexpr size_t kMaxTypedDigits = 18; // '.' and ':' typed on the keyboard
    explicit CCallToHTerminal(classlib::CWnd *parent) : CDialog(kTemplate, parent) {}

    using PhoneBookRow = phonebook::Entry;
    // Appends a row to the phone book (kind "0" voice, "1" video, "2" hardware terminal).
    void AddPhoneBookEntry(const std::wstring &kind, const std::wstring &name, const std::wstring &number);
    // Removes the row at the list's selection mark; nothing without a selection.
    void DeleteSelectedEntry();
    // The book from the session's text, or asked of the server (900) when the session has none.
    void LoadPhoneBook();
    // Saves the rows (910) when their text differs from the session's; the rows that did not fit
    // are logged and shown.
    void SavePhoneBook();
    // Opens the add-number panel under the list, or closes an open one.
    void ToggleAddPanel();
    void CloseAddPanel();
    void OnAddPanelGone(CPhoneAddDlg *panel);
    // A click on a row's name or number: the number becomes the entered digits.
    void TakeNumberOfRow(int row);
    // The web phone book's navigation: TRUE cancels it (a number link fills the display).
    BOOL OnBeforeNavigate(const std::wstring &target);
    // The phone book's context menu commands 32978 (add panel) and 32980 (delete).
    void OnBookMenuCommand(UINT id);
    // The server answered the call request (801) or refused it (802).
    void ResetCallState();
    // A call the web page asks for: the number without '-' is shown, and after the user agrees
    // to call it, dialled as a video call for kind "1", else as a voice call.
    void SetNumberAndDial(const std::wstring &kind, const std::wstring &number);
    // Sends the call request for the entered number, unless one is pending or there is none.
    void DialNumber(BOOL voice);
    // Sends the hang-up (810) and ends the pending state.
    void CancelCall();
    // 0 idle, 1 voice and 2 video call requested: shows hang up instead of the call buttons.
    void SetCallingState(int state);
    // A digit key 10056..10067 as the key gives it (Shift on '2' gives '@').
    void PressKey(UINT id, BOOL shift);
    void Backspace();
    void ClearNumber();
    // Shows the grouped number in the display.
    void UpdateDisplay();
    std::wstring DisplayText() const;

    BOOL PreTranslateMessage(MSG *msg) override;

    std::vector<PhoneBookRow> phoneBook; // the list's rows in its order
    CSortListCtrl bookList;
    std::wstring number; // as entered, without separators
    BOOL callPending = FALSE;
    int callState = 0;
    BOOL focusInWebPage = FALSE;
    std::wstring webBookAddress;
    CPhoneAddDlg *addPanel = nullptr; // owned by its window
    // Asks the user before a call the page requested; the session's box unless a test answers.
    std::function<int(const std::wstring &question)> askUser;

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
    void PostNcDestroy() override;

private:
    void OnTab(UINT id);
    void OnClose();
    void Paint();
    void AppendTyped(wchar_t c);
    void InitBookList();
    void ShowBookMenu();
    void SetNumberFrom(const std::wstring &text);
    // After the list reordered or lost rows: the book and the cell tool tips follow its rows.
    void SyncBookFromList();

    std::array<CHBitmapButton, 12> keys;
    CHBitmapButton backspaceButton, voiceButton, videoButton, hangupButton, closeButton, addButton;
    std::array<CBitmapCheckButton, 3> tabs;
    CBLStatic title, display;
    std::array<CBLPictureEx, 4> pictures; // title left, middle, right; body
    BOOL skinned = FALSE;
    CBLToolTipCtrl toolTip;
    classlib::CWebBrowser webBook; // made when its tab is first chosen
    struct ImageListTraits {
        static HIMAGELIST Invalid() { return nullptr; }
        static bool IsValid(HIMAGELIST list) { return list != nullptr; }
        static void Close(HIMAGELIST list) { ::ImageList_Destroy(list); }
    };
    classlib::Unique<HIMAGELIST, ImageListTraits> bookImages;
    classlib::UniqueMenu bookMenu;
};

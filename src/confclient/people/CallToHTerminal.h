// The dial pad for phone and terminal calls, with its phone book. User-interface thread.
#pragma once

#include "classlib/Dialog.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The dial pad for phone and terminal calls, with its phone book.
class CCallToHTerminal : public classlib::CDialog {
public:
    explicit CCallToHTerminal(classlib::CWnd *parent) : CDialog(0, parent) {}

    struct PhoneBookRow {
        std::wstring name, number, type;
    };
    void AddPhoneBookEntry(const std::wstring &name, const std::wstring &number, const std::wstring &type);
    void ResetCallState();
    // Shows the number without '-' and dials it, as a terminal call when kind is not "1".
    void SetNumberAndDial(const std::wstring &kind, const std::wstring &number);

    std::vector<PhoneBookRow> phoneBook;
    BOOL calling = FALSE;
    BOOL terminalCall = FALSE;
    std::wstring number;
};

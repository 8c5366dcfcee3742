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
    // Keeps the number without '-' and whether it is a terminal call (kind not "1"). Dialling
    // is not built yet: it says so and no call starts.
    void SetNumberAndDial(const std::wstring &kind, const std::wstring &number);

    std::vector<PhoneBookRow> phoneBook;
    BOOL calling = FALSE;
    BOOL terminalCall = FALSE;
    std::wstring number;
};

#include "CallToHTerminal.h"

#include "shell/ClientLog.h"

void CCallToHTerminal::AddPhoneBookEntry(const std::wstring &name, const std::wstring &num,
                                         const std::wstring &type) {
    phoneBook.push_back({name, num, type});
}

void CCallToHTerminal::ResetCallState() {
    calling = FALSE;
}

void CCallToHTerminal::SetNumberAndDial(const std::wstring &kind, const std::wstring &digits) {
    number.clear();
    for (wchar_t c : digits)
        if (c != L'-')
            number.push_back(c);
    terminalCall = kind != L"1";
    calling = FALSE;
    LogNotAvailable(L"CCallToHTerminal::SetNumberAndDial", L"dialling " + number + L" is not built yet");
}

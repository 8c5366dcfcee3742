/*
 * Picks a message code from a second start's command line and passes the text to the running
 * window in one blocking WM_COPYDATA send.
 */
#include "InstanceHandover.h"

#include "CopyDataCodes.h"
#include "LoginText.h"
#include "StartupHelpers.h"

#include <vector>

DWORD ChooseHandoverCode(const std::wstring &commandLine) {
    if (IsRecordingText(commandLine, &FileExists))
        return CD_OPENFILE;
    if (::lstrcmpiW(commandLine.c_str(), L"AVSetting") == 0)
        return CD_AVSETTING;
    return CD_COMMANDLINE;
}

BOOL HandOverCommandLine(HWND runningInstance, const std::wstring &commandLine) {
    const DWORD code = ChooseHandoverCode(commandLine);
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    COPYDATASTRUCT data = {};
    data.dwData = code;
    // Counted in bytes without the terminator: "AVSetting" gives 9 * 2 = 18, so the receiver takes
    // the length from cbData.
    data.cbData = static_cast<DWORD>(commandLine.size() * sizeof(wchar_t));
    data.lpData = buffer.data();
    // SendMessageW returns after the receiver has handled the message, so the local buffer
    // outlives its use.
    const LRESULT taken = ::SendMessageW(runningInstance, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    if (code == CD_OPENFILE)
        ::SetForegroundWindow(runningInstance);
    return taken != 0;
}

// Commands to the desktop-sharing program "Sharer.exe": each is one run of the program with a
// command line; the running program (its tray window "Sharer Tray Icon") takes it over.
#include "IConfDlg.h"
#include "SessionTimers.h"

#include "classlib/Format.h"
#include "shell/ClientLog.h"
#include "shell/StartupHelpers.h"

#include <shellapi.h>

namespace {
constexpr wchar_t kSharerTray[] = L"Sharer Tray Icon";

int HandleNumber(HWND window) {
    return static_cast<int>(reinterpret_cast<INT_PTR>(window));
}

// Frames per second by the 3-bit update-rate code of the options.
int UpdateRate(uint32_t word32) {
    static constexpr int kRates[8] = {0, 10, 20, 30, 40, 50, 60, 60};
    return kRates[(word32 >> 22) & 7u];
}

int QualityLevel(uint32_t word32) {
    return static_cast<int>((word32 >> 18) & 0xFu);
}

const wchar_t *ColourArgument(uint32_t word32) {
    switch ((word32 >> 25) & 3u) {
    case 1:
        return L"256";
    case 2:
        return L"64";
    default:
        return L"full";
    }
}

} // namespace

void IConfDlg::RunSharingProgram(const wchar_t *name, const std::wstring &arguments) const {
    std::wstring program = programFolder;
    if (!program.empty() && program.back() != L'\\')
        program += L'\\';
    program += name;
    // The program reports its state by its own events; a failed start only leaves a log line,
    // never a system error box.
    if (!FileExists(program)) {
        ::AddLog(LOG_ERROR, L"[%s] %s is missing", name, program.c_str());
        return;
    }
    SHELLEXECUTEINFOW run = {};
    run.cbSize = sizeof(run);
    run.fMask = SEE_MASK_FLAG_NO_UI;
    run.lpVerb = L"open";
    run.lpFile = program.c_str();
    run.lpParameters = arguments.c_str();
    run.lpDirectory = programFolder.c_str();
    run.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&run))
        ::AddLog(LOG_ERROR, L"[%s] %s could not be started (%lu)", name, program.c_str(), ::GetLastError());
}

bool IConfDlg::IsCommandLineField(const std::wstring &field, bool quoted) {
    for (wchar_t c : field)
        if (c < 0x20 || c == 0x7F || c == L'"' || (!quoted && c == L' '))
            return false;
    return true;
}

std::wstring IConfDlg::SharerCommandLine(UINT command, WORD a, WORD b) const {
    const uint32_t word32 = confOption.U32(32);
    const int main = HandleNumber(MainWindow());
    switch (command) {
    case 1000:
        return classlib::Format(L"-connect %d %d %d %d", main, static_cast<int>(a), 65535, 0);
    case 2000:
        return classlib::Format(L"-connect %d %d %d %d", main, static_cast<int>(a), static_cast<int>(b),
                                static_cast<int>(shareArea));
    case 2001:
        return classlib::Format(L"-allclientkill %d", static_cast<int>(a));
    case 2002:
        return classlib::Format(L"-sharearea %d", static_cast<int>(shareArea));
    case 2003:
        return classlib::Format(L"-updatefps %d", UpdateRate(word32));
    case 2004:
        return classlib::Format(L"-qualitylevel %d", QualityLevel(word32));
    case 2005:
        return classlib::Format(L"-color %s", ColourArgument(word32));
    case 2006:
        return classlib::Format(L"-selectarea %d", static_cast<int>(shareScreenIndex) + 1);
    case 2010:
        return L"-kill";
    default:
        return {};
    }
}

void IConfDlg::SendSharerCommand(UINT command, WORD a, WORD b) {
    if (playerMode)
        return;
    const std::wstring line = SharerCommandLine(command, a, b);
    if (line.empty()) {
        AddLog(LOG_ERROR, L"[Sharer] unknown command %u dropped", command);
        return;
    }
    // The start line carries the server address and the user id as bare words: a space, a quote
    // or a control character in them would hand the program other switches.
    if (!IsCommandLineField(dssAddress, false) || !IsCommandLineField(localUser.id, false)) {
        AddLog(LOG_ERROR, L"[Sharer] server address or user id unfit for a command line: %u refused",
               command);
        return;
    }
    // Once the program has been told to end, it gets no further area or end commands.
    if ((command == 2006 || command == 2010) && closing)
        return;
    if (command == 2000)
        desktopSharer = a;
    if (::FindWindowW(kSharerTray, nullptr)) {
        AddLog(LOG_DEBUG, L"[Sharer] %s", line.c_str());
        RunSharingProgram(L"Sharer.exe", line);
        return;
    }
    if (SharerCommandNeedsTray(command))
        return; // nothing to change in a program that does not run
    pendingSharerCommand = line;
    const uint32_t word32 = confOption.U32(32);
    const std::wstring start = classlib::Format(
        L"-start %d %s %d %d %d %s %d 0", HandleNumber(MainWindow()), dssAddress.c_str(),
        static_cast<int>(localUser.dssPort), UpdateRate(word32), QualityLevel(word32),
        localUser.id.empty() ? L"[NULL]" : localUser.id.c_str(), static_cast<int>(shareScreenIndex) + 1);
    AddLog(LOG_DEBUG, L"[Sharer] %s", start.c_str());
    RunSharingProgram(L"Sharer.exe", start);
    if (const HWND main = MainWindow())
        ::SetTimer(main, TIMER_TRAY_SEARCH, 100, &IConfDlg::TimerProc);
}

void IConfDlg::OnTrayTimer() {
    if (!::FindWindowW(kSharerTray, nullptr))
        return; // the program is still starting: the timer goes on
    if (const HWND main = MainWindow())
        ::KillTimer(main, TIMER_TRAY_SEARCH);
    const std::wstring line = pendingSharerCommand;
    pendingSharerCommand.clear();
    if (line.empty())
        return;
    AddLog(LOG_DEBUG, L"[Sharer] %s", line.c_str());
    RunSharingProgram(L"Sharer.exe", line);
}

// What the control asks of the machine beyond its page and its client, replaceable in tests:
// where its diagnostics go, the facts of the elevation rule, how a program is started, and how
// long a login waits for a client that is still logging out.
#pragma once

#include "Downloads.h"
#include "WebControlIds.h"

#include <windows.h>

#include <cstdarg>
#include <functional>
#include <string>

namespace webctl {

enum LogLevel { LOG_DEBUG = 1, LOG_INFO = 2, LOG_ERROR = 4 };

using LogFn = std::function<void(LogLevel level, const std::wstring &text)>;
// Formats one line and hands it to the log; nothing when there is no log.
void LogFormatted(const LogFn &log, LogLevel level, const wchar_t *format, va_list args);

// One start of a program through the shell.
struct ProgramStart {
    std::wstring verb;
    std::wstring file;
    std::wstring parameters;
    std::wstring folder; // empty: none given
    int show = SW_SHOWNORMAL;
};

// What the elevation rule looks at: the Windows major version, the elevation type of the
// process token, and whether its linked token is a member of the built-in Administrators.
struct TokenFacts {
    DWORD windowsMajor = 0;
    TOKEN_ELEVATION_TYPE elevation = TokenElevationTypeDefault;
    bool linkedTokenIsAdmin = false;
};

// "runas" for a limited token of an administrator on Windows Vista or later (the program then
// asks for the administrator's rights), else "open".
const wchar_t *ChooseStartVerb(const TokenFacts &facts);

// What the installer asks of the machine, replaceable in tests.
struct InstallServices {
    FtpConnector connectFtp = &ConnectWinInetFtp;
    std::wstring tempFolder;                   // empty: the user's temporary folder
    std::function<std::wstring()> serviceHost; // null: the deployment's "ServiceHost"
    std::function<FtpAccount()> ftpAccount;    // null: the deployment's FTP account
};

struct ControlServices {
    std::function<void(LogLevel level, const std::wstring &text)> log;
    std::function<TokenFacts()> tokenFacts;
    // True when the shell started the program.
    std::function<bool(const ProgramStart &start)> startProgram;
    UINT loginRetryMs = kLoginRetryMs;
    InstallServices install;

    // Diagnostics to the debugger output, the process token's facts, ShellExecuteEx.
    static ControlServices Default();
};

} // namespace webctl

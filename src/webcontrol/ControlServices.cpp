/*
 * Supplies the stock log, elevation check and program start that ControlServices::Default() plugs
 * in as replaceable functions. ReadTokenFacts collects what ChooseStartVerb needs to pick a verb,
 * and ShellStart passes the shell whatever verb its ProgramStart carries. They share no state, so
 * each can be swapped alone.
 */
#include "ControlServices.h"

#include "classlib/Format.h"
#include "classlib/Unique.h"

#include <shellapi.h>

namespace webctl {

void LogFormatted(const LogFn &log, LogLevel level, const wchar_t *format, va_list args) {
    if (log)
        log(level, classlib::FormatV(format, args));
}

// All three facts must hold: major version 10 with a limited token and an administrator's linked
// token gives "runas", while an unknown version, reported as 0, gives "open".
const wchar_t *ChooseStartVerb(const TokenFacts &facts) {
    return facts.windowsMajor > 5 && facts.elevation == TokenElevationTypeLimited && facts.linkedTokenIsAdmin
               ? L"runas"
               : L"open";
}

namespace {

DWORD WindowsMajor() {
    // GetVersionEx answers what the manifest allows; the kernel's own record is exact.
    using RtlGetVersionFn = LONG(WINAPI *)(OSVERSIONINFOW *);
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const auto getVersion = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                                        reinterpret_cast<void *>(::GetProcAddress(ntdll, "RtlGetVersion")))
                                  : nullptr;
    // RtlGetVersion returns an NTSTATUS, where 0 is success.
    if (getVersion && getVersion(&info) == 0)
        return info.dwMajorVersion;
    return 0;
}

TokenFacts ReadTokenFacts() {
    TokenFacts facts;
    // Each early return below keeps the defaults of the facts not yet read, and those defaults
    // lead to "open".
    facts.windowsMajor = WindowsMajor();
    classlib::UniqueHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receive()))
        return facts;
    DWORD size = 0;
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    if (!::GetTokenInformation(token.Get(), TokenElevationType, &type, sizeof(type), &size))
        return facts;
    facts.elevation = type;
    if (type != TokenElevationTypeLimited)
        return facts;
    TOKEN_LINKED_TOKEN linked = {};
    if (!::GetTokenInformation(token.Get(), TokenLinkedToken, &linked, sizeof(linked), &size))
        return facts;
    // The query hands over a new handle that the caller must close, so the wrapper takes ownership
    // at once.
    const classlib::UniqueHandle linkedToken(linked.LinkedToken);
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                    0, 0, &admins))
        return facts;
    BOOL member = FALSE;
    // The group is looked up in the linked token because a limited token holds Administrators for
    // deny checks only.
    if (::CheckTokenMembership(linkedToken.Get(), admins, &member))
        facts.linkedTokenIsAdmin = member != FALSE;
    ::FreeSid(admins);
    return facts;
}

bool ShellStart(const ProgramStart &start) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // No error dialogs from the shell, and the call returns only once the start is finished, so
    // the calling thread needs no message loop.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = start.verb.c_str();
    info.lpFile = start.file.c_str();
    info.lpParameters = start.parameters.c_str();
    info.lpDirectory = start.folder.empty() ? nullptr : start.folder.c_str();
    info.nShow = start.show;
    // hInstApp carries an old style result in which values up to 32 are error codes.
    return ::ShellExecuteExW(&info) && reinterpret_cast<INT_PTR>(info.hInstApp) > 32;
}

void DebugOutput(LogLevel level, const std::wstring &text) {
    const wchar_t *name = level == LOG_ERROR ? L"[ERROR] " : level == LOG_INFO ? L"[INFO]  " : L"[DEBUG] ";
    ::OutputDebugStringW((L"BLWebManager " + std::wstring(name) + text + L"\n").c_str());
}

} // namespace

ControlServices ControlServices::Default() {
    ControlServices services;
    services.log = &DebugOutput;
    services.tokenFacts = &ReadTokenFacts;
    services.startProgram = &ShellStart;
    return services;
}

} // namespace webctl

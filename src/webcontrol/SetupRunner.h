// Running a downloaded setup program: only one whose bytes the deployment trusts, either by a
// valid code signature of the configured publisher or by an accepted SHA-256 digest. The file
// is opened deny-write for the check and held so until the process has started, so what runs
// is what was checked. Started with " /S", never with a caller's arguments.
// Thread: any; the installer's worker and the control's thread use it.
#pragma once

#include "ControlServices.h"
#include "classlib/Unique.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace webctl {

// What the deployment trusts (HKLM, beside "ServiceHost").
struct SetupTrust {
    std::wstring publisher;            // the signer's name; empty: no signer is trusted
    std::vector<std::wstring> digests; // lower-case hex SHA-256
    static SetupTrust FromRegistry();
};

// The SHA-256 of what the handle reads from its start, lower-case hex; empty on a read error.
std::wstring Sha256Hex(HANDLE file);

struct SetupStart {
    classlib::UniqueHandle process; // empty when nothing was started
    DWORD error = 0;                // system error of the failed step
    bool refused = false;           // the file is not trusted
};

// Checks and starts the setup with the parameters " /S": through the shell with the verb first
// when shellFirst is set (keeping the process handle), else (or when the shell gives no
// process) with CreateProcess.
SetupStart StartTrustedSetup(const std::wstring &path, const SetupTrust &trust, bool shellFirst,
                             const std::wstring &verb,
                             const std::function<void(LogLevel, const std::wstring &)> &log);

} // namespace webctl

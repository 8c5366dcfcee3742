// The installer's side on the control's thread: the install check, the start of a download and
// setup, the progress the installer thread reports, the final verification, the registration
// of controls beside the client, and the one program a page may start (`ExecuteFile`).
#include "BLWebManagerCtrl.h"

#include "RegistryAccess.h"
#include "SetupRunner.h"
#include "Utf16Text.h"
#include "classlib/Format.h"
#include "webcontrol/wire/ChannelText.h"
#include "webcontrol/wire/InstallText.h"

#include <shellapi.h>

#include <vector>

namespace webctl {

namespace {

// "Path" and "ProgramFolder" are read as into a 260-byte buffer: 129 characters at most,
// a longer value counts as missing.
constexpr size_t kMaxInstallPath = 129;

bool FileExists(const std::wstring &path) {
    const DWORD a = ::GetFileAttributesW(path.c_str());
    return !path.empty() && a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool EqualNoCase(const std::wstring &a, const std::wstring &b) {
    // An ordinal comparison without regard to case, so the result does not depend on the user's
    // locale.
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring FolderOf(const std::wstring &path) {
    const size_t slash = path.rfind(L'\\');
    // Without a backslash the result is empty, not the path itself; SetRegsvr32 relies on this to
    // see that no folder is known.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring LongForm(const std::wstring &path) {
    // Expands 8.3 components, so that a control registered under a short path still compares equal
    // to the long one. The first call returns the size with the terminating null, the second the
    // length without it, hence m < n. A path that cannot be expanded, such as one that does not
    // exist, comes back unchanged.
    const DWORD n = ::GetLongPathNameW(path.c_str(), nullptr, 0);
    if (n == 0)
        return path;
    std::vector<wchar_t> buffer(n);
    const DWORD m = ::GetLongPathNameW(path.c_str(), buffer.data(), n);
    return m > 0 && m < n ? std::wstring(buffer.data(), m) : path;
}

std::wstring SystemFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT n = ::GetSystemDirectoryW(buffer, MAX_PATH + 1);
    // A return value above the buffer's size would be the size needed, not a length, so it counts
    // as failure.
    return n > 0 && n <= MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

// A value of the classes view: the user's own classes first, then the merged root, as
// Windows merges them (Wine's root holds only the machine's).
std::wstring ClassesString(const std::wstring &subKey, const wchar_t *name) {
    std::wstring value = ReadRegString(HKEY_CURRENT_USER, L"Software\\Classes\\" + subKey, name);
    return value.empty() ? ReadRegString(HKEY_CLASSES_ROOT, subKey, name) : value;
}

std::wstring InstallValue(const std::wstring &key, const wchar_t *name) {
    std::wstring value = ReadRegString(HKEY_CURRENT_USER, key, name);
    return value.size() > kMaxInstallPath ? std::wstring() : value;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// What the page sets

void CBLWebManagerCtrl::SetCheckInstallProgram(const std::wstring &product, const std::wstring &version) {
    // A refused name changes nothing: the earlier product and version stay together.
    if (!webwire::IsPlainName(U16(product))) {
        Log(LOG_ERROR, L"[SetCheckInstallProgram] refused: the product name \"%s\" is not a plain name",
            product.c_str());
        return;
    }
    m_strProductName = product;
    m_strCheckVersion = version;
}

void CBLWebManagerCtrl::SetCheckInstallLanguage(const std::wstring &language) {
    // An empty name is accepted as no language. Any other must be plain, because ReadProgramPath
    // appends it to the program's folder.
    if (!language.empty() && !webwire::IsPlainName(U16(language))) {
        Log(LOG_ERROR, L"[SetCheckInstallLanguage] refused: \"%s\" is not a plain file name",
            language.c_str());
        return;
    }
    m_strLanguage = language;
}

void CBLWebManagerCtrl::SetSkinFileInfo(const std::wstring &name, const std::wstring &url) {
    // The name ends up in a file path in CheckSkinState and in the download address in
    // StartInstall, hence the check before it is stored.
    if (!name.empty() && !webwire::IsPlainName(U16(name))) {
        Log(LOG_ERROR, L"[SetSkinFileInfo] refused: \"%s\" is not a plain file name", name.c_str());
        return;
    }
    m_strSkinFileName = name;
    m_strSkinFileURL = url;
}

void CBLWebManagerCtrl::SetSkinFileInfo2(const std::wstring &name, const std::wstring &url, short mode) {
    if (!name.empty() && !webwire::IsPlainName(U16(name))) {
        Log(LOG_ERROR, L"[SetSkinFileInfo2] refused: \"%s\" is not a plain file name", name.c_str());
        return;
    }
    m_strSkinFileName = name;
    m_strSkinFileURL = url;
    // -1 stands for no skin. CheckSkinState examines mode 0 only, so a mode other than 0 set here
    // is taken as it is, without a look at the disk.
    m_nSkinMode = name.empty() ? -1 : mode;
    if (m_pInstallThread)
        m_pInstallThread->SetSkinMode(m_nSkinMode);
}

void CBLWebManagerCtrl::InstallFile_ForbidDelete(short value) {
    // The value has a second use: CompareVersion passes it on to the version comparison, so it can
    // affect the install check too.
    m_bForbidDelete = value;
    if (m_pInstallThread)
        m_pInstallThread->SetForbidDelete(value != 0);
}

// ---------------------------------------------------------------------------------------------
// The install check

BOOL CBLWebManagerCtrl::ReadProgramPath() {
    // Read anew at each call, so that a path which a setup has just recorded is seen.
    m_strProgramPath =
        webwire::IsPlainName(U16(m_strProductName)) ? InstallValue(ProductKey(), L"Path") : L"";
    // The language file is expected beside the program: D:\App\client.exe and ko.dll give
    // D:\App\ko.dll.
    if (!m_strLanguage.empty())
        m_strLanguagePath = FolderOf(m_strProgramPath) + L"\\" + m_strLanguage;
    return !m_strProgramPath.empty();
}

BOOL CBLWebManagerCtrl::ReadProgramFolder() {
    m_strProgramFolder =
        webwire::IsPlainName(U16(m_strProductName)) ? InstallValue(ProductKey(), L"ProgramFolder") : L"";
    return !m_strProgramFolder.empty();
}

std::wstring CBLWebManagerCtrl::GetFileVersionString(const std::wstring &path) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    // Size 0 means that the file is missing or has no version resource. Both give an empty string,
    // which CheckInstallState treats as not installed.
    if (size == 0)
        return {};
    std::vector<BYTE> data(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data()))
        return {};
    VS_FIXEDFILEINFO *info = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO))
        return {};
    // Each DWORD packs two 16-bit parts, the higher one first: 0x00020005 and 0x00010007 give the
    // parts 2, 5, 1 and 7.
    return Wide(webwire::FormatVersion(HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                                       HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)));
}

int CBLWebManagerCtrl::CompareVersion(const std::wstring &installed, const std::wstring &required) const {
    // Callers test for the result 1, which they take as an installed version older than the
    // required one.
    return webwire::CompareVersion(U16(installed), U16(required), m_bForbidDelete != 0);
}

void CBLWebManagerCtrl::CheckSkinState() {
    // Only mode 0 is open to change here. A mode of 1 (skin to be fetched), -1 (no skin) or one
    // set by the page stays until another step resets it.
    if (m_nSkinMode != 0)
        return;
    const std::wstring folder =
        webwire::IsPlainName(U16(m_strProductName)) ? InstallValue(ProductKey(), L"ProgramFolder") : L"";
    const std::wstring marker = folder + L"\\Skin\\" + m_strSkinFileName;
    const std::wstring recorded = m_pInstallThread ? m_pInstallThread->RecordedSkinFolder() : std::wstring();
    // Nothing is to be fetched when no skin is named or when a file of that name lies in the Skin
    // folder below ProgramFolder. The folder must be known, since with an empty one the marker
    // path would start at the root of the current drive.
    if (m_strSkinFileName.empty() || (!folder.empty() && FileExists(marker)))
        m_nSkinMode = 0;
    else if (!recorded.empty()) {
        // Failing the marker, a folder recorded by the installer thread will do, and it is written
        // to the product's key again.
        m_nSkinMode = 0;
        if (webwire::IsPlainName(U16(m_strProductName)))
            WriteRegString(HKEY_CURRENT_USER, ProductKey(), L"SkinFilePath", recorded);
    } else
        m_nSkinMode = 1;
    if (m_pInstallThread)
        m_pInstallThread->SetSkinMode(m_nSkinMode);
}

// Gives 1 when the program has to be installed, 3 when the program is in order but the skin mode
// is not 0, and 0 when nothing is left to do. In order means that the path is recorded, the
// version is readable and not too old, and the program and language files exist. An old version
// gives 1 before the language file is looked at.
short CBLWebManagerCtrl::CheckInstallState() {
    // Comes first, because the choice between 3 and 0 below depends on the mode it settles.
    CheckSkinState();
    if (ReadProgramPath()) {
        const std::wstring version = GetFileVersionString(m_strProgramPath);
        if (!version.empty()) {
            if (!m_strCheckVersion.empty() && CompareVersion(version, m_strCheckVersion) == 1)
                return 1;
            if (FileExists(m_strProgramPath) && (m_strLanguagePath.empty() || FileExists(m_strLanguagePath)))
                return m_nSkinMode != 0 ? 3 : 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Starting the install

void CBLWebManagerCtrl::PostInstallStart() {
    // -1 differs from a first report of 0 percent, so that report is fired too.
    m_nLastPercent = -1;
    if (!m_pInstallThread->RequestStart()) {
        Log(LOG_ERROR, L"[StartInstall] the installer thread does not take the request");
        FireOCXError(OCXERR_SETUP_DOWNLOAD);
    }
}

BOOL CBLWebManagerCtrl::StartInstall(const std::wstring &url) {
    // The result is TRUE on each path and so tells the page nothing about the outcome; a request
    // the thread does not take is reported by FireOCXError.
    if (!m_pInstallThread)
        return TRUE;
    // Clears a cancel left from an earlier run before a new request is posted.
    m_pInstallThread->SetCancel(false);
    const short state = CheckInstallState();
    if (state == 1) {
        // State 1 does not always lead to a setup. With a readable version, none starts when the
        // page gave no required version, or when it named no language and the program is not too
        // old. One does start for a program that is too old, or for a current one whose language
        // file is missing.
        if (ReadProgramPath() && !GetFileVersionString(m_strProgramPath).empty()) {
            if (m_strCheckVersion.empty())
                return TRUE;
            const int order = CompareVersion(GetFileVersionString(m_strProgramPath), m_strCheckVersion);
            if (m_strLanguage.empty() && order != 1)
                return TRUE;
        }
        m_pInstallThread->SetInstallNeeded(true);
        m_pInstallThread->SetSetupUrl(url);
        // The skin travels with the setup in one request. Its URL and name are joined as they
        // stand, so the URL has to bring its own separator at the end.
        if (m_nSkinMode == 1) {
            if (m_strSkinFileName.empty())
                m_nSkinMode = -1;
            m_pInstallThread->SetSkinMode(m_nSkinMode);
            m_pInstallThread->SetSkinUrl(m_strSkinFileURL + m_strSkinFileName);
        } else if (m_strSkinFileName.empty()) {
            // Without a skin name the thread is told so, and an address left from an earlier
            // request is cleared.
            m_nSkinMode = -1;
            m_pInstallThread->SetSkinMode(-1);
            m_pInstallThread->SetSkinUrl(L"");
        }
        PostInstallStart();
    } else if (state == 3) {
        // Only the skin is left, so no setup will write the program folder: it is read and handed
        // over at once and the wait flag is cleared. When a setup runs first, OnInstallProgress
        // does the same after it has finished.
        ReadProgramFolder();
        m_pInstallThread->SetInstallNeeded(false);
        m_pInstallThread->SetWaitFlag(false);
        m_pInstallThread->SetProgramFolder(m_strProgramFolder);
        m_pInstallThread->SetSkinUrl(m_nSkinMode == 1 ? m_strSkinFileURL + m_strSkinFileName : L"");
        PostInstallStart();
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// What the installer reports

void CBLWebManagerCtrl::OnInstallProgress(WPARAM status, LPARAM value) {
    switch (status) {
    case INSTALL_DONE:
        // The first argument tells the two uses of Status apart: 1 is the end, 0 is progress with
        // the percentage as the second.
        FireEvent(event::Status, {EventArg::Short(1), EventArg::Short(0)});
        return;
    case INSTALL_PROGRESS: {
        const LONG total = m_pInstallThread ? m_pInstallThread->Total() : 0;
        if (total <= 0) // nothing to divide by: no percentage
            return;
        // Worked out in double, so that multiplying by 100 cannot overflow, and then cut, not
        // rounded: 2 of 3 gives 66.
        const auto percent =
            static_cast<short>(static_cast<long>(static_cast<double>(value) / total * 100.0));
        // Many reports can fall on the same percentage; only a change is passed on to the page.
        if (percent != m_nLastPercent) {
            m_nLastPercent = percent;
            FireEvent(event::Status, {EventArg::Short(0), EventArg::Short(percent)});
        }
        return;
    }
    case INSTALL_SETUP_FINISHED:
        // A finished setup, a finished skin and a failed skin all go on below the switch. A failed
        // setup returns instead, as there is nothing to verify.
        break;
    case INSTALL_SKIN_FINISHED:
        m_nSkinMode = 0;
        if (m_pInstallThread)
            m_pInstallThread->SetSkinMode(0);
        break;
    case INSTALL_SETUP_ERROR:
        FireOCXError(static_cast<short>(value));
        return;
    case INSTALL_SKIN_ERROR:
        // The name is dropped before verification because CheckSkinState runs again there: with a
        // name but no marker or recorded folder it would set the mode back to 1. So a failed skin
        // is reported, and the program itself is still verified.
        m_strSkinFileName.clear();
        FireOCXError(static_cast<short>(value));
        m_nSkinMode = 0;
        if (m_pInstallThread)
            m_pInstallThread->SetSkinMode(0);
        break;
    default:
        return;
    }
    if (m_nSkinMode != 0) { // the skin still has to be unpacked, into the folder the setup wrote
        ReadProgramFolder();
        if (m_pInstallThread) {
            // The folder is handed over before the flag is cleared, so it is in place by the time
            // the flag changes.
            m_pInstallThread->SetProgramFolder(m_strProgramFolder);
            m_pInstallThread->SetWaitFlag(false);
        }
        // Verification waits for the skin's own report, finished or failed, which comes back here
        // and sets the mode to 0.
        return;
    }
    VerifyInstallResult();
}

// Ends the install with exactly one event, FinishInstall or an error. The code is raised step by
// step and names the check reached last, so leaving the nesting at any level reports the right
// reason: with the program present but its language file absent it has moved from unreadable path
// to missing program to missing language.
void CBLWebManagerCtrl::VerifyInstallResult() {
    CheckSkinState();
    short code = OCXERR_PATH_UNREADABLE;
    if (ReadProgramPath()) {
        const std::wstring version = GetFileVersionString(m_strProgramPath);
        if (!version.empty()) {
            if (!m_strCheckVersion.empty() && CompareVersion(version, m_strCheckVersion) == 1) {
                code = OCXERR_VERSION_OLD;
            } else {
                code = OCXERR_PROGRAM_MISSING;
                if (FileExists(m_strProgramPath)) {
                    if (m_strLanguagePath.empty() || FileExists(m_strLanguagePath)) {
                        FireEvent(event::FinishInstall, {});
                        return;
                    }
                    code = OCXERR_LANGUAGE_MISSING;
                }
            }
        }
    }
    FireOCXError(code);
}

// ---------------------------------------------------------------------------------------------
// Registration of controls beside the client

bool CBLWebManagerCtrl::IsOcxRegistered(const std::wstring &title, const std::wstring &folder) const {
    // For the title Foo this looks up the ProgID Foo.FooCtrl.1, whose CLSID then leads to the
    // registered file. The control counts as registered only when that file lies in the expected
    // folder.
    const std::wstring clsid = ClassesString(title + L"." + title + L"Ctrl.1\\CLSID", nullptr);
    if (clsid.empty())
        return false;
    const std::wstring file = ClassesString(L"CLSID\\" + clsid + L"\\InprocServer32", nullptr);
    const std::wstring registered = LongForm(FolderOf(file));
    if (registered.empty())
        return false;
    if (EqualNoCase(registered, folder))
        return true;
    // On 64-bit Windows a 32-bit control meant for system32 is registered from SysWOW64, so
    // C:\Windows\System32 also matches C:\Windows\SysWOW64.
    const size_t slash = folder.rfind(L'\\');
    return slash != std::wstring::npos && EqualNoCase(folder.substr(slash + 1), L"system32") &&
           EqualNoCase(registered, folder.substr(0, slash) + L"\\SysWOW64");
}

bool CBLWebManagerCtrl::IsDllRegistered(const std::wstring &title, const std::wstring &folder) const {
    // A DLL has no ProgID to go by here: its title names an AppID key, and the id found there is
    // used as a CLSID.
    const std::wstring id = ClassesString(L"AppID\\" + title, L"AppID");
    if (id.empty())
        return false;
    const std::wstring text = ClassesString(L"CLSID\\" + id, L"LocalizedString");
    const std::wstring textFolder = FolderOf(text);
    // LocalizedString has the form @path,-id, so the first character is dropped:
    // @C:\App\x.dll,-100 gives C:\App. The size test keeps substr from yielding an empty folder.
    return textFolder.size() > 1 && EqualNoCase(textFolder.substr(1), folder);
}

// TRUE when the whole list is registered already or the run of regsvr32 succeeded. Each FALSE
// comes with an error event, except the one for an empty list.
BOOL CBLWebManagerCtrl::SetRegsvr32(const std::wstring &list) {
    if (list.empty())
        return FALSE;
    ReadProgramPath();
    std::wstring folder = FolderOf(m_strProgramPath);
    // FolderOf removes one backslash; further ones go here, since the paths below add their own
    // and registered folders are compared without one.
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    // Without the client's folder a bare name would be found by regsvr32 wherever it looks.
    if (folder.empty()) {
        Log(LOG_ERROR, L"[SetRegsvr32] no program folder is recorded: nothing registered");
        FireOCXError(OCXERR_REGSVR_NOT_FOUND);
        return FALSE;
    }
    std::wstring parameters;
    bool allRegistered = true;
    for (const std::u16string &name16 : webwire::RegistrationNames(U16(list))) {
        const std::wstring name = Wide(name16);
        // Quoted because the folder may contain blanks, and closed with a blank so that the next
        // path or /s can follow directly.
        parameters += classlib::Format(L"\"%s\\%s\" ", folder.c_str(), name.c_str());
        const size_t dot = name.rfind(L'.');
        const std::wstring title = dot == std::wstring::npos ? name : name.substr(0, dot);
        const std::wstring extension = dot == std::wstring::npos ? L"" : name.substr(dot + 1);
        if (EqualNoCase(extension, L"ocx"))
            allRegistered = allRegistered && IsOcxRegistered(title, folder);
        else if (EqualNoCase(extension, L"dll"))
            allRegistered = allRegistered && IsDllRegistered(title, folder);
    }
    // One unregistered control is enough to hand regsvr32 the whole list, including those already
    // registered.
    if (allRegistered)
        return TRUE;
    // Never the first regsvr32 a search finds: the one of the system folder, by its full path.
    const std::wstring regsvr = SystemFolder() + L"\\regsvr32.exe";
    if (SystemFolder().empty() || !FileExists(regsvr)) {
        Log(LOG_ERROR, L"[SetRegsvr32] \"%s\" is missing", regsvr.c_str());
        FireOCXError(OCXERR_REGSVR_NOT_FOUND);
        return FALSE;
    }
    DWORD error = 0;
    const DWORD major = services.tokenFacts ? services.tokenFacts().windowsMajor : 0;
    // From Windows 6 (Vista) on, registering for the machine needs elevation, hence the runas
    // verb. Without token facts the version counts as 0 and the direct start is used.
    if (major > 5) {
        ProgramStart start;
        start.verb = L"runas";
        start.file = regsvr;
        start.parameters = parameters + L"/s";
        start.show = SW_SHOWNORMAL;
        if (!services.startProgram || !services.startProgram(start)) {
            // The last error can be 0, for instance when no start function is set, and 0 would
            // pass for success below.
            error = ::GetLastError();
            if (error == 0)
                error = ERROR_GEN_FAILURE;
        }
    } else {
        // CreateProcessW may write into the command line, so it gets a string of its own that is
        // not const.
        std::wstring commandLine = L"\"" + regsvr + L"\" " + parameters + L"/s";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        if (!::CreateProcessW(regsvr.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &info)) {
            error = ::GetLastError();
        } else {
            const classlib::UniqueHandle process(info.hProcess);
            const classlib::UniqueHandle thread(info.hThread);
            DWORD exitCode = 0;
            // Only this branch waits for the outcome; for the elevated start the answer of
            // startProgram is taken as it is. The /s switch matters here, because a message box
            // from regsvr32 would hold up the wait.
            if (::WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0)
                error = ::GetLastError();
            else if (!::GetExitCodeProcess(process.Get(), &exitCode) || exitCode != 0)
                error = exitCode ? exitCode : ::GetLastError();
        }
    }
    if (error == 0)
        return TRUE;
    Log(LOG_ERROR, L"[SetRegsvr32] registration of %s failed (error %lu)", parameters.c_str(), error);
    // The error is a Win32 code or the exit code of regsvr32, and both are read on the same scale:
    // 2 or 3 is reported as not found, 5 as denied, and others are passed along with the general
    // failure.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        FireOCXError(OCXERR_REGSVR_NOT_FOUND);
    else if (error == ERROR_ACCESS_DENIED)
        FireOCXError(OCXERR_REGSVR_DENIED);
    else
        FireOCXError(OCXERR_REGSVR_FAILED, static_cast<long>(error));
    return FALSE;
}

// ---------------------------------------------------------------------------------------------
// The one program a page may start

void CBLWebManagerCtrl::ExecuteFile(long kind, const std::wstring &data) {
    // A page names a program and its arguments; the control starts neither. It starts only the
    // setup it downloaded and found trusted (kept when the page forbade its deletion), again
    // checked, with " /S".
    const std::wstring kept = m_pInstallThread ? m_pInstallThread->KeptSetup() : std::wstring();
    bool started = false;
    // The kept setup may have been deleted since the download, so its presence is tested too.
    if (kept.empty() || !FileExists(kept)) {
        // The name the page gave is used for the log line alone.
        const std::wstring named = Wide(webwire::FieldAt(U16(data), 0));
        Log(LOG_ERROR,
            L"[ExecuteFile] kind %ld refused: \"%s\" is not the setup this control downloaded and "
            L"verified",
            kind, named.c_str());
    } else {
        const std::wstring verb = ChooseStartVerb(services.tokenFacts ? services.tokenFacts() : TokenFacts{});
        const SetupStart start =
            StartTrustedSetup(kept, SetupTrust::FromRegistry(), true, verb, services.log);
        // An empty process handle means that the setup was refused or could not be started.
        started = static_cast<bool>(start.process);
    }
    if (started)
        return;
    // The kind does not influence what is started, only which error the page gets; for kinds other
    // than 0 and 1 no event is fired.
    if (kind == 0)
        FireOCXError(OCXERR_CLIENT_NOT_FOUND);
    else if (kind == 1)
        FireOCXError(OCXERR_EXECUTE_FAILED);
}

} // namespace webctl

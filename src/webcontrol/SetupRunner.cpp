/*
 * Decides whether a setup file may run and starts it silently. FromRegistry reads the publisher
 * and the accepted digests; StartTrustedSetup opens the file, compares its SHA-256 with the
 * digests and, only without a match, checks the signature through SignedBy. The handle opened at
 * the start stays open through hashing, signature check and process start. A trusted file starts
 * through the shell when asked, with CreateProcess as the fallback, and the caller receives the
 * process handle or an error.
 */
#include "SetupRunner.h"

#include "RegistryAccess.h"
#include "WebControlIds.h"
#include "classlib/Format.h"

#include <bcrypt.h>
#include <shellapi.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

namespace webctl {

namespace {

// Digests are compared as plain text with the lower-case output of Sha256Hex, so an upper-case
// entry would otherwise never match.
std::wstring LowerHex(const std::wstring &text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c >= L'A' && c <= L'F')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        out.push_back(c);
    }
    return out;
}

// True when the file carries a valid signature whose signer's simple name is the publisher.
bool SignedBy(HANDLE file, const std::wstring &path, const std::wstring &publisher, const LogFn &log) {
    // An unset publisher must match no one; without this test a certificate whose name reads as
    // empty would compare equal.
    if (publisher.empty())
        return false;
    WINTRUST_FILE_INFO fileInfo = {};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.c_str();
    fileInfo.hFile = file;
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    // VERIFY keeps the provider state alive so that the signer can be read from it afterwards; the
    // CLOSE call below releases it.
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_SAFER_FLAG;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    bool ok = false;
    if (status == ERROR_SUCCESS) {
        CRYPT_PROVIDER_DATA *provider = ::WTHelperProvDataFromStateData(data.hWVTStateData);
        // Signer 0 is the primary signer, and certificate 0 of its chain is the signing
        // certificate itself, not one of its issuers.
        CRYPT_PROVIDER_SGNR *signer =
            provider ? ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        CRYPT_PROVIDER_CERT *cert = signer ? ::WTHelperGetProvCertFromChain(signer, 0) : nullptr;
        if (cert && cert->pCert) {
            wchar_t name[512] = {};
            ::CertGetNameStringW(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 512);
            ok = ::CompareStringOrdinal(name, -1, publisher.c_str(), -1, TRUE) == CSTR_EQUAL;
            if (!ok && log)
                log(LOG_ERROR,
                    classlib::Format(L"[Setup] \"%s\" is signed by \"%s\", not by the setup publisher",
                                     path.c_str(), name));
        }
    } else if (log) {
        log(LOG_ERROR, classlib::Format(L"[Setup] \"%s\" has no valid signature (0x%08lX)", path.c_str(),
                                        static_cast<unsigned long>(status)));
    }
    // Must come after the last use of provider, signer and cert, which point into the state freed
    // here. It runs after a failed verification too.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return ok;
}

HANDLE ShellStartProcess(const std::wstring &path, const std::wstring &verb) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // NOCLOSEPROCESS makes the shell return a process handle, which the caller then owns. NOASYNC
    // has the call finish its work before it returns, as a thread without a message loop needs.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = verb.c_str();
    info.lpFile = path.c_str();
    info.lpParameters = L" /S";
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info))
        return nullptr;
    // Can be null even on success, when the shell launched no new process; the caller then tries
    // CreateProcess.
    return info.hProcess;
}

} // namespace

SetupTrust SetupTrust::FromRegistry() {
    SetupTrust trust;
    trust.publisher = ReadRegString(HKEY_LOCAL_MACHINE, kControlKey, kSetupPublisherValue);
    const std::wstring list = ReadRegString(HKEY_LOCAL_MACHINE, kControlKey, kSetupSha256Value);
    std::wstring current;
    // The added separator ends the last entry, so it is stored by the same branch as the others.
    for (const wchar_t c : list + L";") {
        if (c == L';' || c == L',' || c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') {
            // A SHA-256 has 32 bytes, hence 64 hex digits. Entries of another length are dropped,
            // as are the empty ones between a comma and a following space.
            if (current.size() == 64)
                trust.digests.push_back(LowerHex(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    return trust;
}

std::wstring Sha256Hex(HANDLE file) {
    LARGE_INTEGER start = {};
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        return {};
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
        return {};
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::wstring hex;
    if (::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0) {
        std::vector<BYTE> buffer(65536);
        bool ok = true;
        for (;;) {
            DWORD got = 0;
            if (!::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
                ok = false;
                break;
            }
            if (got == 0)
                break;
            ::BCryptHashData(hash, buffer.data(), got, 0);
        }
        BYTE digest[32] = {};
        // A read error leaves hex empty, so part of a file never yields a digest.
        if (ok && ::BCryptFinishHash(hash, digest, sizeof(digest), 0) == 0) {
            static const wchar_t kHex[] = L"0123456789abcdef";
            for (const BYTE b : digest) {
                // The high half goes first: byte 0xA7 gives "a7".
                hex.push_back(kHex[b >> 4]);
                hex.push_back(kHex[b & 15]);
            }
        }
        ::BCryptDestroyHash(hash);
    }
    ::BCryptCloseAlgorithmProvider(algorithm, 0);
    return hex;
}

SetupStart StartTrustedSetup(const std::wstring &path, const SetupTrust &trust, bool shellFirst,
                             const std::wstring &verb, const LogFn &log) {
    SetupStart result;
    // Deny-write and deny-delete until the process runs: the bytes checked are the bytes run.
    const classlib::UniqueHandle held(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The open also fails while another handle has the file open for writing, so the download must
    // be closed first.
    if (!held) {
        result.error = ::GetLastError();
        if (log)
            log(LOG_ERROR,
                classlib::Format(L"[Setup] \"%s\" cannot be opened (error %lu)", path.c_str(), result.error));
        return result;
    }
    const std::wstring digest = Sha256Hex(held.Get());
    bool trusted = false;
    // An empty digest means that hashing failed, and it must not match an empty entry in the list.
    for (const std::wstring &accepted : trust.digests)
        trusted = trusted || (!digest.empty() && accepted == digest);
    if (!trusted)
        trusted = SignedBy(held.Get(), path, trust.publisher, log);
    if (!trusted) {
        result.refused = true;
        result.error = static_cast<DWORD>(TRUST_E_NOSIGNATURE);
        if (log)
            log(LOG_ERROR,
                classlib::Format(L"[Setup] \"%s\" (SHA-256 %s) is neither signed by the setup publisher "
                                 L"nor of an accepted digest; not run",
                                 path.c_str(), digest.c_str()));
        return result;
    }
    if (shellFirst)
        result.process.Reset(ShellStartProcess(path, verb));
    if (!result.process) {
        // CreateProcessW may change the command line in place, so it needs a writable string. The
        // quotes keep a path with spaces together as one argument.
        std::wstring commandLine = L"\"" + path + L"\" /S";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        if (::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info)) {
            ::CloseHandle(info.hThread);
            result.process.Reset(info.hProcess);
        } else {
            result.error = ::GetLastError();
        }
    }
    if (log)
        log(result.process ? LOG_INFO : LOG_ERROR,
            result.process ? classlib::Format(L"[Setup] \"%s\" /S started (verb %s)", path.c_str(),
                                              shellFirst ? verb.c_str() : L"none")
                           : classlib::Format(L"[Setup] \"%s\" could not be started (error %lu)",
                                              path.c_str(), result.error));
    return result;
}

} // namespace webctl

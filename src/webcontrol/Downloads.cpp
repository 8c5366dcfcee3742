/*
 * Wraps WinINet handles in small owning objects, so that a download loop can read FTP and HTTP
 * files through the same Read call. An FTP download goes from account to connection to size lookup
 * to open file; an HTTP one opens the URL first and then takes status and length from that same
 * request. The objects close their handles as they are destroyed, and failures come back as false,
 * null, 0 or nullopt. The session handle stays the caller's and is not closed here.
 */
#include "Downloads.h"

#include "RegistryAccess.h"
#include "WebControlIds.h"

#include <dpapi.h>

#include <vector>

namespace webctl {

namespace {

class WinInetFile final : public IRemoteFile {
public:
    explicit WinInetFile(HINTERNET h) : handle(h) {}
    ~WinInetFile() override { ::InternetCloseHandle(handle); }
    bool Read(void *buffer, DWORD size, DWORD *got) override {
        return ::InternetReadFile(handle, buffer, size, got) != FALSE;
    }

private:
    HINTERNET handle;
};

class WinInetFtp final : public IFtpConnection {
public:
    explicit WinInetFtp(HINTERNET h) : handle(h) {}
    ~WinInetFtp() override { ::InternetCloseHandle(handle); }
    bool SetCurrentDirectory(const std::wstring &path) override {
        return ::FtpSetCurrentDirectoryW(handle, path.c_str()) != FALSE;
    }
    std::optional<uint64_t> FindSize(const std::wstring &path) override {
        WIN32_FIND_DATAW found = {};
        // WinINet allows one open listing per FTP session, so the find handle is closed before the
        // connection is used for anything else.
        const HINTERNET find = ::FtpFindFirstFileW(handle, path.c_str(), &found,
                                                   INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 1);
        if (!find)
            return std::nullopt;
        ::InternetCloseHandle(find);
        // Joins the two 32-bit halves: high 1 and low 5 give 4294967301.
        return (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    }
    std::unique_ptr<IRemoteFile> OpenRead(const std::wstring &path) override {
        const HINTERNET file = ::FtpOpenFileW(handle, path.c_str(), GENERIC_READ,
                                              FTP_TRANSFER_TYPE_BINARY | INTERNET_FLAG_RELOAD, 1);
        if (!file)
            return nullptr;
        return std::make_unique<WinInetFile>(file);
    }

private:
    HINTERNET handle;
};

} // namespace

std::unique_ptr<IFtpConnection> ConnectWinInetFtp(HINTERNET session, const std::wstring &host, uint16_t port,
                                                  const FtpAccount &account, DWORD *error) {
    // An empty name or password is passed as null; with both null WinINet logs on anonymously.
    const HINTERNET connection = ::InternetConnectW(
        session, host.c_str(), port ? port : INTERNET_DEFAULT_FTP_PORT,
        account.user.empty() ? nullptr : account.user.c_str(),
        account.password.empty() ? nullptr : account.password.c_str(), INTERNET_SERVICE_FTP, 0, 1);
    if (!connection) {
        if (error)
            *error = ::GetLastError();
        return nullptr;
    }
    return std::make_unique<WinInetFtp>(connection);
}

FtpAccount ReadFtpAccount() {
    FtpAccount account;
    account.user = ReadRegString(HKEY_LOCAL_MACHINE, kControlKey, kFtpUserValue);
    // The first call asks only for the size, the second fetches the bytes. Every early return
    // still hands back the user name, with an empty password.
    DWORD size = 0;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kControlKey, kFtpPasswordValue, RRF_RT_REG_BINARY, nullptr,
                       nullptr, &size) != ERROR_SUCCESS ||
        size == 0)
        return account;
    std::vector<BYTE> blob(size);
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kControlKey, kFtpPasswordValue, RRF_RT_REG_BINARY, nullptr,
                       blob.data(), &size) != ERROR_SUCCESS)
        return account;
    DATA_BLOB in = {size, blob.data()};
    DATA_BLOB out = {};
    if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return account;
    // cbData counts bytes, so 10 bytes become 5 characters. Terminators stored along with the
    // password are then cut off, because they would otherwise count as part of it.
    account.password.assign(reinterpret_cast<const wchar_t *>(out.pbData), out.cbData / sizeof(wchar_t));
    while (!account.password.empty() && account.password.back() == L'\0')
        account.password.pop_back();
    ::SecureZeroMemory(out.pbData, out.cbData);
    ::LocalFree(out.pbData);
    return account;
}

std::unique_ptr<HttpFile> HttpFile::Open(HINTERNET session, const std::wstring &url, DWORD *error) {
    // With redirects off, a 302 answer shows up in StatusCode instead of being followed.
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI |
                        INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES |
                        INTERNET_FLAG_PRAGMA_NOCACHE;
    const HINTERNET h = ::InternetOpenUrlW(session, url.c_str(), nullptr, 0, flags, 1);
    if (!h) {
        if (error)
            *error = ::GetLastError();
        return nullptr;
    }
    return std::unique_ptr<HttpFile>(new HttpFile(h));
}

bool HttpFile::Read(void *buffer, DWORD size, DWORD *got) {
    return ::InternetReadFile(handle, buffer, size, got) != FALSE;
}

DWORD HttpFile::StatusCode() const {
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!::HttpQueryInfoW(handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return 0;
    return status;
}

std::optional<uint64_t> HttpFile::ContentLength() const {
    wchar_t text[32] = {};
    DWORD size = sizeof(text);
    if (!::HttpQueryInfoW(handle, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr))
        return std::nullopt;
    uint64_t value = 0;
    size_t digits = 0;
    for (const wchar_t *p = text; *p; ++p) {
        // The limit of 18 digits keeps the value below 10^18, so the 64-bit sum cannot overflow.
        // "1024" builds up as 1, 10, 102, 1024; a sign, a space or a comma gives nullopt.
        if (*p < L'0' || *p > L'9' || ++digits > 18)
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(*p - L'0');
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

} // namespace webctl

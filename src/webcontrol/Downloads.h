// What the installer reads from the download server: a remote file read in chunks, an HTTP(S)
// file through WinINet, and the FTP seam (a connection that finds a file's size and opens it),
// whose default is WinINet's FTP. Tests put a fake behind the seam.
// Thread: the installer thread that made them.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace webctl {

struct InternetTraits {
    static HINTERNET Invalid() { return nullptr; }
    static bool IsValid(HINTERNET h) { return h != nullptr; }
    static void Close(HINTERNET h) { ::InternetCloseHandle(h); }
};

class IRemoteFile {
public:
    virtual ~IRemoteFile() = default;
    // False on an error; *got 0 at the end.
    virtual bool Read(void *buffer, DWORD size, DWORD *got) = 0;
};

class IFtpConnection {
public:
    virtual ~IFtpConnection() = default;
    virtual bool SetCurrentDirectory(const std::wstring &path) = 0;
    // The length of the first file the path finds (looked up again, not cached).
    virtual std::optional<uint64_t> FindSize(const std::wstring &path) = 0;
    virtual std::unique_ptr<IRemoteFile> OpenRead(const std::wstring &path) = 0;
};

struct FtpAccount {
    std::wstring user;
    std::wstring password; // held only while connecting; never logged
};

// Connects to an FTP server (port 0: the default) in active mode; null on failure, with the
// system error in *error.
using FtpConnector = std::function<std::unique_ptr<IFtpConnection>(
    HINTERNET session, const std::wstring &host, uint16_t port, const FtpAccount &account, DWORD *error)>;
std::unique_ptr<IFtpConnection> ConnectWinInetFtp(HINTERNET session, const std::wstring &host, uint16_t port,
                                                  const FtpAccount &account, DWORD *error);

// The deployment's FTP account (HKLM, beside "ServiceHost"); empty when not set or when the
// password cannot be unprotected.
FtpAccount ReadFtpAccount();

// An HTTP(S) file opened for reading: no cache, no redirect (only the address given is
// reached), binary.
class HttpFile final : public IRemoteFile {
public:
    // Null handle when the address cannot be opened; *error the system error.
    static std::unique_ptr<HttpFile> Open(HINTERNET session, const std::wstring &url, DWORD *error);
    bool Read(void *buffer, DWORD size, DWORD *got) override;
    // The status code; 0 when it cannot be read.
    DWORD StatusCode() const;
    // The Content-Length; nullopt when absent or not a number.
    std::optional<uint64_t> ContentLength() const;

private:
    explicit HttpFile(HINTERNET h) : handle(h) {}
    HINTERNET handle;

public:
    ~HttpFile() override { ::InternetCloseHandle(handle); }
};

} // namespace webctl

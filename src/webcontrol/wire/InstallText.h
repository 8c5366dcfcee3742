// The installer's texts: client versions and their order, the addresses it may download from
// and the local names it gives the downloads, the names a page may ask to register, and the
// entry names of a skin package that may be written below its target folder. Portable: no
// windows.h, so the same sources build natively for the sanitizer runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webwire {

// A version "a.b.c.d" as the pair the installer compares: high = a * 65536 + (b mod 65536),
// low = c * 65536 + (d mod 65536), both unsigned 32-bit. Missing parts count as 0; each part is
// read as a decimal number (ReadNumber of ChannelText.h).
struct ClientVersion {
    uint32_t high = 0;
    uint32_t low = 0;
    bool operator==(const ClientVersion &) const = default;
};
ClientVersion ParseVersion(std::u16string_view text);
std::u16string FormatVersion(uint16_t a, uint16_t b, uint16_t c, uint16_t d);
// 0 when equal; otherwise 1 for any difference when forbidDelete is set; otherwise 1 when the
// required version is greater than the installed one, else -1.
int CompareVersion(std::u16string_view installed, std::u16string_view required, bool forbidDelete);

// An address the installer downloads from: http, https or ftp, host and port as in
// ParseWebAddress, no user information, and the path from the first '/' (the path on an FTP
// server; "/" when there is none).
struct DownloadAddress {
    std::u16string scheme; // lower case: http, https or ftp
    std::u16string host;   // lower case
    uint16_t port = 0;     // 0: the scheme's default
    std::u16string path;
};
std::optional<DownloadAddress> ParseDownloadAddress(std::u16string_view address);
// The address is http, https or ftp on exactly the service's host (an empty host allows none).
bool IsDownloadFromHost(std::u16string_view address, std::u16string_view serviceHost);
// The file name a download is saved under: the text after the last '\' or '/'; nullopt when
// that is not a plain name (empty, "..", a device name...).
std::optional<std::u16string> DownloadFileName(std::u16string_view address);

// The names of a registration request, in order: split at spaces, empty parts dropped, names
// with '\', '/', ".." or '"' left out, and so are those that regsvr32 would read as a switch
// (a leading '-' or '/') or that name a drive or stream (':').
std::vector<std::u16string> RegistrationNames(std::u16string_view list);

// Why an entry name of a package may not be written below the target folder.
enum class EntryNameFault {
    None,
    Empty,
    Absolute,     // begins with '\' or '/'
    Drive,        // ':' anywhere (a drive, or an alternate data stream)
    Parent,       // a ".." component
    BadComponent, // empty or "." component, control or reserved character, device name
    TrailingDotOrSpace,
    TooLong,
};
// The name with '/' turned into '\' is checked component by component; a trailing '\' marks a
// folder entry and is allowed.
EntryNameFault CheckEntryName(std::u16string_view name);

} // namespace webwire

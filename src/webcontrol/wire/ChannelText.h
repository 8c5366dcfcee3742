// The texts the web control exchanges with the client and the page: fields joined by line
// feeds, decimal numbers, records cut to the control's receive buffers, the login text, plain
// product and shortcut names, and the host of a web address. Portable: no windows.h, so the
// same sources build natively for the sanitizer runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webwire {

// Splits at every line feed; an empty text gives one empty field.
std::vector<std::u16string> SplitFields(std::u16string_view text);
// Field n of the text, empty when the text has fewer fields.
std::u16string FieldAt(std::u16string_view text, size_t n);
// The fields joined with line feeds, in order.
std::u16string JoinFields(std::initializer_list<std::u16string_view> fields);
bool HasLineFeed(std::u16string_view text);

// A number field as the channel reads it: leading blanks and one sign are skipped, digits are
// read up to the first other character, no digits read as 0; the value saturates at the 32-bit
// range instead of wrapping.
int32_t ReadNumber(std::u16string_view field);
// The same, kept to 16 bits (the low 16 bits of the 32-bit value), as the page's shorts.
int16_t ReadShort(std::u16string_view field);
std::u16string DecimalText(int64_t value);
std::u16string UnsignedText(uint64_t value);

// A record as it lands in a zero-filled receive buffer of `bufferBytes` bytes: at most
// bufferBytes / 2 - 1 units are copied, so the copy keeps its terminator, and the text ends at
// its first zero unit.
std::u16string ReceiveIntoBuffer(const char16_t *units, size_t count, size_t bufferBytes);

// The login the page hands over, before it becomes the text "%s,%d,%s,%s,%s,%d,%d,%d,%s".
struct LoginRequest {
    std::u16string server;
    // The page passes the port in a 16-bit short: ports above 32767 arrive negative, so the
    // 16 bits are read unsigned.
    uint16_t port = 0;
    std::u16string id;
    std::u16string name;
    std::u16string password;
    uint64_t window = 0; // the control's window handle, written unsigned
    int32_t groupCode = 0;
    int16_t executeMode = 0;
    std::u16string language;
};

enum class LoginRefusal {
    None,
    NoServer,      // empty server address
    NoPort,        // port not above 0
    NoCredentials, // group code 65535 with an empty id or password
    Comma,         // a comma in a text field would shift the client's fields
    LineFeed,      // a line feed inside a field
    Language,      // a language library named by more than a plain file name
};
// Why a page's login is not handed to the client. The language field becomes the name of a
// library the client loads from its own folder, so it may only be a plain file name.
LoginRefusal CheckLogin(const LoginRequest &login);
std::u16string FormatLogin(const LoginRequest &login);

// A name that may become a registry key under the product family's key, a window title to look
// for and a file name: 1 to 128 units, no control characters, none of \ / : * ? " < > |, not
// "." or "..", and no device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension).
bool IsPlainName(std::u16string_view name);

// The scheme and host of an absolute http or https address. Nullopt for any other scheme, for
// an address with user information ("user@host"), an empty host, a host with characters other
// than letters, digits, '-' and '.' (or a bracketed IPv6 literal), a port that is not a number,
// or a backslash before the path.
struct WebAddress {
    std::u16string scheme; // lower case
    std::u16string host;   // lower case, without the port
};
std::optional<WebAddress> ParseWebAddress(std::u16string_view address);
// True when the address is http or https on exactly this host (letters compared without case);
// an empty host matches nothing.
bool IsAddressOnHost(std::u16string_view address, std::u16string_view host);

} // namespace webwire

/*
 * Splits, joins and reads the line-feed texts of the channel, writes numbers and logins as text,
 * and judges names and web addresses. The functions keep no changing state and return their own
 * copies, so a caller's view has to stay valid only during the call. FormatLogin joins with commas
 * without checking anything, so CheckLogin has to accept the request first. ParseWebAddress takes
 * an address apart and refuses what it cannot read unambiguously, and IsAddressOnHost compares
 * only the host it returns.
 */
#include "ChannelText.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace webwire {

namespace {
constexpr char16_t kLineFeed = u'\n';

// Changes ASCII letters only and ignores the locale; every other unit passes unchanged.
char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

std::u16string LowerText(std::u16string_view text) {
    std::u16string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool IsHostChar(char16_t c) {
    return IsDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' || c == u'.';
}

bool IsIpv6Char(char16_t c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u':' || c == u'.';
}

bool AllOf(std::u16string_view text, bool (*test)(char16_t)) {
    return std::all_of(text.begin(), text.end(), test);
}

// The device names that open a device instead of a file, whatever extension follows.
bool IsDeviceName(std::u16string_view name) {
    // Cut at the first dot, so "con.tar.gz" is judged as "con"; without a dot the whole name is
    // used.
    const std::u16string stem = LowerText(name.substr(0, name.find(u'.')));
    static const std::array<std::u16string_view, 4> plain = {u"con", u"prn", u"aux", u"nul"};
    if (std::find(plain.begin(), plain.end(), stem) != plain.end())
        return true;
    // The length test comes first so that stem[3] exists. It also lets "com10" through as an
    // ordinary name, and the digit range does the same for "com0".
    return stem.size() == 4 && (stem.compare(0, 3, u"com") == 0 || stem.compare(0, 3, u"lpt") == 0) &&
           stem[3] >= u'1' && stem[3] <= u'9';
}
} // namespace

std::vector<std::u16string> SplitFields(std::u16string_view text) {
    std::vector<std::u16string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(kLineFeed, start);
        if (end == std::u16string_view::npos) {
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, end - start));
        // After a final line feed, start equals the text's length, which find and substr both
        // accept; "a\n" thus gives "a" and an empty field.
        start = end + 1;
    }
}

std::u16string FieldAt(std::u16string_view text, size_t n) {
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t end = text.find(kLineFeed, start);
        if (end == std::u16string_view::npos)
            return {};
        start = end + 1;
    }
    // Without a further line feed the count is npos minus start, still at least the remaining
    // length, so substr takes everything to the end.
    return std::u16string(text.substr(start, text.find(kLineFeed, start) - start));
}

std::u16string JoinFields(std::initializer_list<std::u16string_view> fields) {
    std::u16string text;
    bool first = true;
    for (const std::u16string_view field : fields) {
        if (!first)
            text.push_back(kLineFeed);
        text.append(field);
        first = false;
    }
    return text;
}

bool HasLineFeed(std::u16string_view text) {
    return text.find(kLineFeed) != std::u16string_view::npos;
}

int32_t ReadNumber(std::u16string_view field) {
    size_t i = 0;
    while (i < field.size() && (field[i] == u' ' || (field[i] >= u'\t' && field[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == u'-' || field[i] == u'+'))
        negative = field[i++] == u'-';
    int64_t value = 0;
    // One above INT32_MAX, so that the size of INT32_MIN fits. Clamping after each digit keeps the
    // 64-bit value from overflowing however long the field is: "2147483648" gives 2147483647, and
    // with a minus sign -2147483648.
    constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
    for (; i < field.size() && IsDigit(field[i]); ++i)
        value = std::min(value * 10 + (field[i] - u'0'), kLimit);
    if (negative)
        return static_cast<int32_t>(-value);
    return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}

int16_t ReadShort(std::u16string_view field) {
    // Saturation happens before the cut to 16 bits: "40000" becomes -25536, while "4294967297"
    // first becomes 2147483647 and then -1.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(ReadNumber(field)) & 0xFFFFu));
}

std::u16string UnsignedText(uint64_t value) {
    std::u16string text;
    // The body runs once even for zero, which gives "0" instead of an empty text.
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return text;
}

std::u16string DecimalText(int64_t value) {
    if (value >= 0)
        return UnsignedText(static_cast<uint64_t>(value));
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose positive
    // counterpart does not fit the signed type.
    return u"-" + UnsignedText(0 - static_cast<uint64_t>(value));
}

std::u16string ReceiveIntoBuffer(const char16_t *units, size_t count, size_t bufferBytes) {
    // A buffer of 512 bytes leaves room for 255 units. Sizes below 2 are caught first, because
    // subtracting 1 from zero would wrap to a huge count.
    const size_t room = bufferBytes / 2 > 0 ? bufferBytes / 2 - 1 : 0;
    const size_t n = units ? std::min(count, room) : 0;
    std::u16string text(units, units + n);
    const size_t zero = text.find(u'\0');
    if (zero != std::u16string::npos)
        text.resize(zero);
    return text;
}

LoginRefusal CheckLogin(const LoginRequest &login) {
    if (login.server.empty())
        return LoginRefusal::NoServer;
    if (login.port == 0)
        return LoginRefusal::NoPort;
    // Only this group code needs both id and password; with other codes either may be empty.
    if (login.groupCode == 65535 && (login.id.empty() || login.password.empty()))
        return LoginRefusal::NoCredentials;
    for (const std::u16string *field :
         {&login.server, &login.id, &login.name, &login.password, &login.language}) {
        if (field->find(u',') != std::u16string::npos)
            return LoginRefusal::Comma;
        if (HasLineFeed(*field))
            return LoginRefusal::LineFeed;
    }
    // An empty language is allowed, so it has to skip IsPlainName, which refuses empty names.
    if (!login.language.empty() && !IsPlainName(login.language))
        return LoginRefusal::Language;
    return LoginRefusal::None;
}

std::u16string FormatLogin(const LoginRequest &login) {
    const std::u16string fields[] = {login.server,
                                     UnsignedText(login.port),
                                     login.id,
                                     login.name,
                                     login.password,
                                     UnsignedText(login.window),
                                     DecimalText(login.groupCode),
                                     DecimalText(login.executeMode),
                                     login.language};
    std::u16string text = fields[0];
    // All nine fields are written even when empty, so a missing language leaves a trailing comma
    // and no field moves.
    for (size_t i = 1; i < std::size(fields); ++i)
        text += u',' + fields[i];
    return text;
}

bool IsPlainName(std::u16string_view name) {
    if (name.empty() || name.size() > 128 || name == u"." || name == u"..")
        return false;
    for (const char16_t c : name)
        if (c < 0x20 || c == 0x7F || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos)
            return false;
    return !IsDeviceName(name);
}

std::optional<WebAddress> ParseWebAddress(std::u16string_view address) {
    const size_t colon = address.find(u"://");
    if (colon == std::u16string_view::npos)
        return std::nullopt;
    WebAddress result;
    result.scheme = LowerText(address.substr(0, colon));
    if (result.scheme != u"http" && result.scheme != u"https")
        return std::nullopt;
    const std::u16string_view rest = address.substr(colon + 3);
    const std::u16string_view authority = rest.substr(0, rest.find_first_of(u"/?#"));
    // Text before '@' is user information and the real host follows it, while some readers treat a
    // backslash as a slash. Either could make this parser and the program opening the address see
    // different hosts.
    if (authority.find_first_of(u"@\\") != std::u16string_view::npos)
        return std::nullopt;
    std::u16string_view host = authority;
    std::u16string_view port;
    if (!authority.empty() && authority.front() == u'[') {
        const size_t close = authority.find(u']');
        // A close position below 2 means "[]", with nothing inside. The brackets stay in the host:
        // "[::1]:8080" gives "[::1]" and port "8080".
        if (close == std::u16string_view::npos || close < 2 ||
            !AllOf(authority.substr(1, close - 1), IsIpv6Char))
            return std::nullopt;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != u':')
                return std::nullopt;
            port = authority.substr(close + 2);
        }
    } else {
        // Splits at the first colon, so a second one ends up in the port and fails the digit test
        // below.
        const size_t portColon = authority.find(u':');
        if (portColon != std::u16string_view::npos) {
            host = authority.substr(0, portColon);
            port = authority.substr(portColon + 1);
        }
        if (host.empty() || !AllOf(host, IsHostChar))
            return std::nullopt;
    }
    // AllOf is true for an empty text, so an address without a port passes.
    if (!AllOf(port, IsDigit) || port.size() > 5)
        return std::nullopt;
    result.host = LowerText(host);
    return result;
}

bool IsAddressOnHost(std::u16string_view address, std::u16string_view host) {
    if (host.empty())
        return false;
    const std::optional<WebAddress> parsed = ParseWebAddress(address);
    return parsed && parsed->host == LowerText(host);
}

} // namespace webwire

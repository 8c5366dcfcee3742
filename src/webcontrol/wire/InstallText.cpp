/*
 * Compares dotted versions, takes download addresses apart and filters the file, registration and
 * entry names used in an installation. Number reading, host rules and the plain-name rule come
 * from ChannelText, so a change there also changes what is accepted here. IsDownloadFromHost works
 * through ParseDownloadAddress, which hands the authority to ParseWebAddress. DownloadFileName
 * looks at the name alone, so matching the host takes a separate call.
 */
#include "InstallText.h"

#include "ChannelText.h"

namespace webwire {

namespace {

char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

uint32_t Part(const std::vector<std::u16string> &parts, size_t i) {
    return i < parts.size() ? static_cast<uint32_t>(ReadNumber(parts[i])) : 0u;
}

std::vector<std::u16string> Split(std::u16string_view text, char16_t at) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(at, start);
        parts.emplace_back(text.substr(start, end == std::u16string_view::npos ? end : end - start));
        if (end == std::u16string_view::npos)
            return parts;
        start = end + 1;
    }
}

constexpr size_t kMaxEntryName = 260;

} // namespace

ClientVersion ParseVersion(std::u16string_view text) {
    const std::vector<std::u16string> parts = Split(text, u'.');
    ClientVersion v;
    v.high = Part(parts, 0) * 65536u + (Part(parts, 1) & 0xFFFFu);
    v.low = Part(parts, 2) * 65536u + (Part(parts, 3) & 0xFFFFu);
    return v;
}

std::u16string FormatVersion(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    return UnsignedText(a) + u"." + UnsignedText(b) + u"." + UnsignedText(c) + u"." + UnsignedText(d);
}

// Returns 0 for equal versions, 1 when the required one is newer and -1 when the installed one is.
// With forbidDelete any difference gives 1: installed "2.0" against required "1.9" is then 1
// instead of -1.
int CompareVersion(std::u16string_view installed, std::u16string_view required, bool forbidDelete) {
    const ClientVersion have = ParseVersion(installed);
    const ClientVersion want = ParseVersion(required);
    if (have == want)
        return 0;
    if (forbidDelete)
        return 1;
    const bool newer = want.high > have.high || (want.high == have.high && want.low > have.low);
    return newer ? 1 : -1;
}

std::optional<DownloadAddress> ParseDownloadAddress(std::u16string_view address) {
    const size_t colon = address.find(u"://");
    if (colon == std::u16string_view::npos)
        return std::nullopt;
    DownloadAddress result;
    for (const char16_t c : address.substr(0, colon))
        result.scheme.push_back(Lower(c));
    if (result.scheme != u"http" && result.scheme != u"https" && result.scheme != u"ftp")
        return std::nullopt;
    // The authority is checked by the page-address rules (host characters, port, no user).
    const std::u16string_view rest = address.substr(colon + 3);
    // The scheme is replaced by http because ParseWebAddress refuses ftp; only the host of the
    // result is used.
    const std::optional<WebAddress> web = ParseWebAddress(u"http://" + std::u16string(rest));
    if (!web)
        return std::nullopt;
    result.host = web->host;
    const size_t pathStart = rest.find_first_of(u"/?#");
    const std::u16string_view authority = rest.substr(0, pathStart);
    // In a bare "[::1]" the last colon lies inside the brackets, so the test below looks for a ']'
    // after it before taking the rest as a port.
    const size_t portColon = authority.rfind(u':');
    if (portColon != std::u16string_view::npos &&
        authority.find(u']', portColon) == std::u16string_view::npos && portColon + 1 < authority.size()) {
        // ParseWebAddress has limited the port to five digits but not its value, so 0 and 65536 to
        // 99999 are refused here.
        const int32_t port = ReadNumber(authority.substr(portColon + 1));
        if (port <= 0 || port > 65535)
            return std::nullopt;
        result.port = static_cast<uint16_t>(port);
    }
    result.path = pathStart == std::u16string_view::npos ? u"/" : std::u16string(rest.substr(pathStart));
    // An address such as "host?x=1" has a query but no path, and becomes "/?x=1". The path is
    // never empty at this point, so front() is valid.
    if (result.path.front() != u'/')
        result.path.insert(result.path.begin(), u'/');
    return result;
}

bool IsDownloadFromHost(std::u16string_view address, std::u16string_view serviceHost) {
    if (serviceHost.empty())
        return false;
    const std::optional<DownloadAddress> parsed = ParseDownloadAddress(address);
    // Equal lengths are required first, which keeps the index in the loop below within both texts.
    if (!parsed || parsed->host.size() != serviceHost.size())
        return false;
    for (size_t i = 0; i < serviceHost.size(); ++i)
        if (parsed->host[i] != Lower(serviceHost[i]))
            return false;
    return true;
}

std::optional<std::u16string> DownloadFileName(std::u16string_view address) {
    const size_t last = address.find_last_of(u"\\/");
    const std::u16string_view name = last == std::u16string_view::npos ? address : address.substr(last + 1);
    // A query stays part of the name, so "setup.exe?v=1" is refused for its '?'. An address ending
    // in a slash leaves an empty name, which is refused too.
    if (!IsPlainName(name))
        return std::nullopt;
    return std::u16string(name);
}

std::vector<std::u16string> RegistrationNames(std::u16string_view list) {
    std::vector<std::u16string> names;
    // Repeated spaces give empty parts, which are skipped. Unsuitable names are dropped without
    // notice, while the rest keep their order and any duplicates.
    for (std::u16string &name : Split(list, u' ')) {
        if (name.empty())
            continue;
        if (name.find_first_of(u"\\/\":") != std::u16string::npos || name.find(u"..") != std::u16string::npos ||
            name.front() == u'-')
            continue;
        names.push_back(std::move(name));
    }
    return names;
}

EntryNameFault CheckEntryName(std::u16string_view name) {
    if (name.empty())
        return EntryNameFault::Empty;
    if (name.size() > kMaxEntryName)
        return EntryNameFault::TooLong;
    std::u16string path(name);
    // Both separators become one on a copy, so the checks below treat "a/b" and "a\b" alike.
    for (char16_t &c : path)
        if (c == u'/')
            c = u'\\';
    if (path.front() == u'\\')
        return EntryNameFault::Absolute;
    if (path.find(u':') != std::u16string::npos)
        return EntryNameFault::Drive;
    // Only one trailing separator is removed; a second leaves an empty component, reported as
    // BadComponent. A lone separator was already refused as Absolute, so the path cannot become
    // empty here.
    if (path.back() == u'\\')
        path.pop_back(); // a folder entry
    for (const std::u16string &part : Split(path, u'\\')) {
        // Tested before IsPlainName, which also refuses ".." but would have it reported as
        // BadComponent.
        if (part == u"..")
            return EntryNameFault::Parent;
        if (!IsPlainName(part))
            return EntryNameFault::BadComponent;
        // Windows drops trailing dots and spaces from file names, so "a." would land on "a".
        // IsPlainName has already refused empty parts, so back() is valid.
        if (part.back() == u'.' || part.back() == u' ')
            return EntryNameFault::TrailingDotOrSpace;
    }
    return EntryNameFault::None;
}

} // namespace webwire

// The web control's channel texts: fields split and read as the client and the page expect,
// numbers read without wrapping, records cut to the receive buffers, the login text and its
// refusals, plain names, and the host of a page's or a shortcut's address.
#include "webcontrol/wire/ChannelText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace webwire;

// SCOPED_TRACE wants a narrow text; the table names are plain ASCII.
std::string Narrow(std::u16string_view text) {
    // Each 16-bit unit is cut to one char, which keeps ASCII as it is. The result only labels a
    // failure; the comparisons use the original text.
    return std::string(text.begin(), text.end());
}

TEST(ChannelText, FieldsSplitAtLineFeedsAndMissingFieldsAreEmpty) {
    // A text has one field more than it has line feeds, so an empty text still gives one empty
    // field and a closing line feed adds a last empty one: "a\n\nb\n" has three feeds and four
    // fields.
    EXPECT_EQ(SplitFields(u""), (std::vector<std::u16string>{u""}));
    EXPECT_EQ(SplitFields(u"a\n\nb\n"), (std::vector<std::u16string>{u"a", u"", u"b", u""}));
    const std::u16string query = u"ask\nanswer\nmore";
    EXPECT_EQ(FieldAt(query, 0), u"ask");
    EXPECT_EQ(FieldAt(query, 1), u"answer");
    EXPECT_EQ(FieldAt(query, 2), u"more");
    // An index past the last field reads as empty, so a caller can't tell a missing field from an
    // empty one.
    EXPECT_EQ(FieldAt(query, 3), u"");
    EXPECT_EQ(FieldAt(u"no line feed", 1), u"");
    // Line feeds go between the fields and not after the last, so the empty middle field shows as
    // two feeds in a row and splitting gives the same three fields back.
    EXPECT_EQ(JoinFields({u"1", u"", u"x y"}), u"1\n\nx y");
}

TEST(ChannelText, NumbersReadLikeTheClientAndKeptTo16Bits) {
    struct Case {
        std::u16string_view text;
        int32_t number;
        int16_t shortValue;
    };
    // Reading skips leading blanks, takes one sign and stops at the first non-digit; without
    // digits the number is 0. Values beyond 32 bits stop at the nearest limit. The short is the
    // low 16 bits of that number: 70000 - 65536 = 4464, 65535 becomes -1, INT32_MAX (0x7FFFFFFF)
    // gives -1 and INT32_MIN (0x80000000) gives 0.
    const Case cases[] = {
        {u"42", 42, 42},
        {u"  \t-7x", -7, -7},
        {u"+3", 3, 3},
        {u"abc", 0, 0},
        {u"", 0, 0},
        {u"-", 0, 0},
        {u"65535", 65535, -1},
        {u"70000", 70000, 4464},
        {u"99999999999999999999", INT32_MAX, -1},
        {u"-99999999999999999999", INT32_MIN, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(ReadNumber(c.text), c.number);
        EXPECT_EQ(ReadShort(c.text), c.shortValue);
    }
    EXPECT_EQ(DecimalText(-32768), u"-32768");
    // The lowest value has no positive counterpart in 64 bits, so code that negates first and then
    // writes digits would overflow here.
    EXPECT_EQ(DecimalText(INT64_MIN), u"-9223372036854775808");
    // Zero must still give one digit; a loop that stops when the value reaches 0 would give an
    // empty text.
    EXPECT_EQ(UnsignedText(0), u"0");
}

TEST(ChannelText, RecordsAreCutToTheirBufferLessOneUnit) {
    const std::u16string big(1500, u'x'); // 3000 bytes
    // The second argument counts 16-bit units, the third is the buffer's size in bytes: 2000 bytes
    // hold 1000 units, and one is kept back, which leaves 999.
    EXPECT_EQ(ReceiveIntoBuffer(big.data(), big.size(), 2000).size(), 999u);
    EXPECT_EQ(ReceiveIntoBuffer(big.data(), 999, 2000).size(), 999u); // exactly the room
    EXPECT_EQ(ReceiveIntoBuffer(big.data(), 998, 2000).size(), 998u); // one short
    // 150 bytes are 75 units, less one is 74.
    EXPECT_EQ(ReceiveIntoBuffer(big.data(), big.size(), 150).size(), 74u);
    // The zero is added as a single character because a literal passed as a pointer would end
    // there. The received text stops at the first zero, though five units were given.
    const std::u16string withZero = std::u16string(u"ab") + u'\0' + u"cd";
    EXPECT_EQ(ReceiveIntoBuffer(withZero.data(), withZero.size(), 260), u"ab");
    EXPECT_EQ(ReceiveIntoBuffer(nullptr, 10, 260), u"");
    // One byte holds no whole unit, so the room is 0 before one is taken off; an unsigned
    // subtraction would wrap to a huge length.
    EXPECT_EQ(ReceiveIntoBuffer(big.data(), big.size(), 1), u"");
}

// A login that passes every check. The refusal cases each change a fresh copy, so a refusal can
// only come from that change.
LoginRequest GoodLogin() {
    LoginRequest login;
    login.server = u"127.0.0.1";
    login.port = 9000;
    login.id = u"demo";
    login.name = u"Demo User";
    login.password = u"secret";
    login.window = 0x10024;
    login.groupCode = 7;
    login.executeMode = 0;
    login.language = u"Dialex_Eng.dll";
    return login;
}

TEST(ChannelText, TheLoginTextHasNineCommaFields) {
    EXPECT_EQ(CheckLogin(GoodLogin()), LoginRefusal::None);
    // The window is written in decimal: 0x10024 is 65536 + 36 = 65572.
    EXPECT_EQ(FormatLogin(GoodLogin()), u"127.0.0.1,9000,demo,Demo User,secret,65572,7,0,Dialex_Eng.dll");
    LoginRequest negative = GoodLogin();
    negative.executeMode = -1;
    negative.groupCode = 65535;
    // A script's short can't hold 50000 and passes it as 50000 - 65536 = -15536; the cast to
    // unsigned brings 50000 back, and the text must show that and not the negative number.
    negative.port = static_cast<uint16_t>(int16_t{-15536}); // 50000 through the page's short
    EXPECT_EQ(FormatLogin(negative), u"127.0.0.1,50000,demo,Demo User,secret,65572,65535,-1,Dialex_Eng.dll");
}

TEST(ChannelText, LoginsThatWouldMisleadTheClientAreRefused) {
    struct Case {
        const char *name;
        void (*change)(LoginRequest &);
        LoginRefusal want;
    };
    // A comma would add a field and shift those after it, so it is refused in the text fields
    // tried here. Group 65535 needs both id and password, while group 7 may go without a password.
    // The language may be empty but otherwise must be a bare file name; "C:Dialex_x.dll" has no
    // slash, yet its drive prefix leads elsewhere.
    const Case cases[] = {
        {"empty server", [](LoginRequest &l) { l.server.clear(); }, LoginRefusal::NoServer},
        {"port 0", [](LoginRequest &l) { l.port = 0; }, LoginRefusal::NoPort},
        {"port above 32767", [](LoginRequest &l) { l.port = 50000; }, LoginRefusal::None},
        {"group 65535 without password",
         [](LoginRequest &l) {
             // The id stays "demo", so the missing password alone must cause the refusal.
             l.groupCode = 65535;
             l.password.clear();
         },
         LoginRefusal::NoCredentials},
        {"group 65535 without id",
         [](LoginRequest &l) {
             l.groupCode = 65535;
             l.id.clear();
         },
         LoginRefusal::NoCredentials},
        {"group 7 without password", [](LoginRequest &l) { l.password.clear(); }, LoginRefusal::None},
        {"comma in the name", [](LoginRequest &l) { l.name = u"Lee, Ann"; }, LoginRefusal::Comma},
        {"comma in the password", [](LoginRequest &l) { l.password = u"a,b"; }, LoginRefusal::Comma},
        {"comma in the language", [](LoginRequest &l) { l.language = u"x,y"; }, LoginRefusal::Comma},
        {"line feed in the id", [](LoginRequest &l) { l.id = u"de\nmo"; }, LoginRefusal::LineFeed},
        {"empty language", [](LoginRequest &l) { l.language.clear(); }, LoginRefusal::None},
        {"language in a sub-folder", [](LoginRequest &l) { l.language = u"Skin\\Dialex_x.dll"; },
         LoginRefusal::Language},
        {"language above the folder", [](LoginRequest &l) { l.language = u"..\\..\\x\\Dialex_x.dll"; },
         LoginRefusal::Language},
        {"language on a share", [](LoginRequest &l) { l.language = u"\\\\host\\s\\Dialex_x.dll"; },
         LoginRefusal::Language},
        {"language on a drive", [](LoginRequest &l) { l.language = u"C:Dialex_x.dll"; }, LoginRefusal::Language},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoginRequest login = GoodLogin();
        c.change(login);
        EXPECT_EQ(CheckLogin(login), c.want);
    }
}

TEST(ChannelText, PlainNamesHoldNoPathNorDevice) {
    struct Case {
        std::u16string_view name;
        bool plain;
    };
    // Device names count in any case and with an extension, as Windows treats them, so "con.txt"
    // is refused. The match is on the whole stem: "Console" merely begins like a device, and COM0
    // is not taken as one.
    const Case cases[] = {
        {u"Velmora", true},  {u"My Room 2", true}, {u"Velmora.Beta", true}, {u"", false},
        {u".", false},       {u"..", false},       {u"..\\Other", false},   {u"a/b", false},
        {u"C:x", false},     {u"name?", false},    {u"tab\there", false},   {u"CON", false},
        {u"con.txt", false}, {u"LPT1", false},     {u"COM0", true},         {u"Console", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        EXPECT_EQ(IsPlainName(c.name), c.plain);
    }
    // 128 units is the longest name accepted.
    EXPECT_TRUE(IsPlainName(std::u16string(128, u'n')));
    EXPECT_FALSE(IsPlainName(std::u16string(129, u'n')));
}

TEST(ChannelText, OnlyHttpAddressesOnExactlyTheHostMatch) {
    struct Case {
        std::u16string_view address;
        bool onHost; // on host "127.0.0.1"
    };
    // The host must be equal as a whole, not a prefix or a part of the query. It ends at a slash,
    // a port, a "#" or the end of the text. User information before "@" and a backslash are
    // refused because readers of addresses differ on where the host then begins, and a port must
    // be digits only.
    const Case cases[] = {
        {u"http://127.0.0.1/page", true},
        {u"HTTPS://127.0.0.1:8443/a?b#c", true},
        {u"http://127.0.0.1", true},
        {u"http://127.0.0.1#top", true},
        {u"http://127.0.0.1.evil.example/", false},
        {u"http://evil.example/?u=http://127.0.0.1/", false},
        {u"http://127.0.0.1@evil.example/", false},
        {u"http://evil.example\\@127.0.0.1/", false},
        {u"http://127.0.0.1:80x/", false},
        {u"http:///page", false},
        {u"ftp://127.0.0.1/", false},
        {u"file:///C:/Windows/", false},
        {u"javascript:alert(1)//127.0.0.1", false},
        {u"127.0.0.1/page", false},
        {u"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.address));
        EXPECT_EQ(IsAddressOnHost(c.address, u"127.0.0.1"), c.onHost);
    }
    const auto parsed = ParseWebAddress(u"https://Www.Example.COM:443/x");
    // Stops the test here if nothing was parsed, as the next lines read through the optional.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->scheme, u"https");
    EXPECT_EQ(parsed->host, u"www.example.com");
    // An IPv6 host is compared with its brackets, and the colons inside them don't start a port.
    // After the closing bracket, stray text such as "x" makes the address fail.
    EXPECT_TRUE(IsAddressOnHost(u"http://[::1]:8080/p", u"[::1]"));
    EXPECT_FALSE(IsAddressOnHost(u"http://[::1]x/p", u"[::1]"));
    EXPECT_FALSE(IsAddressOnHost(u"http://127.0.0.1/page", u"")); // no service host set
    // Case is ignored on both sides, the setting's as well as the address's.
    EXPECT_TRUE(IsAddressOnHost(u"http://WWW.example.com/", u"www.EXAMPLE.com"));
}

} // namespace

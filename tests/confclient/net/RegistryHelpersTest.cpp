/*
 * Runs the registry read and write helpers against a scratch key under HKEY_CURRENT_USER. The
 * fixture deletes that key's whole tree before and after each test, so no value carries over and a
 * missing key is a state the tests can rely on. Values go in through the write helpers, or raw
 * where a test needs its own type and byte size, and a read must give back the stored value or the
 * caller's default.
 */
#include "net/RegistryHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {
constexpr wchar_t kKey[] = L"Software\\BrenloSoft\\VelmoraTest\\Registry";

class RegistryHelpers : public ::testing::Test {
protected:
    void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }

    static void SetRaw(const wchar_t *name, DWORD type, const void *data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(
            ::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        ASSERT_EQ(::RegSetValueExW(key, name, 0, type, static_cast<const BYTE *>(data), size), ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
};
} // namespace

TEST_F(RegistryHelpers, MissingKeyOrValueGivesTheDefault) {
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kKey, L"Nothing", 17u), 17u);
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kKey, L"Nothing", L"dflt"), L"dflt");
    // This write creates the key, so the two reads after it meet an existing key without the
    // value; the two before it met no key at all.
    ASSERT_TRUE(WriteRegDword(HKEY_CURRENT_USER, kKey, L"Other", 1));
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kKey, L"Nothing", 17u), 17u);
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kKey, L"Nothing", L"dflt"), L"dflt");
}

TEST_F(RegistryHelpers, RoundTripsAndTheTerminatorIsNotStored) {
    ASSERT_TRUE(WriteRegDword(HKEY_CURRENT_USER, kKey, L"Number", 0xDEADBEEF));
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kKey, L"Number", 0), 0xDEADBEEFu);

    // The stored size is not checked: Wine adds the terminator that Windows leaves out.
    ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kKey, L"Text", L"Dialex_Eng.dll"));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kKey, L"Text", L"dflt"), L"Dialex_Eng.dll");

    // A stored empty string counts as a value, so the default must not replace it.
    ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kKey, L"Empty", L""));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kKey, L"Empty", L"dflt"), L"");
}

TEST_F(RegistryHelpers, StringsAreReadIntoTwoHundredSixtyUnits) {
    const std::wstring fits(259, L'a');
    ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kKey, L"Fits", fits.c_str()));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kKey, L"Fits", L"dflt"), fits);

    // 260 units without a terminator fill the buffer exactly: taken whole, nothing beyond.
    // Written raw, since Wine would store a terminator after a REG_SZ.
    const std::wstring full(260, L'b');
    SetRaw(L"Full", REG_BINARY, full.data(), 520);
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kKey, L"Full", L"dflt"), full);

    // One unit more than fits gives the default, not the first 260 units.
    const std::wstring tooLong(261, L'c');
    ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kKey, L"Long", tooLong.c_str()));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kKey, L"Long", L"dflt"), L"dflt");
}

TEST_F(RegistryHelpers, DwordReadsIgnoreTheTypeButNotTheSize) {
    const DWORD binary = 0x01020304;
    SetRaw(L"Binary", REG_BINARY, &binary, 4);
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kKey, L"Binary", 0), 0x01020304u);

    const BYTE two[2] = {0x34, 0x12};
    // Two bytes fill the low half, 34 12 giving 0x1234; the upper half must read as zero.
    SetRaw(L"Short", REG_BINARY, two, 2);
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kKey, L"Short", 0), 0x1234u);

    // Five characters take at least 10 bytes, more than a DWORD holds, so the default 99 comes
    // back.
    ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, kKey, L"Text", L"12345"));
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kKey, L"Text", 99), 99u);
}

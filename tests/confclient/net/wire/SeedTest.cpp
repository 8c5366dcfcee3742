// SEED: the RFC 4269 known-answer vectors, the buffer operations and the session key; under
// the native build also a cross-check against OpenSSL's SEED on thousands of random keys.
#include "net/wire/Seed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#ifdef VELMORA_NATIVE_TEST
#include <openssl/seed.h>
#endif

namespace {

// Pins the SEED cipher at three levels: single blocks, the expanded round keys, and whole buffers
// rounded up to 16-byte blocks. The tests expand a 16-byte key into 32 words first, and the same
// words then serve both enciphering and deciphering. Buffer operations are static and take those
// words from the caller, while making a session key also stores the key bytes in the cipher
// object. The comparisons with OpenSSL are built only when the native test macro is defined.
struct Vector {
    const char *name;
    uint8_t key[16], plain[16], cipher[16];
};

// RFC 4269, appendix B: the four example vectors.
const Vector kVectors[] = {
    {"B.1 zero key",
     {0},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F},
     {0x5E, 0xBA, 0xC6, 0xE0, 0x05, 0x4E, 0x16, 0x68, 0x19, 0xAF, 0xF1, 0xCC, 0x6D, 0x34, 0x6C, 0xDB}},
    {"B.2 zero plain",
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F},
     {0},
     {0xC1, 0x1F, 0x22, 0xF2, 0x01, 0x40, 0x50, 0x50, 0x84, 0x48, 0x35, 0x97, 0xE4, 0x37, 0x0F, 0x43}},
    {"B.3",
     {0x47, 0x06, 0x48, 0x08, 0x51, 0xE6, 0x1B, 0xE8, 0x5D, 0x74, 0xBF, 0xB3, 0xFD, 0x95, 0x61, 0x85},
     {0x83, 0xA2, 0xF8, 0xA2, 0x88, 0x64, 0x1F, 0xB9, 0xA4, 0xE9, 0xA5, 0xCC, 0x2F, 0x13, 0x1C, 0x7D},
     {0xEE, 0x54, 0xD1, 0x3E, 0xBC, 0xAE, 0x70, 0x6D, 0x22, 0x6B, 0xC3, 0x14, 0x2C, 0xD4, 0x0D, 0x4A}},
    {"B.4",
     {0x28, 0xDB, 0xC3, 0xBC, 0x49, 0xFF, 0xD8, 0x7D, 0xCF, 0xA5, 0x09, 0xB1, 0x1D, 0x42, 0x2B, 0xE7},
     {0xB4, 0x1E, 0x6B, 0xE2, 0xEB, 0xA8, 0x4A, 0x14, 0x8E, 0x2E, 0xED, 0x84, 0x59, 0x3C, 0x5E, 0xC7},
     {0x9B, 0x9B, 0x7B, 0xFC, 0xD1, 0x81, 0x3C, 0xB9, 0x5D, 0x0B, 0x36, 0x18, 0xF4, 0x0F, 0x51, 0x22}},
};

TEST(Seed, Rfc4269VectorsBothWays) {
    for (const Vector &v : kVectors) {
        SCOPED_TRACE(v.name);
        uint32_t rk[32];
        wire::SeedRoundKey(rk, v.key);
        uint8_t block[16];
        // The block functions work in place, so the constant vector is copied first.
        std::memcpy(block, v.plain, 16);
        wire::SeedEncryptBlock(block, rk);
        EXPECT_EQ(0, std::memcmp(block, v.cipher, 16));
        // Deciphers the block just produced, not the listed cipher text, so a failure above
        // usually brings one here as well.
        wire::SeedDecryptBlock(block, rk);
        EXPECT_EQ(0, std::memcmp(block, v.plain, 16));
    }
}

// Block vectors alone would not catch a pair of round keys stored in swapped order if the cipher
// also read them swapped, hence the direct look at the words. They are compared as numbers, so
// host byte order plays no part.
TEST(Seed, FirstRoundKeysOfTheZeroKey) {
    // Round keys of the zero key, as OpenSSL's key schedule gives them: the first and last
    // pairs pin down the order K1,0, K1,1 ... K16,1 that goes on the wire.
    const uint8_t zero[16] = {};
    uint32_t rk[32];
    wire::SeedRoundKey(rk, zero);
    EXPECT_EQ(rk[0], 0x7C8F8C7Eu);
    EXPECT_EQ(rk[1], 0xC737A22Cu);
    EXPECT_EQ(rk[30], 0x71891150u);
    EXPECT_EQ(rk[31], 0x98B255B0u);
}

TEST(Seed, BufferOperationsPadAndRoundTrip) {
    // Negative lengths count as empty. Otherwise the length rounds up to the next multiple of 16,
    // and an exact multiple stays as it is: 16 gives 16, 17 gives 32.
    const struct {
        int length, rounded;
    } kRows[] = {{-3, 0}, {0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}};
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint32_t rk[32];
    wire::SeedRoundKey(rk, key);
    for (const auto &row : kRows) {
        SCOPED_TRACE(row.length);
        EXPECT_EQ(wire::PaddedLength(row.length), row.rounded);
        // 64 bytes leave room behind the largest row, which rounds to 48. Everything past the text
        // starts as zero in all three buffers.
        std::vector<uint8_t> plain(64, 0), out(64, 0), back(64, 0);
        for (int i = 0; i < row.length; ++i)
            plain[i] = static_cast<uint8_t>(i * 7 + 1);
        // Enciphering takes the unpadded length and returns the rounded one; deciphering must be
        // given that rounded length.
        EXPECT_EQ(wire::CSeedCipher::EncryptBuffer(plain.data(), row.length, out.data(), rk), row.rounded);
        EXPECT_EQ(wire::CSeedCipher::DecryptBuffer(out.data(), row.rounded, back.data(), rk), row.rounded);
        // Compares all 64 bytes. For length 17, bytes 17 to 31 must decipher to zero padding, and
        // bytes 32 to 63 must not have been written.
        EXPECT_EQ(plain, back);
    }
}

TEST(Seed, SessionKeyExpandsItsOwnBytes) {
    wire::CSeedCipher cipher;
    const uint8_t random[16] = {0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint32_t rk[32], expected[32];
    cipher.MakeSessionKey(random, rk);
    // The caller's random bytes become the key unchanged; nothing is mixed in.
    EXPECT_EQ(0, std::memcmp(cipher.SessionKey(), random, 16));
    wire::SeedRoundKey(expected, random);
    EXPECT_EQ(0, std::memcmp(rk, expected, sizeof rk));
}

#ifdef VELMORA_NATIVE_TEST
TEST(Seed, AgreesWithOpenSslOnRandomKeysAndBlocks) {
    // A fixed seed gives the same sequence on every run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 rng(4269);
    for (int round = 0; round < 5000; ++round) {
        uint8_t key[16], plain[16], ours[16], theirs[16];
        for (int i = 0; i < 16; ++i) {
            key[i] = static_cast<uint8_t>(rng());
            plain[i] = static_cast<uint8_t>(rng());
        }
        uint32_t rk[32];
        wire::SeedRoundKey(rk, key);
        SEED_KEY_SCHEDULE ks;
        SEED_set_key(key, &ks);
        // Comparing the key schedules first tells a fault in key expansion from one in the block
        // rounds, and stopping at once avoids thousands of repeated failures.
        ASSERT_EQ(0, std::memcmp(rk, ks.data, sizeof rk)) << "round " << round;
        std::memcpy(ours, plain, 16);
        wire::SeedEncryptBlock(ours, rk);
        SEED_encrypt(plain, theirs, &ks);
        ASSERT_EQ(0, std::memcmp(ours, theirs, 16)) << "round " << round;
        SEED_decrypt(theirs, theirs, &ks);
        wire::SeedDecryptBlock(ours, rk);
        ASSERT_EQ(0, std::memcmp(ours, plain, 16)) << "round " << round;
        ASSERT_EQ(0, std::memcmp(theirs, plain, 16)) << "round " << round;
    }
}

TEST(Seed, BufferOperationsAgreeWithOpenSslEcb) {
    // The buffer operations take blocks two at a time; odd and even block counts both matter.
    std::mt19937 rng(16);
    // Runs from 16 to 144 bytes; nine blocks, for example, make four pairs and one left over.
    for (int blocks = 1; blocks <= 9; ++blocks) {
        SCOPED_TRACE(blocks);
        uint8_t key[16];
        for (uint8_t &k : key)
            k = static_cast<uint8_t>(rng());
        std::vector<uint8_t> plain(16 * blocks), ours(plain.size()), theirs(plain.size()), back(plain.size());
        for (uint8_t &b : plain)
            b = static_cast<uint8_t>(rng());
        uint32_t rk[32];
        wire::SeedRoundKey(rk, key);
        SEED_KEY_SCHEDULE ks;
        SEED_set_key(key, &ks);
        wire::CSeedCipher::EncryptBuffer(plain.data(), static_cast<int>(plain.size()), ours.data(), rk);
        // Each block is enciphered on its own with no chaining, so the buffer operation has to
        // give the same result whether a block is handled in a pair or alone.
        for (int i = 0; i < blocks; ++i)
            SEED_encrypt(plain.data() + 16 * i, theirs.data() + 16 * i, &ks);
        EXPECT_EQ(ours, theirs);
        wire::CSeedCipher::DecryptBuffer(ours.data(), static_cast<int>(ours.size()), back.data(), rk);
        EXPECT_EQ(back, plain);
    }
}
#endif

} // namespace

// The SEED block cipher of RFC 4269 (128-bit key, 128-bit block, 16 rounds): key schedule and
// one-block encipher/decipher, and CSeedCipher, the session-key holder with its ECB buffer
// operations. Blocks and keys are in the RFC's byte order (big-endian words); round keys are
// the 32 words K1,0, K1,1, K2,0 ... K16,1 in the order the schedule produces them.
// Portable: no windows.h. No state is shared between calls, so any thread may use them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wire {

constexpr size_t kSeedBlock = 16;
constexpr size_t kSeedRoundKeyWords = 32;
constexpr size_t kSeedRoundKeyBytes = kSeedRoundKeyWords * 4;

void SeedRoundKey(uint32_t roundKeys[kSeedRoundKeyWords], const uint8_t key[16]);
void SeedEncryptBlock(uint8_t block[kSeedBlock], const uint32_t roundKeys[kSeedRoundKeyWords]);
void SeedDecryptBlock(uint8_t block[kSeedBlock], const uint32_t roundKeys[kSeedRoundKeyWords]);

// Length rounded up to the next multiple of 16 (unchanged when already one); 0 below 1.
constexpr int PaddedLength(int length) {
    return length < 1 ? 0 : (length + 15) & ~15;
}

// Holds the client's session key. The key is made from 16 random bytes the caller supplies, is
// never sent and is wiped at destruction; only its round keys leave the object.
class CSeedCipher {
public:
    CSeedCipher() = default;
    ~CSeedCipher();
    CSeedCipher(const CSeedCipher &) = delete;
    CSeedCipher &operator=(const CSeedCipher &) = delete;

    // Takes 16 random bytes as the new session key and expands it into roundKeys.
    void MakeSessionKey(const uint8_t random[16], uint32_t roundKeys[kSeedRoundKeyWords]);
    const uint8_t *SessionKey() const { return keyBytes; }

    // Copies length bytes from in to out when they differ, then enciphers out block by block
    // in ECB mode. The caller guarantees out holds PaddedLength(length) bytes and that the bytes
    // between length and that are zero. Returns the number of bytes enciphered.
    static int EncryptBuffer(const uint8_t *in, int length, uint8_t *out, const uint32_t *roundKeys);
    // Copies length bytes from in to out, then deciphers out in place; same rules and result.
    static int DecryptBuffer(const uint8_t *in, int length, uint8_t *out, const uint32_t *roundKeys);

private:
    uint32_t keyWords[4] = {};
    uint8_t keyBytes[16] = {};
};

} // namespace wire

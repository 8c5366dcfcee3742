#include "Seed.h"

#include "WireBytes.h"

#include <array>
#include <cstring>

namespace wire {
namespace {

// The two S-boxes of RFC 4269 are affine maps of power functions over GF(2^8) with the
// polynomial x^8+x^6+x^5+x+1: S1(x) = A1*x^247 + 0xA9 and S2(x) = A2*x^251 + 0x38. They are
// regenerated here at compile time; each matrix is given by the images of the bits 0..7.
constexpr uint8_t GfMul(uint8_t a, uint8_t b) {
    unsigned r = 0, x = a;
    while (b) {
        if (b & 1)
            r ^= x;
        b >>= 1;
        x <<= 1;
        if (x & 0x100)
            x ^= 0x163;
    }
    return static_cast<uint8_t>(r);
}

constexpr uint8_t GfPow(uint8_t x, unsigned e) {
    uint8_t r = 1;
    while (e) {
        if (e & 1)
            r = GfMul(r, x);
        x = GfMul(x, x);
        e >>= 1;
    }
    return r;
}

constexpr std::array<uint8_t, 256> MakeSBox(unsigned exponent, const std::array<uint8_t, 8> &columns,
                                            uint8_t constant) {
    std::array<uint8_t, 256> box{};
    for (unsigned x = 0; x < 256; ++x) {
        const uint8_t y = GfPow(static_cast<uint8_t>(x), exponent);
        uint8_t z = constant;
        for (unsigned bit = 0; bit < 8; ++bit)
            if (y & (1u << bit))
                z ^= columns[bit];
        box[x] = z;
    }
    return box;
}

constexpr auto kS1 = MakeSBox(247, {0x2c, 0xd0, 0x69, 0xc2, 0x41, 0x44, 0x58, 0xe2}, 0xA9);
constexpr auto kS2 = MakeSBox(251, {0xd0, 0x2a, 0xe1, 0x2c, 0x21, 0x30, 0xa2, 0x6c}, 0x38);
static_assert(kS1[0] == 0xA9 && kS1[1] == 0x85 && kS1[255] == 0x9A, "S1 of RFC 4269");
static_assert(kS2[0] == 0x38 && kS2[1] == 0xE8 && kS2[255] == 0xB7, "S2 of RFC 4269");

// The G function's four tables: byte j of the input goes through S1 (even j) or S2 (odd j) and
// is spread over the four output bytes with the masks m0..m3 in rotating order.
constexpr uint8_t kM[4] = {0xfc, 0xf3, 0xcf, 0x3f};

constexpr std::array<std::array<uint32_t, 256>, 4> MakeSS() {
    std::array<std::array<uint32_t, 256>, 4> ss{};
    for (unsigned j = 0; j < 4; ++j)
        for (unsigned x = 0; x < 256; ++x) {
            const uint32_t s = (j % 2 == 0) ? kS1[x] : kS2[x];
            uint32_t w = 0;
            for (unsigned k = 0; k < 4; ++k) // output byte k takes mask m[(k + j) % 4]
                w |= (s & kM[(k + j) % 4]) << (8 * k);
            ss[j][x] = w;
        }
    return ss;
}

constexpr auto kSS = MakeSS();
static_assert(kSS[0][0] == 0x2989a1a8, "SS0 of RFC 4269");

inline uint32_t G(uint32_t x) {
    return kSS[0][x & 0xff] ^ kSS[1][(x >> 8) & 0xff] ^ kSS[2][(x >> 16) & 0xff] ^ kSS[3][x >> 24];
}

// Key constants KC_i: the golden-ratio word rotated left by i.
constexpr uint32_t Kc(unsigned i) {
    constexpr uint32_t kc0 = 0x9e3779b9;
    return i == 0 ? kc0 : (kc0 << i) | (kc0 >> (32 - i));
}

inline void Round(uint32_t &l0, uint32_t &l1, uint32_t r0, uint32_t r1, const uint32_t *k) {
    uint32_t c = r0 ^ k[0];
    uint32_t d = r1 ^ k[1];
    d ^= c;
    d = G(d);
    c += d;
    c = G(c);
    d += c;
    d = G(d);
    c += d;
    l0 ^= c;
    l1 ^= d;
}

} // namespace

void SeedRoundKey(uint32_t roundKeys[kSeedRoundKeyWords], const uint8_t key[16]) {
    uint32_t k0 = LoadBE32(key), k1 = LoadBE32(key + 4), k2 = LoadBE32(key + 8), k3 = LoadBE32(key + 12);
    for (unsigned i = 0; i < 16; ++i) {
        roundKeys[2 * i] = G(k0 + k2 - Kc(i));
        roundKeys[2 * i + 1] = G(k1 - k3 + Kc(i));
        if (i % 2 == 0) { // K0||K1 rotated right by 8
            const uint32_t t = k0;
            k0 = (k0 >> 8) | (k1 << 24);
            k1 = (k1 >> 8) | (t << 24);
        } else { // K2||K3 rotated left by 8
            const uint32_t t = k2;
            k2 = (k2 << 8) | (k3 >> 24);
            k3 = (k3 << 8) | (t >> 24);
        }
    }
}

void SeedEncryptBlock(uint8_t block[kSeedBlock], const uint32_t roundKeys[kSeedRoundKeyWords]) {
    uint32_t l0 = LoadBE32(block), l1 = LoadBE32(block + 4), r0 = LoadBE32(block + 8),
             r1 = LoadBE32(block + 12);
    for (unsigned i = 0; i < 16; i += 2) {
        Round(l0, l1, r0, r1, roundKeys + 2 * i);
        Round(r0, r1, l0, l1, roundKeys + 2 * i + 2);
    }
    StoreBE32(block, r0);
    StoreBE32(block + 4, r1);
    StoreBE32(block + 8, l0);
    StoreBE32(block + 12, l1);
}

void SeedDecryptBlock(uint8_t block[kSeedBlock], const uint32_t roundKeys[kSeedRoundKeyWords]) {
    uint32_t l0 = LoadBE32(block), l1 = LoadBE32(block + 4), r0 = LoadBE32(block + 8),
             r1 = LoadBE32(block + 12);
    for (int i = 15; i > 0; i -= 2) {
        Round(l0, l1, r0, r1, roundKeys + 2 * i);
        Round(r0, r1, l0, l1, roundKeys + 2 * i - 2);
    }
    StoreBE32(block, r0);
    StoreBE32(block + 4, r1);
    StoreBE32(block + 8, l0);
    StoreBE32(block + 12, l1);
}

namespace {

// Two independent blocks at once: each round of one block is a chain of dependent table
// look-ups, so interleaving two blocks lets the processor overlap them. ECB has no chaining,
// so the buffer operations take their blocks two by two.
struct Halves {
    uint32_t l0, l1, r0, r1;
};

inline Halves Load(const uint8_t *b) {
    return {LoadBE32(b), LoadBE32(b + 4), LoadBE32(b + 8), LoadBE32(b + 12)};
}

inline void Store(uint8_t *b, const Halves &h) {
    StoreBE32(b, h.r0);
    StoreBE32(b + 4, h.r1);
    StoreBE32(b + 8, h.l0);
    StoreBE32(b + 12, h.l1);
}

void EncryptTwo(uint8_t *a, uint8_t *b, const uint32_t *rk) {
    Halves x = Load(a), y = Load(b);
    for (unsigned i = 0; i < 16; i += 2) {
        Round(x.l0, x.l1, x.r0, x.r1, rk + 2 * i);
        Round(y.l0, y.l1, y.r0, y.r1, rk + 2 * i);
        Round(x.r0, x.r1, x.l0, x.l1, rk + 2 * i + 2);
        Round(y.r0, y.r1, y.l0, y.l1, rk + 2 * i + 2);
    }
    Store(a, x);
    Store(b, y);
}

void DecryptTwo(uint8_t *a, uint8_t *b, const uint32_t *rk) {
    Halves x = Load(a), y = Load(b);
    for (int i = 15; i > 0; i -= 2) {
        Round(x.l0, x.l1, x.r0, x.r1, rk + 2 * i);
        Round(y.l0, y.l1, y.r0, y.r1, rk + 2 * i);
        Round(x.r0, x.r1, x.l0, x.l1, rk + 2 * i - 2);
        Round(y.r0, y.r1, y.l0, y.l1, rk + 2 * i - 2);
    }
    Store(a, x);
    Store(b, y);
}

} // namespace

CSeedCipher::~CSeedCipher() {
    volatile uint8_t *p = keyBytes;
    for (size_t i = 0; i < sizeof(keyBytes); ++i)
        p[i] = 0;
    volatile uint32_t *w = keyWords;
    for (size_t i = 0; i < 4; ++i)
        w[i] = 0;
}

void CSeedCipher::MakeSessionKey(const uint8_t random[16], uint32_t roundKeys[kSeedRoundKeyWords]) {
    for (size_t i = 0; i < 4; ++i)
        keyWords[i] = LoadLE32(random + 4 * i);
    std::memcpy(keyBytes, random, sizeof(keyBytes));
    SeedRoundKey(roundKeys, keyBytes);
}

int CSeedCipher::EncryptBuffer(const uint8_t *in, int length, uint8_t *out, const uint32_t *roundKeys) {
    if (length < 1)
        return 0;
    if (in != out)
        std::memmove(out, in, static_cast<size_t>(length));
    int offset = 0;
    for (; offset + static_cast<int>(kSeedBlock) < length; offset += 2 * static_cast<int>(kSeedBlock))
        EncryptTwo(out + offset, out + offset + kSeedBlock, roundKeys);
    for (; offset < length; offset += static_cast<int>(kSeedBlock))
        SeedEncryptBlock(out + offset, roundKeys);
    return offset;
}

int CSeedCipher::DecryptBuffer(const uint8_t *in, int length, uint8_t *out, const uint32_t *roundKeys) {
    if (length < 1)
        return 0;
    if (in != out)
        std::memmove(out, in, static_cast<size_t>(length));
    int offset = 0;
    for (; offset + static_cast<int>(kSeedBlock) < length; offset += 2 * static_cast<int>(kSeedBlock))
        DecryptTwo(out + offset, out + offset + kSeedBlock, roundKeys);
    for (; offset < length; offset += static_cast<int>(kSeedBlock))
        SeedDecryptBlock(out + offset, roundKeys);
    return offset;
}

} // namespace wire

// The records the session shares with the server protocol, the connection's state copy and the
// conference record file: fixed byte images, little-endian, packed. Each is kept as its bytes
// with explicit little-endian access, so the layout never depends on the compiler or the host.
// Every record's constructor gives its default contents (Reset). Portable: no windows.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

template <size_t N> struct ByteRecord {
    static constexpr size_t kSize = N;
    std::array<uint8_t, N> bytes{};

    uint8_t U8(size_t at) const { return bytes.at(at); }
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8); }
    uint32_t U32(size_t at) const {
        return static_cast<uint32_t>(bytes.at(at)) | static_cast<uint32_t>(bytes.at(at + 1)) << 8 |
               static_cast<uint32_t>(bytes.at(at + 2)) << 16 | static_cast<uint32_t>(bytes.at(at + 3)) << 24;
    }
    void SetU8(size_t at, uint8_t v) { bytes.at(at) = v; }
    void SetU16(size_t at, uint16_t v) {
        bytes.at(at) = static_cast<uint8_t>(v);
        bytes.at(at + 1) = static_cast<uint8_t>(v >> 8);
    }
    void SetU32(size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i)
            bytes.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
    }
    // A UTF-16 field of a fixed number of units: read up to its first zero unit.
    std::u16string Text(size_t at, size_t units) const {
        std::u16string text;
        for (size_t i = 0; i < units; ++i) {
            const char16_t c = static_cast<char16_t>(U16(at + 2 * i));
            if (c == 0)
                break;
            text.push_back(c);
        }
        return text;
    }
    // Cut to the field and zero-filled behind, as every sender of the protocol writes it.
    void SetText(size_t at, size_t units, const std::u16string &text) {
        for (size_t i = 0; i < units; ++i)
            SetU16(at + 2 * i, i < text.size() ? static_cast<uint16_t>(text[i]) : 0);
    }
    void Clear() { bytes.fill(0); }
};

// The options and rights of a conference (310 bytes).
struct S_CONFOPTION : ByteRecord<310> {
    S_CONFOPTION() { Reset(); }
    void Reset();
};

// The head of a conference record (26 bytes): start time, room index, user counts and the three
// option words at 14, 18 and 22.
struct S_CONFINFO : ByteRecord<26> {
    S_CONFINFO() { Reset(); }
    // The head defaults in place; bytes not named by the defaults are kept.
    void Reset();
    static void ResetHead(uint8_t *head26);
};

// A whole conference record (674 bytes), the head first.
struct S_CONFINFOEX : ByteRecord<674> {
    S_CONFINFOEX() { Reset(); }
    void Reset();

    enum : size_t {
        kStartTime = 0,
        kRoomIndex = 4,
        kMaxUsers = 6,
        kCurUsers = 8,
        kWord14 = 14,
        kWord18 = 18,
        kWord22 = 22,
        kOpenerId = 26,
        kOpenerName = 90,
        kPrivatePassword = 154,
        kConfCode = 354,
        kTitle = 418,
    };
    enum : size_t {
        kIdUnits = 32,
        kNameUnits = 32,
        kPasswordUnits = 100,
        kCodeUnits = 32,
        kTitleUnits = 128
    };
};

// One lobby user (132 bytes): u16 user index at 0, flags at 2 (low 4 bits: has a camera), a
// byte at 3, id (32 units) at 4, name (32 units) at 68.
struct S_ENTIRE_USER : ByteRecord<132> {
    enum : size_t { kUserIndex = 0, kFlags = 2, kIdOffset = 4, kNameOffset = 68 };
    static constexpr size_t kTextUnits = 32;

    uint16_t UserIndex() const { return U16(kUserIndex); }
    int HasCamera() const { return (U8(kFlags) & 0x0F) ? 1 : 0; }
    std::u16string Id() const { return Text(kIdOffset, kTextUnits); }
    std::u16string Name() const { return Text(kNameOffset, kTextUnits); }
};

// A participant of the room as the server reports it (152 bytes).
struct S_CHANNELSTATE : ByteRecord<152> {
    S_CHANNELSTATE() { Reset(); }
    void Reset();
};

// The room's media-share state (532 bytes).
struct S_MEDIASHAREINFO : ByteRecord<532> {
    S_MEDIASHAREINFO() { Reset(); }
    void Reset();
};

static_assert(sizeof(S_CONFOPTION) == 310, "S_CONFOPTION is 310 bytes");
static_assert(sizeof(S_CONFINFO) == 26, "S_CONFINFO is 26 bytes");
static_assert(sizeof(S_CONFINFOEX) == 674, "S_CONFINFOEX is 674 bytes");
static_assert(sizeof(S_ENTIRE_USER) == 132, "S_ENTIRE_USER is 132 bytes");
static_assert(sizeof(S_CHANNELSTATE) == 152, "S_CHANNELSTATE is 152 bytes");
static_assert(sizeof(S_MEDIASHAREINFO) == 532, "S_MEDIASHAREINFO is 532 bytes");

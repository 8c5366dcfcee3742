// Little-endian loads and stores, byte by byte, so the host's byte order and alignment never
// matter. Portable: no windows.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wire {

inline uint16_t LoadLE16(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t LoadLE32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint32_t LoadBE32(const uint8_t *p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline void StoreLE16(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLE32(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void StoreBE32(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Copies a UTF-16 text into a fixed field of `units` units at p: longer texts are cut, the rest
// of the field is zero. Returns the number of units copied.
inline size_t StoreUtf16Field(uint8_t *p, size_t units, std::u16string_view text) {
    const size_t n = text.size() < units ? text.size() : units;
    for (size_t i = 0; i < units; ++i)
        StoreLE16(p + 2 * i, i < n ? static_cast<uint16_t>(text[i]) : 0);
    return n;
}

// Reads a UTF-16 field of at most `units` units, up to its first zero.
inline std::u16string LoadUtf16Field(const uint8_t *p, size_t units) {
    std::u16string out;
    for (size_t i = 0; i < units; ++i) {
        const uint16_t c = LoadLE16(p + 2 * i);
        if (c == 0)
            break;
        out.push_back(static_cast<char16_t>(c));
    }
    return out;
}

} // namespace wire

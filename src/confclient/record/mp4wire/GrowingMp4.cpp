/*
 * Builds the pieces of a growing MP4-style recording and counts them back. Head gives the fixed
 * 40-byte start, VideoBox and AudioBox give one box each to append behind it, and Read steps
 * through the result by the length that opens every box. That length is big-endian and includes
 * the 8-byte box header, so the builders and the reader must agree on it.
 */
#include "record/mp4wire/GrowingMp4.h"

#include "net/wire/WireBytes.h"

#include <cstring>

namespace wire::growingmp4 {

namespace {
void PutType(uint8_t *p, const char (&type)[5]) {
    std::memcpy(p, type, 4);
}
bool IsType(const uint8_t *p, const char (&type)[5]) {
    return std::memcmp(p, type, 4) == 0;
}
std::vector<uint8_t> Box(const char (&type)[5], size_t payload) {
    std::vector<uint8_t> box(8 + payload, 0);
    StoreBE32(box.data(), static_cast<uint32_t>(box.size()));
    PutType(box.data() + 4, type);
    return box;
}
} // namespace

std::vector<uint8_t> Head(uint32_t id, uint16_t width, uint16_t height) {
    std::vector<uint8_t> head(kHeadBytes, 0);
    StoreBE32(head.data(), 24);
    PutType(head.data() + 4, "ftyp");
    PutType(head.data() + 8, "isom");
    StoreBE32(head.data() + 12, 0x200);
    PutType(head.data() + 16, "isom");
    PutType(head.data() + 20, "mp41");
    StoreBE32(head.data() + 24, 16);
    PutType(head.data() + 28, "vlrh");
    StoreLE16(head.data() + 32, width);
    StoreLE16(head.data() + 34, height);
    StoreLE32(head.data() + 36, id);
    return head;
}

std::vector<uint8_t> VideoBox(uint32_t width, uint32_t height, uint32_t bitCount, const uint8_t *bits,
                              size_t size) {
    uint32_t hash = 2166136261u;
    // Null `bits` leave the hash at its start value, whatever `size` says.
    for (size_t i = 0; bits && i < size; ++i)
        hash = (hash ^ bits[i]) * 16777619u;
    std::vector<uint8_t> box = Box("vfrm", 16);
    StoreLE32(box.data() + 8, width);
    StoreLE32(box.data() + 12, height);
    StoreLE32(box.data() + 16, bitCount);
    StoreLE32(box.data() + 20, hash);
    return box;
}

std::vector<uint8_t> AudioBox(const uint8_t *pcm, size_t size) {
    std::vector<uint8_t> box = Box("soun", pcm ? size : 0);
    if (pcm && size)
        std::memcpy(box.data() + 8, pcm, size);
    return box;
}

std::optional<Contents> Read(const uint8_t *data, size_t size) {
    if (!data || size < kHeadBytes || LoadBE32(data) != 24 || !IsType(data + 4, "ftyp") ||
        LoadBE32(data + 24) != 16 || !IsType(data + 28, "vlrh"))
        return std::nullopt;
    Contents c;
    c.width = LoadLE16(data + 32);
    c.height = LoadLE16(data + 34);
    c.id = LoadLE32(data + 36);
    size_t at = kHeadBytes;
    // `at` never passes `size`, because a box is stepped over only when it fits, so this
    // subtraction cannot wrap.
    while (size - at >= 8) {
        const uint32_t length = LoadBE32(data + at);
        // A length of 0 would keep the loop on the same box for ever.
        if (length < 8)
            return std::nullopt;
        // The last box may still be incomplete: with 10 of its 24 bytes present, the walk ends and
        // `wholeBytes` stays at that box's start.
        if (length > size - at)
            break;
        if (IsType(data + at + 4, "vfrm"))
            ++c.videoFrames;
        else if (IsType(data + at + 4, "soun"))
            ++c.audioBlocks;
        at += length;
    }
    c.wholeBytes = at;
    return c;
}

} // namespace wire::growingmp4

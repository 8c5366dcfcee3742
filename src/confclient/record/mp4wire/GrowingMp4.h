// The growing file the stand-in MP4 recorder writes, and its reader for tests: an MP4-style
// "ftyp" box, a 16-byte head box whose u32 at byte 36 is the recording's id (the value the client
// reads at the finish and sends with its stop), then one box per sample appended as it comes, so
// a reader that follows the growing file always finds whole boxes behind a known length.
// Portable: no windows.h; sizes big-endian as in MP4 boxes, values little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace wire::growingmp4 {

constexpr size_t kHeadBytes = 40;
constexpr size_t kVideoBoxBytes = 8 + 16;

std::vector<uint8_t> Head(uint32_t id, uint16_t width, uint16_t height);
// A frame is kept as its size, bit depth and a hash of its bits (FNV-1a), not its pixels.
std::vector<uint8_t> VideoBox(uint32_t width, uint32_t height, uint32_t bitCount, const uint8_t *bits,
                              size_t size);
std::vector<uint8_t> AudioBox(const uint8_t *pcm, size_t size);

struct Contents {
    uint32_t id = 0;
    uint16_t width = 0, height = 0;
    uint32_t videoFrames = 0;
    uint32_t audioBlocks = 0;
    // Bytes of whole boxes; a growing file may end inside one.
    size_t wholeBytes = 0;
};
// Reads a file (or a prefix of one); empty when the head is missing or wrong, or a box claims
// less than its own header.
std::optional<Contents> Read(const uint8_t *data, size_t size);

} // namespace wire::growingmp4

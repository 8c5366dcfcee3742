// Builds a GIF87a file in memory: one image, a 256-entry global colour table from the octree
// quantizer, and LZW-compressed indices in 254-byte sub-blocks. Portable: no windows.h; the
// Win32 side only reads a bitmap into 24-bit rows and writes the bytes to disk.
#pragma once

#include "OctreeQuantizer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wire::gif {

// Rows of a 24-bit picture padded to a width that is a multiple of 4, bottom-up as a DIB holds
// them. Padding pixels repeat the row's last pixel, so they bring no colour of their own.
int PaddedWidth(int width);

// Encodes width x height indices, bottom-up rows of `stride` bytes (stride >= width), with the
// palette as the global colour table. False for an empty picture or a stride below the width.
// tableClears, when given, receives the number of times the code table filled up and was cleared.
bool EncodeIndices(const uint8_t *indices, int width, int height, size_t stride,
                   const PaletteEntry palette[OctreeQuantizer::kMaxColours], std::vector<uint8_t> &out,
                   int *tableClears = nullptr);

// The whole file from a bottom-up 24-bit picture whose rows are `stride` bytes apart (blue, green,
// red per pixel). False for an empty picture, a stride too short for the width, or a failed
// allocation; out is then left empty.
bool EncodeBottomUpBgr(const uint8_t *rows, int width, int height, size_t stride, std::vector<uint8_t> &out);

// The LZW coder with its sub-block packer, exposed for the benchmark and the tests.
class LzwCoder {
public:
    static constexpr int kHashSize = 5003;
    static constexpr int kMaxBits = 12;
    static constexpr int kCodeLimit = 1 << kMaxBits;
    static constexpr int kBlockLimit = 254;

    // Appends the compressed data as sub-blocks (without the terminating zero block) for the
    // indices taken from next(), which yields -1 when none are left.
    template <typename Next> void Compress(int initialBits, Next next, std::vector<uint8_t> &out);
    // Clear codes emitted because the table was full, in the last Compress.
    int TableClears() const { return tableClears; }

private:
    void OutputCode(int code);
    void ClearBlock();
    void ClearHashTable();
    void PutByte(uint8_t byte);
    void FlushBlock();

    int initBits = 9, bits = 9, maxCode = 511, freeCode = 258, clearFlag = 0;
    int clearCode = 256, endCode = 257;
    uint32_t accumulator = 0;
    int bitCount = 0;
    uint8_t block[256] = {};
    int blockCount = 0;
    int32_t hashKey[kHashSize] = {};
    uint16_t hashCode[kHashSize] = {};
    std::vector<uint8_t> *sink = nullptr;
    int tableClears = 0;
};

template <typename Next> void LzwCoder::Compress(int initialBits, Next next, std::vector<uint8_t> &out) {
    sink = &out;
    initBits = initialBits;
    bits = initBits;
    maxCode = (1 << bits) - 1;
    clearCode = 1 << (initBits - 1);
    endCode = clearCode + 1;
    freeCode = clearCode + 2;
    clearFlag = 0;
    accumulator = 0;
    bitCount = 0;
    blockCount = 0;
    tableClears = 0;
    // From the table size: 5003 doubles four times to reach 65536, so the XOR hash shifts by 4.
    int shift = 0;
    for (long size = kHashSize; size < 65536L; size *= 2)
        ++shift;
    shift = 8 - shift;
    ClearHashTable();
    OutputCode(clearCode);
    int prefix = next();
    if (prefix < 0)
        prefix = 0;
    for (int c = next(); c >= 0; c = next()) {
        const int32_t key = (static_cast<int32_t>(c) << kMaxBits) + prefix;
        int slot = (c << shift) ^ prefix;
        if (hashKey[slot] == key) {
            prefix = hashCode[slot];
            continue;
        }
        if (hashKey[slot] >= 0) {
            const int step = slot == 0 ? 1 : kHashSize - slot;
            bool found = false;
            // The probe stops at a free slot and, as the format's reference coder does, at a
            // slot holding key 0 too; that slot is then reused.
            do {
                slot -= step;
                if (slot < 0)
                    slot += kHashSize;
                if (hashKey[slot] == key) {
                    found = true;
                    break;
                }
            } while (hashKey[slot] > 0);
            if (found) {
                prefix = hashCode[slot];
                continue;
            }
        }
        OutputCode(prefix);
        prefix = c;
        if (freeCode < kCodeLimit) {
            hashCode[slot] = static_cast<uint16_t>(freeCode++);
            hashKey[slot] = key;
        } else {
            ClearBlock();
        }
    }
    OutputCode(prefix);
    OutputCode(endCode);
    sink = nullptr;
}

} // namespace wire::gif

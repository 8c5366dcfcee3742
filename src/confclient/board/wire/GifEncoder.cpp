/*
 * Turns a bottom-up 24-bit picture into GIF bytes. EncodeBottomUpBgr packs the rows, has the
 * quantizer reduce them to palette indices and passes those to EncodeIndices, which writes the
 * headers and feeds the pixels to LzwCoder. Inside the coder, codes pass from OutputCode through
 * PutByte into a block that FlushBlock appends with its length. Code width, bit accumulator and
 * block are members shared by these steps, and Compress resets them at the start of each run.
 */
#include "GifEncoder.h"

#include <cstdint>
#include <new>

namespace wire::gif {
namespace {
void PutWord(std::vector<uint8_t> &out, int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}
constexpr int kMaxDimension = 0xFFFF; // the format's 16-bit width and height
} // namespace

void LzwCoder::ClearHashTable() {
    // Free slots are marked -1 because 0 is a real key: index 0 after prefix 0. hashCode needs no
    // clearing, as it is read only where the key matches.
    for (int i = 0; i < kHashSize; ++i)
        hashKey[i] = -1;
}

void LzwCoder::ClearBlock() {
    ClearHashTable();
    freeCode = clearCode + 2;
    // Set before OutputCode, which writes the clear code at the old width and only then falls back
    // to initBits, in step with a decoder.
    clearFlag = 1;
    ++tableClears;
    OutputCode(clearCode);
}

void LzwCoder::PutByte(uint8_t byte) {
    block[blockCount++] = byte;
    if (blockCount >= kBlockLimit)
        FlushBlock();
}

void LzwCoder::FlushBlock() {
    // A zero length byte would end the image data early, so an empty block writes nothing.
    if (blockCount <= 0)
        return;
    sink->push_back(static_cast<uint8_t>(blockCount));
    sink->insert(sink->end(), block, block + blockCount);
    blockCount = 0;
}

void LzwCoder::OutputCode(int code) {
    // Codes go out least significant bit first.
    accumulator &= (1u << bitCount) - 1u;
    // Fewer than 8 bits are waiting here and a code has at most 12, so 32 bits suffice. At 9 bits,
    // code 256 sends 0x00 and leaves one set bit; code 5 then gives (5 << 1) | 1 = 0x0B as the
    // next byte.
    accumulator |= static_cast<uint32_t>(code) << bitCount;
    bitCount += bits;
    while (bitCount >= 8) {
        PutByte(static_cast<uint8_t>(accumulator & 0xFF));
        accumulator >>= 8;
        bitCount -= 8;
    }
    // Checked after writing, so the code that finds freeCode at 512 still goes out in 9 bits and
    // the following ones take 10.
    if (freeCode > maxCode || clearFlag) {
        if (clearFlag) {
            bits = initBits;
            maxCode = (1 << bits) - 1;
            clearFlag = 0;
        } else {
            ++bits;
            // At 12 bits the limit becomes 4096, which freeCode can reach but not pass, so the
            // width stops growing.
            maxCode = bits == kMaxBits ? kCodeLimit : (1 << bits) - 1;
        }
    }
    if (code == endCode) {
        // The last partial byte goes out filled up with zero bits.
        while (bitCount > 0) {
            PutByte(static_cast<uint8_t>(accumulator & 0xFF));
            accumulator >>= 8;
            bitCount -= 8;
        }
        FlushBlock();
    }
}

int PaddedWidth(int width) {
    // Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
    return (width + 3) & ~3;
}

bool EncodeIndices(const uint8_t *indices, int width, int height, size_t stride,
                   const PaletteEntry palette[OctreeQuantizer::kMaxColours], std::vector<uint8_t> &out,
                   int *tableClears) {
    if (!indices || !palette || width <= 0 || height <= 0 || width > kMaxDimension ||
        height > kMaxDimension || stride < static_cast<size_t>(width))
        return false;
    out.clear();
    // The half byte per pixel is an estimate; the vector grows if the data needs more.
    out.reserve(13 + 768 + 10 + 4 + static_cast<size_t>(width) * static_cast<size_t>(height) / 2);
    for (const char c : {'G', 'I', 'F', '8', '7', 'a'})
        out.push_back(static_cast<uint8_t>(c));
    PutWord(out, width);
    PutWord(out, height);
    out.push_back(0xE7); // global table of 2^(7+1) entries, colour resolution field 6, not sorted
    out.push_back(0);    // background colour index
    out.push_back(0);    // pixel aspect ratio
    for (int i = 0; i < OctreeQuantizer::kMaxColours; ++i) {
        out.push_back(palette[i].red);
        out.push_back(palette[i].green);
        out.push_back(palette[i].blue);
    }
    out.push_back(',');
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, width);
    PutWord(out, height);
    out.push_back(0); // no local table, not interlaced
    out.push_back(8); // LZW minimum code size
    // The buffer is bottom-up: reading from its last row gives GIF its top row first.
    int x = 0, y = height - 1;
    long left = static_cast<long>(width) * height;
    // Steps along a row, then to the row above it in memory, skipping any bytes between width and
    // stride. After the last pixel y is -1, but left is 0 by then and stops the read.
    auto next = [&]() -> int {
        if (left <= 0)
            return -1;
        const int index = indices[static_cast<size_t>(y) * stride + static_cast<size_t>(x)];
        if (++x == width) {
            x = 0;
            --y;
        }
        --left;
        return index;
    };
    // The two hash tables take about 30 KB, which is kept off the stack.
    std::unique_ptr<LzwCoder> coder(new (std::nothrow) LzwCoder);
    if (!coder) {
        out.clear();
        return false;
    }
    // 9 is the minimum code size written above plus one; it makes the clear code 256 and the end
    // code 257, just past the 8-bit indices.
    coder->Compress(9, next, out);
    if (tableClears)
        *tableClears = coder->TableClears();
    out.push_back(0);   // zero-length sub-block
    out.push_back(';'); // trailer
    return true;
}

bool EncodeBottomUpBgr(const uint8_t *rows, int width, int height, size_t stride, std::vector<uint8_t> &out) {
    // Cleared before the checks, so rows must not point into out.
    out.clear();
    if (!rows || width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension ||
        stride < static_cast<size_t>(width) * 3)
        return false;
    const int padded = PaddedWidth(width);
    // The packed copy takes padded x height x 3 bytes: a size whose product leaves 32 bits is
    // refused (it would wrap on a 32-bit build).
    const uint64_t packedBytes = static_cast<uint64_t>(padded) * static_cast<uint64_t>(height) * 3u;
    if (packedBytes > UINT32_MAX || static_cast<uint64_t>(stride) * static_cast<uint64_t>(height) > UINT32_MAX)
        return false;
    const size_t paddedBytes = static_cast<size_t>(padded) * 3;
    const size_t count = static_cast<size_t>(padded) * static_cast<size_t>(height);
    std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[count * 3]);
    std::unique_ptr<uint8_t[]> indices(new (std::nothrow) uint8_t[count]);
    std::unique_ptr<OctreeQuantizer> quantizer(new (std::nothrow) OctreeQuantizer);
    if (!packed || !indices || !quantizer)
        return false;
    for (int y = 0; y < height; ++y) {
        const uint8_t *src = rows + static_cast<size_t>(y) * stride;
        uint8_t *dst = packed.get() + static_cast<size_t>(y) * paddedBytes;
        for (size_t i = 0; i < static_cast<size_t>(width) * 3; ++i)
            dst[i] = src[i];
        // For width 5, pixels 5 to 7 become copies of pixel 4.
        const uint8_t *last = src + static_cast<size_t>(width - 1) * 3;
        for (int x = width; x < padded; ++x)
            for (int c = 0; c < 3; ++c)
                dst[static_cast<size_t>(x) * 3 + static_cast<size_t>(c)] = last[c];
    }
    PaletteEntry palette[OctreeQuantizer::kMaxColours];
    if (!quantizer->Quantize(packed.get(), indices.get(), padded, height, OctreeQuantizer::kMaxColours,
                             palette))
        return false;
    // Passing the real width with the padded stride keeps the padding columns, needed just for the
    // quantizer, out of the file.
    return EncodeIndices(indices.get(), width, height, static_cast<size_t>(padded), palette, out);
}

} // namespace wire::gif

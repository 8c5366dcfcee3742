// libFuzzer target for the GIF writer and the quantizer: the first four bytes choose a size,
// the rest are the pixels (repeated to fill the picture). Both the 24-bit path and the index
// path must give a file giflib decodes to that size, the index path to the very same indices.
#include "../giflib/GiflibDecode.h"
#include "board/wire/GifEncoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 5)
        return 0;
    const int width = 1 + (data[0] | (data[1] & 1) << 8);
    const int height = 1 + (data[2] | (data[3] & 1) << 8);
    data += 4;
    size -= 4;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> rows(stride * static_cast<size_t>(height));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = data[i % size];
    std::vector<uint8_t> file;
    if (!wire::gif::EncodeBottomUpBgr(rows.data(), width, height, stride, file))
        std::abort();
    giftest::Decoded d = giftest::DecodeWithGiflib(file);
    if (!d.ok || d.width != width || d.height != height)
        std::abort();

    std::vector<uint8_t> indices(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = data[i % size];
    wire::gif::PaletteEntry palette[256];
    if (!wire::gif::EncodeIndices(indices.data(), width, height, static_cast<size_t>(width), palette, file))
        std::abort();
    d = giftest::DecodeWithGiflib(file);
    if (!d.ok)
        std::abort();
    // The writer reads bottom-up rows; the decoder hands the top row first.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (d.indices[static_cast<size_t>(y) * width + x] !=
                indices[static_cast<size_t>(height - 1 - y) * width + x])
                std::abort();
    return 0;
}

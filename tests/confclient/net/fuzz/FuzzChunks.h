// The receive loop the fuzz targets share: the input's first byte picks a chunk size (1 to
// maxChunk), the rest arrives chunk by chunk in a receive buffer as a receive thread fills it,
// and cut(fill) runs after each chunk and returns how many bytes the buffer still holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

template <typename Cut>
void FeedInChunks(const uint8_t *data, size_t size, size_t maxChunk, std::vector<uint8_t> &buffer,
                  Cut &&cut) {
    if (size < 1)
        return;
    const size_t chunk = 1 + data[0] % maxChunk;
    ++data;
    --size;
    size_t fill = 0;
    for (size_t at = 0; at < size;) {
        const size_t n = std::min({chunk, size - at, buffer.size() - fill});
        std::memcpy(buffer.data() + fill, data + at, n);
        at += n;
        fill = cut(fill + n);
    }
}

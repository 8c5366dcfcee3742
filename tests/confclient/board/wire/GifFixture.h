// Pictures for the GIF writer's and the quantizer's tests, fuzzing and benchmark.
#pragma once

#include "board/wire/GifEncoder.h"

#include <cstdint>
#include <vector>

namespace giftest {

struct Bgr {
    uint8_t blue, green, red;
};

// A bottom-up 24-bit picture with rows padded to 4 bytes, as GetDIBits hands it over.
struct Picture {
    int width = 0, height = 0;
    size_t stride = 0;
    std::vector<uint8_t> bytes;

    Picture(int w, int h) : width(w), height(h), stride((static_cast<size_t>(w) * 3 + 3) & ~size_t{3}) {
        // Row padding is filled with a colour of its own that must never reach the file.
        bytes.assign(stride * static_cast<size_t>(h), 0xA5);
    }
    // (x, y) from the top-left, as the decoded GIF numbers its pixels.
    void Set(int x, int y, Bgr c) {
        uint8_t *p = bytes.data() + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3;
        p[0] = c.blue;
        p[1] = c.green;
        p[2] = c.red;
    }
};

// The n-th of 256 distinct, non-black colours at the centre of their 5-bit cells.
inline Bgr CellCentre(int n) {
    return {static_cast<uint8_t>(((n & 7) << 3) + 4), static_cast<uint8_t>((((n >> 3) & 7) << 3) + 4),
            static_cast<uint8_t>((((n >> 6) & 3) << 3) + 4 + 64)};
}

// A fixed-seed generator, so a failing picture can be made again.
struct Lcg {
    uint32_t state;
    explicit Lcg(uint32_t seed) : state(seed) {}
    uint8_t Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<uint8_t>(state >> 24);
    }
};

inline std::vector<uint8_t> NoiseIndices(int width, int height, uint32_t seed) {
    Lcg random(seed);
    std::vector<uint8_t> v(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (auto &b : v)
        b = random.Next();
    return v;
}

inline void GreyPalette(wire::gif::PaletteEntry palette[256]) {
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
}

// The data sub-blocks of a file the writer made: their lengths, up to the zero block.
inline std::vector<size_t> SubBlockLengths(const std::vector<uint8_t> &file, bool *wellFormed) {
    std::vector<size_t> lengths;
    size_t at = 13 + 768 + 10 + 1;
    *wellFormed = false;
    while (at < file.size()) {
        const size_t n = file[at];
        if (n == 0) {
            *wellFormed = at + 2 == file.size() && file[at + 1] == 0x3B;
            break;
        }
        lengths.push_back(n);
        at += n + 1;
    }
    return lengths;
}

} // namespace giftest

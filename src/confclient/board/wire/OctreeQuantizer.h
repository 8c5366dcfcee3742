// Reduces a 24-bit picture to at most 256 colours with a six-level octree down to 5 bits per
// channel, then maps every pixel to its palette index with serpentine error diffusion.
// Portable: no windows.h. One object per picture; its tables live in the object, so two
// quantizers may run at once on different threads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace wire::gif {

// One palette entry as a 24-bit DIB's colour table holds it (blue, green, red, 0).
struct PaletteEntry {
    uint8_t blue = 0, green = 0, red = 0, reserved = 0;
};

class OctreeQuantizer {
public:
    static constexpr int kLevels = 6;
    static constexpr int kLeafNodes = 32768;
    static constexpr int kMaxColours = 256;

    OctreeQuantizer();
    ~OctreeQuantizer();
    OctreeQuantizer(const OctreeQuantizer &) = delete;
    OctreeQuantizer &operator=(const OctreeQuantizer &) = delete;

    // pixels: height rows of width pixels of three bytes (blue, green, red), no row padding. out
    // receives width x height indices in the same order; palette all 256 entries, those beyond
    // the colours found black. colours is 1..256. False on a bad argument or allocation failure.
    bool Quantize(const uint8_t *pixels, uint8_t *out, int width, int height, int colours,
                  PaletteEntry palette[kMaxColours]);

    // The number of palette entries the last call assigned.
    int ColourCount() const { return paletteCount; }

private:
    struct Node {
        uint32_t sumBlue, sumGreen, sumRed;
        uint32_t leafCount;    // non-zero: a colour of its own
        uint32_t subtreeCount; // pixels of the whole cube
        uint8_t childMask;
        uint8_t paletteIndex;
    };
    struct HeapEntry {
        uint8_t level;
        uint16_t index;
    };

    void InitTables();
    bool AllocLevels();
    bool BuildTree(const uint8_t *pixels, size_t pixelCount);
    void SiftDown(int position);
    void ReduceLeaves(int target);
    void AssignPalette(uint32_t index, int level);
    bool MapPixels(const uint8_t *pixels, uint8_t *out, int width, int height);
    uint8_t NearestColour(int blue, int green, int red) const;
    void FreeLevels();
    void CopyPalette(PaletteEntry palette[kMaxColours]) const;

    uint32_t SubtreeOf(const HeapEntry &e) const { return levels[e.level][e.index].subtreeCount; }

    std::unique_ptr<Node[]> levels[kLevels];
    // Entries numbered from 1, so one slot more than the 32768 leaves there can be.
    std::unique_ptr<HeapEntry[]> heap;
    int heapCount = 0;
    uint16_t interleave[3][256] = {}; // blue, green, red byte -> its share of the level-5 index
    uint8_t paletteBlue[kMaxColours] = {}, paletteGreen[kMaxColours] = {}, paletteRed[kMaxColours] = {};
    int paletteCount = 0;
};

} // namespace wire::gif

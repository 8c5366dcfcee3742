/*
 * Builds a palette by merging a picture's least used colour cells until few enough remain, then
 * rewrites each pixel as a palette index. Quantize runs the steps in a fixed order: tables, tree,
 * reduction, palette, mapping. Tree and heap name a node by level and index; index >> 3 is its
 * parent and the low three bits its place there. Mapping needs the finished palette, not the tree.
 */
#include "OctreeQuantizer.h"

#include <new>

namespace wire::gif {
namespace {
constexpr int kLevelSize[OctreeQuantizer::kLevels] = {1, 8, 64, 512, 4096, 32768};
constexpr int kErrorLimit = 20;

int Clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}
// Caps how far one badly matched pixel disturbs its neighbours: 75 becomes 20, -7 stays.
int LimitError(int v) {
    return v < -kErrorLimit ? -kErrorLimit : (v > kErrorLimit ? kErrorLimit : v);
}
} // namespace

OctreeQuantizer::OctreeQuantizer() = default;
OctreeQuantizer::~OctreeQuantizer() = default;

void OctreeQuantizer::InitTables() {
    FreeLevels();
    paletteCount = 0;
    // Level-5 index bits 14, 13, 12 hold blue, green and red bit 7; bits 2, 1, 0 their bit 3.
    for (int v = 0; v < 256; ++v) {
        // v = 128 gives 16384, 8192 and 4096; v = 8 gives 4, 2 and 1. The shares use separate
        // bits, so adding them is the same as joining them, and white reaches 32767, the last
        // leaf.
        uint16_t b = 0, g = 0, r = 0;
        for (int k = 0; k < 5; ++k) {
            const int bit = (v >> (7 - k)) & 1;
            b = static_cast<uint16_t>(b | bit << (14 - 3 * k));
            g = static_cast<uint16_t>(g | bit << (13 - 3 * k));
            r = static_cast<uint16_t>(r | bit << (12 - 3 * k));
        }
        interleave[0][v] = b;
        interleave[1][v] = g;
        interleave[2][v] = r;
    }
    for (int i = 0; i < kMaxColours; ++i)
        paletteBlue[i] = paletteGreen[i] = paletteRed[i] = 0;
}

bool OctreeQuantizer::AllocLevels() {
    for (int level = 0; level < kLevels; ++level) {
        // The () zeroes the nodes, which BuildTree relies on when it adds to them. Levels made
        // before a failure are left for FreeLevels.
        levels[level].reset(new (std::nothrow) Node[kLevelSize[level]]());
        if (!levels[level])
            return false;
    }
    return true;
}

bool OctreeQuantizer::BuildTree(const uint8_t *pixels, size_t pixelCount) {
    heap.reset(new (std::nothrow) HeapEntry[kLeafNodes + 1]());
    if (!heap)
        return false;
    heapCount = 0;
    Node *leaves = levels[5].get();
    for (size_t p = 0; p < pixelCount; ++p) {
        const uint8_t *px = pixels + 3 * p;
        Node &n = leaves[interleave[0][px[0]] + interleave[1][px[1]] + interleave[2][px[2]]];
        n.sumBlue += px[0];
        n.sumGreen += px[1];
        n.sumRed += px[2];
        ++n.leafCount;
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(kLeafNodes); ++i) {
        Node &leaf = leaves[i];
        if (leaf.leafCount == 0)
            continue;
        heap[++heapCount] = {5, static_cast<uint16_t>(i)};
        leaf.subtreeCount = leaf.leafCount;
        uint32_t index = i;
        for (int level = 4; level >= 0; --level) {
            const uint32_t child = index & 7;
            index >>= 3;
            Node &ancestor = levels[level][index];
            ancestor.subtreeCount += leaf.leafCount;
            ancestor.childMask = static_cast<uint8_t>(ancestor.childMask | 1u << child);
        }
    }
    for (int p = heapCount; p >= 1; --p)
        SiftDown(p);
    return true;
}

// Restores a min-heap on subtreeCount, the children of p being 2p and 2p + 1. The entry at
// position may be too large for its place but not too small, since nothing here moves it up.
void OctreeQuantizer::SiftDown(int position) {
    const HeapEntry moving = heap[position];
    const uint32_t count = SubtreeOf(moving);
    while (2 * position <= heapCount) {
        int child = 2 * position;
        // Equal counts keep the left child.
        if (child < heapCount && SubtreeOf(heap[child + 1]) < SubtreeOf(heap[child]))
            ++child;
        if (count <= SubtreeOf(heap[child]))
            break;
        heap[position] = heap[child];
        position = child;
    }
    heap[position] = moving;
}

// Folds the least used cell, at the heap's top, into its parent until target cells remain. Each
// pass lowers heapCount by one or not at all, so it cannot end below target. A parent in the heap
// has already taken in one child and so outweighs the children still there; a cell therefore comes
// up after its descendants.
void OctreeQuantizer::ReduceLeaves(int target) {
    while (heapCount > target) {
        const HeapEntry top = heap[1];
        if (top.level == 0)
            break; // the root alone is left; it has no parent to merge into
        const uint8_t parentLevel = static_cast<uint8_t>(top.level - 1);
        const uint16_t parentIndex = static_cast<uint16_t>(top.index >> 3);
        Node &node = levels[top.level][top.index];
        Node &parent = levels[parentLevel][parentIndex];
        // A non-zero leafCount means an earlier child already put the parent in the heap, so the
        // last entry fills the gap; otherwise the parent takes the child's slot. The test has to
        // come before the addition to parent.leafCount below.
        if (parent.leafCount != 0) {
            heap[1] = heap[heapCount];
            --heapCount;
        } else {
            heap[1] = {parentLevel, parentIndex};
        }
        parent.leafCount += node.leafCount;
        parent.sumBlue += node.sumBlue;
        parent.sumGreen += node.sumGreen;
        parent.sumRed += node.sumRed;
        // The merged node keeps its own counts; clearing its bit is what stops AssignPalette from
        // giving it an entry as well.
        parent.childMask = static_cast<uint8_t>(parent.childMask & ~(1u << (top.index & 7)));
        if (heapCount >= 1)
            SiftDown(1);
    }
}

// Goes depth first, children before their parent. An inner node can hold a colour made of merged
// children while its other children keep theirs.
void OctreeQuantizer::AssignPalette(uint32_t index, int level) {
    Node &node = levels[level][index];
    if (level < kLevels - 1) {
        for (int child = 7; child >= 0; --child)
            if (node.childMask & (1u << child))
                AssignPalette(index << 3 | static_cast<uint32_t>(child), level + 1);
    }
    if (node.leafCount != 0 && paletteCount < kMaxColours) {
        const uint32_t n = node.leafCount;
        node.paletteIndex = static_cast<uint8_t>(paletteCount);
        // Adding n / 2 rounds the mean to the nearest value: a sum of 5 over 2 pixels gives 3.
        paletteBlue[paletteCount] = static_cast<uint8_t>((node.sumBlue + n / 2) / n);
        paletteGreen[paletteCount] = static_cast<uint8_t>((node.sumGreen + n / 2) / n);
        paletteRed[paletteCount] = static_cast<uint8_t>((node.sumRed + n / 2) / n);
        ++paletteCount;
    }
}

uint8_t OctreeQuantizer::NearestColour(int blue, int green, int red) const {
    // The centre of the 5-bit cell stands for every colour of the cell, so one search serves it.
    const int cb = (blue & 248) + 4, cg = (green & 248) + 4, cr = (red & 248) + 4;
    // Above the largest possible distance: centres run from 4 to 252 and palette values from 0 to
    // 255, so 3 * 252 * 252 = 190512 at most. On a tie the lower index stays.
    int best = 200000;
    uint8_t bestIndex = 0;
    for (int i = 0; i < paletteCount; ++i) {
        const int db = cb - paletteBlue[i], dg = cg - paletteGreen[i], dr = cr - paletteRed[i];
        const int d = db * db + dg * dg + dr * dr;
        if (d < best) {
            best = d;
            bestIndex = static_cast<uint8_t>(i);
        }
    }
    return bestIndex;
}

bool OctreeQuantizer::MapPixels(const uint8_t *pixels, uint8_t *out, int width, int height) {
    std::unique_ptr<int16_t[]> cache(new (std::nothrow) int16_t[kLeafNodes]);
    const size_t rowSlots = static_cast<size_t>(width) * 3 + 6;
    // Both rows start at zero: the one written first also receives the error passed beyond the
    // row's end, which is never read but must not be read uninitialised either.
    std::unique_ptr<int16_t[]> rowA(new (std::nothrow) int16_t[rowSlots]());
    std::unique_ptr<int16_t[]> rowB(new (std::nothrow) int16_t[rowSlots]());
    if (!cache || !rowA || !rowB)
        return false;
    for (int i = 0; i < kLeafNodes; ++i)
        cache[i] = -1;
    if (height < 1)
        return true;
    int16_t *previous = rowA.get(); // errors the previous row left, read (and passed along) here
    int16_t *next = rowB.get();     // errors this row leaves for the next one
    const uint8_t *palette[3] = {paletteBlue, paletteGreen, paletteRed};
    for (int y = 0; y < height; ++y) {
        const bool leftToRight = (y % 2) == 0;
        const int step = leftToRight ? 1 : -1;
        int x = leftToRight ? 0 : width - 1;
        for (int n = 0; n < width; ++n, x += step) {
            // One pixel of margin on each side takes the error passed beyond the row's ends.
            const size_t slot = static_cast<size_t>(x + 1) * 3;
            const size_t nextSlot = static_cast<size_t>(x + 1 + step) * 3;
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            const uint8_t *px = pixels + 3 * at;
            int value[3];
            // The slot holds the error from the row above plus that of the pixel just done in this
            // row; halving the sum gives each a weight of one half, so 10 and -4 add 3. Clamping
            // keeps the cache key below 32768.
            for (int c = 0; c < 3; ++c)
                value[c] = Clamp255(px[c] + (previous[slot + static_cast<size_t>(c)] >> 1));
            const int key = ((value[0] >> 3) << 10) | ((value[1] >> 3) << 5) | (value[2] >> 3);
            if (cache[key] == -1)
                cache[key] = NearestColour(value[0], value[1], value[2]);
            const uint8_t index = static_cast<uint8_t>(cache[key]);
            out[at] = index;
            for (int c = 0; c < 3; ++c) {
                const int16_t d = static_cast<int16_t>(LimitError(value[c] - palette[c][index]));
                // Overwritten, not added to: after a swap this row still holds the errors of an
                // older one.
                next[slot + static_cast<size_t>(c)] = d;
                previous[nextSlot + static_cast<size_t>(c)] =
                    static_cast<int16_t>(previous[nextSlot + static_cast<size_t>(c)] + d);
            }
        }
        int16_t *swap = previous;
        previous = next;
        next = swap;
    }
    return true;
}

// Leaves the palette and paletteCount alone, which CopyPalette and ColourCount need once the tree
// is gone.
void OctreeQuantizer::FreeLevels() {
    for (auto &level : levels)
        level.reset();
    heap.reset();
    heapCount = 0;
}

void OctreeQuantizer::CopyPalette(PaletteEntry palette[kMaxColours]) const {
    for (int i = 0; i < kMaxColours; ++i)
        palette[i] = {paletteBlue[i], paletteGreen[i], paletteRed[i], 0};
}

// On failure out and palette stay untouched, as MapPixels can fail only before it writes. An empty
// picture succeeds with no colours and a black palette.
bool OctreeQuantizer::Quantize(const uint8_t *pixels, uint8_t *out, int width, int height, int colours,
                               PaletteEntry palette[kMaxColours]) {
    if (!pixels || !out || !palette || width < 0 || height < 0 || colours < 1 || colours > kMaxColours)
        return false;
    InitTables();
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    const bool ok = AllocLevels() && BuildTree(pixels, pixelCount);
    if (ok) {
        ReduceLeaves(colours);
        AssignPalette(0, 0);
    }
    const bool mapped = ok && MapPixels(pixels, out, width, height);
    FreeLevels();
    if (!mapped)
        return false;
    CopyPalette(palette);
    return true;
}

} // namespace wire::gif
